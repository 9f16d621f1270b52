#include "console_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <deque>

#include "fake_server_test_util.h"
#include "files/file_size_limit_test_util.h"
#include "scripted_ui_test_util.h"
#include "server_reply.h"
#include "text/fixed_text.h"
#include "time/clock.h"
#include "wire/codes.h"

namespace {

int argc = 1;
char arg0[] = "console_link_test";
char* argv[] = {arg0, nullptr};

// The sockets of the fixtures need the application before they are made.
const bool appMade = [] {
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
    return true;
}();

void spin(int ms) {
    QEventLoop l;
    QTimer::singleShot(ms, &l, &QEventLoop::quit);
    l.exec();
}

// A service that knows one user.
struct SessionTest : ::testing::Test {
    ManualClock clock;
    QTemporaryDir dir;
    IniSettings settings{dir.filePath("porterly.ini")};
    FakeServer server;
    ScriptedUi ui;
    MemoryStore store;
    std::unique_ptr<ConsoleSession> session;
    packet::Rights rights{};
    bool answerLogins = true;

    void SetUp() override {
        Clock::install(&clock);
        rights[1] = rights[11] = 1;
        server.onRequest = [this](const QByteArray& req, QTcpSocket& peer) {
            if (packet::code(req) != rqAuthorize || !answerLogins) {
                return;
            }
            const QString login = fixedtext::read(req, 30, 21);
            const QString password = fixedtext::read(req, 76, 21);
            if (login != "IVANOV") {
                peer.write(packet::makeError(errBadLogin));
            } else if (password != "secret") {
                peer.write(packet::makeError(errBadPassword));
            } else {
                QByteArray m = packet::make(successCode(rqAuthorize));
                TUserRec u;
                u.login = "IVANOV";
                u.roleName = QStringLiteral("Операторы");
                u.roleCode = 3;
                writeUserRec(m, packet::kOffBody, u);
                packet::setRights(m, rights);
                peer.write(m);
            }
        };
        session = std::make_unique<ConsoleSession>(ui, settings, store);
    }
    void TearDown() override {
        session.reset();
        Clock::install(nullptr);
    }

    // A dialog step that types these values and presses "ОК".
    std::function<bool(LoginDialogValues&)> type(const QString& login, const QString& password,
                                                 bool keep = false) {
        return [=, this](LoginDialogValues& v) {
            v.host = "127.0.0.1";
            v.port = server.port();
            v.login = login;
            v.password = password;
            v.keepPassword = keep;
            return true;
        };
    }
    void loginOk() {
        ui.dialog.push_back(type("IVANOV", "secret"));
        ASSERT_TRUE(session->loginToServer());
        ui.events.clear();
    }
};

TEST_F(SessionTest, WrongPasswordThenRightOne) {
    ui.dialog.push_back(type("IVANOV", "wrong"));
    ui.dialog.push_back(type("PETROV", "secret"));
    ui.dialog.push_back(type("IVANOV", "secret"));
    EXPECT_TRUE(session->loginToServer());
    EXPECT_EQ(ui.events,
              QStringList({"dialog", QStringLiteral("box 16: Неверный пароль."), "dialog",
                           QStringLiteral("box 16: Неверное имя пользователя."), "dialog",
                           QStringLiteral("caption Автосекретарь 1.0 [IVANOV]"), "rights"}));
    EXPECT_EQ(session->currentUser().roleName, QStringLiteral("Операторы"));
    EXPECT_EQ(session->userRights(), rights);
    ASSERT_EQ(session->userRoles().size(), 1u);
    EXPECT_EQ(session->userRoles()[0].code, 3);
    EXPECT_EQ(settings.value("Last_Login").toString(), QStringLiteral("IVANOV"));
    EXPECT_EQ(settings.value("Last_Port").toInt(), server.port());
    // The dialog came back with what was typed last.
    EXPECT_EQ(ui.shown[1].login, QStringLiteral("IVANOV"));
    EXPECT_EQ(ui.shown[1].password, QStringLiteral("wrong"));
}

// A login whose settings cannot be saved (a full disk) is said, and the file keeps what it
// held; the next save stores them.
TEST_F(SessionTest, ALoginTheFileCannotTakeIsSaidAndTheFileIsKept) {
    settings.setValue("SonaletShowWarning", false);
    settings.setValue("Last_Login", "OLD");
    ASSERT_TRUE(settings.save());
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        FileSizeLimit full(before.size());
        ui.dialog.push_back(type("IVANOV", "secret"));
        EXPECT_TRUE(session->loginToServer());
    }
    EXPECT_TRUE(ui.events.contains(QStringLiteral("box 16: Ошибка записи в файл \"%1\". Настройки "
                                                  "не сохранены.\r%2")
                                       .arg(settings.fileName(), qt_error_string(EFBIG))))
        << ui.events.join('\n').toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    ui.dialog.push_back(type("IVANOV", "secret"));
    EXPECT_TRUE(session->loginToServer());
    EXPECT_EQ(IniSettings(settings.fileName()).value("Last_Login").toString(),
              QStringLiteral("IVANOV"));
}

