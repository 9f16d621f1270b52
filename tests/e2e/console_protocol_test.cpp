// The console port on loopback: framing, dispatch, rights, unknown codes,
// failing handlers, replies sent later and the stop notice, with stand-in handlers.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "protocol/answer_later.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "protocol/worker_pool.h"
#include "wire/byte_io.h"

using namespace harness;

namespace {

// Stand-ins: 52 answers a version text; 1 grants every right to the login "ALL";
// 13 answers an empty list; 14 fails unexpectedly; 7 answers, then fails.
void registerStandIns(ConsoleServer& s) {
    s.table().add(rqSendServerVer, [](const Request& rq) {
        rq.server.SendWhole(replies::counted(rqSendServerVer, "1.0", true), rq.handle);
    });
    s.table().add(rqAuthorize, [](const Request& rq) {
        const int i = rq.server.FindClient(rq.handle);
        if (rq.text(30, 21) != QStringLiteral("ALL")) {
            rq.server.SendCode(errBadLogin, rq.handle);
            return;
        }
        for (int r = 1; r <= kRightCount; ++r) {
            rq.server.clients()[i].Rights[r] = 1;
        }
        rq.server.clients()[i].Login = QStringLiteral("ALL");
        rq.server.SendMsg(replies::fixed(rqAuthorize), rq.handle);
    });
    s.table().add(rqSendUserList, [](const Request& rq) {
        rq.server.SendWhole(replies::list(rqSendUserList, 0, 251), rq.handle);
    });
    s.table().add(rqSendRoleList, [](const Request&) { throw std::runtime_error("broken"); });
    s.table().add(rqSendPrgList, [](const Request& rq) {
        rq.server.SendWhole(replies::list(rqSendPrgList, 0, 98), rq.handle);
        throw std::runtime_error("after the reply");
    });
}

class ConsolePortTest : public ::testing::Test {
protected:
    ConsolePortTest() : server_(registerStandIns) {}

    WireClient& connected(WireClient& c) {
        EXPECT_TRUE(c.connectTo(server_.port()));
        return c;
    }

    ServerThread server_;
};

QByteArray version() {
    return msg::request(rqSendServerVer);
}

// Polls `done` (run on the server's thread) until it holds, for at most 20 s.
bool waitOn(ServerThread& server, const std::function<bool(ConsoleServer&)>& done) {
    QElapsedTimer t;
    t.start();
    bool ok = false;
    while (!ok && t.elapsed() < 20000) {
        server.call([&](ConsoleServer& s) { ok = done(s); });
        if (!ok) {
            QThread::msleep(5);
        }
    }
    return ok;
}

}  // namespace

TEST_F(ConsolePortTest, RequestsBeforeLoginAndUnknownCodes) {
    WireClient c;
    connected(c);
    const QByteArray v = c.request(version());
    EXPECT_TRUE(reply::isSuccess(v, rqSendServerVer)) << reply::describe(v).toStdString();
    EXPECT_EQ(v.size(), 277);
    EXPECT_EQ(v.mid(26, 8), QByteArray("\x03\0\0\0"
                                       "1.0\0",
                                       8));

    // A request that needs a right, before any login.
    EXPECT_TRUE(reply::isError(c.request(msg::request(rqSendUserList)), errNoRights));

    for (const int32_t code : {0, 47, 54, -5, 21}) {
        const QByteArray r = c.request(msg::request(code));
        EXPECT_TRUE(reply::isError(r, errUnknownRequest))
            << code << ": " << reply::describe(r).toStdString();
    }
    // A protocol code whose module has not registered a handler.
    ASSERT_TRUE(reply::isSuccess(c.login("ALL", ""), rqAuthorize));
    EXPECT_TRUE(reply::isError(c.request(msg::request(rqSendEventLog)), errUnknownRequest));
    const QByteArray list = c.request(msg::request(rqSendUserList));
    EXPECT_TRUE(reply::isSuccess(list, rqSendUserList));
    EXPECT_EQ(list.size(), 277);
}

// However the bytes of requests are cut or joined, each request gets exactly one
// reply, in order.
TEST_F(ConsolePortTest, FramingOfPiecesAndJoinedMessages) {
    WireClient c;
    connected(c);
    // Long requests are taken once the console has logged in.
    ASSERT_TRUE(reply::isSuccess(c.login("ALL", ""), rqAuthorize));
    const QByteArray v = version();
    struct Case {
        const char* name;
        std::vector<QByteArray> writes;
        int replies;
    };
    const Case cases[] = {
        {"three reads", {v.left(100), v.mid(100, 100), v.mid(200)}, 1},
        {"split inside Len", {v.left(2), v.mid(2)}, 1},
        {"two in one write", {v + v}, 2},
        {"one and a half, then the rest", {v + v.left(30), v.mid(30)}, 2},
        {"a long request", {msg::request(rqSendServerVer, 300000)}, 1},
    };
    for (const Case& k : cases) {
        for (const QByteArray& w : k.writes) {
            c.send(w);
        }
        for (int i = 0; i < k.replies; ++i) {
            const QByteArray r = c.readMessage();
            EXPECT_TRUE(reply::isSuccess(r, rqSendServerVer))
                << k.name << ": " << reply::describe(r).toStdString();
        }
        // Nothing more came: the next reply answers the next request.
        EXPECT_TRUE(reply::isError(c.request(msg::request(0)), errUnknownRequest)) << k.name;
    }
}

