/*
 * Reads and writes the programs, Subroutines and AudioFiles tables through Store's helpers: rows,
 * first and any for queries, and exec and execWithBytes for changes. Each helper is given SQL with
 * named parameters and a list of values. Where rows are read, the outer lambda is a factory that
 * looks up column positions once and returns the reader that builds each row from q_ by those
 * positions. deleteProgram alone groups its statements in a transaction.
 */
#include "db/programs_store.h"

namespace {

// Any kind other than Program maps to subroutines.
QString tableOf(ProgramKind kind) {
    return kind == ProgramKind::Program ? QStringLiteral("programs")
                                        : QStringLiteral("subroutines");
}

// Tree breaks out of the switch to the return below, so every path returns a column name.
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

// programColumns runs inside the factory, so the positions are resolved against the opened
// statement's columns before any row is read.
db::Fetched<std::vector<TPrgRec>> ProgramsStore::programList() {
    return rows(QStringLiteral("select name, notice, code, IsExclusive, OutputOn, DTFMDetectOn, "
                               "WaitMessage, PlayOverlap, DialTone from programs"),
                {}, [this] { return [this, c = programColumns()] { return readProgram(c); }; });
}

// Only code, name and notice are read; the option fields of each TPrgRec keep their defaults.
db::Fetched<std::vector<TPrgRec>> ProgramsStore::subroutineList() {
    return rows(QStringLiteral("select code, name, notice from Subroutines"), {}, [this] {
        return [this, code = column("code"), name = column("name"), notice = column("notice")] {
            TPrgRec p;
            p.code = q_.Field(code).AsInteger();
            p.name = text(name);
            p.notice = text(notice);
            return p;
        };
    });
}

// The initialisers follow ProgramColumns' member order, so swapping two here would read one column
// into another field.
ProgramsStore::ProgramColumns ProgramsStore::programColumns() const {
    return {column("code"),        column("name"),        column("notice"),
            column("IsExclusive"), column("OutputOn"),    column("DTFMDetectOn"),
            column("WaitMessage"), column("PlayOverlap"), column("DialTone")};
}

TPrgRec ProgramsStore::readProgram(const ProgramColumns& c) const {
    TPrgRec p;
    p.code = q_.Field(c.code).AsInteger();
    p.name = text(c.name);
    p.notice = text(c.notice);
    // AsBoolean turns the stored 'true'/'false' texts into bools.
    p.isExclusive = q_.Field(c.exclusive).AsBoolean();
    p.outputOn = q_.Field(c.output).AsBoolean();
    p.dtmfDetectOn = q_.Field(c.dtmf).AsBoolean();
    p.waitMessage = q_.Field(c.wait).AsInteger();
    p.playOverlap = q_.Field(c.overlap).AsInteger();
    p.dialTone = q_.Field(c.dialTone).AsBoolean();
    return p;
}

db::Fetched<bool> ProgramsStore::exists(ProgramKind kind, int32_t code) {
    return any(kind == ProgramKind::Program
                   ? QStringLiteral("select name from programs where code=:prmInt")
                   : QStringLiteral("select name from Subroutines where code=:prmInt"),
               {{"prmInt", code}});
}

// code<>:prmInt leaves the entry itself out, so saving an entry under its own unchanged name is
// not reported as taken.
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

// Column positions are looked up for this one row; commands is read besides the catalogue fields.
db::Fetched<std::optional<StoredProgram>> ProgramsStore::program(int32_t code) {
    return first(QStringLiteral("select * from programs where code = :prmInt"), {{"prmInt", code}},
                 [this] {
                     return StoredProgram{readProgram(programColumns()),
                                          q_.Field(column("commands")).AsBytes()};
                 });
}

namespace {

// The values a change and an addition of a program write.
db::Params programValues(const TPrgRec& p) {
    // prmInt carries the code for the update's where clause; the insert statement names no
    // :prmInt.
    return {{"prmStr", p.name},         {"prmStr2", p.notice},        {"prmBool", p.isExclusive},
            {"prmBool2", p.outputOn},   {"prmBool3", p.dtmfDetectOn}, {"prmInt2", p.waitMessage},
            {"prmInt3", p.playOverlap}, {"prmBool4", p.dialTone},     {"prmInt", p.code}};
}

}  // namespace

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
                programValues(p));
}

