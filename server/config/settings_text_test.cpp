/*
 * Tests SettingsText only through its public calls (parse, value, strays and withValues), each
 * against literal file bytes. The helper `parsed` reports a parse failure as a test failure but
 * lets the test go on. The cases cover which lines the service reads, which value lines come back
 * as strays, the problem an unreadable file gives, the exact bytes a save writes, and that values
 * in the old INI writer's form keep their meaning. Most save cases parse their output again and
 * check that each value reads back as given; qsettingsform::decode tells whether a text is in that
 * writer's form.
 */
#include "config/settings_text.h"

#include <gtest/gtest.h>

#include "settings/qsettings_form.h"

using settingsfile::Problem;
using settingsfile::SettingsText;

// Readable texts in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// On a failed parse, the EXPECT marks the test failed with the problem's text, and the text of an
// empty file is returned so the caller's checks still run. The "a new file" case shows that
// parsing no bytes succeeds.
SettingsText parsed(const QByteArray& bytes) {
    Problem problem;
    std::optional<SettingsText> text = SettingsText::parse(bytes, &problem);
    EXPECT_TRUE(text) << problem.text.toStdString();
    return text ? *text : *SettingsText::parse({}, &problem);
}

}  // namespace

// MS_SQL=1 comes first, and ms_sql=0 comes later under [general], which counts as the service's
// part whatever its case. The later line wins, so MS_SQL and Ms_Sql both give "0". The blanks
// around " TCP_IP_PORT " are dropped, names inside comments are never read, and FlashTime has no
// value because its only line stands under [Other].
TEST(SettingsText, OnlyTheServicesPartCountsAndTheLastLineOfANameWinsWhateverItsCase) {
    const SettingsText text = parsed(
        "MS_SQL=1\n"
        "  ; a comment with TCP_IP_PORT=1\n"
        "# another FlashTime=5\n"
        "\n"
        " TCP_IP_PORT = 21234\n"
        "phonehandseton=1\n"
        "[Other]\n"
        "FlashTime=500\n"
        "[general]\n"
        "ms_sql=0\n");
    EXPECT_EQ(text.value("MS_SQL"), QString("0"));
    EXPECT_EQ(text.value("Ms_Sql"), QString("0"));
    EXPECT_EQ(text.value("TCP_IP_PORT"), QString(" 21234"));  // the blank after "=" is its own
    EXPECT_EQ(text.value("PhoneHandsetOn"), QString("1"));
    EXPECT_EQ(text.value("FlashTime"), std::nullopt);
}

// The value lines the service reads nothing from, each with its line and section, and for a
// name given again the line that counts.
TEST(SettingsText, StraysAreTheValuesOfNoSettingThoseOfOtherSectionsAndOverriddenOnes) {
    const SettingsText text = parsed(
        "; TULPO_Pasword=x in a comment\n"
        "TULPO_Pasword=secret\n"
        "flashtime=500\n"
        "TULPO_Password\xC2\xA0=secret\n"
        "[Other]\n"
        "FlashTime=300\n"
        "[GENERAL]\n"
        "MS_SQL=0\n"
        "M\xD0\xA1_SQL=0\n"  // a Cyrillic "С"
        "FLASHTIME=200\n");
    const auto strays = text.strays({"MS_SQL", "FlashTime", "TULPO_Password"});
    struct Expected {
        int line;
        QString name;
        QString section;
        int countsOn = 0;
    };
    // Strays are expected in line order, and countsOn defaults to 0 where no later line overrides.
    const std::vector<Expected> expected = {{2, "TULPO_Pasword", ""},
                                            {3, "flashtime", "", 10},
                                            {4, QString("TULPO_Password") + QChar(0xA0), ""},
                                            {6, "FlashTime", "Other"},
                                            {9, QString("M") + QChar(0x0421) + "_SQL", ""}};
    ASSERT_EQ(strays.size(), expected.size());
    for (size_t i = 0; i < strays.size(); ++i) {
        EXPECT_EQ(strays[i].line, expected[i].line) << i;
        EXPECT_EQ(strays[i].name, expected[i].name) << i;
        EXPECT_EQ(strays[i].section, expected[i].section) << i;
        EXPECT_EQ(strays[i].countsOn, expected[i].countsOn) << i;
    }
}

