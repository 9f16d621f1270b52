// Schedules through the real service on loopback with its local tables: adding,
// listing, changing and deleting them, every refusal in its order, the overlap
// check, and the schedule thread switching channels on and off by schedule, also on
// the days the clock changes. The service runs in Europe/Berlin's zone on a clock
// that only the test moves.

#include <gtest/gtest.h>

#include <QThread>
#include <memory>

#include "db/my_query.h"
#include "db/service_folder_test_fixture.h"
#include "engine/channel_engine.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/service_sql.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "plan/thread_plan.h"
#include "program/opcode.h"
#include "program/stored_command.h"
#include "records/plan_rec.h"
#include "time/clock.h"
#include "time/zone_test_util.h"
#include "wire/byte_io.h"

using namespace harness;

QT_BEGIN_NAMESPACE
// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A channel of the channel list that the recorder does not have: schedules are
// stored and listed for it, and a start by schedule would not hold.
const QString kHardName = QStringLiteral("Канал 9");

// True for an unasked notice (channel error, rights or channel list changed).
bool isNotice(const QByteArray& m) {
    const int32_t code = wire::getI32(m, 5);
    return m.size() >= 26 && m[4] == 0 &&
           (code == ntfChannelError || code == ntfRightsChanged || code == ntfChannelsChanged);
}

double hm(int hour, int minute) {
    return (hour * 60 + minute) / 1440.0;
}
// Monday 5 January 2026 plus `day` days at hour:minute.
double at(int day, int hour, int minute) {
    return tdt::fromDateTime(QDateTime(QDate(2026, 1, 5).addDays(day), QTime(hour, minute)));
}
// A reading of the clock in 2026.
double reading(int month, int day, int hour, int minute) {
    return tdt::fromWallClock(QDate(2026, month, day), QTime(hour, minute));
}

struct ClockScope {
    explicit ClockScope(Clock& clock) { Clock::install(&clock); }
    ~ClockScope() { Clock::install(nullptr); }
};

QByteArray planMessage(int32_t code, const TPlanRec& p) {
    QByteArray m = msg::request(code);
    writePlanRec(m, 26, p);
    return m;
}

std::vector<TPlanRec> listed(const QByteArray& m) {
    return reply::items<TPlanRec>(m, planrec::kSize, readPlanRec);
}

::testing::AssertionResult hasCode(const QByteArray& m, int32_t code) {
    const bool ok = code > 0 ? reply::isSuccess(m, code - 100) : reply::isError(m, code);
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << code << ", got " << reply::describe(m).toStdString();
}

// The service in Europe/Berlin's zone, on a clock that stands at `start` once the service has
// started.
class PlanServiceTest : public ::testing::Test {
protected:
    explicit PlanServiceTest(double start) : clock_(tdt::toDateTime(start)) {}

    void SetUp() override {
        ASSERT_TRUE(service_->started());
        channel_ = insert(QStringLiteral("insert into channellist (devicename, channelhardname, "
                                         "deviceactive, LineState) values ('Плата 1', :prmStr, "
                                         "'true', 1)"),
                          kHardName, {}, QStringLiteral("channellist"), QStringLiteral("code"));
        program_ = insert(QStringLiteral("insert into programs (name, commands) values (:prmStr, "
                                         ":prmVarBytes)"),
                          QStringLiteral("Дневной режим"), QByteArray("\0\0\0\0", 4),
                          QStringLiteral("programs"), QStringLiteral("code"));
        uncompiled_ = insert(QStringLiteral("insert into programs (name) values (:prmStr)"),
                             QStringLiteral("Черновик"), {}, QStringLiteral("programs"),
                             QStringLiteral("code"));
        ASSERT_TRUE(admin_.connectTo(service_->port()));
        ASSERT_TRUE(hasCode(admin_.login("TULPO", "tulpo"), 101));
    }

    // Sends a request as the superuser and returns its reply; notices that the
    // schedule thread's starts and stops cause on the way are passed over.
    QByteArray ask(const QByteArray& m) {
        admin_.send(m);
        for (;;) {
            const QByteArray r = admin_.readMessage();
            if (r.isEmpty() || !isNotice(r)) {
                return r;
            }
        }
    }

