/*
 * Tests ServiceConfig on real files in a temporary folder. Text values must read back exactly from
 * files an administrator or QSettings wrote, and typed reads must turn a wrong type into a missing
 * value. Writes must change only the lines they must. The tests also cover refusals of a folder,
 * an empty or non-UTF-8 file, a FIFO, a write cut short by a size limit and a read-only file, each
 * checked both by its reason and by the bytes or mode left on disk.
 */
#include "config/service_config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSettings>
#include <QTemporaryDir>

#include "files/fifo_test_util.h"
#include "files/file_size_limit_test_util.h"

namespace {

// ASSERT_TRUE returns from this helper only, so a test goes on after a failed open; the file
// closes when f leaves scope.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every value the service and its settings requests read.
const char* const kNames[] = {
    "MS_SQL",           "TCP_IP_PORT",         "PhoneHandsetOn",  "FlashTime",
    "Win_NT_Authorize", "ADO_Server_SQL_Name", "ADO_SQL_DB_Name", "ADO_Login",
    "ADO_Password",     "ADO_Connect_TimeOut", "TULPO_Password",
};

}  // namespace

TEST(ServiceConfig, EveryValueReadsExactlyAsWritten) {
    // Each value holds something an INI reader could take as a separator, quote, escape, comment
    // start or significant blank, and the last is empty; all must read back unchanged.
    const QList<QByteArray> values = {
        "Secret,Word7",
        "Secret;Word7",
        "dbhost\\SQLEXPRESS",
        "127.0.0.1,24299",
        "pa,ss",
        "x\"y",
        "a=b=c",
        "#not a comment",
        ";not either",
        "  two blanks",
        "trailing blank ",
        "Пароль Ёж",
        "\"in quotes\"",
        "C:\\temp\\new",
        "@home",
        "",
    };
    // A file as an administrator writes it, and one in the layout older versions' save left
    // behind ("[General]" and values only): a person's values read as written in both.
    const QByteArray heads[] = {"\xEF\xBB\xBF; the site's settings\r\n[General]\r\n",
                                "[General]\n"};
    QTemporaryDir dir;
    ServiceConfig c(dir.path());
    for (const QByteArray& head : heads) {
        // The line ending follows the head, so the first head is tried with CRLF lines and the
        // second with LF.
        const QByteArray end = head.contains('\r') ? "\r\n" : "\n";
        for (const QByteArray& value : values) {
            QByteArray file = head;
            for (const char* name : kNames) {
                file += QByteArray(name) + "=" + value + end;
            }
            // Each write replaces the file under the same ServiceConfig, which parses it again on
            // every read.
            write(c.filePath(), file);
            for (const char* name : kNames) {
                EXPECT_EQ(c.readString(name), QString::fromUtf8(value))
                    << name << "=" << value.toStdString() << (end == "\n" ? " (LF)" : " (CRLF)");
            }
        }
    }
}

TEST(ServiceConfig, TypedValuesMissingAndWrongTyped) {
    QTemporaryDir dir;
    // Win_NT_Authorize=2 is a number but neither 0 nor 1, so it is no Boolean.
    write(dir.filePath("SecretaryVelmor.ini"),
          "[General]\nMS_SQL=1\nTCP_IP_PORT=21234\nFlashTime=abc\nPhoneHandsetOn=maybe\n"
          "ADO_Login=sa\nWin_NT_Authorize=2\n");
    ServiceConfig c(dir.path());
    // Wrong-typed values do not make the file a problem; only their typed reads fail.
    EXPECT_EQ(c.problem(), std::nullopt);
    EXPECT_EQ(c.readBool("MS_SQL"), true);
    EXPECT_EQ(c.readInt("TCP_IP_PORT"), 21234);
    EXPECT_EQ(c.readInt("FlashTime"), std::nullopt);        // text where a number belongs
    EXPECT_EQ(c.readBool("PhoneHandsetOn"), std::nullopt);  // neither 0/1 nor true/false
    EXPECT_EQ(c.readBool("Win_NT_Authorize"), std::nullopt);
    EXPECT_EQ(c.readString("ADO_Login"), QString("sa"));
    EXPECT_EQ(c.readInt("Nothing"), std::nullopt);
}

