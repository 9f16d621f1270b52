#include "db/programs_store.h"

namespace {

QString tableOf(ProgramKind kind) {
    return kind == ProgramKind::Program ? QStringLiteral("programs")
                                        : QStringLiteral("subroutines");
}

QString columnOf(ProgramBlob column) {
    switch (column) {
        case ProgramBlob::Commands:
            return QStringLiteral("commands");
        case ProgramBlob::Links:
            return QStringLiteral("links");
        case ProgramBlob::TreeMenu:
            return QStringLiteral("treemenu");
        case ProgramBlob::Tree:
            break;
    }
    return QStringLiteral("tree");
}

}  // namespace

db::Fetched<std::vector<TPrgRec>> ProgramsStore::programList() {
    if (!open(QStringLiteral("select name, notice, code, IsExclusive, OutputOn, DTFMDetectOn, "
                             "WaitMessage, PlayOverlap, DialTone from programs"))) {
        return {};
    }
    const int code = column("code");
    const int name = column("name");
    const int notice = column("notice");
    const int exclusive = column("IsExclusive");
    const int output = column("OutputOn");
    const int dtmf = column("DTFMDetectOn");
    const int wait = column("WaitMessage");
    const int overlap = column("PlayOverlap");
    const int dialTone = column("DialTone");
    std::vector<TPrgRec> list;
    while (q_.Next()) {
        TPrgRec p;
        p.code = q_.Field(code).AsInteger();
        p.name = text(name);
        p.notice = text(notice);
        p.isExclusive = q_.Field(exclusive).AsBoolean();
        p.outputOn = q_.Field(output).AsBoolean();
        p.dtmfDetectOn = q_.Field(dtmf).AsBoolean();
        p.waitMessage = q_.Field(wait).AsInteger();
        p.playOverlap = q_.Field(overlap).AsInteger();
        p.dialTone = q_.Field(dialTone).AsBoolean();
        list.push_back(std::move(p));
    }
    return done(std::move(list));
}

db::Fetched<std::vector<TPrgRec>> ProgramsStore::subroutineList() {
    if (!open(QStringLiteral("select code, name, notice from Subroutines"))) {
        return {};
    }
    const int code = column("code");
    const int name = column("name");
    const int notice = column("notice");
    std::vector<TPrgRec> list;
    while (q_.Next()) {
        TPrgRec p;
        p.code = q_.Field(code).AsInteger();
        p.name = text(name);
        p.notice = text(notice);
        list.push_back(std::move(p));
    }
    return done(std::move(list));
}

db::Fetched<bool> ProgramsStore::exists(ProgramKind kind, int32_t code) {
    return any(kind == ProgramKind::Program
                   ? QStringLiteral("select name from programs where code=:prmInt")
                   : QStringLiteral("select name from Subroutines where code=:prmInt"),
               {{"prmInt", code}});
}

db::Fetched<bool> ProgramsStore::nameTakenByOther(ProgramKind kind, const QString& name,
                                                  int32_t code) {
    return any(QStringLiteral("select code from %1 where name=:prmStr and code<>:prmInt")
                   .arg(kind == ProgramKind::Program ? QStringLiteral("programs")
                                                     : QStringLiteral("Subroutines")),
               {{"prmStr", name}, {"prmInt", code}});
}

db::Fetched<bool> ProgramsStore::nameTaken(ProgramKind kind, const QString& name) {
    return any(QStringLiteral("select * from %1 where name=:prmStr").arg(tableOf(kind)),
               {{"prmStr", name}});
}

db::Fetched<std::optional<StoredProgram>> ProgramsStore::program(int32_t code) {
    if (!open(QStringLiteral("select * from programs where code = :prmInt"), {{"prmInt", code}})) {
        return {};
    }
    std::optional<StoredProgram> p;
    if (q_.Next()) {
        StoredProgram s;
        s.rec.code = q_.Field(column("code")).AsInteger();
        s.rec.name = text(column("name"));
        s.rec.notice = text(column("notice"));
        s.rec.isExclusive = q_.Field(column("IsExclusive")).AsBoolean();
        s.rec.outputOn = q_.Field(column("OutputOn")).AsBoolean();
        s.rec.dtmfDetectOn = q_.Field(column("DTFMDetectOn")).AsBoolean();
        s.rec.waitMessage = q_.Field(column("WaitMessage")).AsInteger();
        s.rec.playOverlap = q_.Field(column("PlayOverlap")).AsInteger();
        s.rec.dialTone = q_.Field(column("DialTone")).AsBoolean();
        s.commands = q_.Field(column("commands")).AsBytes();
        p = std::move(s);
    }
    return done(std::move(p));
}

