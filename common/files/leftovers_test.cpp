#include "files/leftovers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "files/forged_journal_test_util.h"
#include "files/killed_writer_test_util.h"
#include "files/leftover_lock.h"
#include "files/other_user_test_util.h"
#include "files/overlay_test_util.h"
#include "files/system_calls_test_util.h"
#include "files/whole_file.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using wholefile::LeftoverKind;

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

// What writers left in `folder`.
QStringList leftoversIn(const QString& folder) {
    QStringList found = entries(folder);
    found.removeIf([](const QString& name) { return !wholefile::leftoverOf(name); });
    return found;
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

// A writer killed while it writes `bytes` over `path`; in place, and killed while it writes the
// file itself, when the writer runs as a user who cannot give a new file the old one's owner.
void killPartWay(const QString& path, const QByteArray& bytes, bool asOtherUser) {
    const QByteArray target = QFile::encodeName(path);
    ASSERT_TRUE(killWriterPartWay([&] { wholefile::write(path, bytes); },
                                  asOtherUser ? kUser : uid_t(-1), kShared,
                                  asOtherUser ? target.constData() : nullptr))
        << "the writer ended before it wrote";
}

// Rewrites the file at `path` in place, as `cp` or `cat >` does: the same file, new bytes.
void rewriteInPlace(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Replaces the file at `path` as `sed -i` does: a new file of the same owner, group and mode
// renamed over it.
void replace(const QString& path, const QByteArray& bytes) {
    const QString edited = QFileInfo(path).dir().filePath("edited.tmp");
    put(edited, bytes);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    ASSERT_EQ(::chown(QFile::encodeName(edited).constData(), st.st_uid, st.st_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(edited).constData(), st.st_mode & 07777), 0);
    ASSERT_EQ(::rename(QFile::encodeName(edited).constData(), QFile::encodeName(path).constData()),
              0);
}

class CutInPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to make a file of another user";
        }
        put(file, earlier);
        shareWithUser(dir.path(), file);
        killPartWay(file, QByteArray(300 * 1024, 'n'), true);
        ASSERT_EQ(leftoversIn(dir.path()).size(), 1);
        ASSERT_NE(readAll(file), earlier);
    }
    QString journal() const { return dir.filePath(leftoversIn(dir.path()).value(0)); }

    QTemporaryDir dir;
    const QString file = dir.filePath("prompt.wav");
    const QByteArray earlier = QByteArray(200 * 1024, 'e');
};

