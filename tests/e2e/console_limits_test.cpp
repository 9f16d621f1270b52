// What the service allows the connections of its console port, through the real
// service on loopback with its local tables, on a manual clock: short requests before
// login, few of them and not past unread replies, one budget for unfinished messages with
// a share for every connection, deadlines for logging in and for each message, places for
// connections that have not logged in (in all and of one address) where the idle ones
// give way, places of their own for consoles, sockets freed as their connections go,
// handles that never repeat, and logins whose password checks run off the service thread,
// bounded, in an order that puts consoles before guessers, and slowed down per address.

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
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

// Waits (in real time, generously) until `done` holds.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
        if (done()) {
            return true;
        }
        QThread::msleep(5);
    }
    return done();
}

// Password comparisons that wait until the test lets them go (a slow hash on a busy
// machine, made as slow as the test needs), then take "tulpo" alone; every password
// compared is kept, in order. Let go at the latest when it goes out of scope.
class HeldChecks {
public:
    explicit HeldChecks(TestService& service) : state_(std::make_shared<State>()) {
        service.call([state = state_](SecretaryService& s) {
            s.loginGate().setVerifier([state](const QString&, const QString& password) {
                std::unique_lock lock(state->mutex);
                state->passwords.push_back(password);
                state->released.wait(lock, [&] { return state->open; });
                return password.compare(QStringLiteral("tulpo"), Qt::CaseInsensitive) == 0;
            });
        });
    }
    ~HeldChecks() { release(); }
    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->released.notify_all();
    }
    std::vector<QString> passwords() const {
        std::lock_guard lock(state_->mutex);
        return state_->passwords;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
        std::vector<QString> passwords;
    };
    std::shared_ptr<State> state_;
};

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

    std::unique_ptr<WireClient> connected(const QString& from = QString()) {
        auto c = std::make_unique<WireClient>(20000);
        EXPECT_TRUE(c->connectTo(service_->port(), QStringLiteral("127.0.0.1"), from));
        return c;
    }
    std::unique_ptr<WireClient> loggedIn(const QString& from = QString()) {
        auto c = connected(from);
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
    // Waits (in real time) until no password check runs, three times in a row a little apart:
    // the checks of the logins sent so far have been counted at the clock's time.
    void settleLogins() {
        for (int quiet = 0, i = 0; quiet < 3 && i < 2000; ++i) {
            QThread::msleep(10);
            quiet = onService<int>(
                        [](SecretaryService& s) { return s.loginGate().checksRunning(); }) == 0
                        ? quiet + 1
                        : 0;
        }
    }
    // Waits (in real time) until the gate has counted `n` refusals in all.
    bool waitForRefusals(int n) {
        return waitFor([&] {
            return onService<int>([](SecretaryService& s) { return s.loginGate().refusals(); }) >=
                   n;
        });
    }
    // The password checks running and the logins waiting for theirs.
    std::pair<int, int> gate() {
        return onService<std::pair<int, int>>([](SecretaryService& s) {
            return std::make_pair(s.loginGate().checksRunning(), s.loginGate().waiting());
        });
    }
    // Connections the service holds from `address`.
    int connectionsFrom(const QString& address) {
        return onService<int>([&](SecretaryService& s) {
            int n = 0;
            for (const TClientRec& c : s.console()->clients()) {
                n += c.Address == address ? 1 : 0;
            }
            return n;
        });
    }
    // Waits (in real time) until the service log holds `text`.
    bool waitForLog(const QString& text) {
        for (int i = 0; i < 4000; ++i) {
            if (log().contains(text)) {
                return true;
            }
            QThread::msleep(5);
        }
        return false;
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

// A connection that has not logged in is answered a few requests a second, and none while
// it leaves more than a few of its replies unread.
TEST_F(ConsoleLimitsTest, BeforeLoginFewRequestsAreTakenAndNoneWhileRepliesLieUnread) {
    const ConsoleLimits limits;
    auto c = connected();
    QByteArray many;
    for (int i = 0; i < 10; ++i) {
        many += msg::request(rqSendServerVer);
    }
    c->send(many);
    for (int second = 0; second < 3; ++second) {
        const int due = std::min(limits.requestsPerSecondBeforeLogin, 10 - second * 4);
        for (int i = 0; i < due; ++i) {
            EXPECT_TRUE(reply::isSuccess(c->readMessage(), rqSendServerVer)) << second << " " << i;
        }
        EXPECT_TRUE(silentFor(*c)) << second;
        clock_.advance(1000);
    }

    // Replies left unread: the service stops taking requests once they pass the limit.
    setLimits([](ConsoleLimits& l) { l.requestsPerSecondBeforeLogin = 1000000; });
    auto reader = connected();
    ASSERT_TRUE(waitForConnections(2));
    // Small system buffers on both ends, so that what is not read stays with the service.
    reader->socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    const ConnectionHandle handle = onService<ConnectionHandle>(
        [](SecretaryService& s) { return s.console()->clients().back().SocketHandle; });
    service_->call([handle](SecretaryService& s) {
        s.console()->FindSocket(handle)->setSocketOption(
            QAbstractSocket::SendBufferSizeSocketOption, 4096);
    });
    QByteArray flood;
    for (int i = 0; i < 2000; ++i) {
        flood += msg::request(rqSendServerVer);
    }
    reader->socket().write(flood);
    auto unsent = [&] {
        return onService<qint64>([handle](SecretaryService& s) {
            QTcpSocket* socket = s.console()->FindSocket(handle);
            return socket ? socket->bytesToWrite() : qint64(-1);
        });
    };
    ASSERT_TRUE(waitFor([&] {
        reader->socket().waitForBytesWritten(5);
        return unsent() > limits.unreadBeforeLogin;
    }));
    for (int i = 0; i < 20; ++i) {
        reader->socket().waitForBytesWritten(5);
        EXPECT_LE(unsent(), limits.unreadBeforeLogin + packet::kFixedSize);
    }
    // Read, and the rest is answered.
    int answered = 0;
    while (answered < 2000 && reply::isSuccess(reader->readMessage(), rqSendServerVer)) {
        ++answered;
        reader->socket().waitForBytesWritten(0);
    }
    EXPECT_EQ(answered, 2000);
}

// What counts against the budget is what has come of a message, not what its header
// claims; and every connection may hold its share whatever the others hold.
TEST_F(ConsoleLimitsTest, UnfinishedMessagesCountAsTheyComeAndEveryConnectionHasItsShare) {
    // Four headers that claim the largest message do not take the default budget.
    QByteArray header = msg::request(rqSendServerVer).left(13);
    wire::putI32(header, packet::kOffLen, int32_t(packet::kMaxMessage));
    std::vector<std::unique_ptr<WireClient>> claims;
    for (int i = 0; i < 4; ++i) {
        claims.push_back(loggedIn());
        claims.back()->send(header);
    }
    auto held = [&] {
        return onService<qsizetype>([](SecretaryService& s) { return s.console()->heldBytes(); });
    };
    ASSERT_TRUE(waitFor([&] { return held() == 4 * 13; }));
    auto other = loggedIn();
    EXPECT_TRUE(
        reply::isSuccess(other->request(msg::request(rqSendServerVer, 100000)), rqSendServerVer));
    claims.clear();
    ASSERT_TRUE(waitFor([&] { return held() == 0; }));

    setLimits([](ConsoleLimits& l) {
        l.unfinishedBudget = 1000000;
        l.unfinishedShare = 100000;
    });
    const QByteArray big = msg::request(rqSendServerVer, 500000);
    std::vector<std::unique_ptr<WireClient>> consoles;
    for (int i = 0; i < 3; ++i) {
        consoles.push_back(loggedIn());
    }
    // Two send 480,000 bytes each of 500,000: the budget is nearly spent.
    consoles[0]->send(big.left(480000));
    consoles[1]->send(big.left(480000));
    ASSERT_TRUE(waitFor([&] { return held() == 960000; }));
    // A third message grows only within its share: beyond it, refused and closed.
    consoles[2]->send(big.left(150000));
    EXPECT_TRUE(closedAfter(*consoles[2], errUnknownRequest));
    EXPECT_EQ(held(), 960000);
    // A whole message within a connection's share is taken all the same.
    auto small = loggedIn();
    EXPECT_TRUE(
        reply::isSuccess(small->request(msg::request(rqSendServerVer, 100000)), rqSendServerVer));

    // A message that is finished gives its bytes back.
    consoles[0]->send(big.mid(480000));
    EXPECT_TRUE(reply::isSuccess(consoles[0]->readMessage(), rqSendServerVer));
    EXPECT_EQ(held(), 480000);
    auto next = loggedIn();
    EXPECT_TRUE(
        reply::isSuccess(next->request(msg::request(rqSendServerVer, 400000)), rqSendServerVer));
    EXPECT_EQ(held(), 480000);
}

// Bytes that trickle in put off no deadline: a connection has a fixed time from
// connecting to logging in, a message a fixed time from its first byte that grows with
// the length its header claims.
TEST_F(ConsoleLimitsTest, DeadlinesRunFromConnectingAndFromTheFirstByte) {
    const ConsoleLimits limits;  // 15 s to log in; 10 s for a message, more for a long one
    auto silent = connected();
    auto crawler = connected();
    auto stalled = loggedIn();
    stalled->send(msg::request(rqSendServerVer).left(100));
    // A long message that comes faster than the least rate is taken whole.
    const QByteArray big = msg::request(rqSendServerVer, 200000);
    auto slow = loggedIn();
    qsizetype sent = 0;
    auto idle = loggedIn();

    // Each second: the slow console sends 12,000 bytes; from the sixth on, the crawler
    // one byte of a login.
    const QByteArray login = msg::login("TULPO", "tulpo");
    int64_t now = 0;
    auto second = [&] {
        slow->send(big.mid(sent, 12000));
        sent += 12000;
        if (now >= 5000) {
            crawler->send(login.mid(static_cast<int>((now - 5000) / 1000), 1));
        }
        clock_.advance(1000);
        now += 1000;
    };
    while (now < limits.messageMs) {
        second();
    }
    EXPECT_TRUE(silentFor(*stalled));
    EXPECT_EQ(stalled->socket().state(), QAbstractSocket::ConnectedState);
    second();  // its 277 bytes have had 10 s and 34 ms
    EXPECT_TRUE(stalled->waitClosed());

    while (now < limits.loginMs - 1000) {
        second();
    }
    EXPECT_TRUE(silentFor(*silent));
    EXPECT_EQ(silent->socket().state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(crawler->socket().state(), QAbstractSocket::ConnectedState);
    second();
    EXPECT_TRUE(silent->waitClosed());
    EXPECT_TRUE(crawler->waitClosed());

    EXPECT_TRUE(reply::isSuccess(slow->request(big.mid(sent)), rqSendServerVer));
    clock_.advance(120000);
    EXPECT_TRUE(versionAnswered(*idle));
    EXPECT_TRUE(versionAnswered(*slow));

    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("не вошло в систему за 15 с")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Сообщение не пришло целиком за 10 с")), 1);
}

// A site's consoles behind one address that connect at the same moment all get in: none
// of them is closed to make room for another while its login is on its way or waits for
// its check.
TEST_F(ConsoleLimitsTest, ConsolesOfOneAddressThatConnectTogetherAllGetIn) {
    HeldChecks checks(*service_);
    std::vector<std::unique_ptr<WireClient>> consoles;
    for (int i = 0; i < 32; ++i) {
        consoles.push_back(connected(QStringLiteral("127.0.0.1")));
    }
    ASSERT_TRUE(waitForConnections(32));
    for (auto& c : consoles) {
        c->send(msg::login("TULPO", "tulpo"));
    }
    // Two checks of the address run, the other thirty wait for theirs.
    ASSERT_TRUE(waitFor([&] { return gate() == std::make_pair(2, 30); }));
    checks.release();
    for (auto& c : consoles) {
        const QByteArray r = c->readMessage();
        EXPECT_TRUE(reply::isSuccess(r, rqAuthorize)) << reply::describe(r).toStdString();
    }
    EXPECT_EQ(connections(), 32);
}

// An address holds its share of the places of connections that have not logged in, and no
// more: its next connection is closed at once, whatever its connections do (nothing, or
// guess), and the connections of other addresses are not touched.
TEST_F(ConsoleLimitsTest, AnAddressTakesItsShareOfPlacesAndItsNextConnectionIsRefused) {
    setLimits([](ConsoleLimits& l) {
        l.maxGuests = 8;
        l.maxGuestsPerAddress = 3;
    });
    auto other = connected(QStringLiteral("127.0.0.9"));
    const QString from = QStringLiteral("127.0.0.2");
    std::vector<std::unique_ptr<WireClient>> held;
    held.push_back(connected(from));  // sends nothing
    held.push_back(connected(from));
    EXPECT_TRUE(reply::isError(held.back()->login("TULPO", "guess"), errBadPassword));
    held.push_back(connected(from));
    held.back()->send(msg::login("TULPO", "tulpo").left(100));  // half a login
    ASSERT_TRUE(waitForConnections(4));
    for (int i = 0; i < 5; ++i) {
        auto refused = connected(from);
        EXPECT_TRUE(refused->waitClosed()) << i;
    }
    for (auto& c : held) {
        EXPECT_EQ(c->socket().state(), QAbstractSocket::ConnectedState);
    }
    EXPECT_EQ(other->socket().state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(versionAnswered(*other));
    auto console = loggedIn(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(versionAnswered(*console));
    EXPECT_EQ(log().count(
                  QStringLiteral("Соединений без входа в систему с одного адреса: 3, это предел")),
              1);
}

// When the places of connections that have not logged in are all taken, a new connection
// takes the place of the one idle longest, once it has been idle for its grace; one whose
// login is being checked is not idle, and logged-in consoles have places of their own.
TEST_F(ConsoleLimitsTest, WhenThePlacesAreTakenTheIdlestGivesWayAfterItsGrace) {
    const ConsoleLimits defaults;
    setLimits([](ConsoleLimits& l) {
        l.maxGuests = 3;
        l.maxConsoles = 1;
    });
    auto admin = loggedIn(QStringLiteral("127.0.0.1"));
    HeldChecks checks(*service_);
    auto checking = connected(QStringLiteral("127.0.0.2"));
    checking->send(msg::login("TULPO", "tulpo"));
    ASSERT_TRUE(waitFor([&] { return gate() == std::make_pair(1, 0); }));
    auto crawler = connected(QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(waitForConnections(3));  // taken in at 0 s
    clock_.advance(1000);
    auto asking = connected(QStringLiteral("127.0.0.4"));
    ASSERT_TRUE(waitForConnections(4));
    // Nobody has been idle for the grace: the newcomer is refused.
    auto early = connected(QStringLiteral("127.0.0.5"));
    EXPECT_TRUE(early->waitClosed());
    clock_.advance(defaults.idleMs - 1000);
    // The crawler's grace is over: it gives way.
    auto first = connected(QStringLiteral("127.0.0.5"));
    EXPECT_TRUE(crawler->waitClosed());
    EXPECT_TRUE(versionAnswered(*asking));
    // The one that asked a moment ago and the one being checked stay; the new one too.
    clock_.advance(1000);
    auto second = connected(QStringLiteral("127.0.0.6"));
    EXPECT_TRUE(second->waitClosed());
    for (auto* c : {checking.get(), asking.get(), first.get(), admin.get()}) {
        EXPECT_EQ(c->socket().state(), QAbstractSocket::ConnectedState);
    }
    checks.release();
    EXPECT_TRUE(reply::isSuccess(checking->readMessage(), rqAuthorize));
    EXPECT_TRUE(versionAnswered(*admin));
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("простаивавшее дольше всех, закрыто")), 1);
    EXPECT_EQ(text.count(QStringLiteral("ни одно не простаивает 5 с")), 1);
}

// Every place taken: the consoles beyond their own places took the others'.
TEST_F(ConsoleLimitsTest, ConnectionsPastTheCapAreClosedAndLoggedOncePerBurst) {
    setLimits([](ConsoleLimits& l) {
        l.maxGuests = 1;
        l.maxConsoles = 1;
    });
    auto a = loggedIn();
    auto b = loggedIn();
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

// A connection's socket is freed as soon as the connection has gone, and one the port
// refuses never gets one: connections that come and go leave nothing behind.
TEST_F(ConsoleLimitsTest, ClosedAndRefusedConnectionsLeaveNoSocketBehind) {
    setLimits([](ConsoleLimits& l) { l.maxGuestsPerAddress = 2; });
    auto sockets = [&] {
        return onService<int>([](SecretaryService& s) { return s.console()->socketObjects(); });
    };
    auto kept = loggedIn();
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<WireClient>> batch;
        for (int i = 0; i < 4; ++i) {
            batch.push_back(connected(QStringLiteral("127.0.0.2")));
        }
        EXPECT_TRUE(batch[3]->waitClosed()) << round;
        batch.clear();
        ASSERT_TRUE(waitForConnections(1)) << round;
        EXPECT_EQ(sockets(), 1) << round;
    }
    EXPECT_TRUE(versionAnswered(*kept));
}

// A malformed message behind a request whose reply is still being made: the reply comes
// first, then -40, then the close.
TEST_F(ConsoleLimitsTest, AMalformedMessageIsRefusedAfterTheRepliesBeforeIt) {
    auto console = loggedIn();
    std::promise<void> busy;
    std::promise<void> free;
    std::thread blocker([&] {
        service_->call([&](SecretaryService&) {
            busy.set_value();
            free.get_future().wait();
        });
    });
    busy.get_future().wait();
    // A user list (made by a reply worker) and four bytes that cannot start a message, in
    // the service's socket (on loopback they are there once sent) before it reads.
    console->send(msg::request(rqSendUserList) + QByteArray(4, '\0'));
    free.set_value();
    blocker.join();
    const QByteArray list = console->readMessage();
    EXPECT_TRUE(reply::isSuccess(list, rqSendUserList)) << reply::describe(list).toStdString();
    EXPECT_TRUE(closedAfter(*console, errUnknownRequest));
}

TEST_F(ConsoleLimitsTest, WrongPasswordsAreAnsweredLateAndLoggedOncePerBurstWhileOthersAreServed) {
    auto comparisons = std::make_shared<std::atomic<int>>(0);
    service_->call([comparisons](SecretaryService& s) {
        s.loginGate().setVerifier([comparisons](const QString& hash, const QString& password) {
            ++*comparisons;
            return verifyPassword(hash, password);
        });
    });
    auto other = loggedIn();
    ASSERT_EQ(comparisons->load(), 1);
    auto guesser = connected();
    const LoginLimits limits;
    const QString failures = QStringLiteral("Неудачных попыток входа подряд: %1");
    for (int i = 0; i < limits.freeFailures - 1; ++i) {
        EXPECT_TRUE(reply::isError(guesser->login("TULPO", "guess"), errBadPassword)) << i;
    }
    // From the third failure in a row on, the answer waits; others are served meanwhile.
    guesser->send(msg::login("TULPO", "guess"));
    ASSERT_TRUE(waitForLog(failures.arg(3)));
    EXPECT_TRUE(silentFor(*guesser));
    EXPECT_TRUE(versionAnswered(*other));
    clock_.advance(limits.firstDelayMs);
    EXPECT_TRUE(reply::isError(guesser->readMessage(), errBadPassword));

    // The guesser's next try waits for the address's clock; its refusal for 2 s.
    guesser->send(msg::login("TULPO", "guess"));
    ASSERT_TRUE(waitForRefusals(4));
    clock_.advance(2 * limits.firstDelayMs - 1);
    EXPECT_TRUE(silentFor(*guesser));
    clock_.advance(1);
    EXPECT_TRUE(reply::isError(guesser->readMessage(), errBadPassword));

    // An unknown login is a failure like a wrong password, and it is compared with a hash
    // of the same cost, so that its answer takes as long.
    auto second = connected();
    second->send(msg::login("NOBODY", "guess"));
    ASSERT_TRUE(waitForRefusals(5));
    EXPECT_EQ(comparisons->load(), 1 + 5);
    EXPECT_TRUE(silentFor(*second));
    clock_.advance(4 * limits.firstDelayMs);
    EXPECT_TRUE(reply::isError(second->readMessage(), errBadLogin));

    // Only the start of the burst was logged; once the address has been quiet for a
    // minute, what the burst held.
    EXPECT_EQ(log().count(QStringLiteral("Неудачных попыток входа")), 1);
    clock_.advance(60000);
    ASSERT_TRUE(waitForLog(QStringLiteral("Неудачных попыток входа с ")));
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("Неудачных попыток входа")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral(": 3 (подряд до 5); ответы задержаны до 4 с")));
    EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1")));
}

// However many addresses guess at once, the log gets an entry for the first sixteen of
// them and one for all the others together, so that it keeps what came before.
TEST_F(ConsoleLimitsTest, RefusalsOfManyAddressesAreSummedUpInTheLog) {
    service_->call([](SecretaryService& s) {
        s.loginGate().setVerifier([](const QString&, const QString&) { return false; });
    });
    std::vector<std::unique_ptr<WireClient>> guessers;
    for (int i = 0; i < 20; ++i) {
        guessers.push_back(connected(QStringLiteral("127.0.2.%1").arg(i + 1)));
        for (int n = 0; n < 3; ++n) {
            guessers.back()->send(msg::login("TULPO", "guess"));
            ASSERT_TRUE(waitForRefusals(i * 3 + n + 1));
            if (n < 2) {
                EXPECT_TRUE(reply::isError(guessers.back()->readMessage(), errBadPassword));
            }
        }
    }
    EXPECT_EQ(log().count(QStringLiteral("Неудачных попыток входа подряд: 3")), 16);
    clock_.advance(61000);
    ASSERT_TRUE(waitForLog(QStringLiteral("Неудачных попыток входа с других адресов")));
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("Неудачных попыток входа")), 16 + 1);
    EXPECT_TRUE(text.contains(QStringLiteral("адресов: 4")));
    EXPECT_TRUE(text.contains(QStringLiteral(": 4 (подряд до 3); ответы задержаны до 1 с")));
}