TEST_F(SessionTest, FirstUseDialogAndCancelWritesNothing) {
    EXPECT_FALSE(session->loginToServer());
    EXPECT_EQ(ui.events, QStringList({"dialog", "close"}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].firstUse);
    EXPECT_EQ(ui.shown[0].host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ui.shown[0].port, 21234);
    EXPECT_FALSE(ui.shown[0].keepPassword);
    EXPECT_FALSE(QFile::exists(settings.fileName()));
}

TEST_F(SessionTest, IsServerFillsTheSuperuserOnFirstUse) {
    settings.setValue("IsServer", true);
    session->loginToServer();
    EXPECT_EQ(ui.shown[0].login, QStringLiteral("TULPO"));
    EXPECT_EQ(ui.shown[0].password, QStringLiteral("tulpo"));
}

TEST_F(SessionTest, UnreachableServiceShowsTheConnectionError) {
    const uint16_t port = server.port();
    server.stopListening();
    ui.dialog.push_back([port](LoginDialogValues& v) {
        v.port = port;
        v.login = "IVANOV";
        v.password = "secret";
        return true;
    });
    EXPECT_FALSE(session->loginToServer());
    EXPECT_EQ(ui.events,
              QStringList({"dialog",
                           QStringLiteral("box 16: Ошибка соединения с сервером.\rПроверьте "
                                          "настройки соединения"),
                           "dialog", "close"}));
}

TEST_F(SessionTest, TimeOutReturnsToTheLoginLoop) {
    loginOk();
    QTimer::singleShot(20, [this] { clock.advance(10001); });
    EXPECT_FALSE(session->requestServerVersion());
    EXPECT_EQ(ui.events,
              QStringList({QStringLiteral("box 16: Вышло время ожидания ответа сервера."), "dialog",
                           "close"}));
}

// A request with a limit of its own: its time-out is the caller's. A reply that comes
// late is dropped and leaves the session as it was; one that never comes within the reply
// time-out either makes the link count as lost (the login loop).
TEST_F(SessionTest, OwnLimitTimeOutIsTheCallersUntilTheReplyIsOverdue) {
    loginOk();
    QByteArray late = packet::make(successCode(rqSendServerVer));
    server.onRequest = [this](const QByteArray&, QTcpSocket&) {
        QTimer::singleShot(20, [this] { clock.advance(991); });
    };
    QByteArray r = session->request(serverreply::versionRequest(), 990);
    EXPECT_EQ(packet::code(r), errTimeout);
    EXPECT_FALSE(session->link().replyReady());
    server.peer()->write(late);
    for (int i = 0; i < 50 && !session->link().replyReady(); ++i) {
        spin(10);
    }
    EXPECT_TRUE(session->link().replyReady());
    clock.advance(20000);
    spin(50);
    EXPECT_TRUE(ui.events.isEmpty()) << ui.events.join('|').toStdString();

    // Never answered: nothing until the reply time-out has passed, then the login loop.
    r = session->request(serverreply::versionRequest(), 990);
    EXPECT_EQ(packet::code(r), errTimeout);
    clock.advance(9000);
    spin(50);
    EXPECT_TRUE(ui.events.isEmpty()) << ui.events.join('|').toStdString();
    clock.advance(1200);
    for (int i = 0; i < 50 && !ui.events.contains("close"); ++i) {
        spin(10);
    }
    EXPECT_EQ(ui.events,
              QStringList({QStringLiteral("box 16: Вышло время ожидания ответа сервера."), "dialog",
                           "close"}));
}

