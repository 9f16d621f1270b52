// What the service allows the connections of its console port, through the real
// service on loopback with its local tables, on a manual clock: short requests before
// login, one budget for unfinished messages, stalled and silent connections closed, a
// cap on connections, and logins whose password checks run off the service thread and
// slow down guessing.

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <future>
#include <memory>
#include <vector>

#include "db/password_hash.h"
#include "db/service_folder_test_fixture.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"
#include "protocol/console_server.h"
#include "requests/users/login_gate.h"
#include "time/clock.h"

using namespace harness;

namespace {

// Installs a clock for the life of the fixture's service.
struct ClockScope {
    explicit ClockScope(Clock& clock) { Clock::install(&clock); }
    ~ClockScope() { Clock::install(nullptr); }
};

// A time short enough to wait for a reply that must not come.
constexpr int kNoReplyMs = 400;

class ConsoleLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service_->started()); }

    void setLimits(const std::function<void(ConsoleLimits&)>& change) {
        service_->call([&](SecretaryService& s) {
            ConsoleLimits limits;
            change(limits);
            s.console()->setLimits(limits);
        });
    }
    template <typename T>
    T onService(const std::function<T(SecretaryService&)>& read) {
        T value{};
        service_->call([&](SecretaryService& s) { value = read(s); });
        return value;
    }
    int connections() {
        return onService<int>(
            [](SecretaryService& s) { return static_cast<int>(s.console()->clients().size()); });
    }
    // Waits (in real time, generously) until the service holds `n` connections.
    bool waitForConnections(int n) {
        for (int i = 0; i < 2000; ++i) {
            if (connections() == n) {
                return true;
            }
            QThread::msleep(5);
        }
        return false;
    }

    std::unique_ptr<WireClient> connected(int timeoutMs = 20000) {
        auto c = std::make_unique<WireClient>(timeoutMs);
        EXPECT_TRUE(c->connectTo(service_->port()));
        return c;
    }
    std::unique_ptr<WireClient> loggedIn() {
        auto c = connected();
        const QByteArray r = c->login("TULPO", "tulpo");
        EXPECT_TRUE(reply::isSuccess(r, rqAuthorize)) << reply::describe(r).toStdString();
        return c;
    }
    static bool versionAnswered(WireClient& c) {
        return reply::isSuccess(c.request(msg::request(rqSendServerVer)), rqSendServerVer);
    }
    // True when `c` gets no message within a short time.
    static bool silentFor(WireClient& c) {
        c.setTimeout(kNoReplyMs);
        const QByteArray m = c.readMessage();
        c.setTimeout(20000);
        return m.isEmpty();
    }
    static bool closedAfter(WireClient& c, int32_t code) {
        QByteArray unread;
        c.waitClosed(&unread);
        return c.socket().state() != QAbstractSocket::ConnectedState &&
               reply::isError(unread, code);
    }
    QString log() const {
        QFile f(service_->dir() + QStringLiteral("/service.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ManualClock clock_;
    ClockScope scope_{clock_};
    // The start-up's own waits pass on a clock that moves by itself; then it stands still.
    std::unique_ptr<TestService> service_ = [this] {
        ClockDriver drive(clock_);
        return std::make_unique<TestService>();
    }();
};

TEST_F(ConsoleLimitsTest, BeforeLoginOnlyShortRequestsAreTaken) {
    auto c = connected();
    EXPECT_TRUE(versionAnswered(*c));
    EXPECT_TRUE(reply::isError(c->request(msg::request(rqSendUserList)), errNoRights));
    // One byte longer than any request allowed before login: refused, then closed.
    c->send(msg::request(rqSendServerVer, packet::kFixedSize + 1).left(30));
    EXPECT_TRUE(closedAfter(*c, errUnknownRequest));

    // After login the long limit holds.
    auto admin = loggedIn();
    const QByteArray r = admin->request(msg::request(rqSendServerVer, 200000));
    EXPECT_TRUE(reply::isSuccess(r, rqSendServerVer)) << reply::describe(r).toStdString();
}

TEST_F(ConsoleLimitsTest, UnfinishedMessagesOfAllConnectionsStayWithinTheBudget) {
    setLimits([](ConsoleLimits& l) { l.unfinishedBudget = 1000000; });
    const QByteArray big = msg::request(rqSendServerVer, 400000);
    std::vector<std::unique_ptr<WireClient>> consoles;
    for (int i = 0; i < 3; ++i) {
        consoles.push_back(loggedIn());
    }
    // Two claim 400,000 bytes each and send most of them.
    consoles[0]->send(big.left(300000));
    consoles[1]->send(big.left(300000));
    for (int i = 0; i < 2000 && onService<qsizetype>([](SecretaryService& s) {
                                    return s.console()->heldBytes();
                                }) < 800000;
         ++i) {
        QThread::msleep(5);
    }
    // The third would pass the budget with its header alone.
    consoles[2]->send(big.left(30));
    EXPECT_TRUE(closedAfter(*consoles[2], errUnknownRequest));
    EXPECT_EQ(onService<qsizetype>([](SecretaryService& s) { return s.console()->heldBytes(); }),
              800000);

    // A message that is finished gives its share back.
    consoles[0]->send(big.mid(300000));
    EXPECT_TRUE(reply::isSuccess(consoles[0]->readMessage(), rqSendServerVer));
    auto next = loggedIn();
    EXPECT_TRUE(reply::isSuccess(next->request(big), rqSendServerVer));
    EXPECT_EQ(onService<qsizetype>([](SecretaryService& s) { return s.console()->heldBytes(); }),
              400000);
}

TEST_F(ConsoleLimitsTest, StalledAndSilentConnectionsAreClosedIdleLoggedInOnesStay) {
    auto silent = connected();
    auto halfHeader = connected();
    halfHeader->send(msg::request(rqSendServerVer).left(13));
    auto stalled = loggedIn();
    stalled->send(msg::request(rqSendServerVer).left(100));
    auto idle = loggedIn();

    clock_.advance(29000);
    EXPECT_TRUE(versionAnswered(*idle));
    EXPECT_TRUE(silentFor(*silent));
    EXPECT_EQ(silent->socket().state(), QAbstractSocket::ConnectedState);

    clock_.advance(1000);
    EXPECT_TRUE(silent->waitClosed());
    EXPECT_TRUE(silentFor(*halfHeader));
    EXPECT_EQ(halfHeader->socket().state(), QAbstractSocket::ConnectedState);

    clock_.advance(30000);
    EXPECT_TRUE(halfHeader->waitClosed());
    EXPECT_TRUE(stalled->waitClosed());

    clock_.advance(120000);
    EXPECT_TRUE(versionAnswered(*idle));
}

TEST_F(ConsoleLimitsTest, ConnectionsPastTheCapAreClosedAndLoggedOncePerBurst) {
    setLimits([](ConsoleLimits& l) { l.maxConnections = 2; });
    auto a = connected();
    auto b = connected();
    ASSERT_TRUE(versionAnswered(*a));
    ASSERT_TRUE(versionAnswered(*b));
    for (int i = 0; i < 3; ++i) {
        auto refused = connected();
        EXPECT_TRUE(refused->waitClosed());
    }
    EXPECT_EQ(log().count(QStringLiteral("Открыто соединений: 2, это предел")), 1);

    a->disconnect();
    ASSERT_TRUE(waitForConnections(1));
    auto c = connected();
    EXPECT_TRUE(versionAnswered(*c));
    EXPECT_TRUE(versionAnswered(*b));
}

TEST_F(ConsoleLimitsTest, WrongPasswordsAreSlowedDownAndLoggedWhileOthersAreServed) {
    auto other = loggedIn();
    auto guesser = connected();
    const LoginLimits limits;
    for (int i = 0; i < limits.freeFailures; ++i) {
        EXPECT_TRUE(reply::isError(guesser->login("TULPO", "guess"), errBadPassword)) << i;
    }
    // The next answer waits for the delay; the service serves others meanwhile.
    guesser->send(msg::login("TULPO", "guess"));
    EXPECT_TRUE(silentFor(*guesser));
    EXPECT_TRUE(versionAnswered(*other));
    // Another connection from the same address waits its turn as well.
    auto second = connected();
    second->send(msg::login("NOBODY", "guess"));
    EXPECT_TRUE(silentFor(*second));

    clock_.advance(limits.firstDelayMs);
    EXPECT_TRUE(reply::isError(guesser->readMessage(), errBadPassword));
    EXPECT_TRUE(silentFor(*second));
    clock_.advance(2 * limits.firstDelayMs);
    EXPECT_TRUE(reply::isError(second->readMessage(), errBadLogin));

    // The right password, too, is checked only after the delay.
    guesser->send(msg::login("TULPO", "tulpo"));
    EXPECT_TRUE(silentFor(*guesser));
    clock_.advance(4 * limits.firstDelayMs);
    EXPECT_TRUE(reply::isSuccess(guesser->readMessage(), rqAuthorize));

    const QString text = log();
    for (int failures = limits.freeFailures; failures <= limits.freeFailures + 2; ++failures) {
        EXPECT_TRUE(
            text.contains(QStringLiteral("Неудачных попыток входа подряд: %1").arg(failures)))
            << failures;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1")));
}

TEST_F(ConsoleLimitsTest, PasswordsAreComparedOffTheServiceThreadAndLaterRequestsWait) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    service_->call([released](SecretaryService& s) {
        s.loginGate().setVerifier([released](const QString& hash, const QString& password) {
            released.wait();
            return verifyPassword(hash, password);
        });
    });
    auto console = connected();
    // A login and a request that needs its rights, sent together.
    console->send(msg::login("TULPO", "tulpo") + msg::request(rqSendUserList));
    auto other = connected();
    EXPECT_TRUE(versionAnswered(*other));
    EXPECT_TRUE(silentFor(*console));

    release.set_value();
    EXPECT_TRUE(reply::isSuccess(console->readMessage(), rqAuthorize));
    const QByteArray list = console->readMessage();
    EXPECT_TRUE(reply::isSuccess(list, rqSendUserList)) << reply::describe(list).toStdString();
}

}  // namespace