// Guessers that keep their connections and send the next wrong password as soon as the
// last one is answered.
class Guessers {
public:
    Guessers(quint16 port, int count, const QString& from) {
        for (int i = 0; i < count; ++i) {
            auto c = std::make_unique<WireClient>(20000);
            EXPECT_TRUE(c->connectTo(port, QStringLiteral("127.0.0.1"), from));
            c->send(msg::login("TULPO", QStringLiteral("guess%1").arg(i)));
            clients_.push_back(std::move(c));
        }
    }
    // Reads the answers that have come and sends each answered guesser's next guess.
    void keepGuessing() {
        for (auto& c : clients_) {
            QTcpSocket& s = c->socket();
            if (s.state() != QAbstractSocket::ConnectedState) {
                continue;
            }
            s.waitForReadyRead(0);
            while (s.bytesAvailable() >= packet::kFixedSize) {
                s.read(packet::kFixedSize);
                ++answers_;
                c->send(msg::login("TULPO", QStringLiteral("guess%1").arg(answers_)));
            }
        }
    }
    int answers() const { return answers_; }
    int connected() const {
        return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) {
            return c->socket().state() == QAbstractSocket::ConnectedState;
        }));
    }

private:
    std::vector<std::unique_ptr<WireClient>> clients_;
    int answers_ = 0;
};

