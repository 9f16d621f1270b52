#include "files/leftovers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/killed_writer_test_util.h"
#include "files/other_user_test_util.h"
#include "files/system_calls_test_util.h"
#include "files/whole_file.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using wholefile::LeftoverKind;

TEST(Leftovers, OnlyTheNamesAWriterMakesAreTaken) {
    const QString made = wholefile::unfinishedName("SecretaryVelmor.ini");
    const QString kept = wholefile::earlierCopyName(made);
    EXPECT_TRUE(made.startsWith(".SecretaryVelmor.ini.common_test-unfinished-"))
        << made.toStdString();
    struct Case {
        QString name;
        QString target;  // empty: not a writer's
        QString program = "common_test";
        LeftoverKind kind = LeftoverKind::Unfinished;
    };
    for (const Case& c : {
             Case{made, "SecretaryVelmor.ini"},
             Case{kept, "SecretaryVelmor.ini", "common_test", LeftoverKind::EarlierCopy},
             Case{".played-CH1.wav.velmor-sim-unfinished-Ab3xY9Zq0K", "played-CH1.wav",
                  "velmor-sim"},
             Case{".a.b.sonalet-earlier-0000000000", "a.b", "sonalet", LeftoverKind::EarlierCopy},
             // A person's copies, and the names an older writer gave, which a person may
             // give too.
             Case{".SecretaryVelmor.ini.old-241201", {}},
             Case{".SecretaryVelmor.ini.old-backup", {}},
             Case{".greeting.wav.new-draft1", {}},
             Case{".notes.txt.old-abcdef", {}},
             Case{".SecretaryVelmor.ini.backup", {}},
             Case{".SecretaryVelmor.ini.Ab3xY9", {}},
             Case{"SecretaryVelmor.ini.sonalet-unfinished-Ab3xY9Zq0K", {}},
             Case{".SecretaryVelmor.ini.sonalet-unfinished-Ab3xY9Zq0", {}},
             Case{".SecretaryVelmor.ini.sonalet-unfinished-Ab3xY9Zq0K1", {}},
             Case{".SecretaryVelmor.ini.sonalet-unfinished-Ab3_Y9Zq0K", {}},
             Case{".SecretaryVelmor.ini.sonalet-kept-Ab3xY9Zq0K", {}},
             Case{".SecretaryVelmor.ini.-earlier-Ab3xY9Zq0K", {}},
             Case{"..sonalet-unfinished-Ab3xY9Zq0K", {}},
         }) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<wholefile::Leftover> found = wholefile::leftoverOf(c.name);
        ASSERT_EQ(found.has_value(), !c.target.isEmpty());
        if (found) {
            EXPECT_EQ(found->target, c.target);
            EXPECT_EQ(found->program, c.program);
            EXPECT_EQ(found->kind, c.kind);
        }
    }
    EXPECT_NE(wholefile::unfinishedName("SecretaryVelmor.ini"), made);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

// A colleague's file, which the user 65534 may write but not give away: saved in place. The
// user may write it through the group they share with it, or as anyone may.
constexpr uid_t kColleague = 1;
constexpr uid_t kUser = 65534;
constexpr gid_t kShared = 65534;

struct Sharing {
    gid_t group;
    mode_t folderMode;
    mode_t fileMode;
};
constexpr Sharing kThroughGroup{kShared, 0775, 0664};
constexpr Sharing kWithEveryone{1, 0777, 0666};

void shareWithUser(const QString& folder, const QString& file, Sharing how = kThroughGroup) {
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, how.group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), how.folderMode), 0);
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kColleague, how.group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), how.fileMode), 0);
}

// A writer killed while it writes `bytes` over `path`; in place when the writer runs as a
// user who cannot give a new file the old one's owner.
void killPartWay(const QString& path, const QByteArray& bytes, bool asOtherUser) {
    ASSERT_TRUE(killWriterPartWay([&] { wholefile::write(path, bytes); },
                                  asOtherUser ? kUser : uid_t(-1), kShared))
        << "the writer ended before it wrote";
}

