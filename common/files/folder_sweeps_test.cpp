#include "files/folder_sweeps.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "files/leftover_names.h"
#include "files/whole_file.h"

namespace {

int leftoversIn(const QString& folder) {
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    found.removeIf([](const QString& name) { return !wholefile::leftoverOf(name); });
    return int(found.size());
}

// A program that ends while its sweep of a large folder is at work: the sweep stops at its next
// entry and the program ends normally (under the sanitizers too: nothing it reads is gone), the
// rest left for a later sweep.
TEST(FolderSweeps, ASweepStopsWhenItsProgramEnds) {
    QTemporaryDir dir;
    constexpr int kDeadSaves = 5000;
    for (int i = 0; i < kDeadSaves; ++i) {
        QFile dead(dir.filePath(
            wholefile::unfinishedName(QStringLiteral("take%1.wav").arg(i), "sonalet", 0)));
        ASSERT_TRUE(dead.open(QIODevice::WriteOnly));
    }
    QProcess program;
    program.start(CRASH_WRITER_PATH, {"sweep", dir.filePath("take1.wav")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_GT(leftoversIn(dir.path()), 0);

    // A sweep that is let run clears them all.
    wholefile::clearDeadSavesBeside(dir.filePath("take1.wav"));
    wholefile::waitForFolderSweeps();
    EXPECT_EQ(leftoversIn(dir.path()), 0);
}

}  // namespace

namespace {

// The sweep of a file that is a link is of the folder the link points into, and it takes only
// dead unfinished files: a journal of a save in place (which only an open of its own file acts
// on) and a live writer's file stay.
TEST(FolderSweeps, ASweepClearsTheLinkedFilesFolderAndOnlyDeadUnfinishedFiles) {
    QTemporaryDir linkDir;
    QTemporaryDir realDir;
    const QString real = realDir.filePath("take.wav");
    QFile(real).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(real, linkDir.filePath("take.wav")));
    const QStringList dead = {wholefile::unfinishedName("old.wav", "sonalet", 0),
                              wholefile::unfinishedName("old.wav", "porterly", 4321)};
    const QString journal = wholefile::earlierCopyName("take.wav", "sonalet");
    for (const QString& name : dead + QStringList{journal}) {
        QFile f(realDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    wholefile::Writer live(realDir.filePath("new.wav"));
    ASSERT_TRUE(live.open());

    wholefile::clearDeadSavesBeside(linkDir.filePath("take.wav"));
    wholefile::waitForFolderSweeps();
    QStringList left = QDir(realDir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeIf([](const QString& name) { return !wholefile::leftoverOf(name); });
    left.sort();
    EXPECT_EQ(
        left,
        (QStringList{wholefile::unfinishedName("new.wav", wholefile::writingProgram(), ::geteuid()),
                     journal}));
    ASSERT_TRUE(live.write("live") && live.commit());
}

}  // namespace
