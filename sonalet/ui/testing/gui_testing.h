#pragma once
// What the editor's window tests share: the application object, waiting for a
// condition with the event loop running, a user who answers modal windows from
// a timer, and pictures of windows for review in build/screens.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "text/qt_translations.h"
#include "widgets/on_screen.h"
#include "widgets/shown_text_test_util.h"

namespace sonalet::uitest {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "sonalet_ui_test";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: Qt's own globals may be gone at exit.
    static QApplication* instance = [] {
        auto* made = new QApplication(argc, argv);
        installQtRussian(*made);  // as sonalet does
        widgets::keepWindowsOnScreen(*made);
        return made;
    }();
    return *instance;
}

inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

inline void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Runs `f` from the event loop, after the caller returned: a click that opens
// another modal window must not run inside the timer that watches for them.
inline void later(std::function<void()> f) {
    QTimer::singleShot(0, qApp, std::move(f));
}

inline void saveScreen(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENS_DIR));
    w->grab().save(QDir(QStringLiteral(SCREENS_DIR)).filePath(name + QStringLiteral(".png")));
}

// Plays the user at modal windows: every 20 ms the active modal widget is offered
// to the handlers in order; the first that returns true has dealt with it and is
// dropped. A message box no handler takes is noted and closed with its escape or
// default button, so that no test hangs.
class ModalUser : public QObject {
public:
    using Handler = std::function<bool(QWidget*)>;
    ModalUser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(20);
    }
    void add(Handler h) { handlers_.push_back(std::move(h)); }
    // Clicks the button `button` of the next message box and notes its text.
    void answerBox(const QString& button) {
        add([this, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                return false;
            }
            boxes_ << widgets::testing::shownText(box);
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == button) {
                    later([b] { b->click(); });
                    return true;
                }
            }
            return false;
        });
    }
    const QStringList& boxes() const { return boxes_; }
    bool idle() const { return handlers_.empty(); }

private:
    void look() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            return;
        }
        if (w == seen_) {
            return;
        }
        for (size_t i = 0; i < handlers_.size(); ++i) {
            const Handler h = handlers_[i];
            if (h(w)) {
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                dealtWith(w);
                return;
            }
        }
        if (auto* box = qobject_cast<QMessageBox*>(w); box && handlers_.empty()) {
            boxes_ << widgets::testing::shownText(box);
            dealtWith(w);
            QAbstractButton* b = box->escapeButton() ? box->escapeButton() : box->defaultButton();
            later([box, b] {
                if (b) {
                    b->click();
                } else {
                    box->reject();
                }
            });
        }
    }
    // A window dealt with is left alone until it hides: a dialog made once and
    // shown again is a new one.
    void dealtWith(QWidget* w) {
        seen_ = w;
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == seen_) {
            seen_ = nullptr;
        }
        return false;
    }

    std::vector<Handler> handlers_;
    QStringList boxes_;
    QPointer<QWidget> seen_;
    QTimer timer_;
};

}  // namespace sonalet::uitest
