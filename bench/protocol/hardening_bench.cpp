// The console port under attack: real TCP on loopback against the built secretaryd, one
// fresh service process (local tables, a free port) for every case, so that nothing one
// attack leaves behind touches the next. The attackers and the consoles run in this process
// on loopback addresses of their own (127.x.y.z); every figure is wall time.
//
//   build/bin/hardening_bench [--runs N] [--seconds S] [case...]
//
// --runs N: runs of each case (3). --seconds S: how long each attack lasts in the cases that
// have a length (memory: 300; crawlers, guessers, reconnecting, pipeline, flood: 10). Every
// run prints its figures, the load average before and after it and, for the cases with a
// goal, PASS or FAIL with what was missed; the summary gives min / median over the runs.
// HARDENING_BENCH_LOG=1 prints every failed login and the service's log where consoles
// were lost.
//
// Cases with a goal (a console's login is in when answered within its 10 s wait):
//   at-once32       32 consoles of 127.0.0.1 connect and log in at the same moment (their
//                   threads let go together), 10 rounds; then again while 8 busy processes
//                   load the machine. Goal: all 32 in, every round
//   one-address     300 connections of 127.10.0.2 each send a wrong first login and connect
//                   again when closed; then 300 crawlers of 127.10.0.2 (they send nothing and
//                   connect again at once when closed); meanwhile a console of 127.0.0.1
//                   logs in 25 times. Goal: none failed, login p99 < 2 s
//   crawlers-300x4  crawlers of 300 addresses x 4; a console logs in 20 times from 127.0.0.1
//                   and 20 times from a crawler's address while a logged-in console sends
//                   request 52 50 times a second. Goal: no login failed, login p99 < 2 s,
//                   request 52 p99 < 50 ms (with the load below the core count)
//   spray           300 addresses take turns, one connection with one wrong password every
//                   10 ms; from 3 s in a console tries as porterly's user does (a test
//                   connection, the login on a new one; after a closed or unanswered login
//                   the box and «Вход» again a second later) until it is in, for a minute at
//                   most; the spray lasts 30 s at least, and a login comes right after it
//                   stops. Goal: in within 10 s of the first try; that login < 1 s
//   memory          each flood for S seconds against a fresh service: crawlers of 300
//                   addresses x 4; 300 wrong logins of one address, reconnecting; 2,000
//                   addresses connecting and being closed; the spray; half headers and wrong
//                   logins of 2,000 addresses, reconnecting. The service's RSS every second,
//                   then for 60 s after. Goal: below idle + 64 MiB all along (the password
//                   checks' memory among it); back within 16 MiB of idle 60 s after
// Other attacks, figures only:
//   crawlers        a console logs in again and again (from 127.0.0.1 and 127.0.0.2) while
//                   crawlers send a byte of a login every 20 s and connect again at once when
//                   closed: 300 from the console's own address; 1 and 4 from each of 64 and
//                   of 300 addresses
//   guessers        8 and 200 connections of the console's address send wrong passwords, each
//                   the next as soon as its answer comes, on their own connections; the
//                   console logs in 3 s later, then once a second
//   reconnecting    one guesser of the console's address opens a new connection for every
//                   guess
//   pipeline        64 addresses pipeline request 6 before login beside a logged-in console;
//                   then 64 connections pipeline request 52 without reading the replies
//   unfinished      four headers claiming 64 MiB beside another console's 100 KB message; 48
//                   connections each send 62 MiB of a 63 MiB message
//   timing          how long an unknown login and a known one with a wrong password take
//   flood           request 52 of a logged-in console while 200 connections guess from one
//                   address and from 200

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hardening/cases.h"

namespace {

struct Case {
    const char* name;
    bool hasGoal;
    int defaultSeconds;  // 0: the case has no length of its own
    const char* what;
    std::function<Run(int seconds)> run;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"at-once32", true, 0,
         "32 consoles of one address log in at one moment, 10 rounds; again beside 8 busy "
         "processes",
         atOnce32},
        {"one-address", true, 0,
         "another address's console beside 300 wrong logins, then 300 crawlers, of one address",
         oneAddress},
        {"crawlers-300x4", true, 0,
         "consoles' logins and a logged-in console's request 52 beside crawlers of 300 x 4",
         crawlers300x4},
        {"spray", true, 0,
         "a console retrying as porterly's user does beside wrong logins of 300 addresses", spray},
        {"memory", true, 300, "the service's memory under five floods, and 60 s after each",
         memory},
        {"crawlers", false, 10, "logins beside crawlers that send a byte every 20 s", crawlers},
        {"guessers", false, 10, "logins beside 8 and 200 guessers of the console's address",
         guessers},
        {"reconnecting", false, 10,
         "logins beside a guesser of the console's address, a connection a guess",
         reconnectingGuesser},
        {"pipeline", false, 10, "requests pipelined before login; replies left unread", pipeline},
        {"unfinished", false, 0, "messages claiming 64 MiB; 48 connections sending 62 MiB",
         unfinished},
        {"timing", false, 0, "an unknown login's refusal against a wrong password's", timing},
        {"flood", false, 10, "a logged-in console's request 52 beside 200 guessers", flood}};
    return all;
}