TEST_F(SessionTest, ARequestWithItsOwnTimeOutOutlastsTheReplyTimeOut) {
    loginOk();
    ui.recordStatus = false;
    // The reply comes after the reply time-out has passed but within the request's own.
    server.onRequest = [this](const QByteArray&, QTcpSocket& peer) {
        QTimer::singleShot(20, [this, &peer] {
            clock.advance(10001);
            QTimer::singleShot(20, [this, &peer] {
                clock.advance(20000);
                peer.write(packet::make(successCode(rqStopThread)));
            });
        });
    };
    const QByteArray late = session->request(packet::make(rqStopThread), 60000);
    EXPECT_TRUE(session->replySucceeded(late, rqStopThread));
    EXPECT_TRUE(ui.events.isEmpty()) << ui.events.join('|').toStdString();

    // Past its own limit it times out like any other request.
    server.onRequest = [this](const QByteArray&, QTcpSocket&) {
        QTimer::singleShot(20, [this] { clock.advance(60001); });
    };
    const QByteArray none = session->request(packet::make(rqStopThread), 60000);
    EXPECT_EQ(packet::code(none), errTimeout);
}

// What may happen while the user leaves a box or the login dialog open.
enum class Meanwhile {
    WatchRunsOut,     // the timed-out request's reply is overdue as well
    RequestTimesOut,  // a page's request (a timer's, a notice's) gets no reply either
    ServiceStops,     // the service's stop notice
    LateReply,        // the timed-out request's reply comes after all
};

struct LostLinkTest : SessionTest {
    void happen(Meanwhile m) {
        switch (m) {
            case Meanwhile::WatchRunsOut:
                clock.advance(10001);
                // The watch looks at the clock in a queued call of its own.
                QCoreApplication::sendPostedEvents();
                break;
            case Meanwhile::RequestTimesOut: {
                QTimer silence;  // the reply time-out passes while the request waits
                silence.setSingleShot(true);
                QObject::connect(&silence, &QTimer::timeout, [this] { clock.advance(10001); });
                silence.start(20);
                session->requestServerVersion();
                break;
            }
            case Meanwhile::ServiceStops: {
                int delivered = 0;
                const auto counted = QObject::connect(&session->link(), &ServerLink::noticeReceived,
                                                      [&delivered] { ++delivered; });
                server.peer()->write(packet::makeError(ntfServerStopped));
                for (int i = 0; i < 1000 && delivered == 0; ++i) {
                    spin(5);
                }
                QObject::disconnect(counted);
                EXPECT_EQ(delivered, 1);
                break;
            }
            case Meanwhile::LateReply:
                server.peer()->write(packet::make(successCode(rqSendServerVer)));
                for (int i = 0; i < 50 && !session->link().replyReady(); ++i) {
                    spin(10);
                }
                EXPECT_TRUE(session->link().replyReady());
                break;
        }
    }
};

