// Files in folders several users share: a colleague who may only read a file, a colleague's save
// killed part way, and entries placed under another's names. Whoever may write a file saves it;
// what only a user who may write the file could have left goes back, nothing else does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/forged_journal_test_util.h"
#include "files/killed_writer_test_util.h"
#include "files/leftover_names.h"
#include "files/leftovers.h"
#include "files/other_user_test_util.h"
#include "files/system_calls_test_util.h"
#include "files/unique_fd.h"
#include "files/whole_file.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The users: alice owns the file; bob and carol are in its group "office" (the system's users
// nobody and sync, whose own group it is); dave is in no group of the file's.
constexpr gid_t kOffice = 65534;
struct User {
    const char* name;
    uid_t uid;
    std::vector<gid_t> groups;
};
const User kAlice{"alice", 1001, {1001, kOffice}};
const User kBob{"bob", 65534, {kOffice}};
const User kCarol{"carol", 4, {kOffice}};
const User kDave{"dave", 1002, {1002}};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void own(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

QStringList leftoversIn(const QString& folder) {
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                               QDir::NoDotAndDotDot);
    found.removeIf([](const QString& name) { return !wholefile::leftoverOf(name); });
    return found;
}

QString as(const User& user, const std::function<QString()>& work) {
    return runAsUser(user.uid, user.groups, work);
}

bool needsRoot() {
    return ::geteuid() != 0;
}

// A colleague who may only read alice's file puts a journal beside it, in a folder where everyone
// may make files: alice's settle leaves her file as it is and says whose journal it is. A journal
// of someone who may write the file (a member of its group, the administrator) still goes back.
TEST(SharedFolder, OnlyAJournalOfSomeoneWhoMayWriteTheFileGoesBack) {
    if (needsRoot()) {
        GTEST_SKIP() << "needs root to be other users";
    }
    for (const mode_t folderMode : {mode_t(01777), mode_t(0777)}) {
        SCOPED_TRACE(folderMode);
        QTemporaryDir dir;
        own(dir.path(), 0, 0, folderMode);
        const QString file = dir.filePath("notes.wav");
        const QByteArray content = "RIFF alice's own recording, as she saved it";
        ASSERT_TRUE(put(file, content));
        own(file, kAlice.uid, kAlice.uid, 0644);
        EXPECT_EQ(as(kDave, [&] { return forgeJournal(file, "BOB'S BYTES"); }), "");
        ASSERT_EQ(leftoversIn(dir.path()).size(), 1);
        const QString journal = leftoversIn(dir.path()).front();
        for (int open = 0; open < 2; ++open) {
            EXPECT_EQ(as(kAlice,
                         [&] {
                             const wholefile::Cleared c = wholefile::settle(file);
                             return c.putBack.join(' ') + c.foreign.join(' ');
                         }),
                      journal +
                          ": made by the user 1002, who may not write the file; left as "
                          "it is");
            EXPECT_EQ(readAll(file), content);
        }
        // The sweep of the service's folders acts on it no more than alice's open.
        EXPECT_EQ(wholefile::clearLeftovers(dir.path()).foreign.size(), 1);
        EXPECT_EQ(readAll(file), content);
        ASSERT_TRUE(QFile::remove(dir.filePath(journal)));

        // Bob, in the file's group, and the administrator may write it: their cut saves go back.
        own(file, kAlice.uid, kOffice, 0664);
        for (const User& writer : {kBob, User{"root", 0, {0}}}) {
            SCOPED_TRACE(writer.name);
            const QByteArray target = QFile::encodeName(file);
            ASSERT_TRUE(killWriterPartWay(
                [&] {
                    // Root could give a new file away: as one who cannot, it writes in place.
                    if (writer.uid == 0) {
                        wholefile::systemCalls().fchown = [](int, uid_t, gid_t) {
                            errno = EPERM;
                            return -1;
                        };
                    }
                    wholefile::write(file, QByteArray(4000, 'n'));
                },
                writer.uid, writer.groups.front(), target.constData()));
            ASSERT_NE(readAll(file), content);
            EXPECT_EQ(as(kAlice, [&] { return wholefile::settle(file).putBack.join(' '); }),
                      "notes.wav");
            EXPECT_EQ(readAll(file), content);
            // Where alice may not remove it (the sticky bit), the journal stays, emptied where
            // she may write it (bob's, which has the file's group).
            for (const QString& left : leftoversIn(dir.path())) {
                EXPECT_EQ(folderMode, 01777);
                EXPECT_EQ(QFileInfo(dir.filePath(left)).size() == 0, writer.uid != 0);
                ASSERT_TRUE(QFile::remove(dir.filePath(left)));
            }
        }
    }
}

