/*
 * Decides whether a code belongs to a means-of-payment account by looking up its MedioDePago in
 * ma_cuentas. CodigoOpcional is searched first and Codigo only when that finds no row. The answer
 * is kept in the caller's `estado`, so a repeated code reaches the database no more.
 */
#include "payment/withholdings/tipos_cuenta.h"

#include "payment/withholdings/estado_retenciones.h"

#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"

namespace retenciones {

namespace {

// MedioDePago of the first account found by the column, as stored; nullopt when none.
std::optional<QString> medioPor(const QString& columna, const QString& codigo) {
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT TOP 1 MedioDePago FROM ma_cuentas with(nolock) WHERE "
                                        "LTRIM(RTRIM(") +
                             columna + QStringLiteral(")) = ") + db::sqlLiteral(codigo),
                         rs);
    std::optional<QString> medio;
    // A row with a blank kind still gives a value: only a missing row lets the caller try Codigo.
    if (!rs.Eof()) medio = gFunciones().CampoATexto(rs[QStringLiteral("MedioDePago")].Value());
    gDB().CierraRecordset(rs);
    return medio;
}

bool enLista(const QString& v, std::initializer_list<const char*> lista) {
    for (const char* c : lista)
        if (v.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

bool EsCuentaDeMedio(EstadoRetenciones& estado, const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c.isEmpty()) return false;
    const QString clave = c.toUpper();
    auto it = estado.esMedio.constFind(clave);
    if (it != estado.esMedio.constEnd()) return *it;
    bool medio = false;
    if (const auto porOpcional = medioPor(QStringLiteral("CodigoOpcional"), c)) {
        // "EF " passes because it is trimmed; "DB " does not, being compared as stored.
        medio = enLista(porOpcional->trimmed(), {"EF", "RI", "RG", "RB", "RO", "CH"}) ||
                enLista(*porOpcional, {"DB", "DC"});
    } else if (const auto porCodigo = medioPor(QStringLiteral("Codigo"), c)) {
        medio = enLista(porCodigo->trimmed(), {"EF", "RI", "RG", "RB", "RO"});
    }
    // A false is kept too, so an unknown code is not searched again.
    estado.esMedio.insert(clave, medio);
    return medio;
}

} // namespace retenciones
