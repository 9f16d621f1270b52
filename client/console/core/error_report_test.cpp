#include "error_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

const QDateTime kWhen(QDate(2026, 1, 2), QTime(3, 4, 5));

TEST(ErrorReport, BodyAndMailLink) {
    const QString body = errorreport::body(kWhen, "boom", "frame 1\nframe 2", "я нажал & ушёл");
    EXPECT_EQ(body,
              QStringLiteral("Время возникновения ошибки: 02.01.2026 3:04:05\r\nboom\r\n\r\n"
                             "frame 1\nframe 2\r\n\r\nСообщение пользователя: я нажал & ушёл"));
    const QUrl url = errorreport::mailto(body);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), errorreport::kSupportAddress);
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), errorreport::kSubject);
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), body) << "the '&' is not a separator";
}

TEST(ErrorReport, SavedFilesNeverOverwriteEachOther) {
    QTemporaryDir dir;
    const QString a = errorreport::save(dir.path(), kWhen, "first");
    const QString b = errorreport::save(dir.path(), kWhen, "second");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("first"));
}

TEST(ErrorReport, LogText) {
    EXPECT_EQ(
        errorreport::logText(kWhen, "boom", "stack"),
        QStringLiteral("\r\nВремя возникновения ошибки: 02.01.2026 3:04:05\r\nboom\r\n\r\nstack"));
}

}  // namespace
