// The menu tree saved to and loaded from a scripted service: the order and bodies of the
// requests, and every failure shown to the user with nothing half done on the console.

#include "menu_tree_storage.h"

#include <gtest/gtest.h>

#include <deque>

#include "sample_trees.h"
#include "session_rig_test_util.h"
#include "tree_blobs.h"
#include "wire/byte_io.h"
#include "wire/codes.h"

namespace {

// Holding the result in a namespace-scope constant makes the call once, when the file's statics
// are set up, before any test builds a socket.
const bool appMade = ensureCoreApplication();

// The test literals are UTF-8 Cyrillic, so they are read with fromUtf8.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Each test gets a session already connected to a scripted server. `answers` is consumed one reply
// per request, in order, and `codes()` lists what was sent, so a test states both the script and
// the request order it expects.
struct MenuTreeStorageTest : ::testing::Test {
    SessionRig rig;
    ConsoleSession& session = rig.session;
    std::deque<QByteArray> answers;  // what the service sends to the next requests

    void SetUp() override {
        rig.ui.recordStatus = false;
        // Each incoming request takes the front answer. Once the queue is empty a further request
        // gets no reply at all.
        rig.server.onRequest = [this](const QByteArray&, QTcpSocket& peer) {
            if (!answers.empty()) {
                peer.write(answers.front());
                answers.pop_front();
            }
        };
        // An assertion in SetUp stops the test before its body runs, so no test body works on a
        // session that failed to open.
        ASSERT_TRUE(rig.open());
    }
    // These are the request codes in the order the server received them, read from each recorded
    // message.
    std::vector<int32_t> codes() const {
        std::vector<int32_t> out;
        for (const QByteArray& r : rig.server.requests) {
            out.push_back(packet::code(r));
        }
        return out;
    }
};

// The sample tree is a main-menu root with one common-menu child and a listen chain under the
// root. Load tests below compare the text and blob built from it byte for byte.
menu::MenuTree sampleTree() {
    menu::MenuTree tree;
    const menu::TNodeId root = tree.addLevel(0, u("Главное меню"), menu::mlMainMenu);
    tree.addLevel(root, u("Продажи"), menu::mlCommonMenu);
    tree.addListenChain(root);
    return tree;
}

// A confirmation is a bare message whose code is the request's plus 100: saving the levels (43) is
// confirmed by 143.
QByteArray done(int32_t request) {
    return packet::make(request + 100);
}

// Reply 146 with a tree text, or 144 with a levels blob.
QByteArray withBody(int32_t request, const QByteArray& body, bool sized) {
    // The reply is at least the fixed size, or longer when 30 plus the body exceeds it. Sized
    // replies carry the length at 26 and the bytes from 30; unsized ones put the bytes straight at
    // 26. The replace swaps exactly body.size() bytes, so the message size does not change.
    QByteArray m = packet::make(request + 100, packet::kKindRequest,
                                std::max<qsizetype>(packet::kFixedSize, 30 + body.size()));
    if (sized) {
        wire::putI32(m, 26, static_cast<int32_t>(body.size()));
        m.replace(30, body.size(), body);
    } else {
        m.replace(26, body.size(), body);
    }
    return m;
}

}  // namespace

