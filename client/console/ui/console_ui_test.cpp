// The console's windows built offscreen: the tree and views wired to the
// rights, the dialogs filled as the login loop and the options ask, and a
// picture of each window saved for review.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "about_form.h"
#include "authorize_form.h"
#include "exception_form.h"
#include "fake_server_test_util.h"
#include "files/fifo_test_util.h"
#include "hint_window.h"
#include "main_form.h"
#include "message_box.h"
#include "options_form.h"
#include "widgets/fitted_message_box.h"
#include "widgets/shown_text_test_util.h"

namespace {

// QApplication keeps references to argc and argv, so they are namespace-level objects that outlive
// it.
int argc = 1;
char arg0[] = "console_ui_test";
char* argv[] = {arg0, nullptr};

// Runs once during static initialisation, before any test. The platform is set to offscreen before
// the application is built, so no display is needed. The application is never deleted and lasts
// for the whole run.
const bool appMade = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    return true;
}();

// Holds no password and refuses every write, so a form built on it never finds a remembered
// password.
struct NoStore : PasswordStore {
    std::optional<QString> read() override { return std::nullopt; }
    bool write(const QString&) override { return false; }
    void remove() override {}
};

// A window other than a main window is first shrunk to its size hint, so a dialog's picture shows
// it at its own size. A main window keeps the geometry the test gave it. Failures are EXPECTs, so
// later checks still run; the picture goes to SCREENS_DIR/<name>.png.
void save(QWidget& w, const QString& name) {
    QDir().mkpath(SCREENS_DIR);
    if (!w.inherits("QMainWindow")) {
        w.adjustSize();
    }
    const QPixmap pic = w.grab();
    EXPECT_FALSE(pic.isNull()) << name.toStdString();
    EXPECT_TRUE(pic.save(QDir(SCREENS_DIR).filePath(name + ".png"))) << name.toStdString();
}

