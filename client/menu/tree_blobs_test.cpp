/*
 * Checks the stored forms of a menu tree against fixed expectations: the tree text's tabs, line
 * ends and code page, the sizes and fields of the save and load requests, the cutting of replies
 * 146 and 144, and loadStoredTree's round trips, its empty-program answer and its refusals. Most
 * cases start from one small sample tree and pack it with packLevelsBlob and treeText. Then they
 * either load it back and compare the re-packed bytes, or spoil a copy of the bytes and look for a
 * fragment of the expected reason in the error message.
 */
#include "tree_blobs.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <functional>

#include "sample_trees.h"
#include "stored_menu.h"
#include "text/cp1251.h"
#include "wire/byte_io.h"
#include "wire/packet.h"

using namespace menu;

namespace {

// The source literals are UTF-8 Cyrillic, so QString must decode them as UTF-8.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Main menu with a submenu and the listen chain below it.
MenuTree sampleTree() {
    // The root has the common menu and the mailbox beneath it, and the password and messages
    // levels form a chain under the mailbox.
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    const TNodeId sales = tree.addLevel(root, u("Продажи"), mlCommonMenu);
    const TNodeId box = tree.addLevel(root, u("Почта"), mlVoiceMailBox);
    const TNodeId pswd = tree.addLevel(box, u("Пароль"), mlVoiceMailPassword);
    const TNodeId listen = tree.addLevel(pswd, u("Сообщения"), mlVoiceMailListen);
    // The password level's first action names the messages level by its node id, written as text.
    tree.levelOf(pswd)->Actions[0].Params[0].Value = QString::number(listen);
    TMenuLevel& main = *tree.levelOf(root);
    // A value row for key "1" that goes to the common menu is put in front of the main menu's
    // actions, and ActionCount is raised to 3 to match: one value row besides the two entry
    // actions.
    TCMD row = NewAction(akGoToMenu, u("1"));
    row.Params[0].Value = QString::number(sales);
    main.Actions.insert(main.Actions.begin(), row);
    main.ActionCount = 3;
    return tree;
}

// The blob opens with its int32 level count, so level 0 starts at byte 4.
constexpr qsizetype kFirstLevel = 4;
// Offset of level i (0-based) in a blob whose levels carry the given action counts.
qsizetype levelOffset(const MenuTree& t, size_t i) {
    // Each level is a fixed record plus one action record per action. With the main menu's 3
    // actions, the second level starts at 4 + kStoredMenuLevelSize + 3 * kStoredActionSize.
    qsizetype pos = kFirstLevel;
    for (size_t k = 0; k < i; ++k) {
        pos += kStoredMenuLevelSize + t.levels[k].ActionCount * kStoredActionSize;
    }
    return pos;
}

}  // namespace

TEST(TreeText, TabsPerDepthCrLfAndCodePage) {
    const MenuTree tree = sampleTree();
    const QByteArray text = treeText(tree);
    EXPECT_EQ(cp1251::decode(text), u("Главное меню\r\n\tПродажи\r\n\tПочта\r\n\t\tПароль\r\n"
                                      "\t\t\tСообщения\r\n"));
    // Windows-1251 gives each of these characters a single byte, so the byte and character counts
    // agree.
    EXPECT_EQ(text.size(), cp1251::decode(text).size());  // one byte a character
}

