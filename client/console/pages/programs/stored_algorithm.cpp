/*
 * Saves and loads constructor algorithms through the service, and uploads their prompt files. A
 * save sends the commands blob and then the links blob, each in a request whose body is the owner
 * code followed by the blob. A load fetches both blobs and rebuilds a diagram only when neither is
 * empty and the diagram accepts them. A program save checks every prompt first, then uploads each
 * prompt, then sends the blobs; a subroutine save sends only the blobs.
 */
#include "stored_algorithm.h"

#include <QFile>

#include "console_session.h"
#include "files/read_regular.h"
#include "message_kind.h"
#include "program/opcode.h"
#include "server_errors.h"
#include "text/cp1251.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace storedalgorithm {

namespace {

// Request body layout: the owner code as a 32-bit integer at the start of the body, and the blob
// right after those 4 bytes.
constexpr qsizetype kOwnerAt = packet::kOffBody;
constexpr qsizetype kBlobAt = packet::kOffBody + 4;

void box(ConsoleSession& session, const QString& text, MsgType type) {
    session.myMessageBox(text, static_cast<int>(type));
}

QByteArray ownerRequest(int32_t requestCode, int32_t ownerCode) {
    QByteArray m = packet::make(requestCode);
    wire::putI32(m, kOwnerAt, ownerCode);
    return m;
}

// Sends a save request; false when it could not be built or the service refused it.
bool sendSave(ConsoleSession& session, int32_t requestCode, int32_t ownerCode,
              const QByteArray& blob) {
    // An empty message means the blob would push the request past packet::kMaxMessage.
    const QByteArray m = saveRequest(requestCode, ownerCode, blob);
    if (m.isEmpty()) {
        box(session, QStringLiteral("Алгоритм слишком велик для сохранения!"), MsgType::Error);
        return false;
    }
    return session.replySucceeded(session.request(m), requestCode);
}

SaveResult save(ConsoleSession& session, int32_t commandsRequest, int32_t linksRequest,
                int32_t code, const flowchart::Diagram& diagram, const QByteArray* previous) {
    // Commands go first and links second, so a links failure leaves new commands beside old links
    // unless the old commands can be sent again.
    if (!sendSave(session, commandsRequest, code, packCommands(diagram.storedCommands()))) {
        return SaveResult::NotSaved;
    }
    if (!sendSave(session, linksRequest, code, packLinks(diagram.storedLinks()))) {
        // The links stayed as they were: so do the commands, when they can be put back.
        if (previous && sendSave(session, commandsRequest, code, *previous)) {
            return SaveResult::NotSaved;
        }
        box(session,
            QStringLiteral("Команды алгоритма сохранены, а связи команд - нет.\r"
                           "Сохраните алгоритм ещё раз."),
            MsgType::Error);
        return SaveResult::CommandsOnly;
    }
    return SaveResult::Saved;
}

// The blob of a reply that carries one (the stored bytes from 26), read with `read`;
// nothing, after the standard message, when the request failed or the count does not fit.
template <typename T>
std::optional<std::vector<T>> fetch(ConsoleSession& session, int32_t requestCode, int32_t code,
                                    std::optional<std::vector<T>> (*read)(const QByteArray&,
                                                                          qsizetype, qsizetype*)) {
    // A refused request returns without a second box here; only a reply whose body `read` cannot
    // parse gets the unconfirmed-reply message.
    const QByteArray reply = session.request(ownerRequest(requestCode, code));
    if (!session.replySucceeded(reply, requestCode)) {
        return std::nullopt;
    }
    std::optional<std::vector<T>> records = read(reply, packet::kOffBody, nullptr);
    if (!records) {
        box(session, servererrors::unconfirmedText(packet::code(reply)), MsgType::Error);
    }
    return records;
}

std::optional<flowchart::Diagram> load(ConsoleSession& session, int32_t commandsRequest,
                                       int32_t linksRequest, int32_t code, bool subroutine) {
    // The same noun choice as storedAlgorithmProblem, so the messages shown here and the ones
    // mapped there match word for word.
    const QString what = subroutine ? QStringLiteral("Подпрограмма") : QStringLiteral("Алгоритм");
    const auto commands = fetch(session, commandsRequest, code, readCommandsBlob);
    if (!commands) {
        return std::nullopt;
    }
    // Empty commands are reported before the links are requested, so an empty algorithm costs one
    // request.
    if (commands->empty()) {
        box(session, what + QStringLiteral(" не содержит команд."), MsgType::Warning);
        return std::nullopt;
    }
    const auto links = fetch(session, linksRequest, code, readLinksBlob);
    if (!links) {
        return std::nullopt;
    }
    if (links->empty()) {
        box(session, what + QStringLiteral(" не содержит связи команд. Загрузка отменена."),
            MsgType::Warning);
        return std::nullopt;
    }
    flowchart::Diagram diagram;
    // loadStored returns an empty string on success; any other text is reworded for the user.
    if (const QString e = diagram.loadStored(*commands, *links); !e.isEmpty()) {
        box(session, storedAlgorithmProblem(e, subroutine), MsgType::Error);
        return std::nullopt;
    }
    return diagram;
}

}  // namespace

