/*
 * Answers from channellist rows linked to the program: true on the first with secretaryactive set,
 * false when none has it, and no answer when the query cannot open.
 */
#include "requests/programs/running_program.h"

#include "db/my_query.h"

namespace programs {

std::optional<bool> programRunning(TMyQuery& q, int32_t programCode) {
    // The query object is reused, so any earlier statement and results are dropped first.
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("select * from channellist where programcode=:prmInt"));
    q.ParamByName(QStringLiteral("prmInt")).SetValue(programCode);
    if (!q.Open()) {
        return std::nullopt;
    }
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        if (ds.FieldByName(QStringLiteral("secretaryactive")).AsBoolean()) {
            return true;
        }
    }
    return false;
}

}  // namespace programs
