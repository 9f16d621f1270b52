/*
 * Checks start-up's reading of the settings file end to end. Each case writes an ini text into a
 * temporary folder and reads it back through ServiceConfig with startsettings::read and
 * ignoredLines. It then compares the values, the first fault's operator and log lines, and the
 * ignored lines against expected text. Most cases build on kBase or kOnServer and change one
 * value, so any fault found must come from that value. The last test drives read through a Lookup
 * to show that every name start-up asks for is listed in settingNames.
 */
#include "config/start_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "config/service_config.h"

namespace {

// The settings of a site on local tables, to which each case adds or changes values.
const QByteArray kBase = "MS_SQL=0\nTCP_IP_PORT=21234\n";
// A site on MS SQL Server with its own login.
const QByteArray kOnServer =
    "MS_SQL=1\nTCP_IP_PORT=21234\nWin_NT_Authorize=0\nADO_Server_SQL_Name=sqlhost\n"
    "ADO_SQL_DB_Name=Secretary\nADO_Login=sa\nADO_Password=pw\nADO_Connect_TimeOut=15000\n";

// One check's results: the first fault, or none, beside the values read and the ignored lines.
// Values keeps the defaults of Values unless read fills it, which the header promises only when
// there is no fault.
struct Checked {
    std::optional<startsettings::Fault> fault;
    startsettings::Values values;
    std::vector<startsettings::IgnoredLine> ignored;
};

// The settings `ini` after a "[General]" line, or as the whole file.
Checked check(const QByteArray& ini, bool whole = false) {
    // The folder and its file are removed when dir goes out of scope at return, after both reads
    // have run, so each call starts from an empty folder.
    QTemporaryDir dir;
    QFile f(dir.filePath(ServiceConfig::kFileName));
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value. A failed open is recorded, and the case then fails on what it reads.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(whole ? ini : "[General]\n" + ini);
    f.close();
    Checked c;
    // Both reads use a fresh ServiceConfig on the same folder, so the ignored lines come from
    // exactly the file that gave the fault or the values.
    c.fault = startsettings::read(ServiceConfig(dir.path()), &c.values);
    c.ignored = startsettings::ignoredLines(ServiceConfig(dir.path()));
    return c;
}

}  // namespace

TEST(StartSettings, ValuesWithinTheSettingsPagesLimitsAreTaken) {
    // The text ServiceConfig writes for a new site is read as a whole file with its own sections.
    // It must pass with port 21234 and flash time 100, the same as kDefaultFlashTime.
    const Checked defaults = check(ServiceConfig::defaultText(), true);
    ASSERT_FALSE(defaults.fault) << defaults.fault->problem.toStdString();
    EXPECT_FALSE(defaults.values.msSql);
    EXPECT_EQ(defaults.values.port, 21234);
    EXPECT_FALSE(defaults.values.phoneHandsetOn);
    EXPECT_EQ(defaults.values.flashTime, 100);

    // Each entry sits at a limit or leaves out a value that is not needed. Ports 1001 and 65535
    // are the ends of the range, FlashTime 100 and 990 are its ends, and the connect time-out runs
    // from 0 to 600000 ms. The names are at exactly 100, 50 and 20 characters. "false" and "true"
    // are accepted beside 0 and 1.
    const QByteArray accepted[] = {
        kBase,                           // handset and flash time missing: their defaults
        "MS_SQL=1\nTCP_IP_PORT=1001\n",  // MS SQL values missing: the fall-back's to handle
        "MS_SQL=false\nTCP_IP_PORT=65535\nPhoneHandsetOn=true\nFlashTime=100\n",
        kBase + "FlashTime=990\nADO_Connect_TimeOut=0\n",
        kBase + "ADO_Connect_TimeOut=600000\nADO_Server_SQL_Name=" + QByteArray(100, 's') +
            "\nADO_SQL_DB_Name=" + QByteArray(50, 'd') + "\nADO_Login=" + QByteArray(20, 'l') +
            "\nADO_Password=" + QByteArray(20, 'p') + "\n",
        kOnServer,
        kOnServer + "Win_NT_Authorize=1\nADO_Login=\nADO_Password=\n",  // Windows logs in
        kOnServer + "ADO_Connect_TimeOut=500\n",
        kBase + "TULPO_Password=Secret,Word7\n",
        kBase + "TULPO_Password=" + QByteArray(20, 't') + "\n",
    };
    // Only the absence of a fault is checked here. gtest evaluates the streamed fault->problem
    // only when the expectation fails, which is exactly when fault holds a value.
    for (const QByteArray& ini : accepted) {
        const Checked c = check(ini);
        EXPECT_FALSE(c.fault) << ini.toStdString() << ": " << c.fault->problem.toStdString();
    }
    // All four values differ from their defaults, so each is seen to come from the file: MS_SQL 1,
    // port 8000, handset 1, flash time 300.
    const Checked c = check("MS_SQL=1\nTCP_IP_PORT=8000\nPhoneHandsetOn=1\nFlashTime=300\n");
    EXPECT_TRUE(c.values.msSql);
    EXPECT_EQ(c.values.port, 8000);
    EXPECT_TRUE(c.values.phoneHandsetOn);
    EXPECT_EQ(c.values.flashTime, 300);
}

