#include "settings/qsettings_form.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Values as the settings page's save would have given them to Qt's INI writer.
const QStringList kSaved = {
    "plain",      "Secret,Word7",       "Abc;123", "a=b",       "  lead",
    "trail ",     "dbhost\\SQLEXPRESS", "pa\"ss",  "a,b\\c\"d", "@home",
    "@@twice",    "Пароль, да",         "",        "#hash",     "\\",
    "\"quoted\"", "127.0.0.1,24299",
};

}  // namespace

TEST(QSettingsForm, WhatQtsWriterStoredReadsAsItMeantIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.ini");
    {
        QSettings s(path, QSettings::IniFormat);
        for (int i = 0; i < kSaved.size(); ++i) {
            s.setValue(QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), kSaved[i]);
        }
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 0; i < kSaved.size(); ++i) {
        const QByteArray key = QStringLiteral("K%1=").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&key](const QByteArray& l) { return l.startsWith(key); });
        ASSERT_NE(line, lines.end()) << kSaved[i].toStdString();
        const QByteArray stored = line->mid(key.size());
        // The same form is what a save of the service writes into such a file.
        EXPECT_EQ(qsettingsform::encode(kSaved[i]), stored) << kSaved[i].toStdString();
        EXPECT_EQ(qsettingsform::decode(stored).value_or(QString::fromUtf8(stored)), kSaved[i])
            << stored.toStdString();
    }
}

TEST(QSettingsForm, WhatAPersonWritesIsNoSuchForm) {
    // Each of these reads as it stands: the writer would have quoted or escaped it.
    for (const char* written :
         {"dbhost\\SQLEXPRESS", "Secret,Word7", "Abc;123", "a=b", "  lead", "trail ", "\"quoted\"",
          "a\"b", "C:\\temp\\new", "@home", "\\", "\"a\\b,c\"", "\"unclosed", "plain", ""}) {
        EXPECT_EQ(qsettingsform::decode(QByteArray(written)), std::nullopt) << written;
    }
}