TEST(TreeRequests, LengthsAndBodies) {
    MenuTree empty;
    // A tree with no levels still gives a full 277-byte message: code 43, the program code at 26
    // and a level count of 0 at 30.
    const QByteArray none = buildSaveLevelsRequest(12, empty);
    EXPECT_EQ(none.size(), 277);
    EXPECT_EQ(packet::len(none), 277);
    EXPECT_EQ(packet::code(none), 43);
    EXPECT_EQ(wire::getI32(none, 26), 12);
    EXPECT_EQ(wire::getI32(none, 30), 0);

    const MenuTree tree = sampleTree();
    const QByteArray levels = buildSaveLevelsRequest(7, tree);
    // There are 30 bytes of message header before the blob, then its 4-byte count, then 1852 bytes
    // per level and 680 per action.
    qsizetype expected = 34;
    for (const TMenuLevel& l : tree.levels) {
        expected += 1852 + 680 * l.ActionCount;
    }
    EXPECT_EQ(levels.size(), expected);
    EXPECT_EQ(packet::len(levels), expected);
    // The sample tree has five levels.
    EXPECT_EQ(wire::getI32(levels, 30), 5);
    EXPECT_EQ(levels.mid(30), packLevelsBlob(tree));

    const QByteArray text = treeText(tree);
    const QByteArray shape = buildSaveTreeTextRequest(7, tree);
    EXPECT_EQ(packet::code(shape), 45);
    // The text travels from 34 with its size at 30, and a short text still gets the 277-byte
    // minimum.
    EXPECT_EQ(packet::len(shape), std::max<qsizetype>(277, text.size() + 38));
    EXPECT_EQ(wire::getI32(shape, 30), text.size());
    EXPECT_EQ(shape.mid(34, text.size()), text);

    // A load request carries only the request code and the program code.
    const QByteArray load = buildLoadRequest(46, 7);
    EXPECT_EQ(load.size(), 277);
    EXPECT_EQ(packet::code(load), 46);
    EXPECT_EQ(wire::getI32(load, 26), 7);
}

TEST(TreeReplies, TextSizeIsCheckedAgainstTheReply) {
    // Reply 146 holds the text size at 26 and the text from 30 on.
    QByteArray reply = packet::make(146);
    wire::putI32(reply, 26, 3);
    reply.replace(30, 3, "abc");
    EXPECT_EQ(treeTextFromReply(reply), QByteArray("abc"));
    wire::putI32(reply, 26, 248);  // 30 + 248 > 277
    EXPECT_FALSE(treeTextFromReply(reply).has_value());
    wire::putI32(reply, 26, -1);
    EXPECT_FALSE(treeTextFromReply(reply).has_value());
    // A 28-byte reply cannot even hold the 4-byte size field at 26.
    EXPECT_FALSE(treeTextFromReply(QByteArray(28, '\0')).has_value());
}

TEST(LoadStoredTree, RoundTripThroughReplies) {
    const MenuTree tree = sampleTree();
    // Reply 144 carries the stored bytes from 26, with padding after them.
    QByteArray reply144 =
        packet::make(144, packet::kKindRequest, 26 + packLevelsBlob(tree).size() + 1);
    reply144.replace(26, packLevelsBlob(tree).size(), packLevelsBlob(tree));
    // levelsBlobFromReply keeps everything from byte 26 on, padding included.
    const LoadedTree loaded = loadStoredTree(treeText(tree), levelsBlobFromReply(reply144));
    ASSERT_TRUE(loaded.tree.has_value()) << loaded.error.toStdString();
    EXPECT_EQ(treeText(*loaded.tree), treeText(tree));
    EXPECT_EQ(packLevelsBlob(*loaded.tree), packLevelsBlob(tree));
    // References name the new nodes.
    const MenuTree& t = *loaded.tree;
    const TMenuLevel& main = t.levels[0];
    // sampleTree put the main menu's value row at Actions[0].
    EXPECT_EQ(t.text(main.Actions[0].Params[0].Value.toInt()), u("Продажи"));
}

// The text is read a piece at a time: a name longer than a piece, and a line whose CR and LF
// fall into two pieces, read as they were written.
TEST(LoadStoredTree, LinesRunningIntoTheNextPieceReadWhole) {
    // The root's line has no tabs, one byte per character and a CR LF, so it is length + 2 bytes
    // long: 65537, 65538 and 150002.
    for (const int length : {65535, 65536, 150000}) {
        SCOPED_TRACE(length);
        MenuTree tree = sampleTree();
        const QString name(length, QChar(0x042F));  // "Я"
        tree.setText(tree.nodeAt(0), name);
        const QByteArray text = treeText(tree);
        const LoadedTree loaded = loadStoredTree(text, packLevelsBlob(tree));
        ASSERT_TRUE(loaded.tree.has_value()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.tree->text(loaded.tree->nodeAt(0)), name);
        EXPECT_EQ(treeText(*loaded.tree), text);
    }
}

