#pragma once
// For the page tests: event-log rows made the service's own way. A small
// program is switched on for a channel through a console of its own and a call
// is placed on the simulated recorder; the channel thread answers it and the
// service writes every event of the call to its log.

#include <QElapsedTimer>
#include <QThread>

#include "db/my_query.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "program/opcode.h"
#include "records/channel_rec.h"
#include "records/event_rec.h"
#include "sim/simulated_recorder.h"
#include "testing/channel_rig.h"
#include "text/cp1251.h"
#include "wire/codes.h"

namespace calltest {

constexpr int32_t kRunStart = 103;   // the program runs
constexpr int32_t kThreadEnd = 110;  // the channel thread has ended

// Answers a call, logs a department called ("101") and a user event, and ends.
inline std::vector<ProgramLine> answeringProgram() {
    return {{opBegin, {}},
            {opWaitRing, {"1"}},
            {opLogEvent, {"4", "101"}},
            {opLogEvent, {"10", "Отзыв | клиента"}},
            {opEnd, {}}};
}

class CallSeeder {
public:
    explicit CallSeeder(harness::TestService& service) : service_(service) {}

    // Switches the program on for `hard` and places one call from `caller`;
    // true once the channel's thread has ended after the call.
    bool call(const QString& hard, const QString& caller) {
        if (!console_.socket().isOpen()) {
            if (!console_.connectTo(service_.port()) ||
                !harness::reply::isSuccess(console_.login("TULPO", "tulpo"), rqAuthorize)) {
                return false;
            }
        }
        const int starts = count(hard, kRunStart);
        const int ends = count(hard, kThreadEnd);
        const int program = addProgram();
        if (!program ||
            !succeeded(channelRequest(rqSetChannelPrg, hard, program), rqSetChannelPrg) ||
            !succeeded(channelRequest(rqStartThread, hard, 0), rqStartThread)) {
            return false;
        }
        // The ring is placed once the program waits for it.
        if (!waitFor([&] { return count(hard, kRunStart) > starts; })) {
            return false;
        }
        sim::SimulatedRecorder* sim = nullptr;
        service_.call([&](SecretaryService& s) { sim = s.simulatedRecorder(); });
        if (!sim || !sim->ring(hard, caller, 0).ok) {
            return false;
        }
        return waitFor([&] { return count(hard, kThreadEnd) > ends; });
    }

    // The channel's rows as the service answers request 12.
    std::vector<TEventRec> rows(const QString& hard, uint8_t mask = 0) {
        const QByteArray name = cp1251::encode(hard) + '\0';
        QByteArray m = harness::msg::request(rqSendEventLog, 47 + name.size());
        wire::putU8(m, 42, mask);
        wire::putI32(m, 43, 1);
        m.replace(47, name.size(), name);
        return harness::reply::items<TEventRec>(ask(m), eventrec::kSize, readEventRec);
    }

private:
    // Thread rows of `hard` with status `code`.
    int count(const QString& hard, int32_t code) {
        int n = 0;
        for (const TEventRec& r : rows(hard, 1)) {
            n += r.msgCode == code ? 1 : 0;
        }
        return n;
    }
    static bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            if (done()) {
                return true;
            }
            QThread::msleep(30);
        }
        return false;
    }

    int addProgram() {
        int code = 0;
        const QString name = QStringLiteral("Ответ %1").arg(++programs_);
        service_.call([&](SecretaryService& s) {
            TMyQuery& q = s.MyQuery();
            q.Close();
            q.ClearSQL();
            q.AddSQL(
                QStringLiteral("insert into programs (name, commands) values (:prmStr, "
                               ":prmVarBytes)"));
            q.ParamByName(QStringLiteral("prmStr")).SetValue(name);
            q.ParamByName(QStringLiteral("prmVarBytes"))
                .LoadFromStream(buildProgram(answeringProgram()));
            if (!q.ExecSQL()) {
                return;
            }
            q.Close();
            q.ClearSQL();
            q.AddSQL(QStringLiteral("select code from programs where name=:prmStr"));
            q.ParamByName(QStringLiteral("prmStr")).SetValue(name);
            if (q.Open() && !q.DataSet().IsEmpty()) {
                code = q.DataSet().FieldByName(QStringLiteral("code")).AsInteger();
            }
        });
        return code;
    }

    static QByteArray channelRequest(int32_t code, const QString& hard, int32_t program) {
        QByteArray m = harness::msg::request(code);
        TChannelRec rec;
        rec.devicename = QStringLiteral("Velmor Sim");
        rec.channelhardname = hard;
        rec.programcode = program;
        writeChannelRec(m, 26, rec);
        return m;
    }

    // A request's reply, passing over the channel-list notices that may come first.
    QByteArray ask(const QByteArray& request) {
        QByteArray m = console_.request(request);
        while (harness::reply::isError(m, ntfChannelsChanged)) {
            m = console_.readMessage();
        }
        return m;
    }
    bool succeeded(const QByteArray& request, int32_t code) {
        return harness::reply::isSuccess(ask(request), code);
    }

    harness::TestService& service_;
    harness::WireClient console_;
    int programs_ = 0;
};

}  // namespace calltest
