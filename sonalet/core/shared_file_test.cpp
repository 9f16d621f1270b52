// The editor on files a crash or a colleague changes under it: a save killed part way, a
// file shared for writing and saved in place (files/whole_file.h).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QTemporaryDir>
#include <cerrno>

#include "files/cut_save_text.h"
#include "files/file_size_limit_test_util.h"
#include "files/folder_sweeps.h"
#include "files/forged_journal_test_util.h"
#include "files/killed_writer_test_util.h"
#include "files/leftover_names.h"
#include "files/other_user_test_util.h"
#include "files/whole_file.h"
#include "messages.h"
#include "sound_editor.h"
#include "test_support.h"
#include "wav_file.h"

using namespace sonalet;
using namespace sonalet::fixture;

namespace {

const WaveFormatEx kPrompt = WaveFormatEx::pcmMono(11025, 8);
constexpr uid_t kOwner = 1;
constexpr uid_t kColleague = 65534;
constexpr uid_t kReader = 2;  // in no group of the file's
constexpr gid_t kShared = 65534;

class SharedFileTest : public ::testing::Test {
protected:
    // A folder every test user may enter, and a prompt in it.
    void SetUp() override {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        earlierBytes = wavFile(kPrompt, earlier, 18);
        writeBytes(file, earlierBytes);
    }
    // The folder and the prompt shared by a group, the prompt another user's.
    void share(uid_t owner) {
        for (const auto& [path, uid, mode] : {std::tuple{dir.path(), uid_t(0), mode_t(0775)},
                                              std::tuple{file, owner, mode_t(0664)}}) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, kShared), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        }
    }
    // What writers left beside the prompt.
    QStringList leftovers() const {
        QStringList found = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        found.removeIf([](const QString& name) { return !wholefile::leftoverOf(name); });
        return found;
    }
    // A save of `samples` over the prompt, killed part way.
    // A colleague's save (`uid` given) writes the prompt in place, and is killed as it writes it.
    void killSave(const QByteArray& samples, uid_t uid = uid_t(-1)) {
        const QByteArray target = QFile::encodeName(file);
        ASSERT_TRUE(killWriterPartWay(
            [&] { writeWaveFile(file, kPrompt, samples.constData(), samples.size(), nullptr); },
            uid, kShared, uid == uid_t(-1) ? nullptr : target.constData()));
    }
    // Whether the journal `path` of a killed save of `samples` holds the prompt's earlier
    // bytes after the new ones.
    bool journalHoldsEarlier(const QString& path, const QByteArray& samples) const {
        return readBytes(path).mid(kWrittenDataOffset + samples.size(), earlierBytes.size()) ==
               earlierBytes;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath("prompt.wav");
    const QByteArray earlier = ramp8(200 * 1024);
    QByteArray earlierBytes;
    FakeUi ui;
};

bool needsRoot() {
    return ::geteuid() != 0;
}

}  // namespace

// A save killed part way leaves an unfinished file beside the prompt: opening the prompt or
// saving it again clears it.
// A person's copies beside it, named like an older writer's leftovers, stay as they are.
TEST_F(SharedFileTest, AKilledSaveLeavesNothingOnceTheFileIsOpenedOrSavedAgain) {
    const QStringList persons = {".prompt.wav.old-241201", ".prompt.wav.old-backup",
                                 ".prompt.wav.new-draft1"};
    for (const QString& name : persons) {
        writeBytes(dir.filePath(name), name.toUtf8());
    }
    SoundEditor editor(ui, dir.path());
    killSave(ramp8(300 * 1024, 7));
    ASSERT_EQ(leftovers().size(), 1);
    ASSERT_TRUE(editor.loadWaveFile(file));
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(editor.document().data(), earlier);

    killSave(ramp8(300 * 1024, 7));
    ASSERT_EQ(leftovers().size(), 1);
    ASSERT_TRUE(editor.saveWaveFile(true));
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_TRUE(ui.messages.empty());
    for (const QString& name : persons) {
        EXPECT_EQ(readBytes(dir.filePath(name)), name.toUtf8()) << name.toStdString();
    }
}