// A good save sends the levels first, then the tree text, each message equal to the builder's
// output, and shows no box.
TEST_F(MenuTreeStorageTest, SavingSendsLevelsThenShape) {
    const menu::MenuTree tree = sampleTree();
    answers = {done(rqSaveTreeMenu), done(rqSaveTree)};
    EXPECT_EQ(SaveMenuTree(session, 12, tree), 0);
    ASSERT_EQ(codes(), (std::vector<int32_t>{rqSaveTreeMenu, rqSaveTree}));
    EXPECT_EQ(rig.server.requests[0], menu::buildSaveLevelsRequest(12, tree));
    EXPECT_EQ(rig.server.requests[1], menu::buildSaveTreeTextRequest(12, tree));
    EXPECT_TRUE(rig.ui.events.isEmpty());

    struct Case {
        const char* what;
        std::deque<QByteArray> answers;
        std::vector<int32_t> sent;
        QString box;
    };
    // "levels refused" stops after the first request. In "shape not confirmed" the second reply is
    // 143 again instead of 145, and the box names the code that did arrive. With no `previous`,
    // nothing is sent after the failure.
    const Case cases[] = {
        {"levels refused",
         {packet::makeError(errNoRights)},
         {rqSaveTreeMenu},
         u("box 16: Не достаточно прав для выполнения этой операции.")},
        {"shape not confirmed",
         {done(rqSaveTreeMenu), done(rqSaveTreeMenu)},
         {rqSaveTreeMenu, rqSaveTree},
         u("box 16: Не пришло подтверждение с сервера #143")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.server.requests.clear();
        rig.ui.events.clear();
        answers = c.answers;
        // Every failing case returns -1 and leaves exactly one box.
        EXPECT_EQ(SaveMenuTree(session, 12, tree), -1);
        EXPECT_EQ(codes(), c.sent);
        EXPECT_EQ(rig.ui.events, QStringList{c.box});
    }
    rig.server.requests.clear();
    // A negative program code fails at once, with no request and no message checked.
    EXPECT_EQ(SaveMenuTree(session, -1, tree), -1);
    EXPECT_TRUE(rig.server.requests.empty());

    // A tree whose text passes what one message carries is refused before any request,
    // the message naming the limit.
    rig.ui.events.clear();
    // A chain this long makes the indented level names larger than one message can carry. The size
    // check runs before any request, and the box gives both byte counts with no-break spaces
    // between the thousands.
    EXPECT_EQ(SaveMenuTree(session, 12, menu::sample::chainTree(11600)), -1);
    EXPECT_TRUE(rig.server.requests.empty());
    EXPECT_EQ(rig.ui.events,
              QStringList(u("box 16: Дерево меню не может быть сохранено.\rНазвания уровней "
                            "дерева меню с отступами по глубине занимают 67\u00a0437\u00a0093 "
                            "байт, а сервер и импорт программы принимают не больше "
                            "67\u00a0108\u00a0826 байт.")));
}

// What a program holds is read as stored, to be written back byte for byte; levels stored
// whose text the service then refuses go back to what they were.
TEST_F(MenuTreeStorageTest, AStoredTreeIsReadAndPutBackAsItWas) {
    const menu::MenuTree tree = sampleTree();
    // The replies are queued in request order: the tree text (146, sized) comes before the levels
    // blob (144, unsized).
    answers = {withBody(rqSendTree, menu::treeText(tree), true),
               withBody(rqSendTreeMenu, menu::packLevelsBlob(tree), false)};
    const std::optional<StoredTreeForms> forms = ReadStoredTree(session, 12);
    ASSERT_TRUE(forms);
    EXPECT_EQ(codes(), (std::vector<int32_t>{rqSendTree, rqSendTreeMenu}));
    EXPECT_EQ(forms->text, menu::treeText(tree));
    EXPECT_EQ(forms->levels, menu::packLevelsBlob(tree));
    rig.server.requests.clear();
    answers = {done(rqSaveTreeMenu), done(rqSaveTree)};
    // Restoring sends the stored forms unchanged. Because they were read from what the builders
    // produce, the two requests must equal the ones a save of the same tree would build.
    EXPECT_TRUE(RestoreStoredTree(session, 12, *forms));
    ASSERT_EQ(rig.server.requests.size(), 2u);
    EXPECT_EQ(rig.server.requests[0], menu::buildSaveLevelsRequest(12, tree));
    EXPECT_EQ(rig.server.requests[1], menu::buildSaveTreeTextRequest(12, tree));

    // A program without a tree: no text, no levels, whatever pads the short replies.
    rig.server.requests.clear();
    // With empty bodies the text comes back empty. The unsized levels reply yields four zero bytes
    // from its padding rather than an empty array, and the load tests below treat the same four
    // zero bytes as no tree.
    answers = {withBody(rqSendTree, {}, true), withBody(rqSendTreeMenu, {}, false)};
    const std::optional<StoredTreeForms> none = ReadStoredTree(session, 12);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text, QByteArray());
    EXPECT_EQ(none->levels, QByteArray(4, '\0'));

    // Levels stored, their text refused: the levels the program had go back.
    rig.server.requests.clear();
    rig.ui.events.clear();
    const menu::MenuTree other = menu::sample::chainTree(3);
    // The script is: the new levels confirmed, the text refused with errQuery, then the put-back
    // levels confirmed. Only the levels are written back, as the third request.
    answers = {done(rqSaveTreeMenu), packet::makeError(errQuery), done(rqSaveTreeMenu)};
    EXPECT_EQ(SaveMenuTree(session, 12, other, &*forms), -1);
    ASSERT_EQ(codes(), (std::vector<int32_t>{rqSaveTreeMenu, rqSaveTree, rqSaveTreeMenu}));
    EXPECT_EQ(rig.server.requests[2], menu::buildSaveLevelsRequest(12, tree));
    // Only the refusal is shown; the put-back adds no box of its own.
    EXPECT_EQ(rig.ui.events.size(), 1);
}

