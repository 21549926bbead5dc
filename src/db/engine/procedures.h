#pragma once
// Stand-ins for the suite's stored procedures on the embedded engine: `EXEC name args` in a batch
// runs the function registered under that name (compared ignoring case). The engine brings its own
// sp1_getCfg (TA_CONFIGURACION's Valor and ValorAux of a key); a registered one takes its place
// until unregistered.
#include "db/engine/types.h"

#include <QStringList>
#include <functional>

struct sqlite3;

namespace db {

struct ProcedureCall {
    sqlite3* db = nullptr;
    QStringList arguments; // literal values, already unquoted
    ResultSet result;      // columns filled: handed back as a result set
    long long rowsAffected = 0;
    long nativeError = 0; // non-zero: the call failed with this SQL Server number
    QString message;

    void addColumn(const QString& name, int type = adtype::VarWChar) {
        ColumnInfo c;
        c.name = name;
        c.type = type;
        result.columns.push_back(c);
    }
};

using Procedure = std::function<void(ProcedureCall&)>;

void registerProcedure(const QString& name, Procedure fn);
void unregisterProcedure(const QString& name);
// Empty function when none is registered.
Procedure findProcedure(const QString& name);

} // namespace db