// A colleague's save in place killed part way leaves the prompt cut, and its whole earlier
// content beside it. Its owner opening it gets that content back and is told so, once; a user
// who may only read it is told where the content is, and may read it there.
TEST_F(SharedFileTest, ACutInPlaceSaveIsBroughtBackOrPointedTo) {
    if (needsRoot()) {
        GTEST_SKIP() << "needs root to be other users";
    }
    share(kOwner);
    const QByteArray samples = ramp8(300 * 1024, 7);
    killSave(samples, kColleague);
    const QStringList left = leftovers();
    ASSERT_EQ(left.size(), 1);
    ASSERT_NE(readBytes(file), earlierBytes);

    const QString readerSaw = runAsUser(kReader, kReader, [&] {
        FakeUi readerUi;
        SoundEditor editor(readerUi, QDir::tempPath());
        editor.loadWaveFile(file);
        wholefile::Cleared notPutBack;
        notPutBack.notPutBack = {left.front() + ": " + qt_error_string(EACCES)};
        if (readerUi.messages.empty() ||
            readerUi.messages.front().first != wholefile::cutSaveText(file, notPutBack).text) {
            return readerUi.messages.empty() ? QStringLiteral("nothing said")
                                             : readerUi.messages.front().first;
        }
        return journalHoldsEarlier(dir.filePath(left.front()), samples)
                   ? QString()
                   : QStringLiteral("copy unread");
    });
    EXPECT_EQ(readerSaw, "");

    const auto ownerOpens = [&] {
        return runAsUser(kOwner, kShared, [&] {
            FakeUi ownerUi;
            SoundEditor editor(ownerUi, dir.path());
            if (!editor.loadWaveFile(file)) {
                return QStringLiteral("not opened");
            }
            QStringList said;
            for (const auto& [text, kind] : ownerUi.messages) {
                said << text;
            }
            return editor.document().data() == earlier ? said.join('\n')
                                                       : QStringLiteral("other sound");
        });
    };
    EXPECT_EQ(ownerOpens(), "Сохранение файла \"" + file +
                                "\" было прервано. Файлу возвращено его прежнее содержимое.");
    EXPECT_EQ(readBytes(file), earlierBytes);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(ownerOpens(), "");
}

// Two colleagues in the group "office" share a folder whose files take that group (setgid),
// and one with the sticky bit too, where only a file's owner removes it. Bob saves Alice's
// prompt (hers, and her own group's, which Bob is not in; anyone may write it) in place and is
// killed. Alice may read what he kept; her open gets her prompt back and says so; she goes on
// saving her prompt, and no later open brings the old content back again.
TEST_F(SharedFileTest, AColleaguesCutSaveInASharedFolderLeavesTheOwnerHerFile) {
    if (needsRoot()) {
        GTEST_SKIP() << "needs root to be other users";
    }
    constexpr uid_t kAlice = 1;
    constexpr uid_t kBob = 65534;
    constexpr gid_t kAlicesGroup = 1;
    constexpr gid_t kOffice = 65534;
    for (const mode_t folderMode : {mode_t(02775), mode_t(03775)}) {
        SCOPED_TRACE(std::to_string(folderMode));
        for (const auto& [path, uid, gid, mode] :
             {std::tuple{dir.path(), uid_t(0), kOffice, folderMode},
              std::tuple{file, kAlice, kAlicesGroup, mode_t(0666)}}) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        }
        writeBytes(file, earlierBytes);
        const QByteArray samples = ramp8(300 * 1024, 7);
        killSave(samples, kBob);
        ASSERT_EQ(leftovers().size(), 1);
        const QString copy = dir.filePath(leftovers().front());
        const std::vector<gid_t> alice = {kAlicesGroup, kOffice};
        EXPECT_EQ(runAsUser(kAlice, alice,
                            [&] {
                                return journalHoldsEarlier(copy, samples)
                                           ? QString()
                                           : QStringLiteral("Alice cannot read the copy");
                            }),
                  "");
        // With the sticky bit she may not remove Bob's journal: it is emptied, and said.
        const bool sticky = (folderMode & S_ISVTX) != 0;
        wholefile::Cleared left;
        left.notes = {copy +
                      " (the journal of a save of the user 65534: " + qt_error_string(EPERM) + ")"};
        const QString leftSaid = sticky ? wholefile::cutSaveText(file, left).text : QString();
        const auto aliceOpens = [&] {
            return runAsUser(kAlice, alice, [&] {
                FakeUi aliceUi;
                SoundEditor editor(aliceUi, QDir::tempPath());
                if (!editor.loadWaveFile(file)) {
                    return QStringLiteral("not opened");
                }
                QStringList said;
                for (const auto& [text, kind] : aliceUi.messages) {
                    said << text;
                }
                return said.join('\n') + " / " + QString::number(editor.document().dataSize());
            });
        };
        EXPECT_EQ(aliceOpens(), "Сохранение файла \"" + file +
                                    "\" было прервано. Файлу возвращено его прежнее "
                                    "содержимое." +
                                    (sticky ? "\r\r" + leftSaid : QString()) + " / " +
                                    QString::number(earlier.size()));
        EXPECT_EQ(readBytes(file), earlierBytes);
        const QByteArray hers = ramp8(1000, 3);
        for (int save = 0; save < 2; ++save) {
            EXPECT_EQ(runAsUser(kAlice, alice,
                                [&] {
                                    QString why;
                                    writeWaveFile(file, kPrompt, hers.constData(), hers.size(),
                                                  &why);
                                    return why;
                                }),
                      "");
        }
        EXPECT_EQ(aliceOpens(), leftSaid + " / 1000");
        // What stays beside her prompt (Bob's emptied journal, where she may not remove it) is
        // Bob's to remove, and his next save does.
        EXPECT_EQ(runAsUser(kBob, {kOffice},
                            [&] {
                                QString why;
                                writeWaveFile(file, kPrompt, hers.constData(), hers.size(), &why);
                                return why;
                            }),
                  "");
        EXPECT_EQ(leftovers(), QStringList());
    }
}

