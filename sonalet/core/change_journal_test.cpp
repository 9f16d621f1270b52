#include "change_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>

#include "files/fifo_test_util.h"
#include "files/other_user_test_util.h"
#include "files/read_regular.h"

using namespace sonalet;

namespace {

const WaveFormatEx kFormat = WaveFormatEx::pcmMono(11025, 8);

QByteArray bytesOf(ChangeJournal& j, const TChangeRecord& e) {
    QByteArray out;
    EXPECT_TRUE(j.readBytes(e, out));
    return out;
}

}  // namespace

TEST(ChangeJournal, StoresEntriesBackToBackAndDropsTheRedoTail) {
    QTemporaryDir dir;
    ChangeJournal j(dir.path());
    EXPECT_FALSE(j.CanUndo());
    const int g0 = j.NewChangeGroup();
    const int g1 = j.NewChangeGroup();
    EXPECT_EQ(g1, g0 + 1);
    ASSERT_TRUE(j.PushChange(TChangeKind::Removed, 3, 10, g0, kFormat, "abc"));
    ASSERT_TRUE(j.PushChange(TChangeKind::Inserted, 2, 4, g1, kFormat, "de"));
    ASSERT_TRUE(j.PushChange(TChangeKind::Overwritten, 4, 0, g1, kFormat, "fghi"));
    ASSERT_EQ(j.entries().size(), 3u);
    EXPECT_EQ(j.entries()[1].StorePos, 3);
    EXPECT_EQ(j.entries()[2].StorePos, 5);
    EXPECT_TRUE(j.IsUndoGroup(g1));

    auto top = j.undoEntry();
    ASSERT_TRUE(top);
    EXPECT_EQ(bytesOf(j, *top), "fghi");
    j.stepBack();
    j.stepBack();
    EXPECT_TRUE(j.IsUndoGroup(g0));
    EXPECT_TRUE(j.IsRedoGroup(g1));
    EXPECT_TRUE(j.CanRedo());

    // A new change after undos drops the redo tail, its bytes included.
    const int g2 = j.NewChangeGroup();
    ASSERT_TRUE(j.PushChange(TChangeKind::Inserted, 1, 0, g2, kFormat, "z"));
    EXPECT_FALSE(j.CanRedo());
    ASSERT_EQ(j.entries().size(), 2u);
    EXPECT_EQ(j.entries()[1].StorePos, 3);
    EXPECT_EQ(QFile(j.storeFileName()).size(), 4);
    EXPECT_EQ(bytesOf(j, *j.undoEntry()), "z");
}

TEST(ChangeJournal, SwapsStoredBytesForOverwrites) {
    ChangeJournal j;
    ASSERT_TRUE(j.PushChange(TChangeKind::Overwritten, 3, 0, j.NewChangeGroup(), kFormat, "old"));
    const TChangeRecord e = *j.undoEntry();
    ASSERT_TRUE(j.SaveCurrentBytes(e, "new"));
    EXPECT_EQ(bytesOf(j, e), "new");
}

