// The console's voice-mail player against the real service (local tables) on loopback:
//  1. the time from "play" to the first buffer queued on the sound output, over 20 starts;
//  2. a 10-minute message played through an output that takes its buffers at the pace of
//     a real sound card (or `speed` times faster), while another console keeps sending list
//     requests: whether the output ever runs dry, and how long each refill took against the
//     time the other buffer gives it.
// Built, never run by the tests: build/bin/voicemail_bench [speed]
// Times are wall time from the steady clock: the bench measures the real thing.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <thread>
#include <vector>

#include "audio/pcm16.h"
#include "console_session.h"
#include "db/my_query.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "scripted_ui_test_util.h"
#include "server_reply.h"
#include "vcmail_requests.h"
#include "voice_mail_player.h"
#include "wave/wave_header.h"

using namespace harness;

namespace {

constexpr int kRate = 11025;
constexpr int kMinutes = 10;

// A sound card's pace: one buffer at a time, each for as long as its samples last (divided
// by `speed`). The next buffer starts the moment the last one ends, before the player hears
// of it; none queued then means the sound ran dry.
class PacedOutput : public QObject, public AudioOutput {
public:
    explicit PacedOutput(double speed) : speed_(speed) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &PacedOutput::finished);
        clock_.start();
    }

    int64_t firstWriteNs = -1;  // since open
    int writes = 0;
    int underruns = 0;
    double longestGapMs = 0;
    std::vector<double> refillMs;  // buffer back to its refill queued
    std::vector<double> budgetMs;  // how long the other buffer was playing meanwhile

    bool available() const override { return true; }
    bool open(const WaveFormatEx&) override {
        close();
        opened_ = clock_.nsecsElapsed();
        firstWriteNs = -1;
        return true;
    }
    void write(int slot, const char*, qsizetype size) override {
        const int64_t now = clock_.nsecsElapsed();
        if (firstWriteNs < 0) {
            firstWriteNs = now - opened_;
        }
        ++writes;
        if (doneAt_[slot] >= 0) {
            refillMs.push_back((now - doneAt_[slot]) / 1e6);
            budgetMs.push_back(playingMs_);
            doneAt_[slot] = -1;
        }
        queue_.push_back({slot, size});
        if (!timer_.isActive()) {
            if (dryAt_ >= 0) {
                ++underruns;
                longestGapMs = std::max(longestGapMs, (now - dryAt_) / 1e6);
                dryAt_ = -1;
            }
            startNext();
        }
    }
    void pause() override {}
    void resume() override {}
    void close() override {
        timer_.stop();
        queue_.clear();
        dryAt_ = -1;
        doneAt_[0] = doneAt_[1] = -1;
    }
    int64_t playedSamples() const override { return 0; }
    void setVolume(double) override {}

private:
    void startNext() {
        if (queue_.empty()) {
            dryAt_ = clock_.nsecsElapsed();
            return;
        }
        playingMs_ = queue_.front().second / 2.0 / kRate * 1000 / speed_;
        timer_.start(static_cast<int>(std::lround(playingMs_)));
    }
    void finished() {
        const int slot = queue_.front().first;
        queue_.pop_front();
        startNext();
        doneAt_[slot] = clock_.nsecsElapsed();
        if (bufferDone_) {
            bufferDone_(slot);
        }
    }

    double speed_;
    QTimer timer_;
    QElapsedTimer clock_;
    int64_t opened_ = 0;
    int64_t dryAt_ = -1;
    int64_t doneAt_[2] = {-1, -1};
    double playingMs_ = 0;
    std::deque<std::pair<int, qsizetype>> queue_;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// A 16-bit message of `seconds`, written where the channels put theirs, and its row.