TEST_F(MenuTreeStorageTest, LoadingTakesTheTreeWholeOrNotAtAll) {
    const menu::MenuTree tree = sampleTree();
    const QByteArray text = menu::treeText(tree);
    const QByteArray blob = menu::packLevelsBlob(tree);
    // Loading asks for the text first and the levels second. The loaded tree rebuilds the same
    // text and blob, so nothing is lost on the round trip.
    answers = {withBody(rqSendTree, text, true), withBody(rqSendTreeMenu, blob, false)};
    const std::optional<menu::MenuTree> loaded = LoadMenuTree(session, 5);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(menu::treeText(*loaded), text);
    EXPECT_EQ(menu::packLevelsBlob(*loaded), blob);
    EXPECT_EQ(codes(), (std::vector<int32_t>{rqSendTree, rqSendTreeMenu}));
    // The program code travels at offset 26 of the first request.
    EXPECT_EQ(wire::getI32(rig.server.requests[0], 26), 5);

    QByteArray damaged = blob;
    // Overwriting the blob's first 32-bit value with 2 makes the stored level count 2 while the
    // text has 5 nodes, as the expected box for the last case states.
    wire::putI32(damaged, 0, 2);
    struct Case {
        const char* what;
        std::deque<QByteArray> answers;
        size_t sent;
        QString box;
    };
    // A failure in the text reply stops the load after one request, so the levels are never asked
    // for. Every case yields no tree and exactly one box: 48 where the program holds no tree, 16
    // for refusals and damage.
    const Case cases[] = {
        {"no shape",
         {withBody(rqSendTree, {}, true)},
         1,
         u("box 48: Программа не содержит дерева меню.")},
        {"shape refused",
         {packet::makeError(errNoRights)},
         1,
         u("box 16: Не достаточно прав для выполнения этой операции.")},
        {"text longer than the reply",
         {[&] {
             QByteArray r = withBody(rqSendTree, text, true);
             // A declared length of 100000 runs past the end of the reply, so the load treats it
             // as an unconfirmed 146 rather than reading beyond the message.
             wire::putI32(r, 26, 100000);
             return r;
         }()},
         1,
         u("box 16: Не пришло подтверждение с сервера #146")},
        {"no levels",
         {withBody(rqSendTree, text, true), withBody(rqSendTreeMenu, QByteArray(4, '\0'), false)},
         2,
         u("box 48: Программа не содержит дерева меню.")},
        {"levels refused",
         {withBody(rqSendTree, text, true), packet::makeError(errNoRights)},
         2,
         u("box 16: Не достаточно прав для выполнения этой операции.")},
        {"levels out of step with the shape",
         {withBody(rqSendTree, text, true), withBody(rqSendTreeMenu, damaged, false)},
         2,
         u("box 16: Сохранённое дерево меню повреждено: число уровней (2) не совпадает с числом "
           "узлов (5).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.server.requests.clear();
        rig.ui.events.clear();
        answers = c.answers;
        // Loading is all or nothing: any of these cases gives no tree at all.
        EXPECT_FALSE(LoadMenuTree(session, 5).has_value());
        EXPECT_EQ(rig.server.requests.size(), c.sent);
        EXPECT_EQ(rig.ui.events, QStringList{c.box});
    }
}

// Names are looked up in the catalogue given to the constructor, and the match is case-sensitive:
// "перевод" finds nothing. A refused fetch is not ok and carries the service's error code.
TEST_F(MenuTreeStorageTest, SubroutinesComeByTheirCatalogueCode) {
    TPrgRec transfer;
    transfer.code = 9;
    transfer.name = u("Перевод");
    ServiceSubroutines subs(session, {transfer});
    EXPECT_EQ(subs.codeOf(u("Перевод")), 9);
    EXPECT_EQ(subs.codeOf(u("перевод")), std::nullopt);
    answers = {packet::makeError(errNoSubroutine)};
    const menu::SubroutineFetch f = subs.fetch(9);
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(f.serverError, errNoSubroutine);
    EXPECT_EQ(codes(), std::vector<int32_t>{rqSendSubrtnCommands});  // no links asked for
}
