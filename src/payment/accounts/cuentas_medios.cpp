#include "payment/accounts/cuentas_medios.h"

#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/numbers.h"

#include <initializer_list>

namespace {

QString texto(const db::Recordset& rs, const char* campo) {
    return gFunciones().CampoATexto(rs[QString::fromLatin1(campo)].Value());
}

// The first account whose column, trimmed, equals the trimmed value; the recordset is left on it.
bool buscaPor(const char* campo, const QString& valor, db::Recordset& rs) {
    return gDB().ExisteEnTabla(QStringLiteral("ma_cuentas"), valor.trimmed(), QString::fromLatin1(campo), &rs,
                               8, QString(), true);
}

bool esUno(const QString& medio, std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
        if (medio.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The two-choice search of the cheque and card tests: by code when given, else by optional code.
bool buscaPorCuentaUOpcional(const QString& opcional, const QString& cuenta, db::Recordset& rs) {
    if (!cuenta.isEmpty()) return buscaPor("Codigo", cuenta, rs);
    if (!opcional.trimmed().isEmpty()) return buscaPor("CodigoOpcional", opcional, rs);
    return false;
}

// The search of the bank tests: by optional code when given, else by code.
bool buscaPorOpcionalOCuenta(const QString& opcional, const QString& cuenta, db::Recordset& rs) {
    if (!opcional.isEmpty()) return buscaPor("CodigoOpcional", opcional, rs);
    if (!cuenta.trimmed().isEmpty()) return buscaPor("Codigo", cuenta, rs);
    return false;
}

bool medioBancario(const QString& opcional, QString& cuenta, QString& descripcion, const char* codigo,
                   bool conTipoVista) {
    if (opcional.trimmed().isEmpty() && cuenta.trimmed().isEmpty()) return false;
    db::Recordset rs;
    if (!buscaPorOpcionalOCuenta(opcional, cuenta, rs)) return false;
    // The code is trimmed however the account was found: "DC " typed by its optional code is "DC".
    const QString medio = texto(rs, "MedioDePago").trimmed();
    bool es = esUno(medio, {codigo});
    if (conTipoVista) es = es && esUno(texto(rs, "TipoVista").trimmed(), {"BC"});
    descripcion = texto(rs, "Descripcion").trimmed();
    cuenta = texto(rs, "Codigo").trimmed();
    gDB().CierraRecordset(rs);
    return es;
}

bool medioSimple(const QString& opcional, QString& descripcion, const QString& cuenta, const char* codigo) {
    if (opcional.trimmed().isEmpty() && cuenta.trimmed().isEmpty()) return false;
    db::Recordset rs;
    if (!buscaPorCuentaUOpcional(opcional, cuenta, rs)) return false;
    const bool es = esUno(texto(rs, "MedioDePago").trimmed(), {codigo});
    descripcion = texto(rs, "Descripcion").trimmed();
    gDB().CierraRecordset(rs);
    return es;
}

} // namespace

namespace ast {

namespace {

// The search of the cash tests: by code when given, else by optional code and, failing that, by code.
bool buscaEfectivo(const QString& codigo, const QString& cuenta, db::Recordset& rs) {
    if (codigo.trimmed().isEmpty() && cuenta.trimmed().isEmpty()) return false;
    if (!cuenta.isEmpty()) return buscaPor("Codigo", cuenta, rs);
    // Only these tests fall back to the code when no account has that optional code.
    QString copia = codigo.trimmed();
    bool porOpcional = true;
    return ModGlobal::ExisteCuenta(copia, &rs, true, porOpcional);
}

} // namespace

bool EsCuentaEfectivoORetencion(const QString& codigo, QString& descripcion, const QString& cuenta) {
    descripcion.clear();
    db::Recordset rs;
    if (!buscaEfectivo(codigo, cuenta, rs)) return false;
    const bool es = esUno(texto(rs, "MedioDePago").trimmed(), {"EF", "RI", "RG", "RB", "RO"});
    descripcion = texto(rs, "Descripcion").trimmed();
    gDB().CierraRecordset(rs);
    return es;
}

bool EsCuentaEfectivoEnPesos(const QString& codigo) {
    db::Recordset rs;
    if (!buscaEfectivo(codigo, QString(), rs)) return false;
    const QString moneda = texto(rs, "Moneda").trimmed();
    const bool es = esUno(texto(rs, "MedioDePago").trimmed(), {"EF"}) &&
                    (moneda.isEmpty() || platform::Val(moneda) == 1);
    gDB().CierraRecordset(rs);
    return es;
}

bool EsCuentaBancoCheque(const QString& opcional, QString& cuenta, const QString& /*auxiliar*/,
                         QString& descripcion) {
    return medioBancario(opcional, cuenta, descripcion, "CH", true);
}

bool EsCuentaMedioDC(const QString& opcional, QString& cuenta, const QString& /*auxiliar*/,
                     QString& descripcion) {
    return medioBancario(opcional, cuenta, descripcion, "DC", false);
}

bool EsCuentaMedioDB(const QString& opcional, QString& cuenta, const QString& /*auxiliar*/,
                     QString& descripcion) {
    return medioBancario(opcional, cuenta, descripcion, "DB", false);
}

} // namespace ast

namespace ModMediosDePago {

bool EsCuentaCheque(const QString& opcional, QString& descripcion, const QString& cuenta) {
    return medioSimple(opcional, descripcion, cuenta, "CH");
}

bool EsCuentaTarjeta(const QString& opcional, QString& descripcion, const QString& cuenta) {
    return medioSimple(opcional, descripcion, cuenta, "TJ");
}

} // namespace ModMediosDePago