void printHelp() {
    std::printf("usage: hardening_bench [--runs N] [--seconds S] [case...]\n\n");
    std::printf("cases with a goal (PASS / FAIL every run):\n");
    for (const Case& c : cases()) {
        if (c.hasGoal) {
            std::printf("  %-15s %s\n", c.name, c.what);
        }
    }
    std::printf("other attacks, figures only:\n");
    for (const Case& c : cases()) {
        if (!c.hasGoal) {
            std::printf("  %-15s %s\n", c.name, c.what);
        }
    }
    std::printf(
        "\n--runs N: runs of each case (3). --seconds S: the length of the attacks of memory "
        "(300),\ncrawlers, guessers, reconnecting, pipeline and flood (10). All cases when none "
        "is named.\nIn full: the head of bench/protocol/hardening_bench.cpp.\n");
}

// What the runs of one case gave.
struct CaseResults {
    QString loadBefore;
    QString loadAfter;
    std::map<std::string, std::vector<double>> figures;
    int passed = 0;
    std::vector<std::string> missed;  // "run N: goal"
};

void printSummary(const Case& c, const CaseResults& r, int runs) {
    std::printf("\n%s: load average before %s, after %s\n", c.name, qPrintable(r.loadBefore),
                qPrintable(r.loadAfter));
    for (const auto& [what, values] : r.figures) {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        std::printf("| %s | %s | %.1f / %.1f |\n", c.name, what.c_str(), v.front(),
                    v[v.size() / 2]);
    }
    if (!c.hasGoal) {
        return;
    }
    std::printf("%s: %s, %d of %d runs passed\n", c.name, r.passed == runs ? "PASS" : "FAIL",
                r.passed, runs);
    for (const std::string& m : r.missed) {
        std::printf("  missed: %s\n", m.c_str());
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    int seconds = 0;  // 0: each case's own
    std::vector<std::string> chosen;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QStringLiteral("--seconds") && i + 1 < args.size()) {
            seconds = std::max(1, args[++i].toInt());
        } else if (args[i] == QStringLiteral("--help") || args[i] == QStringLiteral("-h")) {
            printHelp();
            return 0;
        } else if (std::none_of(cases().begin(), cases().end(),
                                [&](const Case& c) { return args[i] == QLatin1String(c.name); })) {
            std::fprintf(stderr, "unknown case or option: %s\n\n", qPrintable(args[i]));
            printHelp();
            return 2;
        } else {
            chosen.push_back(args[i].toStdString());
        }
    }
    std::vector<std::pair<const Case*, CaseResults>> results;
    for (const Case& c : cases()) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), c.name) == chosen.end()) {
            continue;
        }
        const int length = seconds > 0 ? seconds : c.defaultSeconds;
        CaseResults r;
        r.loadBefore = loadAverage();
        for (int n = 1; n <= runs; ++n) {
            std::printf("%s run %d: load average %s\n", c.name, n, qPrintable(loadAverage()));
            std::fflush(stdout);
            const Run run = c.run(length);
            if (run.figures.empty()) {
                std::printf("%s: the service did not start\n", c.name);
                return 1;
            }
            for (const auto& [what, value] : run.figures) {
                std::printf("%s run %d | %s | %.1f\n", c.name, n, what.c_str(), value);
                r.figures[what].push_back(value);
            }
            std::string verdict;
            for (const std::string& m : run.missed) {
                verdict += (verdict.empty() ? "" : "; ") + m;
                r.missed.push_back("run " + std::to_string(n) + ": " + m);
            }
            r.passed += run.missed.empty() ? 1 : 0;
            std::printf("%s run %d: load average after %s", c.name, n, qPrintable(loadAverage()));
            if (c.hasGoal) {
                std::printf("; %s%s", run.missed.empty() ? "PASS" : "FAIL: ", verdict.c_str());
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        r.loadAfter = loadAverage();
        results.emplace_back(&c, std::move(r));
    }
    std::printf("\nsummary, min / median of %d runs\n", runs);
    for (const auto& [c, r] : results) {
        printSummary(*c, r, runs);
    }
    return 0;
}
