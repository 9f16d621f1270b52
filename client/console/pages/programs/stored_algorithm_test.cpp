// Saving and loading algorithms on a scripted service: the order and the lengths of the
// requests, where a save stops when a step is refused, and loads that are refused whole.

#include "stored_algorithm.h"

#include <gtest/gtest.h>

#include <deque>

#include "files/fifo_test_util.h"
#include "programs_test_support.h"
#include "server_errors.h"
#include "session_rig_test_util.h"
#include "text/cp1251.h"
#include "wire/codes.h"

namespace {

using namespace programstest;
using namespace storedalgorithm;

// Evaluated at static initialisation, so it runs once, before the first test builds its fixture.
const bool appMade = ensureCoreApplication();

// Each test gets a fresh rig, an empty answer queue and its own temporary directory holding two
// prompt files. The hello file is sent as 446 bytes after its name. The greet file is small enough
// to fit inside the fixed 277-byte request.
class StoredAlgorithmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Status updates are kept out of rig.ui.events, so the lists the tests compare hold only
        // the message boxes.
        rig.ui.recordStatus = false;
        // Each request takes the next scripted reply. When none are left, it gets a bare success
        // packet for its own code, so a case scripts replies only up to the step it wants refused.
        rig.server.onRequest = [this](const QByteArray& r, QTcpSocket& peer) {
            if (answers.empty()) {
                peer.write(packet::make(successCode(packet::code(r))));
                return;
            }
            peer.write(answers.front());
            answers.pop_front();
        };
        // A failed assertion here ends the test before its body runs on a rig that never opened.
        ASSERT_TRUE(rig.open());
    }

    // Code and length of each request the service got.
    std::vector<std::pair<int32_t, qsizetype>> sent() const {
        // Lengths are kept with the codes because small requests are padded to 277 bytes while
        // large ones grow with their records.
        std::vector<std::pair<int32_t, qsizetype>> out;
        for (const QByteArray& r : rig.server.requests) {
            out.emplace_back(packet::code(r), r.size());
        }
        return out;
    }

    SessionRig rig;
    // Replies to the next requests in order; once they run out, each request succeeds.
    std::deque<QByteArray> answers;
    QTemporaryDir dir;
    // These members are initialised in declaration order, so dir has to be declared before them:
    // both call dir.filePath.
    QString hello = writeFile(dir.filePath("hello.wav"), prompt(400, '\x70'));
    QString greet = writeFile(dir.filePath("greet.wav"), prompt(20, '\x80'));
};

// A success reply for the given request, at least 277 bytes long, with the blob laid from offset
// 26. For an empty command list (a 4-byte count) the message stays 277 bytes, with the count at 26
// and zeros after it. replace() with the blob's own size overwrites the bytes and keeps the
// length.
QByteArray blobReply(int32_t request, const QByteArray& blob) {
    QByteArray m = packet::make(successCode(request), packet::kKindRequest,
                                std::max<qsizetype>(277, 26 + blob.size()));
    m.replace(26, blob.size(), blob);
    return m;
}

