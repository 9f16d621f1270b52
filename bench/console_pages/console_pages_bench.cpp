// The event log and statistics report pages on large data, offscreen:
//   a reply of 100,000 event rows shown in the grid (goal under 1 s after the
//   reply) and exported (under 2 s);
//   a year of one channel's calls counted into hourly cells (under 200 ms);
//   the chart redrawn for its visible window (under 50 ms).
// Each figure is the min and the median of 3 runs.
// Built, never run by the tests: build/bin/console_pages_bench

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "console_fixture.h"
#include "event_log_export.h"
#include "event_log_page.h"
#include "report_chart.h"
#include "report_count.h"

namespace {

const double kYearStart = tdt::fromDate(QDate(2025, 1, 1));

void measure(const char* what, const std::function<void()>& run, double goalMs) {
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s min %7.1f ms  median %7.1f ms  (goal < %.0f ms)\n", what, ms[0], ms[1],
                goalMs);
}

// 100,000 rows of every type over a month on 32 channels.
std::vector<TEventRec> logRows() {
    std::vector<TEventRec> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        const int type = 1 + i % 5;
        rows.push_back({i + 1, kYearStart + i * 30.0 / 100000, type,
                        type == 5 ? 1 + i % 10 : i % 200,
                        QStringLiteral("Сообщение канала номер %1 | подробности").arg(i),
                        QStringLiteral("CH%1").arg(1 + i % 32), i % 40,
                        QStringLiteral("01.01.2025 12:%1:00").arg(i % 60)});
    }
    return rows;
}

// A year of one channel: 100 calls a day, each off hook, incoming, a department,
// a menu level, on hook; one in ten taken by the operator.
std::vector<TEventRec> yearOfCalls() {
    std::vector<TEventRec> rows;
    int code = 0;
    const auto add = [&](double t, int type, int msgCode, const QString& msg = {}) {
        rows.push_back({++code, t, type, msgCode, msg, QStringLiteral("CH1"), 0, QString()});
    };
    for (int day = 0; day < 365; ++day) {
        for (int c = 0; c < 100; ++c) {
            const double t = kYearStart + day + (8 * 60 + c * 6) / 1440.0;
            add(t, 3, report::RM_LOOP_CLOSED);
            add(t, 5, 1);
            add(t + 1 / 86400.0, 5, 4, QString::number(100 + c % 12));
            add(t + 2 / 86400.0, 5, 5, QStringLiteral("Главное меню"));
            if (c % 10 == 0) {
                add(t + 3 / 86400.0, 5, 3);
            }
            add(t + 60 / 86400.0, 3, report::RM_LOOP_OPEN);
        }
    }
    return rows;
}

}  // namespace

int main() {
    guitest::ensureGuiApplication();
    QTemporaryDir dir;
    IniSettings settings(dir.filePath("porterly.ini"));
    guitest::NoPasswordStore store;
    TMainForm form(settings, store, false);
    form.resize(1280, 800);
    form.show();

    const QByteArray reply = EventRows::replyOf(logRows());
    std::printf("reply of 100,000 rows: %.1f MB\n", reply.size() / 1e6);
    auto* page = dynamic_cast<EventLogPage*>(form.page(TaskPage::EventLog));
    const EventLogQuery query{{kYearStart, kYearStart + 31, 0, {}}, {"CH1", "CH2"}};
    measure(
        "100,000 rows: parse and show in the grid",
        [&] {
            page->takeReply(reply, query);
            page->grid()->viewport()->repaint();
        },
        1000);

    const auto rows = *EventRows::fromReply(reply);
    measure(
        "100,000 rows: export",
        [&] {
            TextExport out(dir.filePath("log.csv"));
            out.open();
            writeEventLogExport(out, query, rows, QDateTime::currentDateTime());
            out.commit();
        },
        2000);

    const auto year = EventRows::of(yearOfCalls());
    std::printf("a year of one channel: %d rows\n", year.size());
    const report::ReportPeriod hours{kYearStart, kYearStart + 365, 60};
    std::vector<TMySerie> series;
    for (int kind : {1, 8, 16}) {
        const QString what = QStringLiteral("a year in hourly cells, kind %1").arg(kind);
        measure(
            qPrintable(what), [&] { series = report::countReport(year, hours, kind); }, 200);
    }

    ReportChart chart;
    chart.resize(1000, 500);
    chart.show();
    // The incoming calls: ten an hour from 8 to 18 every day.
    const std::vector<int32_t> counts = report::countReport(year, hours, 1).front().counts;
    for (bool bars : {false, true}) {
        const QString kind = bars ? QStringLiteral("bars") : QStringLiteral("line");
        for (bool marks : {false, true}) {
            const ReportChart::Drawing d{hours, counts, QStringLiteral("График"), bars, marks};
            measure(
                qPrintable(QStringLiteral("chart (%1%2, 8,760 cells): draw, a day shown")
                               .arg(kind, marks ? QStringLiteral(", values") : QString())),
                [&] {
                    chart.draw(d);
                    chart.setWindow(0, 24);
                    chart.viewport()->repaint();
                },
                50);
        }
        chart.draw({hours, counts, QStringLiteral("График"), bars, false});
        int first = 24;
        measure(
            qPrintable(QStringLiteral("chart (%1): the window moved a day").arg(kind)),
            [&] {
                chart.setWindow(first += 24, 24);
                chart.viewport()->repaint();
            },
            50);
        measure(
            qPrintable(QStringLiteral("chart (%1): the whole year shown").arg(kind)),
            [&] {
                chart.setWindow(0, 8760);
                chart.viewport()->repaint();
            },
            50);
    }
    return 0;
}
