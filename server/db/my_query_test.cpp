/*
 * Tests TMyQuery against the LocalDbTest fixture's database. Each test passes a statement to the
 * fixture's run, binds named parameters in a callback, and then reads q_'s data set or its forward
 * row. The tests cover how each value type binds and reads back, and that parameter names match
 * without regard to case. They also cover readings in the hours the clock changes, the Failed and
 * LostConnection flags with their service log entries, statement forms both backends accept, and
 * which QSqlError counts as a lost connection. The calls that pass false as run's third argument
 * are the inserts and updates, which return no rows.
 */
#include "db/my_query.h"

#include "db/db_test_fixture.h"
#include "db/sql_text.h"
#include "time/zone_test_util.h"

namespace {

using QueryTest = LocalDbTest;

TEST_F(QueryTest, ParametersOfEachTypeRoundTrip) {
    // The length is given explicitly, so all nine bytes are kept rather than stopping at the first
    // zero byte.
    QByteArray blob("\x00\x01\xff\x80 tail", 9);
    ASSERT_TRUE(run(
        "insert into programs (name, notice, IsExclusive, OutputOn, DTFMDetectOn, WaitMessage, "
        "PlayOverlap, DialTone) values (:prmStr, :prmStr2, :prmBool, :prmBool2, :prmBool3, "
        ":prmInt2, :prmInt3, :prmBool4)",
        [](TMyQuery& q) {
            q.ParamByName("prmStr").SetValue(QStringLiteral("Приветствие"));
            q.ParamByName("prmStr2").SetValue(QVariant());
            // The upper-case spelling still binds :prmBool, because parameter lookup ignores case.
            q.ParamByName("PRMBOOL").SetValue(true);
            q.ParamByName("prmBool2").SetValue(false);
            q.ParamByName("prmBool3").SetValue(true);
            q.ParamByName("prmInt2").SetValue(-7);
            // The largest int32 value, to show an integer column keeps all 32 bits.
            q.ParamByName("prmInt3").SetValue(2147483647);
            q.ParamByName("prmBool4").SetValue(false);
        },
        false));
    ASSERT_TRUE(run(
        "update programs set commands=:prmVarBytes where name=:prmStr",
        [&](TMyQuery& q) {
            q.ParamByName("prmVarBytes").LoadFromStream(blob);
            q.ParamByName("prmStr").SetValue(QStringLiteral("Приветствие"));
        },
        false));

    ASSERT_TRUE(run("select * from programs"));
    TMyDataSet& ds = q_.DataSet();
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), QStringLiteral("Приветствие"));
    EXPECT_TRUE(ds.FieldByName("notice").IsNull());
    EXPECT_EQ(ds.FieldByName("IsExclusive").AsString(), "true");
    EXPECT_EQ(ds.FieldByName("OutputOn").AsString(), "false");
    EXPECT_TRUE(ds.FieldByName("DTFMDetectOn").AsBoolean());
    EXPECT_FALSE(ds.FieldByName("DialTone").AsBoolean());
    EXPECT_EQ(ds.FieldByName("WaitMessage").AsInteger(), -7);
    EXPECT_EQ(ds.FieldByName("PlayOverlap").AsInteger(), 2147483647);
    // The blob bound through LoadFromStream comes back byte for byte equal.
    EXPECT_EQ(ds.FieldByName("commands").AsBytes(), blob);
    // Columns the insert never set read as null.
    EXPECT_TRUE(ds.FieldByName("links").IsNull());
    // An unknown field name gives a null field rather than failing.
    EXPECT_TRUE(ds.FieldByName("no such field").IsNull());

    // Booleans compare as the literals 'true' and 'false'.
    ASSERT_TRUE(run("select code from programs where IsExclusive = 'true' and OutputOn='false'"));
    EXPECT_EQ(q_.DataSet().RecordCount(), 1);
}

