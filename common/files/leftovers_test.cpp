#include "files/leftovers.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/system_calls_test_util.h"

namespace {

using wholefile::LeftoverKind;

TEST(Leftovers, OnlyTheNamesAWriterMakesAreTaken) {
    const QString made = wholefile::newFileName("SecretaryVelmor.ini");
    const QString kept = wholefile::keptCopyName(made);
    struct Case {
        QString name;
        QString target;  // empty: not a writer's
        LeftoverKind kind = LeftoverKind::NewFile;
    };
    for (const Case& c : {
             Case{made, "SecretaryVelmor.ini", LeftoverKind::NewFile},
             Case{kept, "SecretaryVelmor.ini", LeftoverKind::KeptCopy},
             Case{".Audio_File_0000000101.wav.new-Ab3xY9", "Audio_File_0000000101.wav"},
             Case{".a.b.old-000000", "a.b", LeftoverKind::KeptCopy},
             Case{".SecretaryVelmor.ini.backup", {}},  // a person's copies
             Case{".SecretaryVelmor.ini.Ab3xY9", {}},
             Case{"SecretaryVelmor.ini.new-Ab3xY9", {}},
             Case{".SecretaryVelmor.ini.new-Ab3xY", {}},
             Case{".SecretaryVelmor.ini.new-Ab3xY9a", {}},
             Case{".SecretaryVelmor.ini.new-Ab3_Y9", {}},
             Case{".SecretaryVelmor.ini.tmp-Ab3xY9", {}},
             Case{"..new-Ab3xY9", {}},
         }) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<wholefile::Leftover> found = wholefile::leftoverOf(c.name);
        ASSERT_EQ(found.has_value(), !c.target.isEmpty());
        if (found) {
            EXPECT_EQ(found->target, c.target);
            EXPECT_EQ(found->kind, c.kind);
        }
    }
    EXPECT_NE(wholefile::newFileName("SecretaryVelmor.ini"), made);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A writer in a process of its own, killed while it writes `bytes` over `path`; in place
// when the writer runs as a user who cannot give a new file the old one's owner.
void killPartWay(const QString& path, const QByteArray& bytes, bool asOtherUser) {
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(told[0]);
        const gid_t shared = 65534;
        if (asOtherUser &&
            (::setgroups(1, &shared) != 0 || ::setresgid(shared, shared, shared) != 0 ||
             ::setresuid(65534, 65534, 65534) != 0)) {
            ::_exit(1);
        }
        holdWritesPartWay(told[1]);
        wholefile::write(path, bytes);
        ::_exit(2);
    }
    ::close(told[1]);
    char said[5] = {};
    const ssize_t n = ::read(told[0], said, sizeof said);
    ::close(told[0]);
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_EQ(n, 5) << "the writer ended before it wrote";
    ASSERT_TRUE(WIFSIGNALED(status));
}

// What a writer killed part way leaves, and clearing it: the file is as it was before the
// write, whether the writer made a new file or wrote the file itself after keeping a copy.
TEST(Leftovers, WhatAKilledWriterLeftIsRemovedOrPutBack) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace);
        if (inPlace && ::geteuid() != 0) {
            GTEST_SKIP() << "needs root to make a file of another user";
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("prompt.wav");
        const QByteArray earlier(200 * 1024, 'e');
        put(file, earlier);
        if (inPlace) {  // a colleague's file in a shared folder
            ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 0, 65534), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0775), 0);
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 1, 65534), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
        }
        killPartWay(file, QByteArray(300 * 1024, 'n'), inPlace);

        const QStringList left = entries(dir.path());
        ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
        const std::optional<wholefile::Leftover> leftover = wholefile::leftoverOf(left.front());
        ASSERT_TRUE(leftover);
        EXPECT_EQ(leftover->target, "prompt.wav");
        EXPECT_EQ(leftover->kind, inPlace ? LeftoverKind::KeptCopy : LeftoverKind::NewFile);
        EXPECT_EQ(readAll(file) == earlier, !inPlace);  // half written when in place

        const wholefile::Cleared cleared = wholefile::clearLeftovers(dir.path());
        EXPECT_EQ(cleared.removed, inPlace ? QStringList() : QStringList{left.front()});
        EXPECT_EQ(cleared.putBack, inPlace ? QStringList{"prompt.wav"} : QStringList());
        EXPECT_TRUE(cleared.failed.isEmpty()) << cleared.failed.join(' ').toStdString();
        EXPECT_EQ(entries(dir.path()), QStringList{"prompt.wav"});
        EXPECT_EQ(readAll(file), earlier);
        if (inPlace) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, 1u);
            EXPECT_EQ(st.st_gid, 65534u);
            EXPECT_EQ(st.st_mode & 07777, 0664u);
        }
    }
}

// Names of the writer's that are no regular files are not the writer's: nothing is followed
// or removed.
TEST(Leftovers, ClearingTouchesNoLinkAndNoFolder) {
    QTemporaryDir dir;
    put(dir.filePath("outside.ini"), "outside");
    ASSERT_TRUE(QFile::link(dir.filePath("outside.ini"), dir.filePath(".x.new-Ab3xY9")));
    ASSERT_TRUE(QFile::link(dir.filePath("outside.ini"), dir.filePath(".y.old-Ab3xY9")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".z.new-Ab3xY9"));
    const QStringList before = entries(dir.path());
    const wholefile::Cleared cleared = wholefile::clearLeftovers(dir.path());
    EXPECT_TRUE(cleared.removed.isEmpty());
    EXPECT_TRUE(cleared.putBack.isEmpty());
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(readAll(dir.filePath("outside.ini")), "outside");
}

}  // namespace