TEST_F(StoredAlgorithmTest, APromptsThenCommandsThenLinksWithTheirLengths) {
    // Three prompts, hello twice, so the save makes three uploads before requests 32 and 33.
    const flowchart::Diagram d = promptAlgorithm(hello, greet, hello);
    EXPECT_EQ(SaveConstructorProgram(rig.session, 42, d), SaveResult::Saved);
    const qsizetype name = hello.size();
    const int blocks = d.blockCount();
    const int links = d.linkCount();
    // A file named twice goes twice; a small one is sent in the fixed size.
    EXPECT_EQ(sent(), (std::vector<std::pair<int32_t, qsizetype>>{
                          {rqSaveAudioFile, 35 + name + 446},
                          {rqSaveAudioFile, 277},
                          {rqSaveAudioFile, 35 + name + 446},
                          {rqSavePrgCommands, 34 + blocks * 453},
                          {rqSavePrglinks, std::max(277, 34 + links * 12)},
                      }));
    const QByteArray& upload = rig.server.requests[0];
    // Offsets of the upload: 26 holds the program code, 30 the name length counting its NUL, and
    // 34 the name in CP1251 followed by a NUL.
    EXPECT_EQ(wire::getI32(upload, 26), 42);
    EXPECT_EQ(wire::getI32(upload, 30), name + 1);
    EXPECT_EQ(upload.mid(34, name + 1), cp1251::encode(hello) + '\0');
    EXPECT_EQ(upload.mid(35 + name), readFile(hello));
    // greet's 66-byte file follows its name area inside the padded 277-byte request.
    EXPECT_EQ(rig.server.requests[1].mid(34 + greet.size() + 1, 66), readFile(greet));
    // The blobs as the service stores them: count and records from 30.
    EXPECT_EQ(rig.server.requests[3].mid(30), packCommands(d.storedCommands()));
    EXPECT_EQ(rig.server.requests[4].mid(30, 4 + links * 12), packLinks(d.storedLinks()));
    EXPECT_EQ(wire::getI32(rig.server.requests[4], 26), 42);

    // A subroutine: commands and links only.
    rig.server.requests.clear();
    EXPECT_EQ(SaveConstructorSubrtn(rig.session, 7, d), SaveResult::Saved);
    EXPECT_EQ(sent(), (std::vector<std::pair<int32_t, qsizetype>>{
                          {rqSaveSubrtnCommands, 34 + blocks * 453},
                          {rqSaveSubrtnLinks, std::max(277, 34 + links * 12)},
                      }));
    // A successful save shows no box. On failure the events are printed joined for the log.
    EXPECT_TRUE(rig.ui.events.isEmpty()) << rig.ui.events.join('|').toStdString();
}

TEST_F(StoredAlgorithmTest, ASaveStopsAtTheFirstRefusedStepAndSaysWhatWasStored) {
    // The path is sized to exactly 99 characters: directory, separator, then filler. With a
    // 30-character directory that is 30 + 1 + 68.
    const QString longName = dir.filePath(QString(99 - dir.path().size() - 1, QLatin1Char('p')));
    ASSERT_EQ(longName.size(), 99);
    writeFile(longName, prompt(10, 1));
    // One character more gives 100, the first length that is refused.
    const QString tooLong = longName + "x";
    writeFile(tooLong, prompt(10, 1));
    // The FIFO exists but is not a regular file; its refusal box adds the path and a reason on
    // further lines.
    const QString fifo = dir.filePath("fifo.wav");
    ASSERT_TRUE(makeFifo(fifo));
    const auto ok = [](int32_t code) { return packet::make(successCode(code)); };
    // The box text the session shows for a service error code.
    const auto shown = [](int32_t error) {
        return QStringLiteral("box 16: ") + servererrors::text(error);
    };
    struct Case {
        const char* what;
        QString first;
        std::deque<QByteArray> answers;
        SaveResult result;
        std::vector<int32_t> codes;
        QStringList boxes;
    };
    // Each diagram is promptAlgorithm(first, greet, hello): three uploads, then 32 and 33. Prompts
    // refused locally send nothing. A refused upload stops at the second request. Refused links
    // leave the commands stored, since no previous blob is passed, and add the box asking for
    // another save.
    const std::vector<Case> cases = {
        {"a path of 99 characters goes", longName, {}, SaveResult::Saved, {34, 34, 34, 32, 33}, {}},
        {"a path of 100 does not",
         tooLong,
         {},
         SaveResult::NotSaved,
         {},
         {QStringLiteral("box 16: Неверное имя файла!")}},
        {"a missing prompt",
         dir.filePath("gone.wav"),
         {},
         SaveResult::NotSaved,
         {},
         {QStringLiteral("box 16: Неверное имя файла!")}},
        {"a FIFO for a prompt",
         fifo,
         {},
         SaveResult::NotSaved,
         {},
         {"box 16: Неверное имя файла!\r" + fifo + "\rЭто не обычный файл, а канал (FIFO)"}},
        {"an upload refused",
         hello,
         {ok(34), packet::makeError(errQuery)},
         SaveResult::NotSaved,
         {34, 34},
         {shown(errQuery)}},
        {"commands refused",
         hello,
         {ok(34), ok(34), ok(34), packet::makeError(errBadAlgorithm)},
         SaveResult::NotSaved,
         {34, 34, 34, 32},
         {shown(errBadAlgorithm)}},
        {"links refused",
         hello,
         {ok(34), ok(34), ok(34), ok(32), packet::makeError(errProgramRunning)},
         SaveResult::CommandsOnly,
         {34, 34, 34, 32, 33},
         {shown(errProgramRunning),
          QStringLiteral("box 16: Команды алгоритма сохранены, а связи команд - нет.\r"
                         "Сохраните алгоритм ещё раз.")}},
    };
    // The fixture is shared by all cases, so the request log, the events and the answer queue are
    // reset before each one.
    for (const Case& c : cases) {
        rig.server.requests.clear();
        rig.ui.events.clear();
        answers = c.answers;
        const flowchart::Diagram d = promptAlgorithm(c.first, greet, hello);
        EXPECT_EQ(SaveConstructorProgram(rig.session, 1, d), c.result) << c.what;
        std::vector<int32_t> codes;
        for (const auto& [code, size] : sent()) {
            codes.push_back(code);
        }
        EXPECT_EQ(codes, c.codes) << c.what;
        EXPECT_EQ(rig.ui.events, c.boxes) << c.what;
    }
}