// Rows are stored at 10:00, 11:00, 12:00 and 13:00. The range 11:00 to 12:00 keeps "1" and "2",
// inclusive at both ends and in time order.
TEST_F(QueryTest, DateTimesBindByNameWithoutRegardToCaseAndCompareInTimeOrder) {
    const QDateTime t0(QDate(2026, 2, 1), QTime(10, 0));
    for (int hour = 0; hour < 4; ++hour) {
        ASSERT_TRUE(run(
            "insert into eventlog (date_time, msgtypecode, msgcode, channelcode, msg, "
            "MsgWithCmd, \"message\") values (:prmDatetime1, 1, 2, 3, :prmStr, 0, null)",
            [&](TMyQuery& q) {
                // prmDateTime1 here fills the :prmDatetime1 placeholder, spelled with a different
                // case.
                q.ParamByName("prmDateTime1").SetValue(t0.addSecs(hour * 3600));
                q.ParamByName("prmStr").SetValue(QString::number(hour));
            },
            false));
    }
    // A TDateTime double binds as the same moment.
    ASSERT_TRUE(
        run("select msg, date_time from eventlog where date_time >= :prmDateTime1 and "
            "date_time <= :prmDATETIME2 order by date_time",
            [&](TMyQuery& q) {
                // The lower bound is given as a TDateTime double and the upper bound as a
                // QDateTime; both bind as the same moment type.
                q.ParamByName("prmdatetime1").SetValue(tdt::fromDateTime(t0.addSecs(3600)));
                q.ParamByName("prmDateTime2").SetValue(t0.addSecs(2 * 3600));
            }));
    TMyDataSet& ds = q_.DataSet();
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("msg").AsString(), "1");
    EXPECT_EQ(ds.FieldByName("date_time").AsDateTime(), t0.addSecs(3600));
    EXPECT_DOUBLE_EQ(ds.FieldByName("date_time").AsTDateTime(),
                     tdt::fromDateTime(t0.addSecs(3600)));
    ds.Next();
    EXPECT_EQ(ds.FieldByName("msg").AsString(), "2");
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.FieldByName("msg").IsNull());
    ds.First();
    EXPECT_EQ(ds.FieldByName("msg").AsString(), "1");
}

// With TZ=Europe/Berlin: a reading of the hour the clock skips in spring or shows twice in autumn
// is stored as it was given and read back the same, never as null; so is the reading of a local
// QDateTime that Qt finds missing from the clock, and of a moment in the repeated hour.
TEST_F(QueryTest, ReadingsOfTheChangedHoursAreStoredAsGiven) {
    // The scope sets the process time zone to Europe/Berlin for this test only, so the wall-clock
    // readings below fall in its change hours.
    const TimeZoneScope berlin("Europe/Berlin");
    const double skipped = tdt::fromWallClock(QDate(2026, 3, 29), QTime(2, 30));
    const double repeated = tdt::fromWallClock(QDate(2026, 10, 25), QTime(2, 30));
    struct Case {
        const char* name;
        QVariant value;
        const char* text;
        double reading;
    };
    const Case cases[] = {
        {"skipped reading", skipped, "2026-03-29 02:30:00.000", skipped},
        {"repeated reading", repeated, "2026-10-25 02:30:00.000", repeated},
        {"local time in the gap", QDateTime(QDate(2026, 3, 29), QTime(2, 30)),
         "2026-03-29 02:30:00.000", skipped},
        {"the second 02:30", QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC),
         "2026-10-25 02:30:00.000", repeated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run("select :prmDateTime1 as v",
                        [&](TMyQuery& q) { q.ParamByName("prmDateTime1").SetValue(c.value); }));
        const TMyField v = q_.DataSet().FieldByName("v");
        // The trailing output shows the actual text when the comparison fails.
        EXPECT_EQ(v.AsString(), c.text) << v.AsString().toStdString();
        EXPECT_EQ(v.AsTDateTime(), c.reading) << tdt::dateTimeText(v.AsTDateTime()).toStdString();
        EXPECT_EQ(v.AsDateTime(), tdt::toDateTime(c.reading));
    }
    // The skipped 02:30 converts to the QDateTime 03:00, the first valid local time after the gap.
    EXPECT_EQ(tdt::toDateTime(skipped), QDateTime(QDate(2026, 3, 29), QTime(3, 0)));
}