// The message box on screen, if any.
QMessageBox* visibleBox() {
    // Returns the first visible QMessageBox among the top-level widgets, or nullptr when none is
    // up, as between two boxes.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Right number f sets element f + 1, and every other element stays zero. For example {0, 10} sets
// r[1] and r[11].
packet::Rights flags(std::initializer_list<int> set) {
    packet::Rights r{};
    for (int f : set) {
        r[f + 1] = 1;
    }
    return r;
}

// The pages ask the service for what they show: this one answers every request
// with an empty success reply (no list items, zero records).
struct EmptyService : FakeServer {
    // Whatever the request, the reply carries the success code that matches the request's own
    // code, written to the socket the request came on.
    EmptyService() {
        onRequest = [](const QByteArray& request, QTcpSocket& peer) {
            peer.write(packet::make(successCode(packet::code(request))));
        };
    }
};

// Each test gets a fresh temporary directory for the ini file and a form with no stored password.
// Members initialise in declaration order, so `service` is listening before `linked` opens the
// session's link to it on localhost, with a timeout of 5000.
struct MainFormTest : ::testing::Test {
    QTemporaryDir dir;
    IniSettings settings{dir.filePath("porterly.ini")};
    NoStore store;
    TMainForm form{settings, store, false};
    EmptyService service;
    const bool linked = form.session().link().open("127.0.0.1", service.port(), 5000);

    QStringList treeTexts() const {
        QStringList out;
        // Column 0 of each top-level row, in tree order.
        for (int i = 0; i < form.taskTree()->topLevelItemCount(); ++i) {
            out << form.taskTree()->topLevelItem(i)->text(0);
        }
        return out;
    }
    // The views whose menu item and tool bar are shown.
    std::vector<TViewKind> shownViews() {
        // Goes over view kinds 1 to 7. Along the way it checks that each kind's menu and tool bar
        // agree, shown or hidden together.
        std::vector<TViewKind> out;
        for (int k = 1; k <= 7; ++k) {
            const auto kind = static_cast<TViewKind>(k);
            EXPECT_EQ(form.viewMenu(kind)->isVisible(), !form.viewToolBar(kind)->isHidden());
            if (form.viewMenu(kind)->isVisible()) {
                out.push_back(kind);
            }
        }
        return out;
    }
};

TEST_F(MainFormTest, OpensCentredAsLargeAsItsPagesAsk) {
    ASSERT_TRUE(linked);
    // No size remembered: 840 x 665 at least, as large as the pages ask at the font, and
    // no larger than the screen, centred on it.
    const QRect screen = form.screen()->availableGeometry();
    // On a screen smaller than 840 x 665, the least size shrinks to the screen's size.
    const QSize least = QSize(840, 665).boundedTo(screen.size());
    EXPECT_GE(form.width(), least.width());
    EXPECT_GE(form.height(), least.height());
    EXPECT_LE(form.width(), screen.width());
    EXPECT_LE(form.height(), screen.height());
    // Halving with integer division makes centres such as 510 and 511 compare equal, both becoming
    // 255.
    EXPECT_EQ(form.geometry().center().x() / 2, screen.center().x() / 2);
    EXPECT_EQ(form.geometry().center().y() / 2, screen.center().y() / 2);
    // No rights have been built yet, so no view is shown and no page is current.
    EXPECT_TRUE(shownViews().empty());
    EXPECT_EQ(form.currentPage(), TaskPage::None);
}

TEST_F(MainFormTest, TreeFollowsTheRightsAndOpensTheFirstPage) {
    struct Case {
        std::initializer_list<int> flags;
        TaskPage first;
        std::vector<TViewKind> views;
    };
    // Each case gives the rights, the page expected to open first, and the views left shown. For
    // example, rights {7, 12, 15} open no page.
    const Case cases[] = {
        {{0, 10}, TaskPage::ChannelList, {TViewKind::ChannelList}},
        {{10}, TaskPage::ServerSettings, {}},
        {{4}, TaskPage::OwnUser, {}},
        {{11, 13}, TaskPage::EventLog, {TViewKind::EventLog}},
        {{7, 12, 15}, TaskPage::None, {}},
    };
    for (const Case& c : cases) {
        // The views the previous case showed are hidden first, so shownViews reflects only this
        // build.
        form.hideViews();
        form.BuildTaskTree(flags(c.flags));
        QStringList expected;
        // The expected texts come from the same tree model built on the same rights. This checks
        // only that the widget copies the model and picks the right page.
        for (const TaskNode& n : buildTaskTree(flags(c.flags))) {
            expected << n.text;
        }
        EXPECT_EQ(treeTexts(), expected);
        EXPECT_EQ(form.currentPage(), c.first) << expected.join('|').toStdString();
        EXPECT_EQ(shownViews(), c.views) << expected.join('|').toStdString();
    }
}

TEST_F(MainFormTest, HeadersAndBlankNodesOpenNothing) {
    form.BuildTaskTree(flags({0, 10}));
    QTreeWidget* tree = form.taskTree();
    // Rights 0 and 10 give five rows: a header at 0, a blank row at 2 and the "-Сервер" header at
    // 3.
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    EXPECT_FALSE(tree->topLevelItem(0)->flags() & Qt::ItemIsSelectable);  // "-Автосекретарь"
    EXPECT_FALSE(tree->topLevelItem(2)->flags() & Qt::ItemIsSelectable);  // blank
    // Clicking a header leaves the channel list current.
    form.TaskTreeClick(tree->topLevelItem(3));                            // "-Сервер"
    EXPECT_EQ(form.currentPage(), TaskPage::ChannelList);
    form.TaskTreeClick(tree->topLevelItem(4));
    EXPECT_EQ(form.currentPage(), TaskPage::ServerSettings);
    EXPECT_TRUE(shownViews().empty()) << "the settings page has no menu and no tool bar";
    // A change to the channel list must not pull the window back from the page it shows.
    form.channelsChanged();  // the channel list changed while another page is shown
    EXPECT_EQ(form.currentPage(), TaskPage::ServerSettings);
}

TEST_F(MainFormTest, ClosingKeepsThePlaceOfTheWindow) {
    form.show();
    form.resize(900, 700);
    // Closing writes the window size and the report's time cell to the settings. A second form on
    // the same settings opens at the stored 900 x 700.
    form.close();
    EXPECT_EQ(settings.value("Last_Width").toInt(), 900);
    EXPECT_EQ(settings.value("Last_Height").toInt(), 700);
    EXPECT_TRUE(settings.contains("ReportTimeCell"));
    TMainForm again(settings, store, false);
    EXPECT_EQ(again.size(), QSize(900, 700));
}

// Settings the console cannot read (a FIFO under their name, which their reading never waits
// on) are said when its window first shows.
TEST(MainFormStart, SettingsItCannotReadAreSaidWhenTheWindowFirstShows) {
    QTemporaryDir dir;
    const QString path = dir.filePath("porterly.ini");
    // A FIFO under the settings' name. readsWithoutWaiting yields the settings only if building
    // them never blocked on the FIFO.
    ASSERT_TRUE(makeFifo(path));
    const auto read =
        readsWithoutWaiting(path, [&] { return std::make_shared<IniSettings>(path); });
    ASSERT_TRUE(read) << "reading the settings waited on the FIFO";
    NoStore store;
    TMainForm form(**read, store, false);
    QStringList boxes;
    // Acts as the user: every 20 ms it records and accepts any visible box.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QMessageBox* box = visibleBox()) {
            boxes << widgets::testing::shownText(box);
            box->accept();
        }
    });
    user.start(20);
    form.show();
    // Waits in nested event loops of 20 ms each, at most 250 times (about 5 s), until the first
    // box has been seen. The form's deferred showing can run only while an event loop runs.
    for (int i = 0; i < 250 && boxes.isEmpty(); ++i) {
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // The expected text has its \r turned into \n, matching how the box's shown text comes back.
    EXPECT_EQ(boxes.join('|').toStdString(),
              settingsNotReadText(path, "Это не обычный файл, а канал (FIFO)")
                  .replace('\r', '\n')
                  .toStdString());
}

