/*
 * Checks the log's exact entry and banner text, the move to backup.log at the size limit,
 * all-or-nothing entries on a full disk, and that nothing is written without a usable folder. Each
 * test gets its own temporary folder and a manual clock fixed at one instant, so the time in the
 * text is known.
 */
#include "log/service_log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "files/file_size_limit_test_util.h"
#include "files/standard_error_capture_test_util.h"
#include "time/clock.h"

namespace {

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class ServiceLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::install(&clock_);
        log_.setFolder(dir_.path());
    }
    // Uninstalls the fixture's clock before the fixture, which owns it, is destroyed.
    void TearDown() override { Clock::install(nullptr); }

    QTemporaryDir dir_;
    ManualClock clock_{QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3))};
    ServiceLog log_;
};

}  // namespace

TEST_F(ServiceLogTest, EntryHasEightCrLfLines) {
    log_.write(QStringLiteral("Отладка"), QStringLiteral("ServiceExecute"), QString(),
               QStringLiteral("Порт"));
    // Hour 9 appears without a leading zero, as tdt::dateTime formats it.
    EXPECT_EQ(readAll(log_.path()), QStringLiteral("  Время: 07.03.2026 9:05:03\r\n"
                                                   "  Тип сообщения: Отладка\r\n"
                                                   "  Функция/процедура: ServiceExecute\r\n"
                                                   "  Вх. парамерты: \r\n"
                                                   "  Сообщение: Порт\r\n"
                                                   "\r\n"
                                                   "  ----------------------------------------\r\n"
                                                   "\r\n"));
}

TEST_F(ServiceLogTest, BannerIsSixLinesWithPaddedTime) {
    log_.writeBanner();
    const QStringList lines = readAll(log_.path()).split(QStringLiteral("\r\n"));
    // Six CRLF-ended lines split into seven parts, the last one empty.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral(" +============================================+"));
    EXPECT_EQ(lines[1], QStringLiteral(" |============================================|"));
    EXPECT_EQ(lines[2], QStringLiteral("// Новый запуск службы Автосекретарь Velmor \\\\"));
    EXPECT_EQ(lines[3], QStringLiteral("\\\\ Время: 07.03.2026 9:05:03") + QString(18, ' ') +
                            QStringLiteral("//"));
    EXPECT_EQ(lines[5], lines[0]);
}

TEST_F(ServiceLogTest, RotatesOnlyPastTheLimit) {
    struct Case {
        qint64 size;
        bool rotated;
    };
    // Exactly kMaxSize must not move the log and one byte more must, which pins the strict
    // greater-than in appendText.
    for (const Case c : {Case{ServiceLog::kMaxSize, false}, Case{ServiceLog::kMaxSize + 1, true}}) {
        // Cleared on each round so a backup left by the first case cannot satisfy the check for
        // the second.
        QFile::remove(dir_.filePath("backup.log"));
        {
            QFile f(log_.path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(c.size, 'x'));
        }
        log_.write(QStringLiteral("Отладка"), QString(), QString(), QStringLiteral("после"));
        EXPECT_EQ(QFile::exists(dir_.filePath("backup.log")), c.rotated) << c.size;
        // When moved, the backup holds the whole old file and the new log holds only the entry, so
        // it is not larger than the old size; otherwise the entry was appended after the old
        // bytes.
        EXPECT_EQ(MyGetFileSize(dir_.filePath("backup.log")), c.rotated ? c.size : 0);
        EXPECT_EQ(MyGetFileSize(log_.path()) > c.size, !c.rotated);
    }
}

// On a full disk an entry is not left in part ("Сообщение: О"): the log stays as it was, the
// failure is said on standard error once, and entries go in again when there is room.
TEST_F(ServiceLogTest, AnEntryIsWrittenWholeOrNotAtAll) {
    const auto bytes = [this] {
        QFile f(log_.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    log_.write(QStringLiteral("Отладка"), QStringLiteral("ServiceExecute"), QString(),
               QStringLiteral("до"));
    const QByteArray before = bytes();
    // Captures standard error from here on, so only the reports from the full-disk writes are
    // seen.
    StandardErrorCapture captured;
    {
        // Room for a part of the next entry only.
        FileSizeLimit full(before.size() + 100);
        // Two writes fail, yet one report is expected: the second failure is not reported until a
        // write succeeds.
        for (int i = 0; i < 2; ++i) {
            log_.write(QStringLiteral("Ошибка"), QStringLiteral("Запись"), QString(),
                       QStringLiteral("Сообщение, которое целиком не помещается"));
        }
    }
    // The file is byte for byte what it was before, since the partial entry was cut back.
    EXPECT_EQ(bytes(), before);
    const QStringList said = captured.text().split('\n').filter("cannot write");
    EXPECT_EQ(said, QStringList("secretaryd: cannot write the service log " + log_.path() + ": " +
                                qt_error_string(EFBIG) +
                                " (the failures that follow are not said until one succeeds)"));

    // With the limit gone, the next write succeeds and lands after the untouched earlier content.
    log_.write(QStringLiteral("Отладка"), QString(), QString(), QStringLiteral("после"));
    const QByteArray after = bytes();
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_TRUE(after.endsWith(QStringLiteral("  Сообщение: после\r\n\r\n  ").toUtf8() +
                               QByteArray(40, '-') + "\r\n\r\n"));
}

// A log with no folder and one whose folder does not exist both write nothing and raise nothing;
// the missing folder is not created.
TEST_F(ServiceLogTest, UnwritableOrEmptyFolderMakesNoFile) {
    ServiceLog off;
    off.write(QStringLiteral("Ошибка"), QString(), QString(), QStringLiteral("x"));  // no folder
    ServiceLog bad;
    bad.setFolder(dir_.filePath("missing/sub"));
    bad.write(QStringLiteral("Ошибка"), QString(), QString(), QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(dir_.filePath("missing/sub/service.log")));
}