// A forward read takes integers, Booleans, date-times and texts straight from the row
// where SQLite holds them as such, and otherwise as Field() converts them: both ways
// give the same value, whatever SQLite holds.
TEST_F(QueryTest, ForwardFieldsReadStraightFromTheRowAgreeWithField) {
    // The values are SQL literals of every storage class: padded and empty text, null, small and
    // beyond-32-bit integers, a real, numeric-looking and non-numeric texts, date and date-time
    // texts before and after 1970, Boolean texts in two cases, '0', 1, a blob and a non-BMP
    // character.
    const char* const values[] = {"'  Привет  '", "''",
                                  "null",         "42",
                                  "-7",           "3000000000",
                                  "2.5",          "' 17 '",
                                  "'abc'",        "'2026-02-01 10:00:00.250'",
                                  "'2026-02-01'", "'1969-12-31 23:59:59.500'",
                                  "'true'",       "'TRUE'",
                                  "'0'",          "1",
                                  "x'41ff'",      "'😀'"};
    QStringList columns;
    for (const char* v : values) {
        columns << QString::fromUtf8(v);
    }
    // Close and ClearSQL come first, so the statement is built fresh on q_ without the fixture's
    // run.
    q_.Close();
    q_.ClearSQL();
    q_.AddSQL(QStringLiteral("select ") + columns.join(QStringLiteral(", ")));
    ASSERT_TRUE(q_.OpenForward());
    // A forward query exposes no row until the first Next.
    ASSERT_TRUE(q_.Next());
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        SCOPED_TRACE(columns[i].toStdString());
        // The typed readers (FieldText, FieldInteger, FieldBoolean, FieldTDateTime) must agree
        // with converting through Field for every column, whatever SQLite holds.
        EXPECT_EQ(q_.FieldText(i).toString(), q_.Field(i).AsString());
        EXPECT_EQ(q_.FieldInteger(i), q_.Field(i).AsInteger());
        EXPECT_EQ(q_.FieldBoolean(i), q_.Field(i).AsBoolean());
        EXPECT_EQ(q_.FieldTDateTime(i), q_.Field(i).AsTDateTime());
    }
    // The text keeps its leading and trailing spaces.
    EXPECT_EQ(q_.FieldText(0).toString(), QStringLiteral("  Привет  "));
    // Index -1 is out of range and yields an empty text and 0 rather than failing.
    EXPECT_TRUE(q_.FieldText(-1).isEmpty());
    EXPECT_EQ(q_.FieldInteger(-1), 0);
    EXPECT_FALSE(q_.Next());
    EXPECT_FALSE(q_.Failed());
}

TEST_F(QueryTest, FailingStatementSetsFailedLogsItAndTheNextOneClearsIt) {
    struct Case {
        bool open;
        const char* routine;
        const char* serverLabel;
    };
    // Open and ExecSQL are checked in turn; each logs its own routine name and its own label
    // before the server's message.
    for (const Case& c : {Case{true, "TMyQuery.Open", "\rСообщение сервера: "},
                          Case{false, "TMyQuery.ExecSQL", "\rСообщение: "}}) {
        QFile::remove(dir_.filePath("service.log"));
        q_.Close();
        q_.ClearSQL();
        q_.AddSQL("select * from");
        // A second AddSQL starts a new line; the logged query shows the lines joined by CR LF.
        q_.AddSQL("no_such_table");
        EXPECT_FALSE(c.open ? q_.Open() : q_.ExecSQL());
        EXPECT_TRUE(q_.Failed());
        EXPECT_FALSE(q_.LostConnection());
        const QString text = log();
        EXPECT_EQ(text.count("  Тип сообщения: Ошибка\r\n"), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("  Функция/процедура: ") + c.routine));
        EXPECT_TRUE(text.contains("  Вх. парамерты: Local SQL\r\n"));
        const QString expected =
            QStringLiteral(
                "Ошибка при выполнении запроса!\rЗапрос: \"select * from\r\nno_such_table\"") +
            QString::fromUtf8(c.serverLabel);
        EXPECT_TRUE(text.contains(expected)) << text.toStdString();
        EXPECT_TRUE(text.contains("no_such_table", Qt::CaseSensitive));

        // A following successful statement clears Failed. The rights table holds 17 rows in the
        // fixture's data.
        EXPECT_TRUE(run("select * from rights"));
        EXPECT_FALSE(q_.Failed());
        EXPECT_EQ(q_.DataSet().RecordCount(), 17);
    }
}

TEST_F(QueryTest, ConstraintViolationFailsWithoutThrowing) {
    EXPECT_FALSE(run(
        "insert into users (login, \"active\") values (:prmStr, :prmBool)",
        [](TMyQuery& q) {
            q.ParamByName("prmStr").SetValue(QStringLiteral("TULPO"));
            q.ParamByName("prmBool").SetValue(true);
        },
        false));
    EXPECT_TRUE(q_.Failed());
}