    // Runs an insert on the service's query and returns the new row's key.
    int32_t insert(const QString& sql, const QString& text, const QByteArray& bytes,
                   const QString& table, const QString& key) {
        int32_t id = 0;
        service_->call([&](SecretaryService& s) {
            TMyQuery& q = s.MyQuery();
            q.Close();
            q.ClearSQL();
            q.AddSQL(sql);
            q.ParamByName(QStringLiteral("prmStr")).SetValue(text);
            if (!bytes.isNull()) {
                q.ParamByName(QStringLiteral("prmVarBytes")).LoadFromStream(bytes);
            }
            EXPECT_TRUE(q.ExecSQL()) << sql.toStdString();
            q.Close();
            q.ClearSQL();
            q.AddSQL(QStringLiteral("select max(%1) as k from %2").arg(key, table));
            EXPECT_TRUE(q.Open());
            id = q.DataSet().FieldByName(QStringLiteral("k")).AsInteger();
        });
        return id;
    }

    // The code of the channel list's row for a hard name, 0 when none.
    int32_t codeOf(const QString& hardName) {
        int32_t code = 0;
        service_->call([&](SecretaryService& s) {
            TMyQuery& q = s.MyQuery();
            q.Close();
            q.ClearSQL();
            q.AddSQL(QStringLiteral("select code from channellist where channelhardname=:prmStr"));
            q.ParamByName(QStringLiteral("prmStr")).SetValue(hardName);
            if (q.Open() && !q.DataSet().IsEmpty()) {
                code = q.DataSet().FieldByName(QStringLiteral("code")).AsInteger();
            }
        });
        return code;
    }

    // A field of a channel's row, read on the service thread.
    QString field(int32_t channel, const char* name) {
        QString value;
        service_->call([&](SecretaryService& s) {
            TMyQuery& q = s.MyQuery();
            q.Close();
            q.ClearSQL();
            q.AddSQL(QStringLiteral("select * from channellist where code=:prmInt"));
            q.ParamByName(QStringLiteral("prmInt")).SetValue(channel);
            if (q.Open()) {
                value = q.DataSet().FieldByName(QString::fromLatin1(name)).AsString();
            }
        });
        return value;
    }

    TPlanRec weekDays(uint8_t days, double start, double during, bool on = true) {
        TPlanRec p;
        p.IsOn = on;
        p.ChannelID = channel_;
        p.PrgID = program_;
        p.PlanType = ptWeekDays;
        p.Days = days;
        p.DTStart = start;
        p.DTDuring = during;
        return p;
    }

    TPlanRec period(double from, double to) {
        TPlanRec p = weekDays(0, 0, 0);
        p.PlanType = ptPeriod;
        p.DTStart = from;
        p.DTStop = to;
        return p;
    }

    std::vector<TPlanRec> listedOn(const QString& hardName) {
        const QByteArray r = ask(msg::withText(rqSendPlan, 26 + 69, 36, hardName));
        EXPECT_TRUE(hasCode(r, 110));
        return listed(r);
    }
    std::vector<TPlanRec> list() { return listedOn(kHardName); }

    int32_t add(const TPlanRec& p) {
        EXPECT_TRUE(hasCode(ask(planMessage(rqAddPlan, p)), 103));
        const auto plans = list();
        return plans.empty() ? 0 : plans.back().ID;
    }

    // The schedules the schedule thread holds now.
    std::vector<TPlanRec> threadPlans() {
        std::vector<TPlanRec> out;
        service_->call([&](SecretaryService& s) {
            std::lock_guard lock(s.CritSec());
            out = s.PlanThread()->tables().Plans;
        });
        return out;
    }

    // A program that begins and waits for a ring: it runs until it is asked to stop.
    int32_t waitingProgram() {
        std::vector<TStoredCommand> program = {
            newStoredCommand(opBegin), newStoredCommand(opWaitRing), newStoredCommand(opEnd)};
        program[0].NextIndex = 1;
        program[1].ParamCount = 1;
        program[1].setParamText(1, QStringLiteral("1"));
        program[1].NextIndex = 2;
        return insert(QStringLiteral("insert into programs (name, commands) values (:prmStr, "
                                     ":prmVarBytes)"),
                      QStringLiteral("Ждать звонка"), packCommands(program),
                      QStringLiteral("programs"), QStringLiteral("code"));
    }

