// Reading program files: the layout a valid file has, and every count, size and name that
// does not fit refused before anything is allocated or written; writing one: a size that
// does not fit its field is not written.

#include "program_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "files/fifo_test_util.h"
#include "stored_menu.h"
#include "text/cp1251.h"
#include "tree_blobs.h"
#include "wire/byte_io.h"

namespace {

using namespace programfile;

ParsedFile read(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readProgramFile(buffer);
}

QByteArray i32(int32_t v) {
    QByteArray b;
    wire::putI32(b, 0, v);
    return b;
}

// One entry of the file section: the name area as given, then the size and the data.
QByteArray entry(const QByteArray& nameArea, int32_t size, const QByteArray& data) {
    return i32(static_cast<int32_t>(nameArea.size())) + nameArea + i32(size) + data;
}

QByteArray named(const QString& name) {
    return cp1251::encode(name) + '\0';
}

// An algorithm of `blocks` begin/play blocks (their records are not checked here) and one
// link, then the given file section.
QByteArray algorithm(int blocks, const QByteArray& section) {
    std::vector<TStoredCommand> commands(static_cast<size_t>(blocks), newStoredCommand(opPlayFile));
    return fileHead(kKindAlgorithm) + algorithmBody(commands, {TStoredLink{0, 1, -1}}) + section;
}

TEST(ProgramFileTest, AValidFileGivesItsRecordsAndLocatesItsPrompts) {
    const QByteArray file =
        algorithm(2, i32(2) + entry(named(QStringLiteral("привет.wav")), 3, "abc") +
                         entry(named(QStringLiteral("b")), 0, {}));
    const ParsedFile f = read(file);
    ASSERT_EQ(f.error, ReadError::None);
    EXPECT_EQ(f.kind, kKindAlgorithm);
    EXPECT_EQ(f.commands.size(), 2u);
    EXPECT_EQ(f.links, (std::vector<TStoredLink>{{0, 1, -1}}));
    ASSERT_EQ(f.prompts.size(), 2u);
    EXPECT_EQ(f.prompts[0].name, QStringLiteral("привет.wav"));
    EXPECT_EQ(file.mid(f.prompts[0].offset, f.prompts[0].size), QByteArray("abc"));
    EXPECT_EQ(f.prompts[1].name, QStringLiteral("b"));
    EXPECT_EQ(f.prompts[1].size, 0);

    // The header: magic, kind, version 257.
    EXPECT_EQ(file.left(6), QByteArray("KLD\x02\x01\x01", 6));
}

TEST(ProgramFileTest, HeadersAreJudgedInOrder) {
    struct Case {
        const char* what;
        QByteArray bytes;
        ReadError error;
        uint8_t kind;
    };
    const QByteArray body = algorithmBody({newStoredCommand(opBegin)}, {}) + i32(0);
    const std::vector<Case> cases = {
        {"empty", {}, ReadError::NotProgram, 0},
        {"other magic", QByteArray("KLX\x02\x01\x01", 6) + body, ReadError::NotProgram, 0},
        {"no kind", "KLD", ReadError::Damaged, 0},
        {"kind 3", QByteArray("KLD\x03\x01\x01", 6) + body, ReadError::UnknownKind, 0},
        {"kind 0 is ignored, whatever follows", QByteArray("KLD\x00", 4), ReadError::None, 0},
        {"version 256", QByteArray("KLD\x02\x00\x01", 6) + body, ReadError::WrongVersion, 0},
        {"version cut", QByteArray("KLD\x02\x01", 5), ReadError::Damaged, 0},
        {"tree of no level", fileHead(kKindTree) + i32(0) + i32(0) + i32(0), ReadError::None,
         kKindTree},
    };
    for (const Case& c : cases) {
        const ParsedFile f = read(c.bytes);
        EXPECT_EQ(f.error, c.error) << c.what;
        EXPECT_EQ(f.kind, c.kind) << c.what;
    }
}

TEST(ProgramFileTest, CountsAndSizesThatDoNotFitAreRefused) {
    const QByteArray ok = named(QStringLiteral("a.wav"));
    QByteArray level(menu::kStoredMenuLevelSize, '\0');
    wire::putI32(level, menu::storedlevel::kActionCount, 1 << 28);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"commands beyond the file", fileHead(kKindAlgorithm) + i32(3) + QByteArray(453, '\0')},
        {"negative commands", fileHead(kKindAlgorithm) + i32(-1) + i32(0) + i32(0)},
        {"commands of 2 GiB", fileHead(kKindAlgorithm) + i32(0x7FFFFFFF)},
        {"links beyond the file", algorithm(1, {}).left(6 + 4 + 453) + i32(1000) + i32(0)},
        {"no file count", algorithm(1, {})},
        {"negative file count", algorithm(1, i32(-5))},
        {"more files than blocks",
         algorithm(1, i32(2) + entry(ok, 0, {}) + entry(named(QStringLiteral("b")), 0, {}))},
        {"file count beyond the file", algorithm(1000, i32(1000))},
        {"name length beyond the file", algorithm(1, i32(1) + i32(50) + "a.wav")},
        {"negative name length", algorithm(1, i32(1) + i32(-3) + ok + i32(0))},
        {"prompt beyond the file", algorithm(1, i32(1) + entry(ok, 10, "abc"))},
        {"negative prompt size", algorithm(1, i32(1) + entry(ok, -1, {}))},
        {"prompt larger than any message", algorithm(1, i32(1) + entry(ok, 0x7FFFFFFF, "a"))},
        {"levels beyond the file", fileHead(kKindTree) + i32(2) + level},
        {"a level's actions beyond the file", fileHead(kKindTree) + i32(1) + level + i32(0)},
        {"tree text beyond the file", fileHead(kKindTree) + i32(0) + i32(100) + "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.bytes).error, ReadError::Damaged) << c.what;
    }
}