TEST(SettingsText, AFileThatIsNoSettingsSaysWhatIsWrongWithIt) {
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("\xFF\xFE[\0G\0e\0n\0", 10),
         "is no UTF-8 text: it holds NUL bytes (UTF-16 text does); save it as UTF-8"},
        {"MS_SQL=0\nTCP_IP_PORT=\xCF\xE0\xF0\xEE\xEB\xFC\n", "line 2 is no UTF-8 text"},
        {"MS_SQL=0\n\x80\x81\x82\n", "line 2 is no UTF-8 text"},
        {"[General]\nMS_SQL 0\n",
         "line 2 is neither NAME=VALUE, a comment (\";\" or \"#\") nor a [section]"},
        {"=0\n", "line 1 is neither NAME=VALUE, a comment (\";\" or \"#\") nor a [section]"},
        // Two files joined: the second one's byte-order mark is part of its first line.
        {"MS_SQL=0\n\xEF\xBB\xBF; the second file\n",
         "line 2 is neither NAME=VALUE, a comment (\";\" or \"#\") nor a [section]: it starts "
         "with <U+FEFF>, a byte-order mark"},
    };
    for (const auto& [bytes, said] : cases) {
        Problem problem;
        // A rejected file must give a non-empty Russian text as well as the English one.
        EXPECT_FALSE(SettingsText::parse(bytes, &problem)) << bytes.toHex().toStdString();
        EXPECT_EQ(problem.text.toStdString(), said.toStdString());
        EXPECT_FALSE(problem.textRu.isEmpty());
    }
}