TEST_F(MainFormTest, Pictures) {
    // Rights that fill the tree for the pictures. Row 4 is then clicked to picture the event log
    // page.
    form.BuildTaskTree(flags({0, 8, 16, 11, 13, 2, 5, 10}));
    form.setCaption(QStringLiteral("Автосекретарь 1.0 [TULPO]"));
    form.show();
    save(form, "main_window");
    form.TaskTreeClick(form.taskTree()->topLevelItem(4));
    save(form, "main_window_event_log");
}

TEST_F(MainFormTest, SoundEditorStartsBesideTheConsoleOrSaysWhyNot) {
    ASSERT_NE(form.audioEditorLink(), nullptr);
    // The sound editor is looked for under the name "sonalet" in the test program's own directory.
    EXPECT_EQ(form.audioEditorLink()->program(),
              QDir(QCoreApplication::applicationDirPath()).filePath("sonalet"));
    QAction* item = nullptr;
    // Finds the menu action by its visible text. If several match, the last one wins.
    for (QAction* a : form.findChildren<QAction*>()) {
        if (a->text() == QStringLiteral("Звуковой редактор")) {
            item = a;
        }
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F7));
    // No editor beside this test program: the start fails with the system's reason.
    QString text;
    // trigger() blocks in the error box's own loop. This one-shot fires inside that loop, reads
    // the text and accepts the box, so trigger returns.
    QTimer::singleShot(50, [&] {
        if (QMessageBox* box = visibleBox()) {
            text = box->text();
            box->accept();
        }
    });
    item->trigger();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка запуска Звукового Редактора!")))
        << text.toStdString();
}

