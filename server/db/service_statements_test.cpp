/*
 * Runs each statement text the service uses against the local tables, with a placeholder value for
 * every parameter. A table, column or form that SQLite rejects fails the test, which reports the
 * text and the driver's error. Every SchedulesStore text except its existence check appears here
 * word for word. Texts containing @LIST run twice, with a two-number list and with an empty list
 * from sqltext::numberList; the others run once. Each run reuses the fixture's query q_ and picks
 * parameter values from the names sqltext::toPositional finds in the text.
 */
#include "db/db_test_fixture.h"
#include "db/sql_text.h"

namespace {

// Every statement text the service's requests, mailboxes, channel engine and
// schedules run, in the form written for both databases. Each must run on the
// local schema: a missing table or column, or a form SQLite rejects, fails here.
const char* const kStatements[] = {
    R"sql(delete from AudioFiles where IDPrg=:prmInt)sql",
    R"sql(delete from Subroutines where code=:prmInt)sql",
    R"sql(delete from plans where ID=:prmInt)sql",
    R"sql(delete from programs where code=:prmInt)sql",
    R"sql(delete from rolelinkrights where coderole=:prmInt)sql",
    R"sql(delete from roles where upper(name)=upper(:prmStr))sql",
    R"sql(delete from users where upper(login)=upper(:prmStr))sql",
    R"sql(delete from voicemail where code in @LIST)sql",
    R"sql(delete from voicemail where code=:prmInt)sql",
    R"sql(delete from voicemail where usercode in (select code from users where mailno=:prmStr))sql",
    R"sql(delete from voicemail where washear='true' and usercode in (select code from users where mailno=:prmStr))sql",
    R"sql(insert into AudioFiles (NameInServer, NameInClient, IDPrg) values (:prmStr, :prmStr2, :prmInt))sql",
    R"sql(insert into channellist (devicename, channelhardname, channelusername, secretaryactive, deviceactive, IsStartedByHand) values (:prmStr, :prmStr2, :prmStr3, 'false', 'true', 'false'))sql",
    R"sql(insert into eventlog (date_time, msgtypecode, msgcode, channelcode, msg) values (:prmDatetime1, 1, 112, 3, :prmStr))sql",
    R"sql(insert into eventlog (date_time, msgtypecode, msgcode, channelcode, msg, MsgWithCmd, "message") values (:prmDatetime1, 2, 101, 3, :prmStr, :prmInt, :prmStr2))sql",
    R"sql(insert into plans (plantype, days, DTStart, DTStop, DTDuring, IsOn, ChannelID, prgID) values (:prmInt, :prmInt2, :prmDateTime1, :prmDateTime2, :prmDateTime3, :prmBool, :prmInt3, :prmInt4))sql",
    R"sql(insert into programs (name, notice, IsExclusive, OutputOn, DTFMDetectOn, WaitMessage, PlayOverlap, DialTone) values (:prmStr, :prmStr2, :prmBool, :prmBool2, :prmBool3, :prmInt2, :prmInt3, :prmBool4))sql",
    R"sql(insert into rolelinkrights values (:prmInt, :prmInt2))sql",
    R"sql(insert into roles (name) values (:prmStr))sql",
    R"sql(insert into roles (name, nameupper) values (:prmStr, :prmStr2))sql",
    R"sql(insert into subroutines (name, notice) values (:prmStr, :prmStr2))sql",
    R"sql(insert into users (login, parole, fam, im, ot, notice, "active", rolecode, maxlength, mailno, mailpassword) values (:prmStr6, :prmStr, :prmStr2, :prmStr3, :prmStr4, :prmStr5, :prmBool, :prmInt, :prmDateTime1, :prmStr7, :prmStr8))sql",
    R"sql(insert into voicemail (usercode, date_time, filename, "length", abonentnumber, washear) values (:prmInt, :prmDateTime1, :prmStr, :prmDateTime2, :prmStr2, 'false'))sql",
    R"sql(select * from AudioFiles where IDPrg=:prmInt)sql",
    R"sql(select * from AudioFiles where NameInClient=:prmStr and IDPrg=:prmInt)sql",
    R"sql(select * from channellist where code in (select channelcode from eventlog where date_time >= :prmDateTime1 and date_time <= :prmDateTime2 and msgtypecode in @LIST))sql",
    R"sql(select * from channellist where code=:prmInt)sql",
    R"sql(select * from channellist where devicename = :prmStr and channelhardname = :prmStr2)sql",
    R"sql(select * from channellist where devicename=:prmStr and channelhardname=:prmStr2)sql",
    R"sql(select * from channellist where programcode=:prmInt)sql",
    R"sql(select * from plans where IsOn='true' and ChannelID=:prmInt and id<>:prmInt2)sql",
    R"sql(select * from plans where IsOn='true' and ChannelID=:prmInt)sql",
    R"sql(select * from plans where channelid in (select code from channellist where IsStartedByHand='false' and Deviceactive='true'))sql",
    R"sql(select * from programs where code = :prmInt)sql",
    R"sql(select * from programs where name=:prmStr)sql",
    R"sql(select * from rights)sql",
    R"sql(select * from roles a, rolelinkrights b, rights c where a.code=:prmInt and c.code=b.coderight and a.code=b.coderole)sql",
    R"sql(select * from roles order by name)sql",
    R"sql(select * from roles where upper(name)=upper(:prmStr))sql",
    R"sql(select * from subroutines where name=:prmStr)sql",
    R"sql(select * from users where login = :prmStr)sql",
    R"sql(select * from users where login=upper(:prmStr))sql",
    R"sql(select * from users where mailno=:prmStr and MailPassword=:prmStr2)sql",
    R"sql(select * from users where mailno=:prmStr)sql",
    R"sql(select * from users where upper(login)=:prmStr)sql",
    R"sql(select * from voicemail where code=:prmInt)sql",
    R"sql(select * from voicemail where usercode in (select code from users where mailno=:prmStr))sql",
    R"sql(select * from voicemail where washear='true' and usercode in (select code from users where mailno=:prmStr))sql",
    R"sql(select a.* from voicemail a, users b where a.usercode=b.code and a.washear='false' and mailno=:prmStr)sql",
    R"sql(select a.* from voicemail a, users b where a.usercode=b.code and mailno=:prmStr order by a.date_time desc)sql",
    R"sql(select a.* from voicemail a, users b where a.usercode=b.code and mailno=:prmStr)sql",
    R"sql(select a.*, b.channelhardname from eventlog a inner join channellist b on a.channelcode=b.code where date_time >= :prmDateTime1 and date_time <= :prmDateTime2 and msgtypecode in @LIST and b.channelhardname in (:prmStr, :prmStr2))sql",
    R"sql(select a.*, b.channelhardname from eventlog a inner join channellist b on a.channelcode=b.code)sql",
    R"sql(select a.*, b.login from voicemail a, users b where a.usercode=b.code and b.login=:prmStr order by a.code)sql",
    R"sql(select a.*, b.login from voicemail a, users b where a.usercode=b.code order by a.code)sql",
    R"sql(select a.*, b.name from channellist a left join programs b on a.programcode=b.code)sql",
    R"sql(select a.*, b.name from users a, roles b where a.rolecode=b.code)sql",
    R"sql(select a.*, b.name from users a, roles b where login = :prmStr and a."active" = 'true' and a.rolecode=b.code)sql",
    R"sql(select a.*, c.name from plans a, channellist b, programs c where a.ChannelID=b.code and a.PrgID=c.code and b.channelhardname=:prmStr order by ID)sql",
    R"sql(select b.* from roles a, rolelinkrights b where a.code=b.coderole and upper(a.name)=upper(:prmStr))sql",
    R"sql(select b.* from roles a, users b where a.code=b.rolecode and upper(a.name)=upper(:prmStr))sql",
    R"sql(select b.* from users a, voicemail b where a.code=b.usercode and upper(a.login)=upper(:prmStr))sql",
    R"sql(select channelhardname, LineState from channellist where deviceactive = 'true')sql",
    R"sql(select code from Subroutines where code=:prmInt)sql",
    R"sql(select code from voicemail where filename=:prmStr)sql",
    R"sql(select code, Secretaryactive, Channelhardname, WasStart from channellist where IsStartedByHand='false' and Deviceactive='true')sql",
    R"sql(select code, name, notice from Subroutines)sql",
    R"sql(select coderight from rolelinkrights where coderole = :prmInt)sql",
    R"sql(select commands from programs where code=:prmInt)sql",
    R"sql(select commands from subroutines where code=:prmInt)sql",
    R"sql(select filename from voicemail where code in @LIST)sql",
    R"sql(select filename, date_time from voicemail where code=:prmInt)sql",
    R"sql(select filename, washear from voicemail where code=:prmInt)sql",
    R"sql(select id from plans where PrgID=:prmInt)sql",
    R"sql(select links from programs where code=:prmInt)sql",
    R"sql(select links from subroutines where code=:prmInt)sql",
    R"sql(select login from users where rolecode in (select code from roles where code=:prmInt))sql",
    R"sql(select mailno from users where mailno = :prmStr and login <> :prmStr2)sql",
    R"sql(select mailno from users where mailno = :prmStr)sql",
    R"sql(select maxlength from users where login=:prmStr and users."active"='true')sql",
    R"sql(select name from Subroutines where code=:prmInt)sql",
    R"sql(select name from programs where code = :prmInt)sql",
    R"sql(select name from programs where code=:prmInt)sql",
    R"sql(select name from roles where code=:prmInt)sql",
    R"sql(select name from subroutines where code=:prmInt)sql",
    R"sql(select name, notice, code, IsExclusive, OutputOn, DTFMDetectOn, WaitMessage, PlayOverlap, DialTone from programs)sql",
    R"sql(select tree from programs where code=:prmInt)sql",
    R"sql(select treemenu from programs where code=:prmInt)sql",
    R"sql(update ChannelList set secretaryactive='false', IsStartedByHand='false', WasStart=null where code=:prmInt)sql",
    R"sql(update Subroutines set name=:prmStr, notice=:prmStr2 where code=:prmInt)sql",
    R"sql(update channellist set LineState=:prmInt where channelhardname=:prmStr)sql",
    R"sql(update channellist set channelusername=:prmStr, deviceactive='true' where devicename=:prmStr2 and channelhardname=:prmStr3)sql",
    R"sql(update channellist set deviceactive='false', LineState = 3 where concat(rtrim(devicename), ' - ', rtrim(channelhardname)) not in (:prmStr, :prmStr2))sql",
    R"sql(update channellist set deviceactive='false', LineState = 3)sql",
    R"sql(update channellist set programcode=:prmInt where devicename = :prmStr and channelhardname = :prmStr2)sql",
    R"sql(update channellist set programcode=null where devicename = :prmStr and channelhardname = :prmStr2)sql",
    R"sql(update channellist set secretaryactive='false', IsStartedByHand = 'false')sql",
    R"sql(update channellist set secretaryactive='false', IsStartedByHand='false' where code not in @LIST)sql",
    R"sql(update channellist set secretaryactive='true' where code in @LIST)sql",
    R"sql(update channellist set secretaryactive='true', IsStartedByHand='false', WasStart=:prmDateTime1, programcode=:prmInt where code=:prmInt2)sql",
    R"sql(update channellist set secretaryactive='true', IsStartedByHand='true', WasStart = null where devicename=:prmStr and channelhardname=:prmStr2)sql",
    R"sql(update plans set plantype=:prmInt, days=:prmInt2, DTStart=:prmDateTime1, DTStop=:prmDateTime2, DTDuring=:prmDateTime3, IsOn=:prmBool, ChannelID=:prmInt3, prgID=:prmInt4 where ID = :prmInt5)sql",
    R"sql(update programs set commands=:prmVarBytes where code=:prmInt)sql",
    R"sql(update programs set links=:prmVarBytes where code=:prmInt)sql",
    R"sql(update programs set name=:prmStr, notice=:prmStr2, IsExclusive=:prmBool, OutputOn=:prmBool2, DTFMDetectOn=:prmBool3, WaitMessage=:prmInt2, PlayOverlap=:prmInt3, DialTone=:prmBool4 where code=:prmInt)sql",
    R"sql(update programs set tree=:prmVarBytes where code=:prmInt)sql",
    R"sql(update programs set treemenu=:prmVarBytes where code=:prmInt)sql",
    R"sql(update subroutines set commands=:prmVarBytes where code=:prmInt)sql",
    R"sql(update subroutines set links=:prmVarBytes where code=:prmInt)sql",
    R"sql(update users set parole=:prmStr, fam=:prmStr2, im=:prmStr3, ot=:prmStr4, notice=:prmStr5, "active"=:prmBool, rolecode=:prmInt, maxlength=:prmDateTime1, mailno=:prmStr7, mailpassword=:prmStr8 where login=:prmStr6)sql",
    R"sql(update voicemail set washear='true' where code=:prmInt)sql",
};

using ServiceStatementsTest = LocalDbTest;

TEST_F(ServiceStatementsTest, EveryStatementRunsOnTheLocalTables) {
    for (const char* raw : kStatements) {
        // The raw texts are read as UTF-8. Quoted identifiers such as "active", "message" and
        // "length" reach SQLite exactly as written, double quotes included.
        const QString text = QString::fromUtf8(raw);
        // The empty list checks that whatever numberList makes of no numbers still forms a valid
        // in-clause on SQLite.
        const QStringList lists = {sqltext::numberList({1, 2}), sqltext::numberList({})};
        for (const QString& list : lists) {
            // A copy is needed because replace changes its string in place and text is const. text
            // itself stays whole for the second list and for the @LIST check below.
            const QString sql = QString(text).replace("@LIST", list);
            // The previous statement is closed and its text cleared before the next one is added,
            // so each run holds exactly one statement.
            q_.Close();
            q_.ClearSQL();
            q_.AddSQL(sql);
            // The checks below use lower-case prefixes, so they rely on the names coming back from
            // toPositional in lower case. No prefix starts another, so the order of the checks
            // does not matter. A name matching none of them, such as prmvarbytes, falls through to
            // the byte value.
            for (const QString& name : sqltext::toPositional(sql).names) {
                TMyParam& p = q_.ParamByName(name);
                if (name.startsWith("prmstr")) {
                    // A non-ASCII string, so every string parameter also tests a Cyrillic value.
                    p.SetValue(QStringLiteral("ТЕКСТ"));
                } else if (name.startsWith("prmint")) {
                    // The value 1 serves every number, codes and IDs alike. Only whether the
                    // statement runs is checked, not how many rows it reads or changes, so a
                    // statement that matches nothing still passes.
                    p.SetValue(1);
                } else if (name.startsWith("prmbool")) {
                    p.SetValue(true);
                } else if (name.startsWith("prmdatetime")) {
                    // One fixed date-time fills every date-time parameter, so a range such as
                    // date_time from prmDateTime1 to prmDateTime2 is a single instant. maxlength
                    // and "length", which are written from date-time parameters, take the same
                    // value.
                    p.SetValue(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
                } else {
                    // Every other parameter, in these texts the prmVarBytes values, gets a
                    // two-byte value through LoadFromStream.
                    p.LoadFromStream(QByteArray("\x01\x02", 2));
                }
            }
            // Statements starting with select are opened and all others are executed; every select
            // here begins with lower-case select.
            const bool ok = sql.startsWith("select") ? q_.Open() : q_.ExecSQL();
            // On failure the message shows the statement after @LIST was replaced, followed by the
            // query's last error.
            EXPECT_TRUE(ok) << sql.toStdString() << "\n" << q_.lastError().text().toStdString();
            // A text without @LIST gives the same statement for both lists, so it runs only once.
            // For example, delete from plans where ID=:prmInt runs once, while delete from
            // voicemail where code in @LIST runs twice.
            if (!text.contains("@LIST")) {
                break;
            }
        }
    }
}

}  // namespace
