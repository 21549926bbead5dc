// The data sheet as a chooser of pending AI-read purchase vouchers: review against the
// purchases, marking deleted, and what both need to read a row.
#include "controls/datagrid/frm_planilla_datos.h"

#include "controls/datagrid/bxdbgridcfiltros.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "widgets/flexgrid.h"

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <optional>

namespace {

// QuitarMarcaYaCargado compares the first 21 characters of each part with this text, which is its
// exact length. Changing the text means changing that number, and marks already stored would no
// longer be recognised.
const QString kMarca = QStringLiteral("YA CARGADO EN COMPRAS");
const QString kAtencion = QStringLiteral("Atencion");

// The first field of the first row of a read-only query; nullopt when there is no row or the
// query failed.
std::optional<db::Recordset> abre(const QString& sentencia) {
    try {
        db::Recordset rs;
        gDB().AbrirRecordset(sentencia, rs);
        if (rs.State() != db::adStateOpen) return std::nullopt;
        if (rs.Eof()) {
            rs.Close();
            return std::nullopt;
        }
        return rs;
    } catch (const platform::VbError&) {
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Counts everything left in the connection's error list, so it speaks for one statement only if
// the list was cleared just before it, as both writers here do.
bool hayErrores() {
    return gDB().gCnn.errors().Count() > 0;
}

} // namespace

// ---------------------------------------------------------------- pure rules

QString frmPlanillaDatos::SoloDigitos(const QString& texto) {
    // Compares with 0 to 9 instead of using QChar's digit test, which would also let through
    // digits of other scripts.
    QString r;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') r += c;
    return r;
}

// Builds the 13 character key that ExisteEnCompras looks up: "1", "12345" and "a" give "0001",
// "00012345" and "A", joined. Longer numbers keep their last digits, so "00003" becomes "0003". If
// any of the three parts is missing the key is empty, and the lookup then answers false.
QString frmPlanillaDatos::ArmarIdComprobante(const QString& puntoVenta, const QString& numero,
                                             const QString& letra) {
    const QString pv = SoloDigitos(puntoVenta.trimmed());
    const QString nro = SoloDigitos(numero.trimmed());
    const QString l = letra.trimmed().left(1).toUpper();
    if (pv.isEmpty() || nro.isEmpty() || l.isEmpty()) return QString();
    return pv.rightJustified(4, u'0').right(4) + nro.rightJustified(8, u'0').right(8) + l;
}

// Capitals come first because the table holds only capital accented vowels: "débito" becomes
// "DÉBITO" and then "DEBITO". Other letters, such as Ñ, stay as they are.
QString frmPlanillaDatos::NormalizarTexto(const QString& texto) {
    QString t = texto.trimmed().toUpper();
    const struct {
        char16_t de, a;
    } cambios[] = {{u'Á', u'A'}, {u'É', u'E'}, {u'Í', u'I'}, {u'Ó', u'O'}, {u'Ú', u'U'}};
    for (const auto& c : cambios)
        t.replace(QChar(c.de), QChar(c.a));
    return t;
}

// The order of the tests decides the result. The four codes are matched whole first, or "FPC"
// would be taken as an invoice for its leading F. "Nota de Crédito" gives NCC, "Nota de Débito"
// NDC and "Remito" FPC. An unknown type gives an empty text, which ExisteEnCompras treats as not
// found.
QString frmPlanillaDatos::TipoComprobanteCompra(const QString& tipo) {
    const QString t = NormalizarTexto(tipo);
    for (const char* propio : {"FCC", "NCC", "NDC", "FPC"})
        if (t == QLatin1String(propio)) return t;
    // The electronic credit invoice is an invoice, though its name holds "CREDITO".
    if (t.contains(QLatin1String("FACTURA DE CREDITO"))) return QStringLiteral("FCC");
    if (t.contains(QLatin1String("CREDITO")) || t.startsWith(QLatin1String("NC")))
        return QStringLiteral("NCC");
    if (t.contains(QLatin1String("DEBITO")) || t.startsWith(QLatin1String("ND")))
        return QStringLiteral("NDC");
    if (t.contains(QLatin1String("FACT")) || t.startsWith(u'F')) return QStringLiteral("FCC");
    if (t.contains(QLatin1String("PRESUP")) || t.contains(QLatin1String("PED")) ||
        t.contains(QLatin1String("REMIT")))
        return QStringLiteral("FPC");
    return QString();
}

// Takes the notes apart at "|" and joins them again without the marks and the empty parts, in any
// letter case: "ya cargado en compras: 000100012345A | revisar" leaves "revisar". Notes without a
// mark may still change in spacing, as "a|b" comes back as "a | b".
QString frmPlanillaDatos::QuitarMarcaYaCargado(const QString& observaciones) {
    const QString t = observaciones.trimmed();
    if (t.isEmpty()) return QString();
    QStringList quedan;
    for (const QString& parte : t.split(u'|')) {
        const QString p = parte.trimmed();
        if (p.isEmpty() || p.left(21).toUpper() == kMarca) continue;
        quedan << p;
    }
    return quedan.join(QStringLiteral(" | "));
}

QString frmPlanillaDatos::ObservacionesConMarca(const QString& observaciones, const QString& id,
                                                bool encontrado) {
    // The old mark goes first, so reviewing the same row again does not pile up marks, and a
    // voucher no longer found in the purchases loses its mark. For a found one "revisar" becomes
    // "YA CARGADO EN COMPRAS: 000100012345A | revisar".
    const QString limpio = QuitarMarcaYaCargado(observaciones);
    if (!encontrado) return limpio;
    QString marca = kMarca;
    if (!id.trimmed().isEmpty()) marca += QStringLiteral(": ") + id.trimmed();
    return limpio.isEmpty() ? marca : marca + QStringLiteral(" | ") + limpio;
}

// Gives 0 instead of an overflow error; the callers here take 0 as no valid number. The bounds
// follow rounding half to even: 2147483647.5 would go up to a value that no longer fits, while
// -2147483648.5 goes to -2147483648, which does.
int32_t frmPlanillaDatos::NumeroDeTexto(const QString& texto) {
    const double v = platform::Val(texto);
    if (!std::isfinite(v) || v >= 2147483647.5 || v < -2147483648.5) return 0;
    return platform::CLng(v);
}

// ---------------------------------------------------------------- database rules

bool frmPlanillaDatos::ExisteEnCompras(const QString& cuenta, const QString& tipo, const QString& id) const {
    const QString tc = TipoComprobanteCompra(tipo);
    if (cuenta.trimmed().isEmpty() || id.trimmed().isEmpty() || tc.isEmpty()) return false;
    // TOP 1 is enough because only the existence of a row matters. The nolock hint keeps this from
    // waiting on users who are writing, and it may see rows not yet committed.
    auto rs = abre(QStringLiteral("SELECT TOP 1 ID FROM C_MV_CPTE with(nolock) ") +
                   QStringLiteral("WHERE TC = ") + db::sqlLiteral(tc) + QStringLiteral(" ") +
                   QStringLiteral("AND CUENTA = ") + db::sqlLiteral(cuenta.trimmed()) + QStringLiteral(" ") +
                   QStringLiteral("AND IDCOMPROBANTE = ") + db::sqlLiteral(id.trimmed()));
    if (!rs) return false;
    rs->Close();
    return true;
}

// Has to run before the review, the deletion or the opening of files, which do nothing while the
// mode is off. It also forgets the choice left by an earlier use of the sheet.
void frmPlanillaDatos::ConfigurarSelectorIAPendientes() {
    ModoSelectorIAPendientes = true;
    ComprobanteSeleccionado.clear();
    ProveedorSeleccionado.clear();
    CuentaContableSeleccionada.clear();
    ArchivosPendienteSeleccionados.clear();
    IdPendienteIASeleccionado = 0;
}

// Looks up each grid row in the purchases and writes back only the rows whose mark or state
// changes. A row that fails to write is counted and the rest go on. The grid is reloaded after the
// loop, so the row numbers stay valid while it runs.
void frmPlanillaDatos::RevisarPendientesIA() {
    if (!ModoSelectorIAPendientes) return;
    const widgets::FlexGrid* g = BxDbGridCFiltros1->MsFlexGrid;
    if (!g) return;
    // Row 0 holds the headings, so fewer than two rows means an empty list.
    if (g->Rows() < 2) {
        platform::MsgBox(QStringLiteral("No hay comprobantes pendientes para revisar."),
                         platform::mb::Information, kAtencion);
        return;
    }
    int revisados = 0, yaCargados = 0, actualizados = 0, errores = 0;
    QString primerError;
    const int filas = g->Rows();
    for (int f = 1; f < filas; ++f) {
        // The UPDATE finds its row by ID, so a grid row without a positive one is passed over and
        // not counted as reviewed.
        const int32_t id = NumeroDeTexto(ValorCeldaFila(f, QStringLiteral("ID")));
        if (id <= 0) continue;
        const QString cuenta = ValorCeldaFila(f, QStringLiteral("Cuenta_Contable"));
        const QString pv = ValorCeldaFila(f, QStringLiteral("PuntoVenta"));
        const QString nro = ValorCeldaFila(f, QStringLiteral("Numero"));
        const QString letra = ValorCeldaFila(f, QStringLiteral("Letra"));
        const QString tipo = ValorCeldaFila(f, QStringLiteral("TipoComprobante"));
        const QString obs = ValorCeldaFila(f, QStringLiteral("Lector_Observaciones"));
        // The state is held in capitals, and that is also how it is written when the row is
        // updated only for its notes.
        const QString estado = ValorCeldaFila(f, QStringLiteral("Estado")).toUpper();
        const QString idCpte = ArmarIdComprobante(pv, nro, letra);
        const bool encontrado = ExisteEnCompras(cuenta, tipo, idCpte);
        const QString nuevasObs = ObservacionesConMarca(obs, idCpte, encontrado);
        // A found voucher becomes PROCESADO. One that is not found keeps its state, and only its
        // notes may change.
        const QString nuevoEstado = encontrado ? QStringLiteral("PROCESADO") : estado;
        ++revisados;
        if (encontrado) ++yaCargados;
        // Rows that already read right are left alone, so their modification time and user stay. A
        // voucher marked in an earlier review gives the same notes and state and ends here,
        // although it still counts among those already loaded.
        if (nuevasObs.trimmed().compare(obs.trimmed(), Qt::CaseInsensitive) == 0 &&
            nuevoEstado.compare(estado, Qt::CaseInsensitive) == 0)
            continue;
        bool fallo = false;
        try {
            // Errors left by an earlier statement would otherwise make this row look failed.
            gDB().gCnn.errors().Clear();
            gDB().EjecutaConsultaSQL(
                QStringLiteral("UPDATE IA_Compras_CAB SET ") + QStringLiteral("Estado = ") +
                db::sqlLiteral(nuevoEstado) + QStringLiteral(", ") +
                QStringLiteral("Lector_Observaciones = ") + db::sqlLiteral(nuevasObs) + QStringLiteral(", ") +
                QStringLiteral("FechaHora_Modificacion = GETDATE(), ") +
                QStringLiteral("Usuario_Proceso = ") + db::sqlLiteral(ModGlobal::gUsuarioSistema) +
                QStringLiteral(" ") + QStringLiteral("WHERE ID = ") + QString::number(id));
            // A failure may arrive as an exception or only as an entry in the connection's list,
            // so both ways are checked. Only the first text is kept for the closing message.
            fallo = hayErrores();
            if (fallo && primerError.isEmpty()) primerError = gDB().gCnn.errors().Item(0).description;
        } catch (const platform::VbError& e) {
            fallo = true;
            if (primerError.isEmpty()) primerError = e.description();
        }
        // A write that failed is not an update: it is told at the end.
        if (fallo)
            ++errores;
        else
            ++actualizados;
    }
    // The updates are already written at this point, so a reload that fails must not keep the
    // summary from being shown.
    try {
        CargarGridDatos();
    } catch (const platform::VbError&) {
    } catch (const std::exception&) {
    }
    const QString crlf = QStringLiteral("\r\n");
    QString texto = QStringLiteral("Revision finalizada.") + crlf +
                    QStringLiteral("Comprobantes revisados: ") + QString::number(revisados) + crlf +
                    QStringLiteral("Ya cargados detectados: ") + QString::number(yaCargados) + crlf +
                    QStringLiteral("Registros actualizados: ") + QString::number(actualizados);
    if (errores > 0)
        texto += crlf + QStringLiteral("Errores: ") + QString::number(errores) + crlf + primerError;
    platform::MsgBox(texto, platform::mb::Information, kAtencion);
}

// Finds the table ID of the selected row by its ID column, then by its file name, then by the
// voucher's data. On success it also fills IdPendienteIASeleccionado and
// ArchivosPendienteSeleccionados. With no row selected, or one already processed or approved, it
// returns 0 and leaves both as they were.
int32_t frmPlanillaDatos::IdentificarPendienteIA() {
    const widgets::FlexGrid* g = BxDbGridCFiltros1->MsFlexGrid;
    if (!g || g->Row() < 1) return 0;
    const QString estado = ValorColumnaSeleccionada(QStringLiteral("Estado")).toUpper();
    if (estado == QLatin1String("PROCESADO") || estado == QLatin1String("APROBADO")) return 0;
    if (const int32_t id = NumeroDeTexto(ValorColumnaSeleccionada(QStringLiteral("ID"))); id >= 1) {
        IdPendienteIASeleccionado = id;
        ArchivosPendienteSeleccionados = ValorColumnaSeleccionada(QStringLiteral("Archivo_NombreRenombrado"));
        return id;
    }
    const QString archivo = ValorColumnaSeleccionada(QStringLiteral("Archivo_NombreRenombrado"));
    const QString proveedor = ValorColumnaSeleccionada(QStringLiteral("Proveedor_Nombre"));
    const QString cuenta = ValorColumnaSeleccionada(QStringLiteral("Cuenta_Contable"));
    const QString tipo = ValorColumnaSeleccionada(QStringLiteral("TipoComprobante"));
    const QString pv = ValorColumnaSeleccionada(QStringLiteral("PuntoVenta"));
    const QString nro = ValorColumnaSeleccionada(QStringLiteral("Numero"));
    const QString letra = ValorColumnaSeleccionada(QStringLiteral("Letra"));
    // ISNULL is needed for rows without a state: in SQL a null compared with NOT IN is not true,
    // and those rows would drop out.
    const QString pendientes = QStringLiteral("WHERE ISNULL(Estado,'') NOT IN ('APROBADO','ELIMINADO') ");
    // An empty name is not searched for, since it would match any row without a file. Several rows
    // may share a name, and the latest processed one is taken. When none matches, the search below
    // by data still runs.
    if (!archivo.isEmpty()) {
        if (auto rs =
                abre(QStringLiteral("SELECT TOP 1 ID FROM IA_Compras_CAB with(nolock) ") + pendientes +
                     QStringLiteral("AND ISNULL(Archivo_NombreRenombrado,'') = ") + db::sqlLiteral(archivo) +
                     QStringLiteral(" ") + QStringLiteral("ORDER BY FechaHora_Proceso DESC"))) {
            const int32_t id =
                NumeroDeTexto(gFunciones().CampoATexto(rs->Fields(QStringLiteral("ID")).Value()));
            rs->Close();
            IdPendienteIASeleccionado = id;
            ArchivosPendienteSeleccionados = archivo;
            return id;
        }
    }
    // The last way compares six columns with the grid's texts. PuntoVenta and Numero are converted
    // to trimmed text for that; unlike the other four they have no ISNULL, so a null in either
    // never matches.
    auto rs = abre(
        QStringLiteral(
            "SELECT TOP 1 ID, ISNULL(Archivo_NombreRenombrado,'') AS Archivo_NombreRenombrado FROM "
            "IA_Compras_CAB with(nolock) ") +
        pendientes + QStringLiteral("AND ISNULL(Proveedor_Nombre,'') = ") + db::sqlLiteral(proveedor) +
        QStringLiteral(" ") + QStringLiteral("AND ISNULL(Cuenta_Contable,'') = ") + db::sqlLiteral(cuenta) +
        QStringLiteral(" ") + QStringLiteral("AND ISNULL(TipoComprobante,'') = ") + db::sqlLiteral(tipo) +
        QStringLiteral(" ") + QStringLiteral("AND LTRIM(RTRIM(CONVERT(varchar(50), PuntoVenta))) = ") +
        db::sqlLiteral(pv) + QStringLiteral(" ") +
        QStringLiteral("AND LTRIM(RTRIM(CONVERT(varchar(50), Numero))) = ") + db::sqlLiteral(nro) +
        QStringLiteral(" ") + QStringLiteral("AND ISNULL(Letra,'') = ") + db::sqlLiteral(letra) +
        QStringLiteral(" ") + QStringLiteral("ORDER BY FechaHora_Proceso DESC"));
    if (!rs) return 0;
    const int32_t id = NumeroDeTexto(gFunciones().CampoATexto(rs->Fields(QStringLiteral("ID")).Value()));
    IdPendienteIASeleccionado = id;
    // The file names come from the table here, because the grid's own were empty or matched
    // nothing. They must be read before the recordset is closed.
    ArchivosPendienteSeleccionados =
        gFunciones().CampoATexto(rs->Fields(QStringLiteral("Archivo_NombreRenombrado")).Value()).trimmed();
    rs->Close();
    return id;
}

// Deleting only sets the state to ELIMINADO; the row stays in the table. The row is identified
// before the question is asked, so the user confirms only what can be written.
void frmPlanillaDatos::EliminarPendienteIA() {
    if (!ModoSelectorIAPendientes) return;
    const widgets::FlexGrid* g = BxDbGridCFiltros1->MsFlexGrid;
    if (!g || g->Row() <= 0) return;
    // IdentificarPendienteIA refuses these states too, but its 0 would lead to the message that
    // the row could not be identified. Testing here first gives the real reason.
    const QString estado = ValorColumnaSeleccionada(QStringLiteral("Estado")).toUpper();
    if (estado == QLatin1String("PROCESADO") || estado == QLatin1String("APROBADO")) {
        platform::MsgBox(QStringLiteral("El registro seleccionado ya fue procesado y no puede marcarse como "
                                        "eliminado desde esta pantalla."),
                         platform::mb::Exclamation, kAtencion);
        return;
    }
    const int32_t id = IdentificarPendienteIA();
    if (id <= 0) {
        platform::MsgBox(QStringLiteral("No se pudo identificar el pendiente IA seleccionado."),
                         platform::mb::Exclamation, kAtencion);
        return;
    }
    // The second button, No, is the default, so pressing Enter by habit deletes nothing. Any
    // answer other than Yes leaves the row as it is.
    if (platform::MsgBox(QStringLiteral("Confirma marcar como eliminado el pendiente IA seleccionado?") +
                             QStringLiteral("\r\n") + QStringLiteral("No se mostrara mas en esta lista."),
                         platform::mb::YesNo + platform::mb::DefaultButton2 + platform::mb::Question,
                         kAtencion) != platform::mb::Yes)
        return;
    QString error;
    try {
        gDB().gCnn.errors().Clear();
        // The state is tested again in the WHERE because the grid may show an older one than the
        // table holds. A row processed or approved by someone else in the meantime is left
        // untouched.
        gDB().EjecutaConsultaSQL(
            QStringLiteral(
                "UPDATE IA_Compras_CAB SET Estado = 'ELIMINADO', FechaHora_Modificacion = GETDATE(), "
                "Usuario_Proceso = ") +
            db::sqlLiteral(ModGlobal::gUsuarioSistema) + QStringLiteral(" WHERE ID = ") +
            QString::number(id) +
            QStringLiteral(" AND ISNULL(Estado,'') NOT IN ('APROBADO','PROCESADO','ELIMINADO')"));
        if (hayErrores()) error = gDB().gCnn.errors().Item(0).description;
    } catch (const platform::VbError& e) {
        error = e.description();
    }
    // On failure the grid and the selection stay as they were, and the list is emptied so that the
    // error is not taken for one of a later statement.
    if (!error.isEmpty()) {
        platform::MsgBox(error, platform::mb::Exclamation, kAtencion);
        gDB().gCnn.errors().Clear();
        return;
    }
    // The remembered row is no longer pending, so it is forgotten before the grid is loaded again.
    IdPendienteIASeleccionado = 0;
    ArchivosPendienteSeleccionados.clear();
    try {
        CargarGridDatos();
    } catch (const platform::VbError&) {
    } catch (const std::exception&) {
    }
    platform::MsgBox(QStringLiteral("Pendiente IA marcado como eliminado."), platform::mb::Information,
                     kAtencion);
}
