// The hand-back between real editor processes and the console's link object:
// the console starts the editor for a prompt, the editor saves under a new name
// and the console receives the name; a process the console did not start is
// refused, a name for a program already closed is dropped, and an editor whose
// console has gone does not hang.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "audio_editor_link.h"
#include "log_file.h"
#include "wave/wave_header.h"

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "sonalet_handback_test";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: Qt's own globals may be gone at exit.
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

struct QuietUi : AudioLinkUi {
    QStringList messages;
    void showMessage(const QString& text, MsgType) override { messages << text; }
    void bringToFront() override {}
};

// Starts the editors as children of the test, so that their ends and exit
// codes can be seen; the link sees the same process ids as with a detached start.
struct ChildStarter : ProgramStarter {
    std::vector<std::unique_ptr<QProcess>> started;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::optional<qint64> start(const QString& program, const QStringList& arguments,
                                QString* error) override {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environment);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(program, arguments);
        if (!p->waitForStarted(10000)) {
            *error = p->errorString();
            return std::nullopt;
        }
        const qint64 pid = p->processId();
        started.push_back(std::move(p));
        return pid;
    }
    QProcess& last() { return *started.back(); }
};

bool ended(QProcess& p) {
    return waitUntil([&] { return p.state() == QProcess::NotRunning; });
}

class HandbackTest : public ::testing::Test {
protected:
    HandbackTest() {
        app();
        // The editors keep their settings in the test's own folder.
        starter.environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        starter.environment.insert("QT_QPA_PLATFORM", "offscreen");
        LogFile::instance().init(dir.filePath("log"));
        prompt = dir.filePath("старый ответ.wav");
        QFile f(prompt);
        f.open(QIODevice::WriteOnly);
        f.write(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, 8), 4000).toBytes() +
                QByteArray(4000, '\x90'));
    }
    std::unique_ptr<AudioEditorLink> makeLink(const QString& program) {
        return std::make_unique<AudioEditorLink>(
            ui, AudioEditorLink::Options{program, dir.path(), &starter});
    }
    void saveAs(const QString& name) {
        starter.environment.insert("SONALET_TEST_SAVE_AS", dir.filePath(name));
    }
    bool isWave(const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) && f.read(4) == "RIFF";
    }

    QTemporaryDir dir;
    QuietUi ui;
    ChildStarter starter;
    QString prompt;
    std::vector<std::tuple<qint64, int, QString>> received;
};

}  // namespace

TEST_F(HandbackTest, TheEditorsNewNameReachesTheProgramThatStartedIt) {
    auto link = makeLink(SCRIPTED_SONALET_PATH);
    PromptClient menu(
        *link, PromptOwnerKind::MenuLevel,
        [&](qint64 id, int slot, const QString& f) { received.emplace_back(id, slot, f); });
    saveAs("новый ответ.wav");
    ASSERT_TRUE(menu.openEditor(17, 4, prompt));
    ASSERT_TRUE(ended(starter.last()));
    EXPECT_EQ(starter.last().exitCode(), 11);  // acknowledged
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::make_tuple(qint64{17}, 4, dir.filePath("новый ответ.wav")));
    EXPECT_TRUE(isWave("новый ответ.wav"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(HandbackTest, AnEditorTheConsoleDidNotStartIsRefused) {
    auto link = makeLink(SCRIPTED_SONALET_PATH);
    int refused = 0;
    QObject::connect(link.get(), &AudioEditorLink::handBackRefused, [&] { ++refused; });
    PromptClient menu(
        *link, PromptOwnerKind::MenuLevel,
        [&](qint64 id, int slot, const QString& f) { received.emplace_back(id, slot, f); });
    // A real launch exists, so the server listens and these numbers are known.
    saveAs("first.wav");
    ASSERT_TRUE(menu.openEditor(17, 4, prompt));
    ASSERT_TRUE(ended(starter.last()));
    received.clear();

    // The same editor, started by someone else with the console's server name.
    QProcess forger;
    QProcessEnvironment env = starter.environment;
    env.insert("SONALET_TEST_SAVE_AS", dir.filePath("forged.wav"));
    forger.setProcessEnvironment(env);
    forger.start(SCRIPTED_SONALET_PATH, {"handle=" + link->serverName(), "filename=" + prompt,
                                         "type=1", "cmd=17", "row=4"});
    ASSERT_TRUE(forger.waitForStarted(10000));
    ASSERT_TRUE(ended(forger));
    EXPECT_EQ(forger.exitCode(), 12);  // refused
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(refused, 1);
    QFile log(LogFile::instance().path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll()).contains(QStringLiteral("не запущенного консолью")));
}

TEST_F(HandbackTest, ANameForAProgramAlreadyClosedIsDroppedAndTheEditorGoesOn) {
    auto link = makeLink(SCRIPTED_SONALET_PATH);
    int refused = 0;
    QObject::connect(link.get(), &AudioEditorLink::handBackRefused, [&] { ++refused; });
    auto menu = std::make_unique<PromptClient>(
        *link, PromptOwnerKind::MenuLevel,
        [&](qint64 id, int slot, const QString& f) { received.emplace_back(id, slot, f); });
    saveAs("late.wav");
    ASSERT_TRUE(menu->openEditor(17, 4, prompt));
    menu.reset();  // the menu tree is closed while the editor is open
    ASSERT_TRUE(ended(starter.last()));
    EXPECT_EQ(starter.last().exitCode(), 11);  // the editor is not kept waiting
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(isWave("late.wav"));
}

TEST_F(HandbackTest, AnEditorWhoseConsoleHasGoneSavesAndDoesNotHang) {
    auto link = makeLink(SCRIPTED_SONALET_PATH);
    PromptClient menu(*link, PromptOwnerKind::FlowchartBlock, [&](qint64, int, const QString&) {});
    saveAs("alone.wav");
    ASSERT_TRUE(menu.openEditor(5, 0, prompt));
    QProcess& editor = starter.last();
    link.reset();  // the console closes before the editor saves
    ASSERT_TRUE(ended(editor));
    EXPECT_EQ(editor.exitCode(), 13);  // unreachable
    EXPECT_TRUE(isWave("alone.wav"));
}

TEST_F(HandbackTest, TheRealEditorStartsWithTheArgumentList) {
    auto link = makeLink(SONALET_PATH);
    PromptClient menu(*link, PromptOwnerKind::MenuLevel, [](qint64, int, const QString&) {});
    ASSERT_TRUE(menu.openEditor(11, 9, prompt));
    QProcess& editor = starter.last();
    const qint64 pid = editor.processId();
    // Until the child has exec'd the editor, its command line is still the test's.
    QStringList args;
    QElapsedTimer waited;
    waited.start();
    do {
        args.clear();
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
        for (const QByteArray& p : cmdline.readAll().split('\0')) {
            if (!p.isEmpty()) {
                args << QString::fromUtf8(p);
            }
        }
        if (args.value(0) != QStringLiteral(SONALET_PATH)) {
            QThread::msleep(10);
        }
    } while (args.value(0) != QStringLiteral(SONALET_PATH) && waited.elapsed() < 10000);
    EXPECT_EQ(args, (QStringList{SONALET_PATH, "handle=" + link->serverName(), "filename=" + prompt,
                                 "type=1", "cmd=11", "row=9"}));
    // It runs with the prompt open until it is told to end.
    EXPECT_FALSE(editor.waitForFinished(500));
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(ended(editor));
}