QByteArray saveRequest(int32_t requestCode, int32_t ownerCode, const QByteArray& blob) {
    // Example: a blob that would make kBlobAt plus its size exceed kMaxMessage yields an empty
    // message, which sendSave reports as too large.
    const qsizetype size = kBlobAt + blob.size();
    if (size > packet::kMaxMessage) {
        return {};
    }
    QByteArray m = packet::make(requestCode, packet::kKindRequest, size);
    wire::putI32(m, kOwnerAt, ownerCode);
    // The message is already sized for the blob, so this replace overwrites bytes in place without
    // growing the array.
    m.replace(kBlobAt, blob.size(), blob);
    return m;
}

QByteArray uploadRequest(int32_t programCode, const QByteArray& name, const QByteArray& file) {
    // The name area is one byte longer than the name; that last byte is not written here. Example:
    // a 5-byte name and a 100-byte file give kBlobAt + 4 + 6 + 100 bytes, with the file starting
    // at kBlobAt + 10.
    const qsizetype nameArea = name.size() + 1;
    QByteArray m =
        packet::make(rqSaveAudioFile, packet::kKindRequest, kBlobAt + 4 + nameArea + file.size());
    wire::putI32(m, kOwnerAt, programCode);
    wire::putI32(m, kBlobAt, static_cast<int32_t>(nameArea));
    m.replace(kBlobAt + 4, name.size(), name);
    m.replace(kBlobAt + 4 + nameArea, file.size(), file);
    return m;
}

namespace {

// The prompt file `fileName` opened once to be read, or why it cannot be uploaded. It is opened
// without waiting and checked on its descriptor: a FIFO or a device is refused at once, said as
// what it is, and what is sent is what was checked.
QString openPrompt(QFile& file, const QString& fileName) {
    const QString wrongName = QStringLiteral("Неверное имя файла!");
    files::ReadRefusal refusal;
    // Names of kParamMaxChars characters or more are refused before anything is opened.
    if (fileName.size() >= kParamMaxChars) {
        return wrongName;
    }
    if (!files::openRegular(file, fileName, &refusal)) {
        return refusal.notRegular() ? wrongName + QLatin1Char('\r') + fileName + QLatin1Char('\r') +
                                          refusal.reasonRu()
                                    : wrongName;
    }
    // Uses the same size formula as uploadRequest, with the same cp1251 name, so a file that
    // passes here fits in the upload message.
    if (kBlobAt + 4 + cp1251::encode(fileName).size() + 1 + file.size() > packet::kMaxMessage) {
        return QStringLiteral("Аудиофайл \"%1\" слишком велик для передачи на сервер!")
            .arg(fileName);
    }
    return {};
}

}  // namespace

QString promptUploadRefusal(const QString& fileName) {
    // The file is opened only for the check and closes when `file` goes out of scope.
    QFile file;
    return openPrompt(file, fileName);
}