// One lost link gives one box and then one login loop, however many further time-outs,
// stop notices or late replies come while the user leaves the box open, and none while
// the login dialog is up. A request with its own limit whose caller shows the time-out
// without the loop has the loop once its reply is overdue, after that same box.
TEST_F(LostLinkTest, OneBoxAndOneLoginLoopWhateverComesWhileTheyAreOpen) {
    using M = Meanwhile;
    const QString timeOut = QStringLiteral("box 16: Вышло время ожидания ответа сервера.");
    const QStringList again = {timeOut, "dialog",
                               QStringLiteral("caption Автосекретарь 1.0 [IVANOV]"),
                               "rights, page in view again"};
    struct Case {
        const char* what;
        bool ownLimit;  // the request waits 990 ms and its caller shows the time-out alone
        std::vector<Meanwhile> inBox;
        std::vector<Meanwhile> inDialog;
        QStringList expected;
    } cases[] = {
        {"two time-outs: the watch runs out under the box", false, {M::WatchRunsOut}, {}, again},
        {"three time-outs under the box", false, {M::WatchRunsOut, M::RequestTimesOut}, {}, again},
        {"the service stops under the box",
         false,
         {M::ServiceStops, M::RequestTimesOut},
         {},
         again},
        {"the late reply comes under the box",
         false,
         {M::LateReply, M::RequestTimesOut},
         {},
         again},
        {"two time-outs under the login dialog",
         false,
         {},
         {M::RequestTimesOut, M::WatchRunsOut},
         again},
        {"own limit: overdue under its box", true, {M::WatchRunsOut}, {}, again},
        {"own limit: three time-outs under its box",
         true,
         {M::RequestTimesOut, M::WatchRunsOut},
         {M::RequestTimesOut},
         again},
        {"own limit: the late reply comes under its box", true, {M::LateReply}, {}, {timeOut}},
    };
    loginOk();
    ui.recordStatus = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.events.clear();
        ui.whileBoxUp.push_back([&] {
            for (const Meanwhile m : c.inBox) {
                happen(m);
            }
        });
        ui.dialog.push_back([&](LoginDialogValues& v) {
            const size_t sent = server.requests.size();
            for (const Meanwhile m : c.inDialog) {
                happen(m);
            }
            // Nothing was sent on the link the loop is about to open anew.
            EXPECT_EQ(server.requests.size(), sent);
            return type("IVANOV", "secret")(v);
        });
        QTimer silence;
        silence.setSingleShot(true);
        QObject::connect(&silence, &QTimer::timeout,
                         [&] { clock.advance(c.ownLimit ? 991 : 10001); });
        silence.start(20);
        if (c.ownLimit) {
            const QByteArray r = session->request(serverreply::versionRequest(), 990);
            ASSERT_EQ(packet::code(r), errTimeout);
            session->showServerError(errTimeout, false);
        } else {
            EXPECT_FALSE(session->requestServerVersion());
        }
        // Nothing more comes later either: what the clock would set off runs in queued calls.
        clock.advance(20000);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(ui.events, c.expected);
        ui.dialog.clear();
        ui.whileBoxUp.clear();
    }
}

// The service's end of the connection closes (it died): the request that waits ends at once
// with one box that says the server disconnected, then the login loop; with nothing waiting
// the console says it at once as well. The clock moves only if the request still waits
// seconds later, and then past its time-out.
TEST_F(SessionTest, AClosedConnectionIsSaidAtOnceAndLeadsToOneLogin) {
    loginOk();
    ui.recordStatus = false;
    QTimer lateClock;
    QObject::connect(&lateClock, &QTimer::timeout, [this] { clock.advance(60000); });
    lateClock.start(3000);
    const auto answer = server.onRequest;
    server.onRequest = [answer](const QByteArray& req, QTcpSocket& peer) {
        if (packet::code(req) == rqSendServerVer) {
            peer.abort();
        } else {
            answer(req, peer);
        }
    };
    const QStringList loggedInAgain = {"dialog",
                                       QStringLiteral("caption Автосекретарь 1.0 [IVANOV]"),
                                       "rights, page in view again"};
    ui.dialog.push_back(type("IVANOV", "secret"));
    EXPECT_FALSE(session->requestServerVersion());
    EXPECT_EQ(ui.events, QStringList{QStringLiteral("box 16: Сервер отключился.")} + loggedInAgain);

    ui.events.clear();
    ui.dialog.push_back(type("IVANOV", "secret"));
    server.peer()->abort();
    for (int i = 0; i < 100 && !ui.events.contains(loggedInAgain.last()); ++i) {
        spin(10);
    }
    EXPECT_EQ(ui.events, QStringList{QStringLiteral("box 48: Сервер отключился.")} + loggedInAgain);
    EXPECT_TRUE(session->link().isConnected());
}

// A click refused while a request waited left the busy notice in the status bar; the login
// dialog that follows the lost link is not shown under it.
TEST_F(SessionTest, NoRequestIsSaidToRunWhileTheLoginDialogIsUp) {
    loginOk();
    QTimer lateClock;
    QObject::connect(&lateClock, &QTimer::timeout, [this] { clock.advance(60000); });
    lateClock.start(3000);
    server.onRequest = [this](const QByteArray&, QTcpSocket& peer) {
        EXPECT_FALSE(session->readyForRequest());  // the click
        peer.abort();
    };
    EXPECT_FALSE(session->requestServerVersion());
    EXPECT_EQ(ui.events,
              QStringList({QStringLiteral("status Выполняется предыдущий запрос, повторите "
                                          "действие позже..."),
                           "beep", QStringLiteral("box 16: Сервер отключился."), "status ",
                           "dialog", "close"}));
}

