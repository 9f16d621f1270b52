// The voice-mail player against a scripted service (a console port whose chunk replies a
// test can hold back, drop, or replace) and a fake sound output, on a manual clock.

#include "voice_mail_player.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "audio/pcm16.h"
#include "console_session.h"
#include "expected_play.h"
#include "fake_audio_output.h"
#include "harness/server_thread.h"
#include "protocol/console_server.h"
#include "records/user_rec.h"
#include "scripted_ui_test_util.h"
#include "server_reply.h"
#include "time/clock.h"
#include "wire/byte_io.h"
#include "wire/codes.h"

using playtest::bytesOf;
using playtest::expectedPlay;
using playtest::voice;

namespace {

void spin(int ms = 5) {
    QEventLoop l;
    QTimer::singleShot(ms, &l, &QEventLoop::quit);
    l.exec();
}

bool waitFor(const std::function<bool()>& done, int realMs = 5000) {
    for (int waited = 0; !done(); waited += 5) {
        if (waited > realMs) {
            return false;
        }
        spin();
    }
    return true;
}

// The chunk requests of one playback, in order: the format alone (no bytes), the first
// chunk, the look-ahead, the second chunk, then a refill for each buffer played.
enum ChunkRequest { kFormat, kFirstChunk, kLookAhead, kSecondChunk, kFirstRefill };

// How the scripted service answers one chunk request.
enum class Answer { Chunk, Hold, Error, OtherCode, Oversized, EightBit };

// A console port that knows one message (code 5) and answers its chunks as the service does,
// except for the requests a test scripts otherwise.
class ScriptedService {
public:
    ScriptedService() : server_([this](ConsoleServer& s) { registerHandlers(s); }) {}

    quint16 port() const { return server_.port(); }
    void setMessage(const std::vector<int16_t>& samples) {
        std::lock_guard<std::mutex> l(m_);
        data_ = bytesOf(samples);
    }
    // Chunk request `index` (0 for the first) gets `answer`; `code` for Error.
    void script(int index, Answer answer, int32_t code = 0) {
        std::lock_guard<std::mutex> l(m_);
        scripted_[index] = {answer, code};
    }
    int chunkRequests() const { return requests_.load(); }
    int held() {
        std::lock_guard<std::mutex> l(m_);
        return static_cast<int>(held_.size());
    }
    std::vector<std::pair<int32_t, int32_t>> asked() {
        std::lock_guard<std::mutex> l(m_);
        return asked_;
    }
    // Sends the replies held back so far.
    void release() {
        server_.call([this](ConsoleServer& s) {
            std::lock_guard<std::mutex> l(m_);
            for (const auto& [handle, reply] : held_) {
                s.SendWhole(reply, handle);
            }
            held_.clear();
        });
    }

private:
    struct Scripted {
        Answer answer;
        int32_t code;
    };

    QByteArray chunk(int32_t offset, int32_t wanted, uint16_t bits) const {
        const qsizetype remaining = std::max<qsizetype>(0, data_.size() - offset);
        const bool last = wanted >= remaining;
        const qsizetype n = last ? remaining : wanted;
        QByteArray r = packet::make(successCode(rqSendChunkVcMail), packet::kKindRequest,
                                    std::max<qsizetype>(packet::kFixedSize, 57 + n));
        wire::putI32(r, 30, static_cast<int32_t>(data_.size()));
        wire::putU8(r, 34, last ? 1 : 0);
        r.replace(
            35, 18,
            TWaveHeader::forData(WaveFormatEx::pcmMono(11025, bits), 0).toBytes().mid(20, 18));
        wire::putI32(r, 53, static_cast<int32_t>(n));
        r.replace(57, n, data_.mid(offset, n));
        return r;
    }

