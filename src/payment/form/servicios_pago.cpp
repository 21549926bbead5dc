// Printing, the data sheet, other programs and the login context; the program-wide instance.
#include "payment/form/servicios_pago.h"

#include "printing/imprimir_generico.h"

#include "payment/form/modos_pago.h"

#include "core/suite_programs.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"

void ServiciosPago::ImprimeComprobanteSegunTipo(const QString& tc, const QString& id, const QString& cuenta,
                                                const QString&) {
    // The reprint of any voucher by its kind; its errors go to the central treatment.
    ModImprimirGenerico::ImprimeComprobanteDesdeComando(tc, id, cuenta, QStringLiteral("CmdReimprimir"));
}

// The fallback of MostrarPlanillaDatos: a notice to the operator, with no need of the payment
// window.
void ServiciosPago::MostrarPlanilla() {
    platform::MsgBox(QStringLiteral("La planilla de datos todavía no está disponible."),
                     platform::mb::Information, QStringLiteral("Aviso al Operador"));
}

namespace {

// The one place the data sheet hook is kept; empty until instalaPlanillaDatos fills it.
MostradorPlanilla& mostradorPlanilla() {
    static MostradorPlanilla m;
    return m;
}

} // namespace

// The old hook is moved out before the new one is stored. A moved-from std::function has an
// unspecified state, so the assignment must follow at once. Passing the returned value back in
// restores the earlier hook, an empty one included.
MostradorPlanilla instalaPlanillaDatos(MostradorPlanilla mostrador) {
    auto anterior = std::move(mostradorPlanilla());
    mostradorPlanilla() = std::move(mostrador);
    return anterior;
}

void ServiciosPago::MostrarPlanillaDatos(FormularioPago& f) {
    if (const auto& m = mostradorPlanilla())
        m(f);
    else
        MostrarPlanilla();
}

void ServiciosPago::MenuExes(const QString& comando, const QString& parametroAdicional) {
    // Working copies, because the menu routine takes its arguments as variables it may change; the
    // process value it could leave in proceso is not passed on.
    QString c = comando, p = parametroAdicional;
    long proceso = 0;
    ModGlobal::MenuExes(c, p, proceso);
}

bool ServiciosPago::EsAdminCentral(const QString& usuario) {
    const QVariant v =
        gDB().DatosTabla(QStringLiteral("TA_USUARIOS"), usuario, QStringLiteral("ADMINCENTRAL"),
                         QStringLiteral("NOMBRE"), 8, QString(), true, true);
    // The flag is judged as text, since the column may arrive as a number, a boolean or null.
    // After trimming, "", "0" and "false" in any case mean no; anything else, such as "1", "-1" or
    // "True", means yes.
    const QString t = gFunciones().CampoATexto(v).trimmed();
    return !t.isEmpty() && t != QLatin1String("0") &&
           t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// Reads the first matching row only. The inner join drops a user whose unit has no entry in the
// units view, so that case returns false just like an unknown user, and both output strings keep
// what the caller had in them.
bool ServiciosPago::UnidadNegocioDelUsuario(const QString& usuario, QString& codigo, QString& descripcion) {
    ExtFunciones& fn = gFunciones();
    bool hallada = false;
    // Without case and accents on every engine: the SQLite adapter maps the collation to its own.
    const QString collate = QStringLiteral("  COLLATE Latin1_General_CI_AI");
    db::Recordset rs;
    gDB().AbrirRecordset(
        QStringLiteral(
            "Select unegocio,descripcion from ta_usuarios inner join v_ta_unidadnegocio on unegocio") +
            collate + QStringLiteral(" = codigo") + collate + QStringLiteral(" where nombre = ") +
            db::sqlLiteral(usuario),
        rs);
    // The state is tested before Eof, so a recordset that did not open counts as no row found.
    if (rs.State() != db::adStateClosed && !rs.Eof()) {
        codigo = fn.CampoATexto(rs[QStringLiteral("UNegocio")].Value());
        descripcion = fn.CampoATexto(rs[QStringLiteral("Descripcion")].Value());
        hallada = true;
    }
    gDB().CierraRecordset(rs);
    return hallada;
}

// Appends to the list without emptying it, in code order; a caller that refills a combo has to
// clear the list first.
void ServiciosPago::UnidadesDeNegocio(ListaCodigos& lista) {
    ExtFunciones& fn = gFunciones();
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("Select * from v_ta_unidadnegocio  with(nolock)  order by codigo"),
                         rs);
    for (; rs.State() != db::adStateClosed && !rs.Eof(); rs.MoveNext()) {
        // Read into a local so that code and description are fetched in a fixed order; the order
        // of evaluation of function arguments is not fixed in C++.
        QString codigo = fn.CampoATexto(rs[QStringLiteral("codigo")].Value());
        lista.emplace_back(std::move(codigo), fn.CampoATexto(rs[QStringLiteral("Descripcion")].Value()));
    }
    gDB().CierraRecordset(rs);
}