// A save of a new file killed part way ("Сохранить как...") leaves an unfinished file that no
// later save of that name may ever come to clear: the next open from its folder clears it.
TEST_F(SharedFileTest, AKilledSaveOfANewFileIsClearedByTheNextOpenInItsFolder) {
    const QString fresh = dir.filePath("fresh.wav");
    const QByteArray samples = ramp8(300 * 1024, 7);
    ASSERT_TRUE(killWriterPartWay(
        [&] { writeWaveFile(fresh, kPrompt, samples.constData(), samples.size(), nullptr); }));
    ASSERT_EQ(leftovers().size(), 1);
    SoundEditor editor(ui, dir.path());
    ASSERT_TRUE(editor.loadWaveFile(file));
    wholefile::waitForFolderSweeps();
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(QFile::exists(fresh));
}

// Undo takes back an overwrite of a file shared for writing, whether the editor's own save
// in place failed and put the earlier bytes back, or a colleague saved the file in place
// while it was open.
TEST_F(SharedFileTest, UndoWorksAfterAnInPlaceSaveOfTheOpenFile) {
    if (needsRoot()) {
        GTEST_SKIP() << "needs root to be other users";
    }
    const QByteArray louder(1000, '\x7f');
    const auto overwriteAndUndo = [&](const std::function<void()>& meanwhile) {
        FakeUi own;
        SoundEditor editor(own, dir.path());
        if (!editor.loadWaveFile(file) ||
            !editor.overwriteAndExtend(editor.newChangeGroup(), 0, louder.constData(),
                                       louder.size(), kPrompt)) {
            return QStringLiteral("not changed");
        }
        meanwhile();
        editor.undo();
        if (!own.messages.empty() && own.messages.back().second == MsgKind::Error &&
            own.messages.back().first.startsWith("Ошибка чтения")) {
            return own.messages.back().first;
        }
        return editor.document().data() == earlier ? QString() : QStringLiteral("not undone");
    };

    share(kOwner);
    EXPECT_EQ(runAsUser(kColleague, kShared,
                        [&] {
                            return overwriteAndUndo([&] {
                                FileSizeLimit full(4096);
                                const QByteArray cut(9000, 'n');
                                writeWaveFile(file, kPrompt, cut.constData(), cut.size(), nullptr);
                            });
                        }),
              "");
    EXPECT_EQ(readBytes(file), earlierBytes);

    share(0);  // root's file, which the colleague may write
    EXPECT_EQ(overwriteAndUndo([&] {
                  runAsUser(kColleague, kShared, [&] {
                      return wholefile::write(file, wavFile(kPrompt, ramp8(9000, 9), 18)).error;
                  });
              }),
              "");
}

// A colleague who may only read the prompt puts a journal beside it that would write his bytes
// into it, in a folder where everyone may make files: its owner's open leaves the prompt as it
// is, and tells her whose journal lies there.
TEST_F(SharedFileTest, AJournalOfSomeoneWhoMayNotWriteThePromptIsNeverPutBack) {
    if (needsRoot()) {
        GTEST_SKIP() << "needs root to be other users";
    }
    for (const mode_t folderMode : {mode_t(01777), mode_t(0777)}) {
        SCOPED_TRACE(folderMode);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), folderMode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOwner, kOwner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        EXPECT_EQ(runAsUser(kReader, kReader, [&] { return forgeJournal(file, "RIFF-HIS"); }), "");
        ASSERT_EQ(leftovers().size(), 1);
        const QString journal = dir.filePath(leftovers().front());
        const QString said = runAsUser(kOwner, kOwner, [&] {
            FakeUi ownerUi;
            SoundEditor editor(ownerUi, QDir::tempPath());
            if (!editor.loadWaveFile(file) || editor.document().data() != earlier) {
                return QStringLiteral("not her sound");
            }
            return ownerUi.messages.size() == 1 && ownerUi.messages.front().second == MsgKind::Warning
                       ? ownerUi.messages.front().first
                       : QStringLiteral("not warned once");
        });
        EXPECT_EQ(said, "Рядом с файлом \"" + file +
                            "\" лежит копия его содержимого, которую сделал пользователь, не "
                            "имеющий права изменять этот файл. Файл оставлен как есть, копия в "
                            "него не возвращена:\r" +
                            journal);
        EXPECT_EQ(readBytes(file), earlierBytes);
        ASSERT_TRUE(QFile::remove(journal));
    }
}
