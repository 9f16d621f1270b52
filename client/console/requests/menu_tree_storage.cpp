/*
 * Loads and stores a program's menu tree on the service in two forms, a text and a levels blob,
 * each with its own request through the session. Loading asks for the text first and for the
 * levels only once the text was read. Saving sends the levels first and then the text.
 * ReadStoredTree returns both raw forms, and RestoreStoredTree sends them back in that same order.
 * ServiceSubroutines resolves names from a catalogue it keeps and fetches a subroutine's commands
 * and links by code.
 */
#include "menu_tree_storage.h"

#include "console_session.h"
#include "message_kind.h"
#include "server_errors.h"
#include "tree_blobs.h"
#include "wire/codes.h"

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A request whose success reply carries nothing.
bool sent(ConsoleSession& session, const QByteArray& request) {
    return session.replySucceeded(session.request(request), packet::code(request));
}

}  // namespace

std::optional<StoredTreeForms> ReadStoredTree(ConsoleSession& session, int32_t programCode) {
    StoredTreeForms forms;
    QByteArray textReply = session.request(menu::buildLoadRequest(rqSendTree, programCode));
    if (!session.replySucceeded(textReply, rqSendTree)) {
        return std::nullopt;
    }
    // Taken before the reply is moved away, for the message shown when its text cannot be read.
    const int32_t textCode = packet::code(textReply);
    std::optional<QByteArray> text = menu::treeTextFromReply(std::move(textReply));
    QByteArray levelsReply;
    // Without a text the levels are never asked for, and the check below fails on the text.
    if (text) {
        levelsReply = session.request(menu::buildLoadRequest(rqSendTreeMenu, programCode));
        if (!session.replySucceeded(levelsReply, rqSendTreeMenu)) {
            return std::nullopt;
        }
        forms.levels = menu::levelsBlobFromReply(std::move(levelsReply));
    }
    // The levels without the padding of a short reply.
    const std::optional<qsizetype> length = menu::levelsBlobLength(forms.levels);
    if (!text || !length) {
        // A readable text puts the fault on the levels, so the levels reply code (request code
        // plus 100) is reported; otherwise the text reply's own code.
        session.myMessageBox(servererrors::unconfirmedText(text ? rqSendTreeMenu + 100 : textCode),
                             static_cast<int>(MsgType::Error));
        return std::nullopt;
    }
    forms.levels.truncate(*length);
    forms.text = std::move(*text);
    return forms;
}

// The order is levels, then text, as in SaveMenuTree; the text is not sent once the levels fail.
bool RestoreStoredTree(ConsoleSession& session, int32_t programCode, const StoredTreeForms& forms) {
    return sent(session, menu::buildSaveLevelsRequest(programCode, forms.levels)) &&
           sent(session, menu::buildSaveTreeTextRequest(programCode, forms.text));
}

int32_t SaveMenuTree(ConsoleSession& session, int32_t programCode, const menu::MenuTree& tree,
                     const StoredTreeForms* previous) {
    // A negative program code fails without a message.
    if (programCode < 0) {
        return -1;
    }
    // A non-empty refusal means neither request is built, and it is shown after the general
    // message; an empty result from either builder gets the same message.
    const QString refused = menu::storedSizeRefusal(tree);
    const QByteArray levels =
        refused.isEmpty() ? menu::buildSaveLevelsRequest(programCode, tree) : QByteArray();
    const QByteArray text =
        refused.isEmpty() ? menu::buildSaveTreeTextRequest(programCode, tree) : QByteArray();
    if (levels.isEmpty() || text.isEmpty()) {
        session.myMessageBox(u("Дерево меню не может быть сохранено.\r") + refused,
                             static_cast<int>(MsgType::Error));
        return -1;
    }
    if (!sent(session, levels)) {
        return -1;
    }
    if (!sent(session, text)) {
        // The old text stayed: so do the levels, when they can be put back.
        if (previous) {
            // Whether the previous levels went back is not checked; the result is -1 either way.
            sent(session, menu::buildSaveLevelsRequest(programCode, previous->levels));
        }
        return -1;
    }
    return 0;
}

std::optional<menu::MenuTree> LoadMenuTree(ConsoleSession& session, int32_t programCode) {
    if (programCode < 0) {
        return std::nullopt;
    }
    QByteArray textReply = session.request(menu::buildLoadRequest(rqSendTree, programCode));
    if (!session.replySucceeded(textReply, rqSendTree)) {
        return std::nullopt;
    }
    const int32_t textCode = packet::code(textReply);
    // The replies are handed over: a big tree's bytes are not copied out of them.
    const std::optional<QByteArray> text = menu::treeTextFromReply(std::move(textReply));
    if (!text) {
        session.myMessageBox(servererrors::unconfirmedText(textCode),
                             static_cast<int>(MsgType::Error));
        return std::nullopt;
    }
    // An empty text means the program has no tree, which is a warning rather than an error.
    if (text->isEmpty()) {
        session.myMessageBox(u("Программа не содержит дерева меню."),
                             static_cast<int>(MsgType::Warning));
        return std::nullopt;
    }
    // The levels are asked for only once a non-empty text is in hand.
    QByteArray levelsReply = session.request(menu::buildLoadRequest(rqSendTreeMenu, programCode));
    if (!session.replySucceeded(levelsReply, rqSendTreeMenu)) {
        return std::nullopt;
    }
    menu::LoadedTree loaded =
        menu::loadStoredTree(*text, menu::levelsBlobFromReply(std::move(levelsReply)));
    // When loadStoredTree flags the tree as empty, its error is shown as a warning; otherwise it
    // is shown as an error.
    if (!loaded.tree) {
        session.myMessageBox(loaded.error,
                             static_cast<int>(loaded.empty ? MsgType::Warning : MsgType::Error));
        return std::nullopt;
    }
    return std::move(loaded.tree);
}

ServiceSubroutines::ServiceSubroutines(ConsoleSession& session, std::vector<TPrgRec> catalogue)
    : session_(session), catalogue_(std::move(catalogue)) {}

// This is a linear scan by exact name, so with repeated names the first record's code wins.
std::optional<int32_t> ServiceSubroutines::codeOf(const QString& name) const {
    for (const TPrgRec& rec : catalogue_) {
        if (rec.name == name) {
            return rec.code;
        }
    }
    return std::nullopt;
}

menu::SubroutineFetch ServiceSubroutines::fetch(int32_t code) {
    const QByteArray commands =
        session_.request(menu::buildSubroutineRequest(rqSendSubrtnCommands, code));
    // The links are asked for only once the commands came.
    const bool commandsCame = packet::kind(commands) == packet::kKindRequest &&
                              packet::code(commands) == rqSendSubrtnCommands + 100;
    // The commands count as arrived only for a request-kind reply with code rqSendSubrtnCommands +
    // 100; otherwise links stays empty and both go to the reader as they are.
    const QByteArray links =
        commandsCame ? session_.request(menu::buildSubroutineRequest(rqSendSubrtnLinks, code))
                     : QByteArray();
    return menu::readSubroutineReplies(commands, links);
}