// What a writer killed part way leaves, and clearing it: the file is as it was before the
// write, whether the writer made a new file or wrote the file itself after keeping a copy;
// the copy is one the file's owner can read meanwhile.
TEST(Leftovers, WhatAKilledWriterLeftIsRemovedOrPutBack) {
    for (const std::optional<Sharing> shared :
         {std::optional<Sharing>(), std::optional(kThroughGroup), std::optional(kWithEveryone)}) {
        const bool inPlace = shared.has_value();
        SCOPED_TRACE(inPlace ? shared->fileMode : 0);
        if (inPlace && ::geteuid() != 0) {
            GTEST_SKIP() << "needs root to make a file of another user";
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("prompt.wav");
        const QByteArray earlier(200 * 1024, 'e');
        put(file, earlier);
        if (inPlace) {
            shareWithUser(dir.path(), file, *shared);
        }
        killPartWay(file, QByteArray(300 * 1024, 'n'), inPlace);

        const QStringList left = entries(dir.path());
        ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
        const std::optional<wholefile::Leftover> leftover = wholefile::leftoverOf(left.front());
        ASSERT_TRUE(leftover);
        EXPECT_EQ(leftover->target, "prompt.wav");
        EXPECT_EQ(leftover->kind, inPlace ? LeftoverKind::EarlierCopy : LeftoverKind::Unfinished);
        EXPECT_EQ(readAll(file) == earlier, !inPlace);  // half written when in place
        if (inPlace) {
            EXPECT_EQ(runAsUser(kColleague, shared->group,
                                [&] {
                                    return readAll(dir.filePath(left.front())) == earlier
                                               ? QString()
                                               : QStringLiteral("the owner cannot read the copy");
                                }),
                      "");
        }

        const wholefile::Cleared cleared = wholefile::clearLeftovers(dir.path());
        EXPECT_EQ(cleared.removed, inPlace ? QStringList() : QStringList{left.front()});
        EXPECT_EQ(cleared.putBack, inPlace ? QStringList{"prompt.wav"} : QStringList());
        EXPECT_TRUE(cleared.failed.isEmpty()) << cleared.failed.join(' ').toStdString();
        EXPECT_EQ(entries(dir.path()), QStringList{"prompt.wav"});
        EXPECT_EQ(readAll(file), earlier);
        if (inPlace) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, kColleague);
            EXPECT_EQ(st.st_gid, shared->group);
            EXPECT_EQ(st.st_mode & 07777, shared->fileMode);
        }
    }
}

// A copy left by a writer killed in place, then a whole save of the same file by someone who
// saves it anew (here root): the save settles the copy first, so no later sweep puts the
// earlier content back over it.
TEST(Leftovers, AKeptCopyNeverGoesBackOverALaterSave) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("SecretaryVelmor.ini");
    put(file, "FlashTime=100\n" + QByteArray(100 * 1024, '#'));
    shareWithUser(dir.path(), file);
    killPartWay(file, "FlashTime=200\n" + QByteArray(100 * 1024, '#'), true);
    ASSERT_EQ(entries(dir.path()).size(), 2);

    ASSERT_TRUE(wholefile::write(file, "FlashTime=900\n"));
    EXPECT_EQ(entries(dir.path()), QStringList{"SecretaryVelmor.ini"});
    EXPECT_TRUE(wholefile::clearLeftovers(dir.path()).nothingDone());
    EXPECT_EQ(readAll(file), "FlashTime=900\n");
}