TEST_F(QueryTest, UpperCasesCyrillicAndRoleNamesAreUniqueWithoutRegardToCase) {
    ASSERT_TRUE(stores_.users.addRole(QStringLiteral("Операторы ёж")));
    ASSERT_TRUE(
        run("select name, upper(name) as up from roles where upper(name)=upper(:prmStr)",
            [](TMyQuery& q) { q.ParamByName("prmStr").SetValue(QStringLiteral("оПЕРАТОРЫ ЁЖ")); }));
    ASSERT_EQ(q_.DataSet().RecordCount(), 1);
    EXPECT_EQ(q_.DataSet().FieldByName("up").AsString(), QStringLiteral("ОПЕРАТОРЫ ЁЖ"));

    EXPECT_FALSE(stores_.users.addRole(QStringLiteral("операторы ёж")));
    EXPECT_TRUE(stores_.users.addRole(QStringLiteral("Операторы")));
}

TEST_F(QueryTest, RepeatedColumnNamesOfAJoinGetNumberedSuffixes) {
    ASSERT_TRUE(
        run("select * from roles a, rolelinkrights b, rights c where a.code=:prmInt and "
            "c.code=b.coderight and a.code=b.coderole order by c.code",
            [](TMyQuery& q) { q.ParamByName("prmInt").SetValue(1); }));
    TMyDataSet& ds = q_.DataSet();
    // Role 1 is linked to all 17 rights, one row per right.
    ASSERT_EQ(ds.RecordCount(), 17);
    EXPECT_EQ(ds.FieldByName("name").AsString(), QStringLiteral("Все права"));
    EXPECT_EQ(ds.FieldByName("coderight").AsInteger(), 1);
    // The second column called name gets the suffix _1, and the first keeps the bare name.
    EXPECT_EQ(ds.FieldByName("name_1").AsString(), QStringLiteral("Каналы: просмотр"));
    EXPECT_EQ(ds.FieldByName("code_1").AsInteger(), 1);
}

