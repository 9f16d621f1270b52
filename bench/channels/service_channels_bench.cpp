// The whole service on its simulated recorder, on the real clock: N channels run a
// program that answers a call, logs an event, hangs up and waits for the next ring,
// while a caller rings every channel again and again and a console asks for the channel
// list without pause. Measured: calls answered per minute, event-log rows per second,
// the console's request latency, the process's processor use; with every channel
// waiting for a ring, the processor use (goal < 0.1 % of a core) and the context
// switches per second, the process's wake-ups (goal < 10 a second); and, under load
// without the console, how many event rows each commit of the service's database
// writes (goal: one commit per loop pass, so many rows a commit).
//
//     service_channels_bench [channels] [seconds]

#include <sqlite3.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "db/my_query.h"
#include "db/service_database.h"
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

// Counts the commits of the service's connection (WAL mode calls the hook after each).
// The hook replaces SQLite's automatic checkpoints while it is set.
std::atomic<long> g_commits{0};

int countCommit(void*, sqlite3*, const char*, int) {
    ++g_commits;
    return SQLITE_OK;
}

void watchCommits(TestService& service, bool on) {
    service.call([on](SecretaryService& s) {
        QSqlDatabase db = QSqlDatabase::database(s.database().connection().name, false);
        sqlite3* h = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        if (on) {
            sqlite3_wal_hook(h, countCommit, nullptr);
        } else {
            sqlite3_wal_autocheckpoint(h, 1000);
        }
    });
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
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "%d channels waiting: cpu %.3f%% of one core (goal < 0.1%%), %.1f context switches/s "
        "(goal < 10)\n",
        channels, 100 * (cpuSeconds() - cpu0) / wall, (contextSwitches() - cs0) / wall);

    // Load: ring every channel again and again.
    std::atomic<bool> ringing{true};
    std::thread caller([&] {
        while (ringing) {
            for (const QString& h : hard) {
                sim->ring(h, "555", 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Without the console first: the event rows and the commits they took.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    int rows0 = count(service, "select count(*) from eventlog");
    watchCommits(service, true);
    g_commits = 0;
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const long commits = g_commits;
    const int written = count(service, "select count(*) from eventlog") - rows0;
    watchCommits(service, false);
    std::printf("%d channels busy, no console: %d event rows in %ld commits = %.1f rows a commit\n",
                channels, written, commits, commits > 0 ? double(written) / commits : 0.0);

    // Then the console asks for the channel list all the while.
    rows0 = count(service, "select count(*) from eventlog");
    const int calls0 =
        count(service, "select count(*) from eventlog where msgtypecode=5 and msgcode=9");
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
