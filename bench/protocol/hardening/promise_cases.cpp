// The console port's promises, each measured against a fresh service with the goal it must
// meet: consoles of one address logging in together, another address's console beside the
// connections of one address, beside crawlers of 300 addresses, beside a spray of wrong
// logins, and the service's memory under each flood.

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "attackers.h"
#include "cases.h"
#include "harness/messages.h"
#include "harness/wire_client.h"
#include "service_process.h"

using namespace harness;

namespace {

const QString kConsole = QStringLiteral("127.0.0.1");
// The address whose many connections attack alone, apart from the attackers of many addresses.
const QString kOneAddress = QStringLiteral("127.10.0.2");

std::string oneDecimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string mib(double v) {
    return oneDecimal(v) + " MiB";
}

std::string ms(double v) {
    return oneDecimal(v) + " ms";
}

double loadNow() {
    return loadAverage().section(' ', 0, 0).toDouble();
}

// Gives the attackers time to take what they can before the consoles come.
void letAttackSettle() {
    QThread::msleep(3000);
}

// --- at-once32 -------------------------------------------------------------------------

// 32 consoles of one address connect and log in at the same moment (their threads let go
// together), 10 rounds in a row; the figures of all rounds under `prefix`.
bool consolesAtOnce(Run& run, const std::string& prefix) {
    constexpr int kConsoles = 32;
    constexpr int kRounds = 10;
    ServiceProcess service;
    if (!service.start()) {
        return false;
    }
    int roundsAllIn = 0;
    int lost = 0;
    Logins all;
    for (int round = 0; round < kRounds; ++round) {
        std::latch go(kConsoles);
        std::vector<Login> results(kConsoles);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kConsoles; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                go.arrive_and_wait();
                results[size_t(i)] = consoleLogin(service.port(), kConsole);
            }));
            threads.back()->start();
        }
        for (auto& th : threads) {
            th->wait();
        }
        int in = 0;
        for (const Login& l : results) {
            all.add(l);
            in += l.ok ? 1 : 0;
        }
        roundsAllIn += in == kConsoles ? 1 : 0;
        lost += kConsoles - in;
        if (in < kConsoles && qEnvironmentVariableIsSet("HARDENING_BENCH_LOG")) {
            std::printf("%s\n", qPrintable(service.log()));
        }
        QThread::msleep(200);
    }
    run.figures[prefix + "rounds all in (of 10)"] = roundsAllIn;
    all.into(run.figures, prefix);
    run.require(roundsAllIn == kRounds, prefix + "all 32 in, every one of 10 rounds (" +
                                            std::to_string(kRounds - roundsAllIn) +
                                            " rounds lost " + std::to_string(lost) + " consoles)");
    return true;
}

}  // namespace

Run atOnce32(int) {
    Run run;
    if (!consolesAtOnce(run, "no busy processes: ")) {
        return {};
    }
    constexpr int kBusy = 8;
    const BusyProcesses busy(kBusy);
    run.figures["8 busy: busy processes"] = busy.running();
    if (!consolesAtOnce(run, "8 busy: ")) {
        return {};
    }
    return run;
}

// --- one-address -----------------------------------------------------------------------

Run oneAddress(int) {
    struct Variant {
        const char* name;
        QByteArray opening;
    };
    const Variant variants[] = {{"300 wrong logins of one address: ", wrongLogin()},
                                {"300 crawlers of one address: ", QByteArray()}};
    Run run;
    for (const Variant& v : variants) {
        ServiceProcess service;
        if (!service.start()) {
            return {};
        }
        auto attack =
            startReconnecting(service.port(), reconnecting({kOneAddress}, 300, v.opening));
        letAttackSettle();
        const Logins l = loginsCount(service.port(), 25, 200, {kConsole});
        attack->stop();
        const std::string p = v.name;
        l.into(run.figures, p);
        run.figures[p + "attackers' connections closed"] = attack->count.load();
        run.require(l.failed == 0 && l.p99() < 2000,
                    p + "another address's console: none failed (" + std::to_string(l.failed) +
                        " of 25), login p99 < 2 s (" + ms(l.p99()) + ")");
    }
    return run;
}

// --- crawlers-300x4 --------------------------------------------------------------------

