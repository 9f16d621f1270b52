#include "log_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "time/clock.h"

namespace {

struct LogFileTest : ::testing::Test {
    ManualClock clock{QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 45))};
    QTemporaryDir dir;
    void SetUp() override { Clock::install(&clock); }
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
    clock.advance(1000);
    log.write(QStringLiteral("вторая"));
    const QString banner = " " + QString(20, '/') + QString(20, '\\') + "\n" +
                           " | ------------------------------------ |\n" + " " + QString(20, '\\') +
                           QString(20, '/') + "\n\n";
    const QString dashes = " " + QString(40, '-') + "\n\n";
    EXPECT_EQ(content(log), banner + " Время: 06.05.2026 7:08:09.45\n Сообщение: первая\n" +
                                dashes + " Время: 06.05.2026 7:08:10.45\n Сообщение: вторая\n" +
                                dashes);
}

TEST_F(LogFileTest, UnwritableFolderDropsTheEntry) {
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogFile log;
    log.init(dir.filePath("file/sub"));  // a folder under a file cannot exist
    log.write(QStringLiteral("lost"));   // must not throw or crash
    EXPECT_FALSE(QFile::exists(log.path()));
}

}  // namespace