// In the first case TCP_IP_PORT is given " 21234", which equals what follows its "=", so that line
// stays and only MS_SQL=0 becomes MS_SQL=1. In the third case "TCP_IP_PORT = 21234" becomes
// "TCP_IP_PORT =8000", which keeps the name and the blank before "=". New names go in after
// MS_SQL=0, the service's last value before [Other], in the order given and with CR LF like the
// file's other lines.
TEST(SettingsText, ASaveChangesOnlyTheLinesOfTheValuesThatChange) {
    // Byte-order mark, CR LF, comments, blank lines, odd order and spacing, another section.
    const QByteArray handWritten =
        "\xEF\xBB\xBF; Настройки площадки\r\n"
        "TCP_IP_PORT = 21234\r\n"
        "\r\n"
        "# the database\r\n"
        "TULPO_Password=Abc;123\r\n"
        "MS_SQL=0\r\n"
        "[Other]\r\n"
        "FlashTime=1\r\n";
    // One save: the file's bytes before, the (name, value) pairs given to withValues, and the
    // exact bytes expected after.
    struct Case {
        const char* what;
        QByteArray before;
        std::vector<std::pair<QString, QString>> values;
        QByteArray after;
    };
    // In the old-save case, ADO_Server_SQL_Name holds a doubled backslash (the writer's form) and
    // is left alone. "c;d\e" and "  sa" read as themselves, so they are written raw. In the next
    // case the raw text "a,b" with its quotes, or a\\b, would decode to a different value. So
    // those are written in the writer's form: the quotes are escaped, and each backslash is
    // doubled to give a\\\\b.
    const std::vector<Case> cases = {
        {"one value changes",
         handWritten,
         {{"MS_SQL", "1"}, {"TCP_IP_PORT", " 21234"}},
         QByteArray(handWritten).replace("MS_SQL=0", "MS_SQL=1")},
        {"a value that does not change keeps its line as written",
         handWritten,
         {{"TCP_IP_PORT", " 21234"}, {"TULPO_Password", "Abc;123"}},
         handWritten},
        {"a changed value is written as it is, after the name and its blanks",
         handWritten,
         {{"TCP_IP_PORT", "8000"}},
         QByteArray(handWritten).replace("= 21234", "=8000")},
        {"new values follow the service's last value, with the file's line end",
         handWritten,
         {{"FlashTime", "300"}, {"ADO_Login", "sa,1"}},
         QByteArray(handWritten)
             .replace("MS_SQL=0\r\n", "MS_SQL=0\r\nFlashTime=300\r\nADO_Login=sa,1\r\n")},
        {"a last line without its end gets one",
         "; settings\nMS_SQL=0",
         {{"FlashTime", "300"}},
         "; settings\nMS_SQL=0\nFlashTime=300\n"},
        {"a file of comments only gets its values at the end",
         "; settings\n",
         {{"MS_SQL", "0"}},
         "; settings\nMS_SQL=0\n"},
        {"a [General] without values gets them after it",
         "[General]\n[Other]\nx=1\n",
         {{"MS_SQL", "0"}},
         "[General]\nMS_SQL=0\n[Other]\nx=1\n"},
        {"a value given twice: its last line",
         "MS_SQL=0\nMS_SQL=0\n",
         {{"MS_SQL", "1"}},
         "MS_SQL=0\nMS_SQL=1\n"},
        {"a new file", "", {{"MS_SQL", "0"}}, "MS_SQL=0\n"},
        // A file older versions' save wrote: its values in that writer's form keep their
        // meaning, and a changed value is written as it is, which reads as itself.
        {"a file of the old save",
         "[General]\nADO_Password=\"a,b\"\nADO_Server_SQL_Name=db\\\\SQLEXPRESS\n",
         {{"ADO_Password", "c;d\\e"}, {"ADO_Login", "  sa"}},
         "[General]\nADO_Password=c;d\\e\nADO_Server_SQL_Name=db\\\\SQLEXPRESS\n"
         "ADO_Login=  sa\n"},
        {"a value that as it is would read as another is written in the writer's form",
         handWritten,
         {{"TULPO_Password", "\"a,b\""}, {"ADO_Login", "a\\\\b"}},
         QByteArray(handWritten)
             .replace("=Abc;123", "=\"\\\"a,b\\\"\"")
             .replace("MS_SQL=0\r\n", "MS_SQL=0\r\nADO_Login=a\\\\\\\\b\r\n")},
        // A name is found whatever its case: its own line changes, and keeps its spelling.
        {"a lower-case name's line is changed in place",
         "flashtime=500\nms_sql=0\n",
         {{"FlashTime", "300"}, {"MS_SQL", "0"}},
         "flashtime=300\nms_sql=0\n"},
        {"of a name given twice in two cases, the last line",
         "FlashTime=100\nFLASHTIME=500\n",
         {{"FlashTime", "300"}},
         "FlashTime=100\nFLASHTIME=300\n"},
    };
    // Each case's output is parsed again. Every given value must read back exactly, and
    // ADO_Server_SQL_Name must keep the meaning it had before the save, whether it was absent, raw
    // or in the writer's form.
    for (const Case& c : cases) {
        const SettingsText text = parsed(c.before);
        const auto after = text.withValues(c.values);
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->toStdString(), c.after.toStdString()) << c.what;
        const SettingsText again = parsed(*after);
        for (const auto& [name, value] : c.values) {
            EXPECT_EQ(again.value(name), value) << c.what << ": " << name.toStdString();
        }
        EXPECT_EQ(again.value("ADO_Server_SQL_Name"), text.value("ADO_Server_SQL_Name")) << c.what;
    }
    // No line carries a line break.
    EXPECT_EQ(parsed(handWritten).withValues({{"ADO_Login", "a\nMS_SQL=1"}}), std::nullopt);
    // A line ends at LF or CR LF, so "a\r" followed by the line's "\n" would read back as "a". A
    // trailing CR is therefore refused like an LF.
    EXPECT_EQ(parsed(handWritten).withValues({{"ADO_Login", "a\r"}}), std::nullopt);
}

