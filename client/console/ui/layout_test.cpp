// Every window of the console, logged in to the real service, at its default size
// and at 1280x800, with the desktop's font and with a font two points larger: no
// label, button, box title, column title, tab, tool-bar command or menu drawn
// narrower than its text needs, no window past a 1280x800 screen, and switching
// pages neither resizes the main window nor moves the navigation tree. A picture
// of each goes to build/screens.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "about_form.h"
#include "authorize_form.h"
#include "catalogue_forms.h"
#include "console_fixture.h"
#include "exception_form.h"
#include "message_box.h"
#include "options_form.h"
#include "save_load_form.h"
#include "set_prg_form.h"
#include "start_plan_form.h"
#include "widgets/layout_check_test_util.h"

namespace {

using guitest::ConsoleFixture;
using widgets::testing::faultText;
using widgets::testing::FontStep;
using widgets::testing::layoutFaults;
using widgets::testing::settle;

const bool appMade = [] {
    widgets::testing::useOffscreenScreen(1280, 800);
    return guitest::ensureGuiApplication();
}();

struct WindowSize {
    int width;
    int height;
    QString name() const { return QStringLiteral("%1x%2").arg(width).arg(height); }
};

// The console's default size and the screen it is checked on.
constexpr WindowSize kSizes[] = {{840, 665}, {1280, 800}};

// The window's frame `size` large, inside the screen.
void resizeFrame(QWidget& w, WindowSize size) {
    const QSize frame = w.frameGeometry().size() - w.geometry().size();
    w.resize(size.width - frame.width(), size.height - frame.height());
    const QRect screen = w.screen()->availableGeometry();
    w.move(screen.left() + (screen.width() - size.width) / 2,
           screen.top() + (screen.height() - size.height) / 2);
    guitest::pump(20);
    settle(&w);
}

const QRect kScreen(0, 0, 1280, 800);

// The program editors inside the programs page have layout cases of their own.
bool isProgramEditor(const QWidget* w) {
    return w->inherits("menu::ui::MenuTreeEditor") || w->inherits("flowchart::ui::FlowchartEditor");
}

// The nodes of the navigation tree that open a page.
QStringList pageNodes(const TMainForm& form) {
    QStringList nodes;
    for (int i = 0; i < form.taskTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form.taskTree()->topLevelItem(i);
        if (item->flags() & Qt::ItemIsSelectable) {
            nodes << item->text(0);
        }
    }
    return nodes;
}

// The object name of the page shown.
QString panelName(const TMainForm& form) {
    const ConsolePage* page = form.page(form.currentPage());
    return page ? page->objectName() : QStringLiteral("none");
}

QString pictureName(const QString& what, int fontStep) {
    return QStringLiteral("layout_") + what + FontStep::suffix(fontStep);
}

// Checks each modal dialog and message box that comes up, saves a picture of it and
// closes it; what it found waits in `faults`.
struct DialogWatch {
    DialogWatch(guitest::ModalUser& user, int fontStep) {
        user.add(
            [this, fontStep](QWidget* w) {
                auto* dialog = qobject_cast<QDialog*>(w);
                if (!dialog) {
                    return false;
                }
                // Qt's own file and printer dialogs are closed unlooked at.
                if (w->inherits("QFileDialog") || w->inherits("QAbstractPrintDialog") ||
                    w->inherits("QPageSetupDialog")) {
                    dialog->reject();
                    return true;
                }
                const QString name = dialog->objectName().isEmpty()
                                         ? QString::fromLatin1(dialog->metaObject()->className())
                                         : dialog->objectName();
                for (const QString& f : layoutFaults(dialog)) {
                    faults << name + QStringLiteral(": ") + f;
                }
                seen << name;
                guitest::saveScreen(dialog,
                                    pictureName(name + QStringLiteral("_") + label, fontStep));
                dialog->reject();
                return true;
            },
            false);
    }
    QString label;  // what opened the dialog, for its picture's name
    QStringList seen;
    QStringList faults;
};

class ConsoleLayout : public ::testing::TestWithParam<int> {
protected:
    // Shows a dialog that is not modal, checks it, saves its picture and hides it.
    void checkShown(QDialog* dlg, const QString& name) {
        dlg->show();
        guitest::pump(20);
        settle(dlg);
        const auto faults = layoutFaults(dlg);
        EXPECT_TRUE(faults.empty()) << name.toStdString() << ":\n" << faultText(faults);
        guitest::saveScreen(dlg, pictureName(name, GetParam()));
        dlg->hide();
    }
};

TEST_P(ConsoleLayout, EveryPageShowsItsTextsWholeAtEverySize) {
    FontStep font(GetParam());
    ConsoleFixture fx;
    ASSERT_TRUE(fx.logIn());
    TMainForm& form = fx.form();
    for (const WindowSize size : kSizes) {
        resizeFrame(form, size);
        for (const QString& node : pageNodes(form)) {
            ASSERT_TRUE(fx.clickTreeNode(node));
            guitest::pump(30);
            settle(&form);
            const auto faults = layoutFaults(&form);
            EXPECT_TRUE(faults.empty())
                << node.toStdString() << " at " << size.name().toStdString() << ":\n"
                << faultText(faults);
            guitest::saveScreen(
                &form,
                pictureName(panelName(form) + QStringLiteral("_") + size.name(), GetParam()));
            // A page of tabs is looked at on each of them.
            for (QTabWidget* tabs : form.page(form.currentPage())->findChildren<QTabWidget*>()) {
                if (!tabs->isVisible()) {
                    continue;
                }
                const int shown = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    if (i == shown || !tabs->isTabEnabled(i)) {
                        continue;
                    }
                    tabs->setCurrentIndex(i);
                    guitest::pump(20);
                    settle(&form);
                    const auto tabFaults = layoutFaults(&form, kScreen, isProgramEditor);
                    EXPECT_TRUE(tabFaults.empty())
                        << node.toStdString() << ", " << tabs->tabText(i).toStdString() << " at "
                        << size.name().toStdString() << ":\n"
                        << faultText(tabFaults);
                    guitest::saveScreen(
                        &form,
                        pictureName(panelName(form) + QStringLiteral("_") + tabs->objectName() +
                                        QString::number(i) + QStringLiteral("_") + size.name(),
                                    GetParam()));
                }
                tabs->setCurrentIndex(shown);
            }
        }
    }
}

