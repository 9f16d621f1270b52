// A newcomer's first call, the road of the README's "Your first call", driven through the
// real console widgets against the real service with its simulated recorder: log in as
// TULPO, add a user with a mailbox, build the menu tree of the call and compile it into a new
// program, link that program to CH1 and switch it on, place the call with the velmor-sim tool (ring
// with a caller number, a key, the caller's voice from a WAV file, hang-up), then check what the
// person checks: the call in the event log and the report, the recorder's journal and what the
// caller heard, and the voice message listed and played back. Each step leaves a picture in
// build/screens/ (first_call_*.png). The same road then builds a supervised transfer, which
// plays the default transfer prompt lying beside the console program.
//
// Time runs on a manual clock that a thread moves ten times faster than real time, so the
// rings, the greeting and the recording take a fraction of their length; the console's
// reply time-out is lengthened to match, and the clock is held while velmor-sim runs and
// while the message plays.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>

#include "channel_list_page.h"
#include "compile_dialog.h"
#include "console_fixture.h"
#include "event_log_page.h"
#include "expected_play.h"
#include "fake_audio_output.h"
#include "filter_form.h"
#include "harness/service_sql.h"
#include "host/secretary_service.h"
#include "menu_sheet.h"
#include "menu_tree_editor.h"
#include "programs_page.h"
#include "prompt_field.h"
#include "report_page.h"
#include "save_load_form.h"
#include "set_prg_form.h"
#include "sim/simulated_recorder.h"
#include "testing/channel_rig.h"
#include "time/clock.h"
#include "user_form.h"
#include "users_page.h"
#include "voicemail_page.h"
#include "wave/wave_header.h"