Run crawlers300x4(int) {
    ServiceProcess service;
    if (!service.start()) {
        return {};
    }
    // A logged-in console asks for the version 50 times a second all along, on a thread of
    // its own.
    std::latch loggedIn(1);
    std::atomic<bool> done{false};
    bool in = false;
    int requestsFailed = 0;
    std::vector<double> requestMs;
    std::unique_ptr<QThread> console(QThread::create([&] {
        WireClient c(kConsoleWaitMs);
        in = c.connectTo(service.port()) && reply::isSuccess(c.request(rightLogin()), rqAuthorize);
        loggedIn.count_down();
        while (in && !done.load()) {
            const auto sent = Steady::now();
            const bool answered =
                reply::isSuccess(c.request(msg::request(rqSendServerVer)), rqSendServerVer);
            requestMs.push_back(msSince(sent));
            requestsFailed += answered ? 0 : 1;
            QThread::msleep(20);
        }
    }));
    console->start();
    loggedIn.wait();

    const std::vector<QString> addresses = attackerAddresses(300);
    auto attack = startReconnecting(service.port(), reconnecting(addresses, 4));
    letAttackSettle();
    // 20 logins from the consoles' address and 20 from a crawler's, by turns.
    Logins own;
    Logins crawlers;
    for (int i = 0; i < 20; ++i) {
        own.add(consoleLogin(service.port(), kConsole));
        QThread::msleep(100);
        crawlers.add(consoleLogin(service.port(), addresses.front()));
        QThread::msleep(100);
    }
    done = true;
    console->wait();
    attack->stop();

    Run run;
    own.into(run.figures, "from 127.0.0.1: ");
    crawlers.into(run.figures, "from a crawler's address: ");
    run.figures["crawlers' connections closed"] = attack->count.load();
    run.figures["logged-in console: requests 52"] = double(requestMs.size());
    run.figures["logged-in console: 52 failed"] = requestsFailed + (in ? 0 : 1);
    run.figures["logged-in console: 52 p50 ms"] = percentile(requestMs, 0.5);
    run.figures["logged-in console: 52 p99 ms"] = percentile(requestMs, 0.99);
    const std::pair<const char*, const Logins*> froms[] = {{"127.0.0.1", &own},
                                                           {"a crawler's address", &crawlers}};
    for (const auto& [from, l] : froms) {
        run.require(l->failed == 0 && l->p99() < 2000,
                    std::string("logins from ") + from + ": none failed (" +
                        std::to_string(l->failed) + " of 20), p99 < 2 s (" + ms(l->p99()) + ")");
    }
    const double load = loadNow();
    run.require(in && requestsFailed == 0 && percentile(requestMs, 0.99) < 50,
                "a logged-in console's request 52: all answered, p99 < 50 ms (" +
                    ms(percentile(requestMs, 0.99)) + "; load " + oneDecimal(load) +
                    (load >= QThread::idealThreadCount() ? ", not below the core count)" : ")"));
    return run;
}

// --- spray -----------------------------------------------------------------------------

namespace {

// What porterly does when its login is closed or not answered: a message box ("Сервер
// остановлен" or the time-out's text) and its login dialog again; the user closes the box
// and presses «Вход» once more, about a second later.
constexpr int kUserRetryMs = 1000;
// How long the spray lasts at least: long enough for its logins to pile up in the service.
constexpr int kSprayMs = 30000;

}  // namespace

