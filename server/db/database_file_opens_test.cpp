// The local database's file as SQLite opens it: what is no regular file is refused at once,
// said as what it is, also when it is put in the file's place while SQLite opens it; and a file
// system that cannot lock files is said as such, not as a database another program holds.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "db/local_tables.h"
#include "db/sqlite_file_opens.h"
#include "files/fifo_test_util.h"

namespace {

// Each test's connection is a new name: a refused open leaves none behind.
QString nextConnection() {
    static int counter = 0;
    return QStringLiteral("file opens %1").arg(++counter);
}

struct Opened {
    bool ok = false;
    QString error;
};

// Opens the local tables of `folder` on a thread of its own, let go should it wait on `fifo`.
std::optional<Opened> openWithoutWaiting(const QString& folder, const QString& fifo) {
    const QString name = nextConnection();
    auto opened = readsWithoutWaiting(fifo, [&] {
        Opened o;
        o.ok = localtables::open(name, folder, QStringLiteral("pw"), &o.error);
        return o;
    });
    localtables::close(name);
    return opened;
}

// Puts back the calls under SQLite's opens and locks that a test changed.
class ChangedSqliteCalls {
public:
    ChangedSqliteCalls() : saved_(sqlitefiles::calls()) {}
    ~ChangedSqliteCalls() { sqlitefiles::calls() = saved_; }
    sqlitefiles::Calls* operator->() { return &sqlitefiles::calls(); }

private:
    sqlitefiles::Calls saved_;
};

class DatabaseFileOpens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Local Tables")));
        swapIn = nullptr;
    }
    QString folder() const { return dir_.filePath(QStringLiteral("Local Tables")); }
    QString file() const { return QDir(folder()).filePath(QStringLiteral("SecretaryVelmor.db")); }

    // What the first open of the database file by SQLite finds put in the file's place just
    // before: the window between the check and SQLite's own open.
    static inline void (*swapIn)(const char* path) = nullptr;
    static int openAfterSwap(const char* name, int flags, int mode) {
        const char* base = std::strrchr(name, '/');
        if (swapIn != nullptr && base != nullptr && std::strcmp(base, "/SecretaryVelmor.db") == 0) {
            swapIn(name);
            swapIn = nullptr;
        }
        return ::open(name, flags, mode);
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(DatabaseFileOpens, WhatIsNoRegularFileIsRefusedAtOnceWithWhatItIs) {
    struct Case {
        const char* what;
        bool (*make)(const QString& path);
        const char* said;
    };
    const Case cases[] = {
        {"a FIFO", [](const QString& path) { return makeFifo(path); }, "a FIFO"},
        {"a folder", [](const QString& path) { return QDir().mkdir(path); }, "a folder"},
        {"a link to a device",
         [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); },
         "a character device"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.make(file())) << c.what;
        const auto opened = openWithoutWaiting(folder(), file());
        ASSERT_TRUE(opened) << c.what << ": the open waited";
        EXPECT_FALSE(opened->ok) << c.what;
        EXPECT_EQ(opened->error.toStdString(),
                  std::string("SecretaryVelmor.db is not a regular file (") + c.said + ")");
        ASSERT_TRUE(QDir().rmdir(file()) || QFile::remove(file())) << c.what;
        EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList())
            << c.what << ": something was made beside it";
    }
}

// A file put in the checked file's place while SQLite opens it is refused: a FIFO at once,
// never waited on, and another regular file as what it is.
TEST_F(DatabaseFileOpens, AFilePutInItsPlaceWhileItIsOpenedIsRefused) {
    struct Case {
        const char* what;
        void (*swap)(const char* path);
        const char* said;
    };
    const Case cases[] = {
        {"a FIFO",
         [](const char* path) {
             ::unlink(path);
             ::mkfifo(path, 0600);
         },
         "SecretaryVelmor.db is not a regular file (a FIFO)"},
        {"another file",
         [](const char* path) {
             const std::string other = std::string(path) + ".other";
             ::close(::open(other.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
             ::rename(other.c_str(), path);
         },
         "SecretaryVelmor.db was replaced by another file while it was opened"},
    };
    for (const Case& c : cases) {
        {
            const QString made = nextConnection();
            QString error;
            ASSERT_TRUE(localtables::open(made, folder(), QStringLiteral("pw"), &error))
                << error.toStdString();
            localtables::close(made);
        }
        ChangedSqliteCalls changed;
        changed->open = openAfterSwap;
        swapIn = c.swap;
        const auto opened = openWithoutWaiting(folder(), file());
        ASSERT_TRUE(opened) << c.what << ": the open waited";
        EXPECT_FALSE(opened->ok) << c.what;
        EXPECT_EQ(opened->error.toStdString(), c.said) << c.what;
        ASSERT_TRUE(QFile::remove(file())) << c.what;
    }
}

// Where the file system refuses every lock (ENOLCK, as NFS without its lock service), SQLite
// says "database is locked": the start says that the file system cannot lock files, and does
// not wait for a lock that can never come.
TEST_F(DatabaseFileOpens, AFileSystemWithoutLocksIsSaidAsSuch) {
    ChangedSqliteCalls changed;
    changed->fcntl = [](int fd, int command, void* argument) {
        if (command == F_SETLK || command == F_SETLKW || command == F_GETLK) {
            errno = ENOLCK;
            return -1;
        }
        return ::fcntl(fd, command, argument);
    };
    const QString name = nextConnection();
    QString error;
    EXPECT_FALSE(localtables::open(name, folder(), QStringLiteral("pw"), &error));
    EXPECT_EQ(
        error.toStdString(),
        ("SecretaryVelmor.db cannot be locked: the file system does not support file locks (" +
         qt_error_string(ENOLCK) + ")")
            .toStdString());
    localtables::close(name);
}
