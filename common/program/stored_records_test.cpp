/*
 * Checks the stored command and stored link records against their byte offsets, and checks that
 * packing and unpacking give back the same bytes. Other cases cover the defaults of a new record,
 * cutting and NUL handling of parameter text, refusal of malformed blobs, and reading a blob
 * embedded in a larger message followed by padding.
 */
#include <gtest/gtest.h>

#include "program/stored_command.h"
#include "program/stored_link.h"
#include "text/cp1251.h"
#include "wire/byte_io.h"

namespace {

// Every field gets a distinct non-default value so that a misplaced field shows up. The parameters
// mix Cyrillic and ASCII, and ParamCount is set to 2 while four texts are filled.
TStoredCommand sampleCommand() {
    TStoredCommand cmd = newStoredCommand(opIfEqual);
    cmd.ParamCount = 2;
    cmd.setParamText(1, "ВыборМеню");
    cmd.setParamText(2, "5");
    cmd.setParamText(3, "три");
    cmd.setParamText(4, "#*0");
    cmd.PairIndex = 7;
    cmd.BranchLayout = {21, 22, 42, 43};
    cmd.InLink = 1;
    cmd.InLink2 = 2;
    cmd.OutLink = 3;
    cmd.NextIndex = 4;
    cmd.YesIndex = 5;
    cmd.NoIndex = 6;
    return cmd;
}

TEST(StoredCommand, NewRecordIsZeroExceptOpcodeAndIndices) {
    QByteArray buf;
    writeStoredCommand(buf, 0, newStoredCommand(opPause));
    ASSERT_EQ(buf.size(), kStoredCommandSize);
    EXPECT_EQ(wire::getI32(buf, 0), opPause);
    // Bytes 4 to 408 are ParamCount and the four 101-byte parameters: 4 + 1 + 4 * 101 = 409.
    for (qsizetype off = 4; off < 409; ++off) {
        ASSERT_EQ(buf[off], 0) << off;
    }
    for (qsizetype off : {409, 429, 433, 437, 441, 445, 449}) {
        EXPECT_EQ(wire::getI32(buf, off), -1) << off;
    }
    // BranchLayout stays zero, unlike the seven index fields around it.
    for (qsizetype off = 413; off < 429; off += 4) {
        EXPECT_EQ(wire::getI32(buf, off), 0) << off;
    }
}

TEST(StoredCommand, EveryFieldSitsAtItsOffset) {
    QByteArray buf;
    writeStoredCommand(buf, 0, sampleCommand());
    ASSERT_EQ(buf.size(), 453);
    EXPECT_EQ(wire::getI32(buf, 0), 14);
    EXPECT_EQ(wire::getU8(buf, 4), 2);
    // The nine Cyrillic letters are one byte each in Windows-1251, so the text and its NUL take 10
    // bytes. Param2, Param3 and Param4 follow at 106, 207 and 308.
    EXPECT_EQ(buf.mid(5, 10), cp1251::encode("ВыборМеню") + QByteArray(1, '\0'));
    EXPECT_EQ(buf.mid(106, 2), QByteArray("5\0", 2));
    EXPECT_EQ(buf.mid(207, 4), cp1251::encode("три") + QByteArray(1, '\0'));
    EXPECT_EQ(buf.mid(308, 4), QByteArray("#*0\0", 4));
    EXPECT_EQ(wire::getI32(buf, 409), 7);
    EXPECT_EQ(wire::getI32(buf, 413), 21);
    EXPECT_EQ(wire::getI32(buf, 417), 22);
    EXPECT_EQ(wire::getI32(buf, 421), 42);
    EXPECT_EQ(wire::getI32(buf, 425), 43);
    EXPECT_EQ(wire::getI32(buf, 429), 1);
    EXPECT_EQ(wire::getI32(buf, 433), 2);
    EXPECT_EQ(wire::getI32(buf, 437), 3);
    EXPECT_EQ(wire::getI32(buf, 441), 4);
    EXPECT_EQ(wire::getI32(buf, 445), 5);
    EXPECT_EQ(wire::getI32(buf, 449), 6);
}

TEST(StoredCommand, ParamTextIsCutAtHundredCharactersAndReadUpToNul) {
    TStoredCommand cmd = newStoredCommand(opDial);
    // 150 characters are cut to 100, leaving byte 100 for the NUL.
    cmd.setParamText(1, QString(150, QChar(u'ж')));
    EXPECT_EQ(cmd.paramText(1), QString(100, QChar(u'ж')));
    EXPECT_EQ(cmd.Param1[100], '\0');

    // A field with no NUL in its 101 bytes is taken whole.
    cmd.Param2.fill('7');
    EXPECT_EQ(cmd.paramText(2), QString(101, QChar('7')));
}

TEST(StoredCommand, BlobRoundTripsByteForByte) {
    std::vector<TStoredCommand> commands{newStoredCommand(opBegin), sampleCommand(),
                                         newStoredCommand(opEnd)};
    // Bytes after a NUL are kept as they were.
    commands[1].Param1[50] = 'x';
    const QByteArray blob = packCommands(commands);
    ASSERT_EQ(blob.size(), 4 + 3 * 453);
    EXPECT_EQ(wire::getI32(blob, 0), 3);
    const auto back = unpackCommands(blob);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, commands);
    // Packing again must reproduce the blob byte for byte.
    EXPECT_EQ(packCommands(*back), blob);