// What a writer killed part way leaves, and clearing it: the file is as it was before the
// write, whether the writer made a new file or wrote the file itself after keeping a journal;
// the journal is one the file's owner can read meanwhile.
TEST(Leftovers, WhatAKilledWriterLeftIsRemovedOrPutBack) {
    for (const std::optional<Sharing> shared :
         {std::optional<Sharing>(), std::optional(kThroughGroup), std::optional(kWithEveryone)}) {
        const bool inPlace = shared.has_value();
        SCOPED_TRACE(inPlace ? shared->fileMode : 0);
        if (inPlace && ::geteuid() != 0) {
            GTEST_SKIP() << "needs root to make a file of another user";
        }
        for (const bool wholeFolder : {true, false}) {
            SCOPED_TRACE(wholeFolder);
            QTemporaryDir dir;
            const QString file = dir.filePath("prompt.wav");
            const QByteArray earlier(200 * 1024, 'e');
            put(file, earlier);
            if (inPlace) {
                shareWithUser(dir.path(), file, *shared);
            }
            killPartWay(file, QByteArray(300 * 1024, 'n'), inPlace);

            const QStringList left = leftoversIn(dir.path());
            ASSERT_EQ(entries(dir.path()).size(), 2);
            ASSERT_EQ(left.size(), 1);
            const std::optional<wholefile::Leftover> leftover = wholefile::leftoverOf(left.front());
            EXPECT_EQ(leftover->target, "prompt.wav");
            EXPECT_EQ(leftover->kind,
                      inPlace ? LeftoverKind::EarlierCopy : LeftoverKind::Unfinished);
            EXPECT_EQ(readAll(file) == earlier, !inPlace);  // half written when in place
            if (inPlace) {
                EXPECT_EQ(runAsUser(kColleague, shared->group,
                                    [&] {
                                        // The journal: the new content, then the earlier one.
                                        return readAll(dir.filePath(left.front()))
                                                           .mid(300 * 1024, earlier.size()) ==
                                                       earlier
                                                   ? QString()
                                                   : QStringLiteral("the owner cannot read it");
                                    }),
                          "");
            }

            const wholefile::Cleared cleared =
                wholeFolder ? wholefile::clearLeftovers(dir.path()) : wholefile::settle(file);
            EXPECT_EQ(cleared.removed, inPlace ? QStringList() : left);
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
}

// A journal left by a writer killed in place, then a whole save of the same file by someone who
// saves it anew (here root): the save settles the journal first, and nothing of it is left.
TEST_F(CutInPlaceTest, AJournalNeverGoesBackOverALaterSave) {
    ASSERT_TRUE(wholefile::write(file, "FlashTime=900\n"));
    EXPECT_EQ(entries(dir.path()), QStringList{"prompt.wav"});
    EXPECT_TRUE(wholefile::clearLeftovers(dir.path()).nothingDone());
    EXPECT_EQ(readAll(file), "FlashTime=900\n");
}

// The file was written after the kill: in place (`cp`, `cat >`, even with a cut's own length),
// replaced (an administrator's `sed -i`, twice, so that a freed inode number may come back),
// or removed. What is there now is kept; the earlier content is kept beside the file under a
// plain name, whole, and said.
TEST_F(CutInPlaceTest, AFileWrittenSinceIsKeptAndItsEarlierContentSetAside) {
    const QByteArray cut = readAll(file);
    QByteArray sameLength = cut;
    sameLength[0] = 'x';
    struct Edit {
        const char* how;
        std::function<void()> edit;
        QByteArray after;  // empty: the file is gone
    };
    const std::vector<Edit> edits = {
        {"cp", [&] { rewriteInPlace(file, "restored from a backup"); }, "restored from a backup"},
        {"cat > of a cut's length", [&] { rewriteInPlace(file, sameLength); }, sameLength},
        {"sed -i twice",
         [&] {
             replace(file, "first edit");
             replace(file, "second edit");
         },
         "second edit"},
        {"rm", [&] { ASSERT_TRUE(QFile::remove(file)); }, {}},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.how);
        if (!QFile::exists(file)) {
            put(file, earlier);
            shareWithUser(dir.path(), file);
            killPartWay(file, QByteArray(300 * 1024, 'n'), true);
        }
        ASSERT_EQ(leftoversIn(dir.path()).size(), 1);
        e.edit();
        const wholefile::Cleared cleared = wholefile::settle(file);
        EXPECT_TRUE(cleared.putBack.isEmpty());
        ASSERT_EQ(cleared.keptAside.size(), 1)
            << (cleared.failed + cleared.notes + cleared.foreign + cleared.notPutBack +
                cleared.removed)
                   .join('|')
                   .toStdString();
        const QString kept = cleared.keptAside.front();
        EXPECT_TRUE(kept.startsWith("prompt.earlier-")) << kept.toStdString();
        EXPECT_TRUE(kept.endsWith(".wav"));
        EXPECT_EQ(readAll(dir.filePath(kept)), earlier);
        EXPECT_EQ(QFile::exists(file), !e.after.isEmpty());
        EXPECT_EQ(readAll(file), e.after);
        EXPECT_EQ(leftoversIn(dir.path()), QStringList());
        EXPECT_TRUE(wholefile::settle(file).nothingDone());
        ASSERT_TRUE(QFile::remove(dir.filePath(kept)));
        QFile::remove(file);
    }
}

// A journal is whole only with its trailer at its end: one cut short (whatever cut it) never
// goes back, and is said; an empty one (an earlier build emptied a copy that went back) is
// only removed.
TEST_F(CutInPlaceTest, AJournalThatCannotShowItIsWholeIsNeverPutBack) {
    const QByteArray cut = readAll(file);
    ASSERT_EQ(::truncate(QFile::encodeName(journal()).constData(), 100 * 1024), 0);
    const wholefile::Cleared cleared = wholefile::settle(file);
    EXPECT_TRUE(cleared.putBack.isEmpty());
    EXPECT_EQ(cleared.failed, QStringList{QFileInfo(journal()).fileName() +
                                          ": cannot show that it is whole, and is left as it is"});
    EXPECT_EQ(readAll(file), cut);

    ASSERT_EQ(::truncate(QFile::encodeName(journal()).constData(), 0), 0);
    EXPECT_EQ(wholefile::settle(file).removed.size(), 1);
    EXPECT_EQ(entries(dir.path()), QStringList{"prompt.wav"});
}

// Where the journal cannot be removed once the content is back (a colleague's, in a folder with
// the sticky bit), it stays, harmless: it is said once, never goes back over a later save, and
// what it holds is not set aside where the journal could not go after.
TEST_F(CutInPlaceTest, AJournalThatCannotBeRemovedIsSaidOnceAndDoesNoHarm) {
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString name = journal();
    const QString said = runAsUser(kColleague, kColleague, [&] {
        wholefile::Cleared first = wholefile::settle(file);
        if (first.putBack != QStringList{"prompt.wav"} || readAll(file) != earlier) {
            return QStringLiteral("not put back");
        }
        if (first.notes.size() != 1 ||
            !first.notes.front().startsWith(name + " (the journal of a save of the user " +
                                            QString::number(kUser))) {
            return "not said: " + first.notes.join('|');
        }
        if (!wholefile::settle(file).nothingDone()) {
            return QStringLiteral("acted again");
        }
        rewriteInPlace(file, "saved since");
        const wholefile::Cleared later = wholefile::settle(file);
        if (!later.putBack.isEmpty() || !later.keptAside.isEmpty() || !later.notes.isEmpty()) {
            return QStringLiteral("acted over a later save");
        }
        return QString();
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(readAll(file), "saved since");
    EXPECT_EQ(leftoversIn(dir.path()), QStringList{QFileInfo(name).fileName()});
    EXPECT_EQ(entries(dir.path()).size(), 2);
}

// A save in place whose journal cannot be removed at its end: the save holds, the journal does
// no harm, and the next settle only removes it.
TEST(Leftovers, AJournalLeftAfterASaveInPlaceOnlyGoes) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("export.txt");
    put(file, "earlier");
    shareWithUser(dir.path(), file);
    {
        ChangedSystemCalls changed;
        changed->unlinkat = [](int, const char*) {
            errno = EIO;
            return -1;
        };
        const QString said = runAsUser(kUser, kShared, [&] {
            const wholefile::Result r = wholefile::write(file, "newer content");
            return r.error + "|" + r.notes.join('|');
        });
        // Said, with the journal's path.
        EXPECT_TRUE(said.startsWith("|" + dir.filePath(".export.txt.")) &&
                    said.contains("-earlier (the journal of this save: " + qt_error_string(EIO)))
            << said.toStdString();
    }
    EXPECT_EQ(readAll(file), "newer content");
    ASSERT_EQ(leftoversIn(dir.path()).size(), 1);
    const wholefile::Cleared cleared = wholefile::settle(file);
    EXPECT_EQ(cleared.removed.size(), 1);
    EXPECT_TRUE(cleared.putBack.isEmpty());
    EXPECT_EQ(readAll(file), "newer content");
    EXPECT_EQ(entries(dir.path()), QStringList{"export.txt"});
}

// Whatever a person named like a writer's leftover, and whatever a live writer holds, is
// never touched, by a sweep of the folder, by a settle or by a save of the file.
TEST(Leftovers, APersonsFilesAndALiveWritersAreNeverTouched) {
    QTemporaryDir dir;
    const QStringList persons = {
        ".SecretaryVelmor.ini.old-241201",
        ".SecretaryVelmor.ini.old-backup",
        ".greeting.wav.new-draft1",
        ".take1.wav.backup-earlier-2024120115",
        ".take1.wav.draft-unfinished-2024120115",
        ".notes.txt.secretaryd-earlier-Abcdefghij\n",
        ".notes.txt.secretaryd-earlier\n",
        ".ghost.txt.secretaryd-earlier-Abcdefghij",
        ".notes.txt.secretaryd-unfinished-Ab3xY9Zq0K",
    };
    for (const QString& name : persons) {
        put(dir.filePath(name), "a person's " + name.toUtf8());
    }
    for (const QString name : {"SecretaryVelmor.ini", "greeting.wav", "notes.txt", "take1.wav"}) {
        put(dir.filePath(name), "current " + name.toUtf8());
    }
    wholefile::Writer live(dir.filePath("greeting.wav"));
    ASSERT_TRUE(live.open());
    ASSERT_TRUE(live.write("being written"));
    const QStringList before = entries(dir.path());

    EXPECT_TRUE(wholefile::clearLeftovers(dir.path()).nothingDone());
    for (const QString name : {"greeting.wav", "take1.wav", "notes.txt"}) {
        EXPECT_TRUE(wholefile::settle(dir.filePath(name)).nothingDone()) << name.toStdString();
    }
    EXPECT_EQ(wholefile::write(dir.filePath("greeting.wav"), "another").error,
              "another program is saving it at this moment");
    ASSERT_TRUE(wholefile::write(dir.filePath("SecretaryVelmor.ini"), "saved"));
    ASSERT_TRUE(wholefile::write(dir.filePath("notes.txt"), "saved"));
    EXPECT_EQ(entries(dir.path()), before);
    for (const QString& name : persons) {
        EXPECT_EQ(readAll(dir.filePath(name)), "a person's " + name.toUtf8()) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("ghost.txt")));
    EXPECT_EQ(readAll(dir.filePath("greeting.wav")), "current greeting.wav");
    EXPECT_EQ(readAll(dir.filePath("take1.wav")), "current take1.wav");

    ASSERT_TRUE(live.commit());
    EXPECT_EQ(readAll(dir.filePath("greeting.wav")), "being written");
}

// Names of a writer's that are no regular files are not the writer's: nothing is followed
// or removed.
TEST(Leftovers, ClearingTouchesNoLinkAndNoFolder) {
    QTemporaryDir dir;
    put(dir.filePath("outside.ini"), "outside");
    put(dir.filePath("x"), "x");
    put(dir.filePath("y"), "y");
    ASSERT_TRUE(QFile::link(dir.filePath("outside.ini"),
                            dir.filePath(wholefile::unfinishedName("x", "sonalet", ::geteuid()))));
    ASSERT_TRUE(QFile::link(dir.filePath("outside.ini"),
                            dir.filePath(wholefile::earlierCopyName("y", "sonalet"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(wholefile::unfinishedName("z", "sonalet", ::geteuid())));
    const QStringList before = entries(dir.path());
    EXPECT_TRUE(wholefile::clearLeftovers(dir.path()).nothingDone());
    for (const QString name : {"x", "y", "z"}) {
        EXPECT_TRUE(wholefile::settle(dir.filePath(name)).nothingDone());
    }
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(readAll(dir.filePath("outside.ini")), "outside");
}

// A dead colleague's unfinished file that this user may not remove (in a folder with the
// sticky bit) does no harm: the save goes on, and the file stays for its owner.
TEST(Leftovers, AColleaguesUnfinishedFileThatCannotBeRemovedDoesNotStopASave) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    put(file, "earlier");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    const QString left = dir.filePath(
        wholefile::unfinishedName("notes.txt", wholefile::writingProgram(), kColleague));
    put(left, "a colleague's save, cut off");
    ASSERT_EQ(::chown(QFile::encodeName(left).constData(), kColleague, kColleague), 0);
    EXPECT_EQ(runAsUser(kUser, kShared, [&] { return wholefile::write(file, "newer").error; }), "");
    EXPECT_EQ(readAll(file), "newer");
    EXPECT_TRUE(QFile::exists(left));
}

// A move by a second name (where the file system refuses a rename that never replaces) cut off
// before the first name went: that name is the finished file itself, so it only goes; it is
// never kept as what a crash cut off (a voice message), and the file stays whole.
TEST(Leftovers, AnUnfinishedNameOfTheFinishedFileItselfOnlyGoes) {
    QTemporaryDir dir;
    const QString message = dir.filePath("VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav");
    put(message, "the whole message");
    const QString second = dir.filePath(
        wholefile::unfinishedName(QFileInfo(message).fileName(), "secretaryd", ::geteuid()));
    ASSERT_EQ(::link(QFile::encodeName(message).constData(), QFile::encodeName(second).constData()),
              0);
    int kept = 0;
    const wholefile::Cleared cleared = wholefile::clearLeftovers(
        dir.path(), wholefile::Sweep::All,
        [&kept](int, const QString&, const wholefile::Leftover&, QString*) {
            ++kept;
            return std::optional<QString>("kept");
        });
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(cleared.removed, QStringList{QFileInfo(second).fileName()});
    EXPECT_EQ(entries(dir.path()), QStringList{QFileInfo(message).fileName()});
    EXPECT_EQ(readAll(message), "the whole message");
}

// On a file system without locks (NFS mounted "nolock") a writer still writes, and what a
// killed one left is left as it is, with the reason said: its writer cannot be told dead.
TEST(Leftovers, AFileSystemWithoutLocksLeavesLeftoversAndSaysWhy) {
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    put(file, "earlier");
    ChangedSystemCalls changed;
    changed->flock = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    ASSERT_TRUE(wholefile::write(file, "written"));
    killPartWay(file, QByteArray(100 * 1024, 'n'), false);
    const QStringList left = leftoversIn(dir.path());
    ASSERT_EQ(left.size(), 1);
    const wholefile::Cleared cleared = wholefile::settle(file);
    EXPECT_EQ(cleared.failed,
              QStringList{left.front() + ": left as it is: the file system of " + dir.path() +
                          " cannot lock files (" + qt_error_string(ENOLCK) +
                          "), so whether its writer still runs cannot be told"});
    EXPECT_EQ(leftoversIn(dir.path()), left);
    EXPECT_EQ(readAll(file), "written");
}

// A sweep that finds a writer's new file between its making and its lock, and removes it,
// costs the writer nothing: it makes its file again.
TEST(Leftovers, ASweepBetweenAFilesMakingAndItsLockDoesNotFailTheSave) {
    QTemporaryDir dir;
    static QString folder;
    folder = dir.path();
    ChangedSystemCalls changed;
    changed->flock = [](int fd, int operation) {
        static bool swept = false;
        if (!swept) {
            swept = true;
            wholefile::systemCalls().flock = ::flock;
            EXPECT_EQ(wholefile::clearLeftovers(folder).removed.size(), 1u);
        }
        return ::flock(fd, operation);
    };
    EXPECT_TRUE(wholefile::write(dir.filePath("new.txt"), "made"));
    EXPECT_EQ(readAll(dir.filePath("new.txt")), "made");
    EXPECT_EQ(entries(dir.path()), QStringList{"new.txt"});
}

// Whether the thread `tid` of this process is waiting in flock().
bool waitingInFlock(pid_t tid) {
    QFile syscall(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    return syscall.open(QIODevice::ReadOnly) &&
           syscall.readAll().split(' ').value(0).toLong() == SYS_flock;
}

// A sweep that has taken the leftover `name` of `folder` and is slow to remove it: it removes
// it, and lets its lock go, only once the thread `writer` waits in flock(), or at its end.
class SlowSweep {
public:
    SlowSweep(const QString& folder, const QString& name, pid_t writer)
        : dir_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY)),
          name_(QFile::encodeName(name)),
          found_(wholefile::probeLeftover(dir_.get(), name)),
          thread_([this, writer] {
              while (!done_ && !waitingInFlock(writer)) {
                  std::this_thread::yield();
              }
              ::unlinkat(dir_.get(), name_.constData(), 0);
              found_.fd.reset();
          }) {}
    ~SlowSweep() {
        done_ = true;
        thread_.join();
    }
    bool tookIt() const { return found_.state == wholefile::Probe::Abandoned; }

private:
    wholefile::UniqueFd dir_;
    QByteArray name_;
    wholefile::Probe found_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A sweep (of this process or another) that takes a writer's new file between its making and
// its lock: the writer waits for it, and makes its file again, rather than take the sweep's
// lock for a live writer's.
TEST(Leftovers, AWriterWaitsForASweepThatHoldsItsNewFile) {
    QTemporaryDir dir;
    static QString folder;
    static pid_t writer;
    static std::unique_ptr<SlowSweep> sweep;
    folder = dir.path();
    writer = ::gettid();
    ChangedSystemCalls changed;
    changed->flock = [](int fd, int operation) {
        wholefile::systemCalls().flock = ::flock;
        // The sweep has the new file before the writer asks for its lock.
        sweep = std::make_unique<SlowSweep>(folder, leftoversIn(folder).value(0), writer);
        EXPECT_TRUE(sweep->tookIt());
        return ::flock(fd, operation);
    };
    const wholefile::Result written = wholefile::write(dir.filePath("new.txt"), "made");
    sweep.reset();
    EXPECT_EQ(written.error.toStdString(), "");
    EXPECT_EQ(readAll(dir.filePath("new.txt")), "made");
    EXPECT_EQ(entries(dir.path()), QStringList{"new.txt"});
}

// A dead writer's file at the very name a save takes, which a sweep holds while the save
// starts: the save waits for the sweep to remove it, and takes the name.
TEST(Leftovers, ASaveWaitsForASweepThatHoldsADeadFileOfItsName) {
    QTemporaryDir dir;
    const QString name =
        wholefile::unfinishedName("new.txt", wholefile::writingProgram(), ::geteuid());
    put(dir.filePath(name), "a dead writer's");
    wholefile::Result written;
    {
        const SlowSweep sweep(dir.path(), name, ::gettid());
        ASSERT_TRUE(sweep.tookIt());
        written = wholefile::write(dir.filePath("new.txt"), "made");
    }
    EXPECT_EQ(written.error.toStdString(), "");
    EXPECT_EQ(readAll(dir.filePath("new.txt")), "made");
    EXPECT_EQ(entries(dir.path()), QStringList{"new.txt"});
}

// A leftover whose name is given to another file between its opening and its lock is not
// the file that was proved dead: it is left alone.
TEST(Leftovers, ALeftoverReplacedBeforeItsLockIsLeftAlone) {
    QTemporaryDir dir;
    static QString name;
    name = dir.filePath(wholefile::unfinishedName("new.txt", "sonalet", ::geteuid()));
    put(name, "dead writer's");
    ChangedSystemCalls changed;
    changed->flock = [](int fd, int operation) {
        const QString other = name + ".other";
        put(other, "a live writer's");
        EXPECT_EQ(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(name).constData()), 0);
        return ::flock(fd, operation);
    };
    EXPECT_TRUE(wholefile::clearLeftovers(dir.path()).nothingDone());
    EXPECT_EQ(readAll(name), "a live writer's");
}

}  // namespace

namespace {

// A file that is only ever made (a caller's message) whose own name a dead writer's file holds:
// the dead one goes, and the file is made.
TEST(Leftovers, AFileOnlyEverMadeTakesTheNameADeadWriterLeft) {
    QTemporaryDir dir;
    const QString message = dir.filePath("VoiceMail_IVANOV_02_01_2026-9_05_08_0000ABCD.wav");
    put(dir.filePath(wholefile::unfinishedName(QFileInfo(message).fileName(),
                                               wholefile::writingProgram(), ::geteuid())),
        "a dead writer's");
    wholefile::Options newOnly;
    newOnly.replaceExisting = false;
    EXPECT_EQ(wholefile::write(message, "the message", newOnly).error, "");
    EXPECT_EQ(readAll(message), "the message");
    EXPECT_EQ(entries(dir.path()), QStringList{QFileInfo(message).fileName()});
}

// Two journals of one file, each of a program of its own, whose file was written since, set aside
// in one second, with a name as long as the file system takes: each gets a name of its own that
// fits, and each holds its own earlier content.
TEST(Leftovers, TwoJournalsSetAsideInOneSecondKeepApart) {
    QTemporaryDir dir;
    const QString name = QString(240, QLatin1Char('a')) + ".wav";
    const QString file = dir.filePath(name);
    for (const QString program : {"sonalet", "porterly"}) {
        put(file, "the content " + program.toUtf8() + " knew");
        ASSERT_EQ(forgeJournal(file, "THE", program), "") << program.toStdString();
        // Both made in the same second.
        const QString journal = dir.filePath(wholefile::earlierCopyName(name, program));
        const struct timespec times[2] = {{1765800000, 0}, {1765800000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(journal).constData(), times, 0), 0);
    }
    put(file, "written since");
    const wholefile::Cleared cleared = wholefile::settle(file);
    ASSERT_EQ(cleared.keptAside.size(), 2) << cleared.failed.join('|').toStdString();
    EXPECT_NE(cleared.keptAside[0], cleared.keptAside[1]);
    QStringList kept;
    for (const QString& aside : cleared.keptAside) {
        EXPECT_LE(QFile::encodeName(aside).size(), 255);
        kept << QString::fromUtf8(readAll(dir.filePath(aside)));
    }
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"THE content porterly knew", "THE content sonalet knew"}));
    EXPECT_EQ(readAll(file), "written since");
    EXPECT_EQ(leftoversIn(dir.path()), QStringList());
}

}  // namespace