TEST_F(SessionTest, LoginTimeOutIsShownWithoutAnotherLoop) {
    // The login is never answered: once it has come, its wait runs out.
    server.onRequest = [this](const QByteArray&, QTcpSocket&) { clock.advance(10001); };
    ui.dialog.push_back([this](LoginDialogValues& v) {
        v.port = server.port();
        v.login = "IVANOV";
        v.password = "secret";
        return true;
    });
    EXPECT_FALSE(session->loginToServer());
    EXPECT_EQ(ui.events,
              QStringList({"dialog", QStringLiteral("box 16: Вышло время ожидания ответа сервера."),
                           "dialog", "close"}));
}

TEST_F(SessionTest, RightsChangedNoticeRefreshesTheTree) {
    loginOk();
    rights = {};
    rights[11] = 1;
    server.peer()->write(packet::makeError(ntfRightsChanged));
    for (int i = 0; i < 50 && !ui.events.contains("rights"); ++i) {
        spin(10);
    }
    EXPECT_EQ(ui.events,
              QStringList({QStringLiteral("box 64: Ваши права пользователя были изменены."), "hide",
                           "rights"}));
    EXPECT_EQ(session->userRights(), rights);
    // The refresh logged in again with the password typed at login.
    EXPECT_EQ(fixedtext::read(server.requests.back(), 76, 21), QStringLiteral("secret"));
}

TEST_F(SessionTest, RefreshRefusedByTheServiceGoesBackToTheLoginLoop) {
    loginOk();
    server.onRequest = [](const QByteArray&, QTcpSocket& peer) {
        peer.write(packet::makeError(errRoleNoRights));
    };
    session->refreshRights();
    EXPECT_EQ(ui.events, QStringList({QStringLiteral("box 16: Роль не имеет прав."), "hide",
                                      "dialog", "close"}));
}

TEST_F(SessionTest, OtherNotices) {
    loginOk();
    QByteArray channelError = packet::makeError(ntfChannelError);
    fixedtext::write(channelError, 26, 100, QStringLiteral("Нет файла"));
    fixedtext::write(channelError, 127, 36, "L1");
    server.peer()->write(channelError + packet::makeError(ntfChannelsChanged) +
                         packet::makeError(ntfServerStopped));
    for (int i = 0; i < 50 && !ui.events.contains("close"); ++i) {
        spin(10);
    }
    EXPECT_EQ(
        ui.events,
        QStringList(
            {QStringLiteral("box 16: Ошибка выполнения алгоритма на канале \"L1\":\rНет файла"),
             "channels", QStringLiteral("box 48: Сервер отключился."), "dialog", "close"}));
}

TEST_F(SessionTest, BusyNoticeWhileWaitingStaysSevenSeconds) {
    loginOk();
    bool refused = false;
    server.onRequest = [&](const QByteArray&, QTcpSocket& peer) {
        refused = !session->readyForRequest();  // a click during the wait
        clock.advance(7000);
        peer.write(packet::make(successCode(rqSendServerVer)));
    };
    session->requestServerVersion();
    EXPECT_TRUE(refused);
    EXPECT_EQ(ui.events, QStringList({QStringLiteral("status Выполняется предыдущий запрос, "
                                                     "повторите действие позже..."),
                                      "beep"}))
        << "a message 7000 ms later keeps the notice";
    server.onRequest = [&](const QByteArray&, QTcpSocket& peer) {
        clock.advance(1);
        peer.write(packet::make(successCode(rqSendServerVer)));
    };
    ui.events.clear();
    session->requestServerVersion();
    EXPECT_EQ(ui.events, QStringList({"status "}));
}