    const QByteArray empty = packCommands({});
    // An empty list is just a count of zero.
    EXPECT_EQ(empty, QByteArray(4, '\0'));
    ASSERT_TRUE(unpackCommands(empty));
    EXPECT_TRUE(unpackCommands(empty)->empty());
}

TEST(StoredCommand, MalformedBlobsAreRefused) {
    const QByteArray good = packCommands({newStoredCommand(opBegin), newStoredCommand(opEnd)});
    QByteArray negative = good;
    wire::putI32(negative, 0, -1);
    QByteArray huge = good;
    // A count far larger than the data must be refused by the length test, not read.
    wire::putI32(huge, 0, 0x7fffffff);
    const struct {
        const char* what;
        QByteArray blob;
    } cases[] = {
        {"empty", QByteArray()},
        {"count cut short", good.left(3)},
        {"last record cut short", good.left(good.size() - 1)},
        {"trailing byte", good + QByteArray(1, '\0')},
        {"negative count", negative},
        {"count far past the bytes", huge},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(unpackCommands(c.blob)) << c.what;
    }
}

TEST(StoredCommand, BlobInsideAMessageMayBeFollowedByPadding) {
    const QByteArray blob = packCommands({newStoredCommand(opBegin)});
    // The blob is 4 + 453 = 457 bytes, so it ends at 487, and the 100 bytes after it are padding.
    const QByteArray message = QByteArray(30, 'h') + blob + QByteArray(100, '\0');
    qsizetype end = 0;
    const auto commands = readCommandsBlob(message, 30, &end);
    ASSERT_TRUE(commands);
    EXPECT_EQ(commands->size(), 1u);
    EXPECT_EQ(end, 30 + blob.size());
    // One byte short of the last record.
    EXPECT_FALSE(readCommandsBlob(message.left(30 + blob.size() - 1), 30));
    // Only 2 bytes are left there for the 4-byte count.
    EXPECT_FALSE(readCommandsBlob(message, message.size() - 2));
    EXPECT_FALSE(readCommandsBlob(message, -1));
}

TEST(StoredLink, FieldsAndBlobRoundTrip) {
    const std::vector<TStoredLink> links{{0, 1, -1}, {2, 3, 1}, {-1, 0x01020304, 5}};
    const QByteArray blob = packLinks(links);
    ASSERT_EQ(blob.size(), 4 + 3 * 12);
    EXPECT_EQ(wire::getI32(blob, 0), 3);
    // The second record starts at 16, with its fields at 16, 20 and 24.
    EXPECT_EQ(wire::getI32(blob, 4 + 12), 2);
    EXPECT_EQ(wire::getI32(blob, 4 + 12 + 4), 3);
    EXPECT_EQ(wire::getI32(blob, 4 + 12 + 8), 1);
    const auto back = unpackLinks(blob);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, links);
    EXPECT_EQ(packLinks(*back), blob);
}

TEST(StoredLink, MalformedBlobsAreRefused) {
    const QByteArray good = packLinks({{0, 1, -1}});
    QByteArray negative = good;
    wire::putI32(negative, 0, -5);
    QByteArray tooMany = good;
    wire::putI32(tooMany, 0, 2);
    EXPECT_FALSE(unpackLinks(QByteArray()));
    // One byte short of the 16 bytes that one link needs.
    EXPECT_FALSE(unpackLinks(good.left(15)));
    EXPECT_FALSE(unpackLinks(good + "x"));
    EXPECT_FALSE(unpackLinks(negative));
    // A count of 2 needs 28 bytes but only 16 are there.
    EXPECT_FALSE(unpackLinks(tooMany));
    qsizetype end = 0;
    ASSERT_TRUE(readLinksBlob(good + QByteArray(50, '\0'), 0, &end));
    // end stops after the one record (4 + 12) and ignores the 50 padding bytes.
    EXPECT_EQ(end, 16);
}

}  // namespace
