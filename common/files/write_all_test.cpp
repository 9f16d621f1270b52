#include "files/write_all.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "files/file_size_limit_test_util.h"

namespace {

// A write that the disk takes only part of says how much went in and why the rest did not.
TEST(WriteAll, APieceCutShortGivesTheCountAndTheSystemsReason) {
    QTemporaryDir dir;
    QFile file(dir.filePath("piece"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_EQ(files::writeAll(file, QByteArray(100, 'a')), 100);
    qint64 written = 0;
    {
        FileSizeLimit full(250);
        written = files::writeAll(file, QByteArray(300, 'b'));
    }
    EXPECT_EQ(written, 150);
    EXPECT_EQ(file.errorString().toStdString(), qt_error_string(EFBIG).toStdString());
    EXPECT_EQ(file.size(), 250);
}

}  // namespace
