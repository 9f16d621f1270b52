// Times the flowchart core on a diagram of 1,000 blocks holding 100 forks, nested ten deep
// in ten groups, one group holding 500 blocks: arranging it, loading and checking its stored
// forms, and deleting the 500-block group.

#include <QCoreApplication>
#include <cstdio>
#include <functional>

#include "flowchart/diagram.h"
#include "flowchart/diagram_check.h"
#include "flowchart/edits.h"
#include "flowchart/layout.h"
#include "program/opcode.h"
#include "time/clock.h"

using namespace flowchart;

namespace {

constexpr int kGroups = 10;
constexpr int kDepth = 10;
constexpr int kBlocks = 1000;
constexpr int kBigGroup = 500;

int endLink(const Diagram& d) {
    return d.CmdArray[1].InLink;  // the end block stays at index 1
}

int branchEnd(const Diagram& d, int fork, bool yes) {
    const TCommand& join = d.CmdArray[d.CmdArray[fork].PairIndex];
    return yes ? join.InLink : join.InLink2;
}

// Returns the diagram and the identity of the outermost fork of the 500-block group.
std::pair<Diagram, uint32_t> buildDiagram() {
    Diagram d;
    d.ClearConstructor(true);
    std::vector<std::vector<uint32_t>> groups(kGroups);
    for (int g = 0; g < kGroups; ++g) {
        int link = endLink(d);
        for (int k = 0; k < kDepth; ++k) {
            const EditResult r = insertOnLink(d, link, opIfEqual);
            const int fork = d.FindCommandById(r.inserted.front());
            groups[g].push_back(r.inserted.front());
            link = branchEnd(d, fork, k % 2 == 0);
        }
    }
    // Ordinary blocks: the first group grows to 500 blocks, the others share the rest.
    const int forkBlocks = 2 * kDepth;
    int ordinaryFirst = kBigGroup - forkBlocks;
    int ordinaryRest = kBlocks - d.blockCount() - ordinaryFirst;
    const auto fill = [&](const std::vector<uint32_t>& forks, int count) {
        for (int n = 0; n < count; ++n) {
            const int fork = d.FindCommandById(forks[n % forks.size()]);
            insertOnLink(d, branchEnd(d, fork, (n / forks.size()) % 2 == 1),
                         n % 3 == 0 ? opCreateVar : opPickUp);
        }
    };
    fill(groups[0], ordinaryFirst);
    for (int g = 1; g < kGroups; ++g) {
        const int share = ordinaryRest / (kGroups - g);
        fill(groups[g], share);
        ordinaryRest -= share;
    }
    ArrangeCommands(d);
    return {std::move(d), groups[0].front()};
}

// Milliseconds per run of `op`, averaged over `runs`; `prepare` runs untimed before each.
double timeIt(int runs, const std::function<void()>& prepare, const std::function<void()>& op) {
    int64_t total = 0;
    for (int i = 0; i < runs; ++i) {
        if (prepare) {
            prepare();
        }
        const int64_t start = appClock().elapsedMs();
        op();
        total += appClock().elapsedMs() - start;
    }
    return static_cast<double>(total) / runs;
}

// Same for very short operations: timed in one batch.
double timeBatch(int runs, const std::function<void()>& op) {
    const int64_t start = appClock().elapsedMs();
    for (int i = 0; i < runs; ++i) {
        op();
    }
    return static_cast<double>(appClock().elapsedMs() - start) / runs;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto [diagram, bigGroup] = buildDiagram();
    int forks = 0;
    for (const TCommand& c : diagram.CmdArray) {
        forks += c.isFork() ? 1 : 0;
    }
    if (const QString e = checkDiagram(diagram); !e.isEmpty()) {
        std::printf("diagram is broken: %s\n", qPrintable(e));
        return 1;
    }
    const QByteArray commands = packCommands(diagram.storedCommands());
    const QByteArray links = packLinks(diagram.storedLinks());
    std::printf("diagram: %d blocks, %d forks, %d connectors; blobs %lld + %lld bytes\n",
                diagram.blockCount(), forks, diagram.linkCount(),
                static_cast<long long>(commands.size()), static_cast<long long>(links.size()));

    const double arrange = timeBatch(1000, [&] { ArrangeCommands(diagram); });
    std::printf("arrange:                      %8.3f ms  (goal < 5)\n", arrange);

    const double load = timeBatch(100, [&] {
        Diagram d;
        const QString e = d.loadStored(*unpackCommands(commands), *unpackLinks(links));
        if (!e.isEmpty()) {
            std::printf("load refused: %s\n", qPrintable(e));
        }
        ArrangeCommands(d);
    });
    std::printf("unpack + load + check + arrange: %5.3f ms  (goal < 50)\n", load);

    Diagram work;
    int removed = 0;
    const double del = timeIt(
        20, [&] { work = diagram; },
        [&] {
            removed = static_cast<int>(
                DeleteCommand(work, work.FindCommandById(bigGroup)).removed.size());
        });
    std::printf("delete a fork holding %d blocks: %7.3f ms  (goal < 200)\n", removed, del);
    if (const QString e = checkDiagram(work); !e.isEmpty()) {
        std::printf("diagram broken after the delete: %s\n", qPrintable(e));
        return 1;
    }
    return 0;
}