// operatorLine is called with the file name "F", and the result must equal "F: " followed by the
// case's line. The log message is compared only where logged is not empty.
TEST(StartSettings, TheFirstWrongValueIsNamedForTheOperatorAndTheLog) {
    struct Case {
        QByteArray ini;
        QString line;  // after "FILE: "
        QString logged;
    };
    // The range wording is shared by every port case. portRu continues the log text right after
    // the value, starting with the value's closing quote.
    const QString port = QStringLiteral("is not a port number from 1001 to 65535");
    const QString portRu = QStringLiteral("\", допустимо: номер порта от 1001 до 65535");
    // MS_SQL=2 with TCP_IP_PORT=0 must name MS_SQL, because read gives the first fault in the
    // order start-up reads. Length faults give a character count, not the value, so neither line
    // shows the ADO_Password or TULPO_Password text. A value of three spaces counts as empty.
    const std::vector<Case> cases = {
        {"TCP_IP_PORT=21234\n", "MS_SQL is missing; it must be 0 or 1",
         "В реестре нет ключа \"MS_SQL\""},
        {"MS_SQL=2\nTCP_IP_PORT=0\n", "MS_SQL=2 is not 0 or 1",
         "Недопустимое значение ключа \"MS_SQL\": \"2\", допустимо: 0 или 1"},
        {"MS_SQL=local\nTCP_IP_PORT=21234\n", "MS_SQL=local is not 0 or 1", {}},
        {"MS_SQL=0\n", "TCP_IP_PORT is missing; it must be a port number from 1001 to 65535",
         "В реестре нет ключа \"TCP_IP_PORT\""},
        {"MS_SQL=0\nTCP_IP_PORT=0\n", "TCP_IP_PORT=0 " + port,
         "Недопустимое значение ключа \"TCP_IP_PORT\": \"0" + portRu},
        {"MS_SQL=0\nTCP_IP_PORT=-5\n", "TCP_IP_PORT=-5 " + port, {}},
        {"MS_SQL=0\nTCP_IP_PORT=99999\n", "TCP_IP_PORT=99999 " + port, {}},
        {"MS_SQL=0\nTCP_IP_PORT=1000\n", "TCP_IP_PORT=1000 " + port, {}},
        {"MS_SQL=0\nTCP_IP_PORT=65536\n", "TCP_IP_PORT=65536 " + port, {}},
        {"MS_SQL=0\nTCP_IP_PORT=port\n", "TCP_IP_PORT=port " + port, {}},
        {kBase + "PhoneHandsetOn=2\n", "PhoneHandsetOn=2 is not 0 or 1", {}},
        {kBase + "FlashTime=99\n", "FlashTime=99 is not a flash time from 100 to 990 ms",
         "Недопустимое значение ключа \"FlashTime\": \"99\", допустимо: Flash-пауза от 100 до 990 "
         "мс"},
        {kBase + "FlashTime=991\n", "FlashTime=991 is not a flash time from 100 to 990 ms", {}},
        {kBase + "Win_NT_Authorize=yes\n", "Win_NT_Authorize=yes is not 0 or 1", {}},
        {kBase + "ADO_Connect_TimeOut=-1\n",
         "ADO_Connect_TimeOut=-1 is not a connect time-out from 0 to 600000 ms",
         {}},
        {kBase + "ADO_Connect_TimeOut=600001\n",
         "ADO_Connect_TimeOut=600001 is not a connect time-out from 0 to 600000 ms",
         {}},
        {kBase + "ADO_Server_SQL_Name=" + QByteArray(101, 's') + "\n",
         "ADO_Server_SQL_Name has 101 characters; it must have at most 100",
         "Недопустимое значение ключа \"ADO_Server_SQL_Name\": 101 символов, допустимо не "
         "более 100"},
        {kOnServer + "ADO_Server_SQL_Name=\n",
         "ADO_Server_SQL_Name is empty; it must be given when MS_SQL is 1",
         "Недопустимое значение ключа \"ADO_Server_SQL_Name\": пустое значение при MS_SQL = 1"},
        {kOnServer + "ADO_SQL_DB_Name=\" \"\n",
         "ADO_SQL_DB_Name is empty; it must be given when MS_SQL is 1",
         {}},
        {kBase + "ADO_SQL_DB_Name=" + QByteArray(51, 'd') + "\n",
         "ADO_SQL_DB_Name has 51 characters; it must have at most 50",
         {}},
        {kBase + "ADO_SQL_DB_Name=\"db]; drop database x\"\n",
         "ADO_SQL_DB_Name=db]; drop database x is not a plain name (Latin letters, digits and "
         "\"_\", not beginning with a digit)",
         {}},
        {kOnServer + "ADO_Login=\n",
         "ADO_Login is empty; it must be given when MS_SQL is 1 and Win_NT_Authorize is 0",
         {}},
        {kBase + "ADO_Login=" + QByteArray(21, 'l') + "\n",
         "ADO_Login has 21 characters; it must have at most 20",
         {}},
        {kOnServer + "ADO_Password=\n",
         "ADO_Password is empty; it must be given when MS_SQL is 1 and Win_NT_Authorize is 0",
         {}},
        // The password itself is shown nowhere.
        {kBase + "ADO_Password=Secret-Password-Of-21\n",
         "ADO_Password has 21 characters; it must have at most 20",
         "Недопустимое значение ключа \"ADO_Password\": 21 символов, допустимо не более 20"},
        // Anyone who reaches the port would log in as TULPO without a password.
        {kBase + "TULPO_Password=\n",
         "TULPO_Password is empty; it is the password of the built-in login TULPO (without the "
         "line it is \"tulpo\")",
         "Недопустимое значение ключа \"TULPO_Password\": пустой пароль встроенного пользователя "
         "TULPO"},
        {kBase + "TULPO_Password=   \n",
         "TULPO_Password is empty; it is the password of the built-in login TULPO (without the "
         "line it is \"tulpo\")",
         {}},
        {kBase + "TULPO_Password=" + QByteArray(21, 't') + "\n",
         "TULPO_Password has 21 characters; it must have at most 20",
         {}},
    };
    // ASSERT ends the test at the first case without a fault, since the lines after it dereference
    // checked.fault.
    for (const Case& c : cases) {
        const Checked checked = check(c.ini);
        ASSERT_TRUE(checked.fault) << c.ini.toStdString();
        EXPECT_EQ(checked.fault->operatorLine("F").toStdString(), ("F: " + c.line).toStdString());
        if (!c.logged.isEmpty()) {
            EXPECT_EQ(checked.fault->logMessage().toStdString(), c.logged.toStdString());
        }
    }
}