// Whatever else an administrator edits in the file, each line keeps its meaning: a value in
// the form of older versions' save is read in that meaning, any other as written.
TEST(SettingsText, ALinesMeaningDependsOnThatLineAlone) {
    // The expected meanings are: the quoted "a,b" reads as a,b, the doubled backslash as one, \"
    // as a quote and @@db as @db. A single backslash, an unquoted comma and the quoted "abc" are
    // not in the writer's form, so they read exactly as written, quotes included.
    const QByteArray saved =
        "[General]\n"
        "TULPO_Password=\"a,b\"\n"
        "ADO_Server_SQL_Name=dbhost\\\\SQLEXPRESS\n"
        "ADO_Login=\" sa\"\n"
        "ADO_Password=x\\\"y\n"
        "ADO_SQL_DB_Name=@@db\n"
        "FlashTime=dbhost\\SQLEXPRESS\n"
        "MS_SQL=\"abc\"\n"
        "TCP_IP_PORT=a,b\n";
    const std::vector<std::pair<const char*, QString>> meant = {
        {"TULPO_Password", "a,b"},  {"ADO_Server_SQL_Name", "dbhost\\SQLEXPRESS"},
        {"ADO_Login", " sa"},       {"ADO_Password", "x\"y"},
        {"ADO_SQL_DB_Name", "@db"}, {"FlashTime", "dbhost\\SQLEXPRESS"},
        {"MS_SQL", "\"abc\""},      {"TCP_IP_PORT", "a,b"},
    };
    // Each edit touches only other lines, line ends or the header. Dropping [General] keeps the
    // values in the service's part, because they then stand before any header, and chopping the
    // last "\n" leaves the last value whole.
    const std::vector<std::pair<const char*, QByteArray>> edits = {
        {"as saved", saved},
        {"a comment added", "; edited by hand\n" + saved},
        {"a comment at the end", saved + "# the end\n"},
        {"a blank line at the end", saved + "\n"},
        {"a blank line between values", QByteArray(saved).replace("ADO_Login", "\nADO_Login")},
        {"CR LF", QByteArray(saved).replace("\n", "\r\n")},
        {"a byte-order mark", "\xEF\xBB\xBF" + saved},
        {"the section in lower case", QByteArray(saved).replace("[General]", "[general]")},
        {"no section header", QByteArray(saved).replace("[General]\n", "")},
        {"another section after it", saved + "[Other]\nx=1\n"},
        {"the last line without its end", saved.chopped(1)},
    };
    for (const auto& [what, bytes] : edits) {
        const SettingsText text = parsed(bytes);
        for (const auto& [name, value] : meant) {
            EXPECT_EQ(text.value(name), value) << what << ": " << name;
        }
    }
}

// Only the file's first three bytes can be its byte-order mark: a U+FEFF anywhere else (the
// start of a second file joined to the first, the start of a value) is read as written, and a
// save keeps it.
TEST(SettingsText, AByteOrderMarkInsideTheFileIsPartOfItsLine) {
    // U+FEFF as a one-character string, used to build the expected values.
    const QString mark(QChar(0xFEFF));
    struct Case {
        const char* what;
        QByteArray bytes;
        QString name;
        std::optional<QString> value;
        std::vector<int> strays;  // lines
    };
    const std::vector<Case> cases = {
        {"the file's own mark", "\xEF\xBB\xBFMS_SQL=0\n", "MS_SQL", "0", {}},
        {"a second file joined after the first",
         "MS_SQL=0\n\xEF\xBB\xBFMS_SQL=1\n",
         "MS_SQL",
         "0",
         {2}},
        {"a value that starts with one",
         "ADO_Password=\xEF\xBB\xBFpw\n",
         "ADO_Password",
         mark + "pw",
         {}},
        {"a value in the old save's form that starts with one",
         "ADO_Password=\"\xEF\xBB\xBF"
         "a,b\"\n",
         "ADO_Password",
         mark + "a,b",
         {}},
        {"a value that is only one", "ADO_Login=\xEF\xBB\xBF\n", "ADO_Login", mark, {}},
    };
    for (const Case& c : cases) {
        const SettingsText text = parsed(c.bytes);
        EXPECT_EQ(text.value(c.name), c.value) << c.what;
        std::vector<int> strays;
        for (const auto& stray : text.strays({"MS_SQL", "ADO_Password", "ADO_Login"})) {
            strays.push_back(stray.line);
        }
        EXPECT_EQ(strays, c.strays) << c.what;
        // A save of another value keeps every byte of these lines.
        const auto saved = text.withValues({{"FlashTime", "300"}});
        ASSERT_TRUE(saved) << c.what;
        EXPECT_TRUE(saved->startsWith(c.bytes)) << c.what;
        EXPECT_EQ(parsed(*saved).value(c.name), c.value) << c.what;
    }
    // A value starting with U+FEFF reads as itself, so it is written raw as its UTF-8 bytes.
    EXPECT_EQ(parsed("ADO_Password=x\n").withValues({{"ADO_Password", mark + "pw"}}),
              QByteArray("ADO_Password=\xEF\xBB\xBFpw\n"));
    EXPECT_EQ(qsettingsform::decode("\"\xEF\xBB\xBF"
                                    "a,b\""),
              mark + "a,b");
}

