// The text export: values never shift columns, the file is Windows-1251 with
// CRLF, and a failed export leaves nothing of itself on disk.

#include "text_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <csignal>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TextExport, RowsAreBarSeparatedAndABarInsideAValueIsReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    TextExport out(path);
    ASSERT_TRUE(out.open());
    out.line(QStringLiteral("Журнал"));
    out.line();
    out.row({QStringLiteral("1"), QStringLiteral("a|b"), QString()});
    ASSERT_TRUE(out.commit()) << out.error().toStdString();
    EXPECT_EQ(readAll(path), QByteArray("\xC6\xF3\xF0\xED\xE0\xEB\r\n\r\n1|a\xA6"
                                        "b||\r\n"));
    EXPECT_EQ(TextExport::cell(QStringLiteral("||")), QStringLiteral("¦¦"));
}

TEST(TextExport, AFileThatCannotBeCreatedIsReported) {
    QTemporaryDir dir;
    TextExport out(dir.filePath("no such folder/log.csv"));
    EXPECT_FALSE(out.open());
    EXPECT_TRUE(out.error().contains(QStringLiteral("Не удалось создать файл")));
    EXPECT_FALSE(out.commit());
}

// A write that fails half-way (the file size limit of the process): the
// export reports it, leaves no partial file, and an older file stays as it was.
TEST(TextExport, AWriteErrorLeavesNoPartialFileAndKeepsTheOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older export\r\n");
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    TextExport out(path);
    const bool opened = out.open();
    for (int i = 0; opened && i < 20000; ++i) {
        out.row({QString::number(i), QStringLiteral("сообщение канала")});
    }
    const bool committed = opened && out.commit();

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(committed);
    EXPECT_TRUE(out.error().contains(QStringLiteral("Файл не сохранен")))
        << out.error().toStdString();
    EXPECT_EQ(readAll(path), QByteArray("older export\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"log.csv"});
}

}  // namespace