TEST_F(ConsolePortTest, MessageThatIsNoRequestIsDroppedSilently) {
    WireClient c;
    connected(c);
    QByteArray notice = version();
    notice[4] = 0;
    c.send(notice);
    EXPECT_TRUE(reply::isError(c.request(msg::request(0)), errUnknownRequest));
}

TEST_F(ConsolePortTest, BadLengthIsRefusedAndClosesOnlyThatConnection) {
    WireClient other;
    connected(other);
    for (const int32_t len : {0, 25, 64 * 1024 * 1024 + 1, -277}) {
        WireClient c;
        connected(c);
        QByteArray m = version();
        wire::putI32(m, 0, len);
        c.send(m + version());  // what follows cannot be found any more
        const QByteArray r = c.readMessage();
        EXPECT_TRUE(reply::isError(r, errUnknownRequest))
            << len << ": " << reply::describe(r).toStdString();
        EXPECT_TRUE(c.waitClosed()) << len;
    }
    EXPECT_TRUE(reply::isSuccess(other.request(version()), rqSendServerVer));
}

TEST_F(ConsolePortTest, FailingHandlerStillAnswersOnce) {
    WireClient c;
    connected(c);
    ASSERT_TRUE(reply::isSuccess(c.login("ALL", ""), rqAuthorize));
    EXPECT_TRUE(reply::isError(c.request(msg::request(rqSendRoleList)), errQuery));
    // A handler that answered before failing is not answered twice.
    EXPECT_TRUE(reply::isSuccess(c.request(msg::request(rqSendPrgList)), rqSendPrgList));
    EXPECT_TRUE(reply::isSuccess(c.request(version()), rqSendServerVer));
}

TEST_F(ConsolePortTest, ConnectionThatLeavesMidRequestLeavesNoTrace) {
    {
        WireClient c;
        connected(c);
        ASSERT_TRUE(reply::isSuccess(c.login("ALL", ""), rqAuthorize));
        c.send(version().left(100));
        c.disconnect();
    }
    WireClient fresh;
    connected(fresh);
    EXPECT_TRUE(reply::isError(fresh.request(msg::request(rqSendUserList)), errNoRights));
    EXPECT_TRUE(reply::isSuccess(fresh.request(version()), rqSendServerVer));
    size_t live = 0;
    server_.call([&](ConsoleServer& s) { live = s.clients().size(); });
    EXPECT_EQ(live, 1u);
}

TEST_F(ConsolePortTest, StopSendsNoticeToEveryConsoleThenCloses) {
    WireClient a, b;
    connected(a);
    connected(b);
    ASSERT_TRUE(reply::isSuccess(b.login("ALL", ""), rqAuthorize));
    server_.stop();
    for (WireClient* c : {&a, &b}) {
        const QByteArray n = c->readMessage();
        EXPECT_TRUE(reply::isError(n, ntfServerStopped)) << reply::describe(n).toStdString();
        EXPECT_TRUE(c->waitClosed());
    }
}

// A socket error drops the half-received message with its connection; the
// console connects again and starts clean.
TEST_F(ConsolePortTest, SocketErrorClosesThatConnection) {
    WireClient other;
    connected(other);
    WireClient c;
    connected(c);
    ASSERT_TRUE(reply::isSuccess(c.login("ALL", ""), rqAuthorize));
    c.send(version().left(100));
    server_.call([](ConsoleServer& s) {
        QTcpSocket* socket = s.FindSocket(s.clients().back().SocketHandle);
        ASSERT_NE(socket, nullptr);
        emit socket->errorOccurred(QAbstractSocket::NetworkError);
    });
    EXPECT_TRUE(c.waitClosed());
    EXPECT_TRUE(reply::isSuccess(other.request(version()), rqSendServerVer));
    WireClient again;
    connected(again);
    EXPECT_TRUE(reply::isError(again.request(msg::request(rqSendUserList)), errNoRights));
}

TEST_F(ConsolePortTest, NoticeByRightReachesOnlyItsHolders) {
    WireClient holder, other;
    connected(holder);
    connected(other);
    ASSERT_TRUE(reply::isSuccess(holder.login("ALL", ""), rqAuthorize));
    server_.call([](ConsoleServer& s) { s.notifyRightHolders(1, ntfChannelsChanged); });
    EXPECT_TRUE(reply::isError(holder.readMessage(), ntfChannelsChanged));
    // The other console's first message is the answer to its own next request.
    EXPECT_TRUE(reply::isSuccess(other.request(version()), rqSendServerVer));
}

