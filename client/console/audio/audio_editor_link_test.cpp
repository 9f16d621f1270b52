/*
 * Tests AudioEditorLink with a FakeStarter that reports this test process's own pid as the editor,
 * so the test itself can connect to the link's socket and pass the peer check. Each fixture gets a
 * temporary directory holding the socket, the log and wave files. send() plays the editor: it
 * writes a hand-back and reports whether the single acknowledgement byte came back, which
 * separates checked answers from refused connections. The cases cover the argument list, delivery
 * to the starting client, file warnings, refusal of strangers, forgeries and garbage, a late
 * hand-back, and a client outliving the link.
 */
#include "audio_editor_link.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include "link/prompt_handback.h"
#include "log_file.h"
#include "wave/wave_header.h"

namespace {

QCoreApplication& app() {
    // QCoreApplication keeps references to argc and argv, so both are static.
    static int argc = 1;
    static char name[] = "console_audio_link_test";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: Qt's own globals may be gone at exit.
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Spins the event loop in 10 ms slices so the link's server and the test's socket, both on this
// thread, make progress; done() is checked once more after the deadline.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

struct RecordingUi : AudioLinkUi {
    std::vector<std::pair<QString, MsgType>> messages;
    int raised = 0;
    void showMessage(const QString& text, MsgType type) override {
        messages.emplace_back(text, type);
    }
    void bringToFront() override { ++raised; }
};

// Starts nothing; says the "editor" is a given process (this one, so that this
// test can play it).
struct FakeStarter : ProgramStarter {
    // This process's pid, so the kernel-reported peer of send()'s socket matches the recorded
    // launch.
    qint64 pid = QCoreApplication::applicationPid();
    QString failWith;
    QString program;
    QStringList arguments;
    // Records the last program and arguments for the assertions; a non-empty failWith makes the
    // start fail with that text.
    std::optional<qint64> start(const QString& p, const QStringList& a, QString* error) override {
        program = p;
        arguments = a;
        if (!failWith.isEmpty()) {
            *error = failWith;
            return std::nullopt;
        }
        return pid;
    }
};

class AudioEditorLinkTest : public ::testing::Test {
protected:
    // The log is set up before the link exists, and the socket folder is the temporary directory,
    // so the server name starts with dir.path().
    AudioEditorLinkTest() {
        app();
        LogFile::instance().init(dir.filePath("log"));
        link = std::make_unique<AudioEditorLink>(
            ui, AudioEditorLink::Options{"/opt/porterly/sonalet", dir.path(), &starter});
    }
    QString writeWave(const QString& name, uint32_t rate, uint16_t bits) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // A header for two data bytes followed by those two bytes, in the requested rate and bit
        // depth.
        f.write(TWaveHeader::forData(WaveFormatEx::pcmMono(rate, bits), 2).toBytes() + "\x80\x80");
        return path;
    }
    // Plays the editor: sends `bytes` and reports whether the console acknowledged.
    bool send(const QByteArray& bytes) {
        QLocalSocket s;
        s.connectToServer(link->serverName());
        if (!s.waitForConnected(3000)) {
            return false;
        }
        s.write(bytes);
        s.flush();
        QByteArray answer;
        // The wait ends at the first answer byte or when the console drops the connection; a
        // refusal aborts, so the answer stays empty and send returns false.
        waitUntil([&] {
            answer += s.readAll();
            return !answer.isEmpty() || s.state() != QLocalSocket::ConnectedState;
        });
        answer += s.readAll();
        return answer == QByteArray(1, handback::kAck);
    }
    QString log() {
        QFile f(LogFile::instance().path());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir dir;
    RecordingUi ui;
    FakeStarter starter;
    std::unique_ptr<AudioEditorLink> link;
    std::vector<std::tuple<qint64, int, QString>> received;
};

}  // namespace

// startEditor passes no arguments; openEditor listens and passes the five arguments; a failing
// starter shows kStartFailed followed by its error text.
TEST_F(AudioEditorLinkTest, StartsTheEditorWithAnArgumentList) {
    EXPECT_TRUE(link->startEditor());
    EXPECT_EQ(starter.program, "/opt/porterly/sonalet");
    EXPECT_TRUE(starter.arguments.isEmpty());

    PromptClient menu(*link, PromptOwnerKind::MenuLevel, [](qint64, int, const QString&) {});
    EXPECT_TRUE(menu.openEditor(42, 3, dir.filePath("a b \"c\".wav")));
    ASSERT_FALSE(link->serverName().isEmpty());
    EXPECT_TRUE(link->serverName().startsWith(dir.path()));
    EXPECT_EQ(starter.arguments, (QStringList{"handle=" + link->serverName(),
                                              "filename=" + dir.filePath("a b \"c\".wav"), "type=1",
                                              "cmd=42", "row=3"}));
    // The socket is the user's only.
    EXPECT_EQ(QFile::permissions(link->serverName()) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    // The failure text must be appended verbatim to the start-failure message.
    starter.failWith = QStringLiteral("No such file or directory");
    EXPECT_FALSE(link->startEditor());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first,
              QStringLiteral("Ошибка запуска Звукового Редактора!\rNo such file or directory"));
    EXPECT_EQ(ui.messages[0].second, MsgType::Error);
}

// Kind 0, owner 7 and slot 0 match the launch and new.wav is 8-bit at 11025 Hz, so the receiver
// gets exactly that name with no warning.
TEST_F(AudioEditorLinkTest, DeliversACheckedNameToTheClientThatStartedTheEditor) {
    PromptClient flow(
        *link, PromptOwnerKind::FlowchartBlock,
        [&](qint64 id, int slot, const QString& f) { received.emplace_back(id, slot, f); });
    ASSERT_TRUE(flow.openEditor(7, 0, "old.wav"));
    const QString good = writeWave("new.wav", 11025, 8);
    EXPECT_TRUE(send(handback::encode({0, 7, 0, good})));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::make_tuple(qint64{7}, 0, good));
    EXPECT_GE(ui.raised, 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AudioEditorLinkTest, AMissingOrWrongFileIsSaidAndNotStored) {
    PromptClient menu(
        *link, PromptOwnerKind::MenuLevel,
        [&](qint64 id, int slot, const QString& f) { received.emplace_back(id, slot, f); });
    ASSERT_TRUE(menu.openEditor(5, 9, "old.wav"));
    struct Case {
        QString file;
        QString message;
    };
    // An absolute missing file, a relative path and a 16-bit file each warn, and none reaches the
    // receiver.
    const Case cases[] = {
        {dir.filePath("gone.wav"), QStringLiteral("Указанный аудиофайл не найден.")},
        {QStringLiteral("relative.wav"), QStringLiteral("Указанный аудиофайл не найден.")},
        {writeWave("wide.wav", 11025, 16),
         QStringLiteral("Формат указанного аудиофайла не совпадает\rс  форматом,  используемым  "
                        "Автосекретарем\rVelmor: 8 бит, моно, 11,025 кГц.")},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        EXPECT_TRUE(send(handback::encode({1, 5, 9, c.file})));  // the editor is not kept waiting
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].first, c.message);
        EXPECT_EQ(ui.messages[0].second, MsgType::Warning);
    }
    EXPECT_TRUE(received.empty());
}

