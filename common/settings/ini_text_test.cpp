#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// How Qt's reader reads `bytes`: each name with its value. The file gets a name of its own,
// which QSettings has not read before (it keeps what it read of a file by the file's name).
QVariantMap readByQt(const QByteArray& bytes) {
    static QTemporaryDir dir;
    static int files = 0;
    const QString path = dir.filePath(QStringLiteral("read-%1.ini").arg(++files));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const QSettings s(path, QSettings::IniFormat);
    QVariantMap values;
    for (const QString& name : s.allKeys()) {
        values.insert(name, s.value(name));
    }
    return values;
}

}  // namespace

// A save changes the line that counts for each value it sets, or adds one where Qt's reader
// takes it for the [General] section, and keeps every other byte.
TEST(IniText, ASaveChangesOnlyTheLinesOfItsValues) {
    struct Case {
        const char* what;
        QByteArray before;
        std::vector<std::pair<QString, QByteArray>> values;
        QByteArray after;
    };
    const std::vector<Case> cases = {
        {"a value that changes keeps its line's place",
         "[General]\nLast_Port=21234\nLast_Login=TULPO\n",
         {{"Last_Port", "4000"}},
         "[General]\nLast_Port=4000\nLast_Login=TULPO\n"},
        {"the other program's values, comments, another section and CR LF stay",
         "\xEF\xBB\xBF; by hand\r\n[General]\r\nSonaletLast_Width=800\r\nLast_Port=1\r\n"
         "[Other]\r\nLast_Port=2\r\n",
         {{"Last_Port", "3"}},
         "\xEF\xBB\xBF; by hand\r\n[General]\r\nSonaletLast_Width=800\r\nLast_Port=3\r\n"
         "[Other]\r\nLast_Port=2\r\n"},
        {"a new value follows the section's last value",
         "[General]\nA=1\n\n[Other]\nB=2\n",
         {{"C", "3"}},
         "[General]\nA=1\nC=3\n\n[Other]\nB=2\n"},
        {"a new file", "", {{"Last_Port", "5"}}, "[General]\nLast_Port=5\n"},
        {"a file without [General] gets it at the start",
         "[Other]\nX=1\n",
         {{"A", "1"}},
         "[General]\nA=1\n[Other]\nX=1\n"},
        {"a mark stays first", "\xEF\xBB\xBF", {{"A", "1"}}, "\xEF\xBB\xBF[General]\nA=1\n"},
        {"values before any header are [General]'s",
         "A=1\n[Other]\nX=1\n",
         {{"A", "2"}, {"B", "3"}},
         "A=2\nB=3\n[Other]\nX=1\n"},
        {"a [General] without values gets them after its header",
         "[General]\n[Other]\nX=1\n",
         {{"A", "1"}},
         "[General]\nA=1\n[Other]\nX=1\n"},
        {"of a name given twice in two [General] sections, the last line",
         "[General]\nA=1\n[other]\nA=5\n[ general ]\nA=2\n",
         {{"A", "3"}},
         "[General]\nA=1\n[other]\nA=5\n[ general ]\nA=3\n"},
        {"a name in another case is another value",
         "[General]\nlast_port=1\n",
         {{"Last_Port", "2"}},
         "[General]\nlast_port=1\nLast_Port=2\n"},
        {"the blanks around a name stay",
         "[General]\n  Last_Port = 1\n",
         {{"Last_Port", "2"}},
         "[General]\n  Last_Port =2\n"},
        {"a comment that looks like a value is none",
         "[General]\n;A=1\n",
         {{"A", "2"}},
         "[General]\nA=2\n;A=1\n"},
        {"a last line without its end gets one",
         "[General]\nA=1",
         {{"B", "2"}},
         "[General]\nA=1\nB=2\n"},
        {"a value that does not change keeps its bytes",
         "[General]\nA=1\n",
         {{"A", "1"}},
         "[General]\nA=1\n"},
        // A value may go on in the lines after its own (a backslash before the line's end, or
        // a line's end inside quotes): they are its value, never a name or a header.
        {"a value that goes on in the next lines becomes one line",
         "[General]\r\nA=iva\\\r\nnov=x\\\r\n  more\r\nB=1\r\n",
         {{"A", "2"}},
         "[General]\r\nA=2\r\nB=1\r\n"},
        {"a line a value goes on into is no name of its own",
         "[General]\nA=x\\\nB=1\n",
         {{"B", "2"}},
         "[General]\nA=x\\\nB=1\nB=2\n"},
        {"a line a value goes on into is no header",
         "[General]\nA=x\\\n[Other]\nB=1\n",
         {{"B", "2"}},
         "[General]\nA=x\\\n[Other]\nB=2\n"},
        {"a new value follows the last line of the section's last value",
         "[General]\nA=x\\\ny\n[Other]\nX=1\n",
         {{"C", "3"}},
         "[General]\nA=x\\\ny\nC=3\n[Other]\nX=1\n"},
        {"a line's end inside quotes goes on too",
         "[General]\nA=\"x\nB=1\"\nC=1\n",
         {{"B", "2"}},
         "[General]\nA=\"x\nB=1\"\nC=1\nB=2\n"},
        {"a new value comes before a last value that would go on into it",
         "[General]\nA=x\\",
         {{"B", "2"}},
         "[General]\nB=2\nA=x\\"},
        {"a backslash that a backslash takes as it is goes on into nothing",
         "[General]\nA=x\\\\\nB=1\n",
         {{"B", "2"}},
         "[General]\nA=x\\\\\nB=2\n"},
        {"a backslash in a comment goes on into nothing",
         "[General]\n; by hand\\\nA=1 ; old\\\nB=1\n",
         {{"B", "2"}},
         "[General]\n; by hand\\\nA=1 ; old\\\nB=2\n"},
    };
    for (const Case& c : cases) {
        const QByteArray after = initext::withValues(c.before, c.values);
        EXPECT_EQ(after.toStdString(), c.after.toStdString()) << c.what;
        const QVariantMap read = readByQt(after);
        for (const auto& [name, text] : c.values) {
            EXPECT_EQ(read.value(name).toString(), QString::fromUtf8(text)) << c.what;
        }
        // What Qt read of the file before, but for these values, it reads the same.
        QVariantMap others = readByQt(c.before);
        for (const auto& [name, text] : c.values) {
            others.remove(name);
        }
        for (auto it = others.cbegin(); it != others.cend(); ++it) {
            EXPECT_EQ(read.value(it.key()), it.value()) << c.what << ": " << it.key().toStdString();
        }
        // And nothing more.
        for (const auto& [name, text] : c.values) {
            others.insert(name, QString::fromUtf8(text));
        }
        EXPECT_EQ(read.keys(), others.keys()) << c.what;
    }
}

