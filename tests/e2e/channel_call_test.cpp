// Switching a channel's program on and off from a console on the real service: every
// error of requests 2 and 4, a whole call answered on the simulated recorder with its
// event-log rows and recorder journal, a stop in the middle of a call, and the supervised
// transfer of a compiled menu tree to a busy and to a silent extension.

#include <sys/ioctl.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <future>
#include <thread>

#include "channel/mailbox_codes.h"
#include "channel_fixture.h"
#include "engine/channel_engine.h"
#include "menu_compiler.h"
#include "program/opcode.h"
#include "protocol/console_server.h"
#include "sim/sim_core.h"
#include "testing/channel_rig.h"
#include "text/fixed_text.h"

namespace channeltest {
namespace {

class ChannelCallTest : public ChannelServiceTest {
protected:
    // A prompt uploaded for `program` under a server-side name.
    void addPrompt(int program, const QString& clientName, const QString& serverName,
                   bool writeFile = true) {
        if (writeFile) {
            QFile f(QDir(service_.dir()).filePath("Audio Files Bank/" + serverName));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(waveFile(QByteArray(2205, '\x90')));
        }
        exec(
            "insert into AudioFiles (NameInServer, NameInClient, IDPrg) values (:prmStr, "
            ":prmStr2, :prmInt)",
            [&](TMyQuery& q) {
                q.ParamByName("prmStr").SetValue(serverName);
                q.ParamByName("prmStr2").SetValue(clientName);
                q.ParamByName("prmInt").SetValue(program);
            });
    }
    // Sends each console's bytes while the service thread waits until all of them have
    // arrived, so that it reads them in one pass of its loop: no mailbox entry (a
    // thread's end) is served between them.
    void sendTogether(const std::vector<std::pair<WireClient*, QByteArray>>& sends) {
        qsizetype total = 0;
        for (const auto& s : sends) {
            total += s.second.size();
        }
        std::promise<void> holding;
        std::promise<void> sent;
        std::thread held([&] {
            service_.call([&](SecretaryService& s) {
                holding.set_value();
                sent.get_future().wait();
                const QDeadlineTimer deadline(10000);
                while (received(*s.console()) < total && !deadline.hasExpired()) {
                    std::this_thread::yield();
                }
            });
        });
        holding.get_future().wait();
        for (const auto& [console, bytes] : sends) {
            console->send(bytes);
        }
        sent.set_value();
        held.join();
    }
    // Bytes the system holds for the service's console sockets, not read yet.
    static qsizetype received(ConsoleServer& server) {
        qsizetype n = 0;
        for (const TClientRec& c : server.clients()) {
            int queued = 0;
            if (QTcpSocket* s = server.FindSocket(c.SocketHandle);
                s && ::ioctl(int(s->socketDescriptor()), FIONREAD, &queued) == 0) {
                n += queued;
            }
        }
        return n;
    }
    int32_t link(const QString& hard, int program) {
        return wire::getI32(ask(channelRequest(rqSetChannelPrg, kDevice, hard, program)), 5);
    }
    int32_t start(const QString& hard) {
        return wire::getI32(ask(channelRequest(rqStartThread, kDevice, hard)), 5);
    }
    // The event-log rows of a channel as "type code text".
    QStringList events(int channelCode) {
        return rows(
                   "select msgtypecode, msgcode, msg from eventlog where channelcode=:prmInt "
                   "order by code",
                   [&](TMyQuery& q) { q.ParamByName("prmInt").SetValue(channelCode); })
            .replaceInStrings("|", " ");
    }
    // Waits until a row starts with `prefix`.
    bool waitForPrefix(int channelCode, const QString& prefix) {
        return waitForRows(channelCode, prefix, 1);
    }
    // Waits until `count` rows start with `prefix`.
    bool waitForRows(int channelCode, const QString& prefix, int count) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 8000) {
            if (events(channelCode)
                    .filter(QRegularExpression("^" + QRegularExpression::escape(prefix)))
                    .size() >= count) {
                return true;
            }
            QThread::msleep(20);
        }
        ADD_FAILURE() << count << " x " << prefix.toStdString() << " not in\n"
                      << events(channelCode).join("\n").toStdString();
        return false;
    }
    bool waitForEvent(int channelCode, const QString& row) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 8000) {
            if (events(channelCode).contains(row)) {
                return true;
            }
            QThread::msleep(20);
        }
        ADD_FAILURE() << "no event " << row.toStdString() << " in\n"
                      << events(channelCode).join("\n").toStdString();
        return false;
    }
};

