// Whole calls on the simulated recorder, on a manual clock that moves whenever the channel
// thread sleeps on it: what the recorder was asked and played, and what the thread posted.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "channel/mailbox_codes.h"
#include "program/opcode.h"
#include "sim/sim_core.h"
#include "sim/simulated_recorder.h"
#include "testing/channel_rig.h"

namespace {

class SimCall : public ::testing::Test {
protected:
    void SetUp() override { Clock::install(&clock); }
    void TearDown() override {
        if (thread) {
            thread->Terminate();
            if (started) {
                thread->WaitFor();
            }
        }
        advancing = false;
        if (advancer.joinable()) {
            advancer.join();
        }
        thread.reset();
        broker.reset();
        velmor::installBackend(nullptr);
        Clock::install(nullptr);
    }

    void writePrompt(const QString& name, const QByteArray& samples) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(waveFile(samples));
    }
    // What the script does once the clock reaches a time.
    void at(int64_t ms, std::function<void()> action) { script.emplace(ms, std::move(action)); }

    void run(const std::vector<ProgramLine>& program, int64_t stopAtMs) {
        velmor::installBackend(&rec);
        thread = std::make_unique<TThreadSecretary>(buildProgram(program), "CH1", false, true, true,
                                                    true, 100, 500);
        thread->options().AudioDir = dir.path();
        broker = std::make_unique<TestBroker>(thread->mailbox(), clock);
        at(stopAtMs, [this] { thread->Terminate(); });
        started = true;
        thread->Resume();
        advancing = true;
        advancer = std::thread([this] {
            uint64_t seen = 0;
            while (advancing) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                const uint64_t now = clock.sleepSlices;
                if (now == seen) {
                    continue;
                }
                seen = now;
                clock.advance(50);
                while (!script.empty() && script.begin()->first <= clock.elapsedMs()) {
                    script.begin()->second();
                    script.erase(script.begin());
                }
            }
        });
        ASSERT_TRUE(broker->waitForThreadEnd());
        thread->WaitFor();
    }

    QStringList lines(uint8_t type) const {
        QStringList out;
        for (const TakenEntry& t : broker->entries()) {
            if (t.entry.MsgType == type) {
                out << QString("%1 %2 %3")
                           .arg(t.entry.MsgCode)
                           .arg(t.entry.MsgWithCmd)
                           .arg(t.entry.MsgParam);
            }
        }
        return out;
    }
    QStringList journal() {
        QStringList out;
        rec.journal("CH1", out);
        return out;
    }

    SleepTrackingClock clock;
    sim::SimulatedRecorder rec{sim::SimConfig::defaults(), clock};
    QTemporaryDir dir;
    std::multimap<int64_t, std::function<void()>> script;
    std::unique_ptr<TThreadSecretary> thread;
    std::unique_ptr<TestBroker> broker;
    bool started = false;
    std::atomic<bool> advancing{false};
    std::thread advancer;
};

TEST_F(SimCall, AnsweredCallPlaysThePromptAndTakesTheCallersKeys) {
    QByteArray prompt(15000, '\0');
    for (int i = 0; i < prompt.size(); ++i) {
        prompt[i] = static_cast<char>(i % 251);
    }
    writePrompt("greeting.wav", prompt);
    at(1000, [&] { rec.ring("CH1", "84951234567", 0); });
    at(9000, [&] { rec.keys("CH1", "42#"); });
    run({{opBegin, {}},
         {opWaitRing, {"2"}},
         {opPlayFile, {"greeting.wav"}},
         {opInputUntilKey, {"ext", "#", "5", "0"}},
         {opGetANI, {"ani"}},
         {opLogEvent, {"9", "%ani%: %ext%"}},
         {opEnd, {}}},
        60000);
    const QStringList events = lines(mtEvent);
    EXPECT_EQ(events.first(), "1 11 ");
    EXPECT_EQ(events.last(), "9 46 84951234567: 42");
    QByteArray played;
    ASSERT_TRUE(rec.played("CH1", played));
    EXPECT_EQ(played.left(prompt.size()), prompt);
    EXPECT_TRUE(lines(mtThread).contains("104 0 Выполнение закончено успешно"));
    const QStringList devices = lines(mtDevice);
    EXPECT_TRUE(devices.contains("32771 11 Определился номер звонящего абонента 84951234567"));
    EXPECT_TRUE(devices.contains("32770 11 Поступил сигнал #2"));
    EXPECT_EQ(journal(),
              QStringList({"attach shared", "output on", "dtmf-detect on", "off-hook",
                           "audio 11025 first", "audio 3975 last", "on-hook", "detach"}));
}