    // Adds a schedule of the waiting program on a channel of the recorder; the console's
    // values come back from the list as they were sent.
    void addOn(const QString& hardName, TPlanRec p, int32_t program) {
        p.ChannelID = codeOf(hardName);
        p.PrgID = program;
        ASSERT_TRUE(hasCode(ask(planMessage(rqAddPlan, p)), 103)) << hardName.toStdString();
        const auto plans = listedOn(hardName);
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_EQ(plans[0].DTStart, p.DTStart)
            << hardName.toStdString() << " " << tdt::dateTimeText(plans[0].DTStart).toStdString();
        EXPECT_EQ(plans[0].DTStop, p.DTStop)
            << hardName.toStdString() << " " << tdt::dateTimeText(plans[0].DTStop).toStdString();
        EXPECT_EQ(plans[0].DTDuring, p.DTDuring)
            << hardName.toStdString() << " " << tdt::dateTimeText(plans[0].DTDuring).toStdString();
    }

    // Moves the clock to `t` and lets the service act at that moment: the schedule thread's scan,
    // the service thread's pass that serves what the scan asked for, and the end of every program
    // asked to stop. With `reload` the service first reads its tables again, as it does after any
    // change of the schedules or the channels.
    void settleAt(const QDateTime& t, bool reload) {
        clock_.setNow(t);
        ThreadPlan* plans = nullptr;
        service_->call([&](SecretaryService& s) {
            if (reload) {
                std::lock_guard lock(s.CritSec());
                s.LoadPlans();
            }
            plans = s.PlanThread();
        });
        plans->Scan();
        bool settled = false;
        for (int i = 0; i < 10000 && !settled; ++i) {
            service_->call([&](SecretaryService& s) {
                settled =
                    s.PlanThread()->pendingRequests() == 0 && s.channels()->stoppingCount() == 0;
            });
            if (!settled) {
                QThread::msleep(1);
            }
        }
        ASSERT_TRUE(settled) << t.toString().toStdString();
    }

    // Walks the clock a minute at a time from the moment `from` means to the one `to` means,
    // and returns each change of the channels' programs: "CH1 on 03:00 +2", with the clock's
    // reading and its offset from UTC.
    QStringList walk(const QStringList& hardNames, double from, double to, bool reload) {
        QStringList changes;
        std::vector<QString> was(static_cast<size_t>(hardNames.size()), QStringLiteral("false"));
        for (int i = 0; i < hardNames.size(); ++i) {
            was[static_cast<size_t>(i)] = field(codeOf(hardNames[i]), "secretaryactive");
        }
        const QDateTime last = tdt::toDateTime(to);
        for (QDateTime t = tdt::toDateTime(from); t <= last; t = t.addSecs(60)) {
            settleAt(t, reload);
            for (int i = 0; i < hardNames.size(); ++i) {
                const QString now = field(codeOf(hardNames[i]), "secretaryactive");
                if (now != was[static_cast<size_t>(i)]) {
                    changes << QStringLiteral("%1 %2 %3%4")
                                   .arg(hardNames[i],
                                        now == QLatin1String("true") ? QStringLiteral("on")
                                                                     : QStringLiteral("off"),
                                        t.toString(QStringLiteral("HH:mm ")),
                                        QString::asprintf("%+d", t.offsetFromUtc() / 3600));
                    was[static_cast<size_t>(i)] = now;
                }
            }
        }
        return changes;
    }

    TimeZoneScope zone_{"Europe/Berlin"};
    ManualClock clock_;
    ClockScope scope_{clock_};
    // The start-up's own waits pass on a clock that moves by itself; then it stands still.
    std::unique_ptr<TestService> service_ = [this] {
        ClockDriver drive(clock_);
        return std::make_unique<TestService>();
    }();
    WireClient admin_;
    int32_t channel_ = 0;
    int32_t program_ = 0;
    int32_t uncompiled_ = 0;
};

class PlanRequestsTest : public PlanServiceTest {
protected:
    PlanRequestsTest() : PlanServiceTest(at(0, 9, 0)) {}
};

}  // namespace