const std::vector<ProgramLine> kGreeting = {{opBegin, {}},
                                            {opWaitRing, {"1"}},
                                            {opPlayFile, {"greeting.wav"}},
                                            {opInputUntilKey, {"ext", "#", "5", "0"}},
                                            {opGetANI, {"ani"}},
                                            {opLogEvent, {"9", "%ani%: %ext%"}},
                                            {opEnd, {}}};

TEST_F(ChannelCallTest, StartAndStopAnswerEveryErrorInOrder) {
    const int empty = addProgram("Пустая", QByteArray());
    const int noPrompt = addProgram("Без записи", buildProgram(kGreeting));
    const int noFile = addProgram("Без файла", buildProgram(kGreeting));
    addPrompt(noFile, "greeting.wav", "gone.wav", false);
    // A count that promises more commands than the blob holds.
    QByteArray cut = buildProgram(kGreeting);
    cut.chop(10);
    const int truncated = addProgram("Обрезанная", cut);

    ASSERT_TRUE(sim_->addDevice("Плата 2", 1, 2).ok);
    ASSERT_TRUE(waitForList([](const auto& l) { return l.size() == 5; }));
    const QString other = channels()[4].channelhardname;
    ASSERT_TRUE(sim_->removeDevice("Плата 2").ok);
    ASSERT_TRUE(waitForList([](const auto& l) { return !l[4].deviceactive; }));
    ASSERT_TRUE(sim_->line("CH2", false).ok);
    ASSERT_TRUE(waitForList([](const auto& l) { return l[1].LineState == 0; }));

    struct Case {
        const char* what;
        QString device;
        QString hard;
        int program;  // linked first when not 0
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"unknown channel", kDevice, "CH9", 0, errBadDeviceChannel},
        {"wrong device", "Плата 2", "CH1", 0, errBadDeviceChannel},
        {"device gone", "Плата 2", other, 0, errDeviceOff},
        {"no line", kDevice, "CH2", 0, errNoLine},
        {"no program linked", kDevice, "CH3", 0, errNoProgram},
        {"program not compiled", kDevice, "CH3", empty, errNotCompiled},
        {"program shorter than its count", kDevice, "CH3", truncated, errNotCompiled},
        {"prompt never uploaded", kDevice, "CH3", noPrompt, errNoAudioFile},
        {"prompt file missing", kDevice, "CH3", noFile, errNoAudioFile},
    };
    for (const Case& c : cases) {
        if (c.program) {
            ASSERT_EQ(link(c.hard, c.program), successCode(rqSetChannelPrg)) << c.what;
        }
        const QByteArray r = ask(channelRequest(rqStartThread, c.device, c.hard));
        EXPECT_EQ(wire::getI32(r, 5), c.expected) << c.what;
    }
    EXPECT_FALSE(channel("CH3").secretaryactive);

    const QByteArray notFound = ask(channelRequest(rqStopThread, kDevice, "CH9"));
    EXPECT_TRUE(reply::isError(notFound, errBadDeviceChannel));
    const QByteArray notStarted = ask(channelRequest(rqStopThread, kDevice, "CH1"));
    EXPECT_TRUE(reply::isError(notStarted, errNotStarted));
}