namespace {

using guitest::waitUntil;

// A manual clock that a thread of its own moves ten times faster than real time, unless held.
class FastClock {
public:
    FastClock() : clock_(QDateTime::currentDateTime()) {
        Clock::install(&clock_);
        mover_ = std::thread([this] {
            while (running_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (!held_) {
                    clock_.advance(10);
                }
            }
        });
    }
    ~FastClock() {
        running_ = false;
        mover_.join();
        Clock::install(nullptr);
    }
    // Holds or frees the clock; returns whether it was held.
    bool hold(bool held) { return held_.exchange(held); }
    int64_t elapsedMs() const { return clock_.elapsedMs(); }

private:
    ManualClock clock_;
    std::atomic<bool> running_{true};
    std::atomic<bool> held_{false};
    std::thread mover_;
};

// What velmor-sim printed, and how it ended.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

class FirstCall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(console.service().started());
        console.service().call([this](SecretaryService& s) { recorder = s.simulatedRecorder(); });
        ASSERT_NE(recorder, nullptr);
        // Ten seconds of the fast clock are one real second: give the service the time it
        // would have on a real clock.
        console.form().session().setReplyTimeout(600000);
        console.form().resize(1000, 700);
    }

    QString serviceDir() { return console.service().dir(); }
    QStringList rows(const QString& sql) { return harness::selectRows(console.service(), sql); }

    // Runs velmor-sim against the service's folder, as the README has the person do. The clock
    // stands still meanwhile: a person's command takes no time of the call, however long the
    // tool takes to start on a loaded machine.
    ToolRun sim(const QStringList& args) {
        const bool held = clock.hold(true);
        QProcess p;
        p.start(QStringLiteral(VELMOR_SIM_PATH), QStringList{"--dir", serviceDir()} + args);
        waitUntil([&] { return p.state() == QProcess::NotRunning || p.waitForFinished(5); }, 30000);
        ToolRun r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        r.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        clock.hold(held);
        return r;
    }
    // The line's journal and what it played, read straight from the recorder while the test
    // waits for them; the tool's own "journal" and "played" are checked once at the end.
    QStringList journal() {
        QStringList lines;
        recorder->journal("CH1", lines);
        return lines;
    }
    bool journalHas(const QString& line) {
        return waitUntil([&] { return journal().contains(line); }, 30000);
    }
    qsizetype playedBytes() {
        QByteArray played;
        recorder->played("CH1", played);
        return played.size();
    }

    // A click on the button of a view's tool bar that shows the command `name`.
    void clickTool(TViewKind view, const char* name) {
        QToolBar* bar = console.form().viewToolBar(view);
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions()) {
            if (a->objectName() == QLatin1String(name)) {
                QWidget* button = bar->widgetForAction(a);
                ASSERT_TRUE(button && button->isVisible()) << name;
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << name << " is not on the tool bar";
    }
    // The next dialog of type D is filled by `act`, while the modal user goes on answering
    // the message boxes the act raises.
    template <typename D, typename Act>
    void onDialog(Act act) {
        console.user().add(guitest::onDialog<D>(act));
    }
    template <typename W>
    static W* child(QWidget* parent, const char* name) {
        auto* w = parent->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The menu-tree sheet as a person works it: a click on a node of the tree, a click on a
    // button of the sheet's tool bar, a prompt taken with "Выбрать" from the sounds folder.
    void clickNode(menu::ui::MenuTreeEditor* tree, menu::TNodeId id) {
        QTreeView* view = tree->treeView();
        const QModelIndex at = tree->editor().model().indexOf(id);
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        ASSERT_EQ(tree->editor().currentNode(), id);
    }
    static void clickSheetTool(MenuSheet* sheet, const char* name) {
        auto* bar = sheet->findChild<QWidget*>(QStringLiteral("tbMenuTree"));
        ASSERT_NE(bar, nullptr);
        QToolButton* button = nullptr;
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            if (b->defaultAction() == sheet->action(QLatin1String(name))) {
                button = b;
            }
        }
        ASSERT_TRUE(button && button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void choosePrompt(menu::ui::PromptField* field, const QString& file) {
        console.user().answerFileDialog(file);
        QTest::mouseClick(field->chooseButton(), Qt::LeftButton);
        EXPECT_EQ(field->edit()->text(), file);
    }
    // The item `text` picked in a list, as a person picks it.
    static void pick(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // The in-place editor of a grid's cell (a list unless said otherwise), opened as a click
    // on the cell opens it.
    template <typename W = QComboBox>
    static W* cellList(QTableView* grid, int row, int column) {
        const QModelIndex at = grid->model()->index(row, column);
        const QList<W*> before = grid->viewport()->findChildren<W*>();
        grid->setFocus();
        grid->setCurrentIndex(at);
        grid->edit(at);
        for (W* w : grid->viewport()->findChildren<W*>()) {
            if (!before.contains(w)) {
                return w;
            }
        }
        return nullptr;
    }

    // "Скомпилировать" on the tree's sheet, the tree going to a new program `name` typed into
    // the chooser; every step of the compile dialog ends "OK". Pictures of the chooser and
    // the dialog when their names are given.
    void compileTree(MenuSheet* sheet, const QString& name, const QString& chooserScreen = {},
                     const QString& dialogScreen = {}) {
        bool chooserShown = false;
        onDialog<TformMySaveLoad>([&](TformMySaveLoad* d) {
            chooserShown = true;
            d->edName()->setText(name);
            if (!chooserScreen.isEmpty()) {
                guitest::saveScreen(d, chooserScreen);
            }
            d->btnOK()->click();
        });
        QStringList steps;
        console.user().add([&](QWidget* w) {
            auto* dialog = qobject_cast<menu::ui::TformCompile*>(w);
            QTreeWidget* list = dialog ? dialog->list() : nullptr;
            if (!list || list->topLevelItemCount() < 4 ||
                list->topLevelItem(3)->text(1) == QStringLiteral("...")) {
                return false;
            }
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                steps << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
            }
            if (!dialogScreen.isEmpty()) {
                guitest::saveScreen(dialog, dialogScreen);
            }
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
            return true;
        });
        ASSERT_NO_FATAL_FAILURE(clickSheetTool(sheet, "toolbutSaveTree"));
        ASSERT_TRUE(chooserShown);
        ASSERT_TRUE(waitUntil([&] { return !steps.isEmpty(); }))
            << console.user().boxes().join('|').toStdString();
        EXPECT_EQ(steps, QStringList({QStringLiteral("Сохранить дерево меню в БД|OK"),
                                      QStringLiteral("Скомпилировать дерево меню|OK"),
                                      QStringLiteral("Проверить алгоритм на ошибки|OK"),
                                      QStringLiteral("Сохранить алгоритм в БД|OK")}));
    }

    // In the channel monitor: `program` linked to CH1 with "Связать канал с программой" and
    // switched on; returns once the program has begun (and cleared the line's old messages).
    void switchOnCh1(const QString& program, const QString& chooserScreen = {},
                     const QString& pageScreen = {}) {
        ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Список каналов")));
        auto* channels = dynamic_cast<ChannelListPage*>(console.form().page(TaskPage::ChannelList));
        ASSERT_NE(channels, nullptr);
        ASSERT_TRUE(waitUntil([&] { return channels->model().shownCount() == 4; }));
        auto cell = [&](int column) {
            return channels->model().data(channels->model().index(0, column)).toString();
        };
        ASSERT_EQ(cell(ChannelTableModel::colHardName), QStringLiteral("CH1"));
        QTableView* grid = channels->gridChannels();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(channels->model().index(0, 1)).center());
        bool chooserShown = false;
        onDialog<TSetPrgForm>([&](TSetPrgForm* d) {
            chooserShown = true;
            const auto items = d->lbPrgList()->findItems(program, Qt::MatchExactly);
            ASSERT_FALSE(items.isEmpty());
            d->lbPrgList()->setCurrentItem(items.first());
            if (!chooserScreen.isEmpty()) {
                guitest::saveScreen(d, chooserScreen);
            }
            child<QPushButton>(d, "btnOK")->click();
        });
        clickTool(TViewKind::ChannelList, "toolbutPrgLink");
        ASSERT_TRUE(chooserShown);
        EXPECT_EQ(cell(ChannelTableModel::colProgram), program);
        clickTool(TViewKind::ChannelList, "toolbutPlay");
        EXPECT_EQ(cell(ChannelTableModel::colRunning), QStringLiteral("Да"));
        if (!pageScreen.isEmpty()) {
            guitest::saveScreen(&console.form(), pageScreen);
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                return !rows("select code from eventlog where msg='Выполнение начато'").isEmpty();
            },
            30000));
    }

    // The page "Программы" opened on its sheet "Дерево меню" with a click on the tab, the
    // window wide enough for the tree's settings panel.
    ProgramsPage* openTreeSheet() {
        console.form().resize(1280, 860);
        EXPECT_TRUE(console.clickTreeNode(QStringLiteral("Программы")));
        auto* programs = dynamic_cast<ProgramsPage*>(console.form().page(TaskPage::Programs));
        if (programs) {
            QTabBar* tabs = programs->sheets()->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {},
                              tabs->tabRect(ProgramsPage::SheetMenus).center());
            EXPECT_EQ(programs->sheets()->currentIndex(), ProgramsPage::SheetMenus);
        }
        return programs;
    }

    // The prompts of the demo's sounds folder, 8-bit mono 11025 Hz as the lines play them: the
    // greeting, the user's greeting, and what may be done once the message is recorded.
    QString soundFile(const QString& name, const QByteArray& samples) {
        const QString path = sounds.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(waveFile(samples));
        return path;
    }
    static QByteArray tone(int samples, double step) {
        QByteArray s(samples, '\0');
        for (qsizetype i = 0; i < s.size(); ++i) {
            s[i] = static_cast<char>(128 + 60 * std::sin(i * step));
        }
        return s;
    }
    static QByteArray greetingSamples() { return tone(11025 / 2, 0.3); }
    static QByteArray ivanovSamples() { return tone(11025 / 4, 0.5); }
    // The caller's voice: a WAV file as any recorder program writes it.
    QString callerVoiceFile() {
        const QString path = QDir(serviceDir()).filePath("caller.wav");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(waveFile(playtest::bytesOf(playtest::voice(11025 * 30)), 11025, 16));
        return path;
    }

    FastClock clock;
    QTemporaryDir sounds;
    guitest::ConsoleFixture console;
    sim::SimulatedRecorder* recorder = nullptr;
};