// Replies sent later go out in the order the console asked, whatever order they are
// ready in, and what else is sent to that console meanwhile waits behind them; other
// consoles are not held. A reply for a console that has gone is dropped, and a job of
// the worker pool that fails is still answered, once.
TEST(ConsolePortDeferred, RepliesGoOutInTheOrderAskedAndOnlyToLiveConsoles) {
    std::vector<DeferredReply> later;  // used on the server's thread only
    std::unique_ptr<WorkerPool<int>> pool;
    ServerThread server([&](ConsoleServer& s) {
        registerStandIns(s);
        s.table().add(rqSendVcMailList, [&](const Request& rq) { later.push_back(rq.defer()); });
        pool = std::make_unique<WorkerPool<int>>(1, [](int) { return std::make_unique<int>(0); });
        s.table().add(rqSendEventLog, [&](const Request& rq) {
            answerLater(rq, *pool, [](int&) -> QByteArray { throw std::runtime_error("broken"); });
        });
    });
    const auto deferred = [&](size_t n) {
        return waitOn(server, [&](ConsoleServer&) { return later.size() == n; });
    };
    const auto listOf = [](qsizetype count) { return replies::list(rqSendVcMailList, count, 8); };

    WireClient c, other;
    ASSERT_TRUE(c.connectTo(server.port()));
    ASSERT_TRUE(other.connectTo(server.port()));
    ASSERT_TRUE(reply::isSuccess(c.login("ALL", ""), rqAuthorize));
    c.send(msg::request(rqSendVcMailList) + msg::request(rqSendVcMailList) + version());
    ASSERT_TRUE(deferred(2));
    server.call([](ConsoleServer& s) { s.notifyRightHolders(1, ntfChannelsChanged); });
    EXPECT_TRUE(reply::isSuccess(other.request(version()), rqSendServerVer));

    server.call([&](ConsoleServer&) { later[1].sendWhole(listOf(2)); });
    EXPECT_FALSE(c.socket().waitForReadyRead(100));
    server.call([&](ConsoleServer&) { later[0].sendCode(errQuery); });
    EXPECT_TRUE(reply::isError(c.readMessage(), errQuery));
    const QByteArray second = c.readMessage();
    ASSERT_TRUE(reply::isSuccess(second, rqSendVcMailList))
        << reply::describe(second).toStdString();
    EXPECT_EQ(wire::getI32(second, 26), 2);
    EXPECT_TRUE(reply::isSuccess(c.readMessage(), rqSendServerVer));
    EXPECT_TRUE(reply::isError(c.readMessage(), ntfChannelsChanged));

    {
        WireClient leaving;
        ASSERT_TRUE(leaving.connectTo(server.port()));
        ASSERT_TRUE(reply::isSuccess(leaving.login("ALL", ""), rqAuthorize));
        leaving.send(msg::request(rqSendVcMailList));
        ASSERT_TRUE(deferred(3));
    }
    ASSERT_TRUE(waitOn(server, [](ConsoleServer& s) { return s.clients().size() == 2; }));
    server.call([&](ConsoleServer&) { later[2].sendWhole(listOf(1)); });
    EXPECT_TRUE(reply::isSuccess(c.request(version()), rqSendServerVer));

    EXPECT_TRUE(reply::isError(c.request(msg::request(rqSendEventLog)), errQuery));
    EXPECT_TRUE(reply::isSuccess(c.request(version()), rqSendServerVer));
    server.call([&](ConsoleServer&) { pool.reset(); });
}

// A database that cannot be re-opened before a request turns every request into -40.
TEST(ConsolePortDatabase, LostDatabaseAnswersEveryRequestUnknown) {
    std::atomic<bool> databaseUp{false};
    ServerThread server([&](ConsoleServer& s) {
        registerStandIns(s);
        s.setDatabaseCheck([&] { return databaseUp.load(); });
    });
    WireClient c;
    ASSERT_TRUE(c.connectTo(server.port()));
    EXPECT_TRUE(reply::isError(c.request(version()), errUnknownRequest));
    EXPECT_TRUE(reply::isError(c.login("ALL", ""), errUnknownRequest));
    databaseUp = true;
    EXPECT_TRUE(reply::isSuccess(c.request(version()), rqSendServerVer));
}

// The whole service: its port opens at start-up, and its stop sequence sends
// every console -39 before the port closes.
TEST(ServicePort, StopNoticeReachesEveryConsole) {
    TestService service;
    ASSERT_TRUE(service.started());
    WireClient a, b;
    ASSERT_TRUE(a.connectTo(service.port()));
    ASSERT_TRUE(b.connectTo(service.port()));
    ASSERT_TRUE(reply::isSuccess(b.login("TULPO", "tulpo"), rqAuthorize));
    service.stop();
    for (WireClient* c : {&a, &b}) {
        const QByteArray n = c->readMessage();
        EXPECT_TRUE(reply::isError(n, ntfServerStopped)) << reply::describe(n).toStdString();
        EXPECT_TRUE(c->waitClosed());
    }
    WireClient late;
    EXPECT_FALSE(late.connectTo(service.port()));
}
