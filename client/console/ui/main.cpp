// porterly: the management console of the automatic telephone attendant.

#include <execinfo.h>

#include <QApplication>
#include <exception>

#include "console_application.h"
#include "error_report.h"
#include "exception_form.h"
#include "files/file_size_signal.h"
#include "keychain_store.h"
#include "log_file.h"
#include "main_form.h"
#include "settings/ini_settings.h"
#include "time/clock.h"

namespace {

// The call stack at the handler, one frame a line.
QString stackLines() {
    void* frames[64];
    const int n = backtrace(frames, 64);
    char** names = backtrace_symbols(frames, n);
    QString out;
    for (int i = 0; i < n && names; ++i) {
        out += QString::fromLocal8Bit(names[i]) + QStringLiteral("\r\n");
    }
    free(names);
    return out;
}

// Every exception that no other code caught ends here: logged and reported.
class ConsoleApplication : public QApplication {
public:
    using QApplication::QApplication;
    TformException* report = nullptr;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            handle(errorreport::describe(e));
        } catch (...) {
            handle(errorreport::describeUnknown());
        }
        return false;
    }

private:
    // The user sees the kind in words; the log and the report's details carry the
    // type's own name and the stack.
    void handle(const errorreport::ExceptionText& e) {
        const QString details = e.technical + QStringLiteral("\r\n\r\n") + stackLines();
        LogFile::instance().write(errorreport::logText(appClock().now(), e.message, details));
        if (report) {
            report->ShowError(e.message, details);
        }
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    files::ignoreFileSizeSignal();
    ConsoleApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Porterly Velmor"));
    QApplication::setApplicationName(QStringLiteral("porterly"));
    prepareConsoleApplication(app);

    // The console's settings: the user's configuration folder, "Porterly Velmor.ini".
    IniSettings settings(consoleSettingsPath());
    KeychainStore passwords;
    TMainForm main(settings, passwords);
    app.report = main.exceptionForm();
    main.show();
    return app.exec();
}
