#pragma once
// The service module: start-up, the main loop that serves channels, schedules,
// recorder and consoles on one thread, and the orderly stop.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "config/service_config.h"

class ClockTimer;
class QEventLoop;
class QLockFile;
namespace orphans {
struct NamedFiles;
}  // namespace orphans
class LoginGate;
class ReaderStores;
class ServiceDatabase;
class TMyQuery;
struct Stores;
template <typename Context>
class WorkerPool;
class ConsoleServer;
class ChannelEngine;
class PlanChannelControl;
class ThreadPlan;
class IVelmorClient;
class IVelmorChannelClient;
namespace sim {
class SimulatorHost;
class SimulatedRecorder;
}  // namespace sim

class SecretaryService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "SecretaryVelmor";

    explicit SecretaryService(const QString& serviceDir, QObject* parent = nullptr);
    ~SecretaryService() override;

    // Runs start-up, the main loop and the stop sequence on the calling thread.
    // Returns 0 after an orderly stop (also one asked for during start-up), 1 when
    // start-up failed (a wrong setting, the folder in use by another service, ...).
    int run();

    // For tests that run many services side by side: listen on a port the system picks
    // rather than on TCP_IP_PORT, which start-up still reads and checks. Before run().
    void listenOnFreePort() { listenOnFreePort_ = true; }

    // Thread-safe: asks the service to stop; start-up loops and the main loop notice it.
    void requestStop();
    bool stopRequested() const { return stopRequested_.load(); }

    // Thread-safe: asks for one pass of the main loop's work (a mailbox filled,
    // a schedule request is waiting).
    void wake();

    // Folders, with ServiceDir ending in a separator.
    QString serviceDir() const { return serviceDir_; }
    QString audioDir() const { return audioDir_; }
    QString voiceMailDir() const { return voiceMailDir_; }

    bool msSql() const { return msSql_; }
    int port() const { return port_; }
    bool phoneHandsetOn() const { return phoneHandsetOn_; }
    int flashTime() const { return flashTime_; }
    void setPhoneHandsetOn(bool on) { phoneHandsetOn_ = on; }
    void setFlashTime(int ms) { flashTime_ = ms; }

    ServiceConfig& config() { return config_; }

    // The stores on the service thread's connection (valid from start-up to stop):
    // every write, the small requests, the mailboxes and the channel engine go through
    // them. The large read-only replies are built by the reply workers, each with
    // stores on a connection of its own.
    Stores& stores() { return *stores_; }
    WorkerPool<ReaderStores>& replyWorkers() { return *readers_; }
    // The gate the password checks of logins pass.
    LoginGate& loginGate() { return *logins_; }
    // A query on the service thread's connection for tests and tools; the service
    // itself works through its stores.
    TMyQuery& MyQuery() { return *myQuery_; }
    ServiceDatabase& database() { return *database_; }
    // The console port; null until start-up opens it. consolePort() is the port
    // it listens on.
    ConsoleServer* console() { return console_.get(); }
    int consolePort() const;

    // The service's recorder client and its own channel client for line polling
    // (valid from start-up to stop).
    IVelmorClient* FVelmorClient() { return velmorClient_.get(); }
    IVelmorChannelClient* FVelmorChannelClient() { return velmorChannelClient_.get(); }
    // True when the recorder client is connected, connecting it when it is not;
    // a failing connect is logged once per distinct result.
    bool ConnectVelmor();
    // The last failing result of connecting, 0 after a refresh.
    int32_t lastConnectError() const { return lastConnectError_; }
    void clearLastConnectError() { lastConnectError_ = 0; }
    // The simulated recorder hosted here (null before start-up reaches the recorder,
    // or when its configuration is malformed); tests place calls through it.
    sim::SimulatedRecorder* simulatedRecorder();
    // The channel engine: thread slots, mailboxes, channel list and line states
    // (valid from start-up to stop). The schedule module reaches its lock and its
    // start and stop requests through it.
    ChannelEngine* channels() { return engine_.get(); }

    // The schedule lock shared by the service thread and the schedule thread (the
    // channel engine's; valid from start-up to stop).
    std::mutex& CritSec();
    // The schedule thread; null before start-up creates it and after the stop ends it.
    ThreadPlan* PlanThread() { return planThread_.get(); }
    // Refills the schedule thread's tables from the database; the caller holds CritSec.
    void LoadPlans();

