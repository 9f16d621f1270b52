/*
 * Starts the audio editor as a detached process and takes back, over a local socket, the name of a
 * file it saved for one prompt. startFor records each launch in launches_ under the process id the
 * starter returns, after listen() has opened a server whose name goes to the editor as an
 * argument. accept() admits a socket only if the kernel names its peer as this user and as a
 * recorded, still-running launch. readFrom() buffers that socket's bytes in buffers_ until
 * handback::decode yields one message, then matches its kind, owner and slot against the launch.
 * deliver() checks the file, hands it to the registered client and answers with one
 * acknowledgement byte; every refusal aborts the socket, logs and emits handBackRefused.
 */
#include "audio_editor_link.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>

#include "link/prompt_handback.h"
#include "log_file.h"
#include "wave/check_wave_format.h"

namespace {

// A started editor that sends nothing is not waited for longer than this.
constexpr int kReadTimeoutMs = 30000;

// Default starter: startDetached lets the editor outlive this process and reports its pid, which
// later identifies the editor's connection.
class DetachedStarter : public ProgramStarter {
public:
    std::optional<qint64> start(const QString& program, const QStringList& arguments,
                                QString* error) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        qint64 pid = 0;
        if (!process.startDetached(&pid)) {
            *error = process.errorString();
            return std::nullopt;
        }
        return pid;
    }
};

// Fills `bytes` bytes from the system generator and hex-encodes them, so 16 bytes give a
// 32-character part of the server name.
QString randomHex(int bytes) {
    QByteArray b(bytes, '\0');
    QRandomGenerator::system()->generate(b.begin(), b.end());
    return QString::fromLatin1(b.toHex());
}

// The process and user at the other end of a local socket, as the kernel says.
bool peerOf(QLocalSocket* socket, qint64* pid, uid_t* uid) {
    // SO_PEERCRED yields the pid and uid the kernel recorded for the connecting process; when
    // getsockopt fails the outputs stay unset and accept treats the peer as a stranger.
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                   &len) != 0) {
        return false;
    }
    *pid = cred.pid;
    *uid = cred.uid;
    return true;
}

void logEntry(const QString& text) {
    LogFile::instance().write(QStringLiteral("Звуковой редактор: ") + text);
}

}  // namespace

AudioEditorLink::AudioEditorLink(AudioLinkUi& ui) : AudioEditorLink(ui, Options{}) {}

// An empty program resolves to "sonalet" in the running executable's folder; a null starter is
// replaced by an owned DetachedStarter, so starter_ is never null after construction.
AudioEditorLink::AudioEditorLink(AudioLinkUi& ui, Options options)
    : ui_(ui),
      program_(
          options.program.isEmpty()
              ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sonalet"))
              : options.program),
      socketFolder_(options.socketFolder),
      starter_(options.starter) {
    if (starter_ == nullptr) {
        ownStarter_ = std::make_unique<DetachedStarter>();
        starter_ = ownStarter_.get();
    }
}

AudioEditorLink::~AudioEditorLink() = default;

QString AudioEditorLink::serverName() const {
    return server_ ? server_->fullServerName() : QString();
}

// An already listening server is kept, so every startFor reuses one name and one newConnection
// hookup. The folder falls back from socketFolder_ to the runtime location, then to the temp
// directory.
bool AudioEditorLink::listen() {
    if (server_ && server_->isListening()) {
        return true;
    }
    QString folder = socketFolder_;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    server_ = std::make_unique<QLocalServer>();
    // Only this user may open the socket; its name cannot be guessed.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // On failure server_ is reset, so serverName() stays empty and a later call tries again under
    // a fresh random name.
    const QString name = QDir(folder).filePath(QStringLiteral("porterly-") + randomHex(16));
    if (!server_->listen(name)) {
        logEntry(QStringLiteral("не удалось открыть канал связи: ") + server_->errorString());
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &AudioEditorLink::accept);
    return true;
}