// Refusals add up: one stranger before any launch, three mismatched messages and one garbage
// message make 5; the late hand-back makes 6.
TEST_F(AudioEditorLinkTest, ForgedStrangeAndLateHandBacksAreRefusedAndLogged) {
    int refused = 0;
    QObject::connect(link.get(), &AudioEditorLink::handBackRefused, [&] { ++refused; });
    auto client = std::make_unique<PromptClient>(
        *link, PromptOwnerKind::MenuLevel,
        [&](qint64 id, int slot, const QString& f) { received.emplace_back(id, slot, f); });
    const QString good = writeWave("new.wav", 11025, 8);

    // Before any editor was started, this process is a stranger.
    ASSERT_TRUE(link->listen());
    // No launch is recorded yet, so this process's pid is unknown and accept refuses it.
    EXPECT_FALSE(send(handback::encode({1, 5, 2, good})));
    EXPECT_EQ(refused, 1);

    ASSERT_TRUE(client->openEditor(5, 2, "old.wav"));
    // Another owner, another slot, another kind than it was started for.
    for (const handback::Message& m :
         {handback::Message{1, 6, 2, good}, handback::Message{1, 5, 3, good},
          handback::Message{0, 5, 2, good}}) {
        EXPECT_FALSE(send(handback::encode(m)));
    }
    // Bytes that are no hand-back at all.
    EXPECT_FALSE(send("GET / HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(refused, 5);
    EXPECT_TRUE(received.empty());

    // The program that started the editor was closed before the save.
    client.reset();
    // The launch record outlives the client, so the message passes every check and only deliver
    // finds no client; the editor is still acknowledged.
    EXPECT_TRUE(send(handback::encode({1, 5, 2, good})));
    EXPECT_EQ(refused, 6);
    EXPECT_TRUE(received.empty());
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("не запущенного консолью")));
    EXPECT_TRUE(text.contains(QStringLiteral("не тот элемент программы")));
    EXPECT_TRUE(text.contains(QStringLiteral("уже закрыта")));
}

// Destroying the link nulls the client's QPointer, so openEditor returns false and the client's
// destructor skips removeClient.
TEST_F(AudioEditorLinkTest, AClientThatOutlivesTheLinkIsHarmless) {
    auto client = std::make_unique<PromptClient>(*link, PromptOwnerKind::FlowchartBlock,
                                                 [](qint64, int, const QString&) {});
    link.reset();
    EXPECT_FALSE(client->openEditor(1, 0, "a.wav"));
    client.reset();
}