signals:
    // Emitted on the service thread once the port is open (tests wait for it).
    void started();

private:
    bool startUp();
    // Takes the folder for this service; false, said on standard error, while another
    // running service holds it.
    bool lockFolder();
    // The folders the data lives in: "Local Tables" when the local tables are used, and
    // each bank that is there takes a file; false, logged and said, at the first that fails.
    bool checkFolders();
    bool localTablesThere();
    // Makes the banks that are not there yet.
    bool createFolders();
    // Reads and checks every setting; false, logged and said on standard error, at the
    // first one that is missing or wrong. Each line of the file it reads nothing from is
    // logged and said too, and the start goes on.
    bool readSettings();
    void logPortSettings();
    bool connectDatabase();
    // Says when the database this start made has TULPO's default password, the file giving
    // none.
    void tellDefaultSuperuserPassword();
    // Clears what writers killed part way left in the service's folders, in one log line.
    void clearInterruptedWrites();
    // Moves the prompts and voice messages that no row names into a folder for the
    // operator, logging each name; moves nothing when this start made the database.
    void sweepOrphanFiles();
    bool readNamedFiles(orphans::NamedFiles& named);
    // Logs and says the files of the banks that a database made by this start does not name.
    void tellFilesANewDatabaseDoesNotName();
    // The database in use, for the operator.
    QString databaseDescription() const;
    void createStores();
    bool connectRecorder();
    void startSimulatedRecorder();
    void disconnectRecorder();
    void prepareChannels();
    bool openPort();

    void mainLoopPass(bool pollLines);
    void shutDown();

    void logSkipped(const QString& what);
    static void keepLargeBlocksForReuse();
    static void giveFreeMemoryBack();

    ServiceConfig config_;
    QString serviceDir_;
    QString audioDir_;
    QString voiceMailDir_;
    // This start's folder of the service folder for the files it sets aside.
    QString setAsideFolder_;
    bool msSql_ = false;
    bool fellBackToLocal_ = false;  // MS SQL Server was configured but not reached
    int port_ = 0;
    bool listenOnFreePort_ = false;
    bool phoneHandsetOn_ = false;
    int flashTime_ = 100;

    // Held for the whole run: the folder's files are this service's.
    std::unique_ptr<QLockFile> folderLock_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> passQueued_{false};
    std::unique_ptr<ClockTimer> lineTimer_;
    std::unique_ptr<ClockTimer> memoryTimer_;
    QEventLoop* mainLoop_ = nullptr;
    std::unique_ptr<ServiceDatabase> database_;
    std::unique_ptr<TMyQuery> myQuery_;
    std::unique_ptr<Stores> stores_;
    std::unique_ptr<WorkerPool<ReaderStores>> readers_;
    std::unique_ptr<LoginGate> logins_;
    std::unique_ptr<ConsoleServer> console_;
    std::unique_ptr<ChannelEngine> engine_;

    // Declared after the engine: the schedule thread ends before the engine's lock goes.
    std::unique_ptr<PlanChannelControl> planControl_;
    std::unique_ptr<ThreadPlan> planThread_;

    // The simulated recorder this process hosts for its clients and the velmor-sim tool.
    std::unique_ptr<sim::SimulatorHost> simulator_;
    std::unique_ptr<IVelmorClient> velmorClient_;
    std::unique_ptr<IVelmorChannelClient> velmorChannelClient_;
    int32_t lastConnectError_ = 0;
};