// On failure the UI shows kStartFailed followed by the starter's error text, as an error.
bool AudioEditorLink::launch(const QStringList& arguments, std::optional<qint64>* pid) {
    QString error;
    *pid = starter_->start(program_, arguments, &error);
    if (!*pid) {
        ui_.showMessage(kStartFailed + error, MsgType::Error);
        return false;
    }
    return true;
}

// The bare editor is not put in launches_, so any connection it makes is refused in accept.
bool AudioEditorLink::startEditor() {
    std::optional<qint64> pid;
    return launch({}, &pid);
}

// Ids start at 1 and only grow, so a removed client's id is never handed out again and a late
// hand-back for it finds no client.
quint64 AudioEditorLink::addClient(PromptOwnerKind kind,
                                   std::function<void(qint64, int, const QString&)> receive) {
    const quint64 id = nextClient_++;
    clients_[id] = Client{kind, std::move(receive)};
    return id;
}

// kill with signal 0 only tests whether the process exists; an entry is dropped only on ESRCH, so
// a process that exists but cannot be signalled keeps its entry.
void AudioEditorLink::forgetEndedLaunches() {
    for (auto it = launches_.begin(); it != launches_.end();) {
        const bool gone = ::kill(static_cast<pid_t>(it->first), 0) != 0 && errno == ESRCH;
        it = gone ? launches_.erase(it) : std::next(it);
    }
}

// An unknown client id fails before anything is started or listened on.
bool AudioEditorLink::startFor(quint64 client, qint64 ownerId, int slot, const QString& fileName) {
    const auto c = clients_.find(client);
    if (c == clients_.end()) {
        return false;
    }
    forgetEndedLaunches();
    // Without the server the editor still opens the prompt; it just cannot
    // hand a new name back.
    const bool linked = listen();
    QStringList arguments;
    if (linked) {
        arguments << QStringLiteral("handle=") + serverName();
    }
    // For a MenuLevel client, owner 42, slot 3 and "a.wav" this gives handle=<server>,
    // filename=a.wav, type=1, cmd=42, row=3, each a separate argument, so spaces or quotes in the
    // name need no quoting.
    arguments << QStringLiteral("filename=") + fileName
              << QStringLiteral("type=%1").arg(static_cast<int>(c->second.kind))
              << QStringLiteral("cmd=%1").arg(ownerId) << QStringLiteral("row=%1").arg(slot);
    std::optional<qint64> pid;
    if (!launch(arguments, &pid)) {
        return false;
    }
    // The record stays until the process ends, so one editor may hand back more than once; a later
    // launch reported with the same pid overwrites it.
    launches_[*pid] = Launch{client, c->second.kind, ownerId, slot};
    return true;
}

void AudioEditorLink::accept() {
    // Drains every pending connection; parenting to the link ties each socket's lifetime to it.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        qint64 pid = 0;
        uid_t uid = 0;
        // The peer must run as this process's real uid.
        if (!peerOf(socket, &pid, &uid) || uid != ::getuid()) {
            refuse(socket, QStringLiteral("соединение от чужого процесса отклонено"));
            continue;
        }
        forgetEndedLaunches();
        if (launches_.find(pid) == launches_.end()) {
            refuse(socket, QStringLiteral("соединение от процесса %1, не запущенного консолью, "
                                          "отклонено")
                               .arg(pid));
            continue;
        }
        // The pid is kept on the socket because readFrom looks the launch up again once the
        // message is complete.
        socket->setProperty("peer", pid);
        // Presence in buffers_ marks a socket still awaiting its message; refuse, the disconnect
        // handler and a decoded message each remove it.
        buffers_.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
        // The socket is the timer's context, so the timer is dropped if the socket is deleted
        // first; it refuses only a socket that is still waiting.
        QTimer::singleShot(kReadTimeoutMs, socket, [this, socket] {
            if (buffers_.contains(socket)) {
                refuse(socket, QStringLiteral("редактор не передал имя файла вовремя"));
            }
        });
        // Bytes that arrived before readyRead was connected would otherwise sit unread until more
        // data came.
        if (socket->bytesAvailable() > 0) {
            readFrom(socket);
        }
    }
}