TEST_F(MainFormTest, TreeIconsShareOneSizeAndTheTreeHoldsItsLongestLabel) {
    // Runs at 9 and 14 points. The tree is rebuilt after each font change, so icon size and widths
    // are worked out at that font.
    for (const int points : {9, 14}) {
        QFont font = form.taskTree()->font();
        font.setPointSize(points);
        form.taskTree()->setFont(font);
        form.BuildTaskTree(flags({0, 8, 16, 11, 13, 2, 5, 10}));
        form.show();
        QTreeWidget* tree = form.taskTree();
        int longest = 0;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            longest = std::max(longest, tree->fontMetrics().horizontalAdvance(item->text(0)));
            if (!item->icon(0).isNull()) {
                // Every icon present must carry exactly one size, 20 x 20.
                EXPECT_EQ(item->icon(0).availableSizes(), QList<QSize>({QSize(20, 20)}))
                    << item->text(0).toStdString();
            }
        }
        // The viewport must hold the widest label plus one icon's width.
        EXPECT_GE(tree->viewport()->width(), longest + tree->iconSize().width()) << points;
        const QRect first = tree->visualItemRect(tree->topLevelItem(1));
        const QRect last = tree->visualItemRect(tree->topLevelItem(tree->topLevelItemCount() - 1));
        // Row 1 and the last row must start at the same x.
        EXPECT_EQ(first.left(), last.left());
        if (points == 14) {
            save(form, "main_window_large_font");
        }
    }
}

// Names and the service's texts that look like markup are shown as typed: in the message
// boxes and questions, in the status bar and in the about box's version of the service.
TEST_F(MainFormTest, NamesAndServiceTextsAreShownAsTyped) {
    using widgets::testing::shownText;
    // The status text is the first QLabel found in the status bar.
    auto* status = form.statusBar()->findChild<QLabel*>();
    ASSERT_TRUE(status);
    TformAbout about;
    for (const QString& name : widgets::testing::kMarkupNames) {
        SCOPED_TRACE(name.toStdString());
        QString shown;
        // Arms a one-shot that, 20 ms later, stores the visible box's shown text in `shown`, saves
        // it as `picture` when that is not empty, and rejects the box. It must be armed before the
        // call that opens the box, because that call blocks until the box closes.
        const auto readNextBox = [&](const QString& picture = QString()) {
            QTimer::singleShot(20, [&, picture] {
                QMessageBox* box = visibleBox();
                ASSERT_TRUE(box);
                shown = shownText(box);
                if (!picture.isEmpty()) {
                    save(*box, picture);
                }
                box->reject();
            });
        };
        const QString notice =
            QStringLiteral("Ошибка выполнения алгоритма на канале \"%1\":\r%1").arg(name);
        // Only the first markup name gets a picture.
        readNextBox(name == widgets::testing::kMarkupNames[0]
                        ? QStringLiteral("message_box_markup_name")
                        : QString());
        form.session().myMessageBox(notice, static_cast<int>(MsgType::Error));
        // The box is compared with ui::screenText of the notice rather than the raw notice. The
        // notice holds a \r, while the markup in the name must come through as typed.
        EXPECT_EQ(shown, ui::screenText(notice));
        readNextBox();
        // The question's text is the name itself; the rejected answer is not checked.
        ui::askYesNo(&form, QStringLiteral("Удаление"), name, false);
        EXPECT_EQ(shown, name);

        form.session().showStatus(name);
        EXPECT_EQ(shownText(status), name);
        // The name stands in as the service's version, after the fixed prefix.
        about.load(name);
        EXPECT_EQ(shownText(about.findChild<QLabel*>("labSerVer")),
                  QStringLiteral("Сервер, версия ") + name);
    }
}

// The owner is only 200 x 100, narrower than the text, so a box sized from its owner would wrap
// the line.
TEST(Dialogs, ShortMessagesStayOnOneLine) {
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    const QString text = QStringLiteral("Номер порта должен быть в диапазоне 1001 - 65535!");
    bool seen = false;
    QTimer::singleShot(50, [&] {
        QMessageBox* box = visibleBox();
        ASSERT_TRUE(box);
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_TRUE(label);
        // A label less than two font lines high holds one line.
        EXPECT_LT(label->height(), 2 * label->fontMetrics().height()) << "one line";
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text));
        save(*box, "message_box_port_range");
        seen = true;
        box->accept();
    });
    ui::showMessage(&owner, text, MsgType::Warning);
    EXPECT_TRUE(seen);
}