TEST_F(SessionTest, RememberedPasswordOnlyInTheSecretStore) {
    ui.dialog.push_back(type("IVANOV", "secret", true));
    ASSERT_TRUE(session->loginToServer());
    EXPECT_EQ(store.kept, QStringLiteral("secret"));
    EXPECT_TRUE(settings.value("Keep_Pswd").toBool());
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"));
    // Next login: the dialog shows it; unticking forgets it.
    ui.dialog.push_back(type("IVANOV", "secret", false));
    ASSERT_TRUE(session->loginToServer());
    EXPECT_EQ(ui.shown.back().password, QStringLiteral("secret"));
    EXPECT_FALSE(store.kept);
    EXPECT_FALSE(settings.value("Keep_Pswd").toBool());
}

TEST_F(SessionTest, NoSecretStoreMeansNotRememberedAndSaidSo) {
    store.available = false;
    ui.dialog.push_back(type("IVANOV", "secret", true));
    ASSERT_TRUE(session->loginToServer());
    EXPECT_TRUE(ui.events.contains(
        QStringLiteral("box 64: Пароль не запомнен: на этом компьютере нет хранилища паролей.")));
    EXPECT_FALSE(settings.value("Keep_Pswd").toBool());
    // The next dialog offers no box that cannot work.
    session->loginToServer();
    EXPECT_FALSE(ui.shown.back().canRemember);
    EXPECT_FALSE(ui.shown.back().keepPassword);
}

TEST_F(SessionTest, MessageBoxTypesAndReconnectRules) {
    loginOk();
    session->myMessageBox("x", 32);
    session->myMessageBox("x", 0);
    session->showServerError(-35, true);
    session->showServerError(-28, false);
    session->showServerError(-45, false);
    EXPECT_EQ(ui.events,
              QStringList({QStringLiteral("box 16: Ошибка выполнения запроса на сервере."),
                           QStringLiteral("box 16: Вышло время ожидания ответа сервера."),
                           QStringLiteral("box 16: Неизвестная ошибка #-45")}));
}

// Boxes asked for while they are held wait, in order, until they are shown; the box of a lost
// link and those of the login loop after it do not wait, and once shown nothing is held.
TEST_F(SessionTest, HeldBoxesWaitButALostLinkIsSaidAtOnce) {
    loginOk();
    ui.recordStatus = false;
    session->holdBoxes();
    session->myMessageBox(QStringLiteral("Аудиофайл слишком велик"), 16);
    session->showServerError(-35, true);
    EXPECT_TRUE(ui.events.isEmpty());
    ui.dialog.push_back(type("IVANOV", "wrong"));
    ui.dialog.push_back(type("IVANOV", "secret"));
    session->showServerError(errTimeout, true);
    EXPECT_EQ(ui.events,
              QStringList({QStringLiteral("box 16: Вышло время ожидания ответа сервера."), "dialog",
                           QStringLiteral("box 16: Неверный пароль."), "dialog",
                           QStringLiteral("caption Автосекретарь 1.0 [IVANOV]"),
                           "rights, page in view again"}));
    ui.events.clear();
    session->myMessageBox(QStringLiteral("Ошибок не обнаружено"), 64);
    EXPECT_TRUE(ui.events.isEmpty());
    session->showHeldBoxes();
    session->myMessageBox(QStringLiteral("После"), 48);
    EXPECT_EQ(ui.events,
              QStringList({QStringLiteral("box 16: Аудиофайл слишком велик"),
                           QStringLiteral("box 16: Ошибка выполнения запроса на сервере."),
                           QStringLiteral("box 64: Ошибок не обнаружено"),
                           QStringLiteral("box 48: После")}));
}

TEST_F(SessionTest, ServerVersion) {
    loginOk();
    server.onRequest = [](const QByteArray&, QTcpSocket& peer) {
        QByteArray m = packet::make(successCode(rqSendServerVer));
        wire::putI32(m, 26, 7);
        m.replace(30, 7, "1.0.0.0");
        peer.write(m);
    };
    EXPECT_EQ(session->requestServerVersion(), QStringLiteral("1.0.0.0"));
    server.onRequest = [](const QByteArray&, QTcpSocket& peer) {
        QByteArray m = packet::make(successCode(rqSendServerVer));
        wire::putI32(m, 26, 100000);  // more than the message holds
        peer.write(m);
    };
    EXPECT_FALSE(session->requestServerVersion());
    EXPECT_EQ(ui.events.last(), QStringLiteral("box 16: Не пришло подтверждение с сервера #152"));
}

}  // namespace
