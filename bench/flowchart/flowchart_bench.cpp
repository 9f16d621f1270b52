// Times the flowchart core on a diagram of 1,000 blocks holding 100 forks, nested ten deep
// in ten groups, one group holding 500 blocks: arranging it, loading and checking its stored
// forms, and deleting the 500-block group.

#include <QCoreApplication>
#include <cstdio>
#include <functional>

#include "flowchart/big_diagram.h"
#include "flowchart/diagram.h"
#include "flowchart/diagram_check.h"
#include "flowchart/edits.h"
#include "flowchart/layout.h"
#include "program/opcode.h"
#include "time/clock.h"

using namespace flowchart;
using flowchart::sample::buildDiagram;

namespace {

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