// Guessers of one address, on their own connections and on a new one for every guess:
// every login of the address waits for its guess clock, so the checks do not outrun the
// free refusals, the two that may run at once and those whose delays add up to the span
// and the longest delay. A console of another address logs in at once meanwhile.
TEST_F(ConsoleLimitsTest, TheGuessRateFromOneAddressStaysWithinTheLimit) {
    const LoginLimits limits;
    constexpr int64_t kSpanMs = 120000;
    // The most refusals whose delays add up to at most `ms`.
    auto paidWithin = [&](int64_t ms) {
        int n = 0;
        for (int64_t owed = 0;; ++n) {
            owed += LoginThrottle(limits).delayAfter(n + 1);
            if (owed > ms) {
                return n;
            }
        }
    };
    const int allowed = limits.maxRunning + paidWithin(kSpanMs + limits.maxDelayMs);
    // 0: four guessers, each with a new connection for every guess.
    for (const int count : {0, 8, 60}) {
        SCOPED_TRACE(count);
        auto checks = std::make_shared<std::atomic<int>>(0);
        service_->call([checks](SecretaryService& s) {
            s.loginGate().setVerifier([checks](const QString&, const QString& password) {
                ++*checks;
                return password.compare(QStringLiteral("tulpo"), Qt::CaseInsensitive) == 0;
            });
        });
        const QString from = QStringLiteral("127.0.0.%1").arg(20 + count % 7);
        std::unique_ptr<Guessers> guessers;
        std::vector<std::unique_ptr<WireClient>> reconnecting(count == 0 ? 4 : 0);
        if (count > 0) {
            guessers = std::make_unique<Guessers>(service_->port(), count, from);
        }
        for (int64_t t = 0; t < kSpanMs; t += 500) {
            if (guessers) {
                guessers->keepGuessing();
            }
            for (auto& r : reconnecting) {
                if (r) {
                    r->socket().waitForReadyRead(0);
                }
                if (!r || r->socket().bytesAvailable() >= packet::kFixedSize ||
                    r->socket().state() != QAbstractSocket::ConnectedState) {
                    r = connected(from);
                    r->send(msg::login("TULPO", "guess"));
                }
            }
            settleLogins();
            clock_.advance(500);
        }
        const int guessed = checks->load();
        EXPECT_LE(guessed, allowed);
        // Guessers that reconnect went on: one check every longest delay at least. Those that
        // keep their connections are closed once their logins have waited past their time to
        // log in.
        EXPECT_GE(guessed, count == 0 ? kSpanMs / limits.maxDelayMs : limits.freeFailures + 1);
        if (guessers) {
            EXPECT_LT(guessers->connected(), count);
        }
        // A console of another address is checked at once, before the guessers.
        auto console = connected(QStringLiteral("127.0.0.1"));
        console->send(msg::login("TULPO", "tulpo"));
        const QByteArray r = console->readMessage();
        EXPECT_TRUE(reply::isSuccess(r, rqAuthorize)) << reply::describe(r).toStdString();
        guessers.reset();
        reconnecting.clear();
    }
}

