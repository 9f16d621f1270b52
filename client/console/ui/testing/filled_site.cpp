/*
 * Fills a test service with full-length records through direct SQL, writes the service's settings
 * with long server, database and login names, and drives the console's menu and filter dialog to
 * show the records. fillSite works on the service alone and must run before logIn so the pages see
 * the records. showEventLog then relies on the modal user to answer the filter that reloading
 * raises. Each statement is checked with EXPECT, so a failed insert is reported and the rest still
 * run.
 */
#include "filled_site.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "db/my_query.h"
#include "filter_form.h"
#include "harness/service_sql.h"
#include "widgets/layout_case_test_util.h"

namespace guitest {

using widgets::testing::kLongestLogin;

// The server name is 10 + 87 + 3 = 100 characters and the database 48 + 2 = 50, each padded with
// W. The lines are joined by newlines into ini text and encoded as UTF-8.
QByteArray siteSettings() {
    const QString server =
        QStringLiteral("SQLSERVER/") + QString(87, QLatin1Char('W')) + QStringLiteral("-99");
    const QString database = QString(48, QLatin1Char('W')) + QStringLiteral("99");
    return (QStringLiteral("Win_NT_Authorize=0\nADO_Connect_TimeOut=15000\nADO_Server_SQL_Name=") +
            server + QStringLiteral("\nADO_SQL_DB_Name=") + database +
            QStringLiteral("\nADO_Login=") + kLongestLogin + QStringLiteral("\n"))
        .toUtf8();
}

void fillSite(harness::TestService& service) {
    // Every statement goes through execSql with optional parameter binding. EXPECT_TRUE rather
    // than ASSERT lets the remaining inserts run after one fails, and the message names the
    // failing SQL.
    const auto exec = [&](const char* sql, const harness::Bind& bind = {}) {
        EXPECT_TRUE(harness::execSql(service, QString::fromUtf8(sql), bind)) << sql;
    };
    exec(
        "insert into programs (name, notice, IsExclusive) values ('Приветствие и отдел продаж "
        "СПб', 'Основная программа входящих звонков в рабочие дни.', 'true')");
    exec(
        "insert into programs (name, notice) values ('Нерабочее время и выходные дни', "
        "'Голосовая почта отдела продаж и бухгалтерии офиса.')");
    exec(
        "insert into Subroutines (name, notice) values ('Поиск свободного оператора СПб', "
        "'Обход внутренних номеров по кругу, затем ГС почта.')");
    // The existing channel CH1 gets a name of its own and the program with the smallest code,
    // which the plans below take as their prgID.
    exec(
        "update channellist set channelusername='Приёмная, главный вход (многоканал.)', "
        "programcode=(select min(code) from programs) where channelhardname='CH1'");
    // The plan rows select ChannelID and prgID from CH1's row, so they follow the update above.
    // Start and duration are fractions of a day: 8.5/24 is 8 h 30 min and 10.25/24 is 10 h 15 min.
    exec(
        "insert into plans (plantype, days, DTStart, DTDuring, IsOn, ChannelID, prgID) select 0, "
        "127, :prmDateTime1, :prmDateTime2, 'true', code, programcode from channellist where "
        "channelhardname='CH1'",
        [](TMyQuery& q) {
            q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(8.5 / 24);
            q.ParamByName(QStringLiteral("prmDateTime2")).SetValue(10.25 / 24);
        });
    // A plan of the other type, bounded by a start and a stop date-time instead of days and a
    // duration.
    exec(
        "insert into plans (plantype, DTStart, DTStop, IsOn, ChannelID, prgID) select 1, "
        ":prmDateTime1, :prmDateTime2, 'true', code, programcode from channellist where "
        "channelhardname='CH1'",
        [](TMyQuery& q) {
            q.ParamByName(QStringLiteral("prmDateTime1"))
                .SetValue(QDateTime(QDate(2026, 12, 31), QTime(18, 30)));
            q.ParamByName(QStringLiteral("prmDateTime2"))
                .SetValue(QDateTime(QDate(2027, 1, 9), QTime(9, 0)));
        });
    exec(
        "insert into roles (name, nameupper) values ('Оператор колл-центра', "
        "'ОПЕРАТОР КОЛЛ-ЦЕНТРА')");
    // The right is given by its code and linked to the role found by name.
    exec(
        "insert into rolelinkrights (coderole, coderight) select code, 15 from roles where "
        "name='Оператор колл-центра'");
    // maxlength is bound as 3.0/1440 of a day, which is three minutes. The role code comes from
    // the role inserted just above.
    exec(
        "insert into users (login, fam, im, ot, notice, \"active\", rolecode, maxlength, mailno) "
        "select 'IVANOVSKY_ALEXANDROV', 'Константинопольская-Верещагина', "
        "'Анна-Мария-Елизавета-Кристиана', 'Ивановна-Денисовна-Ярославовна', "
        "'Старший оператор второй смены, отдел продаж в СПб.', 'true', code, :prmDateTime1, "
        "'10234' from roles where name='Оператор колл-центра'",
        [](TMyQuery& q) { q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(3.0 / 1440); });
    // A second channel whose device is inactive. Its hard name is used again below to attach event
    // rows.
    exec(
        "insert into channellist (devicename, channelhardname, channelusername, deviceactive) "
        "values ('Velmor Sim', 'WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMZ9', "
        "'БУХГАЛТЕРИЯ И КАССА, ВТОРОЙ ЭТАЖ, ГС', 'false')");
    // The one :prmStr parameter fills both name and nameupper with twenty Ж, already upper case.
    exec("insert into roles (name, nameupper) values (:prmStr, :prmStr)",
         [](TMyQuery& q) { q.ParamByName(QStringLiteral("prmStr")).SetValue(QString(20, u'Ж')); });
    // The login and note are the shared longest and widest constants, and the role is found by its
    // twenty-Ж name.
    exec(
        "insert into users (login, fam, im, ot, notice, \"active\", rolecode) select :prmStr, "
        "'ЩЕРБАКОВА-ЖУКОВСКАЯ-ШАМШУРИНЫХ', 'МАРИЯ-ЮЛИЯ-ЖАННА-ШАРЛОТТА-ЭММА', "
        "'ШАМИЛЬЕВНА-ЖОРЖЕВНА-МАКСИМОВНА', :prmStr2, 'true', code from roles where name=:prmStr3",
        [](TMyQuery& q) {
            q.ParamByName(QStringLiteral("prmStr")).SetValue(kLongestLogin);
            q.ParamByName(QStringLiteral("prmStr2")).SetValue(kWidestNote);
            q.ParamByName(QStringLiteral("prmStr3")).SetValue(QString(20, u'Ж'));
        });
    // Events carry today's date at 00:00:05, so they fall on the day the event log's rows are
    // asked for.
    const QDateTime today(QDate::currentDate(), QTime(0, 0, 5));
    const struct {
        int type;
        int code;
        const char* msg;
        int command;
    } events[] = {
        {1, 103, "Программа Приветствие и отдел продаж СПб запущена!", 0},
        {3, 10, "Шлейф разомкнут, трубка положена на аппарат в офис", 12},
        {3, 11, "Определился номер звонящего абонента: 84957654321", 12},
        {5, 4, "Звонок в отдел продаж, внутренний номер 101 в СПб.", 46},
        {4, 0, "Связь с сервером записи разговоров восстановлена.", 0},
    };
    // The call on each channel.
    for (const char* channel : {"CH1", "WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMZ9"}) {
        // Five events on each of the two channels give ten rows. The channel code is looked up by
        // the hard name bound as :prmStr2.
        for (const auto& e : events) {
            exec(
                "insert into eventlog (date_time, msgtypecode, msgcode, channelcode, msg, "
                "MsgWithCmd) select :prmDateTime1, :prmInt, :prmInt2, code, :prmStr, :prmInt3 "
                "from channellist where channelhardname=:prmStr2",
                [&](TMyQuery& q) {
                    q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(today);
                    q.ParamByName(QStringLiteral("prmInt")).SetValue(e.type);
                    q.ParamByName(QStringLiteral("prmInt2")).SetValue(e.code);
                    q.ParamByName(QStringLiteral("prmStr")).SetValue(QString::fromUtf8(e.msg));
                    q.ParamByName(QStringLiteral("prmInt3")).SetValue(e.command);
                    q.ParamByName(QStringLiteral("prmStr2")).SetValue(QString::fromUtf8(channel));
                });
        }
    }
    // Three unheard messages for the first user, a minute apart at 14:05:33, 14:06:33 and
    // 14:07:33. They last (75 + i)/86400 of a day, so 75, 76 and 77 seconds, with files
    // message0.wav to message2.wav.
    for (int i = 0; i < 3; ++i) {
        exec(
            "insert into voicemail (usercode, date_time, \"length\", abonentnumber, washear, "
            "filename) select code, :prmDateTime1, :prmDateTime2, '84957654321', "
            "'false', :prmStr from users where login='IVANOVSKY_ALEXANDROV'",
            [&](TMyQuery& q) {
                q.ParamByName(QStringLiteral("prmDateTime1"))
                    .SetValue(QDateTime(QDate(2026, 12, 13), QTime(14, 5 + i, 33)));
                q.ParamByName(QStringLiteral("prmDateTime2")).SetValue((75.0 + i) / 86400);
                q.ParamByName(QStringLiteral("prmStr"))
                    .SetValue(QStringLiteral("message%1.wav").arg(i));
            });
    }
}

// The menu group belongs to the current page's view kind, and the first action titled "Обновить"
// is triggered. A page without one records a non-fatal failure naming the page's object name.
void reload(TMainForm& form) {
    for (QAction* a : form.viewMenuGroup(viewKindOf(form.currentPage()))->actions()) {
        if (a->text() == QStringLiteral("Обновить")) {
            a->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no \"Обновить\" for "
                  << form.page(form.currentPage())->objectName().toStdString();
}

void showEventLog(ConsoleFixture& fx) {
    // An ASSERT in a void function returns from it, so a missing tree node skips the rest.
    ASSERT_TRUE(fx.clickTreeNode(QStringLiteral("Журнал событий")));
    // The filter handler is registered before reload, so it is waiting when the filter dialog
    // comes up. It selects every item of both lists, message types and channels, then presses OK.
    fx.user().add([](QWidget* w) {
        auto* filter = qobject_cast<TformFiltrer*>(w);
        if (!filter) {
            return false;
        }
        for (QListWidget* list : {filter->lbTypeMsg(), filter->lbChannels()}) {
            for (int i = 0; i < list->count(); ++i) {
                list->item(i)->setSelected(true);
            }
        }
        filter->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return true;
    });
    reload(fx.form());
    // Done once the event log's grid exists and has at least two rows, within waitUntil's default
    // 5 s.
    ASSERT_TRUE(guitest::waitUntil([&] {
        auto* grid = fx.form().page(TaskPage::EventLog)->findChild<QTableView*>();
        return grid && grid->model()->rowCount() > 1;
    }));
}

// fillSite runs before logIn so the first pages loaded already see the records. A failed login
// returns early, and the event log is never opened.
void openFilledSite(ConsoleFixture& fx) {
    fillSite(fx.service());
    ASSERT_TRUE(fx.logIn());
    showEventLog(fx);
}

}  // namespace guitest
