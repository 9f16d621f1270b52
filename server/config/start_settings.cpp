/*
 * Checks the service's start settings and turns what is wrong into messages. read(config) first
 * reports a settings file that cannot be parsed, then reads each value through a Lookup in a fixed
 * order and returns the first Fault found; `out` is written only when nothing fails. Each Fault
 * and IgnoredLine gives one line for the operator, who is given the file's name, and a Russian
 * line for the service log. ignoredLines compares the file with settingNames to list value lines
 * the service reads nothing from.
 */
#include "config/start_settings.h"

#include "config/service_config.h"
#include "records/settings_recs.h"

namespace startsettings {

namespace {

// A value as the operator wrote it, short enough for one line.
QString shown(const QString& raw) {
    // A value of 45 characters after trimming is shown as its first 40 followed by "...".
    constexpr int kShown = 40;
    const QString v = raw.trimmed();
    return v.size() > kShown ? v.left(kShown) + QStringLiteral("...") : v;
}

// problemRu stays empty because logMessage builds its own text for a missing value.
Fault missing(const QString& name, const QString& expected) {
    return {name, true, QStringLiteral(" is missing; it must be ") + expected, QString()};
}

// The value is shown in both texts, so for FlashTime=abc the operator sees "=abc is not " followed
// by the expected range.
Fault wrong(const QString& name, const QString& raw, const QString& expected,
            const QString& expectedRu) {
    return {name, false, QLatin1Char('=') + shown(raw) + QStringLiteral(" is not ") + expected,
            QStringLiteral(": \"") + shown(raw) + QStringLiteral("\", допустимо: ") + expectedRu};
}

const QString kZeroOrOne = QStringLiteral("0 or 1");
const QString kZeroOrOneRu = QStringLiteral("0 или 1");

// Reads one value that must be 0 or 1 when it is there.
std::optional<Fault> readBool(const Lookup& lookup, const QString& name, bool required,
                              std::optional<bool>* out) {
    // When the value is absent and not required, `out` is left untouched.
    const auto raw = lookup(name);
    if (!raw) {
        return required ? std::optional<Fault>(missing(name, kZeroOrOne)) : std::nullopt;
    }
    *out = ServiceConfig::parseBool(*raw);
    // Any text parseBool gives nothing for is reported with the raw value.
    if (!*out) {
        return wrong(name, *raw, kZeroOrOne, kZeroOrOneRu);
    }
    return std::nullopt;
}

struct Range {
    int low;
    int high;
    QString what;    // "a port number", ...
    QString whatRu;  // "номер порта", ...
    QString unit;    // " ms" or empty
    QString unitRu;
};

std::optional<Fault> readInt(const Lookup& lookup, const QString& name, bool required,
                             const Range& range, std::optional<int>* out) {
    // For ADO_Connect_TimeOut this reads "a connect time-out from 0 to <kMaxConnectTimeoutMs> ms".
    // The unit carries its own leading blank, so an empty unit leaves nothing after the number.
    const QString expected = QStringLiteral("%1 from %2 to %3%4")
                                 .arg(range.what)
                                 .arg(range.low)
                                 .arg(range.high)
                                 .arg(range.unit);
    const auto raw = lookup(name);
    if (!raw) {
        return required ? std::optional<Fault>(missing(name, expected)) : std::nullopt;
    }
    const auto v = ServiceConfig::parseInt(*raw);
    // Both bounds are inclusive, and a text that is no number gets the same message as one out of
    // range.
    if (!v || *v < range.low || *v > range.high) {
        return wrong(name, *raw, expected,
                     QStringLiteral("%1 от %2 до %3%4")
                         .arg(range.whatRu)
                         .arg(range.low)
                         .arg(range.high)
                         .arg(range.unitRu));
    }
    *out = v;
    return std::nullopt;
}

// A text value: at most `maxChars` characters, and not blank when `needed` says why it
// must be given. The text itself is never shown: one of them is a password.
struct Needed {
    QString when;  // empty: the value may be empty
    QString whenRu;
};

std::optional<Fault> checkText(const Lookup& lookup, const QString& name, int maxChars,
                               const Needed& needed) {
    const auto raw = lookup(name);
    if (!raw) {
        return std::nullopt;
    }
    // The length counts QString units, so a character outside the Basic Multilingual Plane counts
    // as two.
    if (raw->size() > maxChars) {
        return Fault{
            name, false,
            QStringLiteral(" has %1 characters; it must have at most %2")
                .arg(raw->size())
                .arg(maxChars),
            QStringLiteral(": %1 символов, допустимо не более %2").arg(raw->size()).arg(maxChars)};
    }
    // A value of blanks only counts as empty, so " " fails the same way as "".
    if (!needed.when.isEmpty() && raw->trimmed().isEmpty()) {
        return Fault{name, false, QStringLiteral(" is empty; it must be given when ") + needed.when,
                     QStringLiteral(": пустое значение при ") + needed.whenRu};
    }
    return std::nullopt;
}

// A name as written, with each character that is no printable ASCII (a non-breaking space,
// a Cyrillic letter that looks like a Latin one) shown by its code.
QString shownName(const QString& name) {
    QString shown;
    for (const QChar c : name) {
        // Only 0x21 to 0x7E stay as they are, so even a plain space inside a name is shown by its
        // code. For example, U+00A0 becomes "<U+00A0>": toUpper makes the hex digits upper case
        // and leaves "<U+" as it is.
        shown +=
            c.unicode() > 0x20 && c.unicode() < 0x7F
                ? QString(c)
                : QStringLiteral("<U+%1>").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
    }
    return shown;
}

}  // namespace

const QStringList& settingNames() {
    // strays() is computed against this list, so a line whose name is not here is reported as no
    // setting of the service.
    static const QStringList names = {
        QStringLiteral("MS_SQL"),
        QStringLiteral("TCP_IP_PORT"),
        QStringLiteral("PhoneHandsetOn"),
        QStringLiteral("FlashTime"),
        QStringLiteral("Win_NT_Authorize"),
        QStringLiteral("ADO_Connect_TimeOut"),
        QStringLiteral("ADO_Server_SQL_Name"),
        QStringLiteral("ADO_SQL_DB_Name"),
        QStringLiteral("ADO_Login"),
        QStringLiteral("ADO_Password"),
        kSuperuserPasswordName,
    };
    return names;
}

QString IgnoredLine::operatorLine(const QString& file) const {
    // A later overriding line takes precedence over the section in the message; a value of the
    // service's part with a name not in settingNames gets the "no setting" text.
    const QString where =
        countsOn > 0 ? QStringLiteral(" is given again on line %1, which counts").arg(countsOn)
        : section.isEmpty()
            ? QStringLiteral(" is no setting of the service")
            : QStringLiteral(" is under [%1], where the service reads nothing").arg(section);
    // The last two placeholders are filled in one arg call, so a "%" inside the shown name is not
    // taken for a placeholder.
    return QStringLiteral("%1 line %2: %3%4; the line is ignored")
        .arg(file)
        .arg(line)
        .arg(shownName(name), where);
}

QString IgnoredLine::logMessage() const {
    const QString where =
        countsOn > 0        ? QStringLiteral(" задан ещё раз в строке %1, действует она").arg(countsOn)
        : section.isEmpty() ? QStringLiteral(" - не параметр службы")
                            : QStringLiteral(" в разделе [%1], служба его не читает").arg(section);
    return QStringLiteral("Файл настроек %1, строка %2: \"%3\"%4; строка не учитывается")
        .arg(QString::fromLatin1(ServiceConfig::kFileName))
        .arg(line)
        .arg(shownName(name), where);
}

std::vector<IgnoredLine> ignoredLines(const ServiceConfig& config) {
    // A file that fails to parse yields no ignored lines; read() reports that file as its own
    // Fault through config.problem().
    settingsfile::Problem unused;
    const auto text = config.settings(&unused);
    std::vector<IgnoredLine> ignored;
    if (text) {
        for (const auto& stray : text->strays(settingNames())) {
            ignored.push_back({stray});
        }
    }
    return ignored;
}

QString Fault::operatorLine(const QString& file) const {
    // A fault of the whole file has an empty name, so only its problem text follows the file.
    return file + QStringLiteral(": ") + name + problem;
}

QString Fault::logMessage() const {
    // A file fault is told first, then a missing value, then a wrong one.
    if (name.isEmpty()) {
        return QStringLiteral("Файл настроек %1: ")
                   .arg(QString::fromLatin1(ServiceConfig::kFileName)) +
               problemRu;
    }
    if (missing) {
        return QStringLiteral("В реестре нет ключа \"") + name + QLatin1Char('"');
    }
    return QStringLiteral("Недопустимое значение ключа \"") + name + QLatin1Char('"') + problemRu;
}

std::optional<Fault> read(const ServiceConfig& config, Values* out) {
    if (const auto problem = config.problem()) {
        // The empty name marks this as a fault of the whole file, which logMessage and
        // operatorLine rely on.
        return Fault{QString(), false, problem->text, problem->textRu};
    }
    return read([&config](const QString& name) { return config.readString(name); }, out);
}

std::optional<Fault> read(const Lookup& lookup, Values* out) {
    using namespace dbsourcerec;
    std::optional<bool> msSql;
    // MS_SQL and TCP_IP_PORT are required and come first; the later checks and the assignments at
    // the end dereference them unchecked.
    if (auto f = readBool(lookup, QStringLiteral("MS_SQL"), true, &msSql)) {
        return f;
    }
    std::optional<int> port;
    if (auto f = readInt(lookup, QStringLiteral("TCP_IP_PORT"), true,
                         {kLowestPort, kHighestPort, QStringLiteral("a port number"),
                          QStringLiteral("номер порта"), QString(), QString()},
                         &port)) {
        return f;
    }
    std::optional<bool> handset;
    if (auto f = readBool(lookup, QStringLiteral("PhoneHandsetOn"), false, &handset)) {
        return f;
    }
    std::optional<int> flashTime;
    if (auto f =
            readInt(lookup, QStringLiteral("FlashTime"), false,
                    {kMinFlashTime, kMaxFlashTime, QStringLiteral("a flash time"),
                     QStringLiteral("Flash-пауза"), QStringLiteral(" ms"), QStringLiteral(" мс")},
                    &flashTime)) {
        return f;
    }

    // The MS SQL Server connection: read by the connection step when MS_SQL is 1.
    std::optional<bool> windows;
    if (auto f = readBool(lookup, QStringLiteral("Win_NT_Authorize"), false, &windows)) {
        return f;
    }
    std::optional<int> timeout;
    if (auto f = readInt(lookup, QStringLiteral("ADO_Connect_TimeOut"), false,
                         {0, kMaxConnectTimeoutMs, QStringLiteral("a connect time-out"),
                          QStringLiteral("время ожидания подключения"), QStringLiteral(" ms"),
                          QStringLiteral(" мс")},
                         &timeout)) {
        return f;
    }
    const Needed onServer =
        *msSql ? Needed{QStringLiteral("MS_SQL is 1"), QStringLiteral("MS_SQL = 1")} : Needed{};
    // An absent Win_NT_Authorize makes no login needed; only an explicit 0 together with MS_SQL 1
    // does.
    const Needed withLogin = *msSql && windows && !*windows
                                 ? Needed{QStringLiteral("MS_SQL is 1 and Win_NT_Authorize is 0"),
                                          QStringLiteral("MS_SQL = 1 и Win_NT_Authorize = 0")}
                                 : Needed{};
    if (auto f = checkText(lookup, QStringLiteral("ADO_Server_SQL_Name"), kServerChars, onServer)) {
        return f;
    }
    if (auto f = checkText(lookup, QStringLiteral("ADO_SQL_DB_Name"), kDbChars, onServer)) {
        return f;
    }
    // The name goes into the statements that create and open the database.
    const QString db = lookup(QStringLiteral("ADO_SQL_DB_Name")).value_or(QString());
    // This check runs whatever MS_SQL is, so a non-blank database name is always checked.
    if (!db.trimmed().isEmpty() && !isPlainDatabaseName(db)) {
        return wrong(QStringLiteral("ADO_SQL_DB_Name"), db,
                     QStringLiteral("a plain name (Latin letters, digits and \"_\", not "
                                    "beginning with a digit)"),
                     QStringLiteral("латинские буквы, цифры и знак подчёркивания, не с цифры"));
    }
    if (auto f = checkText(lookup, QStringLiteral("ADO_Login"), kLoginChars, withLogin)) {
        return f;
    }
    if (auto f = checkText(lookup, QStringLiteral("ADO_Password"), kPasswordChars, withLogin)) {
        return f;
    }
    // An empty password would let anyone who reaches the port log in as TULPO.
    if (auto f = checkText(lookup, kSuperuserPasswordName, kSuperuserPasswordChars, Needed{})) {
        return f;
    }
    // The checkText call above passes an empty Needed and so checks only length. A present but
    // blank password is rejected here with its own message, while an absent line passes.
    if (const auto tulpo = lookup(kSuperuserPasswordName); tulpo && tulpo->trimmed().isEmpty()) {
        return Fault{kSuperuserPasswordName, false,
                     QStringLiteral(" is empty; it is the password of the built-in login TULPO "
                                    "(without the line it is \"tulpo\")"),
                     QStringLiteral(": пустой пароль встроенного пользователя TULPO")};
    }

    // Win_NT_Authorize and ADO_Connect_TimeOut are only checked here and are not stored in `out`.
    // A missing PhoneHandsetOn becomes false, and a missing FlashTime becomes kDefaultFlashTime.
    out->msSql = *msSql;
    out->port = *port;
    out->phoneHandsetOn = handset.value_or(false);
    out->flashTime = flashTime.value_or(kDefaultFlashTime);
    return std::nullopt;
}

}  // namespace startsettings