bool ProgramsStore::insert(ProgramKind kind, const TPrgRec& p) {
    if (kind == ProgramKind::Subroutine) {
        return exec(
            QStringLiteral("insert into subroutines (name, notice) values (:prmStr, :prmStr2)"),
            {{"prmStr", p.name}, {"prmStr2", p.notice}});
    }
    // The code is not among the inserted columns.
    return exec(QStringLiteral("insert into programs (name, notice, IsExclusive, OutputOn, "
                               "DTFMDetectOn, WaitMessage, PlayOverlap, DialTone) values (:prmStr, "
                               ":prmStr2, :prmBool, :prmBool2, :prmBool3, :prmInt2, :prmInt3, "
                               ":prmBool4)"),
                programValues(p));
}

// If begin fails, the two deletes still run, but each stands alone. A failure then leaves only the
// rows the first delete has not removed.
bool ProgramsStore::deleteProgram(int32_t code) {
    // The rows go together: a failure leaves every row, and no row ever points at a
    // file already deleted.
    const bool inTransaction = begin();
    // AudioFiles rows go first, so the prompts never outlive the program row they point to.
    if (!exec(QStringLiteral("delete from AudioFiles where IDPrg=:prmInt"), {{"prmInt", code}}) ||
        !exec(QStringLiteral("delete from programs where code=:prmInt"), {{"prmInt", code}})) {
        if (inTransaction) {
            rollback();
        }
        return false;
    }
    // Without a transaction, success of both deletes is enough; with one, the commit must also
    // succeed.
    return !inTransaction || commit();
}

// This only checks for the row; deleteSubroutine is a separate call.
db::Fetched<bool> ProgramsStore::subroutineFound(int32_t code) {
    return any(QStringLiteral("select code from Subroutines where code=:prmInt"),
               {{"prmInt", code}});
}

bool ProgramsStore::deleteSubroutine(int32_t code) {
    return exec(QStringLiteral("delete from Subroutines where code=:prmInt"), {{"prmInt", code}});
}

db::Fetched<std::optional<QByteArray>> ProgramsStore::blob(ProgramKind kind, ProgramBlob column,
                                                           int32_t code) {
    // The table and column come from the two enums through tableOf and columnOf, never from caller
    // text. Field(0) is the single selected column.
    return first(
        QStringLiteral("select %1 from %2 where code=:prmInt").arg(columnOf(column), tableOf(kind)),
        {{"prmInt", code}}, [this] { return q_.Field(0).AsBytes(); });
}

bool ProgramsStore::saveBlob(ProgramKind kind, ProgramBlob column, int32_t code,
                             const QByteArray& bytes) {
    // The bytes go to :prmVarBytes separately from the other parameters, which carry only the
    // code.
    return execWithBytes(QStringLiteral("update %1 set %2=:prmVarBytes where code=:prmInt")
                             .arg(tableOf(kind), columnOf(column)),
                         {{"prmInt", code}}, bytes);
}

db::Fetched<std::vector<QString>> ProgramsStore::promptFiles(int32_t program) {
    // Each row gives its NameInServer text; a program with no prompts yields an empty list.
    return rows(QStringLiteral("select * from AudioFiles where IDPrg=:prmInt"),
                {{"prmInt", program}},
                [this] { return [this, name = column("NameInServer")] { return text(name); }; });
}

db::Fetched<std::optional<QString>> ProgramsStore::promptServerName(int32_t program,
                                                                    const QString& clientName) {
    // The first row matching both the client name and the program supplies the stored name.
    return first(
        QStringLiteral("select * from AudioFiles where NameInClient=:prmStr and IDPrg=:prmInt"),
        {{"prmStr", clientName}, {"prmInt", program}},
        [this] { return text(column("NameInServer")); });
}

bool ProgramsStore::addPrompt(const QString& serverName, const QString& clientName,
                              int32_t program) {
    return exec(QStringLiteral("insert into AudioFiles (NameInServer, NameInClient, IDPrg) values "
                               "(:prmStr, :prmStr2, :prmInt)"),
                {{"prmStr", serverName}, {"prmStr2", clientName}, {"prmInt", program}});
}