TEST(ServiceConfig, WritesReadBackAndMakeAMissingFile) {
    QTemporaryDir dir;
    ServiceConfig c(dir.path());
    EXPECT_FALSE(c.exists());
    // The first write finds no file and makes one from empty settings.
    EXPECT_TRUE(c.writeBool("MS_SQL", false));
    EXPECT_TRUE(c.writeInt("TCP_IP_PORT", 4000));
    EXPECT_TRUE(c.writeString("ADO_Server_SQL_Name", "db;x\\y"));
    EXPECT_EQ(c.readBool("MS_SQL"), false);
    EXPECT_EQ(c.readInt("TCP_IP_PORT"), 4000);
    EXPECT_EQ(c.readString("ADO_Server_SQL_Name"), QString("db;x\\y"));
    // A file made by a write is closed to group and others too, not only one made by
    // writeDefaults.
    EXPECT_FALSE(QFile::permissions(c.filePath()) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

// A file the settings page's save wrote through Qt's INI writer: every value reads as that
// writer meant it, and after a save of ours too, with the lines of the values it did not
// change as they were.
TEST(ServiceConfig, AFileTheOldSaveWroteReadsTheSameBeforeAndAfterASave) {
    QTemporaryDir dir;
    const std::vector<std::pair<QString, QString>> old = {
        {"MS_SQL", "1"},
        {"TCP_IP_PORT", "21234"},
        {"ADO_Server_SQL_Name", "dbhost\\SQLEXPRESS"},
        {"ADO_Login", "sa \"main\""},
        {"ADO_Password", "pa,ss;w=rd"},
        {"ADO_SQL_DB_Name", "Secretary"},
        {"TULPO_Password", " Пароль "},
    };
    const QString path = dir.filePath("SecretaryVelmor.ini");
    {
        // The QSettings object is scoped so its destructor syncs the file before ServiceConfig
        // reads it.
        QSettings s(path, QSettings::IniFormat);
        for (const auto& [name, value] : old) {
            s.setValue(name, value);
        }
    }
    ServiceConfig c(dir.path());
    for (const auto& [name, value] : old) {
        EXPECT_EQ(c.readString(name), value) << name.toStdString();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines are split on LF both before and after, so a kept line compares equal whatever its
    // ending.
    const QList<QByteArray> linesBefore = f.readAll().split('\n');
    f.close();

    // FlashTime is not in the file, so it becomes a new line; ADO_Password has its line rewritten.
    ASSERT_TRUE(c.writeValues({{"ADO_Password", "new,one"}, {"FlashTime", "300"}}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linesAfter = f.readAll().split('\n');
    for (auto [name, value] : old) {
        if (name == "ADO_Password") {
            value = "new,one";
        }
        EXPECT_EQ(c.readString(name), value) << name.toStdString();
    }
    EXPECT_EQ(c.readString("FlashTime"), QString("300"));
    for (const QByteArray& line : linesBefore) {
        // Every old line must still be there except the one for ADO_Password.
        EXPECT_EQ(linesAfter.contains(line), !line.startsWith("ADO_Password=")) << line.data();
    }
}

// A value is compared as the service reads it: one that already reads as the same keeps
// its line as written.
TEST(ServiceConfig, AValueThatReadsTheSameKeepsItsLine) {
    using Value = ServiceConfig::Value;
    const QByteArray file =
        "TCP_IP_PORT= 24201\nPhoneHandsetOn=true\nFlashTime=0300\nADO_Login=sa\nMS_SQL= 1 \n";
    struct Case {
        const char* what;
        QByteArray before;
        std::vector<Value> values;
        QByteArray after;
    };
    // In the first case " 24201", "true", "0300" and " 1 " each read as the value written, so the
    // file must stay byte for byte.
    const std::vector<Case> cases = {
        {"the same numbers and Booleans",
         file,
         {Value::ofInt("TCP_IP_PORT", 24201),
          Value::ofBool("PhoneHandsetOn", true),
          Value::ofInt("FlashTime", 300),
          Value::ofBool("MS_SQL", true),
          {"ADO_Login", "sa"}},
         file},
        {"other numbers and Booleans",
         file,
         {Value::ofInt("TCP_IP_PORT", 8000), Value::ofBool("PhoneHandsetOn", false),
          Value::ofBool("MS_SQL", false)},
         "TCP_IP_PORT=8000\nPhoneHandsetOn=0\nFlashTime=0300\nADO_Login=sa\nMS_SQL=0\n"},
        // A text is read with its blanks.
        {"a text that differs in a blank",
         file,
         {{"ADO_Login", "sa "}},
         QByteArray(file).replace("ADO_Login=sa", "ADO_Login=sa ")},
        {"a number where the line holds none",
         QByteArray(file).replace("FlashTime=0300", "FlashTime=x"),
         {Value::ofInt("FlashTime", 300)},
         QByteArray(file).replace("FlashTime=0300", "FlashTime=300")},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ServiceConfig config(dir.path());
        write(config.filePath(), c.before);
        ASSERT_TRUE(config.writeValues(c.values)) << c.what;
        QFile f(config.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compared as std::string, a mismatch prints both files in full.
        EXPECT_EQ(f.readAll().toStdString(), c.after.toStdString()) << c.what;
    }
}

TEST(ServiceConfig, AFileThatCannotBeReadAsSettingsIsSaidAndLeftAlone) {
    QTemporaryDir dir;
    ServiceConfig c(dir.path());
    // A folder at the file's path: reading names it, and a write fails rather than replacing it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("SecretaryVelmor.ini"));
    ASSERT_TRUE(c.problem());
    EXPECT_EQ(c.problem()->text, "is a folder, not a file");
    EXPECT_FALSE(c.writeBool("MS_SQL", false));
    ASSERT_TRUE(QDir(dir.path()).rmdir("SecretaryVelmor.ini"));

    // An empty file is a problem to read, though a write would fill it, since writeValues treats
    // it as missing.
    write(c.filePath(), "");
    ASSERT_TRUE(c.problem());
    EXPECT_EQ(c.problem()->text, "is empty");

    // The length is given because the literal holds NUL bytes that would otherwise end it.
    const QByteArray notText("M\0S\0_\0S\0Q\0L\0=\0000\0", 16);
    write(c.filePath(), notText);
    ASSERT_TRUE(c.problem());
    EXPECT_TRUE(c.problem()->text.startsWith("is no UTF-8 text"))
        << c.problem()->text.toStdString();
    // An unparseable file makes every read missing, and a write leaves its bytes as they were.
    EXPECT_EQ(c.readString("MS_SQL"), std::nullopt);
    EXPECT_FALSE(c.writeBool("MS_SQL", false));
    QFile f(c.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), notText);
}

// A FIFO for the settings file (a person's mistake, or a swap while the service runs): read
// and save are refused at once with what it is, never waiting for a writer.
TEST(ServiceConfig, AFifoForTheFileIsRefusedAtOnce) {
    QTemporaryDir dir;
    ServiceConfig c(dir.path());
    ASSERT_TRUE(makeFifo(c.filePath()));
    // As the message below says, an empty outer result means the read waited; the inner optional
    // is problem()'s result.
    const auto problem = readsWithoutWaiting(c.filePath(), [&] { return c.problem(); });
    ASSERT_TRUE(problem) << "the read waited on the FIFO";
    ASSERT_TRUE(*problem);
    EXPECT_EQ((*problem)->text, "is not a regular file (a FIFO)");
    EXPECT_EQ((*problem)->textRu, "это не обычный файл, а канал (FIFO)");
    const auto saved =
        readsWithoutWaiting(c.filePath(), [&] { return c.writeInt("TCP_IP_PORT", 21234); });
    ASSERT_TRUE(saved) << "the save waited on the FIFO";
    EXPECT_EQ(saved->error, "is not a regular file (a FIFO)");
    // The FIFO is still at the path: the refused save did not replace it with a regular file.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(c.filePath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Empty when the file cannot be opened, so a missing file and an empty one compare equal.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Only permission bits are kept, so 0640 compares without the file-type bits.
    return st.st_mode & 07777;
}

// A disk that fills up while the file is written: the save says why, and the settings (or
// their absence) are as they were.
TEST(ServiceConfig, ASaveCutShortLeavesTheFileAsItWasAndSaysWhy) {
    QTemporaryDir dir;
    ServiceConfig c(dir.path());
    {
        // Inside this scope the test expects the write to fail with EFBIG, and the result to carry
        // the system's text for it.
        FileSizeLimit full(16);
        const auto made = c.writeDefaults();
        EXPECT_FALSE(made);
        EXPECT_EQ(made.error, qt_error_string(EFBIG));
    }
    // A failed first write must leave the folder empty, hidden entries included: no file and
    // nothing left over.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    ASSERT_TRUE(c.writeDefaults());
    const QByteArray before = contents(c.filePath());
    {
        FileSizeLimit full(16);
        const auto saved = c.writeValues({{"FlashTime", "300"}, {"TCP_IP_PORT", "8000"}});
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.error, qt_error_string(EFBIG));
    }
    // The failed save leaves the earlier defaults byte for byte.
    EXPECT_EQ(contents(c.filePath()), before);
}

TEST(ServiceConfig, ASaveKeepsTheFilesModeAndRefusesAFileItsOwnerMayNotWrite) {
    QTemporaryDir dir;
    ServiceConfig c(dir.path());
    write(c.filePath(), "[General]\nFlashTime=100\n");
    // 0640: the owner may write, so the save succeeds and keeps group read.
    ASSERT_TRUE(QFile::setPermissions(
        c.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(c.writeInt("FlashTime", 300));
    EXPECT_EQ(modeOf(c.filePath()), 0640u);
    EXPECT_EQ(c.readInt("FlashTime"), 300);

    // 0400: the owner may not write, so the save is refused and both bytes and mode stay.
    ASSERT_TRUE(QFile::setPermissions(c.filePath(), QFileDevice::ReadOwner));
    const QByteArray before = contents(c.filePath());
    EXPECT_FALSE(c.writeInt("FlashTime", 500));
    EXPECT_EQ(contents(c.filePath()), before);
    EXPECT_EQ(modeOf(c.filePath()), 0400u);
}

TEST(ServiceConfig, DefaultsHoldEveryValueAndLeaveAnExistingFileAlone) {
    QTemporaryDir dir;
    ServiceConfig c(dir.path());
    ASSERT_TRUE(c.writeDefaults());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_TRUE(QFile::permissions(c.filePath()).testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(QFile::permissions(c.filePath()) & others);
    // Each value the service and its settings requests read, with the type they read.
    EXPECT_EQ(c.readBool("MS_SQL"), false);
    EXPECT_EQ(c.readInt("TCP_IP_PORT"), 21234);
    EXPECT_EQ(c.readBool("PhoneHandsetOn"), false);
    EXPECT_EQ(c.readInt("FlashTime"), 100);
    EXPECT_EQ(c.readBool("Win_NT_Authorize"), false);
    EXPECT_EQ(c.readInt("ADO_Connect_TimeOut"), 15000);
    for (const char* text :
         {"ADO_Server_SQL_Name", "ADO_SQL_DB_Name", "ADO_Login", "ADO_Password"}) {
        // These read as empty text, not as missing: the defaults hold their lines with no value.
        EXPECT_EQ(c.readString(text), QString()) << text;
    }
    // The built-in login's password is not written out in clear.
    EXPECT_EQ(c.readString("TULPO_Password"), std::nullopt);
    // Its comment tells an administrator how values are written.
    EXPECT_TRUE(ServiceConfig::defaultText().startsWith(';'));

    ASSERT_TRUE(c.writeInt("TCP_IP_PORT", 4000));
    // A second writeDefaults finds the file and leaves the port written before.
    ASSERT_TRUE(c.writeDefaults());
    EXPECT_EQ(c.readInt("TCP_IP_PORT"), 4000);
}
