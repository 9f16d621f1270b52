#pragma once
// What the console's GUI tests share: the real service on loopback with the
// simulated recorder, a main window logged in to it, a user played by a timer
// that answers message boxes and dialogs, and pictures of windows for review.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "harness/server_thread.h"
#include "main_form.h"
#include "password_store.h"

class QMessageBox;

namespace guitest {

// Creates the QApplication that widgets need, once (offscreen unless told otherwise).
bool ensureGuiApplication();
// Runs the event loop until `done` holds or `timeoutMs` has passed; the result of `done`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for `ms`.
void pump(int ms);
// Saves a picture of `w` as build/screens/<name>.png, once its pending layouts are done.
void saveScreen(QWidget* w, const QString& name);

// A password store that keeps nothing.
struct NoPasswordStore : PasswordStore {
    std::optional<QString> read() override { return std::nullopt; }
    bool write(const QString&) override { return false; }
    void remove() override {}
};

// Plays the user at modal windows: every 20 ms it looks at the visible top-level
// windows; a handler that returns true has dealt with the window. Message boxes
// no handler takes are noted and answered with their default button.
class ModalUser {
public:
    using Handler = std::function<bool(QWidget*)>;
    ModalUser();
    ~ModalUser();
    // Handlers are tried in the order they were added; `once` drops the handler after it acted.
    void add(Handler handler, bool once = true);
    // Answers the next message box whose text contains `part` with `button` and notes its text.
    void answerBox(const QString& part, int button);
    // Answers the next file dialog as a user does: the folder and the name of
    // `path` typed in, then the accept button; `then` runs once it has closed.
    void answerFileDialog(const QString& path, const std::function<void()>& then = {});
    // Texts of the message boxes seen so far, as each box showed it.
    const QStringList& boxes() const { return boxes_; }
    void clearBoxes() { boxes_.clear(); }

private:
    void look();
    struct Entry {
        Handler handler;
        bool once;
    };
    std::vector<Entry> handlers_;
    QStringList boxes_;
    QTimer timer_;
};

// A handler that acts on a dialog of type D once. It acts from a timer of its
// own, so that the modal user goes on answering the message boxes the act
// raises (a timer does not fire again while its own handler runs).
template <typename D, typename Act>
ModalUser::Handler onDialog(Act act) {
    auto inside = std::make_shared<bool>(false);
    return [inside, act](QWidget* w) {
        auto* d = qobject_cast<D*>(w);
        if (!d || *inside) {
            return false;
        }
        *inside = true;
        QTimer::singleShot(0, d, [inside, act, d] {
            act(d);
            *inside = false;
        });
        return true;
    };
}

// Holds the service's thread, as kill -STOP holds a service, until released (kill -CONT).
class FrozenService {
public:
    explicit FrozenService(harness::TestService& service);
    ~FrozenService();
    // The service's thread is held.
    bool holding() const { return holding_; }
    void release();

private:
    std::promise<void> promise_;
    std::shared_future<void> released_ = promise_.get_future().share();
    std::atomic<bool> holding_{false};
    bool done_ = false;
    std::thread thread_;  // last: it starts once the rest is there
};

// Opens the page of the navigation tree's node `text` as a click on it does.
bool openPage(TMainForm& form, const QString& text);

// The whole service in a temporary folder and a main window logged in to it.
class ConsoleFixture {
public:
    // `ini` and `kind` are the service's settings (harness::TestService).
    explicit ConsoleFixture(const QByteArray& ini = QByteArray(),
                            harness::TestService::Ini kind = harness::TestService::Ini::AddToBase);
    ~ConsoleFixture();

    // Fills the login dialog as a user would and waits for the tree; false on failure.
    bool logIn(const QString& login = QStringLiteral("tulpo"),
               const QString& password = QStringLiteral("tulpo"));

    // Clicks the navigation tree's node with this text; false when there is none.
    bool clickTreeNode(const QString& text);

    harness::TestService& service() { return service_; }
    TMainForm& form() { return *form_; }
    ModalUser& user() { return user_; }
    IniSettings& settings() { return *settings_; }

private:
    bool app_ = ensureGuiApplication();
    harness::TestService service_;
    QTemporaryDir dir_;
    std::unique_ptr<IniSettings> settings_;
    NoPasswordStore store_;
    std::unique_ptr<TMainForm> form_;
    ModalUser user_;
};

}  // namespace guitest
