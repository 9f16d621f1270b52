// What the service allows the connections of its console port, through the real
// service on loopback with its local tables, on a manual clock: short requests before
// login, one budget for unfinished messages, deadlines for logging in and for each
// message, a share of the connections for those not logged in, a cap on connections,
// and logins whose password checks run off the service thread and slow down guessing
// without holding up a right password from the same address.

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <atomic>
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

// Connections that never log in, from other addresses and from the console's own, take
// only their share: a console still connects and logs in, and so do more of them.
TEST_F(ConsoleLimitsTest, CrawlingConnectionsNeverKeepAConsoleFromLoggingIn) {
    setLimits([](ConsoleLimits& l) {
        l.maxConnections = 10;
        l.maxBeforeLogin = 5;
        l.maxBeforeLoginPerAddress = 2;
    });
    auto admin = loggedIn();
    const QByteArray header = msg::login("TULPO", "x").left(20);
    std::vector<std::unique_ptr<WireClient>> crawlers;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.1"}) {
        for (int i = 0; i < 4; ++i) {
            crawlers.push_back(connected(QString::fromLatin1(from)));
            crawlers.back()->send(header.left(1));
        }
    }
    for (int round = 1; round <= 2; ++round) {
        clock_.advance(4000);
        for (auto& c : crawlers) {
            c->send(header.mid(round, 1));
        }
    }
    // Five crawlers at most are left: each new one took the place of an old one.
    ASSERT_TRUE(waitForConnections(1 + 5));

    std::vector<std::unique_ptr<WireClient>> consoles;
    for (const char* from : {"127.0.0.1", "127.0.0.5", "127.0.0.1", "127.0.0.2", "127.0.0.6"}) {
        SCOPED_TRACE(from);
        consoles.push_back(loggedIn(QString::fromLatin1(from)));
        EXPECT_TRUE(versionAnswered(*consoles.back()));
    }
    EXPECT_TRUE(versionAnswered(*admin));
    EXPECT_EQ(log().count(QStringLiteral("Соединений без входа в систему больше, чем можно")), 1);
}

TEST_F(ConsoleLimitsTest, ConnectionsPastTheCapAreClosedAndLoggedOncePerBurst) {
    setLimits([](ConsoleLimits& l) { l.maxConnections = 2; });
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

TEST_F(ConsoleLimitsTest, WrongPasswordsAreAnsweredLateAndLoggedWhileOthersAreServed) {
    auto other = loggedIn();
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
    ASSERT_TRUE(waitForLog(failures.arg(4)));
    clock_.advance(2 * limits.firstDelayMs - 1);
    EXPECT_TRUE(silentFor(*guesser));
    clock_.advance(1);
    EXPECT_TRUE(reply::isError(guesser->readMessage(), errBadPassword));

    // An unknown login is a failure like a wrong password.
    auto second = connected();
    second->send(msg::login("NOBODY", "guess"));
    ASSERT_TRUE(waitForLog(failures.arg(5)));
    EXPECT_TRUE(silentFor(*second));
    clock_.advance(4 * limits.firstDelayMs);
    EXPECT_TRUE(reply::isError(second->readMessage(), errBadLogin));
    EXPECT_TRUE(log().contains(QStringLiteral("127.0.0.1")));
}

// Guessers that keep their connections and send the next wrong password as soon as the
// last one is answered, from the console's own address.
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

private:
    std::vector<std::unique_ptr<WireClient>> clients_;
    int answers_ = 0;
};

TEST_F(ConsoleLimitsTest, ARightPasswordIsNotQueuedBehindWrongOnesFromTheSameAddress) {
    // A quick comparison, so that the checks keep pace with the manual clock.
    service_->call([](SecretaryService& s) {
        s.loginGate().setVerifier([](const QString&, const QString& password) {
            return password.compare(QStringLiteral("tulpo"), Qt::CaseInsensitive) == 0;
        });
    });
    for (const int count : {8, 200}) {
        SCOPED_TRACE(count);
        const QString from = count == 8 ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.7");
        Guessers guessers(service_->port(), count, from);
        QThread::msleep(200);  // the service has read the guessers' first logins
        for (int step = 0; step < 20; ++step) {
            settleLogins();
            guessers.keepGuessing();
            settleLogins();
            clock_.advance(500);
        }
        if (count == 8) {
            // Their refusals come back. Of 200 guessers only the newest four keep their
            // places, and how far the refusals of those closed moved the address's clock
            // depends on how many were checked before they went; whether the four are
            // answered within these 10 s is not fixed, the console's login below is.
            for (int i = 0; i < 1000 && guessers.answers() == 0; ++i) {
                settleLogins();
                guessers.keepGuessing();
            }
            EXPECT_GT(guessers.answers(), 0);
        }
        // Under way for 10 s: a console of the same address logs in with no wait (the
        // newest connection, it takes the place of the oldest guesser's).
        auto console = connected(from);
        console->send(msg::login("TULPO", "tulpo"));
        const QByteArray r = console->readMessage();
        EXPECT_TRUE(reply::isSuccess(r, rqAuthorize)) << reply::describe(r).toStdString();
    }
}

// However many connections guess from one address, the checks do not outrun the
// stated limit: every failure moves the address's clock on by its delay, a repeated
// login waits for that clock, and a connection's first login starts only while that
// clock, should it and the running checks fail, stays within the lead; so in a span the
// checks are at most the failures whose delays add up to the span and the lead.
TEST_F(ConsoleLimitsTest, TheGuessRateFromOneAddressStaysWithinTheLimit) {
    setLimits([](ConsoleLimits& l) {
        l.maxBeforeLogin = 250;
        l.maxBeforeLoginPerAddress = 250;
        l.loginMs = 3600 * 1000;  // the guessers keep their connections throughout
    });
    const LoginLimits limits;
    constexpr int64_t kSpanMs = 120000;
    // The most checks that the limit allows within the span.
    int allowed = 0;
    for (int64_t owed = 0, failures = 1;; ++failures, ++allowed) {
        owed += LoginThrottle(limits).delayAfter(static_cast<int>(failures));
        if (owed > kSpanMs + limits.firstLoginLeadMs) {
            break;
        }
    }
    for (const int count : {8, 200}) {
        SCOPED_TRACE(count);
        auto checks = std::make_shared<std::atomic<int>>(0);
        service_->call([checks](SecretaryService& s) {
            s.loginGate().setVerifier([checks](const QString&, const QString&) {
                ++*checks;
                return false;
            });
        });
        const QString from = QStringLiteral("127.0.0.%1").arg(count == 8 ? 20 : 21);
        Guessers guessers(service_->port(), count, from);
        for (int64_t t = 0; t < kSpanMs; t += 500) {
            guessers.keepGuessing();
            settleLogins();
            clock_.advance(500);
        }
        guessers.keepGuessing();
        EXPECT_LE(checks->load(), allowed);
        // The guessing went on throughout: one check every longest delay at least.
        EXPECT_GE(checks->load(), kSpanMs / limits.maxDelayMs);
    }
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
