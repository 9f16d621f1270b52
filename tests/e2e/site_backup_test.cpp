// The backup the README gives for a running site: sqlite3's online backup of the local
// database, taken while the service writes, opens in the stock sqlite3 and holds every row
// the service acknowledged before it was taken.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"

using namespace harness;

namespace {

// Runs the stock sqlite3 with these arguments; its standard output, or empty on failure.
QString sqlite3(const QStringList& args, QString* error) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString roleName(int i) {
    return QStringLiteral("Backup%1").arg(i);
}

// A console that adds roles, one request after the other, until told to stop, and counts
// the ones the service acknowledged.
class RoleWriter {
public:
    explicit RoleWriter(quint16 port)
        : thread_([this, port] {
              WireClient console;
              bool ok = console.connectTo(port) &&
                        reply::isSuccess(console.login("TULPO", "tulpo"), rqAuthorize);
              for (int i = 0; ok && !stop_; ++i) {
                  ok = reply::isSuccess(
                      console.request(msg::withText(rqAddRole, 51, 20, roleName(i))), rqAddRole);
                  std::lock_guard<std::mutex> lock(mutex_);
                  acknowledged_ += ok ? 1 : 0;
                  failed_ = !ok;
                  changed_.notify_all();
              }
          }) {}
    ~RoleWriter() { stop(); }

    // Waits until at least n roles are acknowledged (or the writer failed); how many are.
    int waitFor(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return acknowledged_ >= n || failed_; });
        return acknowledged_;
    }
    bool failed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return failed_;
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int acknowledged_ = 0;
    bool failed_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

TEST(SiteBackup, OnlineBackupWhileTheServiceWritesHoldsEveryAcknowledgedRow) {
    TestService service;
    ASSERT_TRUE(service.started());
    const QString database = QDir(service.dir()).filePath("Local Tables/SecretaryVelmor.db");
    QTemporaryDir backups;
    const QString backup = QDir(backups.path()).filePath("SecretaryVelmor.db");

    RoleWriter writer(service.port());
    const int before = writer.waitFor(50);
    ASSERT_FALSE(writer.failed());
    // The README's command, while the writer goes on.
    QString error;
    sqlite3({database, QStringLiteral(".backup '%1'").arg(backup)}, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    writer.stop();
    ASSERT_FALSE(writer.failed());

    const QString check = sqlite3({backup, QStringLiteral("pragma integrity_check")}, &error);
    EXPECT_EQ(check.trimmed(), QStringLiteral("ok")) << error.toStdString();
    const QStringList names =
        sqlite3({backup, QStringLiteral("select name from roles")}, &error).split('\n');
    for (int i = 0; i < before; ++i) {
        EXPECT_TRUE(names.contains(roleName(i))) << roleName(i).toStdString();
    }
}