// Answers, takes an extension number, flashes and dials it, and waits for the answer.
const std::vector<ProgramLine> kTransfer = {{opBegin, {}},
                                            {opWaitRing, {"1"}},
                                            {opInputCount, {"ext", "3", "10", ""}},
                                            {opDial, {"F%ext%"}},
                                            {opWaitAnswer, {"answer", "20"}},
                                            {opLogEvent, {"9", "%ext% %answer%"}},
                                            {opEnd, {}}};

TEST_F(SimCall, TransferToAnExtensionThatAnswers) {
    rec.dialAnswer("202", sim::DialResponse::Answer);
    at(1000, [&] { rec.ring("CH1", "555", 0); });
    at(3000, [&] { rec.keys("CH1", "202"); });
    run(kTransfer, 60000);
    const QStringList events = lines(mtEvent);
    EXPECT_EQ(events, QStringList({"1 11 ", "4 22 F10202", "6 26 ", "7 26 ", "9 46 202 0"}));
    EXPECT_TRUE(lines(mtDevice).contains("32789 26 Сигнал контроля посылки вызова"));
    EXPECT_TRUE(journal().contains("dial F10202 mode 2"));
}

TEST_F(SimCall, TransferToABusyExtension) {
    rec.dialAnswer("201", sim::DialResponse::Busy);
    at(1000, [&] { rec.ring("CH1", "555", 0); });
    at(3000, [&] { rec.keys("CH1", "201"); });
    run(kTransfer, 60000);
    EXPECT_TRUE(lines(mtEvent).contains("8 26 "));
    EXPECT_TRUE(lines(mtEvent).contains("9 46 201 1"));
    EXPECT_TRUE(lines(mtDevice).contains("32779 26 Линия занята"));
}

TEST_F(SimCall, CallerHangingUpDuringThePromptRestartsTheProgramQuietly) {
    writePrompt("long.wav", QByteArray(11025 * 20, '\x80'));
    at(1000, [&] { rec.ring("CH1", "555", 0); });
    at(4000, [&] { rec.hangup("CH1"); });
    at(12000, [&] { rec.ring("CH1", "556", 0); });
    run({{opBegin, {}}, {opWaitRing, {"1"}}, {opPlayFile, {"long.wav"}}, {opEnd, {}}}, 14000);
    EXPECT_TRUE(lines(mtThread).filter("128 ").isEmpty());
    EXPECT_TRUE(lines(mtDevice).contains("32779 12 Линия занята"));
    const QStringList j = journal();
    EXPECT_EQ(j.filter("off-hook").size(), 2);
    EXPECT_EQ(j.filter("stop-audio").size(), 2);
}

TEST_F(SimCall, LineUnpluggedAndBackReattachesTheChannel) {
    at(1000, [&] { rec.line("CH1", false); });
    at(9000, [&] { rec.line("CH1", true); });
    at(12000, [&] { rec.ring("CH1", "555", 0); });
    run({{opBegin, {}}, {opWaitRing, {"1"}}, {opEnd, {}}}, 30000);
    const QStringList statuses = lines(mtThread);
    EXPECT_TRUE(
        statuses.contains("128 0 Линия отключена или прервано соединение с программой "
                          "записи."));
    EXPECT_TRUE(statuses.contains("106 0 Телефонная линия не подключена"));
    EXPECT_TRUE(statuses.contains("104 0 Выполнение закончено успешно"));
    EXPECT_GE(journal().filter("attach shared").size(), 2);
}

TEST_F(SimCall, StopWhileWaitingForARingEndsWithinOneWait) {
    run({{opBegin, {}}, {opWaitRing, {"1"}}}, 5000);
    const std::vector<TakenEntry> entries = broker->entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].entry.MsgCode, stStopped);
    EXPECT_LE(entries.back().atMs, 5200);
}

}  // namespace