Run spray(int) {
    ServiceProcess service;
    if (!service.start()) {
        return {};
    }
    const auto sprayStart = Steady::now();
    auto attack = startSpray(service.port());
    letAttackSettle();
    // The console tries, as its user does, until it is in (for a minute at most).
    const auto firstTry = Steady::now();
    double inAfter = -1;
    int tries = 0;
    Logins during;
    while (msSince(firstTry) < 60000) {
        ++tries;
        const Login l = porterlyLogin(service.port(), kConsole);
        during.add(l);
        if (l.ok) {
            inAfter = msSince(firstTry);
            break;
        }
        QThread::msleep(kUserRetryMs);
    }
    while (msSince(sprayStart) < kSprayMs) {
        QThread::msleep(100);
    }
    attack->stop();
    const Login after = consoleLogin(service.port(), kConsole);

    Run run;
    run.figures["console: tries"] = tries;
    run.figures["console: in after ms (-1: never)"] = inAfter;
    run.figures["console: slowest try ms"] = *std::max_element(during.ms.begin(), during.ms.end());
    run.figures["login right after the spray: ms"] = after.ms;
    run.figures["login right after the spray: failed"] = after.ok ? 0 : 1;
    run.figures["wrong passwords answered"] = attack->count.load();
    run.require(inAfter >= 0 && inAfter <= kConsoleWaitMs,
                "a console retrying as porterly does gets in within 10 s (" +
                    (inAfter < 0 ? std::string("not in after ") + std::to_string(tries) + " tries"
                                 : ms(inAfter) + ", try " + std::to_string(tries)) +
                    ")");
    run.require(after.ok && after.ms < 1000,
                "a login right after the spray stops is answered at once, < 1 s (" +
                    (after.ok ? ms(after.ms) : std::string("failed after ") + ms(after.ms)) + ")");
    return run;
}

// --- memory ----------------------------------------------------------------------------

namespace {

// Memory that the service still holds once a flood has ended counts as given back when it is
// within this much of the idle service's.
constexpr double kFallBackMiB = 16;
// How far above the idle service's memory a flood may take it.
constexpr double kGrowthMiB = 64;
constexpr int kAfterSeconds = 60;

struct Flood {
    const char* name;
    std::function<std::unique_ptr<Attack>(quint16 port)> start;
};

std::vector<Flood> floods() {
    const auto halfHeadersAndWrongLogins = [] {
        std::vector<Reconnecting> peers;
        for (int i = 0; i < 2000; ++i) {
            peers.push_back({attackerAddress(i), i % 2 == 0 ? halfHeader() : wrongLogin()});
        }
        return peers;
    };
    return {
        {"crawlers of 300 addresses x 4",
         [](quint16 port) {
             return startReconnecting(port, reconnecting(attackerAddresses(300), 4));
         }},
        {"300 wrong logins of one address, reconnecting",
         [](quint16 port) {
             return startReconnecting(port, reconnecting({kOneAddress}, 300, wrongLogin()));
         }},
        {"2,000 addresses connecting, closed",
         [](quint16 port) {
             return startReconnecting(port, reconnecting(attackerAddresses(2000), 1));
         }},
        {"the spray of 300 addresses", [](quint16 port) { return startSpray(port); }},
        {"half headers and wrong logins of 2,000 addresses",
         [halfHeadersAndWrongLogins](quint16 port) {
             return startReconnecting(port, halfHeadersAndWrongLogins());
         }},
    };
}

}  // namespace

Run memory(int seconds) {
    Run run;
    for (const Flood& flood : floods()) {
        ServiceProcess service;
        if (!service.start()) {
            return {};
        }
        // The service as a site has it: a console has logged in and gone.
        consoleLogin(service.port(), kConsole);
        QThread::msleep(2000);
        const double idle = service.residentMiB();
        auto attack = flood.start(service.port());
        double peak = idle;
        for (int s = 0; s < seconds; ++s) {
            QThread::msleep(1000);
            peak = std::max(peak, service.residentMiB());
        }
        attack->stop();
        double fellBackAfter = -1;
        double after = 0;
        for (int s = 0; s <= kAfterSeconds; ++s) {
            after = service.residentMiB();
            if (fellBackAfter < 0 && after <= idle + kFallBackMiB) {
                fellBackAfter = s;
            }
            if (s < kAfterSeconds) {
                QThread::msleep(1000);
            }
        }
        const std::string p = std::string(flood.name) + ": ";
        run.figures[p + "idle MiB"] = idle;
        run.figures[p + "peak MiB"] = peak;
        run.figures[p + "60 s after MiB"] = after;
        run.figures[p + "fell back after s (-1: not in 60 s)"] = fellBackAfter;
        run.figures[p + "attackers' connections closed or answered"] = attack->count.load();
        run.require(peak < idle + kGrowthMiB,
                    p + "RSS below idle + 64 MiB (idle " + mib(idle) + ", peak " + mib(peak) + ")");
        run.require(after <= idle + kFallBackMiB,
                    p + "RSS back within 16 MiB of idle 60 s after the flood (" + mib(after) + ")");
    }
    return run;
}