// Every prompt is looked at before the first request: one that cannot go stops the save
// with nothing sent, wherever it stands.
TEST_F(StoredAlgorithmTest, APromptThatCannotGoStopsTheSaveBeforeAnyUpload) {
    // The missing prompt comes last, after two valid ones, yet not even the first upload goes out.
    const flowchart::Diagram d = promptAlgorithm(hello, greet, dir.filePath("gone.wav"));
    EXPECT_EQ(SaveConstructorProgram(rig.session, 1, d), SaveResult::NotSaved);
    EXPECT_TRUE(rig.server.requests.empty());
    EXPECT_EQ(rig.ui.events, QStringList(QStringLiteral("box 16: Неверное имя файла!")));
}

// The commands a program holds are read as stored; when the links of a save are refused
// after its commands were stored, those commands go back, and the program is as it was.
TEST_F(StoredAlgorithmTest, CommandsWhoseLinksAreRefusedGoBack) {
    const flowchart::Diagram d = promptAlgorithm(hello, greet, hello);
    // The blob the service is scripted to hold: StoredCommands must give back exactly these bytes,
    // read through request 30.
    const QByteArray held = packCommands(d.storedCommands());
    answers = {blobReply(rqSendPrgCommands, held)};
    const std::optional<QByteArray> previous = StoredCommands(rig.session, true, 1);
    ASSERT_TRUE(previous);
    EXPECT_EQ(*previous, held);
    answers = {blobReply(rqSendSubrtnCommands, packCommands({}))};
    // An empty subroutine comes back as its 4-byte zero count alone. The reply's padding up to 277
    // bytes is not part of the blob.
    EXPECT_EQ(StoredCommands(rig.session, false, 1), QByteArray(4, '\0'));  // padding left out

    const auto ok = [](int32_t code) { return packet::make(successCode(code)); };
    // A diagram different from the held one, so the put-back request can be told apart from the
    // save's own commands.
    const flowchart::Diagram changed = promptAlgorithm(greet, greet, greet);
    struct Case {
        const char* what;
        std::deque<QByteArray> answers;
        SaveResult result;
        QStringList boxes;
    } cases[] = {
        {"put back",
         {ok(34), ok(34), ok(34), ok(32), packet::makeError(errProgramRunning), ok(32)},
         SaveResult::NotSaved,
         {QStringLiteral("box 16: ") + servererrors::text(errProgramRunning)}},
        {"refused too",
         {ok(34), ok(34), ok(34), ok(32), packet::makeError(errProgramRunning),
          packet::makeError(errQuery)},
         SaveResult::CommandsOnly,
         {QStringLiteral("box 16: ") + servererrors::text(errProgramRunning),
          QStringLiteral("box 16: ") + servererrors::text(errQuery),
          QStringLiteral("box 16: Команды алгоритма сохранены, а связи команд - нет.\r"
                         "Сохраните алгоритм ещё раз.")}},
    };
    for (const Case& c : cases) {
        rig.server.requests.clear();
        rig.ui.events.clear();
        answers = c.answers;
        // previous was checked by the assertion above, so dereferencing it for the pointer is
        // valid here.
        EXPECT_EQ(SaveConstructorProgram(rig.session, 1, changed, &*previous), c.result) << c.what;
        ASSERT_EQ(rig.server.requests.size(), 6u) << c.what;
        // The sixth request carries the previous blob byte for byte, for the same program code.
        EXPECT_EQ(rig.server.requests[5], saveRequest(rqSavePrgCommands, 1, held)) << c.what;
        EXPECT_EQ(rig.ui.events, c.boxes) << c.what;
    }
}

