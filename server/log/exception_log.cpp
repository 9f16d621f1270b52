/*
 * Logs an exception that escapes an event handler as an "Exception" entry with its message and the
 * call stack, and lets the event loop go on.
 */
#include "log/exception_log.h"

#include <execinfo.h>

#include <cstdlib>

#include "log/service_log.h"

QString currentStackText() {
    void* frames[64];
    const int n = backtrace(frames, 64);
    char** names = backtrace_symbols(frames, n);
    QString text;
    // Starts at 1 so the frame of currentStackText itself is left out; each line is the frame
    // address as 16 hex digits, then the symbol text when backtrace_symbols gave any.
    for (int i = 1; i < n; ++i) {
        text += QStringLiteral("[%1] ").arg(reinterpret_cast<quintptr>(frames[i]), 16, 16,
                                            QLatin1Char('0'));
        text += names ? QString::fromLocal8Bit(names[i]) : QString();
        text += QStringLiteral("\r\n");
    }
    std::free(names);
    return text;
}

void ApplicationException(const QString& message) {
    const QString crlf = QStringLiteral("\r\n");
    WriteLogMsg(QStringLiteral("Exception"), QString(), QString(),
                crlf + message + crlf + crlf + currentStackText());
}

bool ServiceApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QCoreApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ApplicationException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ApplicationException(QStringLiteral("неизвестное исключение"));
    }
    return false;
}
