#pragma once
// Tests that run the whole service host: a service folder in a temporary directory, the
// application object the service needs, and the folder's configuration and log.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class ServiceFolderTest : public ::testing::Test {
protected:
    // Writes SecretaryVelmor.ini with `settings` under [General].
    void writeConfig(const QByteArray& settings) {
        QFile f(dir_.filePath("SecretaryVelmor.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[General]\n" + settings);
    }
    // The service log as text.
    QString log() const {
        QFile f(dir_.filePath("service.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    int argc_ = 1;
    char arg0_[16] = "secretaryd";
    char* argv_[1] = {arg0_};
    QCoreApplication app_{argc_, argv_};
    QTemporaryDir dir_;
};
