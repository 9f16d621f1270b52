/*
 * Sets up a QApplication before its first window: a proxy style that changes only the two tool-tip
 * delays, Qt's Russian translations, an application-wide hint filter and keeping windows on their
 * screen.
 */
#include "console_application.h"

#include <QApplication>
#include <QProxyStyle>

#include "hint_window.h"
#include "text/qt_translations.h"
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

}  // namespace

HintFilter* prepareConsoleApplication(QApplication& app) {
    QApplication::setStyle(new ConsoleStyle);
    installQtRussian(app);
    // Parented to `app`, so the filter is destroyed with the application and the caller must not
    // delete the returned pointer.
    auto* hints = new HintFilter(&app);
    app.installEventFilter(hints);
    widgets::keepWindowsOnScreen(app);
    return hints;
}
