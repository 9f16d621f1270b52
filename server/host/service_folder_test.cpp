// "install"'s service folders: a new one is made ready for the service to start on; an
// existing one is left as it is and what it lacks is said.

#include "host/service_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "config/service_config.h"
#include "db/service_folder_test_fixture.h"
#include "files/file_size_limit_test_util.h"
#include "host/secretary_service.h"

namespace {

// An unreadable or missing file reads as an empty array, which then compares equal to an empty
// expected text.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// folder_ lies two levels below dir_, so neither "new site" nor "secretary" exists at first, and
// create() must make the folder above it too.
class NewServiceFolder : public ServiceFolderTest {
protected:
    // A stand-in for the prompt words script beside secretaryd: it notes its arguments.
    void writePromptWordsScript(const QByteArray& body) {
        ASSERT_TRUE(QDir().mkpath(programDir_));
        const QString script = QDir(programDir_).filePath("make_prompt_words.sh");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each of its arguments on a line of its own into "args" beside itself,
        // then runs `body`. Whatever `body` prints becomes the output that create() reports.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >\"$(dirname \"$0\")/args\"\n" + body);
        f.close();
        // create() skips the script unless it is executable.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    const QString folder_ = dir_.filePath("new site/secretary");
    const QString programDir_ = dir_.filePath("bin");
    QString error_;
    QStringList done_;
};

TEST_F(NewServiceFolder, IsMadeReadyAndTheServiceStartsOnIt) {
    writePromptWordsScript("echo 'Prompt words: 2 files'\n");
    ASSERT_TRUE(service_folder::create(folder_, programDir_, &error_, &done_))
        << error_.toStdString();
    EXPECT_EQ(read(QDir(folder_).filePath("SecretaryVelmor.ini")), ServiceConfig::defaultText());
    EXPECT_TRUE(QFileInfo(QDir(folder_).filePath("Local Tables")).isDir());
    // create() leaves the folder at owner rwx and group r-x, so others get neither read nor
    // search.
    EXPECT_FALSE(QFile::permissions(folder_) & (QFileDevice::ReadOther | QFileDevice::ExeOther));
    // The script gets the audio folder first and the word list beside the program second, each on
    // its own line in "args".
    EXPECT_EQ(QString::fromUtf8(read(QDir(programDir_).filePath("args"))),
              QDir(folder_).filePath("Audio Files Bank") + "\n" +
                  QDir(programDir_).filePath("prompt_words") + "\n");
    // One line reports the created folder with the default port 21234; the other is the script's
    // trimmed output.
    ASSERT_EQ(done_.size(), 2);
    EXPECT_TRUE(done_[0].contains("21234")) << done_[0].toStdString();
    EXPECT_EQ(done_[1], "Prompt words: 2 files");

    // The service starts on it as it is (on a free port: the default may be taken here).
    SecretaryService service(folder_);
    service.listenOnFreePort();
    bool started = false;
    QObject::connect(&service, &SecretaryService::started, [&] {
        started = true;
        service.requestStop();
    });
    EXPECT_EQ(service.run(), 0);
    EXPECT_TRUE(started);
}

TEST_F(NewServiceFolder, PromptWordsThatCannotBeMadeAreOnlyAWarning) {
    struct Case {
        const char* what;
        QByteArray script;  // empty: no script beside the program
    };
    const Case cases[] = {
        {"no script", {}},
        {"the script fails", "echo 'espeak-ng is missing' >&2\nexit 1\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty dir_, so the script written in an earlier case is gone
        // and "no script" really has none.
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        if (!c.script.isEmpty()) {
            writePromptWordsScript(c.script);
        }
        done_.clear();
        ASSERT_TRUE(service_folder::create(folder_, programDir_, &error_, &done_)) << c.what;
        ASSERT_EQ(done_.size(), 2) << c.what;
        EXPECT_TRUE(done_[1].startsWith("The prompt words were not made")) << c.what;
        EXPECT_TRUE(QFile::exists(QDir(folder_).filePath("SecretaryVelmor.ini"))) << c.what;
    }
    // After the loop, done_ holds the failing script's warning. Its standard error is merged into
    // the output that the warning quotes.
    EXPECT_TRUE(done_[1].contains("espeak-ng is missing")) << done_[1].toStdString();
}

// lstat reports a link itself, not its target. On failure the zeroed struct is returned.
struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A disk that fills up while the settings are written: install says why, and leaves the
// folder as it found it (not there, nor the folder above it; or empty, with its mode), so that
// it takes it once there is room.
TEST_F(NewServiceFolder, ADiskThatFillsUpIsSaidAndLeavesTheFolderAsItWas) {
    writePromptWordsScript("echo 'Prompt words: 2 files'\n");
    const QString ini = QDir(folder_).filePath("SecretaryVelmor.ini");
    const QString above = QFileInfo(folder_).path();
    // The setgid bit here checks that restore() puts the mode back after it restores the owner.
    constexpr mode_t kFoundMode = 02775;  // shared with its group, new files in its group
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "an empty folder" : "no folder");
        // Removing "new site" removes folder_ as well, so the "no folder" pass starts with
        // neither.
        QDir(above).removeRecursively();
        if (empty) {
            ASSERT_TRUE(QDir().mkpath(folder_));
            ASSERT_EQ(::chmod(QFile::encodeName(folder_).constData(), kFoundMode), 0);
        }
        const auto taken = service_folder::classify(folder_, &error_);
        ASSERT_EQ(taken, empty ? service_folder::Taken::Empty : service_folder::Taken::New);
        bool prepared = true;
        {
            // The limit lives only in this scope, so it no longer applies to the retry at the end
            // of the pass. The expected error shows that writing the settings fails with EFBIG.
            FileSizeLimit full(16);
            prepared = service_folder::prepare(folder_, *taken, programDir_, &error_, &done_);
        }
        EXPECT_FALSE(prepared);
        EXPECT_EQ(error_, "cannot write " + ini + ": " + qt_error_string(EFBIG) +
                              "; nothing was installed.");
        // With no folder at first, firstMissing is "new site", so restore() removes both levels;
        // an empty folder and its parent stay.
        EXPECT_EQ(QFileInfo(folder_).isDir(), empty);
        EXPECT_EQ(QFileInfo(above).isDir(), empty);
        EXPECT_TRUE(QDir(folder_).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        if (empty) {
            EXPECT_EQ(statOf(folder_).st_mode & 07777, kFoundMode);
        }

        // Because the folder is back as it was found, classify() gives the same answer again and a
        // second prepare() succeeds.
        ASSERT_EQ(service_folder::classify(folder_, &error_), taken) << error_.toStdString();
        ASSERT_TRUE(service_folder::prepare(folder_, *taken, programDir_, &error_, &done_));
        EXPECT_EQ(read(ini), ServiceConfig::defaultText());
    }
}

// The settings of an existing service folder may hold ADO_Password: install makes them
// readable by their owner (the service's user, once the folder is handed over) only, in
// place, and never follows a link out of the folder.
TEST_F(NewServiceFolder, AnExistingFoldersSettingsBecomeReadableByTheirOwnerOnly) {
    const QString ini = QDir(folder_).filePath("SecretaryVelmor.ini");
    const QByteArray text = "[General]\nMS_SQL=0\nTCP_IP_PORT=21234\nADO_Password=pw\n";
    // The new mode keeps the owner's bits and adds owner read. For 0640, (0640 & 0700) | 0400 =
    // 0600, which differs, so the file is changed. For 0400 the result is 0400, so it is left
    // alone and nothing is said.
    const struct {
        mode_t before;
        mode_t after;
    } cases[] = {{0644, 0600}, {0640, 0600}, {0666, 0600}, {0600, 0600}, {0400, 0400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        QDir(folder_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QDir(folder_).filePath("Local Tables")));
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), c.before), 0);
        const struct stat before = statOf(ini);
        done_.clear();
        const auto taken = service_folder::classify(folder_, &error_);
        ASSERT_EQ(taken, service_folder::Taken::ServiceFolder) << error_.toStdString();
        ASSERT_TRUE(service_folder::prepare(folder_, *taken, programDir_, &error_, &done_));
        const struct stat after = statOf(ini);
        EXPECT_EQ(after.st_mode & 07777, c.after);
        // Same inode, owner and contents: the mode is changed on the file in place, not on a
        // rewritten copy.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(read(ini), text);
        // A line is added only when the mode actually changed.
        EXPECT_EQ(done_, c.before == c.after
                             ? QStringList()
                             : QStringList{ini + " is now readable by the service's user only: "
                                                 "it may hold ADO_Password."});
    }

    // A link's target may be any file of the system: it is left as it is, and said.
    const QString elsewhere = dir_.filePath("elsewhere.ini");
    // The settings now sit outside the folder behind a link. classify() still reads them through
    // it, but makeOwnerOnly opens with O_NOFOLLOW and gets ELOOP.
    ASSERT_TRUE(QFile::rename(ini, elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(elsewhere, ini));
    done_.clear();
    const auto taken = service_folder::classify(folder_, &error_);
    ASSERT_EQ(taken, service_folder::Taken::ServiceFolder) << error_.toStdString();
    ASSERT_TRUE(service_folder::prepare(folder_, *taken, programDir_, &error_, &done_));
    // The link's target keeps its mode.
    EXPECT_EQ(statOf(elsewhere).st_mode & 07777, 0644u);
    EXPECT_EQ(done_, QStringList{ini + " was left as it is (it is a symbolic link): make it "
                                       "readable by the service's user only, as it may hold "
                                       "ADO_Password."});
}

