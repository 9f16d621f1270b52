#include "files/folder_sweeps.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "files/leftover_names.h"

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
