#include "settings/ini_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>

#include "files/file_size_limit_test_util.h"

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// What Qt's writer wrote (earlier versions of both programs) is read as it meant it.
TEST(IniSettings, ReadsWhatQtsWriterWrote) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Porterly Velmor.ini");
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue("Last_IP_Server", "10.0.0.5");
        s.setValue("Last_Port", 4000);
        s.setValue("Keep_Pswd", true);
        s.setValue("ReportDateBegin", 46000.5);
        s.setValue("ReportChannelName", QStringLiteral("Линия 2, вход"));
    }
    const IniSettings s(path);
    EXPECT_EQ(s.value("Last_IP_Server").toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s.value("Last_Port").toInt(), 4000);
    EXPECT_TRUE(s.value("Keep_Pswd").toBool());
    EXPECT_EQ(s.value("ReportDateBegin").toDouble(), 46000.5);
    EXPECT_EQ(s.value("ReportChannelName").toString(), QStringLiteral("Линия 2, вход"));
    EXPECT_FALSE(s.contains("Last_Login"));
}

// Two programs share the file: each save keeps what the other saved since it read the file,
// and what was written by hand.
TEST(IniSettings, ASaveKeepsTheOtherProgramsValues) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/Porterly Velmor.ini");  // the folder is made
    IniSettings console(path);
    IniSettings editor(path);
    console.setValue("Last_Login", "IVANOV");
    ASSERT_TRUE(console.save());
    editor.setValue("SonaletShowWarning", false);
    ASSERT_TRUE(editor.save());
    console.setValue("Last_Port", 4000);
    ASSERT_TRUE(console.save());
    EXPECT_EQ(bytesOf(path),
              "[General]\nLast_Login=IVANOV\nSonaletShowWarning=false\nLast_Port=4000\n");
}

// A save the disk cannot take (a file-size limit cuts it part way, as a full disk does) leaves
// the file byte for byte as it was and says why; the values hold for the run and go into the
// next save.
TEST(IniSettings, ASaveThatFailsLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Porterly Velmor.ini");
    const QByteArray before = "; by hand\n[General]\nLast_Login=OLD\nSonaletShowWarning=false\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    IniSettings s(path);
    s.setValue("Last_Login", "IVANOV");
    s.setValue("ReportChannelName", QString(3000, QLatin1Char('x')));
    {
        FileSizeLimit full(before.size() + 100);
        const wholefile::Result saved = s.save();
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.error, qt_error_string(EFBIG));
    }
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Porterly Velmor.ini"});
    EXPECT_EQ(s.value("Last_Login").toString(), QStringLiteral("IVANOV"));

    ASSERT_TRUE(s.save());
    const QByteArray after = bytesOf(path);
    EXPECT_TRUE(after.startsWith("; by hand\n[General]\nLast_Login=IVANOV\n"))
        << after.toStdString();
    EXPECT_TRUE(after.contains("SonaletShowWarning=false\n"));
    EXPECT_TRUE(after.contains("ReportChannelName=" + QByteArray(3000, 'x') + "\n"));
}

// A value that has no line of the file's form fails the save, which changes nothing.
TEST(IniSettings, AValueWithoutALineIsRefused) {
    QTemporaryDir dir;
    IniSettings s(dir.filePath("Porterly Velmor.ini"));
    s.setValue("Last_Login", QStringLiteral("a\nLast_Port=1"));
    const wholefile::Result saved = s.save();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(saved.error.startsWith("Last_Login: ")) << saved.error.toStdString();
    EXPECT_FALSE(QFile::exists(s.fileName()));
}