TEST_F(PlanRequestsTest, AddListChangeAndDeleteReachTheScheduleThread) {
    // A channel without schedules: a 277-byte list of none.
    const QByteArray empty = ask(msg::withText(rqSendPlan, 95, 36, kHardName));
    ASSERT_TRUE(hasCode(empty, 110));
    EXPECT_EQ(empty.size(), 277);
    EXPECT_EQ(wire::getI32(empty, 26), 0);

    TPlanRec p = weekDays(0x05, hm(9, 0), hm(2, 0));
    p.ID = add(p);
    ASSERT_GT(p.ID, 0);
    const auto one = list();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Days, 0x05);
    EXPECT_TRUE(one[0].IsOn);
    EXPECT_EQ(one[0].ChannelID, channel_);
    EXPECT_EQ(one[0].PrgID, program_);
    EXPECT_NEAR(one[0].DTStart, hm(9, 0), 1e-8);
    EXPECT_NEAR(one[0].DTDuring, hm(2, 0), 1e-8);
    EXPECT_EQ(one[0].PrgName, QStringLiteral("Дневной режим"));
    ASSERT_EQ(threadPlans().size(), 1u);

    const TPlanRec second = period(at(3, 10, 0), at(3, 18, 0));
    add(second);
    const QByteArray two = ask(msg::withText(rqSendPlan, 95, 36, kHardName));
    EXPECT_EQ(two.size(), 277);  // 30 + 2 * 70 is below the fixed size
    ASSERT_EQ(listed(two).size(), 2u);

    // Editing without changing the times does not conflict with its own row.
    p.Days = 0x07;
    EXPECT_TRUE(hasCode(ask(planMessage(rqEditPlan, p)), 108));
    EXPECT_EQ(list()[0].Days, 0x07);
    EXPECT_EQ(threadPlans()[0].Days, 0x07);

    EXPECT_TRUE(hasCode(ask(msg::withI32(rqDeletePlan, 26, p.ID)), 117));
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(threadPlans().size(), 1u);
}

TEST_F(PlanRequestsTest, RefusalsInTheirOrder) {
    TPlanRec noChannel = weekDays(1, hm(9, 0), 0);
    noChannel.ChannelID = 0;
    noChannel.PrgID = 9999;
    TPlanRec noProgram = weekDays(1, hm(9, 0), 0);
    noProgram.PrgID = 9999;
    TPlanRec draft = weekDays(1, hm(9, 0), 0);
    draft.PrgID = uncompiled_;
    TPlanRec missing = weekDays(1, hm(9, 0), hm(1, 0));
    missing.ID = 4242;
    struct Case {
        const char* name;
        int32_t request;
        TPlanRec plan;
        int32_t code;
    };
    const Case cases[] = {
        {"no channel, tested first", rqAddPlan, noChannel, errNoChannel},
        {"no such program", rqAddPlan, noProgram, errNoProgram},
        {"program never compiled", rqAddPlan, draft, errNotCompiled},
        {"zero duration", rqAddPlan, weekDays(1, hm(9, 0), 0), errPeriodTooShort},
        {"duration of a day", rqAddPlan, weekDays(1, hm(9, 0), 1.0), errPeriodTooShort},
        {"duration of a day and two hours", rqEditPlan, weekDays(1, hm(9, 0), 1 + hm(2, 0)),
         errPeriodTooShort},
        {"change of a schedule that does not exist", rqEditPlan, missing, errQuery},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(hasCode(ask(planMessage(c.request, c.plan)), c.code)) << c.name;
    }
    EXPECT_TRUE(hasCode(ask(msg::withI32(rqDeletePlan, 26, 4242)), errQuery));
    EXPECT_TRUE(list().empty());
}

TEST_F(PlanRequestsTest, OverlappingSchedulesAreRefused) {
    const int32_t monday11 = add(weekDays(0x01, hm(11, 0), hm(1, 0)));
    EXPECT_TRUE(
        hasCode(ask(planMessage(rqAddPlan, weekDays(0x01, hm(9, 0), hm(2, 0)))), errPlanOverlap));
    add(weekDays(0x02, hm(9, 0), hm(2, 0)));

    // Stored while off; switching it on meets the Monday schedule.
    TPlanRec off = weekDays(0x01, hm(10, 0), hm(2, 0), false);
    off.ID = add(off);
    off.IsOn = true;
    EXPECT_TRUE(hasCode(ask(planMessage(rqEditPlan, off)), errPlanOverlap));

    // A period over Monday's window, and one on a free Wednesday morning.
    EXPECT_TRUE(
        hasCode(ask(planMessage(rqAddPlan, period(at(0, 10, 0), at(0, 12, 0)))), errPlanOverlap));
    add(period(at(2, 8, 0), at(2, 10, 0)));

    // A run-once schedule shares the channel with no active one, and back.
    TPlanRec once = weekDays(0, 0, 0);
    once.PlanType = ptAfterRestart;
    EXPECT_TRUE(hasCode(ask(planMessage(rqAddPlan, once)), errPlanIncompatible));
    for (const TPlanRec& p : list()) {
        if (p.IsOn) {
            EXPECT_TRUE(hasCode(ask(msg::withI32(rqDeletePlan, 26, p.ID)), 117));
        }
    }
    add(once);
    EXPECT_TRUE(hasCode(ask(planMessage(rqAddPlan, weekDays(0x40, hm(9, 0), hm(1, 0)))),
                        errPlanIncompatible));
    (void)monday11;
}

