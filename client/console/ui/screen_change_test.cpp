// The console on a screen that shrinks while it runs, as when a laptop leaves its large monitor
// or a remote desktop is made smaller: Xorg's dummy driver at 1280x800, made 840x665 through
// RandR while the user's dialog is open, under a window manager (a program for each: openbox
// and icewm; openbox leaves the windows as they were, icewm moves them to the corner). The
// dialog and the main window lie inside the smaller screen with their frames, and the main
// window stays inside as the user goes on to another page. Pictures of the screen go to
// build/screens/screen_change_*.png.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTableView>
#include <string>

#include "console_application.h"
#include "console_fixture.h"
#include "filled_site.h"
#include "widgets/layout_case_test_util.h"
#include "widgets/x_display_test_util.h"

namespace {

using widgets::testing::WindowManager;

const WindowManager kManagers[] = {WindowManager::Openbox, WindowManager::Icewm};

const QSize kLarge(1280, 800);
const QSize kSmall(840, 665);

class ScreenChange : public ::testing::TestWithParam<WindowManager> {
protected:
    // Once the manager has done with `w`, its frame (and a dialog's OK and Отмена) is inside
    // the screen; a picture of the screen as `what`.
    void look(QWidget* w, const QString& what) {
        const std::string where = what.toStdString();
        EXPECT_TRUE(widgets::testing::waitForManager(*w))
            << where << ": the window manager never settled";
        const auto faults = widgets::testing::frameFaults(*w);
        EXPECT_TRUE(faults.empty()) << where << ":\n" << widgets::testing::faultText(faults);
        QDir().mkpath(QStringLiteral(SCREENS_DIR));
        widgets::testing::screenPicture().save(
            QDir(QStringLiteral(SCREENS_DIR))
                .filePath(QStringLiteral("screen_change_%1_%2.png")
                              .arg(what, widgets::testing::managerName(GetParam()))));
    }

    // Until the screen is `size` and Qt has the room the manager leaves on it.
    static bool screenBecomes(QSize size) {
        return guitest::waitUntil([size] {
            const QScreen* screen = QGuiApplication::primaryScreen();
            return screen->geometry().size() == size &&
                   screen->availableGeometry() == widgets::testing::workArea() &&
                   size.width() >= screen->availableGeometry().width();
        });
    }
};

TEST_P(ScreenChange, WindowsFollowAScreenThatShrinks) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "Xorg with the dummy driver runs here only as root (as in CI)";
    }
    widgets::testing::XDisplay display(kLarge, GetParam(), widgets::testing::ScreenSize::Changing);
    ASSERT_TRUE(display.ready()) << display.error().toStdString();
    display.useForApplication();
    static int argc = 1;
    static char name[] = "porterly-screen-change-test";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    prepareConsoleApplication(app);  // as porterly does
    ASSERT_TRUE(screenBecomes(kLarge));

    guitest::ConsoleFixture fx(guitest::siteSettings());
    guitest::fillSite(fx.service());
    TMainForm& form = fx.form();
    ASSERT_TRUE(fx.logIn());
    look(&form, QStringLiteral("large"));
    ASSERT_GT(form.frameGeometry().width(), kSmall.width())
        << "the window fits the smaller screen already: nothing is tried";

    // The user's dialog is open as the screen shrinks.
    ASSERT_TRUE(fx.clickTreeNode(QStringLiteral("Пользователи")));
    auto* users = form.page(TaskPage::Users)->findChild<QTableView*>();
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(guitest::waitUntil([&] { return users->model()->rowCount() > 1; }));
    users->setCurrentIndex(users->model()->index(users->model()->rowCount() - 1, 0));
    bool shrunk = false;
    fx.user().add([&](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || dialog->objectName() != QStringLiteral("formUser")) {
            return false;
        }
        look(dialog, QStringLiteral("dialog_large"));
        shrunk = display.resize(kSmall);
        EXPECT_TRUE(shrunk) << display.error().toStdString();
        EXPECT_TRUE(screenBecomes(kSmall)) << "the screen never became 840x665";
        look(dialog, QStringLiteral("dialog_small"));
        look(&form, QStringLiteral("small_under_dialog"));
        dialog->reject();
        return true;
    });
    for (QAction* a : form.viewMenuGroup(TViewKind::Users)->actions()) {
        if (a->text() == QStringLiteral("Свойства...")) {
            a->trigger();
        }
    }
    ASSERT_TRUE(shrunk);
    look(&form, QStringLiteral("small"));

    // Another page, on the smaller screen.
    ASSERT_TRUE(fx.clickTreeNode(QStringLiteral("Отчеты")));
    ASSERT_TRUE(guitest::waitUntil([] { return !QApplication::activeModalWidget(); }));
    look(&form, QStringLiteral("small_page"));
}

std::string managerName(const ::testing::TestParamInfo<WindowManager>& manager) {
    return widgets::testing::managerName(manager.param).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Managers, ScreenChange,
                         ::testing::Values(kManagers[SCREEN_CHANGE_MANAGER]), managerName);

}  // namespace
