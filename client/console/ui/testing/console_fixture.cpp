/*
 * Provides the helpers the GUI tests share: an application created on demand, event-loop waits,
 * pictures of widgets, a timer that plays the user at modal windows, a thread that holds the
 * service, and a fixture that joins a temporary settings file, the test service and the main
 * window. The modal user must hold a handler for the login dialog before logIn starts the login.
 * That dialog is modal, and only the timer can answer it.
 */
#include "console_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "authorize_form.h"
#include "text/qt_translations.h"
#include "widgets/on_screen.h"
#include "widgets/shown_text_test_util.h"

namespace guitest {

// QApplication keeps references to argc and argv for its whole life, which is why they are static.
// The offscreen platform is set only when none was chosen, so a test that prepared its own display
// keeps it. The result is always true so the call can initialise the fixture's first member, which
// makes the application exist before the service and the window are built.
bool ensureGuiApplication() {
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "porterly-test";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);
        installQtRussian(*app);
        widgets::keepWindowsOnScreen(*app);  // as porterly does
    }
    return true;
}

// Checks `done` before each 5 ms turn of a nested event loop. Past `timeoutMs` it asks `done` one
// last time, so a condition met in the final turn still counts. With the default 5000 ms that is
// roughly a thousand turns.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) {
            return done();
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void saveScreen(QWidget* w, const QString& name) {
    // What a change has left to lay out and repaint (a chart's axes, a header's
    // sections) is done first; no timer runs, so no modal window is answered early.
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::sendPostedEvents();
    }
    QDir().mkpath(QStringLiteral(SCREENS_DIR));
    // grab() renders the widget itself, so the picture holds no window-manager frame.
    w->grab().save(QDir(QStringLiteral(SCREENS_DIR)).filePath(name + QStringLiteral(".png")));
}

// This 20 ms timer is what drives look(). It also fires inside the nested loops of modal dialogs
// and of waitUntil.
ModalUser::ModalUser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(20);
}

ModalUser::~ModalUser() = default;

void ModalUser::add(Handler handler, bool once) {
    handlers_.push_back({std::move(handler), once});
}

// The box is picked by a substring of its text. The int is read as a QMessageBox::StandardButton:
// it is clicked when the box has that button, so its click signals run, and otherwise it is passed
// to done() as the result code.
void ModalUser::answerBox(const QString& part, int button) {
    add([part, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->text().contains(part)) {
            return false;
        }
        if (QAbstractButton* b = box->button(static_cast<QMessageBox::StandardButton>(button))) {
            b->click();
        } else {
            box->done(button);
        }
        return true;
    });
}

void ModalUser::answerFileDialog(const QString& path, const std::function<void()>& then) {
    add([path, then](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        if (!dlg) {
            return false;
        }
        dlg->setDirectory(QFileInfo(path).absolutePath());
        dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QFileInfo(path).fileName());
        static_cast<QDialog*>(dlg)->accept();  // what its accept button does
        if (dlg->isVisible()) {
            return false;  // still reading its folder: answered again a moment later
        }
        // `then` runs only after the dialog has really closed, never on a tick that returned
        // false.
        if (then) {
            then();
        }
        return true;
    });
}

// Only visible modal top-level windows are looked at, and handlers are tried in order until one
// returns true. Every success returns, so at most one window is dealt with per tick. A modal
// window that is neither claimed nor a message box stays open for a later handler.
void ModalUser::look() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal()) {
            continue;
        }
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->handler(w)) {
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    boxes_ << widgets::testing::shownText(box);
                }
                if (it->once) {
                    // Returning right after erase means the invalidated iterator is never
                    // advanced.
                    handlers_.erase(it);
                }
                return;
            }
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxes_ << widgets::testing::shownText(box);
            if (QAbstractButton* b = box->defaultButton()) {
                b->click();
            } else {
                box->accept();
            }
            return;
        }
    }
}

// The thread blocks on the shared future inside the call the service runs, and marks holding_
// first. That call stays open until release() sets the promise.
FrozenService::FrozenService(harness::TestService& service)
    : thread_([this, &service] {
          service.call([this](SecretaryService&) {
              holding_ = true;
              released_.wait();
          });
      }) {}

// Releasing first matters: joining a thread still waiting on the future would block for ever.
FrozenService::~FrozenService() {
    release();
    thread_.join();
}

void FrozenService::release() {
    // done_ lets release be called twice, because setting a promise's value a second time throws
    // std::future_error.
    if (!std::exchange(done_, true)) {
        promise_.set_value();
    }
}

// Only top-level items are searched, and the first whose column-0 text matches is clicked. Nested
// nodes are never found.
bool openPage(TMainForm& form, const QString& text) {
    for (int i = 0; i < form.taskTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form.taskTree()->topLevelItem(i);
        if (item->text(0) == text) {
            form.TaskTreeClick(item);
            return true;
        }
    }
    return false;
}

// The settings file lives in this fixture's own temporary folder, and the window gets a password
// store that keeps nothing.
ConsoleFixture::ConsoleFixture(const QByteArray& ini, harness::TestService::Ini kind)
    : service_(ini, kind) {
    settings_ = std::make_unique<IniSettings>(dir_.filePath(QStringLiteral("porterly.ini")));
    form_ = std::make_unique<TMainForm>(*settings_, store_, false);
}

// The window is closed and destroyed in the destructor's body, so it goes while the modal user,
// settings, password store and service all still exist.
ConsoleFixture::~ConsoleFixture() {
    form_->close();
    form_.reset();
}

bool ConsoleFixture::clickTreeNode(const QString& text) {
    QTreeWidget* tree = form_->taskTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == text) {
            form_->TaskTreeClick(tree->topLevelItem(i));
            return true;
        }
    }
    return false;
}

bool ConsoleFixture::logIn(const QString& login, const QString& password) {
    if (!service_.started()) {
        return false;
    }
    // The port is read here so the handler copies a number rather than referring to the service.
    const quint16 port = service_.port();
    user_.add([login, password, port](QWidget* w) {
        auto* dlg = qobject_cast<TAuthorizeForm*>(w);
        if (!dlg) {
            return false;
        }
        dlg->editLogin()->setText(login);
        dlg->editPassword()->setText(password);
        dlg->findChild<QLineEdit*>(QStringLiteral("edPort"))->setText(QString::number(port));
        dlg->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return true;
    });
    form_->show();
    auto result = std::make_shared<bool>(false);
    TMainForm* form = form_.get();
    // The login is queued with a zero timer, so it runs from the event loop inside waitUntil
    // instead of blocking here. The result is shared, so the lambda still writes to live memory if
    // it finishes after waitUntil gave up.
    QTimer::singleShot(0, form, [form, result] { *result = form->session().loginToServer(); });
    // Success needs both a true login result and a tree with at least one top-level node, within
    // 10 s.
    return waitUntil([&] { return *result && form->taskTree()->topLevelItemCount() > 0; }, 10000);
}

}  // namespace guitest
