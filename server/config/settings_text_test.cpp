#include "config/settings_text.h"

#include <gtest/gtest.h>

using settingsfile::Problem;
using settingsfile::SettingsText;

namespace {

SettingsText parsed(const QByteArray& bytes) {
    Problem problem;
    std::optional<SettingsText> text = SettingsText::parse(bytes, &problem);
    EXPECT_TRUE(text) << problem.text.toStdString();
    return text ? *text : *SettingsText::parse({}, &problem);
}

}  // namespace

TEST(SettingsText, OnlyTheServicesPartCountsAndTheLastLineOfANameWins) {
    const SettingsText text = parsed(
        "MS_SQL=1\n"
        "  ; a comment with TCP_IP_PORT=1\n"
        "# another FlashTime=5\n"
        "\n"
        " TCP_IP_PORT = 21234\n"
        "[Other]\n"
        "FlashTime=500\n"
        "[general]\n"
        "MS_SQL=0\n");
    EXPECT_EQ(text.value("MS_SQL"), QString("0"));
    EXPECT_EQ(text.value("TCP_IP_PORT"), QString(" 21234"));  // the blank after "=" is its own
    EXPECT_EQ(text.value("FlashTime"), std::nullopt);
    EXPECT_EQ(text.value("ms_sql"), std::nullopt);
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
    };
    for (const auto& [bytes, said] : cases) {
        Problem problem;
        EXPECT_FALSE(SettingsText::parse(bytes, &problem)) << bytes.toHex().toStdString();
        EXPECT_EQ(problem.text.toStdString(), said.toStdString());
        EXPECT_FALSE(problem.textRu.isEmpty());
    }
}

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
    struct Case {
        const char* what;
        QByteArray before;
        std::vector<std::pair<QString, QString>> values;
        QByteArray after;
    };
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
        // The layout of older versions' save: a changed value in that writer's form, so that
        // the file's other values keep their meaning.
        {"the old save's layout keeps its form",
         "[General]\nADO_Password=\"a,b\"\nADO_Server_SQL_Name=db\\\\SQLEXPRESS\n",
         {{"ADO_Password", "c;d\\e"}, {"ADO_Login", "  sa"}},
         "[General]\nADO_Password=\"c;d\\\\e\"\nADO_Server_SQL_Name=db\\\\SQLEXPRESS\n"
         "ADO_Login=\"  sa\"\n"},
    };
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
    EXPECT_EQ(parsed(handWritten).withValues({{"ADO_Login", "a\r"}}), std::nullopt);
}
