#include "files/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/file_size_limit_test_util.h"
#include "files/other_user_test_util.h"
#include "files/system_calls_test_util.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

class WholeFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // The one new file a writer is making in the folder.
    QString newFile() const {
        const QStringList made =
            QDir(dir.path()).entryList({".*-unfinished-*"}, QDir::Files | QDir::Hidden);
        return made.size() == 1 ? path(made.front()) : QString();
    }
};

TEST_F(WholeFileTest, ANewFileIsWrittenWholeWithTheModeAsked) {
    wholefile::Options options;
    options.newFileMode = 0600;
    ASSERT_TRUE(wholefile::write(path("a.ini"), "one=1\n", options));
    EXPECT_EQ(readAll(path("a.ini")), "one=1\n");
    EXPECT_EQ(statOf(path("a.ini")).st_mode & 07777, 0600u);
    EXPECT_EQ(entries(dir.path()), QStringList{"a.ini"});
}

// A write cut short the way a full disk cuts it: in one piece that fits Qt's buffer (whose
// flush fails only at the end) and in many pieces past it.
TEST_F(WholeFileTest, AWriteCutShortLeavesTheEarlierFileAsItWasAndSaysWhy) {
    const QByteArray earlier(3000, 'e');
    const QByteArray longer(9000, 'n');
    for (const int piece : {int(longer.size()), 100}) {
        SCOPED_TRACE(piece);
        put(path("prompt.wav"), earlier, 0640);
        wholefile::Writer writer(path("prompt.wav"));
        bool committed = false;
        {
            FileSizeLimit full(4096);
            ASSERT_TRUE(writer.open());
            for (qsizetype at = 0; at < longer.size(); at += piece) {
                writer.device().write(longer.mid(at, piece));
            }
            committed = writer.commit();
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(writer.error(), qt_error_string(EFBIG));
        EXPECT_EQ(readAll(path("prompt.wav")), earlier);
        EXPECT_EQ(statOf(path("prompt.wav")).st_mode & 07777, 0640u);
        EXPECT_EQ(entries(dir.path()), QStringList{"prompt.wav"});
    }
}

TEST_F(WholeFileTest, TheNewFileKeepsTheOldOnesModeOwnerAndGroup) {
    put(path("SecretaryVelmor.ini"), "old\n", 0640);
    const bool root = ::geteuid() == 0;
    if (root) {  // a file of another user, as a service run as root finds it
        ASSERT_EQ(::chown(QFile::encodeName(path("SecretaryVelmor.ini")).constData(), 65534, 65534),
                  0);
    }
    ASSERT_TRUE(wholefile::write(path("SecretaryVelmor.ini"), "new\n"));
    const struct stat st = statOf(path("SecretaryVelmor.ini"));
    EXPECT_EQ(readAll(path("SecretaryVelmor.ini")), "new\n");
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    } else {
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
}

// A pipe is refused at once: the save never waits for a reader.
TEST_F(WholeFileTest, WhatMayNotBeReplacedIsRefusedAndLeftAsItWas) {
    put(path("locked.ini"), "kept\n", 0400);  // made read-only: not even root replaces it
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.wav")).constData(), 0666), 0);
    struct Case {
        QString name;
        QString error;
    };
    for (const Case& c :
         {Case{"locked.ini", "the file is read-only: " + qt_error_string(EACCES)},
          Case{"folder", "is a folder"}, Case{"pipe.wav", "is not a regular file (a FIFO)"}}) {
        SCOPED_TRACE(c.name.toStdString());
        wholefile::Writer writer(path(c.name));
        EXPECT_FALSE(writer.open());
        EXPECT_EQ(writer.error(), c.error);
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(readAll(path("locked.ini")), "kept\n");
    EXPECT_EQ(statOf(path("locked.ini")).st_mode & 07777, 0400u);
    EXPECT_EQ(entries(dir.path()), (QStringList{"folder", "locked.ini", "pipe.wav"}));
}

// A file this user may write in a folder they may not write cannot be saved: the folder
// is named as the cause.
TEST_F(WholeFileTest, AFolderThatTakesNoNewFileIsNamedAsTheCause) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    put(path("shared.txt"), "earlier", 0666);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString said = runAsUser(
        65534, 65534, [&] { return wholefile::write(path("shared.txt"), "newer").error; });
    EXPECT_EQ(said,
              "cannot make a file in the folder " + dir.path() + ": " + qt_error_string(EACCES));
    EXPECT_EQ(readAll(path("shared.txt")), "earlier");
}

TEST_F(WholeFileTest, ALinkIsFollowedOrReplacedAsAsked) {
    put(path("real.wav"), "old");
    ASSERT_TRUE(QFile::link(path("real.wav"), path("link.wav")));
    ASSERT_TRUE(wholefile::write(path("link.wav"), "followed"));
    EXPECT_TRUE(S_ISLNK(statOf(path("link.wav")).st_mode));
    EXPECT_EQ(readAll(path("real.wav")), "followed");

    // A link that is replaced takes nothing of the file it points to: not its mode, nor
    // its being read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(path("real.wav")).constData(), 0400), 0);
    wholefile::Options replace;
    replace.followLink = false;
    replace.newFileMode = 0600;
    ASSERT_TRUE(wholefile::write(path("link.wav"), "own", replace));
    EXPECT_TRUE(S_ISREG(statOf(path("link.wav")).st_mode));
    EXPECT_EQ(statOf(path("link.wav")).st_mode & 07777, 0600u);
    EXPECT_EQ(readAll(path("link.wav")), "own");
    EXPECT_EQ(readAll(path("real.wav")), "followed");
    EXPECT_EQ(statOf(path("real.wav")).st_mode & 07777, 0400u);
}

// A name as long as the file system takes is saved, made anew, replaced and written in place:
// the writer's own files beside it shorten it in their names.
TEST_F(WholeFileTest, ANameAsLongAsTheFileSystemTakesIsSaved) {
    wholefile::Options newOnly;
    newOnly.replaceExisting = false;
    QStringList names;
    for (const int bytes : {223, 242, 255}) {
        SCOPED_TRACE(bytes);
        const QString name = QString(bytes - 4, 'x') + ".wav";
        names << name;
        EXPECT_EQ(wholefile::write(path(name), "made", newOnly).error, "");
        EXPECT_EQ(wholefile::write(path(name), "replaced").error, "");
        EXPECT_EQ(readAll(path(name)), "replaced");
        if (::geteuid() == 0) {
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
            ASSERT_EQ(::chown(QFile::encodeName(path(name)).constData(), 1, 1), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), 0666), 0);
            EXPECT_EQ(runAsUser(65534, 65534,
                                [&] { return wholefile::write(path(name), "in place").error; }),
                      "");
            EXPECT_EQ(readAll(path(name)), "in place");
            EXPECT_EQ(statOf(path(name)).st_uid, 1u);
        }
    }
    names.sort();
    EXPECT_EQ(entries(dir.path()), names);
}