bool UploadAudioFile(ConsoleSession& session, const QString& fileName, int32_t programCode) {
    QFile file;
    // openPrompt leaves `file` open, so the bytes read below come from the handle that passed the
    // check.
    if (const QString refused = openPrompt(file, fileName); !refused.isEmpty()) {
        box(session, refused, MsgType::Error);
        return false;
    }
    const QByteArray name = cp1251::encode(fileName);
    const QByteArray bytes = file.readAll();
    file.close();
    return session.replySucceeded(session.request(uploadRequest(programCode, name, bytes)),
                                  rqSaveAudioFile);
}

std::optional<QByteArray> StoredCommands(ConsoleSession& session, bool program, int32_t code) {
    const int32_t request = program ? rqSendPrgCommands : rqSendSubrtnCommands;
    const QByteArray reply = session.request(ownerRequest(request, code));
    if (!session.replySucceeded(reply, request)) {
        return std::nullopt;
    }
    // The count and its records, without the padding of a short reply.
    const int32_t count =
        wire::fits(reply, packet::kOffBody, 4) ? wire::getI32(reply, packet::kOffBody) : -1;
    const qsizetype size = commandsBlobSize(count);
    if (count < 0 || !wire::fits(reply, packet::kOffBody, size)) {
        box(session, servererrors::unconfirmedText(packet::code(reply)), MsgType::Error);
        return std::nullopt;
    }
    // Returns the raw count-and-records bytes, the same form SaveConstructorProgram and
    // SaveConstructorSubrtn take as `previous` to restore commands.
    return reply.mid(packet::kOffBody, size);
}

SaveResult SaveConstructorProgram(ConsoleSession& session, int32_t code,
                                  const flowchart::Diagram& diagram, const QByteArray* previous) {
    // A prompt that cannot go stops the save before anything reaches the service.
    for (const flowchart::TCommand& cmd : diagram.CmdArray) {
        if (const int p = promptParam(cmd.Opcode); p != 0) {
            if (const QString refused = promptUploadRefusal(cmd.Params[p - 1].Value);
                !refused.isEmpty()) {
                box(session, refused, MsgType::Error);
                return SaveResult::NotSaved;
            }
        }
    }
    // Uploads happen in command order; a failed upload stops the save before any blob is sent.
    for (const flowchart::TCommand& cmd : diagram.CmdArray) {
        if (const int p = promptParam(cmd.Opcode);
            p != 0 && !UploadAudioFile(session, cmd.Params[p - 1].Value, code)) {
            return SaveResult::NotSaved;
        }
    }
    return save(session, rqSavePrgCommands, rqSavePrglinks, code, diagram, previous);
}

SaveResult SaveConstructorSubrtn(ConsoleSession& session, int32_t code,
                                 const flowchart::Diagram& diagram, const QByteArray* previous) {
    // Subroutines carry no prompts, so only the two blobs are sent.
    return save(session, rqSaveSubrtnCommands, rqSaveSubrtnLinks, code, diagram, previous);
}

std::optional<flowchart::Diagram> LoadConstructorProgram(ConsoleSession& session, int32_t code) {
    return load(session, rqSendPrgCommands, rqSendPrgLinks, code, false);
}

std::optional<flowchart::Diagram> LoadConstructorSubrtn(ConsoleSession& session, int32_t code) {
    return load(session, rqSendSubrtnCommands, rqSendSubrtnLinks, code, true);
}

}  // namespace storedalgorithm

// Example: the check text "Алгоритм не содержит команд." with subroutine true becomes
// "Подпрограмма не содержит команд.". Text ending in neither of these two sentences gets the
// general damaged message.
QString storedAlgorithmProblem(const QString& checkText, bool subroutine) {
    const QString what = subroutine ? QStringLiteral("Подпрограмма") : QStringLiteral("Алгоритм");
    for (const QString& own : {QStringLiteral(" не содержит команд."),
                               QStringLiteral(" не содержит связи команд. Загрузка отменена.")}) {
        if (checkText.endsWith(own)) {
            return what + own;
        }
    }
    return subroutine ? QStringLiteral("Подпрограмма повреждена и не может быть загружена.")
                      : QStringLiteral("Алгоритм повреждён и не может быть загружен.");
}