namespace {

// On an overlay file system too, a file rewritten in place after a save in place was killed keeps
// what was written, and its earlier content is kept beside it.
TEST(Leftovers, OnAnOverlayAFileRewrittenSinceIsKept) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to mount a file system and make a file of another user";
    }
    const QString said = runOnOverlay([](const QString& folder) {
        const QString file = QDir(folder).filePath("prompt.wav");
        const QByteArray earlier(200 * 1024, 'e');
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(earlier) != earlier.size()) {
            return QStringLiteral("cannot write");
        }
        f.close();
        if (::chown(QFile::encodeName(folder).constData(), 0, kShared) != 0 ||
            ::chmod(QFile::encodeName(folder).constData(), 0775) != 0 ||
            ::chown(QFile::encodeName(file).constData(), kColleague, kShared) != 0 ||
            ::chmod(QFile::encodeName(file).constData(), 0664) != 0) {
            return QStringLiteral("cannot share");
        }
        const QByteArray target = QFile::encodeName(file);
        if (!killWriterPartWay([&] { wholefile::write(file, QByteArray(300 * 1024, 'n')); }, kUser,
                               kShared, target.constData())) {
            return QStringLiteral("the writer was not killed in place");
        }
        QFile rewrite(file);
        if (!rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            rewrite.write("restored from a backup") != 22) {
            return QStringLiteral("cannot rewrite");
        }
        rewrite.close();
        const wholefile::Cleared cleared = wholefile::settle(file);
        if (!cleared.putBack.isEmpty() || cleared.keptAside.size() != 1) {
            return "settled as: " + (cleared.putBack + cleared.keptAside + cleared.failed +
                                     cleared.foreign + cleared.notes)
                                        .join('|');
        }
        if (readAll(file) != "restored from a backup" ||
            readAll(QDir(folder).filePath(cleared.keptAside.front())) != earlier) {
            return QStringLiteral("not kept");
        }
        return leftoversIn(folder).isEmpty() ? QString() : QStringLiteral("leftovers stay");
    });
    if (said.startsWith("skip: ")) {
        GTEST_SKIP() << said.toStdString();
    }
    EXPECT_EQ(said.toStdString(), "");
}

}  // namespace
