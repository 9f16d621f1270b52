#include "db/voice_mail_store.h"

#include "db/sql_text.h"

namespace {

QString heardCondition(bool heardOnly) {
    return heardOnly ? QStringLiteral("washear='true' and ") : QString();
}

const QString kOfBox = QStringLiteral("usercode in (select code from users where mailno=:prmStr)");

}  // namespace

db::Fetched<std::vector<TVcMailListRec>> VoiceMailStore::list(
    const std::optional<QString>& ownLogin) {
    const bool ok =
        ownLogin ? open(QStringLiteral("select a.*, b.login from voicemail a, users b where "
                                       "a.usercode=b.code and b.login=:prmStr order by a.code"),
                        {{"prmStr", *ownLogin}})
                 : open(QStringLiteral("select a.*, b.login from voicemail a, users b where "
                                       "a.usercode=b.code order by a.code"));
    if (!ok) {
        return {};
    }
    const int code = column("code");
    const int login = column("login");
    const int user = column("usercode");
    const int dateTime = column("date_time");
    const int length = column("length");
    const int number = column("abonentnumber");
    const int heard = column("washear");
    std::vector<TVcMailListRec> list;
    while (q_.Next()) {
        TVcMailListRec v;
        v.code = q_.Field(code).AsInteger();
        v.login = text(login);
        v.userCode = q_.Field(user).AsInteger();
        v.dateTime = q_.Field(dateTime).AsTDateTime();
        v.length = q_.Field(length).AsTDateTime();
        v.abonentNumber = text(number);
        v.wasHear = q_.Field(heard).AsBoolean();
        list.push_back(std::move(v));
    }
    return done(std::move(list));
}

db::Fetched<QSet<int>> VoiceMailStore::codesOf(const QString& login, const QList<int>& codes) {
    if (!open(QStringLiteral("select a.code from voicemail a, users b where a.usercode=b.code and "
                             "b.login=:prmStr and a.code in ") +
                  sqltext::numberList(codes),
              {{"prmStr", login}})) {
        return {};
    }
    const int code = column("code");
    QSet<int> own;
    while (q_.Next()) {
        own.insert(q_.Field(code).AsInteger());
    }
    return done(std::move(own));
}

db::Fetched<QList<int>> VoiceMailStore::existing(const QList<int>& codes) {
    if (!open(QStringLiteral("select code from voicemail where code in ") +
              sqltext::numberList(codes))) {
        return {};
    }
    const int code = column("code");
    QList<int> found;
    while (q_.Next()) {
        found << q_.Field(code).AsInteger();
    }
    return done(std::move(found));
}

db::Fetched<QStringList> VoiceMailStore::fileNames(const QList<int>& codes) {
    if (!open(QStringLiteral("select filename from voicemail where code in ") +
              sqltext::numberList(codes))) {
        return {};
    }
    const int name = column("filename");
    QStringList files;
    while (q_.Next()) {
        files << text(name);
    }
    return done(std::move(files));
}

bool VoiceMailStore::remove(const QList<int>& codes) {
    return exec(QStringLiteral("delete from voicemail where code in ") +
                sqltext::numberList(codes));
}

db::Fetched<std::optional<VoiceMessageFile>> VoiceMailStore::file(int32_t code) {
    if (!open(QStringLiteral("select filename, washear from voicemail where code=:prmInt"),
              {{"prmInt", code}})) {
        return {};
    }
    std::optional<VoiceMessageFile> f;
    if (q_.Next()) {
        f = VoiceMessageFile{text(column("filename")), q_.Field(column("washear")).AsBoolean()};
    }
    return done(std::move(f));
}

bool VoiceMailStore::markHeard(int32_t code) {
    return exec(QStringLiteral("update voicemail set washear='true' where code=:prmInt"),
                {{"prmInt", code}});
}

