#pragma once
// The console's text exports: lines of "|"-separated values, each value
// followed by "|", written in Windows-1251 with CRLF line ends. The file is
// written beside its target and takes its place only when every byte was
// written, so a failed export leaves no partial file and an older file as it was.

#include <QSaveFile>
#include <QString>
#include <QStringList>

class TextExport {
public:
    explicit TextExport(const QString& path);

    // False (with error() set) when the file cannot be created.
    bool open();
    // A line as it stands.
    void line(const QString& text = QString());
    // A line of values, each followed by "|".
    void row(const QStringList& values);
    // Finishes the file: true when it is in place; otherwise error() says why
    // and nothing of this export is left on disk.
    bool commit();
    // The Russian text of the last failure.
    QString error() const { return error_; }

    // A value as it goes into a row: a "|" inside it becomes "¦", so that the
    // columns never shift.
    static QString cell(const QString& value);

private:
    void fail(const QString& text);

    QString path_;
    QSaveFile file_;
    QByteArray buffer_;
    QString error_;
};