TEST(ProgramFileTest, NamesThatAreNotBareFileNamesAreRefused) {
    const QByteArray data = "RIFF";
    struct Case {
        const char* what;
        QByteArray section;
    };
    const auto one = [&](const QByteArray& area) { return i32(1) + entry(area, 4, data); };
    const std::vector<Case> cases = {
        {"empty", one(QByteArray(1, '\0'))},
        {"dot", one(named("."))},
        {"dot dot", one(named(".."))},
        {"up and out", one(named("../evil.wav"))},
        {"absolute", one(named("/etc/passwd"))},
        {"a folder", one(named("a/b.wav"))},
        {"a Windows folder", one(named("a\\b.wav"))},
        {"a drive", one(named("C:x.wav"))},
        {"a control character", one(named(QStringLiteral("x\x01.wav")))},
        {"a line feed", one(named(QStringLiteral("x\n.wav")))},
        {"no NUL at its end", one(QByteArray("abc"))},
        {"a NUL inside", one(QByteArray("a\0b.wav\0", 8))},
        {"longer than a prompt field", one(named(QString(101, QLatin1Char('a'))))},
        {"twice, in other letter case", i32(2) +
                                            entry(named(QStringLiteral("Привет.WAV")), 4, data) +
                                            entry(named(QStringLiteral("привет.wav")), 4, data)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(algorithm(2, c.section)).error, ReadError::BadPromptName) << c.what;
    }
    EXPECT_EQ(read(algorithm(1, one(named(QString(100, QLatin1Char('a')))))).error,
              ReadError::None);
}

// A device that keeps nothing, only counts what it is given.
class CountingDevice : public QIODevice {
public:
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        written += size;
        return size;
    }
};

// A chain of 65,600 nodes has a tree text of more than 2 GiB (a TAB for each level of
// depth on each line): its size does not fit the int32 field, and the body stops there.
TEST(ProgramFileTest, ATreeTextPastItsSizeFieldIsNotWritten) {
    menu::MenuTree chain;
    menu::TNodeId at = 0;
    for (int i = 0; i < 65600; ++i) {
        at = chain.addNode(at, QStringLiteral("x"));
    }
    ASSERT_GT(menu::treeTextSize(chain), qsizetype(INT32_MAX));
    CountingDevice out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_FALSE(writeTreeBody(out, chain));
    EXPECT_EQ(out.written, 4);  // the level count alone
}

// A prompt put in place as a FIFO after it was listed (an export takes only files, looked at by
// name first) is refused at once with what it is, never waited on; the prompts before it are
// copied whole.
TEST(ProgramFileTest, APromptThatIsNoRegularFileIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.wav");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF0123");
    }
    const QString fifo = dir.filePath("fifo.wav");
    ASSERT_TRUE(makeFifo(fifo));
    QByteArray written;
    QBuffer out(&written);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    TFileItem failed;
    QString why;
    const auto result = readsWithoutWaiting(fifo, [&] {
        return writeFileSection(out, {{good, "good.wav"}, {fifo, "fifo.wav"}}, &failed, &why);
    });
    ASSERT_TRUE(result) << "the export waited on the FIFO";
    EXPECT_EQ(*result, SectionWrite::PromptUnreadable);
    EXPECT_EQ(failed.Path, fifo);
    EXPECT_EQ(why, "Это не обычный файл, а канал (FIFO)");
    EXPECT_EQ(written, i32(2) + entry(named("good.wav"), 8, "RIFF0123") +
                           i32(static_cast<int32_t>(named("fifo.wav").size())) + named("fifo.wav"));
}

TEST(ProgramFileTest, BareNames) {
    for (const char* good : {"a.wav", ".wav", "a b.wav", "...", "x"}) {
        EXPECT_TRUE(isBarePromptName(QString::fromUtf8(good))) << good;
    }
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:", "a\tb"}) {
        EXPECT_FALSE(isBarePromptName(QString::fromUtf8(bad))) << bad;
    }
}

}  // namespace