    void registerHandlers(ConsoleServer& s) {
        s.table().add(rqAuthorize, [](const Request& rq) {
            TClientRec& c = rq.server.clients()[rq.server.FindClient(rq.handle)];
            c.Rights[14] = 1;
            c.Login = QStringLiteral("IVANOV");
            QByteArray m = packet::make(successCode(rqAuthorize));
            TUserRec u;
            u.login = c.Login;
            writeUserRec(m, packet::kOffBody, u);
            packet::setRights(m, c.Rights);
            rq.server.SendMsg(m, rq.handle);
        });
        s.table().add(rqSendChunkVcMail, [this](const Request& rq) {
            std::lock_guard<std::mutex> l(m_);
            const int index = requests_++;
            const int32_t offset = rq.i32(30);
            const int32_t wanted = rq.i32(53);
            asked_.emplace_back(offset, wanted);
            const auto it = scripted_.find(index);
            const Scripted what = it == scripted_.end() ? Scripted{Answer::Chunk, 0} : it->second;
            switch (what.answer) {
                case Answer::Chunk:
                    rq.server.SendWhole(chunk(offset, wanted, 16), rq.handle);
                    break;
                case Answer::Hold:
                    held_.emplace_back(rq.handle, chunk(offset, wanted, 16));
                    break;
                case Answer::Error:
                    rq.server.SendCode(what.code, rq.handle);
                    break;
                case Answer::OtherCode:
                    rq.server.SendMsg(packet::make(successCode(rqSendVcMailList)), rq.handle);
                    break;
                case Answer::Oversized: {
                    // Claims more bytes than were asked for (and than it carries).
                    QByteArray r = chunk(offset, wanted, 16);
                    wire::putI32(r, 53, wanted + 4096);
                    rq.server.SendWhole(r, rq.handle);
                    break;
                }
                case Answer::EightBit:
                    rq.server.SendWhole(chunk(offset, wanted, 8), rq.handle);
                    break;
            }
        });
    }

    std::mutex m_;
    QByteArray data_;
    std::map<int, Scripted> scripted_;
    std::atomic<int> requests_{0};
    std::vector<std::pair<int32_t, int32_t>> asked_;
    std::vector<std::pair<ConnectionHandle, QByteArray>> held_;
    harness::ServerThread server_;
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::ensureApplication();
        Clock::install(&clock);
        session = std::make_unique<ConsoleSession>(ui, settings, store);
        ASSERT_TRUE(session->link().open(QStringLiteral("127.0.0.1"), service.port(), 5000));
        const QByteArray login =
            session->link().sendAndWait(serverreply::loginRequest("IVANOV", "x"), 5000);
        ASSERT_TRUE(serverreply::readLogin(login));
        player = std::make_unique<VoiceMailPlayer>(*session, &output);
        output.busy = [this] { return player->fetching() || !session->link().replyReady(); };
        QObject::connect(player.get(), &VoiceMailPlayer::ended, [this] { ++ended; });
        QObject::connect(player.get(), &VoiceMailPlayer::failed, [this] { ++failed; });
        ui.recordStatus = false;
    }
    void TearDown() override {
        player.reset();
        session.reset();
        Clock::install(nullptr);
    }

    // Runs `action` from the event loop once `n` chunk replies are held back.
    void whenHeld(int n, std::function<void()> action) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll, n, action] {
            if (service.held() >= n) {
                poll->stop();
                poll->deleteLater();
                action();
            }
        });
        poll->start(2);
    }
    std::vector<int16_t> played() const { return pcm16::samples(output.played); }
    QStringList boxes() const { return ui.events.filter("box "); }

    ManualClock clock;
    ScriptedService service;
    ScriptedUi ui;
    MemoryStore store;
    QTemporaryDir dir;
    IniSettings settings{dir.filePath("porterly.ini")};
    std::unique_ptr<ConsoleSession> session;
    FakeAudioOutput output;
    std::unique_ptr<VoiceMailPlayer> player;
    int ended = 0;
    int failed = 0;
};

