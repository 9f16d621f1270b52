/*
 * Queries and changes the voicemail table, usually joined to users to filter by login or by
 * mailbox number. The readers follow the Store pattern: an outer lambda looks up the column
 * indexes and returns a per-row reader that captures them. Lists of message codes are written into
 * the statement text by sqltext::numberList, while logins, mailbox numbers and single codes are
 * bound as parameters. Listing a mailbox's files and deleting its messages share one condition
 * text, kOfBox, optionally preceded by heardCondition, so both pick the same rows.
 */
#include "db/voice_mail_store.h"

#include "db/sql_text.h"

namespace {

// Returns a prefix ending in 'and ' so that it can sit directly before kOfBox; with heardOnly true
// the statement becomes "select * from voicemail where washear='true' and usercode in (...)", and
// with false only the box condition remains.
QString heardCondition(bool heardOnly) {
    return heardOnly ? QStringLiteral("washear='true' and ") : QString();
}

// Picks the messages of every user whose mailno is :prmStr, so each statement using it must bind
// prmStr to the mailbox number.
const QString kOfBox = QStringLiteral("usercode in (select code from users where mailno=:prmStr)");

}  // namespace

db::Fetched<std::vector<TVcMailListRec>> VoiceMailStore::list(
    const std::optional<QString>& ownLogin) {
    // One reader factory serves both queries below, which select the same columns.
    const auto read = [this] {
        return [this, code = column("code"), login = column("login"), user = column("usercode"),
                dateTime = column("date_time"), length = column("length"),
                number = column("abonentnumber"), heard = column("washear")] {
            TVcMailListRec v;
            v.code = q_.Field(code).AsInteger();
            v.login = text(login);
            v.userCode = q_.Field(user).AsInteger();
            v.dateTime = q_.Field(dateTime).AsTDateTime();
            v.length = q_.Field(length).AsTDateTime();
            v.abonentNumber = text(number);
            v.wasHear = q_.Field(heard).AsBoolean();
            return v;
        };
    };
    // Both branches order by code; with ownLogin the login is matched exactly.
    return ownLogin ? rows(QStringLiteral("select a.*, b.login from voicemail a, users b where "
                                          "a.usercode=b.code and b.login=:prmStr order by a.code"),
                           {{"prmStr", *ownLogin}}, read)
                    : rows(QStringLiteral("select a.*, b.login from voicemail a, users b where "
                                          "a.usercode=b.code order by a.code"),
                           {}, read);
}

db::Fetched<std::vector<int>> VoiceMailStore::codesOf(const QString& login,
                                                      const QList<int>& codes) {
    // Keeps only the codes that belong to this login; codes of other users or of messages no
    // longer stored are simply absent from the result.
    return rows(
        QStringLiteral("select a.code from voicemail a, users b where a.usercode=b.code and "
                       "b.login=:prmStr and a.code in ") +
            sqltext::numberList(codes),
        {{"prmStr", login}}, [this] { return codeReader(); });
}

db::Fetched<std::vector<int>> VoiceMailStore::existing(const QList<int>& codes) {
    // A code with no row is absent from the result.
    return rows(
        QStringLiteral("select code from voicemail where code in ") + sqltext::numberList(codes),
        {}, [this] { return codeReader(); });
}

std::function<int()> VoiceMailStore::codeReader() {
    // The index of code is looked up when the reader is built and reused for each row.
    return [this, code = column("code")] { return q_.Field(code).AsInteger(); };
}

db::Fetched<std::vector<QString>> VoiceMailStore::fileNames(const QList<int>& codes) {
    return rows(QStringLiteral("select filename from voicemail where code in ") +
                    sqltext::numberList(codes),
                {}, [this] { return [this, name = column("filename")] { return text(name); }; });
}

bool VoiceMailStore::remove(const QList<int>& codes) {
    return exec(QStringLiteral("delete from voicemail where code in ") +
                sqltext::numberList(codes));
}

db::Fetched<std::optional<VoiceMessageFile>> VoiceMailStore::file(int32_t code) {
    // Empty optional when no message has this code.
    return first(QStringLiteral("select filename, washear from voicemail where code=:prmInt"),
                 {{"prmInt", code}}, [this] {
                     return VoiceMessageFile{text(column("filename")),
                                             q_.Field(column("washear")).AsBoolean()};
                 });
}

bool VoiceMailStore::markHeard(int32_t code) {
    // Writes true whether or not the message was already marked heard.
    return exec(QStringLiteral("update voicemail set washear='true' where code=:prmInt"),
                {{"prmInt", code}});
}