TEST_F(WholeFileTest, AWriterGivenUpLeavesNothing) {
    put(path("x.txt"), "old");
    {
        wholefile::Writer writer(path("x.txt"));
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.write("new"));
    }
    EXPECT_EQ(readAll(path("x.txt")), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{"x.txt"});
}

}  // namespace

namespace {

TEST_F(WholeFileTest, AWriterMisusedSaysWhyAndOneUsedAgainWritesOnlyItsOwnBytes) {
    {
        wholefile::Writer early(path("early.ini"));
        EXPECT_FALSE(early.write("x"));
        EXPECT_EQ(early.error(), "not open");
        EXPECT_FALSE(early.result());
    }
    put(path("again.ini"), "old");
    wholefile::Writer again(path("again.ini"));
    ASSERT_TRUE(again.open());
    again.device().write("bytes of the attempt given up");
    again.cancel();
    EXPECT_EQ(readAll(path("again.ini")), "old");
    ASSERT_TRUE(again.open());
    ASSERT_TRUE(again.write("second"));
    ASSERT_TRUE(again.commit());
    EXPECT_EQ(readAll(path("again.ini")), "second");

    // After a failure, a new open() is a new attempt.
    {
        FileSizeLimit full(4);
        ASSERT_TRUE(again.open());
        again.write("too long");
        EXPECT_FALSE(again.commit());
    }
    ASSERT_TRUE(again.open());
    ASSERT_TRUE(again.write("third"));
    ASSERT_TRUE(again.commit());
    EXPECT_EQ(readAll(path("again.ini")), "third");
    EXPECT_EQ(entries(dir.path()), QStringList{"again.ini"});
}

// While it is written, the new file is open to no one the target or the new mode keeps out.
TEST_F(WholeFileTest, TheNewFileIsNeverMoreOpenThanItsTarget) {
    struct Case {
        mode_t existing;  // 0: no file there
        mode_t newFileMode;
        mode_t most;
    };
    for (const Case c : {Case{0600, 0666, 0600}, Case{0640, 0666, 0640}, Case{0, 0600, 0600}}) {
        SCOPED_TRACE(c.existing);
        QFile::remove(path("secret.ini"));
        if (c.existing != 0) {
            put(path("secret.ini"), "ADO_Password=1\n", c.existing);
        }
        wholefile::Options options;
        options.newFileMode = c.newFileMode;
        wholefile::Writer writer(path("secret.ini"), options);
        ASSERT_TRUE(writer.open());
        ASSERT_FALSE(newFile().isEmpty());
        EXPECT_EQ(statOf(newFile()).st_mode & 0777 & ~c.most, 0u)
            << std::oct << (statOf(newFile()).st_mode & 0777);
        ASSERT_TRUE(writer.write("ADO_Password=2\n"));
        ASSERT_TRUE(writer.commit());
        EXPECT_EQ(statOf(path("secret.ini")).st_mode & 0777, c.most);
    }
}

// Small writes go to the system in pieces of 64 KiB; a large one goes straight from the
// caller's bytes, never copied, in its place among the others.
TEST_F(WholeFileTest, SmallWritesAreGatheredAndALargeOneGoesStraightFromTheCallersBytes) {
    static std::vector<std::pair<const void*, size_t>> calls;
    calls.clear();
    ChangedSystemCalls changed;
    changed->write = [](int fd, const void* bytes, size_t size) {
        calls.emplace_back(bytes, size);
        return ::write(fd, bytes, size);
    };
    const QByteArray small(100, 's');
    const QByteArray large(4 << 20, 'L');
    wholefile::Writer writer(path("sound.wav"));
    ASSERT_TRUE(writer.open());
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(writer.write(small));
    }
    ASSERT_TRUE(writer.write(large));
    ASSERT_TRUE(writer.write("tail"));
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(readAll(path("sound.wav")), small.repeated(1000) + large + "tail");
    // A piece of 64 KiB, the rest of the small ones, the large one, the tail.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].second, 656u * 100);
    EXPECT_EQ(calls[2], std::make_pair(static_cast<const void*>(large.constData()),
                                       static_cast<size_t>(large.size())));
}