TEST_F(PlayerTest, TheWholeMessageReachesTheOutputSampleForSample) {
    struct Case {
        int samples;
        double db;
        const char* what;
    } cases[] = {
        {3000, 15, "fits into the first chunk"},
        {8192 + 900, 15, "the look-ahead is the message's short end"},
        {8192 + 1500, 40, "the look-ahead reaches the end exactly"},
        {8192 * 3 + 1500 + 700, 15, "a last chunk too small for the window"},
        {8192 * 2 + 1500 + 5000, 0, "gain control off"},
        {8192 * 2 + 1500 + 5000, 40, "gain control at its highest"},
    };
    output.autoPlay = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int16_t> message = voice(c.samples);
        service.setMessage(message);
        output.played.clear();
        ended = 0;
        const int before = service.chunkRequests();
        player->setMaxGainDb(c.db);
        qint64 length = -1;
        auto conn = QObject::connect(player.get(), &VoiceMailPlayer::started,
                                     [&](qint64 l) { length = l; });
        player->play(5);
        ASSERT_TRUE(waitFor([&] { return ended == 1; }));
        QObject::disconnect(conn);
        EXPECT_EQ(length, c.samples);
        EXPECT_EQ(player->state(), VoiceMailPlayer::State::Stopped);
        EXPECT_FALSE(output.isOpen);
        const std::vector<int16_t> got = played();
        ASSERT_EQ(got.size(), message.size());
        EXPECT_TRUE(got == expectedPlay(message, c.db));
        if (c.db == 0) {
            EXPECT_TRUE(got == message);  // off: the stored samples as they are
        }
        // Chunks of 16384 bytes after a 3000-byte look-ahead, one after another.
        const auto asked = service.asked();
        ASSERT_GE(asked.size(), size_t(before) + 1);
        EXPECT_EQ(asked[before + kFormat], std::make_pair(0, 0));
        EXPECT_EQ(asked[before + kFirstChunk], std::make_pair(0, 16384));
        if (c.samples > 8192) {
            EXPECT_EQ(asked[before + kLookAhead], std::make_pair(16384, 3000));
        }
    }
    EXPECT_EQ(output.changedWhileQueued, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
}

// Stopping while a chunk is awaited, at any point of the stream, leaves the buffers alone:
// the chunk that comes after the stop is written nowhere, and the next playback is whole.
TEST_F(PlayerTest, StopDuringAChunkWaitWritesIntoNoBuffer) {
    const std::vector<int16_t> message = voice(8192 * 4 + 1500 + 100);
    service.setMessage(message);
    for (int held : {kFormat, kFirstChunk, kLookAhead, kSecondChunk, kFirstRefill}) {
        SCOPED_TRACE(held);
        const int first = service.chunkRequests();
        service.script(first + held, Answer::Hold);
        output.played.clear();
        output.autoPlay = false;
        whenHeld(1, [this] {
            player->StopPlayback(true);
            service.release();  // the chunk comes after the stop
        });
        player->play(5);
        // The first buffer plays and comes back: its refill is the request held.
        if (held == kFirstRefill) {
            ASSERT_TRUE(waitFor([&] { return output.queued() == 2; }));
            output.playNext();
        }
        ASSERT_TRUE(waitFor([&] {
            return player->state() == VoiceMailPlayer::State::Stopped && !player->starting();
        }));
        EXPECT_FALSE(output.isOpen);
        ASSERT_TRUE(waitFor([&] { return session->link().replyReady(); }));
        spin(20);
        EXPECT_EQ(output.queued(), 0);
        EXPECT_EQ(output.changedWhileQueued, 0);

        output.autoPlay = true;
        output.played.clear();
        ended = 0;
        player->setMaxGainDb(0);
        player->play(5);
        ASSERT_TRUE(waitFor([&] { return ended == 1; }));
        EXPECT_TRUE(played() == message);
        player->setMaxGainDb(15);
    }
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
}

