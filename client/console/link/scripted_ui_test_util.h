#pragma once
// A scripted stand-in for the console's windows and an in-memory secret store,
// for tests of the session.

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "console_ui.h"
#include "password_store.h"

// Readable texts in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Records what the session asks of the windows; the login dialog answers from a script.
struct ScriptedUi : ConsoleUi {
    QStringList events;
    bool recordStatus = true;
    std::deque<std::function<bool(LoginDialogValues&)>> dialog;
    std::vector<LoginDialogValues> shown;
    // What the user does while a box is up, one step for each box in turn (a step may run
    // the event loop, as a real box does); a box without a step closes at once.
    std::deque<std::function<void()>> whileBoxUp;

    void messageBox(const QString& text, MsgType type) override {
        events << QStringLiteral("box %1: %2").arg(static_cast<int>(type)).arg(text);
        if (!whileBoxUp.empty()) {
            auto step = whileBoxUp.front();
            whileBoxUp.pop_front();
            step();
        }
    }
    bool askLogin(LoginDialogValues& v) override {
        events << "dialog";
        shown.push_back(v);
        if (dialog.empty()) {
            return false;
        }
        auto step = dialog.front();
        dialog.pop_front();
        return step(v);
    }
    void closeMain() override { events << "close"; }
    void hideViews() override { events << "hide"; }
    void rightsApplied(Reopen reopen) override {
        events << (reopen == Reopen::PageInView ? "rights, page in view again" : "rights");
    }
    void setCaption(const QString& c) override { events << "caption " + c; }
    void setStatusText(const QString& t) override {
        if (recordStatus) {
            events << "status " + t;
        }
    }
    void beep() override { events << "beep"; }
    void channelsChanged() override { events << "channels"; }
};

struct MemoryStore : PasswordStore {
    bool available = true;
    std::optional<QString> kept;
    std::optional<QString> read() override { return kept; }
    bool write(const QString& p) override {
        if (available) {
            kept = p;
        }
        return available;
    }
    void remove() override { kept.reset(); }
};
