#pragma once
// The console's side of the link to the audio editor "sonalet": it starts the
// editor (bare, or for one prompt of a flowchart block or a menu level) and
// takes back the name of a sound the user saved under a new name there.
//
// The console listens on a local server whose name is unpredictable and whose
// socket only this user may open; the name goes to the editor as "handle=".
// A hand-back is taken only from a process this console started for a prompt,
// as the kernel names the peer of the socket, and only with the owner's kind,
// identity and slot it was started with; anything else is refused and logged.
//
// A program editor (the flowchart of one program, a menu tree) opens the audio
// editor through a PromptClient, which receives the checked file names for its
// owners. A hand-back that arrives after its client has gone (the program was
// closed or another one loaded) is dropped and logged.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "message_kind.h"

class QLocalServer;
class QLocalSocket;

// Whose prompt the editor was started for: the "type=" of the command line.
enum class PromptOwnerKind : uint8_t {
    FlowchartBlock = 0,  // owner id: the block's unique identity; slot 0
    MenuLevel = 1,       // owner id: the level's node identity; slot: the prompt 0..9
};

// What the link needs from the main window.
class AudioLinkUi {
public:
    virtual ~AudioLinkUi() = default;
    virtual void showMessage(const QString& text, MsgType type) = 0;
    virtual void bringToFront() = 0;
};

// How the link starts a program: detached, with an argument list.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // The started process's id, or nothing and `error` saying why.
    virtual std::optional<qint64> start(const QString& program, const QStringList& arguments,
                                        QString* error) = 0;
};

class PromptClient;

class AudioEditorLink : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The editor's program: "sonalet" beside the console when empty.
        QString program;
        // Where the server's socket goes: the user's runtime folder when empty.
        QString socketFolder;
        // Starts programs detached (QProcess) when null.
        ProgramStarter* starter = nullptr;
    };

    explicit AudioEditorLink(AudioLinkUi& ui);
    AudioEditorLink(AudioLinkUi& ui, Options options);
    ~AudioEditorLink() override;

    // The server's full name, as given to the editor; empty before listen().
    QString serverName() const;
    // Opens the server; false (and the editor cannot hand anything back) when
    // it cannot be opened.
    bool listen();

    // "Звуковой редактор" (F7): the editor without parameters.
    bool startEditor();

    QString program() const { return program_; }
    // Another editor program (the tests run a scripted one).
    void setProgram(const QString& program) { program_ = program; }

    static inline const QString kStartFailed =
        QStringLiteral("Ошибка запуска Звукового Редактора!\r");

signals:
    // A hand-back was refused (a stranger, a forgery) or dropped (no client any
    // more); `why` is what went to the log.
    void handBackRefused(const QString& why);
    // A hand-back was checked and given to its client.
    void handBackDelivered(PromptOwnerKind kind, qint64 ownerId, int slot, const QString& fileName);

private:
    friend class PromptClient;
    struct Launch {
        quint64 client;
        PromptOwnerKind kind;
        qint64 ownerId;
        int slot;
    };
    struct Client {
        PromptOwnerKind kind;
        std::function<void(qint64 ownerId, int slot, const QString& fileName)> receive;
    };

    quint64 addClient(PromptOwnerKind kind,
                      std::function<void(qint64, int, const QString&)> receive);
    void removeClient(quint64 id) { clients_.erase(id); }
    bool startFor(quint64 client, qint64 ownerId, int slot, const QString& fileName);
    bool launch(const QStringList& arguments, std::optional<qint64>* pid);
    void forgetEndedLaunches();

    void accept();
    void readFrom(QLocalSocket* socket);
    void refuse(QLocalSocket* socket, const QString& why);
    void deliver(QLocalSocket* socket, const Launch& launch, const QString& fileName);

    AudioLinkUi& ui_;
    QString program_;
    QString socketFolder_;
    ProgramStarter* starter_;
    std::unique_ptr<ProgramStarter> ownStarter_;
    std::unique_ptr<QLocalServer> server_;
    std::map<qint64, Launch> launches_;  // by the editor's process id
    std::map<quint64, Client> clients_;
    quint64 nextClient_ = 1;
    QHash<QLocalSocket*, QByteArray> buffers_;
};

// One program editor's use of the audio editor: it starts the editor for a
// prompt of one of its owners and receives the names handed back for them
// while it lives.
class PromptClient {
public:
    using Receiver = std::function<void(qint64 ownerId, int slot, const QString& fileName)>;
    PromptClient(AudioEditorLink& link, PromptOwnerKind kind, Receiver receiver);
    ~PromptClient();
    PromptClient(const PromptClient&) = delete;
    PromptClient& operator=(const PromptClient&) = delete;

    // Starts the editor for `slot` of the owner `ownerId`, opening `fileName`.
    bool openEditor(qint64 ownerId, int slot, const QString& fileName);

private:
    QPointer<AudioEditorLink> link_;  // the main window's, which may go first
    quint64 id_;
};
