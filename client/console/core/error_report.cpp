/*
 * Builds the texts of an unexpected-error report and stores the report. describe turns an
 * exception into wording for the user plus its type name and what() for support. logText and body
 * lay out the same time, message and details for the log and for the report the user sends, and
 * mailto wraps a body in a link with the support address and subject. save writes a body to a new
 * file named from the time, stepping to a numbered name while that name is taken.
 */
#include "error_report.h"

#include <cxxabi.h>
#include <QDir>
#include <QUrlQuery>
#include <cerrno>
#include <cstdlib>
#include <ios>
#include <memory>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "files/whole_file.h"
#include "time/tdatetime.h"

namespace errorreport {

namespace {

// Reports of one second the folder may hold; a save beyond them fails.
constexpr int kMaxReportsInASecond = 1000;

// __cxa_demangle allocates with malloc, hence free as the deleter. On a nonzero status or a null
// result, the raw name from type_info is used.
QString typeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

// The kind of `e` in words, the most specific kind first.
QString kindInWords(const std::exception& e) {
    // Derived kinds are tested before their bases. out_of_range, length_error and invalid_argument
    // derive from logic_error, so testing logic_error first would give them its generic text.
    if (dynamic_cast<const std::bad_alloc*>(&e)) {
        return QStringLiteral("Недостаточно памяти для выполнения операции.");
    }
    if (dynamic_cast<const std::out_of_range*>(&e)) {
        return QStringLiteral("Обращение за пределы допустимого диапазона.");
    }
    if (dynamic_cast<const std::length_error*>(&e)) {
        return QStringLiteral("Превышена допустимая длина данных.");
    }
    if (dynamic_cast<const std::invalid_argument*>(&e)) {
        return QStringLiteral("Недопустимое значение параметра.");
    }
    // This catches the logic_error kinds not matched above, and logic_error itself.
    if (dynamic_cast<const std::logic_error*>(&e)) {
        return QStringLiteral("Внутренняя ошибка программы.");
    }
    if (dynamic_cast<const std::overflow_error*>(&e) || dynamic_cast<const std::range_error*>(&e)) {
        return QStringLiteral("Результат вычисления вне допустимого диапазона.");
    }
    if (dynamic_cast<const std::ios_base::failure*>(&e)) {
        return QStringLiteral("Ошибка ввода-вывода.");
    }
    if (dynamic_cast<const std::bad_cast*>(&e)) {
        return QStringLiteral("Недопустимое преобразование типа.");
    }
    // This covers runtime_error itself and every type not matched above.
    return QStringLiteral("Ошибка выполнения программы.");
}

}  // namespace

ExceptionText describe(const std::exception& e) {
    // what() is converted from the local 8-bit encoding.
    return {kindInWords(e),
            typeName(typeid(e)) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what())};
}

ExceptionText describeUnknown() {
    return {QStringLiteral("Неизвестная ошибка."), QStringLiteral("исключение неизвестного типа")};
}

QString logText(const QDateTime& when, const QString& message, const QString& details) {
    // The entry starts with a line break so it begins on its own line after whatever precedes it.
    return QStringLiteral("\r\nВремя возникновения ошибки: ") + tdt::dateTime(when) +
           QStringLiteral("\r\n") + message + QStringLiteral("\r\n\r\n") + details;
}

QString body(const QDateTime& when, const QString& message, const QString& details,
             const QString& userText) {
    return QStringLiteral("Время возникновения ошибки: ") + tdt::dateTime(when) +
           QStringLiteral("\r\n") + message + QStringLiteral("\r\n\r\n") + details +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Сообщение пользователя: ") + userText;
}

QUrl mailto(const QString& reportBody) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(kSupportAddress);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("subject"), kSubject);
    // QUrlQuery encodes the body, so an '&' in it stays part of the body value.
    q.addQueryItem(QStringLiteral("body"), reportBody);
    url.setQuery(q);
    return url;
}

QString save(const QString& folder, const QDateTime& when, const QString& reportBody,
             QString* why) {
    // mkpath also succeeds when the folder already exists. `why` must point to a string; it is
    // written on every failure.
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("the folder cannot be made");
        return {};
    }
    // The name has a one-second resolution, so reports made in the same second share this base.
    const QString base =
        QStringLiteral("Porterly-error-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    // Only ever a new file: a report made in the same second (another console's, or one that
    // came between the choice of the name and the save) takes the next name.
    wholefile::Options newOnly;
    newOnly.replaceExisting = false;
    // Retrying depends on the write reporting exactly the system's text for EEXIST when the file
    // exists.
    const QString taken = qt_error_string(EEXIST);
    for (int n = 1;; ++n) {
        // n = 1 gives the bare base; later tries add -2, -3 and so on, for example ...-030405.txt,
        // then ...-030405-2.txt.
        const QString path =
            dir.filePath(base + (n == 1 ? QString() : QLatin1Char('-') + QString::number(n)) +
                         QStringLiteral(".txt"));
        const wholefile::Result written = wholefile::write(path, reportBody.toUtf8(), newOnly);
        if (written) {
            return path;
        }
        // Any other error stops at once. After kMaxReportsInASecond taken names, the last EEXIST
        // text is returned as the reason.
        if (written.error != taken || n == kMaxReportsInASecond) {
            *why = written.error;
            return {};
        }
    }
}

QString notSavedText(const QString& folder, const QString& why) {
    // A carriage return separates the folder line from the reason, and the folder is shown with
    // native separators.
    return QStringLiteral("Отчёт об ошибке не сохранён в папке \"%1\".\r%2")
        .arg(QDir::toNativeSeparators(folder), why);
}

}  // namespace errorreport