// The new file's bytes are on the disk before it takes the target's name, and the name is
// on the disk before the writer says the file is in place.
TEST_F(WholeFileTest, TheFileIsSyncedBeforeItsRenameAndTheFolderAfter) {
    static QStringList done;
    ChangedSystemCalls changed;
    changed->fsync = [](int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        done << (S_ISDIR(st.st_mode) ? "sync folder" : "sync file");
        return ::fsync(fd);
    };
    changed->rename = [](const char* from, const char* to, unsigned flags) {
        done << "rename";
        return wholefile::systemsOwnCalls().rename(from, to, flags);
    };
    put(path("replaced.ini"), "old");
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace);
        done.clear();
        wholefile::Options options;
        options.replaceExisting = replace;
        ASSERT_TRUE(wholefile::write(path(replace ? "replaced.ini" : "made.wav"), "new", options));
        EXPECT_EQ(done, (QStringList{"sync file", "rename", "sync folder"}));
    }
}

// A voice message is only ever made: it never replaces a file of its name, whether that was
// there at open() or came while it was written.
TEST_F(WholeFileTest, AFileOnlyEverMadeNeverReplacesAnother) {
    wholefile::Options newOnly;
    newOnly.replaceExisting = false;
    put(path("there.wav"), "there");
    EXPECT_EQ(wholefile::write(path("there.wav"), "new", newOnly).error, qt_error_string(EEXIST));
    wholefile::Writer writer(path("came.wav"), newOnly);
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("new"));
    put(path("came.wav"), "came meanwhile");
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(writer.error(), qt_error_string(EEXIST));
    EXPECT_EQ(readAll(path("there.wav")), "there");
    EXPECT_EQ(readAll(path("came.wav")), "came meanwhile");
    EXPECT_EQ(entries(dir.path()), (QStringList{"came.wav", "there.wav"}));
}

// A file system that refuses a rename's "never replace" (some network file systems) still
// takes a file that is only ever made, through a second name or a rename once the name is
// free; it never replaces another.
TEST_F(WholeFileTest, AFileOnlyEverMadeIsMadeWhereTheRenameCannotRefuseToReplace) {
    wholefile::Options newOnly;
    newOnly.replaceExisting = false;
    ChangedSystemCalls changed;
    refuseRenamesThatNeverReplace(changed);
    for (const bool secondNames : {true, false}) {
        SCOPED_TRACE(secondNames);
        if (!secondNames) {
            changed->link = [](const char*, const char*) {
                errno = EPERM;
                return -1;
            };
        }
        const QString name = secondNames ? "linked.wav" : "taken.wav";
        ASSERT_TRUE(wholefile::write(path(name), "message", newOnly));
        EXPECT_EQ(readAll(path(name)), "message");
        EXPECT_EQ(wholefile::write(path(name), "another", newOnly).error, qt_error_string(EEXIST));
        EXPECT_EQ(readAll(path(name)), "message");
    }
    EXPECT_EQ(entries(dir.path()), (QStringList{"linked.wav", "taken.wav"}));
}