// Ctrl+C pressed on a window.
void pressCopy(QWidget* w) {
    // Sent synchronously to `w`, so the copy has happened when the call returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(w, &press);
}

// A name too wide for the box wraps on screen, and the box's text copied with Ctrl+C is the
// message as written: a path copied from it opens.
TEST(Dialogs, ABoxWrapsALongNameButCopiesItAsWritten) {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    // A path with no spaces and wider than the box, so it can wrap only at chances the box adds.
    const QString path = QStringLiteral(
        "/home/ivanov/.porterly/Import/Prodazhi~1a2b3/"
        "privetstvie_v_nerabochee_vremya_variant_dlya_prazdnikov_i_vyhodnyh_dney_"
        "dlya_otdela_prodazh_i_obsluzhivaniya_klientov.wav");
    bool wrapped = false;
    QString copied;
    QTimer::singleShot(50, [&] {
        QMessageBox* box = visibleBox();
        ASSERT_TRUE(box);
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_TRUE(label);
        // Wrapping counts only if the label's text carries zero-width spaces (U+200B) and the
        // label is narrower than the path.
        wrapped = label->text().contains(QChar(0x200B)) &&
                  label->width() < label->fontMetrics().horizontalAdvance(path);
        // Cleared first, so a text left on the clipboard by an earlier test cannot pass.
        QApplication::clipboard()->clear();
        pressCopy(box);
        copied = QApplication::clipboard()->text();
        box->accept();
    });
    ui::showMessage(&owner, QStringLiteral("Ошибка открытия файла!\r") + path, MsgType::Error);
    EXPECT_TRUE(wrapped) << "the path wraps inside the box";
    // The copy holds the title line, then the message with its \r as a line break, and the path
    // followed by a line break.
    EXPECT_TRUE(copied.contains(QStringLiteral("Ошибка!\n")) &&
                copied.contains(QStringLiteral("\nОшибка открытия файла!\n") + path + '\n'))
        << copied.toStdString();
    // The zero-width spaces used for wrapping must not reach the clipboard.
    EXPECT_FALSE(copied.contains(QChar(0x200B)));

    // Where the style lets the text be selected, a wrapped one is not: a selection would
    // carry the wrapping chances; Ctrl+C still copies all of it.
    widgets::FittedMessageBox selectable(QMessageBox::Critical, QStringLiteral("Ошибка!"), path,
                                         QMessageBox::Ok, &owner);
    // Asks for mouse selection on a box whose long path wraps. The label must end up not
    // selectable.
    selectable.setTextInteractionFlags(Qt::TextSelectableByMouse);
    selectable.show();
    auto* label = selectable.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    pressCopy(&selectable);
    EXPECT_TRUE(QApplication::clipboard()->text().contains('\n' + path + '\n'));
    // A short text stays selectable as the style has it.
    widgets::FittedMessageBox plain(QMessageBox::Critical, QStringLiteral("Ошибка!"),
                                    QStringLiteral("Неверный пароль."), QMessageBox::Ok, &owner);
    // A short text has nothing to wrap, so the selection flag it is given stays.
    plain.setTextInteractionFlags(Qt::TextSelectableByMouse);
    plain.show();
    EXPECT_TRUE(plain.findChild<QLabel*>("qt_msgbox_label")->textInteractionFlags() &
                Qt::TextSelectableByMouse);
}