TEST_F(PlanRequestsTest, RequestsNeedTheScheduleRight) {
    const QByteArray role = ask(msg::withText(rqAddRole, 51, 20, QStringLiteral("Наблюдатели")));
    ASSERT_TRUE(hasCode(role, 122));
    int32_t roleCode = 0;
    for (const TRoleRec& r : reply::roles(ask(msg::request(rqSendRoleList)))) {
        if (r.name == QStringLiteral("Наблюдатели")) {
            roleCode = r.code;
        }
    }
    ASSERT_TRUE(hasCode(ask(msg::setRights(roleCode, std::vector<int>{1})), 120));
    TUserRec u;
    u.login = QStringLiteral("WATCHER");
    u.password = QStringLiteral("secret");
    u.roleCode = roleCode;
    u.active = true;
    ASSERT_TRUE(hasCode(ask(msg::user(rqAddUser, u)), 116));

    WireClient watcher;
    ASSERT_TRUE(watcher.connectTo(service_->port()));
    ASSERT_TRUE(hasCode(watcher.login("WATCHER", "secret"), 101));
    const TPlanRec p = weekDays(1, hm(9, 0), hm(1, 0));
    EXPECT_TRUE(hasCode(watcher.request(planMessage(rqAddPlan, p)), errNoRights));
    EXPECT_TRUE(hasCode(watcher.request(planMessage(rqEditPlan, p)), errNoRights));
    EXPECT_TRUE(
        hasCode(watcher.request(msg::withText(rqSendPlan, 95, 36, kHardName)), errNoRights));
    EXPECT_TRUE(hasCode(watcher.request(msg::withI32(rqDeletePlan, 26, 1)), errNoRights));
    EXPECT_TRUE(list().empty());
}

// The running service's schedule thread starts a program that waits for a call on
// a channel of the recorder within its period, and stops it once the period ends.
TEST_F(PlanRequestsTest, ScheduleThreadSwitchesTheChannelOnAndOff) {
    const int32_t ch1 = codeOf(QStringLiteral("CH1"));
    ASSERT_GT(ch1, 0);
    const int32_t waiting = waitingProgram();
    const QDateTime start = clock_.now().addSecs(60);
    const double now = tdt::fromDateTime(start);
    TPlanRec p = period(now - hm(0, 1), now + hm(1, 0));
    p.ChannelID = ch1;
    p.PrgID = waiting;
    EXPECT_TRUE(hasCode(ask(planMessage(rqAddPlan, p)), 103));
    p.ID = listedOn(QStringLiteral("CH1")).at(0).ID;

    settleAt(start, false);
    EXPECT_EQ(field(ch1, "secretaryactive"), QStringLiteral("true"));
    EXPECT_EQ(field(ch1, "programcode").toInt(), waiting);
    EXPECT_EQ(field(ch1, "IsStartedByHand"), QStringLiteral("false"));
    EXPECT_FALSE(field(ch1, "WasStart").isEmpty());
    // It stays on: the schedule does not start it again or stop it.
    settleAt(start.addSecs(10 * 60), false);
    EXPECT_EQ(field(ch1, "secretaryactive"), QStringLiteral("true"));

    // The period now ends at once: the next scan stops the channel's program.
    p.DTStop = tdt::fromDateTime(clock_.now());
    ASSERT_TRUE(hasCode(ask(planMessage(rqEditPlan, p)), 108));
    settleAt(clock_.now().addSecs(1), false);
    EXPECT_EQ(field(ch1, "secretaryactive"), QStringLiteral("false"));
    EXPECT_TRUE(field(ch1, "WasStart").isEmpty());
}

// The day summer time begins: the readings 02:00-03:00 do not occur. A schedule that starts or
// ends among them is stored and listed as the console sent it and acts at the first moment after
// the gap; a duration through the gap keeps its real length.
class SpringDayTest : public PlanServiceTest {
protected:
    SpringDayTest() : PlanServiceTest(reading(3, 29, 1, 20)) {}