TEST_P(ConsoleLayout, SwitchingPagesKeepsTheWindowAndTheTree) {
    FontStep font(GetParam());
    ConsoleFixture fx;
    ASSERT_TRUE(fx.logIn());
    TMainForm& form = fx.form();
    const QSize size = form.size();
    const QPoint tree = form.taskTree()->mapTo(&form, QPoint());
    const QStringList nodes = pageNodes(form);
    // There and back again, so that every page follows every kind of page.
    for (const QString& node : nodes + QStringList(nodes.rbegin(), nodes.rend())) {
        ASSERT_TRUE(fx.clickTreeNode(node));
        guitest::pump(10);
        settle(&form);
        EXPECT_EQ(form.size(), size) << node.toStdString();
        EXPECT_EQ(form.taskTree()->mapTo(&form, QPoint()), tree) << node.toStdString();
    }
}

TEST_P(ConsoleLayout, DialogsOfEveryPageShowTheirTextsWhole) {
    FontStep font(GetParam());
    ConsoleFixture fx;
    ASSERT_TRUE(fx.logIn());
    TMainForm& form = fx.form();
    DialogWatch watch(fx.user(), GetParam());
    for (const QString& node : pageNodes(form)) {
        ASSERT_TRUE(fx.clickTreeNode(node));
        guitest::pump(30);
        QMenu* menu = form.viewMenuGroup(viewKindOf(form.currentPage()));
        if (!menu) {
            continue;
        }
        for (QAction* a : menu->actions()) {
            // The commands that open a dialog; the others change data.
            if (a->text().endsWith(QStringLiteral("...")) && a->isEnabled()) {
                watch.label = panelName(form);
                a->trigger();
                guitest::pump(30);
            }
        }
    }
    EXPECT_TRUE(watch.faults.isEmpty()) << watch.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(watch.seen.isEmpty());
}

TEST_P(ConsoleLayout, WindowsOfTheMainFormShowTheirTextsWhole) {
    FontStep font(GetParam());
    ConsoleFixture fx;
    // The login dialog is looked at before the fixture fills it.
    bool loginSeen = false;
    fx.user().add([&](QWidget* w) {
        if (auto* dlg = qobject_cast<TAuthorizeForm*>(w); dlg && !loginSeen) {
            loginSeen = true;
            const auto faults = layoutFaults(dlg);
            EXPECT_TRUE(faults.empty()) << faultText(faults);
            guitest::saveScreen(dlg, pictureName(QStringLiteral("authorize"), GetParam()));
        }
        return false;
    });
    ASSERT_TRUE(fx.logIn());
    EXPECT_TRUE(loginSeen);
    TMainForm& form = fx.form();
    DialogWatch watch(fx.user(), GetParam());

    form.optionsForm()->load(5000);
    checkShown(form.optionsForm(), QStringLiteral("options"));
    form.exceptionForm()->load(QStringLiteral("Нет связи с сервером автосекретаря"),
                               QStringLiteral("ServerLink::read: соединение закрыто сервером"));
    checkShown(form.exceptionForm(), QStringLiteral("exception"));

    // A long message about a file names the whole file, inside the screen.
    const QString path = QStringLiteral(
        "/home/operator/Документы/Автосекретарь/Голосовые подсказки/Отдел продаж и "
        "обслуживания клиентов/приветствие в нерабочее время (вариант для праздников).wav");
    watch.label = QStringLiteral("long_message");
    ui::showMessage(&form, QStringLiteral("Не удалось открыть звуковой файл\r") + path,
                    MsgType::Error);
    watch.label = QStringLiteral("long_line");
    ui::showMessage(&form,
                    QStringLiteral("Файл подсказки не найден или недоступен для чтения: ") + path +
                        QStringLiteral(". Проверьте путь и права доступа к папке."),
                    MsgType::Warning);
    // A file name without a space, wider than the box, wraps and reads whole.
    const QString unbroken = QStringLiteral(
        "/home/ivanov/.porterly/Import/Prodazhi~1a2b3/"
        "privetstvie_v_nerabochee_vremya_variant_dlya_prazdnikov_i_vyhodnyh_dney_"
        "dlya_otdela_prodazh_i_obsluzhivaniya_klientov.wav");
    fx.user().clearBoxes();
    watch.label = QStringLiteral("unbroken_path");
    ui::showMessage(&form, QStringLiteral("Ошибка открытия файла!\r") + unbroken, MsgType::Error);
    EXPECT_TRUE(watch.faults.isEmpty()) << watch.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(watch.seen.size(), 3);
    ASSERT_EQ(fx.user().boxes().size(), 1);
    EXPECT_EQ(fx.user().boxes().front(), QStringLiteral("Ошибка открытия файла!\n") + unbroken);
}

