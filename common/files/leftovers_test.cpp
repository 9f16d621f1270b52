#include "files/leftovers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

#include "files/killed_writer_test_util.h"
#include "files/leftover_lock.h"
#include "files/other_user_test_util.h"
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

// A writer killed while it writes `bytes` over `path`; in place when the writer runs as a
// user who cannot give a new file the old one's owner.
void killPartWay(const QString& path, const QByteArray& bytes, bool asOtherUser) {
    ASSERT_TRUE(killWriterPartWay([&] { wholefile::write(path, bytes); },
                                  asOtherUser ? kUser : uid_t(-1), kShared))
        << "the writer ended before it wrote";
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
    QString copy() const { return dir.filePath(leftoversIn(dir.path()).value(0)); }

    QTemporaryDir dir;
    const QString file = dir.filePath("prompt.wav");
    const QByteArray earlier = QByteArray(200 * 1024, 'e');
};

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
                EXPECT_EQ(
                    runAsUser(kColleague, shared->group,
                              [&] {
                                  return readAll(dir.filePath(left.front())).startsWith(earlier)
                                             ? QString()
                                             : QStringLiteral("the owner cannot read the copy");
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

// A copy left by a writer killed in place, then a whole save of the same file by someone who
// saves it anew (here root): the save settles the copy first, so no later sweep puts the
// earlier content back over it.
TEST_F(CutInPlaceTest, AKeptCopyNeverGoesBackOverALaterSave) {
    ASSERT_TRUE(wholefile::write(file, "FlashTime=900\n"));
    EXPECT_EQ(entries(dir.path()), QStringList{"prompt.wav"});
    EXPECT_TRUE(wholefile::clearLeftovers(dir.path()).nothingDone());
    EXPECT_EQ(readAll(file), "FlashTime=900\n");
}

// The file was replaced after the kill (an administrator's `sed -i`, twice, so that a freed
// inode number may come back) or removed: the copy never goes back over what is there now.
// It is kept aside beside the file under a plain name, as the earlier content alone, and said.
TEST_F(CutInPlaceTest, ACopyGoesBackOnlyOverTheFileItWasMadeFrom) {
    const QString edited = dir.filePath("edited.tmp");
    for (const QByteArray& edit : {QByteArray("first edit"), QByteArray("second edit")}) {
        put(edited, edit);
        ASSERT_EQ(
            ::rename(QFile::encodeName(edited).constData(), QFile::encodeName(file).constData()),
            0);
    }
    const wholefile::Cleared cleared = wholefile::settle(file);
    EXPECT_TRUE(cleared.putBack.isEmpty());
    ASSERT_EQ(cleared.keptAside.size(), 1) << cleared.failed.join(' ').toStdString();
    EXPECT_TRUE(cleared.keptAside.front().startsWith("prompt.earlier-"));
    EXPECT_TRUE(cleared.keptAside.front().endsWith(".wav"));
    EXPECT_EQ(readAll(file), "second edit");
    EXPECT_EQ(readAll(dir.filePath(cleared.keptAside.front())), earlier);
    EXPECT_EQ(leftoversIn(dir.path()), QStringList());
    EXPECT_TRUE(wholefile::settle(file).nothingDone());
}

TEST_F(CutInPlaceTest, ACopyOfAFileRemovedSinceIsKeptAsideNotMadeTheFileAgain) {
    ASSERT_TRUE(QFile::remove(file));
    const wholefile::Cleared cleared = wholefile::clearLeftovers(dir.path());
    ASSERT_EQ(cleared.keptAside.size(), 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(entries(dir.path()), cleared.keptAside);
}

// A copy is whole only with its trailer at its end: one cut short (whatever cut it) never
// goes back, and is said; one emptied after it went back is only removed.
TEST_F(CutInPlaceTest, ACopyThatCannotShowItIsWholeIsNeverPutBack) {
    const QByteArray cut = readAll(file);
    ASSERT_EQ(::truncate(QFile::encodeName(copy()).constData(), 100 * 1024), 0);
    const wholefile::Cleared cleared = wholefile::settle(file);
    EXPECT_TRUE(cleared.putBack.isEmpty());
    EXPECT_EQ(cleared.failed, QStringList{QFileInfo(copy()).fileName() +
                                          ": cannot show that it is whole, and is left as it is"});
    EXPECT_EQ(readAll(file), cut);

    ASSERT_EQ(::truncate(QFile::encodeName(copy()).constData(), 0), 0);
    EXPECT_TRUE(wholefile::settle(file).nothingDone());
    EXPECT_EQ(entries(dir.path()), QStringList{"prompt.wav"});
}

// A copy that cannot go back stops a save that would write the file in place (the copy would
// go back over it later), not a save that replaces the file with a new one.
TEST_F(CutInPlaceTest, ACopyThatCannotGoBackStopsOnlyASaveInPlace) {
    ChangedSystemCalls changed;
    changed->ftruncate = [](int, off_t) {
        errno = EIO;
        return -1;
    };
    const QString said =
        runAsUser(kUser, kShared, [&] { return wholefile::write(file, "in place").error; });
    EXPECT_TRUE(
        said.startsWith("an earlier save of it was cut off, and the copy of its earlier "
                        "content cannot be put back: " +
                        QFileInfo(copy()).fileName() + ": " + qt_error_string(EIO)))
        << said.toStdString();
    EXPECT_NE(readAll(file), "in place");

    EXPECT_TRUE(wholefile::write(file, "replaced"));
    EXPECT_EQ(readAll(file), "replaced");
}

// Where the copy cannot be removed once its content is back (a colleague's, in a folder with
// the sticky bit), it is emptied, so that it never goes back again; where it can be neither,
// that is said beside the content put back.
TEST_F(CutInPlaceTest, ACopyThatCannotBeRemovedIsEmptiedOrSaid) {
    ChangedSystemCalls changed;
    changed->unlinkat = [](int, const char*) {
        errno = EPERM;
        return -1;
    };
    const QString name = QFileInfo(copy()).fileName();
    wholefile::Cleared cleared = wholefile::settle(file);
    EXPECT_EQ(cleared.putBack, QStringList{"prompt.wav"});
    EXPECT_TRUE(cleared.failed.isEmpty());
    EXPECT_EQ(QFileInfo(copy()).size(), 0);
    EXPECT_EQ(readAll(file), earlier);
    put(file, "saved since");
    EXPECT_TRUE(wholefile::settle(file).putBack.isEmpty());
    EXPECT_EQ(readAll(file), "saved since");

    changed->unlinkat = wholefile::systemsOwnCalls().unlinkat;
    killPartWay(file, QByteArray(300 * 1024, 'n'), true);
    changed->ftruncate = [](int fd, off_t size) {
        if (size == 0) {
            errno = EROFS;
            return -1;
        }
        return ::ftruncate(fd, size);
    };
    changed->unlinkat = [](int, const char*) {
        errno = EPERM;
        return -1;
    };
    cleared = wholefile::settle(file);
    EXPECT_EQ(cleared.putBack, QStringList{"prompt.wav"});
    EXPECT_EQ(
        cleared.failed,
        QStringList{name +
                    ": the file has its earlier content again, but the copy can be "
                    "neither removed (" +
                    qt_error_string(EPERM) + ") nor emptied (" + qt_error_string(EROFS) + ")"});
    EXPECT_EQ(readAll(file), "saved since");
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
