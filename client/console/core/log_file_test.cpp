/*
 * Tests the log file with a manual clock installed for each test, so entry times are fixed. The
 * tests cover the banner and entry layout, a write into a folder that cannot exist, and failures
 * under a file-size limit being said once per run of failures.
 */
#include "log_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

#include "files/file_size_limit_test_util.h"
#include "files/standard_error_capture_test_util.h"
#include "time/clock.h"

namespace {

struct LogFileTest : ::testing::Test {
    // 45 ms appears in entries as ".45".
    ManualClock clock{QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 45))};
    QTemporaryDir dir;
    void SetUp() override { Clock::install(&clock); }
    // This removes the manual clock so it does not outlive the test.
    void TearDown() override { Clock::install(nullptr); }
    QString content(const LogFile& log) {
        QFile f(log.path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
};

TEST_F(LogFileTest, BannerOnceThenEntries) {
    LogFile log;
    log.init(dir.path());
    log.write(QStringLiteral("первая"));
    // 1000 moves the clock one second: 7:08:09 becomes 7:08:10.
    clock.advance(1000);
    log.write(QStringLiteral("вторая"));
    const QString banner = " " + QString(20, '/') + QString(20, '\\') + "\n" +
                           " | ------------------------------------ |\n" + " " + QString(20, '\\') +
                           QString(20, '/') + "\n\n";
    const QString dashes = " " + QString(40, '-') + "\n\n";
    // The banner appears only before the first entry of the run.
    EXPECT_EQ(content(log), banner + " Время: 06.05.2026 7:08:09.45\n Сообщение: первая\n" +
                                dashes + " Время: 06.05.2026 7:08:10.45\n Сообщение: вторая\n" +
                                dashes);
}

TEST_F(LogFileTest, AnEntryThatCannotBeWrittenIsSaidOnStandardError) {
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogFile log;
    log.init(dir.filePath("file/sub"));  // a folder under a file cannot exist
    StandardErrorCapture captured;
    log.write(QStringLiteral("lost"));
    // The failed write creates no file.
    EXPECT_FALSE(QFile::exists(log.path()));
    EXPECT_TRUE(captured.text().startsWith("porterly: cannot write the log " + log.path() + ": "));
}

// On a full disk (a file-size limit cuts the entry part way, as a full disk does) each run of
// failures is said once, with the file and the system's reason; after an entry is written
// again, the next failure is said again.
TEST_F(LogFileTest, ARunOfFailuresIsSaidOnceAndAgainAfterAnEntryIsWritten) {
    LogFile log;
    log.init(dir.path());
    log.write(QStringLiteral("первая"));
    // The limit of size + 20 leaves 20 bytes, fewer than an entry needs, so both writes below
    // fail.
    const qint64 size = QFileInfo(log.path()).size();
    StandardErrorCapture captured;
    {
        FileSizeLimit full(size + 20);
        log.write(QStringLiteral("вторая"));
        log.write(QStringLiteral("третья"));
    }
    const QString said = captured.text();
    // There is exactly one message for the two failures.
    EXPECT_EQ(said, "porterly: cannot write the log " + log.path() + ": " + qt_error_string(EFBIG) +
                        " (the failures that follow are not said until one succeeds)\n");
    // With the limit lifted, this write succeeds, ends the run of failures and adds nothing to
    // standard error.
    log.write(QStringLiteral("четвёртая"));
    EXPECT_TRUE(content(log).endsWith(" Сообщение: четвёртая\n " + QString(40, '-') + "\n\n"));
    EXPECT_EQ(captured.text(), said);  // nothing more
    {
        // A limit equal to the current size refuses any further byte, so this failure starts a new
        // run and is said again.
        FileSizeLimit full(QFileInfo(log.path()).size());
        log.write(QStringLiteral("пятая"));
    }
    EXPECT_EQ(captured.text(), said + said);
}

}  // namespace
