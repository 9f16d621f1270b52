#include "change_journal.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>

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