// Every text the settings page can send, written into each kind of file, reads back as it
// was sent; one that reads as itself is written as it is.
TEST(SettingsText, EveryValueASaveWritesReadsBackAsSaved) {
    // Each value has something a reader might take as syntax: commas, semicolons, "=", comment
    // signs, "@", backslashes, quotes, or blanks at either end. Several of them are exactly in the
    // writer's form, so they would decode to another text if written raw.
    const QStringList values = {
        "plain",
        "Secret,Word7",
        "Abc;123",
        "a=b",
        "  lead",
        "trail ",
        " both ",
        "dbhost\\SQLEXPRESS",
        "dbhost\\\\SQLEXPRESS",
        "\\",
        "a\\",
        "\\\\",
        "x\"y",
        "\"quoted\"",
        "\"a,b\"",
        "\"",
        "\"\"",
        "\" x\"",
        "\\\"",
        "a,b\\c\"d",
        "@home",
        "@@twice",
        "@",
        "@@",
        "#hash",
        ";semi",
        "=",
        "Пароль, да",
        "",
        "127.0.0.1,1433",
    };
    // An empty file, an old save with ADO_Login in the writer's form, and a hand-written file with
    // a byte-order mark, CR LF and blanks around ADO_Login's name.
    const QByteArray files[] = {
        "",
        "[General]\nADO_Login=\"old,one\"\nMS_SQL=0\n",
        "\xEF\xBB\xBF; by hand\r\nADO_Login = x\r\nMS_SQL=0\r\n",
    };
    for (const QByteArray& file : files) {
        for (const QString& value : values) {
            // ADO_Login replaces an existing line in two of the files, while ADO_Password always
            // gets a new line.
            const auto after =
                parsed(file).withValues({{"ADO_Login", value}, {"ADO_Password", value}});
            ASSERT_TRUE(after);
            const SettingsText text = parsed(*after);
            EXPECT_EQ(text.value("ADO_Login"), value) << value.toStdString();
            EXPECT_EQ(text.value("ADO_Password"), value) << value.toStdString();
            // The save must leave the other values' meaning unchanged.
            EXPECT_EQ(text.value("MS_SQL"), parsed(file).value("MS_SQL")) << value.toStdString();
            // When decode gives nothing, the value is not in the writer's form and must be written
            // raw. The check uses ADO_Password, whose new line is always "ADO_Password=" with no
            // blanks, ended by LF or CR LF like the file.
            if (!qsettingsform::decode(value.toUtf8())) {
                const QByteArray line = "ADO_Password=" + value.toUtf8();
                EXPECT_TRUE(after->contains(line + '\n') || after->contains(line + "\r\n"))
                    << value.toStdString() << ": " << after->toStdString();
            }
        }
    }
}