void AudioEditorLink::refuse(QLocalSocket* socket, const QString& why) {
    logEntry(why);
    buffers_.remove(socket);
    // abort drops the connection without writing, so the editor never receives the
    // acknowledgement; deletion is deferred because this can run inside the socket's own signal.
    socket->abort();
    socket->deleteLater();
    emit handBackRefused(why);
}

void AudioEditorLink::readFrom(QLocalSocket* socket) {
    // A socket already refused, finished or disconnected is ignored.
    if (!buffers_.contains(socket)) {
        return;
    }
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    handback::Message m;
    qsizetype used = 0;
    // NeedMore keeps the partial bytes for the next readyRead; Bad refuses the whole connection.
    switch (handback::decode(buffer, &m, &used)) {
        case handback::Decode::NeedMore:
            return;
        case handback::Decode::Bad:
            refuse(socket, QStringLiteral("неверное сообщение от редактора отклонено"));
            return;
        case handback::Decode::Ok:
            break;
    }
    // Removing the buffer first stops the read timeout and any further reads from acting on this
    // socket.
    buffers_.remove(socket);
    const qint64 pid = socket->property("peer").toLongLong();
    const auto it = launches_.find(pid);
    // The launch may have been pruned by forgetEndedLaunches during another connection if the
    // editor ended meanwhile.
    if (it == launches_.end()) {
        refuse(socket, QStringLiteral("редактор %1 больше не известен консоли").arg(pid));
        return;
    }
    const Launch launch = it->second;
    // The editor echoes what it was started with; anything else is a forgery.
    if (m.type != static_cast<uint8_t>(launch.kind) || m.cmd != launch.ownerId ||
        m.row != launch.slot) {
        refuse(socket, QStringLiteral("редактор %1 назвал не тот элемент программы").arg(pid));
        return;
    }
    deliver(socket, launch, m.fileName);
}

// A missing, relative or unreadable file, or a wrong format, only warns; the client receives the
// name only when the file passes and the client is still registered. Every outcome raises the
// window and acknowledges, so the editor is released after a warning too.
void AudioEditorLink::deliver(QLocalSocket* socket, const Launch& launch, const QString& fileName) {
    // The editor waits for the acknowledgement while the file is checked and
    // stored, as the user may be asked things meanwhile.
    QPointer<QLocalSocket> guard(socket);
    bool badFormat = false;
    if (!QFileInfo(fileName).isAbsolute() || !wave::CheckWaveFormat(fileName, badFormat)) {
        ui_.bringToFront();
        ui_.showMessage(wave::kPromptFileMissing, MsgType::Warning);
    } else if (badFormat) {
        ui_.bringToFront();
        ui_.showMessage(wave::kPromptFormatMismatch, MsgType::Warning);
    } else if (const auto c = clients_.find(launch.client); c == clients_.end()) {
        const QString why =
            QStringLiteral("имя файла %1 пришло, когда его программа уже закрыта").arg(fileName);
        logEntry(why);
        emit handBackRefused(why);
    } else {
        c->second.receive(launch.ownerId, launch.slot, fileName);
        emit handBackDelivered(launch.kind, launch.ownerId, launch.slot, fileName);
    }
    ui_.bringToFront();
    if (guard && guard->state() == QLocalSocket::ConnectedState) {
        guard->write(QByteArray(1, handback::kAck));
        guard->flush();
        guard->disconnectFromServer();
    }
}

// Registration happens at construction; since link_ is a QPointer, a link destroyed first makes
// the destructor skip removeClient and openEditor return false.
PromptClient::PromptClient(AudioEditorLink& link, PromptOwnerKind kind, Receiver receiver)
    : link_(&link), id_(link.addClient(kind, std::move(receiver))) {}

PromptClient::~PromptClient() {
    if (link_) {
        link_->removeClient(id_);
    }
}

bool PromptClient::openEditor(qint64 ownerId, int slot, const QString& fileName) {
    return link_ && link_->startFor(id_, ownerId, slot, fileName);
}