// Four checks run at once over all addresses. Of the waiting logins those of the addresses
// with the fewest refusals go first, then the newest, so that a console is not held up
// behind a spray of wrong passwords from many addresses, neither by those refused before
// nor by those that came before it; those whose connections go are dropped before their
// checks.
TEST_F(ConsoleLimitsTest, PasswordChecksAreBoundedAndConsolesGoBeforeGuessers) {
    const LoginLimits limits;
    auto address = [](int i) { return QStringLiteral("127.0.3.%1").arg(i + 1); };
    // Each of 64 addresses has had a login refused.
    service_->call([](SecretaryService& s) {
        s.loginGate().setVerifier([](const QString&, const QString&) { return false; });
    });
    for (int i = 0; i < 64; ++i) {
        auto c = connected(address(i));
        EXPECT_TRUE(reply::isError(c->login("TULPO", "guess"), errBadPassword)) << i;
    }
    HeldChecks checks(*service_);
    std::vector<std::unique_ptr<WireClient>> guessers;
    for (int i = 0; i < 64; ++i) {
        guessers.push_back(connected(address(i)));
        guessers.back()->send(msg::login("TULPO", "guess"));
    }
    ASSERT_TRUE(waitFor([&] { return gate() == std::make_pair(limits.maxRunningAll, 60); }));
    // Five addresses that have had no refusal yet, one after the other, then the console.
    for (int i = 0; i < 5; ++i) {
        guessers.push_back(connected(QStringLiteral("127.0.4.%1").arg(i + 1)));
        guessers.back()->send(msg::login("TULPO", QStringLiteral("fresh%1").arg(i)));
        ASSERT_TRUE(
            waitFor([&] { return gate() == std::make_pair(limits.maxRunningAll, 61 + i); }));
    }
    auto console = connected(QStringLiteral("127.0.0.1"));
    console->send(msg::login("TULPO", "tulpo"));
    ASSERT_TRUE(waitFor([&] { return gate() == std::make_pair(limits.maxRunningAll, 66); }));
    // Ten of the waiting go: their logins are dropped.
    for (int i = 10; i < 20; ++i) {
        guessers[i]->socket().abort();
    }
    ASSERT_TRUE(waitFor([&] { return gate() == std::make_pair(limits.maxRunningAll, 56); }));
    checks.release();
    const QByteArray r = console->readMessage();
    EXPECT_TRUE(reply::isSuccess(r, rqAuthorize)) << reply::describe(r).toStdString();
    ASSERT_TRUE(waitForRefusals(64 + 64 - 10 + 5));
    const std::vector<QString> compared = checks.passwords();
    ASSERT_EQ(compared.size(), size_t(64 - 10 + 5 + 1));
    // The four that start once the four running have ended: the console's and those of the
    // newest fresh addresses (two workers take them, so their order among them may vary).
    const size_t first = size_t(limits.maxRunningAll);
    const std::vector<QString> next(compared.begin() + first, compared.begin() + first + 4);
    EXPECT_EQ(std::count(next.begin(), next.end(), QStringLiteral("tulpo")), 1);
    for (const char* fresh : {"fresh4", "fresh3", "fresh2"}) {
        EXPECT_EQ(std::count(next.begin(), next.end(), QString::fromLatin1(fresh)), 1) << fresh;
    }
}

// A connection accepted after more than 2^32 others does not take the handle of a live
// one, nor its login and rights.
TEST_F(ConsoleLimitsTest, HandlesOfNewConnectionsNeverRepeatLiveOnes) {
    auto admin = loggedIn();
    service_->call([](SecretaryService& s) { s.console()->skipHandles(0xFFFFFFFFu); });
    auto stranger = connected();
    EXPECT_TRUE(reply::isError(stranger->request(msg::request(rqSendUserList)), errNoRights));
    EXPECT_TRUE(reply::isSuccess(admin->request(msg::request(rqSendUserList)), rqSendUserList));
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