TEST(LoadStoredTree, EmptyProgramHoldsNoTree) {
    const MenuTree tree = sampleTree();
    // This blob holds only a level count of 0.
    QByteArray zero(4, '\0');
    // No text, a zero level count and no blob at all each count as an empty program, not a damaged
    // one.
    for (const auto& [text, blob] :
         {std::pair{QByteArray(), packLevelsBlob(tree)}, std::pair{treeText(tree), zero},
          std::pair{treeText(tree), QByteArray()}}) {
        const LoadedTree loaded = loadStoredTree(text, blob);
        EXPECT_FALSE(loaded.tree.has_value());
        EXPECT_TRUE(loaded.empty);
        EXPECT_EQ(loaded.error, u("Программа не содержит дерева меню."));
    }
}

TEST(LoadStoredTree, InconsistentTreesAreRefused) {
    const MenuTree tree = sampleTree();
    const QByteArray text = treeText(tree);
    const QByteArray blob = packLevelsBlob(tree);
    // Within a level record, the cases write at these offsets: the node index at 0, the type byte
    // at 4, the single action's record at 1167, the action count at 1847 and the first action at
    // 1852. Within an action, the parameter count is byte 1.
    const qsizetype second = levelOffset(tree, 1);
    // In pre-order the fourth level is the password level, the middle link of the listen chain.
    const qsizetype fourth = levelOffset(tree, 3);
    struct Case {
        const char* name;
        const char* reason;  // a piece of the expected message
        std::function<void(QByteArray& text, QByteArray& blob)> spoil;
    };
    // Each case spoils one thing in fresh copies of the sound text and blob, so every refusal
    // comes from that change alone. The counts 4, 6 and -5 all fail the level-count check.
    // Chopping 7 * 680 + 100 bytes from the end leaves the last level's record short. The case
    // names tie type byte 0 to a main menu and byte 3 to a chain's first level.
    const Case cases[] = {
        {"indent skips a level", "неверный отступ",
         [](QByteArray& t, QByteArray&) { t.replace("\t\t\xcf", "\t\t\t\t\xcf"); }},
        {"second top node", "больше одного корня",
         [](QByteArray& t, QByteArray&) { t.append("Second\r\n"); }},
        {"fewer levels than nodes", "число уровней",
         [](QByteArray&, QByteArray& b) { wire::putI32(b, 0, 4); }},
        {"more levels than nodes", "число уровней",
         [](QByteArray&, QByteArray& b) { wire::putI32(b, 0, 6); }},
        {"negative count", "число уровней",
         [](QByteArray&, QByteArray& b) { wire::putI32(b, 0, -5); }},
        {"truncated level", "обрывается",
         [](QByteArray&, QByteArray& b) { b.chop(7 * 680 + 100); }},
        {"node index past the tree", "неверный узел",
         [&](QByteArray&, QByteArray& b) { wire::putI32(b, second, 5); }},
        {"negative node index", "неверный узел",
         [&](QByteArray&, QByteArray& b) { wire::putI32(b, second, -1); }},
        {"two levels on one node", "неверный узел",
         [&](QByteArray&, QByteArray& b) { wire::putI32(b, second, 0); }},
        {"unknown level type", "неизвестный тип",
         [&](QByteArray&, QByteArray& b) { wire::putU8(b, second + 4, 6); }},
        {"one action", "число действий",
         [&](QByteArray&, QByteArray& b) { wire::putI32(b, second + 1847, 1); }},
        {"huge action count", "число действий",
         [&](QByteArray&, QByteArray& b) { wire::putI32(b, second + 1847, 0x7fffffff); }},
        {"seven parameters", "параметров",
         [&](QByteArray&, QByteArray& b) { wire::putU8(b, second + 1852 + 1, 7); }},
        {"seven parameters in the single action", "параметров",
         [&](QByteArray&, QByteArray& b) { wire::putU8(b, second + 1167 + 1, 7); }},
        {"second main menu", "главным меню",
         [&](QByteArray&, QByteArray& b) { wire::putU8(b, second + 4, 0); }},
        {"root not a main menu", "главным меню",
         [](QByteArray&, QByteArray& b) { wire::putU8(b, 4 + 4, 1); }},
        {"listen chain without level 2", "цепочка",
         [&](QByteArray&, QByteArray& b) { wire::putU8(b, fourth + 4, 1); }},
        {"listen level 1 without its chain", "цепочка",
         [&](QByteArray&, QByteArray& b) { wire::putU8(b, second + 4, 3); }},
        {"listen level 3 not below level 2",
         "цепочка",  // "\t\t\t\xd1" is the messages level's line
         [&](QByteArray& t, QByteArray&) { t.replace("\t\t\t\xd1", "\t\t\xd1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray t = text;
        QByteArray b = blob;
        c.spoil(t, b);
        const LoadedTree loaded = loadStoredTree(t, b);
        // A refused tree leaves no tree set and is not reported as an empty program.
        EXPECT_FALSE(loaded.tree.has_value());
        EXPECT_TRUE(loaded.error.contains(u(c.reason))) << loaded.error.toStdString();
        EXPECT_FALSE(loaded.empty);
    }
}

// Undo puts levels back where they stood, but a tree written by another console may hold
// its levels in any order: each level names its node, so the order does not matter.
TEST(LoadStoredTree, LevelsInAnyOrderLoad) {
    const MenuTree tree = sampleTree();
    QByteArray blob = packLevelsBlob(tree);
    const qsizetype second = levelOffset(tree, 1);
    const qsizetype third = levelOffset(tree, 2);
    const qsizetype fourth = levelOffset(tree, 3);
    // the mailbox level now stands before the common menu, and apart from its password level
    const QByteArray common = blob.mid(second, third - second);
    const QByteArray box = blob.mid(third, fourth - third);
    // The swapped pair still spans the same bytes, so every offset after them stays the same.
    blob.replace(second, common.size() + box.size(), box + common);
    const LoadedTree loaded = loadStoredTree(treeText(tree), blob);
    ASSERT_TRUE(loaded.tree.has_value()) << loaded.error.toStdString();
    const MenuTree& t = *loaded.tree;
    ASSERT_EQ(t.levels.size(), 5u);
    EXPECT_EQ(t.levels[1].LevelType, mlVoiceMailBox);
    // The loaded tree keeps its levels in blob order, so packing it again gives the swapped blob
    // back byte for byte.
    EXPECT_EQ(t.levels[2].LevelType, mlCommonMenu);
    EXPECT_EQ(packLevelsBlob(t), blob);
}

namespace {

// The digest is in hex so that a mismatch prints readably.
std::string sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace

// Stored trees live in the service's database and in program files: a tree with every level
// type and every kind of reference must keep giving exactly these bytes, and load back to
// the same bytes.
TEST(StoredForms, EveryKindTreeKeepsItsExactBytes) {
    // Any change to how levels, actions or references are packed changes the size or one of the
    // digests below.
    const MenuTree tree = sample::everyKindTree(u("/opt/porterly/"));
    const QByteArray text = treeText(tree);
    const QByteArray blob = packLevelsBlob(tree);
    EXPECT_EQ(cp1251::decode(text).toStdString(),
              std::string("Главное меню\r\n\tОтдел продаж\r\n\t\tЗанято\r\n\t\t\tЗаписать ГС\r\n"
                          "\t\tНе отвечает\r\n\tОфис\r\n\t\tПрослушать ГС (уровень 1)\r\n"
                          "\t\t\tПрослушать ГС (уровень 2)\r\n"
                          "\t\t\t\tПрослушать ГС (уровень 3)\r\n\tСправка\r\n"));
    // The size and the two digests pin every byte of both forms.
    EXPECT_EQ(blob.size(), 47764);
    EXPECT_EQ(sha256(text), "64525f8d7cef5a2541a9d85c4b18476a60c8f0a596c50d166d78c757738ae432");
    EXPECT_EQ(sha256(blob), "e60b0d28af86ce12acb521effe07d3d94d18313b02c2966d5349356ef1400ec1");

    const LoadedTree loaded = loadStoredTree(text, blob);
    ASSERT_TRUE(loaded.tree.has_value()) << loaded.error.toStdString();
    EXPECT_EQ(treeText(*loaded.tree), text);
    EXPECT_EQ(packLevelsBlob(*loaded.tree), blob);
}
