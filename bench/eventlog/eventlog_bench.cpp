// The event-log requests on a log of 1,000,000 rows over a year on 32 channels:
// request 12 for one day of one channel and for one month of all channels (goal: at
// least 100 MB/s), how long another console's small request waits meanwhile (goal: 99th
// percentile under 20 ms), and request 51 for the year.
// Built, never run by the tests: build/bin/eventlog_bench

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "db/events_store.h"
#include "db/reader_stores.h"
#include "db/service_database.h"
#include "db/sql_text.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "time/tdatetime.h"
#include "wire/byte_io.h"

using namespace harness;

namespace {

constexpr int kRows = 1000000;
constexpr int kChannels = 32;
const QDateTime kYearStart(QDate(2025, 1, 1), QTime(0, 0));

void fill(SecretaryService& s) {
    QSqlDatabase db = QSqlDatabase::database(s.database().localConnectionName());
    db.transaction();
    QSqlQuery q(db);
    q.prepare(
        "insert into channellist (code, devicename, channelhardname, channelusername) "
        "values (?, 'Velmor', ?, ?)");
    for (int c = 1; c <= kChannels; ++c) {
        q.addBindValue(c);
        q.addBindValue(QStringLiteral("CH%1").arg(c));
        q.addBindValue(QStringLiteral("Линия %1").arg(c));
        q.exec();
    }
    q.prepare(
        "insert into eventlog (date_time, msgtypecode, msgcode, channelcode, msg, "
        "MsgWithCmd, \"message\") values (?, ?, ?, ?, ?, 0, ?)");
    const qint64 step = qint64(365) * 86400 * 1000 / kRows;
    for (int i = 0; i < kRows; ++i) {
        q.addBindValue(sqltext::dateTimeText(kYearStart.addMSecs(step * i)));
        q.addBindValue(1 + i % 5);
        q.addBindValue(i % 40);
        q.addBindValue(1 + i % kChannels);
        q.addBindValue(QStringLiteral("Событие канала номер %1").arg(i));
        q.addBindValue(QStringLiteral("подробности"));
        q.exec();
    }
    db.commit();
}

QByteArray eventLog(double start, double end, const QStringList& names) {
    QByteArray body;
    for (const QString& n : names) {
        body += n.toLatin1() + '\0';
    }
    QByteArray m = msg::request(rqSendEventLog, 47 + body.size());
    wire::putF64(m, 26, start);
    wire::putF64(m, 34, end);
    wire::putU8(m, 42, 31);
    wire::putI32(m, 43, static_cast<int32_t>(names.size()));
    m.replace(47, body.size(), body);
    return m;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    TestService service;
    if (!service.started()) {
        std::fprintf(stderr, "service did not start\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    service.call(fill);
    std::printf("filled %d rows in %.1f s\n", kRows, t.elapsed() / 1000.0);

    // Where the time of a month's reply goes: the rows read through the events store on
    // a reply worker's own connection.
    service.call([](SecretaryService& s) {
        EventLogFilter f;
        f.start = tdt::fromDateTime(kYearStart.addMonths(2));
        f.end = tdt::fromDateTime(kYearStart.addMonths(3));
        std::unique_ptr<QThread> reader(QThread::create([&] {
            ReaderStores stores(s.database(), QStringLiteral("bench reader"));
            std::vector<double> ms;
            size_t rows = 0;
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer e;
                e.start();
                rows = stores.events.eventLog(f).value.size();
                ms.push_back(e.nsecsElapsed() / 1e6);
            }
            std::printf("one month read by a reply worker's store: median %.0f ms (%zu rows)\n",
                        median(ms), rows);
        }));
        reader->start();
        reader->wait();
    });

    // The consoles log in as the console program does: before a login the service takes only
    // a few short requests a second.
    WireClient c(60000);
    c.connectTo(service.port());
    c.login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));

    // One day of one channel.
    std::vector<double> day;
    for (int d = 0; d < 20; ++d) {
        const QDateTime from = kYearStart.addDays(10 * d + 3);
        t.restart();
        const QByteArray r = c.request(
            eventLog(tdt::fromDateTime(from), tdt::fromDateTime(from.addDays(1)), {"CH7"}));
        day.push_back(t.nsecsElapsed() / 1e6);
        if (d == 0) {
            std::printf("one day, one channel: %d rows\n", wire::getI32(r, 26));
        }
    }
    std::printf("request 12, one day of one channel: median %.1f ms\n", median(day));

    // A month of every channel, alone.
    std::vector<double> month;
    qint64 bytes = 0;
    for (int m = 0; m < 3; ++m) {
        const QDateTime from = kYearStart.addMonths(m + 2);
        t.restart();
        const QByteArray r =
            c.request(eventLog(tdt::fromDateTime(from), tdt::fromDateTime(from.addMonths(1)), {}));
        month.push_back(t.nsecsElapsed() / 1e6);
        bytes = r.size();
    }
    const double ms = median(month);
    std::printf(
        "request 12, one month of all channels: %.1f MB reply in median %.0f ms = %.0f MB/s "
        "(goal >= 100 MB/s)\n",
        bytes / 1e6, ms, bytes / 1e6 / (ms / 1000));

    // The same months again while a second console asks for the version without pause.
    std::atomic<bool> done{false};
    std::latch otherIn(1);
    std::vector<double> waits;
    std::thread other([&] {
        WireClient o;
        o.connectTo(service.port());
        o.login(QStringLiteral("TULPO"), QStringLiteral("tulpo"));
        otherIn.count_down();
        while (!done) {
            QElapsedTimer w;
            w.start();
            o.request(msg::request(rqSendServerVer));
            waits.push_back(w.nsecsElapsed() / 1e6);
        }
    });
    otherIn.wait();
    std::vector<double> again;
    for (int m = 0; m < 3; ++m) {
        const QDateTime from = kYearStart.addMonths(m + 2);
        t.restart();
        c.request(eventLog(tdt::fromDateTime(from), tdt::fromDateTime(from.addMonths(1)), {}));
        again.push_back(t.nsecsElapsed() / 1e6);
    }
    done = true;
    other.join();
    std::sort(waits.begin(), waits.end());
    std::printf(
        "another console's request meanwhile: p99 %.1f ms, longest %.0f ms over %zu requests "
        "(goal p99 < 20 ms)\n",
        waits[std::min(waits.size() - 1, waits.size() * 99 / 100)], waits.back(), waits.size());
    // The same months again: each reply worker has read the file before (its mapping of
    // the file and the memory of an earlier reply are in place).
    const double againMs = median(again);
    std::printf("request 12, the same months again: median %.0f ms = %.0f MB/s\n", againMs,
                bytes / 1e6 / (againMs / 1000));

    QByteArray r51 = msg::request(rqSendChannelsForReport);
    wire::putF64(r51, 26, tdt::fromDateTime(kYearStart));
    wire::putF64(r51, 34, tdt::fromDateTime(kYearStart.addYears(1)));
    wire::putU8(r51, 42, 21);
    t.restart();
    const QByteArray ch = c.request(r51);
    std::printf("request 51, the whole year: %d channels in %.0f ms\n", wire::getI32(ch, 26),
                t.nsecsElapsed() / 1e6);
    return 0;
}