// Every path under `dir` with its permissions and contents.
QStringList tree(const QString& dir) {
    // Each entry holds a path, its permissions in hex and its contents in hex. Sorting makes the
    // list independent of iteration order.
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << path + " " + QString::number(int(QFile::permissions(path)), 16) + " " +
                       QString::fromLatin1(read(path).toHex());
    }
    entries.sort();
    // The folder's own permissions are appended after sorting, so they always come last.
    return entries << QString::number(int(QFile::permissions(dir)), 16);
}

TEST_F(NewServiceFolder, InstallTakesAnEmptyFolderOrAServiceFolderAndRefusesAnyOther) {
    writePromptWordsScript("echo 'Prompt words: 2 files'\n");
    struct Case {
        const char* what;
        std::function<void()> make;  // what is in the folder before
        bool taken;
        QString said;  // in `error` when refused, in `done` when taken
    };
    const QString ini = QDir(folder_).filePath("SecretaryVelmor.ini");
    const auto writeIni = [&](const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(folder_));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\n" + text);
    };
    const std::vector<Case> cases = {
        {"an empty folder is made ready", [&] { ASSERT_TRUE(QDir().mkpath(folder_)); }, true,
         "Created the service folder"},
        {"a service folder without \"Local Tables\" gets it",
         [&] { writeIni("MS_SQL=0\nTCP_IP_PORT=21234\n"); }, true,
         "Created the folder " + QDir(folder_).filePath("Local Tables")},
        {"a folder of other files is no service folder",
         [&] {
             ASSERT_TRUE(QDir().mkpath(folder_));
             QFile f(QDir(folder_).filePath("index.html"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         false, "holds files but no settings file " + ini},
        {"settings the service refuses would give a unit that cannot start",
         [&] { writeIni("MS_SQL=0\nTCP_IP_PORT=0\n"); }, false,
         ini + ": TCP_IP_PORT=0 is not a port number from 1001 to 65535: the service would not "
               "start; nothing was installed."},
        {"settings that are no text would too",
         [&] {
             ASSERT_TRUE(QDir().mkpath(folder_));
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The file holds four bytes, two of them NUL; startsettings::read refuses them, so
             // classify() does too.
             f.write(QByteArray("M\0S\0", 4));
         },
         false, ini + ": is no UTF-8 text"},
    };
    for (const Case& c : cases) {
        // Each case starts with no folder_, and `make` builds what it should hold.
        QDir(folder_).removeRecursively();
        c.make();
        // Taken before classify(): a refusal must leave every path, permission and byte as it was.
        const QStringList before = tree(folder_);
        error_.clear();
        done_.clear();
        const auto taken = service_folder::classify(folder_, &error_);
        EXPECT_EQ(taken.has_value(), c.taken) << c.what << ": " << error_.toStdString();
        if (taken) {
            EXPECT_TRUE(service_folder::prepare(folder_, *taken, programDir_, &error_, &done_))
                << c.what << ": " << error_.toStdString();
        }
        if (c.taken) {
            EXPECT_TRUE(done_.join('|').contains(c.said))
                << c.what << ": " << done_.join('|').toStdString();
            EXPECT_TRUE(QFileInfo(QDir(folder_).filePath("Local Tables")).isDir()) << c.what;
            EXPECT_TRUE(QFileInfo(ini).isFile()) << c.what;
        } else {
            EXPECT_TRUE(error_.contains(c.said)) << c.what << ": " << error_.toStdString();
            EXPECT_EQ(tree(folder_), before) << c.what;
        }
    }

    // A complete service folder, its settings already private, is taken as it is.
    QDir(folder_).removeRecursively();
    writeIni("MS_SQL=0\nTCP_IP_PORT=21234\n");
    // The settings are already 0600, so makeOwnerOnly changes nothing and adds no line.
    ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QDir(folder_).mkdir("Local Tables"));
    const QStringList complete = tree(folder_);
    done_.clear();
    const auto taken = service_folder::classify(folder_, &error_);
    ASSERT_EQ(taken, service_folder::Taken::ServiceFolder) << error_.toStdString();
    EXPECT_TRUE(service_folder::prepare(folder_, *taken, programDir_, &error_, &done_));
    // Nothing was created and no mode changed, so nothing is reported and the tree is unchanged.
    EXPECT_TRUE(done_.isEmpty()) << done_.join('|').toStdString();
    EXPECT_EQ(tree(folder_), complete);
}

}  // namespace