// A chunk that takes longer than its 990 ms stops playback with a message, not the session.
// A reply that never comes at all makes the link count as lost after the reply time-out.
TEST_F(PlayerTest, ASlowChunkStopsPlaybackWithAMessage) {
    service.setMessage(voice(8192 * 4));
    for (const bool arrivesLate : {true, false}) {
        SCOPED_TRACE(arrivesLate);
        ui.events.clear();
        failed = 0;
        const int first = service.chunkRequests();
        service.script(first + kFirstRefill, Answer::Hold);
        player->play(5);
        ASSERT_EQ(player->state(), VoiceMailPlayer::State::Playing);
        whenHeld(1, [this] { clock.advance(991); });
        output.playNext();  // the first buffer is back: its refill is held
        ASSERT_TRUE(waitFor([&] { return failed == 1; }));
        EXPECT_EQ(player->state(), VoiceMailPlayer::State::Stopped);
        EXPECT_FALSE(output.isOpen);
        EXPECT_EQ(boxes(),
                  QStringList({QStringLiteral("box 16: Вышло время ожидания ответа сервера.")}));
        EXPECT_FALSE(ui.events.contains("dialog"));
        if (arrivesLate) {
            service.release();
            ASSERT_TRUE(waitFor([&] { return session->link().replyReady(); }));
            clock.advance(20000);
            spin(20);
            EXPECT_FALSE(ui.events.contains("dialog"));
        } else {
            clock.advance(10001);
            ASSERT_TRUE(waitFor([&] { return ui.events.contains("close"); }));
            EXPECT_EQ(ui.events.filter("box ").size(), 2);
        }
    }
}