// A colleague's file in a shared folder, which this user may write through its group but
// cannot give away: it is written in place and keeps its owner, group, mode and links, and
// a write cut short puts its earlier content back.
TEST_F(WholeFileTest, AFileWhoseOwnerCannotBeGivenIsWrittenInPlaceAndKeepsAllButItsContent) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    constexpr uid_t kColleague = 1;
    constexpr uid_t kUser = 65534;
    constexpr gid_t kShared = 65534;
    const auto own = [](const QString& p, uid_t uid, gid_t gid, mode_t mode) {
        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), uid, gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
    };
    own(dir.path(), 0, kShared, 0775);
    const QString file = path("export.txt");
    put(file, QByteArray(3000, 'e'));
    own(file, kColleague, kShared, 0664);
    ASSERT_TRUE(QFile::link(file, path("link.txt")));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(path("hard.txt")).constData()),
              0);
    const auto expectKept = [&](const QByteArray& content) {
        for (const QString name : {"export.txt", "link.txt", "hard.txt"}) {
            EXPECT_EQ(readAll(path(name)), content) << name.toStdString();
        }
        const struct stat st = statOf(file);
        EXPECT_EQ(st.st_uid, kColleague);
        EXPECT_EQ(st.st_gid, kShared);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(entries(dir.path()), (QStringList{"export.txt", "hard.txt", "link.txt"}));
    };

    for (const QString name : {"export.txt", "link.txt"}) {
        EXPECT_EQ(
            runAsUser(kUser, kShared,
                      [&] { return wholefile::write(path(name), "new " + name.toUtf8()).error; }),
            "");
        expectKept("new " + name.toUtf8());
    }
    const QString cutShort = runAsUser(kUser, kShared, [&] {
        FileSizeLimit full(4096);
        return wholefile::write(file, QByteArray(9000, 'n')).error;
    });
    EXPECT_EQ(cutShort, qt_error_string(EFBIG)) << cutShort.toStdString();
    expectKept("new link.txt");
    // The file itself takes only part of the new content: its earlier content goes back.
    const QString failedPart = runAsUser(kUser, kShared, [&] {
        static ino_t target;
        target = statOf(file).st_ino;
        ChangedSystemCalls changed;
        changed->pwrite = [](int fd, const void* bytes, size_t size, off_t at) -> ssize_t {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_ino == target && at > 0) {
                errno = ENOSPC;
                return -1;
            }
            return ::pwrite(fd, bytes, size > 1000 ? 1000 : size, at);
        };
        return wholefile::write(file, QByteArray(5000, 'n')).error;
    });
    EXPECT_EQ(failedPart, qt_error_string(ENOSPC)) << failedPart.toStdString();
    expectKept("new link.txt");
}

}  // namespace

namespace {

// A save in place puts its journal on the disk, whole, before the journal takes its name, and
// that name before the file is touched; the file's new content is on the disk before the journal
// goes.
TEST_F(WholeFileTest, ASaveInPlaceSyncsItsJournalBeforeTheFileIsTouched) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    static QStringList done;
    static ino_t target;
    put(path("shared.ini"), "earlier content\n", 0666);
    ASSERT_EQ(::chown(QFile::encodeName(path("shared.ini")).constData(), 65534, 65534), 0);
    target = statOf(path("shared.ini")).st_ino;
    ChangedSystemCalls changed;
    // Another user's file, which this one cannot give a new file's owner.
    changed->fchown = [](int, uid_t, gid_t) {
        errno = EPERM;
        return -1;
    };
    static const auto what = [](int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        return S_ISDIR(st.st_mode)   ? QStringLiteral("folder")
               : st.st_ino == target ? QStringLiteral("file")
                                     : QStringLiteral("journal");
    };
    changed->fsync = [](int fd) {
        done << "sync " + what(fd);
        return ::fsync(fd);
    };
    changed->pwrite = [](int fd, const void* bytes, size_t size, off_t at) {
        if (done.isEmpty() || done.back() != "write " + what(fd)) {
            done << "write " + what(fd);
        }
        return ::pwrite(fd, bytes, size, at);
    };
    changed->rename = [](const char* from, const char* to, unsigned flags) {
        done << "name journal";
        return wholefile::systemsOwnCalls().rename(from, to, flags);
    };
    changed->unlinkat = [](int dirFd, const char* name) {
        done << "remove journal";
        return wholefile::systemsOwnCalls().unlinkat(dirFd, name);
    };
    ASSERT_TRUE(wholefile::write(path("shared.ini"), "new content\n"));
    EXPECT_EQ(readAll(path("shared.ini")), "new content\n");
    EXPECT_EQ(done, (QStringList{"write journal", "sync journal", "name journal", "sync folder",
                                 "write file", "sync file", "remove journal", "sync folder"}));
    EXPECT_EQ(entries(dir.path()), QStringList{"shared.ini"});
}

}  // namespace