TEST_F(FirstCall, TheReadmesRoadEndsWithTheCallLoggedAndItsMessagePlayed) {
    // 1. Log in as TULPO.
    auto loginShown = std::make_shared<bool>(false);
    console.user().add(
        [loginShown](QWidget* w) {
            if (!*loginShown && w->inherits("TAuthorizeForm")) {
                *loginShown = true;
                guitest::saveScreen(w, QStringLiteral("first_call_01_login"));
            }
            return false;
        },
        false);
    ASSERT_TRUE(console.logIn(QStringLiteral("TULPO"), QStringLiteral("tulpo")));
    EXPECT_TRUE(*loginShown);
    guitest::saveScreen(&console.form(), QStringLiteral("first_call_02_logged_in"));

    // 2. Add the user IVANOV with mailbox 101.
    ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Пользователи")));
    auto* users = dynamic_cast<UsersPage*>(console.form().page(TaskPage::Users));
    ASSERT_NE(users, nullptr);
    bool userShown = false;
    onDialog<TformUser>([&](TformUser* f) {
        userShown = true;
        child<QLineEdit>(f, "edLogin")->setText(QStringLiteral("ivanov"));
        child<QLineEdit>(f, "edPassword")->setText(QStringLiteral("ivanov1"));
        child<QLineEdit>(f, "edPassword2")->setText(QStringLiteral("ivanov1"));
        child<QLineEdit>(f, "edFam")->setText(QStringLiteral("Иванов"));
        child<QLineEdit>(f, "edIm")->setText(QStringLiteral("Иван"));
        child<QLineEdit>(f, "edMailNo")->setText(QStringLiteral("101"));
        child<QLineEdit>(f, "edMailPass")->setText(QStringLiteral("1234"));
        child<QLineEdit>(f, "edMailPass2")->setText(QStringLiteral("1234"));
        QListWidget* roles = child<QListWidget>(f, "lbRoles");
        const auto all = roles->findItems(QStringLiteral("Все права"), Qt::MatchExactly);
        ASSERT_FALSE(all.isEmpty());
        roles->setCurrentItem(all.first());
        guitest::saveScreen(f, QStringLiteral("first_call_03_new_user"));
        child<QPushButton>(f, "btnOK")->click();
    });
    QTest::keyClick(users->grid(), Qt::Key_Insert);
    ASSERT_TRUE(userShown);
    ASSERT_TRUE(waitUntil([&] { return users->model().records().size() == 2; }));
    EXPECT_EQ(rows("select login, mailno from users where login='IVANOV'"),
              QStringList("IVANOV|101"));
    guitest::saveScreen(&console.form(), QStringLiteral("first_call_04_users"));

    // 3. The program, as the README's step 4 makes it on the page "Программы", sheet "Дерево
    // меню": the greeting on the main menu, a voice-mail level for IVANOV with his greeting and
    // the prompt after the message, key 1 leading there; compiled and stored under a new
    // program named in the chooser.
    ProgramsPage* programs = openTreeSheet();
    ASSERT_NE(programs, nullptr);
    QTabBar* tabs = programs->sheets()->tabBar();
    MenuSheet* sheet = programs->menuSheet();
    menu::ui::MenuTreeEditor* tree = sheet->editor();
    menu::ui::LevelPanel* panel = tree->panel();
    const menu::MenuTree& levels = tree->editor().tree();
    ASSERT_EQ(levels.nodeCount(), 1);
    const menu::TNodeId root = levels.nodeAt(0);
    EXPECT_EQ(levels.text(root), QStringLiteral("Главное меню"));
    ASSERT_NO_FATAL_FAILURE(clickNode(tree, root));
    choosePrompt(panel->prompt(0), soundFile(QStringLiteral("greeting.wav"), greetingSamples()));

    ASSERT_NO_FATAL_FAILURE(clickSheetTool(sheet, "toolbutAddRecordMenu"));
    ASSERT_EQ(levels.childrenOf(root).size(), 1u);
    const menu::TNodeId mailbox = levels.childrenOf(root).front();
    EXPECT_EQ(levels.text(mailbox), QStringLiteral("Записать ГС"));
    ASSERT_NO_FATAL_FAILURE(clickNode(tree, mailbox));
    ASSERT_NO_FATAL_FAILURE(pick(panel->loginBox(), QStringLiteral("IVANOV")));
    choosePrompt(panel->prompt(1), soundFile(QStringLiteral("ivanov.wav"), ivanovSamples()));
    choosePrompt(panel->prompt(0),
                 soundFile(QStringLiteral("after_message.wav"), tone(11025 / 4, 0.7)));
    guitest::saveScreen(&console.form(), QStringLiteral("first_call_04a_voice_mail_level"));

    ASSERT_NO_FATAL_FAILURE(clickNode(tree, root));
    menu::ui::ActionTable* actions = panel->actions();
    actions->countEdit()->setValue(1);
    ASSERT_EQ(actions->model()
                  ->data(actions->model()->index(0, menu::ActionTableModel::ColValue))
                  .toString(),
              QStringLiteral("1"));
    QComboBox* kind = cellList(actions->grid(), 0, menu::ActionTableModel::ColKind);
    ASSERT_NE(kind, nullptr);
    ASSERT_NO_FATAL_FAILURE(pick(kind, QStringLiteral("Перейти в меню...")));
    menu::ui::TformCommand* params = tree->commandPopup();
    ASSERT_TRUE(waitUntil([&] { return params->isVisible(); }));
    QComboBox* target = cellList(params->grid(), 0, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_NO_FATAL_FAILURE(pick(target, QStringLiteral("Записать ГС")));
    guitest::saveScreen(params, QStringLiteral("first_call_04b_key_one_params"));
    QTest::keyClick(params, Qt::Key_Escape);
    ASSERT_FALSE(params->isVisible());
    EXPECT_EQ(levels.levelOf(root)->Actions[0].Params[0].Value, QString::number(mailbox));
    guitest::saveScreen(&console.form(), QStringLiteral("first_call_04c_main_menu"));

    ASSERT_NO_FATAL_FAILURE(compileTree(sheet, QStringLiteral("Первый звонок"),
                                        QStringLiteral("first_call_04d_save_tree"),
                                        QStringLiteral("first_call_04e_compiled")));
    EXPECT_EQ(tabs->tabText(ProgramsPage::SheetMenus),
              QStringLiteral("Дерево меню [Первый звонок]"));
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
    console.form().resize(1000, 700);

    // 4. Link it to CH1 and switch it on in the channel monitor.
    ASSERT_NO_FATAL_FAILURE(switchOnCh1(QStringLiteral("Первый звонок"),
                                        QStringLiteral("first_call_05_link_program"),
                                        QStringLiteral("first_call_06_channel_on")));

    // 5. The call, placed with velmor-sim as the README says.
    const QString voice = callerVoiceFile();
    // Each command answers in the one line the README shows.
    ToolRun r = sim({"record-source", "CH1", voice});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("CH1 records 30.0 seconds of sound"));
    r = sim({"ring", "CH1", "--caller", "4951234567"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("CH1 rings"));
    // The greeting has played to its end: the caller presses 1.
    ASSERT_TRUE(journalHas(QStringLiteral("off-hook"))) << journal().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return playedBytes() >= greetingSamples().size(); }, 30000));
    r = sim({"keys", "CH1", "1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1 keys pressed on CH1"));
    // He speaks for two seconds of the clock after the recording has begun, then hangs up.
    ASSERT_TRUE(journalHas(QStringLiteral("record-data on"))) << journal().join('\n').toStdString();
    const int64_t speaking = clock.elapsedMs();
    ASSERT_TRUE(waitUntil([&] { return clock.elapsedMs() - speaking >= 2000; }));
    r = sim({"hangup", "CH1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString() << journal().join('\n').toStdString();
    EXPECT_EQ(r.out, QStringLiteral("hung up; busy tone on CH1"));
    ASSERT_TRUE(waitUntil([&] { return !rows("select code from voicemail").isEmpty(); }, 30000));
    ASSERT_TRUE(journalHas(QStringLiteral("on-hook"))) << journal().join('\n').toStdString();

    // 6. The call in the event log: "Задать фильтр" and "ОК" as the filter opens (today from
    // midnight, every type, every channel) show the ring, the caller's number, his key and
    // the message.
    ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Журнал событий")));
    auto* log = dynamic_cast<EventLogPage*>(console.form().page(TaskPage::EventLog));
    ASSERT_NE(log, nullptr);
    bool filterShown = false;
    onDialog<TformFiltrer>([&](TformFiltrer* f) {
        filterShown = true;
        guitest::saveScreen(f, QStringLiteral("first_call_07_event_filter"));
        child<QPushButton>(f, "btnOK")->click();
    });
    clickTool(TViewKind::EventLog, "toolbutFilter");
    ASSERT_TRUE(filterShown);
    QStringList events;
    for (int i = 0; i < log->model().rows().size(); ++i) {
        const TEventRec row = log->model().rows().at(i);
        EXPECT_EQ(row.channelHardName, QStringLiteral("CH1"));
        events << row.msg;
    }
    for (const char* expected :
         {"Поступил сигнал #1", "Определился номер звонящего абонента 4951234567",
          "Определен DTMF сигнал 1", "Создан файл голосовой почты"}) {
        EXPECT_TRUE(events.contains(QString::fromUtf8(expected)))
            << expected << "\n"
            << events.join('\n').toStdString();
    }
    guitest::saveScreen(&console.form(), QStringLiteral("first_call_08_event_log"));

    // The report: incoming calls of CH1 per hour, once the period's end is past the call.
    ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Отчеты")));
    auto* report = dynamic_cast<ReportPage*>(console.form().page(TaskPage::Report));
    ASSERT_NE(report, nullptr);
    child<QDateEdit>(report, "dateFilterEnd")->setDate(QDate::currentDate().addDays(1));
    child<QPushButton>(report, "btnFilterChange")->click();
    auto* channel = child<QComboBox>(report, "cbFilterChannel");
    ASSERT_TRUE(waitUntil([&] { return channel->count() == 1; }));
    EXPECT_TRUE(channel->currentText().startsWith(QStringLiteral("CH1")))
        << channel->currentText().toStdString();
    ASSERT_EQ(report->series().size(), 1u);
    const std::vector<int32_t>& counts = report->series()[0].counts;
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 1) << "one incoming call";
    guitest::saveScreen(&console.form(), QStringLiteral("first_call_09_report"));

    // 7. What the caller heard: the greeting, whole, then IVANOV's greeting (both prompts went
    // to the service with the program), and the recorder's journal of the call.
    QFile heard(sim({"played", "CH1"}).out);
    ASSERT_TRUE(heard.open(QIODevice::ReadOnly));
    const QByteArray played = heard.readAll().mid(wave::kHeaderSize);
    EXPECT_EQ(played.left(greetingSamples().size()), greetingSamples());
    EXPECT_GE(played.indexOf(ivanovSamples(), greetingSamples().size()), greetingSamples().size());
    const QStringList lines = sim({"journal", "CH1"}).out.split('\n');
    const auto at = [&](const QString& line) { return lines.indexOf(line); };
    EXPECT_LT(at("off-hook"), at("record-data on")) << lines.join('\n').toStdString();
    EXPECT_LT(at("record-data on"), at("on-hook")) << lines.join('\n').toStdString();

    // 8. The message in the voice-mail page, played back whole.
    clock.hold(true);
    auto* mail = dynamic_cast<VoiceMailPage*>(console.form().page(TaskPage::VoiceMail));
    ASSERT_NE(mail, nullptr);
    auto fake = std::make_unique<FakeAudioOutput>();
    FakeAudioOutput* output = fake.get();
    output->busy = [&] {
        return mail->player().fetching() || !console.form().session().link().replyReady();
    };
    mail->setAudioOutput(std::move(fake));
    ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Голосовая почта")));
    ASSERT_TRUE(waitUntil([&] { return mail->model().rowCount() == 1; }));
    const auto text = [&](int column) {
        return mail->model().data(mail->model().index(0, column), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(text(1), QStringLiteral("IVANOV"));
    EXPECT_EQ(text(4), QStringLiteral("4951234567"));
    EXPECT_EQ(text(5), QStringLiteral("Нет"));
    const QString file = rows("select filename from voicemail").value(0);
    QFile stored(QDir(serviceDir()).filePath("Voice Mail Bank/" + file));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << file.toStdString();
    const std::vector<int16_t> samples = pcm16::samples(stored.readAll().mid(wave::kHeaderSize));
    EXPECT_GT(samples.size(), 11025u) << "at least a second of the caller's voice";

    output->autoPlay = true;
    mail->grid()->setCurrentIndex(mail->model().index(0, 1));
    QTest::keyClick(mail->grid(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return !output->played.isEmpty() &&
               mail->player().state() == VoiceMailPlayer::State::Stopped;
    }));
    EXPECT_TRUE(pcm16::samples(output->played) == playtest::expectedPlay(samples, 15));
    EXPECT_EQ(text(5), QStringLiteral("Да"));
    guitest::saveScreen(&console.form(), QStringLiteral("first_call_10_voice_mail"));
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
    clock.hold(false);
}

// A supervised transfer made in the editor: the main menu's key 1 dials an extension with
// "Контроль" "ЕСТЬ", a busy and a no-answer menu below it. It compiles with the default
// prompt the compiler adds, and when the extension answers, the call plays that prompt to
// it and hangs up, handing the caller over.
TEST_F(FirstCall, ASupervisedTransferBuiltInTheEditorPlaysTheTransferPrompt) {
    ASSERT_TRUE(console.logIn(QStringLiteral("TULPO"), QStringLiteral("tulpo")));
    ProgramsPage* programs = openTreeSheet();
    ASSERT_NE(programs, nullptr);
    MenuSheet* sheet = programs->menuSheet();
    menu::ui::MenuTreeEditor* tree = sheet->editor();
    menu::ui::LevelPanel* panel = tree->panel();
    const menu::MenuTree& levels = tree->editor().tree();
    const menu::TNodeId root = levels.nodeAt(0);
    ASSERT_NO_FATAL_FAILURE(clickNode(tree, root));
    choosePrompt(panel->prompt(0), soundFile(QStringLiteral("greeting.wav"), greetingSamples()));
    // The menus of a busy extension and of one that does not answer, each with its prompt.
    for (const char* sound : {"busy.wav", "no_answer.wav"}) {
        ASSERT_NO_FATAL_FAILURE(clickNode(tree, root));
        ASSERT_NO_FATAL_FAILURE(clickSheetTool(sheet, "toolbutAddCommonMenu"));
        ASSERT_NO_FATAL_FAILURE(clickNode(tree, levels.childrenOf(root).back()));
        choosePrompt(panel->prompt(0), soundFile(QString::fromUtf8(sound), tone(11025 / 4, 0.4)));
    }
    ASSERT_EQ(levels.childrenOf(root).size(), 2u);

    // Key 1 dials extension 101 after a flash, supervised.
    ASSERT_NO_FATAL_FAILURE(clickNode(tree, root));
    menu::ui::ActionTable* actions = panel->actions();
    actions->countEdit()->setValue(1);
    QComboBox* kind = cellList(actions->grid(), 0, menu::ActionTableModel::ColKind);
    ASSERT_NE(kind, nullptr);
    ASSERT_NO_FATAL_FAILURE(pick(kind, QStringLiteral("Набрать номер...")));
    menu::ui::TformCommand* params = tree->commandPopup();
    ASSERT_TRUE(waitUntil([&] { return params->isVisible(); }));
    QTableView* grid = params->grid();
    auto* number = cellList<QLineEdit>(grid, menu::dpNumber, 1);
    ASSERT_NE(number, nullptr);
    QTest::keyClicks(number, QStringLiteral("101"));
    QTest::keyClick(number, Qt::Key_Return);
    const struct {
        int row;
        const char* choice;
    } lists[] = {{menu::dpControl, "ЕСТЬ"},
                 {menu::dpBusyLevel, "Подменю 1"},
                 {menu::dpNoAnswerLevel, "Подменю 2"}};
    for (const auto& l : lists) {
        QComboBox* box = cellList(grid, l.row, 1);
        ASSERT_NE(box, nullptr) << l.choice;
        ASSERT_NO_FATAL_FAILURE(pick(box, QString::fromUtf8(l.choice)));
        // The list closes as a click on the next cell closes it.
        emit grid->itemDelegate()->closeEditor(box);
    }
    guitest::saveScreen(params, QStringLiteral("transfer_call_dial_params"));
    QTest::keyClick(params, Qt::Key_Escape);
    const menu::TCMD& dial = levels.levelOf(root)->Actions[0];
    EXPECT_EQ(dial.Params[menu::dpNumber].Value, QStringLiteral("F101"));
    EXPECT_EQ(dial.Params[menu::dpControl].Value, QStringLiteral("ЕСТЬ"));

    ASSERT_NO_FATAL_FAILURE(compileTree(sheet, QStringLiteral("Переадресация")));
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
    console.form().resize(1000, 700);
    ASSERT_NO_FATAL_FAILURE(switchOnCh1(QStringLiteral("Переадресация")));

    // The caller hears the greeting and presses 1; extension 101 answers and hears the
    // transfer prompt lying beside the console program.
    QFile prompt(QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral("Audiofiles/переадресация вызова.wav")));
    ASSERT_TRUE(prompt.open(QIODevice::ReadOnly));
    const QByteArray transfer = prompt.readAll().mid(wave::kHeaderSize);
    ASSERT_FALSE(transfer.isEmpty());
    ToolRun r = sim({"ring", "CH1", "--caller", "4951234567"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(journalHas(QStringLiteral("off-hook"))) << journal().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return playedBytes() >= greetingSamples().size(); }, 30000));
    r = sim({"keys", "CH1", "1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const qsizetype before = playedBytes();
    ASSERT_TRUE(waitUntil([&] { return playedBytes() >= before + transfer.size(); }, 30000))
        << journal().join('\n').toStdString();
    QByteArray played;
    recorder->played("CH1", played);
    EXPECT_GE(played.indexOf(transfer, before), before);
    const QStringList lines = journal();
    const auto dialled = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("dial F")) && line.contains(QStringLiteral("101"));
    });
    EXPECT_NE(dialled, lines.end()) << lines.join('\n').toStdString();
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
}

}  // namespace
