#pragma once
// The report of an unexpected error: its log entry, the text the user sends to
// support, the file it is saved to and the mailto: link that offers it.

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <exception>

namespace errorreport {

// An exception as the user reads it (its kind in words) and as support reads it
// (the type's name and what it says).
struct ExceptionText {
    QString message;
    QString technical;
};
ExceptionText describe(const std::exception& e);
// What the handler knows of an exception of no standard type.
ExceptionText describeUnknown();

inline const QString kSupportAddress = QStringLiteral("support@porterly-velmor.ru");
inline const QString kSubject = QStringLiteral("Автосекретарь Velmor. Ошибка.");

// The log entry of an error that reached the program's handler.
QString logText(const QDateTime& when, const QString& message, const QString& details);

// The report's body, with the user's own description at the end.
QString body(const QDateTime& when, const QString& message, const QString& details,
             const QString& userText);

// mailto: addressed to support with the subject and body.
QUrl mailto(const QString& reportBody);

// Saves the body as a new file in `folder`, whole (files/whole_file.h): its path, or an empty
// text with `why` set and no file left behind.
QString save(const QString& folder, const QDateTime& when, const QString& reportBody, QString* why);

// What the error form shows when the report could not be saved.
QString notSavedText(const QString& folder, const QString& why);

}  // namespace errorreport