TEST_F(ChannelCallTest, AProgramSwitchedOnAnswersACallAndStopsOnRequest) {
    const int prg = addProgram("Приветствие", buildProgram(kGreeting));
    addPrompt(prg, "greeting.wav", "p1.wav");
    ASSERT_EQ(link("CH1", prg), successCode(rqSetChannelPrg));
    ASSERT_TRUE(awaitChannelsNotice(watcher_));
    const int code = channel("CH1").code;

    ASSERT_EQ(start("CH1"), successCode(rqStartThread));
    EXPECT_TRUE(awaitChannelsNotice(watcher_));
    const TChannelRec running = channel("CH1");
    EXPECT_TRUE(running.secretaryactive);
    EXPECT_TRUE(running.IsStartedByHand);
    // Starting it again changes nothing and answers 102 once more.
    EXPECT_EQ(start("CH1"), successCode(rqStartThread));

    ASSERT_TRUE(waitForPrefix(code, QString("1 %1 ").arg(stRunStart)));
    ASSERT_TRUE(sim_->ring("CH1", "84951234567", 0).ok);
    ASSERT_TRUE(waitForPrefix(code, QString("2 %1 ").arg(opInputUntilKey)));
    ASSERT_TRUE(sim_->keys("CH1", "42#").ok);
    ASSERT_TRUE(waitForEvent(code, "5 9 84951234567: 42"));
    // The program's end is logged after its last event: on a busy machine, later.
    EXPECT_TRUE(waitForPrefix(code, QString("1 %1 ").arg(stRunDone)));
    const QStringList log = events(code);
    EXPECT_TRUE(log.contains("5 1 ")) << log.join("\n").toStdString();

    QStringList journal;
    ASSERT_TRUE(sim_->journal("CH1", journal));
    EXPECT_TRUE(journal.contains("off-hook")) << journal.join("\n").toStdString();
    EXPECT_TRUE(journal.contains("on-hook"));
    // The prompt played is the server's copy of the uploaded file.
    QByteArray played;
    ASSERT_TRUE(sim_->played("CH1", played));
    EXPECT_TRUE(played.contains(QByteArray(2205, '\x90')));

    // The program's end ends the thread: the slot is freed and the channel is idle.
    ASSERT_TRUE(waitForEvent(code, QString("1 %1 Автосекретарь завершил работу").arg(stThreadEnd)));
    ASSERT_TRUE(waitForList([](const auto& l) { return !l[0].secretaryactive; }));
    EXPECT_FALSE(channel("CH1").IsStartedByHand);
    const QByteArray again = ask(channelRequest(rqStopThread, kDevice, "CH1"));
    EXPECT_TRUE(reply::isError(again, errNotStarted));
}

