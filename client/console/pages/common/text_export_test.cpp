// The text export: values never shift columns, the file is Windows-1251 with
// CRLF, and a failed export leaves nothing of itself on disk.

#include "text_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/file_size_limit_test_util.h"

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
    EXPECT_EQ(out.error(), "Не удалось создать файл \"" +
                               QDir::toNativeSeparators(dir.filePath("no such folder/log.csv")) +
                               "\".\r" + qt_error_string(ENOENT));
    EXPECT_FALSE(out.commit());
}

// A write that fails part way, as on a full disk (the file size limit of the process), in
// an export small enough to sit in a write buffer until the end and in one far past it: the
// export says so with the system's reason, leaves no partial file, and an older file stays
// byte for byte as it was.
TEST(TextExport, AWriteErrorLeavesNoPartialFileAndKeepsTheOldOne) {
    const struct {
        int rows;
        rlim_t limit;
    } cases[] = {{3, 16}, {20000, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        QTemporaryDir dir;
        const QString path = dir.filePath("log.csv");
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older export\r\n");
        }
        TextExport out(path);
        bool opened = false;
        bool committed = false;
        {
            FileSizeLimit full(c.limit);
            opened = out.open();
            for (int i = 0; opened && i < c.rows; ++i) {
                out.row({QString::number(i), QStringLiteral("сообщение канала")});
            }
            committed = opened && out.commit();
        }
        ASSERT_TRUE(opened);
        EXPECT_FALSE(committed);
        EXPECT_EQ(out.error(), "Ошибка записи в файл \"" + QDir::toNativeSeparators(path) +
                                   "\". Файл не сохранен.\r" + qt_error_string(EFBIG));
        EXPECT_EQ(readAll(path), QByteArray("older export\r\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.csv"});
    }
}

}  // namespace