TEST(ChangeJournal, StoreFileIsPrivateAndGoesAwayWhenCleared) {
    QString path;
    {
        ChangeJournal j;
        EXPECT_TRUE(j.storeFileName().isEmpty());
        ASSERT_TRUE(j.PushChange(TChangeKind::Inserted, 2, 0, j.NewChangeGroup(), kFormat, "ab"));
        path = j.storeFileName();
        ASSERT_TRUE(QFile::exists(path));
        const auto perms = QFile::permissions(path);
        EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                              QFileDevice::WriteGroup | QFileDevice::WriteOther));
        j.ClearChanges();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(j.CanUndo());
        EXPECT_EQ(j.NewChangeGroup(), 0);
        ASSERT_TRUE(j.PushChange(TChangeKind::Inserted, 2, 0, j.NewChangeGroup(), kFormat, "ab"));
        path = j.storeFileName();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ChangeJournal, AnEntryThatCannotBeStoredIsNotRecorded) {
    QTemporaryDir dir;
    ChangeJournal j(dir.filePath("no/such/folder"));
    QString error;
    EXPECT_FALSE(
        j.PushChange(TChangeKind::Removed, 3, 0, j.NewChangeGroup(), kFormat, "abc", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(j.CanUndo());
    EXPECT_TRUE(j.entries().empty());
}

TEST(ChangeJournal, AStoreThatLostItsBytesIsReportedNotRead) {
    ChangeJournal j;
    ASSERT_TRUE(j.PushChange(TChangeKind::Removed, 4, 0, j.NewChangeGroup(), kFormat, "abcd"));
    QFile(j.storeFileName()).resize(2);
    QByteArray out;
    EXPECT_FALSE(j.readBytes(*j.undoEntry(), out));
    EXPECT_TRUE(j.CanUndo());
}

TEST(ChangeJournal, OverwriteChangesEachPieceOnlyAfterStoringIt) {
    ChangeJournal j;
    const qint64 size = (qint64{9} << 20) + 6;  // three pieces, the last a short one
    QByteArray sound(size, '\0');
    for (qint64 i = 0; i < size; ++i) {
        sound[i] = static_cast<char>(i * 13);
    }
    const QByteArray before = sound;
    qint64 seen = 0;
    int pieces = 0;
    ASSERT_TRUE(j.PushOverwrite(size - 2, 2, j.NewChangeGroup(), kFormat, sound.data() + 2, 2,
                                [&](char* piece, qint64 n) {
                                    EXPECT_EQ(piece, sound.data() + 2 + seen);
                                    EXPECT_EQ(n % 2, 0);
                                    for (qint64 i = 0; i < n; ++i) {
                                        piece[i] = static_cast<char>(~piece[i]);
                                    }
                                    seen += n;
                                    ++pieces;
                                }));
    EXPECT_EQ(seen, size - 2);
    EXPECT_GE(pieces, 1);
    const TChangeRecord e = *j.undoEntry();
    EXPECT_EQ(e.ChangeKind, TChangeKind::Overwritten);
    EXPECT_EQ(e.ByteOffset, 2);
    EXPECT_EQ(bytesOf(j, e), before.mid(2));
    EXPECT_EQ(sound.left(2), before.left(2));
    EXPECT_EQ(static_cast<char>(~sound[size - 1]), before[size - 1]);
}

TEST(ChangeJournal, AnOverwriteThatCannotBeStoredPutsBackWhatItChanged) {
    ChangeJournal j;
    ASSERT_TRUE(j.PushChange(TChangeKind::Inserted, 4, 0, j.NewChangeGroup(), kFormat, "abcd"));
    const qint64 size = qint64{12} << 20;
    QByteArray sound(size, 'o');
    // Files of this process may not grow past 6 MiB: the first piece is stored
    // and changed, the second cannot be stored.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 6 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    qint64 changed = 0;
    const bool pushed = j.PushOverwrite(
        size, 0, j.NewChangeGroup(), kFormat, sound.data(), 1,
        [&](char* piece, qint64 n) {
            std::memset(piece, 'x', n);
            changed += n;
        },
        &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(pushed);
    EXPECT_GT(changed, 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sound, QByteArray(size, 'o'));
    ASSERT_EQ(j.entries().size(), 1u);
    EXPECT_EQ(bytesOf(j, *j.undoEntry()), "abcd");
}

namespace {

// A file of 10 header bytes and the sound's bytes after them.
QString writeSource(const QTemporaryDir& dir, const QByteArray& sound) {
    const QString path = dir.filePath("source.wav");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(10, 'h') + sound);
    return path;
}

}  // namespace

TEST(ChangeJournal, AnOverwriteOfTheUnchangedSoundIsUndoneFromItsFileEvenOnceItIsGone) {
    QTemporaryDir dir;
    ChangeJournal j(dir.path());
    QByteArray sound("0123456789");
    const QString path = writeSource(dir, sound);
    ASSERT_TRUE(j.SetSourceFile(path, 10, sound.size()));
    ASSERT_TRUE(j.PushOverwrite(6, 2, j.NewChangeGroup(), kFormat, sound.data() + 2, 1,
                                [](char* piece, qint64 n) { std::memset(piece, 'x', n); }));
    EXPECT_EQ(sound, "01xxxxxx89");
    // Nothing was copied: the entry points into the file.
    const TChangeRecord e = *j.undoEntry();
    EXPECT_TRUE(e.InSource);
    EXPECT_EQ(e.StorePos, 12);
    EXPECT_TRUE(j.storeFileName().isEmpty());

    // Saved over (a new file renamed into its place) and removed: the open file still
    // answers.
    QSaveFile over(path);
    ASSERT_TRUE(over.open(QIODevice::WriteOnly));
    over.write(QByteArray(20, 'z'));
    ASSERT_TRUE(over.commit());
    QFile::remove(path);
    EXPECT_EQ(bytesOf(j, e), "234567");
    // The undo keeps the bytes it replaces in the store, for the redo.
    ASSERT_TRUE(j.SaveCurrentBytes(e, sound.constData() + 2));
    j.stepBack();
    const TChangeRecord redo = *j.redoEntry();
    EXPECT_FALSE(redo.InSource);
    EXPECT_EQ(bytesOf(j, redo), "xxxxxx");

    // Only the first change is the file's: a change on a changed sound is stored.
    j.stepForward();
    ASSERT_TRUE(j.PushChange(TChangeKind::Overwritten, 2, 0, j.NewChangeGroup(), kFormat, "01"));
    EXPECT_FALSE(j.undoEntry()->InSource);
}

// The source is the file the sound was read from, on the descriptor it was read from: a FIFO put
// under its name since is never opened, and the old bytes still come from the file read. A FIFO
// given by name is refused at once, never waited on.
TEST(ChangeJournal, TheSourceIsTheFileReadNeverOneOpenedAgainByName) {
    QTemporaryDir dir;
    const QString path = writeSource(dir, "0123456789");
    auto read = std::make_unique<QFile>();
    files::ReadRefusal refusal;
    ASSERT_TRUE(files::openRegular(*read, path, &refusal));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(makeFifo(path));

    ChangeJournal j(dir.path());
    const auto taken =
        readsWithoutWaiting(path, [&] { return j.SetSourceFile(std::move(read), path, 10, 10); });
    ASSERT_TRUE(taken) << "the journal opened the name again and waited on the FIFO";
    EXPECT_TRUE(*taken);
    ASSERT_TRUE(j.PushChange(TChangeKind::Overwritten, 4, 2, j.NewChangeGroup(), kFormat, "2345"));
    ASSERT_TRUE(j.undoEntry()->InSource);
    EXPECT_EQ(bytesOf(j, *j.undoEntry()), "2345");
    EXPECT_EQ(j.fileOf(*j.undoEntry()), path);

    ChangeJournal k(dir.path());
    const auto byName = readsWithoutWaiting(path, [&] { return k.SetSourceFile(path, 10, 10); });
    ASSERT_TRUE(byName) << "the journal waited on the FIFO";
    EXPECT_FALSE(*byName);
    EXPECT_FALSE(k.hasSourceFile());
}

TEST(ChangeJournal, AFileChangedInPlaceIsNotUsedNorRead) {
    QTemporaryDir dir;
    ChangeJournal j(dir.path());
    const QString path = writeSource(dir, "0123456789");
    ASSERT_TRUE(j.SetSourceFile(path, 10, 10));
    ASSERT_TRUE(j.PushChange(TChangeKind::Overwritten, 4, 0, j.NewChangeGroup(), kFormat, "0123"));
    const TChangeRecord e = *j.undoEntry();
    ASSERT_TRUE(e.InSource);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("more");
    f.close();
    QByteArray out;
    EXPECT_FALSE(j.readBytes(e, out));

    // A new journal on the changed file stores what it overwrites.
    ChangeJournal k(dir.path());
    ASSERT_TRUE(k.SetSourceFile(path, 10, 10));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("again");
    f.close();
    ASSERT_TRUE(k.PushChange(TChangeKind::Overwritten, 4, 0, k.NewChangeGroup(), kFormat, "0123"));
    EXPECT_FALSE(k.undoEntry()->InSource);
    EXPECT_EQ(bytesOf(k, *k.undoEntry()), "0123");
    // A file shorter than the sound it should hold is no source at all.
    EXPECT_FALSE(k.SetSourceFile(path, 10, 100));
}

// An entry whose bytes no longer end the store (an earlier entry's undo put its bytes
// after them) is not grown in place: a new entry keeps the other bytes intact.
TEST(ChangeJournal, GrowingTheTopEntryNeverOverwritesAnotherEntrysBytes) {
    QTemporaryDir dir;
    ChangeJournal j(dir.path());
    QByteArray sound("0123456789");
    ASSERT_TRUE(j.SetSourceFile(writeSource(dir, sound), 10, sound.size()));
    const int g = j.NewChangeGroup();
    ASSERT_TRUE(j.PushChange(TChangeKind::Overwritten, 2, 0, g, kFormat, "01"));  // in the file
    ASSERT_TRUE(j.PushChange(TChangeKind::Overwritten, 2, 2, j.NewChangeGroup(), kFormat, "23"));
    // Undo both: the first one's bytes go to the store after the second one's.
    ASSERT_TRUE(j.SaveCurrentBytes(*j.undoEntry(), "ab"));
    j.stepBack();
    ASSERT_TRUE(j.SaveCurrentBytes(*j.undoEntry(), "xy"));
    j.stepBack();
    j.stepForward();
    j.stepForward();
    const int top = j.undoEntry()->GroupId;
    ASSERT_TRUE(j.PushOrExtend(TChangeKind::Overwritten, 2, 4, top, kFormat, "45"));
    ASSERT_EQ(j.entries().size(), 3u);
    EXPECT_EQ(bytesOf(j, j.entries()[0]), "xy");
    EXPECT_EQ(bytesOf(j, j.entries()[1]), "ab");
    EXPECT_EQ(bytesOf(j, j.entries()[2]), "45");
}

// A file others may write (its group, or everyone) may be written in place by a colleague while
// it is open, and its size and time need not show it (a file system of coarse times; here the
// time is put back as one shows it): what an overwrite replaces is kept in the store, never
// left for that file to give back.
TEST(ChangeJournal, AFileOthersMayWriteInPlaceIsNotLeftToKeepTheBytes) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to be another user";
    }
    constexpr uid_t kColleague = 65534;
    struct Case {
        const char* what;
        mode_t mode;
        gid_t colleaguesGroup;
    };
    const Case cases[] = {
        {"group-writable", 0664, ::getegid()},
        {"writable by everyone", 0646, 65534},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString path = writeSource(dir, "0123456789");
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(::chown(native.constData(), ::geteuid(), ::getegid()), 0);
        ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(native.constData(), &before), 0);

        ChangeJournal j(dir.path());
        j.SetSourceFile(path, 10, 10);
        ASSERT_TRUE(
            j.PushChange(TChangeKind::Overwritten, 4, 0, j.NewChangeGroup(), kFormat, "0123"));
        const QString wrote = runAsUser(kColleague, c.colleaguesGroup, [&] {
            QFile f(path);
            if (!f.open(QIODevice::ReadWrite) || !f.seek(10) || f.write("abcd") != 4 ||
                !f.flush()) {
                return f.errorString();
            }
            return QString();
        });
        ASSERT_EQ(wrote, "") << c.what;
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);

        EXPECT_EQ(bytesOf(j, *j.undoEntry()).toStdString(), "0123") << c.what;
    }
}