TEST_F(PlayerTest, ErrorAndUnexpectedRepliesStopPlayback) {
    struct Case {
        ChunkRequest request;
        Answer answer;
        int32_t code;
        QString box;
    } cases[] = {
        {kFormat, Answer::Error, errNoAudioFile,
         QStringLiteral("box 16: На сервере не найден аудиофайл.")},
        {kFirstChunk, Answer::Error, errNoAudioFile,
         QStringLiteral("box 16: На сервере не найден аудиофайл.")},
        {kFirstRefill, Answer::Error, errNoRights,
         QStringLiteral("box 16: Не достаточно прав для выполнения этой операции.")},
        {kFirstRefill, Answer::OtherCode, 0,
         QStringLiteral("box 16: Не пришло подтверждение с сервера")},
        {kFirstRefill, Answer::Oversized, 0,
         QStringLiteral("box 16: Не пришло подтверждение с сервера")},
        {kFormat, Answer::EightBit, 0,
         QStringLiteral("box 64: Несовместимый формат аудио данных.")},
    };
    service.setMessage(voice(8192 * 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        ui.events.clear();
        failed = 0;
        output.played.clear();
        const int first = service.chunkRequests();
        service.script(first + c.request, c.answer, c.code);
        player->play(5);
        if (c.request == kFirstRefill) {
            output.playNext();
        }
        ASSERT_TRUE(waitFor([&] { return !boxes().isEmpty(); }));
        EXPECT_EQ(boxes(), QStringList({c.box}));
        EXPECT_EQ(player->state(), VoiceMailPlayer::State::Stopped);
        EXPECT_FALSE(output.isOpen);
        EXPECT_EQ(failed, c.answer == Answer::EightBit ? 0 : 1);
        EXPECT_EQ(output.played.size(), c.request == kFirstRefill ? 16384 : 0);
        EXPECT_FALSE(ui.events.contains("dialog"));
        if (c.request == kFormat) {
            EXPECT_EQ(service.chunkRequests(), first + 1) << "no sound asked for";
        }
    }
    // No sound device, or one that cannot play the message's format: the user is told, and
    // no sound has been asked for (only the format, when there is a device to ask about).
    for (const bool deviceThere : {false, true}) {
        SCOPED_TRACE(deviceThere);
        ui.events.clear();
        output.hasDevice = deviceThere;
        output.openFails = true;
        const int first = service.chunkRequests();
        player->play(5);
        EXPECT_EQ(player->state(), VoiceMailPlayer::State::Stopped);
        EXPECT_FALSE(player->starting());
        EXPECT_EQ(boxes(), QStringList({QStringLiteral(
                               "box 48: Звуковое устройство недоступно: сообщение не может быть "
                               "прослушано.")}));
        EXPECT_EQ(service.chunkRequests(), first + (deviceThere ? 1 : 0));
        if (deviceThere) {
            EXPECT_EQ(service.asked().back(), std::make_pair(0, 0));
        }
    }
    output.hasDevice = true;
    output.openFails = false;

    // The service stopping ends playback and leads to the login loop.
    ui.events.clear();
    service.script(service.chunkRequests() + kFirstRefill, Answer::Error, ntfServerStopped);
    player->play(5);
    output.playNext();
    ASSERT_TRUE(waitFor([&] { return ui.events.contains("close"); }));
    EXPECT_EQ(boxes(), QStringList({QStringLiteral("box 16: Сервер отключился.")}));
    EXPECT_EQ(player->state(), VoiceMailPlayer::State::Stopped);
}

// A buffer that comes back while another request is being answered plays silence, with the
// notice and a beep; the position does not count the silence, and nothing of the message
// is lost.
TEST_F(PlayerTest, DataLateWhileAnotherRequestWaitsPlaysSilence) {
    const std::vector<int16_t> message = voice(8192 * 3 + 1500);
    service.setMessage(message);
    player->setMaxGainDb(0);
    service.script(service.chunkRequests() + kFirstRefill, Answer::Hold);
    player->play(5);
    QStringList notices;
    int64_t position = -1;
    // While the first buffer's refill waits, the second comes back, twice.
    whenHeld(1, [&] {
        ui.recordStatus = true;
        output.playNext();
        waitFor([&] { return output.queued() == 1; });
        notices = ui.events;
        output.playNext();  // the silence; its turn comes again while the chunk is awaited
        position = player->position();
        waitFor([&] { return output.queued() == 1; });
        service.release();
    });
    output.playNext();
    ASSERT_TRUE(waitFor([&] { return output.queued() == 2; }));
    EXPECT_EQ(notices, QStringList({QStringLiteral("status Аудио даные поступают слишком "
                                                   "медленно..."),
                                    "beep"}));
    EXPECT_EQ(position, 2 * 8192);  // the silence played does not count
    output.autoPlay = true;
    output.playNext();
    ASSERT_TRUE(waitFor([&] { return ended == 1; }));
    const std::vector<int16_t> got = played();
    ASSERT_EQ(got.size(), message.size() + 2 * 8192);
    std::vector<int16_t> expected(message.begin(), message.begin() + 2 * 8192);
    expected.insert(expected.end(), 2 * 8192, 0);
    expected.insert(expected.end(), message.begin() + 2 * 8192, message.end());
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(output.changedWhileQueued, 0);
}

// Pause holds the output; a buffer that came back just as the pause began is taken up on
// resume, and the message still plays to its end.
TEST_F(PlayerTest, PauseAndResumePlayToTheEnd) {
    const std::vector<int16_t> message = voice(8192 * 4 + 1500);
    service.setMessage(message);
    player->setMaxGainDb(0);
    player->play(5);
    player->PausePlayback();
    EXPECT_TRUE(output.paused);
    const int asked = service.chunkRequests();
    output.playNext();
    spin(20);
    EXPECT_EQ(service.chunkRequests(), asked);  // not refilled while paused
    player->PausePlayback();
    EXPECT_FALSE(output.paused);
    ASSERT_TRUE(waitFor([&] { return output.queued() == 2; }));
    output.autoPlay = true;
    output.playNext();
    ASSERT_TRUE(waitFor([&] { return ended == 1; }));
    EXPECT_TRUE(played() == message);
}

TEST_F(PlayerTest, SeekRestartsAtTheSampleAsked) {
    service.setMessage(voice(8192 * 4));
    player->play(5);
    output.playNext();
    ASSERT_TRUE(waitFor([&] { return output.queued() == 2; }));
    const int before = service.chunkRequests();
    player->seek(20000);
    ASSERT_EQ(player->state(), VoiceMailPlayer::State::Playing);
    EXPECT_EQ(service.asked()[before + kFormat], std::make_pair(40000, 0));
    EXPECT_EQ(service.asked()[before + kFirstChunk], std::make_pair(40000, 16384));
    EXPECT_EQ(player->position(), 20000);
    output.playNext();
    EXPECT_EQ(player->position(), 20000 + 8192);
    EXPECT_EQ(player->length(), 8192 * 4);
}

}  // namespace
