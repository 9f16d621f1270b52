#pragma once
// The whole service on loopback with its simulated recorder, a superuser console and
// a second console that watches notices, and the channel list read with request 5.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <vector>

#include "channel/mailbox_codes.h"
#include "db/my_query.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/service_sql.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "records/channel_rec.h"
#include "sim/simulated_recorder.h"
#include "wire/byte_io.h"
#include "wire/codes.h"

namespace channeltest {

using namespace harness;

class ChannelServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.started());
        for (WireClient* c : {&admin_, &watcher_}) {
            ASSERT_TRUE(c->connectTo(service_.port()));
            ASSERT_TRUE(reply::isSuccess(c->login("TULPO", "tulpo"), rqAuthorize));
        }
        service_.call([this](SecretaryService& s) { sim_ = s.simulatedRecorder(); });
        ASSERT_NE(sim_, nullptr);
    }

    static QByteArray channelRequest(int32_t code, const QString& device, const QString& hard,
                                     int32_t programCode = 0) {
        QByteArray m = msg::request(code);
        TChannelRec rec;
        rec.devicename = device;
        rec.channelhardname = hard;
        rec.programcode = programCode;
        writeChannelRec(m, 26, rec);
        return m;
    }

    static bool isChannelsNotice(const QByteArray& m) {
        return reply::isError(m, ntfChannelsChanged);
    }
    // Sends a request and returns its reply, passing over notices -46 that line and
    // device changes may send at any time.
    static QByteArray ask(WireClient& c, const QByteArray& request) {
        QByteArray m = c.request(request);
        while (isChannelsNotice(m)) {
            m = c.readMessage();
        }
        return m;
    }
    QByteArray ask(const QByteArray& request) { return ask(admin_, request); }
    // Reads messages until notice -46 (true) or the time-out; other messages are kept in
    // `others`.
    static bool awaitChannelsNotice(WireClient& c, QList<QByteArray>* others = nullptr) {
        for (;;) {
            const QByteArray m = c.readMessage();
            if (m.isEmpty()) {
                return false;
            }
            if (isChannelsNotice(m)) {
                return true;
            }
            if (others) {
                others->append(m);
            }
        }
    }

    std::vector<TChannelRec> channels(WireClient& c) {
        const QByteArray r = ask(c, msg::request(rqSendChannelList));
        EXPECT_TRUE(reply::isSuccess(r, rqSendChannelList)) << reply::describe(r).toStdString();
        return reply::items<TChannelRec>(r, channelrec::kSize, readChannelRec);
    }
    std::vector<TChannelRec> channels() { return channels(admin_); }

    TChannelRec channel(const QString& hard) {
        for (const TChannelRec& c : channels()) {
            if (c.channelhardname == hard) {
                return c;
            }
        }
        return {};
    }

    // Asks request 5 again until `ok` holds, for up to five seconds.
    bool waitForList(const std::function<bool(const std::vector<TChannelRec>&)>& ok) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            if (ok(channels())) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    // Runs a statement on the service's query (on the service thread).
    void exec(const QString& sql, const Bind& bind = {}) {
        EXPECT_TRUE(execSql(service_, sql, bind)) << sql.toStdString();
    }
    // The rows of a select, each as its fields' texts joined by "|".
    QStringList rows(const QString& sql, const Bind& bind = {}) {
        bool ok = false;
        const QStringList out = selectRows(service_, sql, bind, &ok);
        EXPECT_TRUE(ok) << sql.toStdString();
        return out;
    }

    // Waits until the channel's program runs: its message queue has been cleared, so
    // that a ring from now on is the first it hears.
    bool waitForProgramStart(int channelCode) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            const QStringList started = selectRows(
                service_,
                "select code from eventlog where channelcode=:prmInt and msgcode=:prmInt2",
                [&](TMyQuery& q) {
                    q.ParamByName("prmInt").SetValue(channelCode);
                    q.ParamByName("prmInt2").SetValue(static_cast<int>(stRunStart));
                });
            if (!started.isEmpty()) {
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }

    // A program row with these compiled commands; returns its code.
    int addProgram(const QString& name, const QByteArray& commands) {
        return addProgramRow(service_, name, commands);
    }

    TestService service_;
    WireClient admin_;
    WireClient watcher_{2500};
    sim::SimulatedRecorder* sim_ = nullptr;
    const QString kDevice = QStringLiteral("Velmor Sim");
};

}  // namespace channeltest