int addMessage(TestService& service, int seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds) * kRate);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(std::lround(6000 * std::sin(i * 0.21)));
    }
    QByteArray data(static_cast<qsizetype>(samples.size()) * 2, '\0');
    pcm16::write(samples, data.data());
    QFile f(QDir(service.dir()).filePath(QStringLiteral("Voice Mail Bank/bench.wav")));
    f.open(QIODevice::WriteOnly);
    f.write(
        TWaveHeader::forData(WaveFormatEx::pcmMono(kRate, 16), static_cast<uint32_t>(data.size()))
            .toBytes());
    f.write(data);
    f.close();
    int code = 0;
    service.call([&](SecretaryService& s) {
        TMyQuery& q = s.MyQuery();
        q.Close();
        q.ClearSQL();
        q.AddSQL(
            "insert into voicemail (usercode, date_time, \"length\", washear, filename) select "
            "code, :prmDatetime1, :prmDatetime2, 'false', 'bench.wav' from users where "
            "login='TULPO'");
        q.ParamByName("prmDatetime1").SetValue(QDateTime::currentDateTime());
        q.ParamByName("prmDatetime2").SetValue(seconds / 86400.0);
        q.ExecSQL();
        q.ClearSQL();
        q.AddSQL("select code from voicemail");
        q.Open();
        code = q.DataSet().FieldByName("code").AsInteger();
        q.Close();
    });
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double speed = argc > 1 ? std::max(1.0, QByteArray(argv[1]).toDouble()) : 1.0;
    TestService service;
    if (!service.started()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    const int code = addMessage(service, kMinutes * 60);

    QTemporaryDir dir;
    IniSettings settings(dir.filePath("porterly.ini"));
    ScriptedUi ui;
    ui.recordStatus = false;
    MemoryStore store;
    ConsoleSession session(ui, settings, store);
    if (!session.link().open("127.0.0.1", service.port(), 5000) ||
        !serverreply::readLogin(
            session.link().sendAndWait(serverreply::loginRequest("TULPO", "tulpo"), 5000))) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    PacedOutput output(speed);
    VoiceMailPlayer player(session, &output);
    int ended = 0;
    QObject::connect(&player, &VoiceMailPlayer::ended, [&] { ++ended; });
    // As the page does: the list is asked for again once the message counts as listened to.
    QObject::connect(&player, &VoiceMailPlayer::listened,
                     [&] { session.request(vcmail::listRequest()); });

    // 1. From "play" to the first buffer queued (the format, three chunks and the list asked
    // for).
    std::vector<double> startMs;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        player.play(code);
        const double ms = t.nsecsElapsed() / 1e6;
        if (output.firstWriteNs < 0) {
            std::fprintf(stderr, "playback did not start\n");
            return 1;
        }
        startMs.push_back(ms);
        player.StopPlayback(true);
    }
    std::printf(
        "play to first buffer queued: min %.1f ms, median %.1f ms, max %.1f ms (goal < "
        "300 ms)\n",
        percentile(startMs, 0), percentile(startMs, 0.5), percentile(startMs, 1));

    // 2. The whole message at the sound card's pace while another console asks for lists.
    std::atomic<bool> stop{false};
    std::atomic<int> otherRequests{0};
    std::thread other([&] {
        WireClient c(10000);
        c.connectTo(service.port());
        c.login("TULPO", "tulpo");
        const QByteArray requests[] = {msg::request(rqSendVcMailList),
                                       msg::request(rqSendUserList)};
        for (int i = 0; !stop; ++i) {
            if (c.request(requests[i % 2]).isEmpty()) {
                break;
            }
            ++otherRequests;
        }
    });
    output.refillMs.clear();
    output.budgetMs.clear();
    output.writes = 0;
    QElapsedTimer wall;
    wall.start();
    player.play(code);
    while (player.state() != VoiceMailPlayer::State::Stopped) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    stop = true;
    other.join();
    const double seconds = wall.elapsed() / 1000.0;
    const int slow = static_cast<int>(ui.events.filter("beep").size());
    std::printf("%d-minute message at %.0fx the sound card's pace: %.1f s, %s, %d writes\n",
                kMinutes, speed, seconds, ended ? "played to its end" : "NOT played to its end",
                output.writes);
    std::printf(
        "  output ran dry: %d times (longest %.1f ms); buffers of silence played for "
        "late data: %d\n",
        output.underruns, output.longestGapMs, slow);
    std::printf("  refill: median %.2f ms, p99 %.2f ms, max %.2f ms, of a %.0f ms budget\n",
                percentile(output.refillMs, 0.5), percentile(output.refillMs, 0.99),
                percentile(output.refillMs, 1), percentile(output.budgetMs, 0));
    std::printf("  the other console meanwhile: %d list requests (%.0f a second)\n",
                otherRequests.load(), otherRequests.load() / seconds);
    for (const QString& box : ui.events.filter("box ")) {
        std::printf("  shown: %s\n", qPrintable(box));
    }
    service.stop();
    return ended && output.underruns == 0 ? 0 : 2;
}