TEST(Dialogs, LoginDialogComesBackInFrontAfterAMessage) {
    QTemporaryDir dir;
    IniSettings settings(dir.filePath("porterly.ini"));
    NoStore store;
    TMainForm form(settings, store, false);
    form.show();
    // Nothing listens on the port: the connection fails, a message box says so
    // and the login dialog is shown again, where the user cancels.
    QTcpServer probe;
    // Listening on port 0 of localhost picks a free port. Closing the server right away leaves
    // nothing listening on that port.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString freePort = QString::number(probe.serverPort());
    probe.close();
    int shown = 0;
    bool frontAfterBox = false;
    bool boxSeen = false;
    int waitedForFront = 0;
    QTimer user;
    // One step per 20 ms tick. A box is accepted first. Ticks while the dialog is hidden do
    // nothing. After the box, each tick checks whether the dialog is the active window, and
    // cancels once it is or after 100 ticks (about 2 s). Before any box, only the first showing is
    // filled in and confirmed.
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QMessageBox* box = visibleBox()) {
            boxSeen = true;
            box->accept();
            return;
        }
        TAuthorizeForm* dlg = form.authorizeForm();
        if (!dlg->isVisible()) {
            return;
        }
        if (boxSeen) {
            // Activation follows the showing a moment later; give it up to two seconds.
            frontAfterBox = QApplication::activeWindow() == dlg && dlg->isActiveWindow();
            if (frontAfterBox || ++waitedForFront > 100) {
                dlg->findChild<QPushButton*>("btnCancel")->click();
            }
            return;
        }
        // shown++ == 0 holds on the first tick only, so the details are typed and OK clicked just
        // once.
        if (shown++ == 0) {
            dlg->editLogin()->setText("tulpo");
            dlg->editPassword()->setText("tulpo");
            dlg->findChild<QLineEdit*>("edPort")->setText(freePort);
            dlg->findChild<QPushButton*>("btnOK")->click();
        }
    });
    user.start(20);
    // Cancelling the shown-again dialog makes the login return false.
    EXPECT_FALSE(form.session().loginToServer());
    user.stop();
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(frontAfterBox);
}

TEST(Dialogs, LoginDialogFirstUseAndLater) {
    // An empty tester: these tests never press the connection test button.
    TAuthorizeForm dlg({});
    LoginDialogValues first;
    first.port = 21234;
    first.host = "127.0.0.1";
    // With firstUse left at its default, the dialog comes up expanded with the first radio button
    // checked and the address field disabled.
    dlg.load(first);
    EXPECT_TRUE(dlg.expanded());
    EXPECT_TRUE(dlg.findChild<QRadioButton*>() && dlg.findChild<QRadioButton*>()->isChecked());
    EXPECT_EQ(dlg.findChild<QLineEdit*>("edPort")->text(), QStringLiteral("21234"));
    EXPECT_FALSE(dlg.findChild<QLineEdit*>("edAddress")->isEnabled());
    EXPECT_EQ(dlg.editLogin()->maxLength(), 20);
    EXPECT_EQ(dlg.editPassword()->echoMode(), QLineEdit::Password);
    save(dlg, "login_dialog_first_use");

    LoginDialogValues later;
    later.firstUse = false;
    later.login = "IVANOV";
    later.host = "10.1.2.3";
    later.port = 4000;
    later.canRemember = false;
    // For a later use, the dialog comes up collapsed with the address enabled and filled in.
    // "Remember" is disabled because canRemember is false.
    dlg.load(later);
    EXPECT_FALSE(dlg.expanded());
    EXPECT_EQ(dlg.findChild<QLineEdit*>("edAddress")->text(), QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(dlg.findChild<QLineEdit*>("edAddress")->isEnabled());
    EXPECT_FALSE(dlg.findChild<QCheckBox*>("cbRemember")->isEnabled());
    save(dlg, "login_dialog");
}

TEST(Dialogs, LoginDialogRefusesOkUntilTheChecksPass) {
    TAuthorizeForm dlg({});
    LoginDialogValues v;
    v.firstUse = false;
    v.host = "127.0.0.1";
    // One below the lowest port the check allows.
    v.port = 1000;
    v.login = "ivanov";
    QStringList boxes;
    int step = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QMessageBox* box = visibleBox()) {
            boxes << box->windowTitle() + ": " + box->text();
            box->accept();
            return;
        }
        if (!dlg.isVisible()) {
            return;
        }
        // Clicked from the event loop: the box it may open runs its own loop, in
        // which this timer must fire again.
        auto* btn = dlg.findChild<QPushButton*>("btnOK");
        const auto ok = [btn] {
            QMetaObject::invokeMethod(btn, &QPushButton::click, Qt::QueuedConnection);
        };
        // The step advances only on ticks where the dialog is shown and no box is up. Once step
        // 2's OK passes every check, Execute returns and later ticks find nothing to do.
        switch (step++) {
            case 0:  // no password yet
                ok();
                break;
            case 1:  // port 1000 is out of range
                dlg.editPassword()->setText("secret");
                ok();
                break;
            case 2:
                dlg.findChild<QLineEdit*>("edPort")->setText("1001");
                ok();
                break;
            default:
                break;
        }
    });
    user.start(10);
    EXPECT_TRUE(dlg.Execute(v));
    user.stop();
    // Exactly two warnings, in the order of the failed checks, each as title: text.
    EXPECT_EQ(boxes, QStringList({QStringLiteral("Внимание!: Введите пароль!"),
                                  QStringLiteral("Внимание!: Номер порта должен быть в диапазоне "
                                                 "1001 - 65535!")}));
    // Execute wrote the dialog's values back: the login and host as loaded, the password typed and
    // the corrected port.
    EXPECT_EQ(v.login, QStringLiteral("ivanov"));
    EXPECT_EQ(v.password, QStringLiteral("secret"));
    EXPECT_EQ(v.port, 1001);
    EXPECT_EQ(v.host, QStringLiteral("127.0.0.1"));
}