TEST_F(StoredAlgorithmTest, ALoadAsksForCommandsThenLinksAndRefusesWhatIsNotWhole) {
    const flowchart::Diagram d = promptAlgorithm(hello, greet, hello);
    const QByteArray commands = packCommands(d.storedCommands());
    const QByteArray links = packLinks(d.storedLinks());
    std::vector<TStoredCommand> broken = d.storedCommands();
    // Breaking the pairing is caught only by the structural check made once both halves have
    // arrived.
    broken[5].PairIndex = -1;  // the fork loses its join
    QByteArray overclaimed = commands;
    // The count at the blob's start claims 1000 records, far more than the 277-byte reply holds.
    // The load refuses it after one request, with the #130 box.
    wire::putI32(overclaimed, 0, 1000);

    answers = {blobReply(rqSendPrgCommands, commands), blobReply(rqSendPrgLinks, links)};
    const auto loaded = LoadConstructorProgram(rig.session, 9);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->storedCommands(), d.storedCommands());
    EXPECT_EQ(loaded->storedLinks(), d.storedLinks());
    // Both load requests are bare 277-byte messages. The second carries the program code at offset
    // 26, checked next.
    EXPECT_EQ(sent(), (std::vector<std::pair<int32_t, qsizetype>>{{rqSendPrgCommands, 277},
                                                                  {rqSendPrgLinks, 277}}));
    EXPECT_EQ(wire::getI32(rig.server.requests[1], 26), 9);

    struct Case {
        const char* what;
        bool subroutine;
        std::deque<QByteArray> answers;
        size_t requests;
        QString box;
    };
    // requests counts how far each load got. No commands stops after the first request, with an
    // information box (48). A missing links list, a refused links request and a broken fork each
    // come after both requests.
    const std::vector<Case> cases = {
        {"no commands",
         false,
         {blobReply(rqSendPrgCommands, packCommands({}))},
         1,
         QStringLiteral("box 48: Алгоритм не содержит команд.")},
        {"no links",
         true,
         {blobReply(rqSendSubrtnCommands, commands), blobReply(rqSendSubrtnLinks, packLinks({}))},
         2,
         QStringLiteral("box 48: Подпрограмма не содержит связи команд. Загрузка отменена.")},
        {"a count beyond the reply",
         false,
         {blobReply(rqSendPrgCommands, overclaimed)},
         1,
         QStringLiteral("box 16: Не пришло подтверждение с сервера #130")},
        {"links refused",
         false,
         {blobReply(rqSendPrgCommands, commands), packet::makeError(errNoProgram)},
         2,
         QStringLiteral("box 16: ") + servererrors::text(errNoProgram)},
        {"a broken fork",
         true,
         {blobReply(rqSendSubrtnCommands, packCommands(broken)),
          blobReply(rqSendSubrtnLinks, links)},
         2,
         QStringLiteral("box 16: Подпрограмма повреждена и не может быть загружена.")},
    };
    for (const Case& c : cases) {
        rig.server.requests.clear();
        rig.ui.events.clear();
        answers = c.answers;
        // Program and subroutine loads both use code 3; only the request codes and the box wording
        // differ.
        const auto got = c.subroutine ? LoadConstructorSubrtn(rig.session, 3)
                                      : LoadConstructorProgram(rig.session, 3);
        EXPECT_FALSE(got) << c.what;
        EXPECT_EQ(rig.server.requests.size(), c.requests) << c.what;
        // Each refused load shows exactly one box and returns no diagram.
        EXPECT_EQ(rig.ui.events, QStringList(c.box)) << c.what;
    }
}

}  // namespace
