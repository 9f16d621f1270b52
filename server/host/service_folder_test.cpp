// "install"'s service folders: a new one is made ready for the service to start on; an
// existing one is left as it is and what it lacks is said.

#include "host/service_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "config/service_config.h"
#include "db/service_folder_test_fixture.h"
#include "host/secretary_service.h"

namespace {

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class NewServiceFolder : public ServiceFolderTest {
protected:
    // A stand-in for the prompt words script beside secretaryd: it notes its arguments.
    void writePromptWordsScript(const QByteArray& body) {
        ASSERT_TRUE(QDir().mkpath(programDir_));
        const QString script = QDir(programDir_).filePath("make_prompt_words.sh");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >\"$(dirname \"$0\")/args\"\n" + body);
        f.close();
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
    EXPECT_FALSE(QFile::permissions(folder_) & (QFileDevice::ReadOther | QFileDevice::ExeOther));
    EXPECT_EQ(QString::fromUtf8(read(QDir(programDir_).filePath("args"))),
              QDir(folder_).filePath("Audio Files Bank") + "\n" +
                  QDir(programDir_).filePath("prompt_words") + "\n");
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
    EXPECT_TRUE(done_[1].contains("espeak-ng is missing")) << done_[1].toStdString();
}

// Every path under `dir` with its permissions and contents.
QStringList tree(const QString& dir) {
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << path + " " + QString::number(int(QFile::permissions(path)), 16) + " " +
                       QString::fromLatin1(read(path).toHex());
    }
    entries.sort();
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
             f.write(QByteArray("M\0S\0", 4));
         },
         false, ini + ": is no UTF-8 text"},
    };
    for (const Case& c : cases) {
        QDir(folder_).removeRecursively();
        c.make();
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

    // A complete service folder is taken as it is.
    QDir(folder_).removeRecursively();
    writeIni("MS_SQL=0\nTCP_IP_PORT=21234\n");
    ASSERT_TRUE(QDir(folder_).mkdir("Local Tables"));
    const QStringList complete = tree(folder_);
    done_.clear();
    const auto taken = service_folder::classify(folder_, &error_);
    ASSERT_EQ(taken, service_folder::Taken::ServiceFolder) << error_.toStdString();
    EXPECT_TRUE(service_folder::prepare(folder_, *taken, programDir_, &error_, &done_));
    EXPECT_TRUE(done_.isEmpty()) << done_.join('|').toStdString();
    EXPECT_EQ(tree(folder_), complete);
}

}  // namespace
