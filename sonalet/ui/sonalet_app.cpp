/*
 * Builds the application and the main window, then runs the event loop. A QApplication subclass
 * turns exceptions escaping event delivery into error messages. runSonalet names the application,
 * installs the Russian Qt texts, opens the console's settings file and parses the command line,
 * then hands these to the main window before showing it.
 */
#include "sonalet_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <exception>

#include "command_line.h"
#include "glyphs.h"
#include "main_form.h"
#include "message_box.h"
#include "settings/ini_settings.h"
#include "text/qt_translations.h"
#include "widgets/on_screen.h"

namespace sonalet::ui {

namespace {

// An exception that no command caught ends here, with a message, and the
// program goes on.
class SonaletApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            showMsgBox(activeWindow(), QString::fromLocal8Bit(e.what()), MsgKind::Error);
        } catch (...) {
            showMsgBox(activeWindow(), QStringLiteral("Неизвестная ошибка"), MsgKind::Error);
        }
        // Reached only after an exception: the event counts as not handled and the loop goes on.
        return false;
    }
};

}  // namespace

int runSonalet(int argc, char** argv, const AppHooks& hooks) {
    SonaletApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Porterly Velmor"));
    QApplication::setApplicationName(QStringLiteral("sonalet"));
    QApplication::setWindowIcon(glyph(QStringLiteral("record")));
    installQtRussian(app);
    widgets::keepWindowsOnScreen(app);

    // The console's settings file: the editor's values sit beside the console's.
    IniSettings settings(consoleSettingsPath());
    TformMain::Options options;
    options.settings = &settings;
    options.commandLine = link::parseCommandLine(
        app.arguments().mid(1), [](const QString& name) { return QFileInfo(name).isFile(); });
    options.chooseSave = hooks.chooseSave;
    TformMain window(std::move(options));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window is placed within a 1024 by 768 area.
    window.start(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    window.show();
    if (hooks.afterStart) {
        // A zero-delay timer runs the hook once exec has started the loop; window lives in this
        // frame until exec returns.
        QTimer::singleShot(0, &window, [&] { hooks.afterStart(window); });
    }
    return app.exec();
}

}  // namespace sonalet::ui