bool VoiceMailStore::add(int32_t userCode, const QDateTime& recordedAt, const QString& fileName,
                         double lengthDays, const QString& abonentNumber) {
    // washear always starts as false; the length goes into a date-time column as a fraction of a
    // day, so a 30-second message is stored as 30 / 86400, about 0.000347.
    return exec(QStringLiteral("insert into voicemail (usercode, date_time, filename, \"length\", "
                               "abonentnumber, washear) values (:prmInt, :prmDateTime1, :prmStr, "
                               ":prmDateTime2, :prmStr2, 'false')"),
                {{"prmInt", userCode},
                 {"prmDateTime1", recordedAt},
                 {"prmStr", fileName},
                 {"prmDateTime2", lengthDays},
                 {"prmStr2", abonentNumber}});
}

db::Fetched<std::optional<VoiceMessageRow>> VoiceMailStore::owner(int32_t code) {
    // The left join keeps the message even when no users row matches its usercode; mailNo is then
    // read from a null column.
    return first(QStringLiteral("select a.filename, b.mailno from voicemail a left join users b on "
                                "a.usercode=b.code where a.code=:prmInt"),
                 {{"prmInt", code}}, [this] {
                     VoiceMessageRow r;
                     r.fileName = text(column("filename"));
                     r.mailNo = text(column("mailno"));
                     return r;
                 });
}

db::Fetched<std::optional<QString>> VoiceMailStore::fileToDelete(int32_t code) {
    return first(QStringLiteral("select * from voicemail where code=:prmInt"), {{"prmInt", code}},
                 [this] { return text(column("filename")); });
}

bool VoiceMailStore::remove(int32_t code) {
    return exec(QStringLiteral("delete from voicemail where code=:prmInt"), {{"prmInt", code}});
}

db::Fetched<int32_t> VoiceMailStore::codeOfFile(const QString& fileName) {
    const auto code =
        first(QStringLiteral("select code from voicemail where filename=:prmStr"),
              {{"prmStr", fileName}}, [this] { return q_.Field(column("code")).AsInteger(); });
    // When no message has this file, the value is 0 and ok is what the query reported.
    return {code.ok, code.value.value_or(0)};
}

db::Fetched<std::optional<VoiceMessageRow>> VoiceMailStore::message(int32_t code) {
    // Only fileName and dateTimeDays are filled; mailNo stays empty.
    return first(QStringLiteral("select filename, date_time from voicemail where code=:prmInt"),
                 {{"prmInt", code}}, [this] {
                     VoiceMessageRow r;
                     r.fileName = text(column("filename"));
                     r.dateTimeDays = q_.Field(column("date_time")).AsTDateTime();
                     return r;
                 });
}

db::Fetched<bool> VoiceMailStore::boxHasMail(const QString& mailNo) {
    return any(QStringLiteral("select a.* from voicemail a, users b where a.usercode=b.code and "
                              "mailno=:prmStr"),
               {{"prmStr", mailNo}});
}

db::Fetched<std::vector<MailboxMessage>> VoiceMailStore::boxList(const QString& mailNo) {
    // Newest first by date_time; the heard flag is not read.
    return rows(QStringLiteral("select a.* from voicemail a, users b where a.usercode=b.code and "
                               "mailno=:prmStr order by a.date_time desc"),
                {{"prmStr", mailNo}}, [this] {
                    return [this, code = column("code"), dateTime = column("date_time"),
                            number = column("abonentnumber")] {
                        return MailboxMessage{q_.Field(code).AsInteger(),
                                              q_.Field(dateTime).AsTDateTime(), text(number)};
                    };
                });
}

db::Fetched<int> VoiceMailStore::boxCount(const QString& mailNo, bool unheardOnly) {
    // The unheard variant adds washear='false', so boxCount(box, true) counts only the messages
    // not yet marked heard.
    return count(unheardOnly ? QStringLiteral("select a.* from voicemail a, users b where "
                                              "a.usercode=b.code and a.washear='false' and "
                                              "mailno=:prmStr")
                             : QStringLiteral("select a.* from voicemail a, users b where "
                                              "a.usercode=b.code and mailno=:prmStr"),
                 {{"prmStr", mailNo}});
}

db::Fetched<std::vector<QString>> VoiceMailStore::boxFiles(const QString& mailNo, bool heardOnly) {
    // Selects every column but reads only filename.
    return rows(
        QStringLiteral("select * from voicemail where ") + heardCondition(heardOnly) + kOfBox,
        {{"prmStr", mailNo}},
        [this] { return [this, name = column("filename")] { return q_.Field(name).AsString(); }; });
}

bool VoiceMailStore::removeBox(const QString& mailNo, bool heardOnly) {
    // With heardOnly false, every message of the box is deleted; with true, only those marked
    // heard.
    return exec(QStringLiteral("delete from voicemail where ") + heardCondition(heardOnly) + kOfBox,
                {{"prmStr", mailNo}});
}