bool ProgramsStore::update(ProgramKind kind, const TPrgRec& p) {
    if (kind == ProgramKind::Subroutine) {
        return exec(QStringLiteral("update Subroutines set name=:prmStr, notice=:prmStr2 where "
                                   "code=:prmInt"),
                    {{"prmStr", p.name}, {"prmStr2", p.notice}, {"prmInt", p.code}});
    }
    return exec(QStringLiteral("update programs set name=:prmStr, notice=:prmStr2, "
                               "IsExclusive=:prmBool, OutputOn=:prmBool2, DTFMDetectOn=:prmBool3, "
                               "WaitMessage=:prmInt2, PlayOverlap=:prmInt3, DialTone=:prmBool4 "
                               "where code=:prmInt"),
                {{"prmStr", p.name},
                 {"prmStr2", p.notice},
                 {"prmBool", p.isExclusive},
                 {"prmBool2", p.outputOn},
                 {"prmBool3", p.dtmfDetectOn},
                 {"prmInt2", p.waitMessage},
                 {"prmInt3", p.playOverlap},
                 {"prmBool4", p.dialTone},
                 {"prmInt", p.code}});
}

bool ProgramsStore::insert(ProgramKind kind, const TPrgRec& p) {
    if (kind == ProgramKind::Subroutine) {
        return exec(
            QStringLiteral("insert into subroutines (name, notice) values (:prmStr, :prmStr2)"),
            {{"prmStr", p.name}, {"prmStr2", p.notice}});
    }
    return exec(QStringLiteral("insert into programs (name, notice, IsExclusive, OutputOn, "
                               "DTFMDetectOn, WaitMessage, PlayOverlap, DialTone) values (:prmStr, "
                               ":prmStr2, :prmBool, :prmBool2, :prmBool3, :prmInt2, :prmInt3, "
                               ":prmBool4)"),
                {{"prmStr", p.name},
                 {"prmStr2", p.notice},
                 {"prmBool", p.isExclusive},
                 {"prmBool2", p.outputOn},
                 {"prmBool3", p.dtmfDetectOn},
                 {"prmInt2", p.waitMessage},
                 {"prmInt3", p.playOverlap},
                 {"prmBool4", p.dialTone}});
}

bool ProgramsStore::deleteProgram(int32_t code) {
    // The rows go together: a failure leaves every row, and no row ever points at a
    // file already deleted.
    const bool inTransaction = begin();
    if (!exec(QStringLiteral("delete from AudioFiles where IDPrg=:prmInt"), {{"prmInt", code}}) ||
        !exec(QStringLiteral("delete from programs where code=:prmInt"), {{"prmInt", code}})) {
        if (inTransaction) {
            rollback();
        }
        return false;
    }
    return !inTransaction || commit();
}

db::Fetched<bool> ProgramsStore::subroutineFound(int32_t code) {
    return any(QStringLiteral("select code from Subroutines where code=:prmInt"),
               {{"prmInt", code}});
}

bool ProgramsStore::deleteSubroutine(int32_t code) {
    return exec(QStringLiteral("delete from Subroutines where code=:prmInt"), {{"prmInt", code}});
}

db::Fetched<std::optional<QByteArray>> ProgramsStore::blob(ProgramKind kind, ProgramBlob column,
                                                           int32_t code) {
    const QString name = columnOf(column);
    if (!open(QStringLiteral("select %1 from %2 where code=:prmInt").arg(name, tableOf(kind)),
              {{"prmInt", code}})) {
        return {};
    }
    std::optional<QByteArray> bytes;
    if (q_.Next()) {
        bytes = q_.Field(0).AsBytes();
    }
    return done(std::move(bytes));
}

bool ProgramsStore::saveBlob(ProgramKind kind, ProgramBlob column, int32_t code,
                             const QByteArray& bytes) {
    return execWithBytes(QStringLiteral("update %1 set %2=:prmVarBytes where code=:prmInt")
                             .arg(tableOf(kind), columnOf(column)),
                         {{"prmInt", code}}, bytes);
}

db::Fetched<QStringList> ProgramsStore::promptFiles(int32_t program) {
    if (!open(QStringLiteral("select * from AudioFiles where IDPrg=:prmInt"),
              {{"prmInt", program}})) {
        return {};
    }
    const int name = column("NameInServer");
    QStringList names;
    while (q_.Next()) {
        names << text(name);
    }
    return done(std::move(names));
}

db::Fetched<std::optional<QString>> ProgramsStore::promptServerName(int32_t program,
                                                                    const QString& clientName) {
    if (!open(
            QStringLiteral("select * from AudioFiles where NameInClient=:prmStr and IDPrg=:prmInt"),
            {{"prmStr", clientName}, {"prmInt", program}})) {
        return {};
    }
    std::optional<QString> name;
    if (q_.Next()) {
        name = text(column("NameInServer"));
    }
    return done(std::move(name));
}

bool ProgramsStore::addPrompt(const QString& serverName, const QString& clientName,
                              int32_t program) {
    return exec(QStringLiteral("insert into AudioFiles (NameInServer, NameInClient, IDPrg) values "
                               "(:prmStr, :prmStr2, :prmInt)"),
                {{"prmStr", serverName}, {"prmStr2", clientName}, {"prmInt", program}});
}
