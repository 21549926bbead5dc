#pragma once
// The grid's SQL trace switched on for one test ("pagos.ini" of the data folder) and off again
// after it; the trace files start empty.
#include "platform/ini.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>

namespace datagridtest {

class TrazaSql {
public:
    TrazaSql() {
        borrar();
        platform::IniFile(ini()).write(QStringLiteral("Grilla"), QStringLiteral("TrazaSQL"), QStringLiteral("SI"));
    }
    ~TrazaSql() {
        platform::IniFile(ini()).write(QStringLiteral("Grilla"), QStringLiteral("TrazaSQL"), QStringLiteral("NO"));
        borrar();
    }
    TrazaSql(const TrazaSql&) = delete;
    TrazaSql& operator=(const TrazaSql&) = delete;

    static QString ini() { return platform::paths::dataFile(QStringLiteral("pagos.ini")); }
    static QString archivo() {
        return QDir(platform::paths::dataFolder()).filePath(QStringLiteral("bxdbgrid_sql_trace.log"));
    }
    static QString texto() {
        QFile f(archivo());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    static void borrar() {
        QFile::remove(archivo());
        QFile::remove(archivo() + QStringLiteral(".1"));
    }
};

} // namespace datagridtest