TEST(StartSettings, AFileThatIsNoSettingsIsTheFirstFault) {
    const Checked c = check("MS_SQL=0\nTCP_IP_PORT=21234\nFlashTime\n");
    ASSERT_TRUE(c.fault);
    EXPECT_EQ(c.fault->operatorLine("F").toStdString(),
              "F: line 4 is neither NAME=VALUE, a comment (\";\" or \"#\") nor a [section]");
    EXPECT_EQ(c.fault->logMessage().toStdString(),
              "Файл настроек SecretaryVelmor.ini: строка 4 - не ИМЯ=ЗНАЧЕНИЕ, не комментарий и не "
              "[раздел]");
}

// A line the service reads nothing from is named, with its line, for the operator and the
// log: a misspelt name, a name with a character that is no plain one (a byte-order mark where
// a second file was joined to the first), a value under another section, and a value whose
// name a later line gives again. A name in another case is no such line.
TEST(StartSettings, ALineTheServiceReadsNothingFromIsNamed) {
    const Checked read = check(
        "MS_SQL=0\ntcp_ip_port=21234\nFLASHTIME=200\nflashtime=300\nTULPO_Pasword=secret\n"
        "TULPO_Password\xC2\xA0=secret\n\xEF\xBB\xBFMS_SQL=1\n; FlashTme=1 in a comment\n"
        "[Other]\nFlashTime=500\n");
    ASSERT_FALSE(read.fault) << read.fault->problem.toStdString();
    EXPECT_FALSE(read.values.msSql);
    EXPECT_EQ(read.values.port, 21234);
    EXPECT_EQ(read.values.flashTime, 300);
    const auto& ignored = read.ignored;
    const std::vector<std::pair<std::string, std::string>> said = {
        {"F line 4: FLASHTIME is given again on line 5, which counts; the line is ignored",
         "Файл настроек SecretaryVelmor.ini, строка 4: \"FLASHTIME\" задан ещё раз в строке 5, "
         "действует она; строка не учитывается"},
        {"F line 6: TULPO_Pasword is no setting of the service; the line is ignored",
         "Файл настроек SecretaryVelmor.ini, строка 6: \"TULPO_Pasword\" - не параметр службы; "
         "строка не учитывается"},
        {"F line 7: TULPO_Password<U+00A0> is no setting of the service; the line is ignored",
         "Файл настроек SecretaryVelmor.ini, строка 7: \"TULPO_Password<U+00A0>\" - не параметр "
         "службы; строка не учитывается"},
        {"F line 8: <U+FEFF>MS_SQL is no setting of the service; the line is ignored",
         "Файл настроек SecretaryVelmor.ini, строка 8: \"<U+FEFF>MS_SQL\" - не параметр службы; "
         "строка не учитывается"},
        {"F line 11: FlashTime is under [Other], where the service reads nothing; the line is "
         "ignored",
         "Файл настроек SecretaryVelmor.ini, строка 11: \"FlashTime\" в разделе [Other], служба "
         "его не читает; строка не учитывается"},
    };
    // The sizes are compared first, so the indexed loop never reads past ignored. The lines are
    // expected in file order.
    ASSERT_EQ(ignored.size(), said.size());
    for (size_t i = 0; i < said.size(); ++i) {
        EXPECT_EQ(ignored[i].operatorLine("F").toStdString(), said[i].first);
        EXPECT_EQ(ignored[i].logMessage().toStdString(), said[i].second);
    }
}