TEST(Dialogs, OptionsShowWholeSeconds) {
    TformOptions dlg;
    // load takes milliseconds and the spin box shows seconds. 10000 ms shows as 10, and 450000 ms
    // (450 s) shows as 300.
    dlg.load(10000);
    EXPECT_EQ(dlg.udTimeOut()->value(), 10);
    dlg.load(450000);
    EXPECT_EQ(dlg.udTimeOut()->value(), 300);
    dlg.load(10000);
    save(dlg, "options_dialog");

    // "OK" with 25 seconds gives 25000 ms; "Отмена" gives the input back.
    QTimer::singleShot(0, [&] {
        dlg.udTimeOut()->setValue(25);
        dlg.findChild<QPushButton*>("btnOK")->click();
    });
    // 25 seconds times 1000 gives 25000 ms.
    EXPECT_EQ(dlg.Execute(10000), 25000u);
    QTimer::singleShot(0, [&] {
        dlg.udTimeOut()->setValue(25);
        dlg.findChild<QPushButton*>("btnCancel")->click();
    });
    // Cancel ignores the 25 typed and hands back the input 10000 unchanged.
    EXPECT_EQ(dlg.Execute(10000), 10000u);
}

TEST(Dialogs, AboutAndErrorReport) {
    TformAbout about;
    about.load("1.0.0.0");
    EXPECT_EQ(about.findChild<QLabel*>("labSerVer")->text(),
              QStringLiteral("Сервер, версия 1.0.0.0"));
    EXPECT_TRUE(
        about.findChild<QLabel*>("labVer")->text().startsWith(QStringLiteral("Клиент, версия ")));
    // One size, 360 pixels wide at least, as large as its texts are in the font.
    about.layout()->activate();
    EXPECT_GE(about.width(), 360);
    // Equal minimum and maximum size mean the box cannot be resized.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.size(), about.sizeHint());
    save(about, "about_box");

    // The report folder is the temporary directory. load only fills the dialog, so it is pictured
    // without exec.
    TformException report(QDir::tempPath());
    report.load(QStringLiteral("Недостаточно памяти для выполнения операции."),
                "std::bad_alloc: std::bad_alloc\r\n\r\nframe 1\r\nframe 2");
    save(report, "error_report");
}

TEST(Dialogs, HintWindow) {
    // The static HintStyle is set before the hint window is built.
    TMyHintWindow::HintStyle = 1;
    TMyHintWindow hint;
    // The hint is placed at a point with a negative y.
    hint.ActivateHint(QPoint(8, -10), QStringLiteral("Запустить программу на канале"));
    save(hint, "hint_window");
}

}  // namespace
