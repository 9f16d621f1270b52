// "install"'s service folders: a new one is made ready for the service to start on; an
// existing one is left as it is and what it lacks is said.

#include "host/service_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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
    EXPECT_TRUE(service_folder::missingParts(folder_).isEmpty());

    // The service starts on it as it is (on a free port: the default may be taken here).
    ASSERT_TRUE(ServiceConfig(folder_).writeInt("TCP_IP_PORT", 0));
    SecretaryService service(folder_);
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

TEST_F(NewServiceFolder, AnExistingFolderSaysWhatItLacks) {
    ASSERT_TRUE(QDir().mkpath(folder_));
    const QStringList lacks = service_folder::missingParts(folder_);
    ASSERT_EQ(lacks.size(), 2);
    EXPECT_TRUE(lacks[0].contains("SecretaryVelmor.ini"));
    EXPECT_TRUE(lacks[1].contains("Local Tables"));
    QDir(folder_).mkdir("Local Tables");
    EXPECT_EQ(service_folder::missingParts(folder_).size(), 1);
}

}  // namespace