// Whatever a person named like a writer's leftover, and whatever a live writer holds, is
// never touched, by a sweep of the folder or by a save of the file.
TEST(Leftovers, APersonsFilesAndALiveWritersAreNeverTouched) {
    QTemporaryDir dir;
    const QStringList persons = {
        ".SecretaryVelmor.ini.old-241201", ".SecretaryVelmor.ini.old-backup",
        ".greeting.wav.new-draft1",        ".notes.txt.old-abcdef",
        ".ghost.txt.old-abcdef",
    };
    for (const QString& name : persons) {
        put(dir.filePath(name), "a person's " + name.toUtf8());
    }
    for (const QString name : {"SecretaryVelmor.ini", "greeting.wav", "notes.txt"}) {
        put(dir.filePath(name), "current " + name.toUtf8());
    }
    wholefile::Writer live(dir.filePath("greeting.wav"));
    ASSERT_TRUE(live.open());
    ASSERT_TRUE(live.write("being written"));
    const QStringList before = entries(dir.path());

    EXPECT_TRUE(wholefile::clearLeftovers(dir.path()).nothingDone());
    EXPECT_TRUE(wholefile::settle(dir.filePath("greeting.wav")).nothingDone());
    ASSERT_TRUE(wholefile::write(dir.filePath("SecretaryVelmor.ini"), "saved"));
    ASSERT_TRUE(wholefile::write(dir.filePath("notes.txt"), "saved"));
    EXPECT_EQ(entries(dir.path()), before);
    for (const QString& name : persons) {
        EXPECT_EQ(readAll(dir.filePath(name)), "a person's " + name.toUtf8()) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("ghost.txt")));
    EXPECT_EQ(readAll(dir.filePath("greeting.wav")), "current greeting.wav");

    ASSERT_TRUE(live.commit());
    EXPECT_EQ(readAll(dir.filePath("greeting.wav")), "being written");
}

// Names of a writer's that are no regular files are not the writer's: nothing is followed
// or removed.
TEST(Leftovers, ClearingTouchesNoLinkAndNoFolder) {
    QTemporaryDir dir;
    put(dir.filePath("outside.ini"), "outside");
    ASSERT_TRUE(
        QFile::link(dir.filePath("outside.ini"), dir.filePath(".x.sonalet-unfinished-Ab3xY9Zq0K")));
    ASSERT_TRUE(
        QFile::link(dir.filePath("outside.ini"), dir.filePath(".y.sonalet-earlier-Ab3xY9Zq0K")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".z.sonalet-unfinished-Ab3xY9Zq0K"));
    const QStringList before = entries(dir.path());
    EXPECT_TRUE(wholefile::clearLeftovers(dir.path()).nothingDone());
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(readAll(dir.filePath("outside.ini")), "outside");
}

// A dead writer's unfinished file that this user may not remove (a colleague's, in a folder
// with the sticky bit) does no harm: the save goes on, and the file stays for its owner.
TEST(Leftovers, AnUnfinishedFileThatCannotBeRemovedDoesNotStopASave) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    put(file, "earlier");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    const QString left = dir.filePath(wholefile::unfinishedName("notes.txt"));
    put(left, "a colleague's save, cut off");
    ASSERT_EQ(::chown(QFile::encodeName(left).constData(), kColleague, kColleague), 0);
    EXPECT_EQ(runAsUser(kUser, kShared, [&] { return wholefile::write(file, "newer").error; }), "");
    EXPECT_EQ(readAll(file), "newer");
    EXPECT_TRUE(QFile::exists(left));
}

// A copy whose removal fails would be put back over the save that succeeded: such a save
// fails, and the file keeps its earlier content.
TEST(Leftovers, ASaveWhoseCopyCannotBeRemovedFailsAndKeepsTheEarlierContent) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("export.txt");
    put(file, "earlier");
    shareWithUser(dir.path(), file);
    ChangedSystemCalls changed;
    changed->unlinkat = [](int, const char*) {
        errno = EIO;
        return -1;
    };
    const QString said =
        runAsUser(kUser, kShared, [&] { return wholefile::write(file, "newer content").error; });
    EXPECT_TRUE(said.startsWith("the copy of its earlier content cannot be removed: " +
                                qt_error_string(EIO)))
        << said.toStdString();
    EXPECT_EQ(readAll(file), "earlier");
}

}  // namespace
