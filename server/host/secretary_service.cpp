#include "host/secretary_service.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <cstdio>

#include "config/start_settings.h"
#include "control/simulator_host.h"
#include "db/builtin_accounts.h"
#include "db/local_tables.h"
#include "db/my_query.h"
#include "db/reader_stores.h"
#include "db/service_database.h"
#include "db/stores.h"
#include "engine/channel_engine.h"
#include "host/folder_write_check.h"
#include "host/lock_probe.h"
#include "host/orphan_sweep.h"
#include "log/service_log.h"
#include "plan/thread_plan.h"
#include "protocol/console_server.h"
#include "requests/reply_workers.h"
#include "requests/request_modules.h"
#include "requests/users/login_gate.h"
#include "time/clock_timer.h"
#include "velmor/velmor_client.h"

namespace {

const QString kStartUp = QStringLiteral("ServiceExecute");
const QString kAudioBank = QStringLiteral("Audio Files Bank");
const QString kVoiceMailBank = QStringLiteral("Voice Mail Bank");
const QString kDebug = QStringLiteral("Отладка");
// Threads that build the large read-only replies, each with its own connection.
constexpr int kReplyWorkers = 3;
// Threads that compare login passwords with their hashes.
constexpr int kPasswordWorkers = 2;
// How often the memory the C library keeps free is given back to the system.
constexpr int kGiveMemoryBackMs = 30 * 1000;

// Start-up and stop lines: message type, input parameters and message, all under
// the routine "ServiceExecute".
void logStep(const QString& type, const QString& params, const QString& message) {
    WriteLogMsg(type, kStartUp, params, message);
}

void logDebug(const QString& params, const QString& message) {
    logStep(kDebug, params, message);
}

// What ends the start-up or keeps it waiting also goes to standard error, one plain line
// each, so that a terminal and the journal show it; the service log has the full entry.
void tellOperator(const QString& line) {
    std::fprintf(stderr, "secretaryd: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

QString boolText(bool v) {
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// The schedule thread's starts and stops, served by the channel engine.
class EnginePlanControl : public PlanChannelControl {
public:
    explicit EnginePlanControl(ChannelEngine& engine) : engine_(engine) {}
    bool StartThreadByPlan(const PlanRequest& rq) override {
        PlanStartRequest start;
        start.ReqChannelID = rq.ChannelID;
        start.ReqPrgID = rq.PrgID;
        start.ReqChannelHardName = rq.ChannelHardName;
        start.ReqPlannedStart = rq.PlannedStart;
        return engine_.StartThreadByPlan(start);
    }
    void StopThreadByPlan(const PlanRequest& rq) override {
        engine_.StopThreadByPlan(rq.ChannelID);
    }

private:
    ChannelEngine& engine_;
};

}  // namespace

SecretaryService::SecretaryService(const QString& serviceDir, QObject* parent)
    : QObject(parent), config_(serviceDir) {
    serviceDir_ = QDir(serviceDir).absolutePath();
    if (!serviceDir_.endsWith(QLatin1Char('/'))) {
        serviceDir_ += QLatin1Char('/');
    }
}

SecretaryService::~SecretaryService() = default;

void SecretaryService::requestStop() {
    stopRequested_.store(true);
    appClock().interrupt();
    wake();
}

void SecretaryService::wake() {
    if (!passQueued_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                passQueued_.store(false);
                if (stopRequested_.load()) {
                    if (mainLoop_) {
                        mainLoop_->quit();
                    }
                } else if (lineTimer_) {
                    mainLoopPass(false);
                }
            },
            Qt::QueuedConnection);
    }
}

void SecretaryService::keepLargeBlocksForReuse() {
#ifdef __GLIBC__
    // The reply workers build large replies again and again (a month of the event log
    // is over 13 MB, and SQLite sorts it in a block as large). By default the C library
    // gives each such block back to the system when it is freed and the next one is
    // faulted in afresh, page by page; it keeps them for reuse instead, until the memory
    // left free is given back (giveFreeMemoryBack).
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

void SecretaryService::giveFreeMemoryBack() {
#ifdef __GLIBC__
    // What a flood of connections, or a run of large replies, left free goes back to the
    // system: kept for reuse for a while, not for ever.
    malloc_trim(0);
#endif
}

void SecretaryService::logSkipped(const QString& what) {
    logDebug(QString(), what + QStringLiteral(": эта часть службы ещё не собрана, шаг пропущен"));
}

int SecretaryService::run() {
    keepLargeBlocksForReuse();
    // A second service would share the database, the recorder's socket and the folders'
    // files with the first: it ends before it writes anything.
    if (!lockFolder()) {
        return 1;
    }
    ServiceLog::instance().setFolder(serviceDir_);
    NewServiceStart();
    logDebug(QStringLiteral("Получить из реестра путь к службе"), serviceDir_);

    if (!startUp()) {
        if (database_) {
            database_->close();
        }
        folderLock_.reset();
        ServiceLog::instance().setFolder(QString());
        // A stop asked for while starting is an orderly end, not a failure.
        return stopRequested_.load() ? 0 : 1;
    }

    // The main loop: a pass of work whenever something is waiting, and the line
    // poll once a second, on this thread's event loop.
    QEventLoop loop;
    lineTimer_ = std::make_unique<ClockTimer>(1000, [this] { mainLoopPass(true); });
    lineTimer_->start();
    memoryTimer_ = std::make_unique<ClockTimer>(kGiveMemoryBackMs, [] { giveFreeMemoryBack(); });
    memoryTimer_->start();
    emit started();
    mainLoop_ = &loop;
    if (!stopRequested_.load()) {
        loop.exec();
    }
    mainLoop_ = nullptr;
    lineTimer_->stop();
    memoryTimer_->stop();

    shutDown();
    folderLock_.reset();
    ServiceLog::instance().setFolder(QString());
    return 0;
}

bool SecretaryService::startUp() {
    // What a killed writer left goes first: a settings file it was writing in place gets its
    // earlier content back before it is read. Then what can refuse the start is checked
    // before anything in the folder changes: every setting, the folders the data lives in,
    // the database; then the banks that are not there yet are made.
    setAsideFolder_ = orphans::kSetAsideFolder + QLatin1Char('/') +
                      appClock().now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    clearInterruptedWrites();
    if (!readSettings() || !checkFolders() || !connectDatabase()) {
        return false;
    }
    tellDefaultSuperuserPassword();
    if (!createFolders()) {
        return false;
    }
    // Before any channel records or any console uploads.
    sweepOrphanFiles();
    logPortSettings();
    if (!connectRecorder()) {
        return false;
    }
    createStores();
    prepareChannels();
    return openPort();
}

bool SecretaryService::checkFolders() {
    audioDir_ = serviceDir_ + kAudioBank;
    voiceMailDir_ = serviceDir_ + kVoiceMailBank;
    if (!msSql_ && !localTablesThere()) {
        return false;
    }
    // A bank the service cannot write loses what it would keep there: a caller's message,
    // an uploaded prompt.
    for (const auto& [folder, name] :
         {std::pair{audioDir_, kAudioBank}, {voiceMailDir_, kVoiceMailBank}}) {
        if (!QFileInfo::exists(folder)) {
            continue;  // made once the rest is known to be in order
        }
        if (const QString why = whyNoFileIn(folder); !why.isEmpty()) {
            logStep(QStringLiteral("Ошибка при инициализации"), QString(),
                    QStringLiteral("Не могу создать файл в папке \"%1\": %2").arg(name, why));
            tellOperator(
                QStringLiteral("cannot make a file in the folder %1: %2").arg(folder, why));
            return false;
        }
    }
    return true;
}

bool SecretaryService::localTablesThere() {
    if (QDir(serviceDir_ + QStringLiteral("Local Tables")).exists()) {
        return true;
    }
    logStep(QStringLiteral("Ошибка"), QString(),
            QStringLiteral("Не найден каталог с локальными таблицами!"));
    tellOperator(QStringLiteral("no folder %1Local Tables (the local database lives there)")
                     .arg(serviceDir_));
    return false;
}

bool SecretaryService::createFolders() {
    for (const auto& [folder, name] :
         {std::pair{audioDir_, kAudioBank}, {voiceMailDir_, kVoiceMailBank}}) {
        if (!QDir().mkpath(folder)) {
            logStep(QStringLiteral("Ошибка при инициализации"), QString(),
                    QStringLiteral("Не могу создать папку \"%1\"").arg(name));
            tellOperator(QStringLiteral("cannot create the folder %1").arg(folder));
            return false;
        }
    }
    return true;
}

bool SecretaryService::lockFolder() {
    folderLock_ = std::make_unique<QLockFile>(serviceDir_ + QStringLiteral("secretaryd.lock"));
    folderLock_->setStaleLockTime(0);  // only a lock of a process that is gone is stale
    if (folderLock_->tryLock()) {
        return true;
    }
    if (folderLock_->error() == QLockFile::LockFailedError) {
        // QLockFile takes over a lock whose process has ended, unless the file system has no
        // locks or the folder cannot be written (a crash left the lock, and the folder was
        // made read-only since).
        const QString lockPath = serviceDir_ + QStringLiteral("secretaryd.lock");
        if (lockprobe::tryLock(lockPath) == ENOLCK) {
            tellOperator(QStringLiteral("cannot lock %1: the file system does not support file "
                                        "locks (%2)")
                             .arg(lockPath, qt_error_string(ENOLCK)));
        } else if (const QString why = whyNoFileIn(serviceDir_); why.isEmpty()) {
            tellOperator(QStringLiteral("another running secretaryd holds %1secretaryd.lock: "
                                        "the folder is in use")
                             .arg(serviceDir_));
        } else {
            tellOperator(QStringLiteral("cannot take %1secretaryd.lock: a running secretaryd "
                                        "holds it, or one that has ended left it and the folder "
                                        "cannot be written: %2")
                             .arg(serviceDir_, why));
        }
    } else {
        // The lock file cannot be made: the reason the system gives for a file there.
        QString why = whyNoFileIn(serviceDir_);
        if (why.isEmpty()) {
            why = folderLock_->error() == QLockFile::PermissionError
                      ? QStringLiteral("permission denied")
                      : QStringLiteral("unknown error");
        }
        tellOperator(QStringLiteral("cannot create %1secretaryd.lock: %2").arg(serviceDir_, why));
    }
    folderLock_.reset();
    return false;
}

bool SecretaryService::readSettings() {
    if (!config_.exists()) {
        logStep(QStringLiteral("Ошибка"), QStringLiteral("Реестр"),
                QStringLiteral("В реестре нет ключа \"MS_SQL\""));
        tellOperator(QStringLiteral("no settings file %1").arg(config_.filePath()));
        return false;
    }
    // A line the service reads nothing from is said even when a value stops the start-up:
    // a misspelt name may be why the value is missing.
    for (const startsettings::IgnoredLine& ignored : startsettings::ignoredLines(config_)) {
        logStep(QStringLiteral("Ошибка"), QStringLiteral("Реестр"), ignored.logMessage());
        tellOperator(ignored.operatorLine(config_.filePath()));
    }
    startsettings::Values values;
    if (const auto fault = startsettings::read(config_, &values)) {
        logStep(QStringLiteral("Ошибка"), QStringLiteral("Реестр"), fault->logMessage());
        tellOperator(fault->operatorLine(config_.filePath()));
        return false;
    }
    msSql_ = values.msSql;
    port_ = values.port;
    phoneHandsetOn_ = values.phoneHandsetOn;
    flashTime_ = values.flashTime;
    logDebug(QStringLiteral("Тип БД (MS SQL - True; локальные таблицы - False)"), boolText(msSql_));
    return true;
}

bool SecretaryService::connectDatabase() {
    database_ = std::make_unique<ServiceDatabase>(serviceDir_);
    if (msSql_) {
        bool stopped = false;
        if (database_->tryConnectSqlServer(
                config_, [this] { return stopRequested_.load(); }, &stopped)) {
            return true;
        }
        if (stopped) {
            return false;
        }
        // This run falls back to the local tables; MS_SQL stays as configured, so
        // the next start tries MS SQL Server again rather than silently splitting
        // the data between two databases.
        logDebug(QStringLiteral("Не удалось подключиться к SQL Server"),
                 QStringLiteral("Автосекретарь переходит на использование Локальных Таблиц"));
        tellOperator(
            QStringLiteral("MS SQL Server cannot be used (service.log says why); this "
                           "run works on the local tables"));
        msSql_ = false;
        fellBackToLocal_ = true;
    }
    if (fellBackToLocal_ && !localTablesThere()) {
        return false;
    }
    QString error;
    const QString superuserPassword = config_.readString(builtin::kSuperuserPasswordSetting)
                                          .value_or(builtin::kDefaultSuperuserPassword);
    if (!database_->openLocal(superuserPassword, &error)) {
        logStep(QStringLiteral("Ошибка"), QStringLiteral("Локальные таблицы"),
                QStringLiteral("Не могу открыть базу данных локальных таблиц: ") + error);
        tellOperator(QStringLiteral("cannot open the local database in %1Local Tables: %2")
                         .arg(serviceDir_, error));
        return false;
    }
    return true;
}

void SecretaryService::tellDefaultSuperuserPassword() {
    if (!database_->createdThisStart() || config_.readString(builtin::kSuperuserPasswordSetting)) {
        return;
    }
    // Anyone who reaches the port can try the well-known password.
    logStep(QStringLiteral("Ошибка"), QStringLiteral("Реестр"),
            QStringLiteral("В реестре нет ключа \"%1\": база данных создана заново, пароль "
                           "встроенного пользователя %2 - \"%3\"")
                .arg(builtin::kSuperuserPasswordSetting, builtin::kSuperuserLogin,
                     builtin::kDefaultSuperuserPassword));
    tellOperator(QStringLiteral("%1 gives no %2: the new database's built-in login %3 has the "
                                "well-known password \"%4\"; change it at the first login")
                     .arg(config_.filePath(), builtin::kSuperuserPasswordSetting,
                          builtin::kSuperuserLogin, builtin::kDefaultSuperuserPassword));
}

void SecretaryService::clearInterruptedWrites() {
    const wholefile::Cleared cleared =
        orphans::clearInterruptedWrites(serviceDir_, {kAudioBank, kVoiceMailBank, setAsideFolder_});
    if (!cleared.removed.isEmpty()) {
        logDebug(QString(), QStringLiteral("Удалены файлы, оставшиеся после сбоя: ") +
                                cleared.removed.join(QStringLiteral(", ")));
    }
    if (!cleared.putBack.isEmpty()) {
        logDebug(QString(),
                 QStringLiteral("Файлам, запись которых прервал сбой, возвращено прежнее "
                                "содержимое: ") +
                     cleared.putBack.join(QStringLiteral(", ")));
    }
    if (!cleared.keptAside.isEmpty()) {
        logStep(QStringLiteral("Ошибка"), QString(),
                QStringLiteral("Прежнее содержимое файлов, запись которых прервал сбой, не "
                               "возвращено: файлы с тех пор заменены. Оно сохранено в файлах: ") +
                    cleared.keptAside.join(QStringLiteral(", ")));
        tellOperator(QStringLiteral("copies of the earlier content of files a crash cut off while "
                                    "they were written were not put back, since the files were "
                                    "replaced after: they are kept in %1 (service.log names them)")
                         .arg(cleared.keptAside.join(QStringLiteral(", "))));
    }
    if (!cleared.kept.isEmpty()) {
        const QString folder = setAsideFolder_ + QLatin1Char('/') + kVoiceMailBank;
        logDebug(kVoiceMailBank,
                 QStringLiteral("Голосовые сообщения, запись которых прервал сбой, сохранены в "
                                "\"%1\": %2")
                     .arg(folder, cleared.kept.join(QStringLiteral(", "))));
        tellOperator(QStringLiteral("%1 voice messages that a crash cut off while they were "
                                    "recorded are kept in %2%3 (service.log names them)")
                         .arg(cleared.kept.size())
                         .arg(serviceDir_, folder));
    }
    if (const QStringList failed = cleared.failed + cleared.notPutBack; !failed.isEmpty()) {
        logStep(QStringLiteral("Ошибка"), QString(),
                QStringLiteral("Не могу убрать файлы, оставшиеся после сбоя: ") +
                    failed.join(QStringLiteral(", ")));
    }
    if (!cleared.foreign.isEmpty()) {
        logStep(QStringLiteral("Ошибка"), QString(),
                QStringLiteral("Копии содержимого файлов, сделанные пользователями, не имеющими "
                               "права изменять эти файлы, не возвращены: ") +
                    cleared.foreign.join(QStringLiteral(", ")));
    }
    if (!cleared.notes.isEmpty()) {
        logStep(QStringLiteral("Ошибка"), QString(),
                QStringLiteral("Не удалось удалить: ") + cleared.notes.join(QStringLiteral(", ")));
    }
}

void SecretaryService::sweepOrphanFiles() {
    if (database_->createdThisStart()) {
        // No row of a new database names a file that was there before: the files stay for
        // a database restored from a backup, and nothing is removed.
        tellFilesANewDatabaseDoesNotName();
        return;
    }
    orphans::NamedFiles named;
    const orphans::NamedFiles* known = readNamedFiles(named) ? &named : nullptr;
    const QString& aside = setAsideFolder_;
    int setAside = 0;
    int notMoved = 0;
    const auto sweep = [&](const QString& folder, const QString& path,
                           const std::function<orphans::Leftover(const QString&)>& classify) {
        const QString to = aside + QLatin1Char('/') + folder;
        const orphans::SweepResult r = orphans::sweepFolder(path, serviceDir_ + to, classify);
        if (!r.setAside.isEmpty()) {
            logDebug(folder, QStringLiteral("Файлы, которых нет в базе данных, перенесены в \"") +
                                 to + QStringLiteral("\": ") +
                                 r.setAside.join(QStringLiteral(", ")));
        }
        if (!r.notMoved.isEmpty()) {
            logStep(QStringLiteral("Ошибка"), folder,
                    QStringLiteral("Не могу перенести в \"") + to +
                        QStringLiteral("\" файлы, которых нет в базе данных, они оставлены на "
                                       "месте: ") +
                        r.notMoved.join(QStringLiteral(", ")));
        }
        setAside += int(r.setAside.size());
        notMoved += int(r.notMoved.size());
    };
    sweep(kAudioBank, audioDir_,
          [known](const QString& name) { return orphans::promptLeftover(name, known); });
    sweep(kVoiceMailBank, voiceMailDir_,
          [known](const QString& name) { return orphans::voiceMailLeftover(name, known); });
    if (setAside > 0 || notMoved > 0) {
        QString line = QStringLiteral(
                           "%1 prompts and voice messages that the database does not "
                           "name are moved to %2%3")
                           .arg(setAside)
                           .arg(serviceDir_, aside);
        if (notMoved > 0) {
            line +=
                QStringLiteral("; %1 could not be moved and stay where they were").arg(notMoved);
        }
        tellOperator(line + QStringLiteral(" (service.log names them)"));
    }
}

void SecretaryService::tellFilesANewDatabaseDoesNotName() {
    const QStringList prompts = orphans::madePrompts(audioDir_);
    const QStringList messages = orphans::madeVoiceMessages(voiceMailDir_);
    for (const auto& [folder, names] :
         {std::pair{kAudioBank, prompts}, {kVoiceMailBank, messages}}) {
        if (!names.isEmpty()) {
            logStep(QStringLiteral("Ошибка"), folder,
                    QStringLiteral("База данных создана заново, а в папке есть файлы, которых в "
                                   "ней нет; они оставлены на месте: ") +
                        names.join(QStringLiteral(", ")));
        }
    }
    if (!prompts.isEmpty() || !messages.isEmpty()) {
        tellOperator(QStringLiteral("%1 was missing or empty and is made anew, while the audio "
                                    "banks hold %2 prompts and %3 voice messages that it does not "
                                    "name: they are left in place and named in service.log; "
                                    "restore the database from its backup to get their rows back")
                         .arg(databaseDescription())
                         .arg(prompts.size())
                         .arg(messages.size()));
    }
}

QString SecretaryService::databaseDescription() const {
    if (database_->isMsSql()) {
        return QStringLiteral("the database \"%1\" on MS SQL Server")
            .arg(config_.readString(QStringLiteral("ADO_SQL_DB_Name")).value_or(QString()));
    }
    return serviceDir_ + QStringLiteral("Local Tables/") +
           QString::fromLatin1(localtables::kFileName);
}

bool SecretaryService::readNamedFiles(orphans::NamedFiles& named) {
    // Every database that may hold rows naming these files must be read: the one in use,
    // and the local tables file beside an MS SQL Server database. A database of MS SQL
    // Server that this run did not reach cannot be read, so no file counts as unnamed.
    const bool sqlServerConfigured =
        !config_.readString(QStringLiteral("ADO_Server_SQL_Name")).value_or(QString()).isEmpty();
    if (!msSql_ && (fellBackToLocal_ || sqlServerConfigured)) {
        logDebug(QString(), QStringLiteral("Файлы без записей в базе данных не удаляются: их может "
                                           "называть база данных MS SQL Server"));
        return false;
    }
    TMyQuery q;
    database_->bind(q);
    bool ok = orphans::readNamedFiles(q, named);
    if (ok && msSql_) {
        ok = orphans::readNamedFilesFromLocalTables(serviceDir_ + QStringLiteral("Local Tables/") +
                                                        QString::fromLatin1(localtables::kFileName),
                                                    named);
    }
    if (!ok) {
        logStep(QStringLiteral("Ошибка"), QString(),
                QStringLiteral("Файлы без записей в базе данных не удаляются: не могу прочитать "
                               "записи"));
    }
    return ok;
}

void SecretaryService::createStores() {
    myQuery_ = std::make_unique<TMyQuery>();
    database_->bind(*myQuery_);
    stores_ = std::make_unique<Stores>(database_->connection());
    const QString readerName = database_->connection().name + QStringLiteral("/reader%1");
    readers_ = std::make_unique<ReplyWorkers>(kReplyWorkers, [this, readerName](int index) {
        return std::make_unique<ReaderStores>(*database_, readerName.arg(index));
    });
    logins_ = std::make_unique<LoginGate>(kPasswordWorkers);
}

void SecretaryService::logPortSettings() {
    logDebug(QStringLiteral("Порт TCP/IP"), QString::number(port_));
    logDebug(QStringLiteral("PhoneHandsetOn"), boolText(phoneHandsetOn_));
    logDebug(QStringLiteral("FlashTime"), QString::number(flashTime_));
}

void SecretaryService::startSimulatedRecorder() {
    // The recorder the service talks to: simulated, hosted in this process.
    simulator_ = std::make_unique<sim::SimulatorHost>(serviceDir_);
    QString error;
    if (!simulator_->start(error)) {
        WriteLogMsg(QStringLiteral("Ошибка"), QStringLiteral("Имитатор программы записи"),
                    QString(), error);
        tellOperator(QStringLiteral("no simulated recorder: %1; waiting for a recorder until "
                                    "stopped")
                         .arg(error));
    }
}

bool SecretaryService::connectRecorder() {
    startSimulatedRecorder();
    const auto stopped = [this] {
        if (!stopRequested_.load()) {
            return false;
        }
        logDebug(QString(), QStringLiteral("Вызвано принудительное завершение службы"));
        return true;
    };
    const auto stopWake = [this] { return stopRequested_.load(); };

    // Creating a client may fail while the recorder is not there: retry every 100 ms.
    logDebug(QString(), QStringLiteral("Пробую создать клиент СОМ-объекта IVelmorClient..."));
    for (;;) {
        velmorClient_ = CoVelmorClient();
        servingPause(100, stopWake);
        if (stopped()) {
            return false;
        }
        if (velmorClient_) {
            break;
        }
    }
    logDebug(QString(), QStringLiteral("Клиент СОМ-объекта IVelmorClient создан успешно"));

    logDebug(QString(), QStringLiteral("Пробую соединиться с программой записи..."));
    lastConnectError_ = 0;
    bool told = false;
    while (!ConnectVelmor()) {
        if (!told) {
            tellOperator(QStringLiteral("waiting for the recorder: connecting fails with #%1")
                             .arg(velmor::resultHex(lastConnectError_)));
            told = true;
        }
        servingPause(100, stopWake);
        if (stopped()) {
            return false;
        }
    }

    logDebug(QString(),
             QStringLiteral("Пробую создать клиент СОМ-объекта IVelmorChannelClient..."));
    for (;;) {
        velmorChannelClient_ = CoVelmorChannelClient();
        servingPause(100, stopWake);
        if (stopped()) {
            return false;
        }
        if (velmorChannelClient_) {
            break;
        }
    }
    logDebug(QString(), QStringLiteral("Клиент СОМ-объекта IVelmorChannelClient создан успешно"));
    return true;
}

sim::SimulatedRecorder* SecretaryService::simulatedRecorder() {
    return simulator_ ? simulator_->recorder() : nullptr;
}

bool SecretaryService::ConnectVelmor() {
    if (!velmorClient_) {
        return false;
    }
    VBool connected = kVFalse;
    if (velmorClient_->IsConnected(connected) == velmor::kOk && fromVBool(connected)) {
        return true;
    }
    const int32_t result = velmorClient_->Connect(0, 0, 0);
    if (result == velmor::kOk) {
        WriteLogMsg(kDebug, QStringLiteral("ConnectVelmor"), QString(),
                    QStringLiteral("Успешно соедининились с программой записи"));
        return true;
    }
    if (result != lastConnectError_) {
        WriteLogMsg(QStringLiteral("Ошибка"), QStringLiteral("ConnectVelmor"),
                    QStringLiteral("FVelmorClient.Connect"),
                    QStringLiteral("Ошибка при соединении с программой записи #") +
                        velmor::resultHex(result));
    }
    lastConnectError_ = result;
    return false;
}

void SecretaryService::disconnectRecorder() {
    const auto disconnect = [](auto& client, const char* routine) {
        VBool connected = kVFalse;
        if (client && client->IsConnected(connected) == velmor::kOk && fromVBool(connected)) {
            const int32_t result = client->Disconnect();
            if (result != velmor::kOk) {
                WriteLogMsg(
                    QStringLiteral("Ошибка"), QString::fromLatin1(routine), QString(),
                    QStringLiteral("Ошибка при отключении соединения с программой записи #") +
                        velmor::resultHex(result));
            }
        }
        client.reset();
    };
    disconnect(velmorClient_, "FVelmorClient.Disconnect");
    disconnect(velmorChannelClient_, "FVelmorChannelClient.Disconnect");
}

void SecretaryService::prepareChannels() {
    EngineContext ctx;
    ctx.stores = stores_.get();
    ctx.console = [this] { return console_.get(); };
    ctx.client = [this] { return velmorClient_.get(); };
    ctx.channelClient = [this] { return velmorChannelClient_.get(); };
    ctx.connectVelmor = [this] { return ConnectVelmor(); };
    ctx.lastConnectError = [this] { return lastConnectError_; };
    ctx.clearLastConnectError = [this] { lastConnectError_ = 0; };
    ctx.phoneHandsetOn = [this] { return phoneHandsetOn_; };
    ctx.flashTime = [this] { return flashTime_; };
    ctx.wake = [this] { wake(); };
    ctx.audioDir = audioDir_;
    ctx.voiceMailDir = voiceMailDir_;
    engine_ = std::make_unique<ChannelEngine>(std::move(ctx));

    // The schedule thread is created suspended with the engine's lock; the engine
    // reloads its tables whenever the channel list changes and keeps its Running
    // flags in step with the channel threads.
    planThread_ = std::make_unique<ThreadPlan>(engine_->CritSec(), [this] { wake(); });
    planControl_ = std::make_unique<EnginePlanControl>(*engine_);
    PlanHooks hooks;
    hooks.LoadPlans = [this] { LoadPlans(); };
    hooks.markRunning = [this](const std::vector<int32_t>& running, bool locked) {
        if (!planThread_) {
            return;
        }
        // A scan holds the lock only for a moment and never waits for this thread,
        // so the flags are written under the lock even when the engine's try failed.
        std::unique_lock<std::mutex> lock(engine_->CritSec(), std::defer_lock);
        if (!locked) {
            lock.lock();
        }
        planThread_->markRunning(running);
    };
    engine_->setPlanHooks(std::move(hooks));
    // The activity flags from the empty slots, then the channel list from the
    // recorder (which reloads the schedules); then the scans begin.
    engine_->prepare();
    planThread_->Resume();
}

std::mutex& SecretaryService::CritSec() {
    return engine_->CritSec();
}

void SecretaryService::LoadPlans() {
    if (planThread_ && stores_) {
        planThread_->LoadPlans(stores_->channels, stores_->schedules);
    }
}

bool SecretaryService::openPort() {
    if (!console_) {
        console_ = std::make_unique<ConsoleServer>();
        console_->setDatabaseCheck([this] {
            std::vector<TMyQuery*> queries = stores_->queries();
            queries.push_back(myQuery_.get());
            return database_->reopenIfLost(queries);
        });
        registerRequestHandlers(console_->table(), *this);
        // A connection that goes: its login is dropped from the gate at once.
        console_->setClosedHandler([this](const TClientRec& c) {
            if (logins_) {
                logins_->connectionClosed(c.Address);
            }
        });
    }
    if (!console_->isOpen()) {
        QString error;
        if (!console_->open(listenOnFreePort_ ? 0 : port_, &error)) {
            // The port is a setting: the line says where it is set.
            logStep(QStringLiteral("Ошибка"), QString(),
                    QStringLiteral("Не могу открыть порт TCP/IP %1 (TCP_IP_PORT в %2): %3")
                        .arg(port_)
                        .arg(config_.filePath(), error));
            tellOperator(QStringLiteral("cannot listen on TCP port %1 (TCP_IP_PORT in %2): %3")
                             .arg(port_)
                             .arg(config_.filePath(), error));
            return false;
        }
        logDebug(QString(),
                 QStringLiteral("TCP/IP порт открыт. Клиенты могут обращаться к серверу."));
    }
    return true;
}

int SecretaryService::consolePort() const {
    return console_ ? console_->port() : 0;
}

void SecretaryService::mainLoopPass(bool pollLines) {
    // The order of work of one pass: line states, channel mailboxes, schedule
    // requests, recorder devices and messages. Console requests are served by the
    // event loop between passes. The poll itself keeps to once a second.
    (void)pollLines;
    if (!engine_) {
        return;
    }
    engine_->GetStateLines(false, true);
    engine_->ProcessThreadEvents();
    if (planThread_ && planControl_) {
        planThread_->ServePlanRequests(*planControl_);
    }
    engine_->CheckVelmorDevices();
}

void SecretaryService::shutDown() {
    logDebug(QString(),
             QStringLiteral("отправить всем подключенным клиентам сообщение о завершении службы, "
                            "закрыть сокет"));
    if (console_) {
        console_->notifyStopAndClose();
    }
    // Replies still being built have no console to go to.
    if (logins_) {
        logins_->stop();
    }
    if (readers_) {
        readers_->stop();
    }
    // The schedule thread never waits for this thread, so it ends at once; the
    // requests it queued and nobody served are dropped with it.
    if (planThread_) {
        planThread_->Terminate();
        planThread_.reset();
    }
    planControl_.reset();
    logDebug(QString(), QStringLiteral("завершить все работающие Автосекретари"));
    if (engine_) {
        // A thread ends only after its last mailbox entry is taken, so the mailboxes
        // are served while waiting.
        engine_->stopAllThreads([] { servingPause(1); });
    }
    logDebug(QString(), QStringLiteral("закрыть соединение с СОМ-объектом Velmor"));
    engine_.reset();
    disconnectRecorder();
    logins_.reset();
    readers_.reset();
    stores_.reset();
    myQuery_.reset();
    logDebug(QString(), QStringLiteral("Закрыть соединения с SQL сервером"));
    if (database_) {
        database_->close();
    }
    logDebug(QString(), QStringLiteral(" --< !!! КОНЕЦ !!! >-- "));
}
