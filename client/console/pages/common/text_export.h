#pragma once
// The console's text exports: lines of "|"-separated values, each value
// followed by "|", written in Windows-1251 with CRLF line ends. The file is
// written whole (files/whole_file.h): it takes its target's place only when every
// byte was written, so a failed export (a full disk included) leaves no partial file
// and an older file as it was, and says the system's reason.

#include <QString>
#include <QStringList>

#include "files/whole_file.h"

class TextExport {
public:
    explicit TextExport(const QString& path);

    // False (with error() set) when the file cannot be created or replaced.
    bool open();
    // A line as it stands.
    void line(const QString& text = QString());
    // A line of values, each followed by "|".
    void row(const QStringList& values);
    // Finishes the file: true when it is in place; otherwise error() says why
    // and nothing of this export is left on disk.
    bool commit();
    // The Russian text of the first failure, with the system's reason.
    QString error() const { return error_; }

    // A value as it goes into a row: a "|" inside it becomes "¦", so that the
    // columns never shift.
    static QString cell(const QString& value);

private:
    void fail(const QString& text);

    QString path_;
    wholefile::Writer file_;
    QString error_;
};
