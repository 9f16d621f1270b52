// The whole service on its simulated recorder, on the real clock: N channels run a
// program that answers a call, logs an event, hangs up and waits for the next ring,
// while a caller rings every channel again and again and a console asks for the channel
// list without pause. Measured: calls answered per minute, event-log rows per second,
// the console's request latency, the process's processor use, and, with every channel
// waiting for a ring, the processor use and context switches per second.
//
//     service_channels_bench [channels] [seconds]

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "db/my_query.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "program/opcode.h"
#include "records/channel_rec.h"
#include "sim/simulated_recorder.h"
#include "testing/channel_rig.h"
#include "wire/byte_io.h"
#include "wire/codes.h"

using namespace harness;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long contextSwitches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

int count(TestService& s, const QString& sql) {
    int n = 0;
    s.call([&](SecretaryService& svc) {
        TMyQuery& q = svc.MyQuery();
        q.Close();
        q.ClearSQL();
        q.AddSQL(sql);
        if (q.Open()) {
            n = q.DataSet().FieldByName(q.DataSet().FieldName(0)).AsInteger();
        }
    });
    return n;
}

QByteArray channelRequest(int32_t code, const QString& device, const QString& hard, int prg = 0) {
    QByteArray m = msg::request(code);
    TChannelRec rec;
    rec.devicename = device;
    rec.channelhardname = hard;
    rec.programcode = prg;
    writeChannelRec(m, 26, rec);
    return m;
}

// A request's reply, passing over the channel-change notices that may come first.
QByteArray ask(WireClient& c, const QByteArray& request) {
    QByteArray m = c.request(request);
    while (reply::isError(m, ntfChannelsChanged)) {
        m = c.readMessage();
    }
    return m;
}

void run(int channels, int seconds) {
    TestService service;
    if (!service.started()) {
        std::fprintf(stderr, "service did not start\n");
        return;
    }
    sim::SimulatedRecorder* sim = nullptr;
    service.call([&](SecretaryService& s) { sim = s.simulatedRecorder(); });
    const QString device = QStringLiteral("Bench");
    sim->addDevice(device, channels, 2);

    WireClient console(10000);
    console.connectTo(service.port());
    console.login("TULPO", "tulpo");
    // Waits until the recorder's new channels are in the list.
    for (int i = 0; i < 200; ++i) {
        const QByteArray r = ask(console, msg::request(rqSendChannelList));
        if (r.size() >= 30 && wire::getI32(r, 26) >= channels + 4) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    QStringList hard;
    {
        const QByteArray r = ask(console, msg::request(rqSendChannelList));
        for (const TChannelRec& c :
             reply::items<TChannelRec>(r, channelrec::kSize, readChannelRec)) {
            if (c.devicename == device) {
                hard << c.channelhardname;
            }
        }
    }

    ProgramLine hangUp{opHangUp, {}};
    hangUp.next = 1;
    const QByteArray program =
        buildProgram({{opBegin, {}}, {opWaitRing, {"1"}}, {opLogEvent, {"9", "answered"}}, hangUp});
    int prg = 0;
    service.call([&](SecretaryService& s) {
        TMyQuery& q = s.MyQuery();
        q.Close();
        q.ClearSQL();
        // A program's recorder waits last 100 ms each, as the channel thread's own default.
        q.AddSQL(
            "insert into programs (name, commands, WaitMessage, PlayOverlap) values "
            "('bench', :prmVarBytes, 100, 500)");
        q.ParamByName("prmVarBytes").LoadFromStream(program);
        q.ExecSQL();
        q.Close();
        q.ClearSQL();
        q.AddSQL("select code from programs where name='bench'");
        q.Open();
        prg = q.DataSet().FieldByName("code").AsInteger();
    });
    for (const QString& h : hard) {
        ask(console, channelRequest(rqSetChannelPrg, device, h, prg));
        const QByteArray r = ask(console, channelRequest(rqStartThread, device, h));
        if (wire::getI32(r, 5) != successCode(rqStartThread)) {
            std::fprintf(stderr, "start %s: %d\n", qPrintable(h), wire::getI32(r, 5));
        }
    }

    // Idle: every channel waits for a ring.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double cpu0 = cpuSeconds();
    long cs0 = contextSwitches();
    auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%d channels waiting: cpu %.2f%% of one core, %.0f context switches/s\n", channels,
                100 * (cpuSeconds() - cpu0) / wall, (contextSwitches() - cs0) / wall);

    // Load: ring every channel again and again; the console asks all the while.
    const int rows0 = count(service, "select count(*) from eventlog");
    const int calls0 =
        count(service, "select count(*) from eventlog where msgtypecode=5 and msgcode=9");
    std::atomic<bool> ringing{true};
    std::thread caller([&] {
        while (ringing) {
            for (const QString& h : hard) {
                sim->ring(h, "555", 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::vector<double> latency;
    cpu0 = cpuSeconds();
    t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(seconds)) {
        QElapsedTimer t;
        t.start();
        const QByteArray r = ask(console, msg::request(rqSendChannelList));
        latency.push_back(t.nsecsElapsed() / 1e6);
        (void)r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    ringing = false;
    caller.join();
    const int rows = count(service, "select count(*) from eventlog") - rows0;
    const int calls =
        count(service, "select count(*) from eventlog where msgtypecode=5 and msgcode=9") - calls0;
    std::sort(latency.begin(), latency.end());
    const auto pct = [&](double p) {
        return latency.empty() ? 0.0
                               : latency[std::min(latency.size() - 1, size_t(p * latency.size()))];
    };
    std::printf(
        "%d channels busy for %.0f s: %.0f calls/min, %.0f event-log rows/s, "
        "request 5 latency p50 %.1f ms p99 %.1f ms (%zu requests), cpu %.0f%% of one core\n",
        channels, wall, calls * 60 / wall, rows / wall, pct(0.5), pct(0.99), latency.size(),
        100 * cpu / wall);
    service.stop();
}

}  // namespace

int main(int argc, char** argv) {
    ensureApplication();
    const int channels = argc > 1 ? std::atoi(argv[1]) : 32;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    run(channels, seconds);
    return 0;
}