TEST_F(ChannelCallTest, StopDuringACallAnswersEveryConsoleThatAsked) {
    const std::vector<ProgramLine> longPrompt = {
        {opBegin, {}}, {opWaitRing, {"1"}}, {opPlayFile, {"long.wav"}}, {opEnd, {}}};
    const int prg = addProgram("Длинная", buildProgram(longPrompt));
    QFile f(QDir(service_.dir()).filePath("Audio Files Bank/long_srv.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(waveFile(QByteArray(11025 * 30, '\x80')));
    f.close();
    addPrompt(prg, "long.wav", "long_srv.wav", false);
    ASSERT_EQ(link("CH2", prg), successCode(rqSetChannelPrg));
    ASSERT_EQ(start("CH2"), successCode(rqStartThread));
    const int code = channel("CH2").code;
    ASSERT_TRUE(waitForPrefix(code, QString("1 %1 ").arg(stRunStart)));
    ASSERT_TRUE(sim_->ring("CH2", "555", 0).ok);
    ASSERT_TRUE(waitForPrefix(code, QString("2 %1 ").arg(opPlayFile)));

    // Two consoles ask for the stop at once: both get 104. A start sent together with
    // one of the stops is taken while the thread is still stopping, and is refused.
    const QByteArray stop = channelRequest(rqStopThread, kDevice, "CH2");
    const QByteArray restart = channelRequest(rqStartThread, kDevice, "CH2");
    sendTogether({{&admin_, stop}, {&watcher_, stop + restart}});
    QList<QByteArray> adminReplies;
    QList<QByteArray> watcherReplies;
    for (WireClient* c : {&admin_, &watcher_}) {
        QList<QByteArray>& got = c == &admin_ ? adminReplies : watcherReplies;
        const int expected = c == &admin_ ? 1 : 2;
        for (QByteArray m = c->readMessage(); !m.isEmpty(); m = c->readMessage()) {
            if (!isChannelsNotice(m)) {
                got << m;
            }
            if (got.size() == expected) {
                break;
            }
        }
    }
    ASSERT_EQ(watcherReplies.size(), 2);
    const QByteArray refused = reply::isSuccess(watcherReplies[0], rqStopThread)
                                   ? watcherReplies.takeLast()
                                   : watcherReplies.takeFirst();
    EXPECT_TRUE(reply::isError(refused, errChannelBusy)) << reply::describe(refused).toStdString();
    ASSERT_EQ(adminReplies.size(), 1);
    ASSERT_EQ(watcherReplies.size(), 1);
    EXPECT_TRUE(reply::isSuccess(adminReplies[0], rqStopThread));
    EXPECT_TRUE(reply::isSuccess(watcherReplies[0], rqStopThread));
    QStringList journal;
    ASSERT_TRUE(sim_->journal("CH2", journal));
    EXPECT_TRUE(journal.contains("stop-audio")) << journal.join("\n").toStdString();
    EXPECT_FALSE(channel("CH2").secretaryactive);
    EXPECT_TRUE(
        events(code).contains(QString("1 %1 Автосекретарь завершил работу").arg(stThreadEnd)));
    // Neither console that stopped it is told by the line poll that follows.
    EXPECT_FALSE(awaitChannelsNotice(watcher_));
}

TEST_F(ChannelCallTest, TheLinePollLeavesAChannelWithAnExclusiveProgramAlone) {
    const int prg = addProgram("Своя линия", buildProgram({{opBegin, {}}, {opWaitRing, {"1"}}}));
    exec("update programs set IsExclusive='true' where code=:prmInt",
         [&](TMyQuery& q) { q.ParamByName("prmInt").SetValue(prg); });
    ASSERT_EQ(link("CH3", prg), successCode(rqSetChannelPrg));
    ASSERT_EQ(start("CH3"), successCode(rqStartThread));
    const int code = channel("CH3").code;
    ASSERT_TRUE(waitForPrefix(code, QString("1 %1 ").arg(stRunStart)));
    ASSERT_TRUE(awaitChannelsNotice(watcher_));  // the link
    ASSERT_TRUE(awaitChannelsNotice(watcher_));  // the start
    QStringList journal;
    ASSERT_TRUE(sim_->journal("CH3", journal));
    EXPECT_TRUE(journal.contains("attach exclusive")) << journal.join("\n").toStdString();
    // Two polls later the channel still shows its line, and no console was told otherwise.
    EXPECT_FALSE(awaitChannelsNotice(watcher_));
    EXPECT_EQ(channel("CH3").LineState, 1);
}

TEST_F(ChannelCallTest, APromptThatIsNoSoundFileGoesToTheServiceLogNotTheEventLog) {
    const int prg = addProgram("Битая запись", buildProgram(kGreeting));
    QFile f(QDir(service_.dir()).filePath("Audio Files Bank/broken.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound file at all");
    f.close();
    addPrompt(prg, "greeting.wav", "broken.wav", false);
    ASSERT_EQ(link("CH1", prg), successCode(rqSetChannelPrg));
    ASSERT_EQ(start("CH1"), successCode(rqStartThread));
    const int code = channel("CH1").code;
    ASSERT_TRUE(waitForPrefix(code, QString("1 %1 ").arg(stRunStart)));
    ASSERT_TRUE(sim_->ring("CH1", "555", 0).ok);
    ASSERT_TRUE(waitForPrefix(code, QString("1 %1 ").arg(stRunError)));
    QFile log(QDir(service_.dir()).filePath("service.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(
        text.contains("  Тип сообщения: Ошибка в потоке\r\n"
                      "  Функция/процедура: Канал CH1\r\n"
                      "  Вх. парамерты: \r\n"
                      "  Сообщение: ID=0007"))
        << text.right(2000).toStdString();
    EXPECT_TRUE(events(code).filter("ID=0007").isEmpty());
}

TEST_F(ChannelCallTest, TheScheduleStartsAndStopsAChannelWithoutAnyReply) {
    const int prg = addProgram("По расписанию", buildProgram({{opBegin, {}}, {opWaitRing, {"1"}}}));
    const int broken = addProgram("Без записи", buildProgram(kGreeting));
    const TChannelRec ch = channel("CH2");
    const tdt::TDateTime planned = tdt::fromWallClock(QDate(2026, 12, 12), QTime(9, 0));
    const auto startByPlan = [&](int program) {
        bool started = false;
        service_.call([&](SecretaryService& s) {
            started = s.channels()->StartThreadByPlan({ch.code, program, "CH2", planned});
        });
        return started;
    };
    EXPECT_FALSE(startByPlan(broken));
    EXPECT_FALSE(channel("CH2").secretaryactive);
    ASSERT_TRUE(startByPlan(prg));
    EXPECT_TRUE(awaitChannelsNotice(watcher_));
    const TChannelRec running = channel("CH2");
    EXPECT_TRUE(running.secretaryactive);
    EXPECT_FALSE(running.IsStartedByHand);
    EXPECT_EQ(running.programcode, prg);
    EXPECT_EQ(rows("select WasStart from channellist where code=:prmInt",
                   [&](TMyQuery& q) { q.ParamByName("prmInt").SetValue(ch.code); })
                  .value(0)
                  .left(16),
              "2026-12-12 09:00");

    service_.call([&](SecretaryService& s) { s.channels()->StopThreadByPlan(ch.code); });
    ASSERT_TRUE(waitForList([](const auto& l) { return !l[1].secretaryactive; }));
    EXPECT_TRUE(rows("select WasStart from channellist where code=:prmInt",
                     [&](TMyQuery& q) { q.ParamByName("prmInt").SetValue(ch.code); })
                    .value(0)
                    .isEmpty());
}

TEST_F(ChannelCallTest, AChannelThatCannotBeTunedTellsTheConsolesOfItsUserOnce) {
    const int prg = addProgram("Ожидание", buildProgram({{opBegin, {}}, {opWaitRing, {"1"}}}));
    ASSERT_EQ(link("CH4", prg), successCode(rqSetChannelPrg));
    sim_->setFailure("IVelmorChannelClient.SetDTMFDetect", 0x80040201);
    ASSERT_EQ(start("CH4"), successCode(rqStartThread));
    QByteArray notice;
    for (QByteArray m = admin_.readMessage(); !m.isEmpty(); m = admin_.readMessage()) {
        if (reply::isError(m, ntfChannelError)) {
            notice = m;
            break;
        }
    }
    ASSERT_FALSE(notice.isEmpty());
    EXPECT_EQ(fixedtext::read(notice, 26, 101), "Не удалось настроить канал ($0001)");
    EXPECT_EQ(fixedtext::read(notice, 127, 37), "CH4");
    // The retries that follow (every five seconds) are not forwarded again.
    sim_->setFailure("IVelmorChannelClient.SetDTMFDetect", 0);
    const QByteArray stopped = ask(channelRequest(rqStopThread, kDevice, "CH4"));
    EXPECT_TRUE(reply::isSuccess(stopped, rqStopThread)) << reply::describe(stopped).toStdString();
    const int code = channel("CH4").code;
    EXPECT_EQ(events(code).filter(QString("1 %1 ").arg(stChannelFailed)).size(), 1);
}

// A menu tree compiled as the console compiles it: the main menu's "1" and "2" transfer the
// caller with supervision to extensions 201 and 202, going on in the menu "Занят" when the
// extension is busy and in "Не отвечает" when it does not answer in a second. The line calls
// the extension after a flash with the caller on hold, and the flash that follows gives the
// caller back: the busy tone or the ringback ends, and the caller hears the menu and chooses
// in it.
TEST_F(ChannelCallTest, ASupervisedTransferGoesOnInTheBusyAndNoAnswerMenus) {
    using namespace menu;
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, "Главное меню", mlMainMenu);
    const TNodeId busy = tree.addLevel(root, "Занят", mlCommonMenu);
    const TNodeId silent = tree.addLevel(root, "Не отвечает", mlCommonMenu);
    const TNodeId later = tree.addLevel(busy, "Перезвоните позже", mlCommonMenu);
    const TNodeId leave = tree.addLevel(silent, "Оставьте сообщение", mlCommonMenu);
    tree.levelOf(root)->RingCount = 1;
    tree.levelOf(root)->AudioFile = "greeting.wav";
    for (TNodeId id : {busy, later}) {
        tree.levelOf(id)->AudioFile = "busy.wav";
    }
    for (TNodeId id : {silent, leave}) {
        tree.levelOf(id)->AudioFile = "silent.wav";
    }
    const auto putRow = [&](TNodeId level, const TCMD& row) {
        TMenuLevel& l = *tree.levelOf(level);
        l.Actions.insert(l.Actions.end() - 2, row);
        l.ActionCount = static_cast<int32_t>(l.Actions.size());
    };
    for (const char* extension : {"201", "202"}) {
        TCMD dial = NewAction(akDial, QString(extension).right(1));
        dial.Params[dpNumber].Value = QString("F") + extension;
        dial.Params[dpControl].Value = dialControlYes();
        dial.Params[dpBusyLevel].Value = QString::number(busy);
        dial.Params[dpNoAnswerLevel].Value = QString::number(silent);
        dial.Params[dpTimeOut].Value = "1";
        putRow(root, dial);
    }
    for (const auto& [level, next] : {std::pair{busy, later}, std::pair{silent, leave}}) {
        TCMD go = NewAction(akGoToMenu, "5");
        go.Params[0].Value = QString::number(next);
        putRow(level, go);
    }
    MemorySubroutines none;
    CompiledProgram compiled;
    const QString folder = "/opt/porterly/";
    ASSERT_TRUE(CompileMenuTree(tree, none, folder, compiled).ok);
    const int prg = addProgram("Переадресация", packCommands(compiled.CompiledCommands));
    addPrompt(prg, "greeting.wav", "p1.wav");
    addPrompt(prg, "busy.wav", "p2.wav");
    addPrompt(prg, "silent.wav", "p3.wav");
    addPrompt(prg, folder + "Audiofiles/переадресация вызова.wav", "p4.wav");
    ASSERT_TRUE(sim_->dialAnswer("201", sim::DialResponse::Busy).ok);
    ASSERT_TRUE(sim_->dialAnswer("202", sim::DialResponse::NoAnswer).ok);

    // Both roads at once, one a channel: the busy one on CH1, the silent one on CH2.
    struct Road {
        const char* channel;
        const char* key;
        const char* menu;
        const char* next;
        const char* dial;
        int code = 0;
    } roads[] = {{"CH1", "1", "5 5 ЗАНЯТ", "5 5 ПЕРЕЗВОНИТЕ ПОЗЖЕ", "dial F10201 mode 1"},
                 {"CH2", "2", "5 5 НЕ ОТВЕЧАЕТ", "5 5 ОСТАВЬТЕ СООБЩЕНИЕ", "dial F10202 mode 1"}};
    for (Road& road : roads) {
        ASSERT_EQ(link(road.channel, prg), successCode(rqSetChannelPrg));
        ASSERT_EQ(start(road.channel), successCode(rqStartThread));
        road.code = channel(road.channel).code;
    }
    const QString inputStarts = QString("2 %1 ").arg(opInputCount);
    for (const Road& road : roads) {
        ASSERT_TRUE(waitForProgramStart(road.code));
        ASSERT_TRUE(sim_->ring(road.channel, "4951234567", 0).ok);
    }
    for (const Road& road : roads) {
        ASSERT_TRUE(waitForRows(road.code, inputStarts, 1));
        ASSERT_TRUE(sim_->keys(road.channel, road.key).ok);
    }
    // The caller is back from hold in the menu of the road and chooses there (the service
    // takes a program's texts in capitals).
    for (const Road& road : roads) {
        ASSERT_TRUE(waitForEvent(road.code, road.menu));
        ASSERT_TRUE(waitForRows(road.code, inputStarts, 2));
        const sim::SimResult back = sim_->keys(road.channel, "5");
        ASSERT_TRUE(back.ok) << road.channel << ": " << back.text.toStdString();
    }
    for (const Road& road : roads) {
        ASSERT_TRUE(waitForEvent(road.code, road.next));
        // The extension called after a flash, then the flash alone.
        QStringList journal;
        ASSERT_TRUE(sim_->journal(road.channel, journal));
        EXPECT_EQ(journal.filter(QRegularExpression("^dial ")),
                  QStringList({road.dial, "dial F10 mode 1"}));
    }
}

}  // namespace
}  // namespace channeltest