    void switchesAtTheMeantMoments(bool reload) {
        const int32_t waiting = waitingProgram();
        const TPlanRec fromTheGap = period(reading(3, 29, 2, 30), reading(3, 29, 4, 0));
        addOn(QStringLiteral("CH1"), fromTheGap, waiting);
        addOn(QStringLiteral("CH2"), weekDays(0x40, hm(1, 30), hm(1, 0)), waiting);
        addOn(QStringLiteral("CH3"), period(reading(3, 29, 1, 25), reading(3, 29, 2, 45)), waiting);
        addOn(QStringLiteral("CH4"), weekDays(0x40, hm(2, 15), hm(0, 30)), waiting);
        // The local tables hold the reading itself.
        const int32_t ch1 = codeOf(QStringLiteral("CH1"));
        EXPECT_EQ(
            harness::selectRows(
                *service_, QStringLiteral("select DTStart from plans where ChannelID=:prmInt"),
                [ch1](TMyQuery& q) { q.ParamByName(QStringLiteral("prmInt")).SetValue(ch1); }),
            QStringList{"2026-03-29 02:30:00.000"});

        const QStringList channels{"CH1", "CH2", "CH3", "CH4"};
        QStringList changes = walk(channels, reading(3, 29, 1, 21), reading(3, 29, 3, 10), reload);
        // The planned starts are the readings of the schedules.
        EXPECT_EQ(field(codeOf(QStringLiteral("CH1")), "WasStart"),
                  QStringLiteral("2026-03-29 02:30:00.000"));
        EXPECT_EQ(field(codeOf(QStringLiteral("CH4")), "WasStart"),
                  QStringLiteral("2026-03-29 02:15:00.000"));
        changes << walk(channels, reading(3, 29, 3, 11), reading(3, 29, 4, 10), reload);
        EXPECT_EQ(changes, QStringList({"CH3 on 01:25 +1", "CH2 on 01:30 +1", "CH1 on 03:00 +2",
                                        "CH3 off 03:00 +2", "CH4 on 03:00 +2", "CH2 off 03:30 +2",
                                        "CH4 off 03:30 +2", "CH1 off 04:00 +2"}));
    }
};

TEST_F(SpringDayTest, SchedulesInTheSkippedHourSwitchOnceAtTheMeantMoments) {
    switchesAtTheMeantMoments(false);
}

TEST_F(SpringDayTest, SchedulesInTheSkippedHourSwitchOnceAlsoAfterEveryReload) {
    switchesAtTheMeantMoments(true);
}

// The day summer time ends: the readings 02:00-03:00 occur twice. A schedule there acts the
// first time round, once, and a duration into the repeated hour keeps its real length.
class AutumnDayTest : public PlanServiceTest {
protected:
    AutumnDayTest() : PlanServiceTest(reading(10, 25, 1, 20)) {}

    void switchesOnceAtTheMeantMoments(bool reload) {
        const int32_t waiting = waitingProgram();
        addOn(QStringLiteral("CH1"), weekDays(0x40, hm(2, 30), hm(1, 0)), waiting);
        addOn(QStringLiteral("CH2"), period(reading(10, 25, 2, 10), reading(10, 25, 2, 40)),
              waiting);
        addOn(QStringLiteral("CH3"), weekDays(0x40, hm(1, 30), hm(2, 0)), waiting);
        addOn(QStringLiteral("CH4"), weekDays(0x40, hm(2, 45), hm(0, 10)), waiting);
        const QStringList changes = walk({"CH1", "CH2", "CH3", "CH4"}, reading(10, 25, 1, 21),
                                         reading(10, 25, 3, 40), reload);
        EXPECT_EQ(changes, QStringList({"CH3 on 01:30 +2", "CH2 on 02:10 +2", "CH1 on 02:30 +2",
                                        "CH2 off 02:40 +2", "CH4 on 02:45 +2", "CH4 off 02:55 +2",
                                        "CH1 off 02:30 +1", "CH3 off 02:30 +1"}));
    }
};

TEST_F(AutumnDayTest, SchedulesInTheRepeatedHourSwitchOnceAtTheMeantMoments) {
    switchesOnceAtTheMeantMoments(false);
}

TEST_F(AutumnDayTest, SchedulesInTheRepeatedHourSwitchOnceAlsoAfterEveryReload) {
    switchesOnceAtTheMeantMoments(true);
}