// Works like UnidadNegocioDelUsuario: first row only, outputs left alone when the user has no box
// or its box is not in V_TA_CAJAS.
bool ServiciosPago::CajaDelUsuario(const QString& usuario, QString& idCaja, QString& descripcion) {
    ExtFunciones& fn = gFunciones();
    bool hallada = false;
    db::Recordset rs;
    gDB().AbrirRecordset(
        QStringLiteral("SELECT IDCAJA,DESCRIPCION FROM TA_USUARIOS INNER JOIN V_TA_CAJAS ON IDCAJA = "
                       "IDCAJAS WHERE NOMBRE = ") +
            db::sqlLiteral(usuario),
        rs);
    if (rs.State() != db::adStateClosed && !rs.Eof()) {
        idCaja = fn.CampoATexto(rs[QStringLiteral("IdCaja")].Value());
        descripcion = fn.CampoATexto(rs[QStringLiteral("Descripcion")].Value());
        hallada = true;
    }
    gDB().CierraRecordset(rs);
    return hallada;
}

// Boxes tied to no unit belong to every unit's list. For unit "2", rows holding " 2", blanks or
// null are listed and a row holding "3" is not. Only the column is trimmed on the left, so the
// unit must come without leading spaces. Rows are appended to the list, as in UnidadesDeNegocio.
void ServiciosPago::CajasDeLaUnidad(const QString& unidad, ListaCodigos& lista) {
    ExtFunciones& fn = gFunciones();
    db::Recordset rs;
    gDB().AbrirRecordset(
        QStringLiteral("Select * from @ADMIN_v_ta_cajas  with(nolock)  WHERE (LTRIM(UNIDADNEGOCIO) = ") +
            db::sqlLiteral(unidad) +
            QStringLiteral(" OR LTRIM(UNIDADNEGOCIO) = '' OR UNIDADNEGOCIO IS NULL ) order by idcajas"),
        rs);
    for (; rs.State() != db::adStateClosed && !rs.Eof(); rs.MoveNext()) {
        QString id = fn.CampoATexto(rs[QStringLiteral("idcajas")].Value());
        lista.emplace_back(std::move(id), fn.CampoATexto(rs[QStringLiteral("Descripcion")].Value()));
    }
    gDB().CierraRecordset(rs);
}

// The table name is joined to the statement as it stands, not as a literal, so it must be a table
// name from the program. The recordset is left open for the caller, who reads the fields from it
// and closes it.
void ServiciosPago::AbreTablaFormulario(const QString& tabla, db::Recordset& rs) {
    gDB().AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM ") + tabla + QStringLiteral(" with(nolock) "), rs,
                         nullptr, db::adOpenDynamic, db::adLockOptimistic, -1, true);
}

void ServiciosPago::ConfirmaTransacciones(bool cierreFormulario) {
    ModGlobal::ConfirmaTransacciones(cierreFormulario);
}

namespace {

// Never holds null: it starts with the default services and instalaServiciosPago replaces a null
// with a new default. gServiciosPago relies on this when it dereferences the pointer.
std::shared_ptr<ServiciosPago>& actual() {
    static std::shared_ptr<ServiciosPago> s = std::make_shared<ServiciosPago>();
    return s;
}

} // namespace

// The reference lasts only while the instance is installed or someone else holds its shared
// pointer, so it should not be kept across an installation.
ServiciosPago& gServiciosPago() {
    return *actual();
}

std::shared_ptr<ServiciosPago> instalaServiciosPago(std::shared_ptr<ServiciosPago> s) {
    // This copy keeps the replaced instance alive after the assignment below, so a test can put it
    // back afterwards.
    auto anterior = actual();
    actual() = s ? std::move(s) : std::make_shared<ServiciosPago>();
    return anterior;
}