// Every value start-up reads is a setting: none of its lines is said to be ignored.
TEST(StartSettings, EveryNameStartUpReadsIsASetting) {
    // Every name read asks for is recorded; repeats are dropped below, so a name asked twice
    // counts once.
    QStringList asked;
    const auto lookup = [&asked](const QString& name) -> std::optional<QString> {
        asked << name;
        // kOnServer's values plus a nonblank TULPO_Password, so read meets no fault and goes on
        // through all of its values. The lookup answers from the first line that starts with
        // NAME=; for example, "ADO_Login" gives "sa".
        const QString onServer = QString::fromLatin1(kOnServer) + "TULPO_Password=x\n";
        for (const QString& line : onServer.split('\n')) {
            if (line.startsWith(name + '=')) {
                return line.mid(name.size() + 1);
            }
        }
        return std::nullopt;
    };
    startsettings::Values values;
    ASSERT_FALSE(startsettings::read(lookup, &values));
    asked.removeDuplicates();
    for (const QString& name : asked) {
        EXPECT_TRUE(startsettings::settingNames().contains(name)) << name.toStdString();
    }
    // With the loop above, the equal count shows that asked and settingNames hold the same names,
    // as long as settingNames lists each name once.
    EXPECT_EQ(asked.size(), startsettings::settingNames().size());
}
