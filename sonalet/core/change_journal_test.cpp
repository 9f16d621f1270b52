#include "change_journal.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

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