bool VoiceMailStore::add(int32_t userCode, const QDateTime& recordedAt, const QString& fileName,
                         double lengthDays, const QString& abonentNumber) {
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
    if (!open(QStringLiteral("select a.filename, b.mailno from voicemail a left join users b on "
                             "a.usercode=b.code where a.code=:prmInt"),
              {{"prmInt", code}})) {
        return {};
    }
    std::optional<VoiceMessageRow> row;
    if (q_.Next()) {
        VoiceMessageRow r;
        r.fileName = text(column("filename"));
        r.mailNo = text(column("mailno"));
        row = std::move(r);
    }
    return done(std::move(row));
}

db::Fetched<std::optional<QString>> VoiceMailStore::fileToDelete(int32_t code) {
    if (!open(QStringLiteral("select * from voicemail where code=:prmInt"), {{"prmInt", code}})) {
        return {};
    }
    std::optional<QString> name;
    if (q_.Next()) {
        name = text(column("filename"));
    }
    return done(std::move(name));
}

bool VoiceMailStore::remove(int32_t code) {
    return exec(QStringLiteral("delete from voicemail where code=:prmInt"), {{"prmInt", code}});
}

db::Fetched<int32_t> VoiceMailStore::codeOfFile(const QString& fileName) {
    if (!open(QStringLiteral("select code from voicemail where filename=:prmStr"),
              {{"prmStr", fileName}})) {
        return {};
    }
    int32_t code = 0;
    if (q_.Next()) {
        code = q_.Field(column("code")).AsInteger();
    }
    return done(code);
}

db::Fetched<std::optional<VoiceMessageRow>> VoiceMailStore::message(int32_t code) {
    if (!open(QStringLiteral("select filename, date_time from voicemail where code=:prmInt"),
              {{"prmInt", code}})) {
        return {};
    }
    std::optional<VoiceMessageRow> row;
    if (q_.Next()) {
        VoiceMessageRow r;
        r.fileName = text(column("filename"));
        const TMyField when = q_.Field(column("date_time"));
        r.dateTime = when.AsDateTime();
        r.dateTimeDays = when.AsTDateTime();
        row = std::move(r);
    }
    return done(std::move(row));
}

db::Fetched<bool> VoiceMailStore::boxHasMail(const QString& mailNo) {
    return any(QStringLiteral("select a.* from voicemail a, users b where a.usercode=b.code and "
                              "mailno=:prmStr"),
               {{"prmStr", mailNo}});
}

db::Fetched<std::vector<MailboxMessage>> VoiceMailStore::boxList(const QString& mailNo) {
    if (!open(QStringLiteral("select a.* from voicemail a, users b where a.usercode=b.code and "
                             "mailno=:prmStr order by a.date_time desc"),
              {{"prmStr", mailNo}})) {
        return {};
    }
    const int code = column("code");
    const int dateTime = column("date_time");
    const int number = column("abonentnumber");
    std::vector<MailboxMessage> list;
    while (q_.Next()) {
        list.push_back(
            {q_.Field(code).AsInteger(), q_.Field(dateTime).AsTDateTime(), text(number)});
    }
    return done(std::move(list));
}

db::Fetched<int> VoiceMailStore::boxCount(const QString& mailNo, bool unheardOnly) {
    return count(unheardOnly ? QStringLiteral("select a.* from voicemail a, users b where "
                                              "a.usercode=b.code and a.washear='false' and "
                                              "mailno=:prmStr")
                             : QStringLiteral("select a.* from voicemail a, users b where "
                                              "a.usercode=b.code and mailno=:prmStr"),
                 {{"prmStr", mailNo}});
}

db::Fetched<QStringList> VoiceMailStore::boxFiles(const QString& mailNo, bool heardOnly) {
    if (!open(QStringLiteral("select * from voicemail where ") + heardCondition(heardOnly) + kOfBox,
              {{"prmStr", mailNo}})) {
        return {};
    }
    const int name = column("filename");
    QStringList files;
    while (q_.Next()) {
        files << q_.Field(name).AsString();
    }
    return done(std::move(files));
}

bool VoiceMailStore::removeBox(const QString& mailNo, bool heardOnly) {
    return exec(QStringLiteral("delete from voicemail where ") + heardCondition(heardOnly) + kOfBox,
                {{"prmStr", mailNo}});
}