// The dialogs the pages open from their grids and tool bars, with names as long as
// a site gives them.
TEST_P(ConsoleLayout, DialogsOfThePagesGridsShowTheirTextsWhole) {
    FontStep font(GetParam());
    ConsoleFixture fx;
    ASSERT_TRUE(fx.logIn());
    TMainForm& form = fx.form();
    DialogWatch watch(fx.user(), GetParam());
    std::vector<TPrgRec> programs;
    for (const char* name : {"Приветствие и меню отдела продаж", "Нерабочее время (праздники)",
                             "Голосовая почта директора"}) {
        TPrgRec p;
        p.code = static_cast<int32_t>(programs.size()) + 1;
        p.name = QString::fromUtf8(name);
        p.notice = QStringLiteral("Основная программа входящих звонков");
        programs.push_back(p);
    }

    TSetPrgForm setPrg(&form);
    setPrg.load(programs, programs[1].name);
    checkShown(&setPrg, QStringLiteral("TSetPrgForm"));

    TformStartPlan plan(&form);
    TPlanRec rec;
    rec.IsOn = true;
    rec.PrgID = 1;
    rec.PrgName = programs[0].name;
    rec.Days = 0x1F;
    plan.load(rec, programs);
    checkShown(&plan, QStringLiteral("TformStartPlan"));

    watch.label = QStringLiteral("catalogue");
    TformPrg prg(&form);
    TPrgRec edited = programs[0];
    prg.Execute(edited);
    TformSubrtn subrtn(&form);
    subrtn.Execute(edited);
    watch.label = QStringLiteral("save");
    TformMySaveLoad saveLoad(&form);
    bool isProgram = true;
    QString name = programs[0].name;
    saveLoad.Execute(true, false, isProgram, name, programs, programs);
    watch.label = QStringLiteral("about");
    for (QAction* menu : form.menuBar()->actions()) {
        for (QAction* a : menu->menu() ? menu->menu()->actions() : QList<QAction*>()) {
            if (a->text() == QStringLiteral("О программе...")) {
                a->trigger();
            }
        }
    }
    guitest::pump(20);
    EXPECT_TRUE(watch.faults.isEmpty()) << watch.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(watch.seen.size(), 4) << watch.seen.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fonts, ConsoleLayout, ::testing::ValuesIn(widgets::testing::kFontSteps),
                         [](const ::testing::TestParamInfo<int>& step) {
                             return step.param == 0
                                        ? std::string("DesktopFont")
                                        : "Font" + std::to_string(step.param) + "PointsLarger";
                         });

// Before the login no page is shown, and the status bar speaks of none.
TEST(ConsoleBeforeLogin, StatusBarSaysNothingOfAPageNotShown) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("porterly.ini")), QSettings::IniFormat);
    guitest::NoPasswordStore store;
    TMainForm form(settings, store, false);
    form.show();
    guitest::pump(20);
    EXPECT_EQ(form.currentPage(), TaskPage::None);
    EXPECT_EQ(form.statusText(), QString());
    form.close();
}

// When the pages are hidden (a logout, a lost link) their news goes with them.
TEST(ConsoleAfterLogin, StatusBarForgetsTheHiddenPagesNews) {
    ConsoleFixture fx;
    ASSERT_TRUE(fx.logIn());
    TMainForm& form = fx.form();
    ASSERT_TRUE(fx.clickTreeNode(QStringLiteral("Отчеты")));
    form.setStatusText(QStringLiteral("Указанные события не зафиксированы."));
    form.hideViews();
    EXPECT_EQ(form.currentPage(), TaskPage::None);
    EXPECT_EQ(form.statusText(), QString());
}

}  // namespace
