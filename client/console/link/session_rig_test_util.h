#pragma once
// A console session on a scripted service, for tests of the requests that pages
// send: the service answers as the test says, the windows are scripted.

#include <QCoreApplication>
#include <QTemporaryDir>

#include "console_session.h"
#include "fake_server_test_util.h"
#include "scripted_ui_test_util.h"

// Creates the application object that sockets need, once.
inline bool ensureCoreApplication() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "console-test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return true;
}

struct SessionRig {
    QTemporaryDir dir;
    IniSettings settings{dir.filePath("porterly.ini")};
    FakeServer server;
    ScriptedUi ui;
    MemoryStore store;
    ConsoleSession session{ui, settings, store};

    // Connects the session to the scripted service.
    bool open() { return session.link().open("127.0.0.1", server.port(), 5000); }
};
