// porterly: the management console of the automatic telephone attendant.

#include <execinfo.h>

#include <QApplication>
#include <QProxyStyle>
#include <exception>

#include "error_report.h"
#include "exception_form.h"
#include "files/file_size_signal.h"
#include "hint_window.h"
#include "keychain_store.h"
#include "log_file.h"
#include "main_form.h"
#include "settings/ini_settings.h"
#include "text/qt_translations.h"
#include "time/clock.h"
#include "widgets/on_screen.h"

namespace {

// Tool tips come after 200 ms and stay up to a minute.
class ConsoleStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return 200;
        }
        if (hint == SH_ToolTip_FallAsleepDelay) {
            return 60000;
        }
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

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
    QApplication::setStyle(new ConsoleStyle);
    installQtRussian(app);
    HintFilter hints;
    app.installEventFilter(&hints);
    widgets::keepWindowsOnScreen(app);

    // The console's settings: the user's configuration folder, "Porterly Velmor.ini".
    IniSettings settings(consoleSettingsPath());
    KeychainStore passwords;
    TMainForm main(settings, passwords);
    app.report = main.exceptionForm();
    main.show();
    return app.exec();
}