// Three users of a shared folder (with the sticky bit, or with the group's bit that gives new
// files its group): one's save is killed part way, and another has put entries of every kind
// under the names the others' saves take. Each user who may write the file saves it in turn.
TEST(SharedFolder, WhateverIsLeftOrPlacedBesideAFileEveryoneWhoMayWriteItSavesIt) {
    if (needsRoot()) {
        GTEST_SKIP() << "needs root to be other users";
    }
    const QString program = wholefile::writingProgram();
    for (const mode_t folderMode : {mode_t(01775), mode_t(02775)}) {
        for (const User& killed : {kAlice, kBob, kCarol}) {
            SCOPED_TRACE(std::to_string(folderMode) + ", " + killed.name + "'s save killed");
            QTemporaryDir dir;
            own(dir.path(), 0, kOffice, folderMode);
            const QString file = dir.filePath("talk.wav");
            ASSERT_TRUE(put(file, QByteArray(20000, 'e')));
            own(file, kAlice.uid, kOffice, 0664);
            const QByteArray target = QFile::encodeName(file);
            ASSERT_TRUE(killWriterPartWay([&] { wholefile::write(file, QByteArray(30000, 'k')); },
                                          killed.uid, kOffice,
                                          killed.uid == kAlice.uid ? nullptr : target.constData()));
            // Bob's entries under alice's and carol's names, and under the journal's.
            EXPECT_EQ(
                as(kBob,
                   [&] {
                       const QDir d(dir.path());
                       const auto free = [&d](const QString& name) {
                           return !QFileInfo(d.filePath(name)).exists() &&
                                  !QFileInfo(d.filePath(name)).isSymLink();
                       };
                       const QString alices =
                           wholefile::unfinishedName("talk.wav", program, kAlice.uid);
                       const QString carols =
                           wholefile::unfinishedName("talk.wav", program, kCarol.uid);
                       const QString journal = wholefile::earlierCopyName("talk.wav", program);
                       const bool made =
                           (!free(alices) ||
                            ::mkfifo(QFile::encodeName(d.filePath(alices)).constData(), 0666) ==
                                0) &&
                           (!free(carols) || QFile::link("/etc/passwd", d.filePath(carols))) &&
                           (!free(journal) || d.mkdir(journal));
                       return made ? QString() : QStringLiteral("cannot place entries");
                   }),
                "");
            for (const User& saver : {kAlice, kBob, kCarol}) {
                SCOPED_TRACE(saver.name);
                const QByteArray content = QByteArray("saved by ") + saver.name;
                EXPECT_EQ(as(saver, [&] { return wholefile::write(file, content).error; }), "");
                EXPECT_EQ(readAll(file), content);
                struct stat st {};
                ASSERT_EQ(::stat(target.constData(), &st), 0);
                EXPECT_EQ(st.st_uid, kAlice.uid);
                EXPECT_EQ(st.st_gid, kOffice);
            }
        }
    }
}

// Bob's entries of every kind under alice's own name for her new file: her saves go on under
// another name, and what she cannot remove is said once, with its path.
TEST(SharedFolder, AnotherUsersEntryUnderAUsersOwnNameNeverStopsHerSave) {
    if (needsRoot()) {
        GTEST_SKIP() << "needs root to be other users";
    }
    const QString program = wholefile::writingProgram();
    for (const QString kind : {"fifo", "link", "folder", "file"}) {
        SCOPED_TRACE(kind.toStdString());
        QTemporaryDir dir;
        own(dir.path(), 0, 0, 01777);
        const QString name = wholefile::unfinishedName("take1.wav", program, kAlice.uid);
        const QString held = dir.filePath(name);
        EXPECT_EQ(as(kDave,
                     [&] {
                         const bool made =
                             kind == "fifo"
                                 ? ::mkfifo(QFile::encodeName(held).constData(), 0600) == 0
                             : kind == "link"   ? QFile::link("/etc/passwd", held)
                             : kind == "folder" ? QDir(dir.path()).mkdir(name)
                                                : put(held, "dave's");
                         return made ? QString() : QStringLiteral("not made");
                     }),
                  "");
        const QString said = as(kAlice, [&] {
            QStringList notes;
            for (const QByteArray content : {"first", "second"}) {
                const wholefile::Result r = wholefile::write(dir.filePath("take1.wav"), content);
                if (!r) {
                    return r.error;
                }
                notes << r.notes;
            }
            return notes.join('|');
        });
        EXPECT_TRUE(said.startsWith(held + " (")) << said.toStdString();
        EXPECT_FALSE(said.contains('|')) << said.toStdString();
        EXPECT_EQ(readAll(dir.filePath("take1.wav")), "second");
        EXPECT_EQ(leftoversIn(dir.path()), QStringList{name});
    }
}

// Two saves of one new file at the same moment: the second fails at once, and says why.
TEST(SharedFolder, ASecondSaveOfANewFileFailsAtOnce) {
    QTemporaryDir dir;
    const QString file = dir.filePath("new.wav");
    wholefile::Writer first(file);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(first.write("first"));
    EXPECT_EQ(wholefile::write(file, "second").error,
              "another program is saving it at this moment");
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(readAll(file), "first");
    EXPECT_EQ(leftoversIn(dir.path()), QStringList());
}

}  // namespace
