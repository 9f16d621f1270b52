#include "files/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/file_size_limit_test_util.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class WholeFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(WholeFileTest, ANewFileIsWrittenWholeWithTheModeAsked) {
    wholefile::Options options;
    options.newFileMode = 0600;
    ASSERT_TRUE(wholefile::write(path("a.ini"), "one=1\n", options));
    EXPECT_EQ(readAll(path("a.ini")), "one=1\n");
    EXPECT_EQ(statOf(path("a.ini")).st_mode & 07777, 0600u);
    EXPECT_EQ(entries(dir.path()), QStringList{"a.ini"});
}

// A write cut short the way a full disk cuts it: in one piece that fits Qt's buffer (whose
// flush fails only at the end) and in many pieces past it.
TEST_F(WholeFileTest, AWriteCutShortLeavesTheEarlierFileAsItWasAndSaysWhy) {
    const QByteArray earlier(3000, 'e');
    const QByteArray longer(9000, 'n');
    for (const int piece : {int(longer.size()), 100}) {
        SCOPED_TRACE(piece);
        put(path("prompt.wav"), earlier, 0640);
        wholefile::Writer writer(path("prompt.wav"));
        bool committed = false;
        {
            FileSizeLimit full(4096);
            ASSERT_TRUE(writer.open());
            for (qsizetype at = 0; at < longer.size(); at += piece) {
                writer.device().write(longer.mid(at, piece));
            }
            committed = writer.commit();
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(writer.error(), qt_error_string(EFBIG));
        EXPECT_EQ(readAll(path("prompt.wav")), earlier);
        EXPECT_EQ(statOf(path("prompt.wav")).st_mode & 07777, 0640u);
        EXPECT_EQ(entries(dir.path()), QStringList{"prompt.wav"});
    }
}

TEST_F(WholeFileTest, TheNewFileKeepsTheOldOnesModeOwnerAndGroup) {
    put(path("SecretaryVelmor.ini"), "old\n", 0640);
    const bool root = ::geteuid() == 0;
    if (root) {  // a file of another user, as a service run as root finds it
        ASSERT_EQ(::chown(QFile::encodeName(path("SecretaryVelmor.ini")).constData(), 65534, 65534),
                  0);
    }
    ASSERT_TRUE(wholefile::write(path("SecretaryVelmor.ini"), "new\n"));
    const struct stat st = statOf(path("SecretaryVelmor.ini"));
    EXPECT_EQ(readAll(path("SecretaryVelmor.ini")), "new\n");
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    } else {
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
}

TEST_F(WholeFileTest, WhatMayNotBeReplacedIsRefusedAndLeftAsItWas) {
    put(path("locked.ini"), "kept\n", 0400);  // made read-only: not even root replaces it
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    for (const QString name : {"locked.ini", "folder"}) {
        SCOPED_TRACE(name.toStdString());
        wholefile::Writer writer(path(name));
        EXPECT_FALSE(writer.open());
        EXPECT_FALSE(writer.error().isEmpty());
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(readAll(path("locked.ini")), "kept\n");
    EXPECT_EQ(statOf(path("locked.ini")).st_mode & 07777, 0400u);
    EXPECT_EQ(entries(dir.path()), (QStringList{"folder", "locked.ini"}));
}

TEST_F(WholeFileTest, ALinkIsFollowedOrReplacedAsAsked) {
    put(path("real.wav"), "old");
    ASSERT_TRUE(QFile::link(path("real.wav"), path("link.wav")));
    ASSERT_TRUE(wholefile::write(path("link.wav"), "followed"));
    EXPECT_TRUE(S_ISLNK(statOf(path("link.wav")).st_mode));
    EXPECT_EQ(readAll(path("real.wav")), "followed");

    // A link that is replaced takes nothing of the file it points to: not its mode, nor
    // its being read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(path("real.wav")).constData(), 0400), 0);
    wholefile::Options replace;
    replace.followLink = false;
    replace.newFileMode = 0600;
    ASSERT_TRUE(wholefile::write(path("link.wav"), "own", replace));
    EXPECT_TRUE(S_ISREG(statOf(path("link.wav")).st_mode));
    EXPECT_EQ(statOf(path("link.wav")).st_mode & 07777, 0600u);
    EXPECT_EQ(readAll(path("link.wav")), "own");
    EXPECT_EQ(readAll(path("real.wav")), "followed");
    EXPECT_EQ(statOf(path("real.wav")).st_mode & 07777, 0400u);
}

TEST_F(WholeFileTest, TheTemporaryFileIsMadeInTheStagingFolderAndGoneAfterwards) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("staging"));
    wholefile::Options options;
    options.stagingFolder = path("staging");
    wholefile::Writer writer(path("p.wav"), options);
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("bytes"));
    EXPECT_EQ(entries(path("staging")).size(), 1);
    ASSERT_TRUE(writer.commit());
    EXPECT_TRUE(entries(path("staging")).isEmpty());
    EXPECT_EQ(readAll(path("p.wav")), "bytes");
}

TEST_F(WholeFileTest, AWriterGivenUpLeavesNothing) {
    put(path("x.txt"), "old");
    {
        wholefile::Writer writer(path("x.txt"));
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.write("new"));
    }
    EXPECT_EQ(readAll(path("x.txt")), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{"x.txt"});
}

}  // namespace
