#include "text_export.h"

#include <QDir>

#include "text/cp1251.h"

namespace {
constexpr qsizetype kFlushAt = 1 << 16;
}

TextExport::TextExport(const QString& path) : path_(path), file_(path) {}

bool TextExport::open() {
    if (!file_.open(QIODevice::WriteOnly)) {
        fail(
            QStringLiteral("Не удалось создать файл \"%1\".").arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    return true;
}

void TextExport::line(const QString& text) {
    buffer_ += cp1251::encode(text);
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushAt) {
        file_.write(buffer_);
        buffer_.clear();
    }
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
    if (!error_.isEmpty()) {
        file_.cancelWriting();
        return false;
    }
    if (!buffer_.isEmpty()) {
        file_.write(buffer_);
        buffer_.clear();
    }
    if (!file_.commit()) {
        fail(QStringLiteral("Ошибка записи в файл \"%1\". Файл не сохранен.")
                 .arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    return true;
}

QString TextExport::cell(const QString& value) {
    if (!value.contains(QLatin1Char('|'))) {
        return value;
    }
    QString v = value;
    v.replace(QLatin1Char('|'), QChar(0x00A6));
    return v;
}

void TextExport::fail(const QString& text) {
    if (error_.isEmpty()) {
        error_ = text;
    }
}
