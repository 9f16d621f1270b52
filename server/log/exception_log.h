#pragma once
// Logging of exceptions that escape event handling on the service thread.

#include <QCoreApplication>
#include <QString>
#include <exception>

// The current call stack as text, one frame a line.
QString currentStackText();

// Writes an "Exception" entry: the message and the stack.
void ApplicationException(const QString& message);

// The service's application: an exception escaping a handler is logged and the
// event loop goes on.
class ServiceApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
