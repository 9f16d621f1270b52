/*
 * Wraps a wholefile::Writer. After open(), line() and row() encode text to Windows-1251 with CRLF,
 * and commit() either commits the file or, when a failure was recorded, cancels it. fail() keeps
 * only the first failure's message, so the reported error is the earliest one.
 */
#include "text_export.h"

#include <QDir>

#include "text/cp1251.h"

TextExport::TextExport(const QString& path) : path_(path), file_(path) {}

bool TextExport::open() {
    if (!file_.open()) {
        // The \r inside the message puts the system's reason on its own line.
        fail(QStringLiteral("Не удалось создать файл \"%1\".\r%2")
                 .arg(QDir::toNativeSeparators(path_), file_.error()));
        return false;
    }
    return true;
}

void TextExport::line(const QString& text) {
    // A failed write is kept by the writer and said by commit().
    file_.write(cp1251::encode(text) + "\r\n");
}

void TextExport::row(const QStringList& values) {
    QString text;
    for (const QString& v : values) {
        text += cell(v);
        text += QLatin1Char('|');
    }
    line(text);
}

bool TextExport::commit() {
    // A failed open leaves error_ set, so commit() cancels and returns false without trying to
    // commit.
    if (!error_.isEmpty()) {
        file_.cancel();
        return false;
    }
    if (!file_.commit()) {
        fail(QStringLiteral("Ошибка записи в файл \"%1\". Файл не сохранен.\r%2")
                 .arg(QDir::toNativeSeparators(path_), file_.error()));
        return false;
    }
    return true;
}

QString TextExport::cell(const QString& value) {
    if (!value.contains(QLatin1Char('|'))) {
        return value;
    }
    QString v = value;
    // A bar inside a value becomes U+00A6 "¦", so "a|b" is written as "a¦b|" and adds no column.
    v.replace(QLatin1Char('|'), QChar(0x00A6));
    return v;
}

void TextExport::fail(const QString& text) {
    // Later failures do not overwrite the first message.
    if (error_.isEmpty()) {
        error_ = text;
    }
}