// Each kind of value the programs save reads back through Qt's reader as it was set: a text
// never as a list or as one of the writer's typed values.
TEST(IniText, EveryValueReadsBackThroughQtAsSet) {
    const std::vector<QVariant> values = {
        true,
        false,
        0,
        -5,
        65535,
        qlonglong(1) << 40,
        46000.5,
        45123.123456789,
        QString(),
        QStringLiteral("IVANOV"),
        QStringLiteral("Линия 2, вход"),
        QStringLiteral("a;b=c"),
        QStringLiteral("  lead"),
        QStringLiteral("trail "),
        QStringLiteral("dbhost\\SQLEXPRESS"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("@Invalid()"),
        QStringLiteral("@@twice"),
        QStringLiteral("#hash"),
        QStringLiteral("10.0.0.5"),
    };
    for (const QVariant& value : values) {
        QString why;
        const auto text = initext::stored(value, &why);
        ASSERT_TRUE(text) << value.toString().toStdString() << ": " << why.toStdString();
        const QVariant read = readByQt(initext::withValues({}, {{"V", *text}})).value("V");
        ASSERT_EQ(read.typeId(), QMetaType::QString) << value.toString().toStdString();
        if (value.typeId() == QMetaType::Bool) {
            EXPECT_EQ(read.toBool(), value.toBool());
        } else if (value.typeId() == QMetaType::Double) {
            EXPECT_EQ(read.toDouble(), value.toDouble());
        } else {
            EXPECT_EQ(read.toString(), value.toString());
        }
    }
    // A line break would end the line, and a list or a rectangle has no line of this form.
    for (const QVariant& none : {QVariant(QStringLiteral("a\nb")), QVariant(QStringLiteral("a\tb")),
                                 QVariant(QStringList{"a", "b"}), QVariant(QRect(1, 2, 3, 4))}) {
        QString why;
        EXPECT_FALSE(initext::stored(none, &why)) << none.toString().toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
}
