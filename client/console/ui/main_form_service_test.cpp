// porterly's main window against the real service: the login dialog filled and
// confirmed as a user would, then the superuser's navigation tree.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "authorize_form.h"
#include "harness/server_thread.h"
#include "main_form.h"

namespace {

// Logs the main window in against a harness test service and checks what the superuser sees
// afterwards. NoStore gives the form a password store that never returns or keeps a password. A 20
// ms timer plays the user: it accepts any visible message box and records its text, and it fills
// and confirms the login dialog once. The test then runs the event loop until the tree has nodes,
// checks the caption, tree, open page and remembered port, and saves a screenshot.
struct NoStore : PasswordStore {
    std::optional<QString> read() override { return std::nullopt; }
    bool write(const QString&) override { return false; }
    void remove() override {}
};

TEST(MainFormWithService, SuperuserLogsInAndSeesEveryPage) {
    harness::TestService service;
    ASSERT_TRUE(service.started());
    QTemporaryDir dir;
    IniSettings settings(dir.filePath("porterly.ini"));
    NoStore store;
    TMainForm form(settings, store);

    // Plays the user: types into the login dialog, and notes any message box.
    QStringList boxes;
    bool typed = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Boxes are answered before anything else and the tick ends there, so an error shown
            // over the login dialog is dismissed before any typing, and its text becomes the
            // failure message below.
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                boxes << box->text();
                box->accept();
                return;
            }
        }
        TAuthorizeForm* dlg = form.authorizeForm();
        // `typed` stops a second fill if the dialog shows again after a failed login, so a bad
        // login runs out the wait rather than retrying.
        if (!typed && dlg->isVisible()) {
            typed = true;
            dlg->editLogin()->setText("tulpo");
            dlg->editPassword()->setText("tulpo");
            dlg->findChild<QLineEdit*>("edPort")->setText(QString::number(service.port()));
            dlg->findChild<QPushButton*>("btnOK")->click();
        }
    });
    user.start(20);
    form.show();
    // Waits in 10 ms slices, at most 300 of them, for the login to build the tree; the user timer
    // keeps firing inside these nested loops.
    for (int i = 0; i < 300 && form.taskTree()->topLevelItemCount() == 0; ++i) {
        QEventLoop l;
        QTimer::singleShot(10, &l, &QEventLoop::quit);
        l.exec();
    }
    user.stop();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Автосекретарь 1.0 [TULPO]"));
    QStringList tree;
    for (int i = 0; i < form.taskTree()->topLevelItemCount(); ++i) {
        tree << form.taskTree()->topLevelItem(i)->text(0);
    }
    EXPECT_EQ(tree, QStringList({"-Автосекретарь", "Список каналов", "Программы", "Отчеты",
                                 "Журнал событий", "Голосовая почта", "", "-Сервер", "Пользователи",
                                 "Роли", "Настройка"}));
    EXPECT_EQ(form.currentPage(), TaskPage::ChannelList);
    EXPECT_EQ(settings.value("Last_Port").toInt(), service.port());
    QDir().mkpath(SCREENS_DIR);
    form.grab().save(QDir(SCREENS_DIR).filePath("main_window_logged_in.png"));
    form.close();
}

}  // namespace