TEST_F(QueryTest, StatementFormsThatRunOnBothDatabases) {
    // Quoted reserved column names without their table in insert and update lists.
    ASSERT_TRUE(run(
        "insert into voicemail (usercode, date_time, filename, \"length\", "
        "abonentnumber, washear) values (:prmInt, :prmDateTime1, :prmStr, "
        ":prmDateTime2, :prmStr2, 'false')",
        [](TMyQuery& q) {
            q.ParamByName("prmInt").SetValue(1);
            q.ParamByName("prmDateTime1").SetValue(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
            q.ParamByName("prmStr").SetValue(QStringLiteral("msg1.wav"));
            // The length column holds a time as a date-time on the epoch day; only its time part,
            // 42 seconds, is checked.
            q.ParamByName("prmDateTime2").SetValue(QDateTime(tdt::epoch(), QTime(0, 0, 42)));
            q.ParamByName("prmStr2").SetValue(QStringLiteral("1234"));
        },
        false));
    ASSERT_TRUE(run(
        "update users set \"active\"=:prmBool where login=:prmStr6",
        [](TMyQuery& q) {
            q.ParamByName("prmBool").SetValue(false);
            q.ParamByName("prmStr6").SetValue(QStringLiteral("TULPO"));
        },
        false));
    ASSERT_TRUE(
        run("select a.*, b.login from voicemail a, users b where a.usercode=b.code and "
            "b.\"active\"='false' and a.\"length\" is not null"));
    ASSERT_EQ(q_.DataSet().RecordCount(), 1);
    EXPECT_EQ(q_.DataSet().FieldByName("length").AsDateTime().time(), QTime(0, 0, 42));

    // Trimmed texts joined with concat().
    ASSERT_TRUE(run(
        "insert into channellist (devicename, channelhardname, channelusername, "
        "secretaryactive, deviceactive, IsStartedByHand) values (:prmStr, :prmStr2, "
        ":prmStr3, 'false', 'true', 'false')",
        [](TMyQuery& q) {
            q.ParamByName("prmStr").SetValue(QStringLiteral("Плата 1  "));
            q.ParamByName("prmStr2").SetValue(QStringLiteral("K1 "));
            q.ParamByName("prmStr3").SetValue(QStringLiteral("Линия"));
        },
        false));
    // rtrim strips the trailing spaces of the stored values, so the joined text matches "Плата 1 -
    // K1" exactly.
    ASSERT_TRUE(
        run("select code from channellist where concat(rtrim(devicename), ' - ', "
            "rtrim(channelhardname)) in (:prmStr)",
            [](TMyQuery& q) { q.ParamByName("prmStr").SetValue(QStringLiteral("Плата 1 - K1")); }));
    EXPECT_EQ(q_.DataSet().RecordCount(), 1);

    // Lists of codes, empty ones included.
    ASSERT_TRUE(run("select code from channellist where code in " + sqltext::numberList({})));
    EXPECT_EQ(q_.DataSet().RecordCount(), 0);
    ASSERT_TRUE(run("select code from channellist where code not in " + sqltext::numberList({})));
    EXPECT_EQ(q_.DataSet().RecordCount(), 1);
    ASSERT_TRUE(run("select code from channellist where code in " + sqltext::numberList({5, 1})));
    EXPECT_EQ(q_.DataSet().RecordCount(), 1);
}

TEST_F(QueryTest, UnboundQueryDoesNothing) {
    // A query never bound to a connection refuses to open. This is neither a failure nor a log
    // entry, and it reports IsADO.
    TMyQuery unbound;
    unbound.AddSQL("select * from rights");
    EXPECT_FALSE(unbound.Open());
    EXPECT_FALSE(unbound.Failed());
    EXPECT_TRUE(unbound.IsADO());
    EXPECT_TRUE(log().isEmpty() || !log().contains("TMyQuery"));
}

TEST_F(QueryTest, ClearSqlForgetsParameterValues) {
    ASSERT_TRUE(run("select * from users where login=:prmStr", [](TMyQuery& q) {
        q.ParamByName("prmStr").SetValue(QStringLiteral("TULPO"));
    }));
    EXPECT_EQ(q_.DataSet().RecordCount(), 1);
    // run is called without a binder, so :prmStr keeps no value from the previous statement and
    // the login matches no row.
    ASSERT_TRUE(run("select * from users where login=:prmStr"));
    EXPECT_EQ(q_.DataSet().RecordCount(), 0);
}

}  // namespace

namespace {

TEST_F(QueryTest, StatementOnALostServerConnectionIsReportedAsSuch) {
    TMyQuery ado;
    // The first argument true selects the server backend, as the "MS SQL" log label shows. A
    // connection name that does not exist counts as a lost connection, not an ordinary failure.
    ado.Bind(true, QStringLiteral("no such connection"), QString());
    ado.AddSQL("select * from rights");
    EXPECT_FALSE(ado.ExecSQL());
    EXPECT_TRUE(ado.Failed());
    EXPECT_TRUE(ado.LostConnection());
    const QString text = log();
    EXPECT_TRUE(
        text.contains("  Функция/процедура: TMyQuery.ExecSQL\r\n  Вх. парамерты: MS SQL\r\n"))
        << text.toStdString();
}

TEST(LostConnectionTest, OnlyConnectionFailuresCountAsLost) {
    struct Case {
        QSqlError error;
        bool lost;
    };
    // The lost cases are a ConnectionError, the communication-link text with no code, and the
    // codes 08S01 and 20004. A missing object (42S02) and a unique key violation (23000) are
    // ordinary statement errors.
    const Case cases[] = {
        {QSqlError("", "[FreeTDS][SQL Server]Write to the server failed", QSqlError::StatementError,
                   "08S01"),
         true},
        {QSqlError("", "Communication link failure", QSqlError::StatementError), true},
        {QSqlError("", "[FreeTDS][SQL Server]Read from the server failed",
                   QSqlError::StatementError, "20004"),
         true},
        {QSqlError("", "Unable to connect", QSqlError::ConnectionError), true},
        {QSqlError("", "[FreeTDS][SQL Server]Invalid object name 'x'.", QSqlError::StatementError,
                   "42S02"),
         false},
        {QSqlError("", "Violation of UNIQUE KEY constraint", QSqlError::StatementError, "23000"),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isLostConnectionError(c.error), c.lost) << c.error.text().toStdString();
    }
}

}  // namespace
