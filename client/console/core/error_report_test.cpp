/*
 * Tests the error report's texts and how it is saved. The tests cover the exact layout of the body
 * and the log entry, that the mail link's query decodes back to the same body, that saves never
 * replace another report, and that a failed save leaves no file. Two tests alter system behaviour
 * through test helpers: a replaced write call and a file-size limit.
 */
#include "error_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>

#include "files/file_size_limit_test_util.h"
#include "files/system_calls_test_util.h"

namespace {

// A fixed time gives fixed text and file names, here ...-20260102-030405.
const QDateTime kWhen(QDate(2026, 1, 2), QTime(3, 4, 5));

TEST(ErrorReport, BodyAndMailLink) {
    // The '&' and the bare newlines test the URL encoding and that the body is kept verbatim.
    const QString body = errorreport::body(kWhen, "boom", "frame 1\nframe 2", "я нажал & ушёл");
    EXPECT_EQ(body,
              QStringLiteral("Время возникновения ошибки: 02.01.2026 3:04:05\r\nboom\r\n\r\n"
                             "frame 1\nframe 2\r\n\r\nСообщение пользователя: я нажал & ушёл"));
    const QUrl url = errorreport::mailto(body);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), errorreport::kSupportAddress);
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), errorreport::kSubject);
    // Fully decoding the value must give back the exact body.
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), body) << "the '&' is not a separator";
}

TEST(ErrorReport, SavedFilesNeverOverwriteEachOther) {
    QTemporaryDir dir;
    QString why;
    // Both saves fall in the same second, so the second one must step to the next name.
    const QString a = errorreport::save(dir.path(), kWhen, "first", &why);
    const QString b = errorreport::save(dir.path(), kWhen, "second", &why);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first file still holds its own content after the second save.
    EXPECT_EQ(f.readAll(), QByteArray("first"));
}

// A report saved in the same second under the same name (by another console) after this
// one's name was chosen is never replaced: this one takes the next name.
TEST(ErrorReport, AReportSavedMeanwhileUnderTheSameNameStays) {
    QTemporaryDir dir;
    // It is static so that the capture-free lambda below can reach it.
    static QString other;
    // This is exactly the name save tries first for kWhen.
    other = QDir(dir.path()).filePath("Porterly-error-20260102-030405.txt");
    ChangedSystemCalls calls;
    // The other report comes while this one's bytes are written.
    calls->write = [](int fd, const void* bytes, size_t size) -> ssize_t {
        QFile f(other);
        // NewOnly lets only the first call create the file, so later write calls leave the other
        // report unchanged.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.write("the other report");
        }
        // After that, the real write still happens, so this report's bytes are stored.
        return ::write(fd, bytes, size);
    };
    QString why;
    const QString saved = errorreport::save(dir.path(), kWhen, "this report", &why);
    // `why` is printed on failure to show what stopped the save.
    EXPECT_EQ(saved.toStdString(),
              QDir(dir.path()).filePath("Porterly-error-20260102-030405-2.txt").toStdString())
        << why.toStdString();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "this report");
    QFile kept(other);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), "the other report");
}

// A report the disk cannot take whole (a file-size limit cuts it part way, as a full disk
// does) leaves no file cut short and says why.
TEST(ErrorReport, AReportThatCannotBeSavedWholeIsNotSavedAndSaysWhy) {
    QTemporaryDir dir;
    QString why;
    {
        // The 100-byte limit is far below the 3000-character body, and it is lifted when this
        // scope ends, before the checks.
        FileSizeLimit full(100);
        EXPECT_EQ(errorreport::save(dir.path(), kWhen, QString(3000, QLatin1Char('x')), &why),
                  QString());
    }
    // The reason is the file-size error itself, not an EEXIST from a retry.
    EXPECT_EQ(why, qt_error_string(EFBIG));
    // Hidden entries are listed too, so no leftover file of any kind goes unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(ErrorReport, LogText) {
    // The entry begins with a line break, unlike the body.
    EXPECT_EQ(
        errorreport::logText(kWhen, "boom", "stack"),
        QStringLiteral("\r\nВремя возникновения ошибки: 02.01.2026 3:04:05\r\nboom\r\n\r\nstack"));
}

}  // namespace

namespace {

TEST(ErrorReport, ExceptionKindInWordsAndTypeNameForSupport) {
    struct Case {
        std::function<void()> raise;
        QString words;
        QString technicalStart;
    };
    // The cases cover a subclass of logic_error, logic_error itself, the runtime_error fallback
    // and bad_alloc. bad_alloc's what() text varies, so only the prefixes are compared.
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "Недостаточно памяти для выполнения операции.",
         "std::bad_alloc: "},
        {[] { throw std::out_of_range("index 7"); }, "Обращение за пределы допустимого диапазона.",
         "std::out_of_range: index 7"},
        {[] { throw std::logic_error("x"); }, "Внутренняя ошибка программы.",
         "std::logic_error: x"},
        {[] { throw std::runtime_error("y"); }, "Ошибка выполнения программы.",
         "std::runtime_error: y"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
        } catch (const std::exception& e) {
            const errorreport::ExceptionText t = errorreport::describe(e);
            EXPECT_EQ(t.message, c.words);
            EXPECT_TRUE(t.technical.startsWith(c.technicalStart)) << t.technical.toStdString();
            // The user's wording must never show a type name.
            EXPECT_FALSE(t.message.contains("std::")) << "the type's name is for the details";
        }
    }
}

}  // namespace
