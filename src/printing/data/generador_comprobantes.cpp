/*
 * Fills the work tables a voucher printout is made from, Aux_MV_Cpte for its lines and
 * AUX_MV_CPTEQR for its pictures, with rows keyed by workstation and voucher. Generador turns a
 * list or range into a query on V_MV_CPTE, clears the workstation's former rows unless told to
 * keep them, and writes each voucher's groups of rows in turn. The groups read voucher values that
 * comprobante sets first, and columns common to a voucher's rows are updated last. Work runs in
 * stages under paso, so an error becomes a message in the returned list and the following stages
 * still run.
 */
#include "printing/data/generador_comprobantes.h"
#include "printing/data/numeros_afip.h"

#include "core/config_preload.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "core/modglobal_convert.h"
#include "core/modglobal_errors.h"
#include "core/modglobal_files.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/currency.h"
#include "platform/errors.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <optional>
#include <utility>
#include <vector>

using platform::Currency;

namespace {

const QString kRutina = QStringLiteral("GeneraAuxiliarComprobantes");

// The observer of the statements sent, empty until EstableceRegistroSentencias sets one; hence the
// test before each call. It is returned by reference so that the same object can be replaced.
std::function<void(const QString&)>& registro() {
    static std::function<void(const QString&)> r;
    return r;
}

// Null stays Null here, where CampoATexto alone would give a text to store.
db::Valor litNulo(const QVariant& v) {
    return v.isNull() ? db::Valor() : db::Valor(gFunciones().CampoATexto(v));
}
// A number with a decimal point; Null and "" give 0.
db::Valor litNumero(const QString& v) {
    return db::Valor(gFunciones().TextoANumero(v));
}
bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
// Case is ignored but blanks are not: "FC  " does not match "FC", so a caller that may hold a
// padded code trims it first.
bool unoDe(const QString& v, std::initializer_list<const char*> lista) {
    for (const char* s : lista)
        if (igual(v, QLatin1String(s))) return true;
    return false;
}
QString campo(const db::Recordset& rs, const char* nombre) {
    return gFunciones().CampoATexto(rs[QString::fromLatin1(nombre)].Value());
}

// A recordset's fields by name, each name looked up once: the loops read the same fields of
// thousands of rows.
class Campos {
public:
    // Keeps a reference, so the recordset must outlive this object, and the found positions hold
    // only while it has the same columns.
    explicit Campos(const db::Recordset& rs) : m_rs(rs) {}
    db::Field operator[](const char* nombre) {
        // The names are compared as pointers, not as text. The same literal at another address is
        // merely looked up and stored once more, with the same result; but a name must stay in
        // memory as long as this object, as a literal does.
        for (const auto& [n, i] : m_indices)
            if (n == nombre) return m_rs.Fields(i);
        const int i = m_rs.fieldIndex(QString::fromLatin1(nombre));
        if (i < 0) return m_rs[QString::fromLatin1(nombre)]; // raises as a missing field does
        m_indices.emplace_back(nombre, i);
        return m_rs.Fields(i);
    }
    const db::Recordset& recordset() const { return m_rs; }

private:
    const db::Recordset& m_rs;
    std::vector<std::pair<const char*, int>> m_indices;
};
QString campo(Campos& c, const char* nombre) {
    return gFunciones().CampoATexto(c[nombre].Value());
}
// An amount field read as its text is read back (numero, FmtMoneda, litNumero): an amount gives
// itself without the text; anything else goes by its text.
std::optional<Currency> importeDirecto(Campos& c, const char* nombre) {
    const QVariant v = c[nombre].Value();
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    return std::nullopt;
}
Currency numero(const QString& t) {
    return gFunciones().TextoANumero(t);
}
QString importeTexto(const QString& t) {
    return ModGlobal::FmtMoneda(t, -1, false);
}
// The overloads on Campos take the direct route when the field already holds a Currency; those on
// a text have to parse it.
Currency numero(Campos& c, const char* nombre) {
    if (const auto x = importeDirecto(c, nombre)) return *x;
    return numero(campo(c, nombre));
}
QString importeTexto(Campos& c, const char* nombre) {
    if (const auto x = importeDirecto(c, nombre)) return ModGlobal::FmtMoneda(*x, -1, false);
    return importeTexto(campo(c, nombre));
}
db::Valor litNumero(Campos& c, const char* nombre) {
    if (const auto x = importeDirecto(c, nombre)) return db::Valor(*x);
    return litNumero(campo(c, nombre));
}
QString sinCaracteres(const QString& t, const QString& a, const QString& b = {}) {
    return gFunciones().QuitaCaracteres(t, a, b);
}
QString ancho50(const QString& t) {
    return t.left(50);
}
QString limpia(const QString& t) {
    return gFunciones().LimpiarTexto(t);
}
// The plain decimal text of an amount: regional separator, no trailing zeros.
QString decimalSimple(Currency c) {
    QString s = c.toString(4, false);
    const QString sep = ModGlobal::ObtieneSeparadorDecimal();
    // With "." as separator, "12.5000" becomes "12.5" and "3.0000" becomes "3". Without this test
    // the loop would also eat the zeros of a text that has no decimals, turning "100" into "1".
    if (s.contains(sep)) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(sep)) s.chop(sep.size());
    }
    return s;
}

// The values go beside the statement ("?" markers): a value never changes it.
db::Recordset abre(const QString& sql, const db::Parametros& valores = {}) {
    // The observer gets the text with its values put in, while the connection gets the markers and
    // the values apart.
    if (registro()) registro()(db::componeSentencia(sql, valores));
    db::Recordset rs;
    rs.Open(sql, valores, gDB().gCnn);
    return rs;
}

// Runs a statement that returns no rows. An error that is left in the connection's list instead of
// being raised is raised here, so that the stage around the call fails and reports it.
void ejecuta(const QString& sql, const db::Parametros& valores = {}) {
    if (registro()) registro()(db::componeSentencia(sql, valores));
    gDB().EjecutaConsultaSQL(sql, valores);
    const auto& e = gDB().gCnn.errors();
    if (e.Count() > 0) {
        const db::ProviderError p = e.Item(0);
        // A provider error without a number gets a fixed non-zero one.
        throw platform::VbError(p.number ? p.number : -2147217900, p.description, kRutina);
    }
}

using Pares = std::vector<std::pair<QString, db::Valor>>;

// INSERT INTO tabla (c1,c2,...) VALUES (?,?,...) and its values.
struct Insercion {
    // The n-th value belongs to the n-th marker; armaInsert takes both from the same list of
    // pairs, which keeps them in step.
    QString texto;
    db::Parametros valores;
};
Insercion armaInsert(const QString& tabla, Pares pares) {
    // The rows of a printout repeat their columns: the text is built again only for other ones.
    static thread_local QString ultimaTabla, ultimo;
    // The last text built on this thread and the table and columns it was built for. Names are
    // compared with regard to case, so "Aux_MV_Cpte" and "AUX_MV_CPTE" count as different tables
    // here and cause a rebuild, though the text built is right either way.
    static thread_local std::vector<QString> ultimas;
    // The sizes are compared first because the loop reads ultimas at each index of pares.
    bool igual = tabla == ultimaTabla && ultimas.size() == pares.size();
    for (size_t k = 0; igual && k < pares.size(); ++k)
        igual = ultimas[k] == pares[k].first;
    Insercion r;
    r.valores.reserve(pares.size());
    // Only the values are moved out; the column names stay in pares and are still read below.
    for (auto& par : pares)
        r.valores.push_back(std::move(par.second));
    if (igual) {
        r.texto = ultimo;
        return r;
    }
    r.texto.reserve(tabla.size() + 40 + qsizetype(pares.size()) * 14);
    r.texto += QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (");
    ultimas.clear();
    for (size_t k = 0; k < pares.size(); ++k) {
        if (k) r.texto += u',';
        r.texto += pares[k].first;
        ultimas.push_back(pares[k].first);
    }
    r.texto += QStringLiteral(") VALUES (");
    for (size_t k = 0; k < pares.size(); ++k)
        r.texto += k ? QStringLiteral(",?") : QStringLiteral("?");
    r.texto += u')';
    // Table, columns and text must change together: if one kept its former value, a later call
    // could pair its values with the text of other columns.
    ultimaTabla = tabla;
    ultimo = r.texto;
    return r;
}
void ejecuta(const Insercion& i) {
    ejecuta(i.texto, i.valores);
}

// The columns after the batch that a supply line and a pending-order line share: serial,
// discount, taxes, control, units and base unit.
void agregaColumnasArticulo(Pares& p, Campos& rs) {
    p.insert(p.end(), {{QStringLiteral("Columna9"),
                        db::Valor(limpia(sinCaracteres(campo(rs, "Nro_Serie"), QStringLiteral("|"))))},
                       {QStringLiteral("Columna10"), db::Valor(campo(rs, "PorcDto"))},
                       {QStringLiteral("Columna11"), db::Valor(campo(rs, "Impuestos"))},
                       {QStringLiteral("Columna12"),
                        db::Valor(decimalSimple(numero(campo(rs, "ControladoPor"))))},
                       {QStringLiteral("Columna13"), db::Valor(campo(rs, "CantidadUd"))},
                       {QStringLiteral("Columna14"), db::Valor(campo(rs, "IdUnidadBase"))},
                       {QStringLiteral("Columna15"), db::Valor(campo(rs, "Equiv_UDBase"))}});
}

// One run over the selected vouchers. corre sets the run values once, comprobante sets the voucher
// values for each row of V_MV_CPTE, and the methods that write rows take their keys from those
// members. Such a method called before comprobante has set them would write under empty keys or
// those of the voucher before.
class Generador {
public:
    // GeneraAuxiliarComprobantes fills this by position, so the members must keep the order of its
    // list. Two texts swapped would still compile and select other vouchers.
    struct Argumentos {
        QString tc, sucDesde, numDesde, letDesde, complDesde;
        int16_t lineasSeccion = 3;
        QString sucHasta, numHasta, letHasta, complHasta, listaId, listaIdCpte, idTarea;
        bool conservar = false;
    };
    explicit Generador(Argumentos a) : m_a(std::move(a)) {}

    QStringList corre(QString& tcSalida);

private:
    bool paso(const QString& etapa, const std::function<void()>& f);
    bool seleccion(QString& texto, db::Parametros& valores);
    void comprobante(const db::Recordset& rs);

    // Row groups.
    void seccion(const QString& titulo);
    void filaEncabezado();
    void qr(const db::Recordset& rs);
    void tareas();
    void insumos(const db::Recordset& rs);
    void pendientesPedido(const db::Recordset& rs);
    void otrosConceptos();
    void filaPie();
    void actualizaciones(const db::Recordset& rs);

    // The build's rows go in one transaction of its own (none when the caller has one open): a
    // commit per row made a voucher of a thousand lines wait on the disk thousands of times.
    void abreTransaccion();
    void confirmaTransaccion();

    QString claves(const QString& tipo) const;
    Pares paresClave(const QString& tipo) const;
    QString condicionFilas() const;
    // The value the statement sets, then the values of condicionFilas.
    db::Parametros valoresFilas(const db::Valor& primero) const;
    QString primeraObservacion(const QString& tipo, bool* hay);
    db::Valor columnaLote(Campos& rs, QString& resumen, QString& textoLote);
    void filaDespacho(const QString& textoLote);

    Argumentos m_a;
    // Messages in the order the errors came; corre returns them to the caller.
    QStringList m_fallas;
    // True only while a transaction begun by this object is open, so that one begun by the caller
    // is never ended here.
    bool m_transaccion = false;
    // Run values.
    bool m_entregadoMostrador = false, m_ocultaImportesOT = false;
    // "NO" for no logo; otherwise "IZ" when FORMULARIOS_LOGO_IZQUIERDA is "SI" and "CE" when it is
    // not. It is worked out once and holds for the whole run.
    QString m_posLogo = QStringLiteral("NO");
    // Both identities joined by "|", the user key of the Aux_MV_Cpte rows. The rows of
    // AUX_MV_CPTEQR are keyed by gPuestoTrabajo instead.
    QString m_puesto;
    // Voucher values.
    QString m_tc, m_id, m_letra, m_sucursal, m_numero, m_cae, m_moneda, m_letras;
    qint64 m_complemento = 0;
    // The voucher's rows: " WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?" and more values.
    db::Parametros condicion(std::initializer_list<db::Valor> mas = {}) const;
    // Whether CodCpteAfip is one of the codes listed in comprobante; qr passes it on when it asks
    // for the voucher's AFIP code.
    bool m_fce = false;
};

// Does nothing when the connection is closed or already inside a transaction. If the begin itself
// fails the run goes on without one, and m_transaccion stays false so that nothing is committed
// later.
void Generador::abreTransaccion() {
    db::Connection& c = gDB().gCnn;
    if (c.State() != db::adStateOpen || c.transactionDepth() > 0) return;
    try {
        c.BeginTrans();
        m_transaccion = true;
    } catch (const platform::VbError&) {
    }
}

// The flag is cleared before the attempt, so a second call does nothing even after a failure. A
// commit that fails is reported in m_fallas and then rolled back, which takes away the rows
// written since the begin.
void Generador::confirmaTransaccion() {
    if (!m_transaccion) return;
    m_transaccion = false;
    db::Connection& c = gDB().gCnn;
    try {
        // The server may have ended it already (a deadlock victim): then there is nothing to keep.
        if (c.transactionDepth() > 0) c.CommitTrans();
    } catch (const platform::VbError& e) {
        m_fallas << QStringLiteral("Confirmacion: (") + QString::number(e.number()) + QStringLiteral(") ") +
                        e.description();
        try {
            if (c.transactionDepth() > 0) c.RollbackTrans();
        } catch (const platform::VbError&) {
        }
    }
}

// Runs one stage and returns whether it ended without an error. An error leaves f where it was
// raised, goes to m_fallas and to the error log under the stage's name, and is answered with
// Ignore, so the caller carries on. Statements that f had already run are not undone. Stages nest:
// a row that fails in its own stage does not end the loop of the stage around it.
bool Generador::paso(const QString& etapa, const std::function<void()>& f) {
    bool ok = true;
    platform::StepRunner r([&](const platform::VbError& e) {
        ok = false;
        const QString msg = etapa + QStringLiteral(": (") + QString::number(e.number()) +
                            QStringLiteral(") ") + e.description();
        m_fallas << msg;
        DB_Dll::AgregaLineaLogErrores(ModGlobal::ArchivoLogErrores(),
                                      ModGlobal::LineaLogErrores(QDateTime::currentDateTime(), kRutina, msg,
                                                                 int(platform::ErrorAnswer::Ignore), false));
        return int(platform::ErrorAnswer::Ignore);
    });
    r.run({[&] {
        try {
            f();
        } catch (const platform::VbError&) {
            // Passed on unchanged, so that the error's own number and text reach the handler.
            // Other standard exceptions are turned into error 5 below, because the handler takes a
            // VbError.
            throw;
        } catch (const std::exception& e) {
            throw platform::VbError(5, QString::fromLocal8Bit(e.what()), kRutina);
        }
    }});
    return ok;
}

// Leading whole number of a text, as a plain decimal.
qint64 numeroInicial(const QString& t) {
    // "12abc" and "12.50" give 12, "-3" gives -3, and a text that does not start with a number
    // gives 0, as does one too large for 64 bits.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?\\d+"));
    const auto m = re.match(t);
    return m.hasMatch() ? m.captured(0).trimmed().toLongLong() : 0;
}

// Builds the WHERE clause and its values from the first of three sources that is filled: the list
// of voucher identifiers, the list of row ids, or the range. The values must be pushed in the
// order of their markers. False means the arguments were refused and the reason is already in
// m_fallas; corre then opens no query.
bool Generador::seleccion(QString& texto, db::Parametros& valores) {
    // The id list is joined into the statement as text, not passed as values, so nothing but
    // digits, commas and white space may get through.
    static const QRegularExpression ids(QStringLiteral("^\\s*\\d+(\\s*,\\s*\\d+)*\\s*$"));
    static const QRegularExpression entero(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
    // Raised inside a stage of its own, so a refused argument reaches the list and the log by the
    // same route as a database error.
    auto falla = [&](const QString& m) {
        paso(QStringLiteral("Seleccion"), [&] { throw platform::VbError(5, m, kRutina); });
        return false;
    };
    if (!m_a.listaIdCpte.isEmpty()) {
        QStringList items;
        // The items may come in single quotes or bare: 'A','B' gives two markers and the values A
        // and B. An empty item, or a quote left inside one, refuses the whole list rather than
        // dropping that item.
        for (QString it : m_a.listaIdCpte.split(u',')) {
            it = it.trimmed();
            if (it.size() >= 2 && it.startsWith(u'\'') && it.endsWith(u'\'')) it = it.mid(1, it.size() - 2);
            if (it.isEmpty() || it.contains(u'\''))
                return falla(QStringLiteral("Lista de comprobantes no válida: ") + m_a.listaIdCpte);
            items << QStringLiteral("?");
            valores.push_back(it);
        }
        // The type's marker stands before those of the list, so its value has to be put in front
        // of the ones already pushed.
        valores.insert(valores.begin(), m_a.tc);
        texto = QStringLiteral(" WHERE TC = ? AND IdComprobante IN ( ") + items.join(u',') + u')';
        return true;
    }
    if (!m_a.listaId.trimmed().isEmpty()) {
        if (!ids.match(m_a.listaId).hasMatch())
            return falla(QStringLiteral("Lista de identificadores no válida: ") + m_a.listaId);
        const QString lista = m_a.listaId.trimmed().remove(u' ');
        if (igual(m_a.tc, QStringLiteral("Todo")))
            texto = QStringLiteral(" WHERE ID IN(") + lista + u')';
        else
        {
            texto = QStringLiteral(" WHERE TC = ? AND ID IN(") + lista + u')';
            valores.push_back(m_a.tc);
        }
        return true;
    }
    // The lower complement must be a whole number, so an empty one is refused. The upper one may
    // be blank; numeroInicial then makes it 0 if an upper voucher is given.
    if (!entero.match(m_a.complDesde).hasMatch() ||
        (!m_a.complHasta.trimmed().isEmpty() && !entero.match(m_a.complHasta).hasMatch()))
        return falla(QStringLiteral("Complemento no válido"));
    // Branch, number and letter joined as they stand in IDCOMPROBANTE: "0001", "00000123" and "B"
    // give "000100000123B". The database compares this with the column as a whole, so the parts
    // must come already padded to their widths.
    const QString desde = (m_a.sucDesde + m_a.numDesde + m_a.letDesde).trimmed();
    const QString hasta = (m_a.sucHasta + m_a.numHasta + m_a.letHasta).trimmed();
    QString u;
    texto = QStringLiteral(" WHERE TC = ? AND (IDCOMPROBANTE >= ? AND IDCOMPLEMENTO >= ?) ");
    valores = {m_a.tc, desde, numeroInicial(m_a.complDesde)};
    // With no upper end, the lower one closes the range too, and from "000100000123B" alone only
    // that voucher with that complement is left. When both ends are empty no upper limit is added,
    // and the query takes the vouchers of the type from the given complement up.
    if (hasta.isEmpty() && !desde.isEmpty()) {
        texto += QStringLiteral(" AND (IDCOMPROBANTE <= ? AND IDCOMPLEMENTO <= ?) ");
        valores.insert(valores.end(), {desde, numeroInicial(m_a.complDesde)});
    } else if (!hasta.isEmpty()) {
        texto += QStringLiteral(" AND IDCOMPROBANTE <= ? AND IDCOMPLEMENTO <= ?");
        valores.insert(valores.end(), {hasta, numeroInicial(m_a.complHasta)});
    }
    return true;
}

QStringList Generador::corre(QString& tcSalida) {
    m_puesto = gSistema().PrimeraIdentidad() + u'|' + gSistema().SegundaIdentidad();
    paso(QStringLiteral("Configuracion"), [&] {
        m_entregadoMostrador =
            igual(ModGlobal::Cfg(QStringLiteral("entregado_mostrador")), QStringLiteral("SI"));
        m_ocultaImportesOT =
            igual(ModGlobal::Cfg(QStringLiteral("NoMostrarImportesEnOT")), QStringLiteral("SI"));
    });
    // Kept in a variable because the loop below overwrites m_a.tc with the type of each voucher.
    const bool todo = igual(m_a.tc.trimmed(), QStringLiteral("Todo"));
    paso(QStringLiteral("Logo"), [&] {
        auto claveDe = [](const QString& tc) -> QString {
            if (unoDe(tc, {"FC", "NC", "ND", "FCE"})) return QStringLiteral("PrintLogo_FC_NC_ND");
            if (unoDe(tc, {"FP", "NCFP", "NDFP"})) return QStringLiteral("PrintLogo_Proforma");
            return QStringLiteral("PrintLogo_Otros");
        };
        QString clave;
        if (todo) {
            static const QRegularExpression ids(QStringLiteral("^\\s*\\d+(\\s*,\\s*\\d+)*\\s*$"));
            // This runs before seleccion has checked the list, and the list goes into the
            // statement as text, so it is checked here as well.
            if (ids.match(m_a.listaId).hasMatch()) {
                db::Recordset rs = abre(QStringLiteral("select * from v_mv_cpte WHERE ID IN(") +
                                        m_a.listaId.trimmed().remove(u' ') + u')');
                if (!rs.Eof()) {
                    const QString tc = campo(rs, "TC").trimmed();
                    // The first row returned speaks for the whole list. A type outside these
                    // leaves the key empty and so no logo, whereas a type given directly falls
                    // back to PrintLogo_Otros.
                    if (unoDe(tc, {"FC", "NC", "ND", "FCE", "FP", "NCFP", "NDFP"})) clave = claveDe(tc);
                }
            }
        } else {
            clave = claveDe(m_a.tc.trimmed());
        }
        if (!clave.isEmpty() && igual(ModGlobal::Cfg(clave).trimmed(), QStringLiteral("SI")))
            m_posLogo = igual(ModGlobal::Cfg(QStringLiteral("FORMULARIOS_LOGO_IZQUIERDA")).trimmed(),
                              QStringLiteral("SI"))
                            ? QStringLiteral("IZ")
                            : QStringLiteral("CE");
    });
    if (!todo) m_a.tc = gFunciones().FormatoCodigo(m_a.tc, 4);
    tcSalida = m_a.tc;

    QString sel;
    db::Parametros valoresSel;
    const bool valida = seleccion(sel, valoresSel);
    std::vector<db::Recordset> filas;
    db::Recordset rs;
    // When the selection was refused or the query fails, rs is left unopened and the loop below
    // does not start.
    if (valida)
        paso(QStringLiteral("Consulta de comprobantes"), [&] {
            rs = abre(QStringLiteral("SELECT * FROM V_MV_CPTE ") + sel + QStringLiteral(" ORDER BY ID"), valoresSel);
        });
    // The deletes share the transaction with the new rows, so if the final commit fails the
    // rollback also brings the former rows back.
    abreTransaccion();
    // Keeping the rows lets the output of several calls add up. Otherwise the workstation's rows
    // of all vouchers go, even when the new selection turns out to be empty or was refused.
    if (!m_a.conservar) {
        paso(QStringLiteral("Limpieza"), [&] {
            ejecuta(QStringLiteral("DELETE Aux_MV_Cpte where USUARIO = ?"), {m_puesto.trimmed()});
            ejecuta(QStringLiteral("DELETE AUX_MV_CPTEQR WHERE Usuario = ?"), {ModGlobal::gPuestoTrabajo});
        });
    }
    bool primero = true;
    while (rs.State() == db::adStateOpen) {
        // Starts as true so that an Eof that raises ends the loop as well.
        bool fin = true;
        if (!paso(QStringLiteral("Recorrido"), [&] { fin = rs.Eof(); }) || fin) break;
        if (todo) {
            // Each voucher of a list keeps its own type: one type looked up for the whole list
            // finds none past one id, and rows without it would print nothing.
            m_a.tc = gFunciones().FormatoCodigo(campo(rs, "TC"), 4);
            if (primero) tcSalida = m_a.tc;
        }
        primero = false;
        comprobante(rs);
        // A move that failed could leave the cursor on the same voucher and repeat it without end,
        // so the loop stops there.
        if (!paso(QStringLiteral("Recorrido"), [&] { rs.MoveNext(); })) break;
    }
    // Reached whatever stages failed: a voucher with an error keeps the rows that did go in.
    confirmaTransaccion();
    return m_fallas;
}

// Sets the voucher's values and then runs the stages that write its rows. Keys come first because
// each row carries them, and the CAE, currency and words come before the stages that read them.
// actualizaciones has to be last, since its updates reach only rows already inserted.
void Generador::comprobante(const db::Recordset& rs) {
    const QString idc = campo(rs, "IdComprobante").trimmed();
    // "000100000123B" is split into "0001", "00000123" and "B"; text after the thirteenth
    // character is not used in the key.
    m_sucursal = idc.mid(0, 4);
    m_numero = idc.mid(4, 8);
    m_letra = idc.mid(12, 1);
    m_id = m_sucursal + m_numero + m_letra;
    m_complemento = numeroInicial(campo(rs, "IdComplemento"));
    m_tc = gFunciones().FormatoCodigo(m_a.tc, 4);
    // Cleared before the stage, so that if it fails this voucher does not take the values of the
    // one before.
    m_cae.clear();
    m_fce = false;
    paso(QStringLiteral("CAE"), [&] {
        if (unoDe(m_a.tc, {"FC", "NC", "ND"})) {
            db::Recordset e =
                abre(QStringLiteral("SELECT TOP 1 CAE FROM V_MV_CPTE_ELECTRONICOS WHERE TC = ? AND IDCOMPROBANTE = ?"),
                     {m_a.tc, idc});
            if (!e.Eof()) m_cae = campo(e, "CAE").trimmed();
        }
        bool ok = false;
        const int cod = campo(rs, "CodCpteAfip").trimmed().toInt(&ok);
        m_fce = ok && QList<int>{201, 202, 203, 206, 207, 208, 211, 212, 213}.contains(cod);
    });
    paso(QStringLiteral("Importe en letras"), [&] {
        m_moneda = campo(rs, "Moneda");
        // A voucher without a currency counts as currency 1, which qr reports as "PES" at rate 1.
        if (m_moneda.trimmed().isEmpty()) m_moneda = QStringLiteral("1");
        if (numero(campo(rs, "Moneda")) > Currency::fromInt(1)) {
            QString palabra;
            db::Recordset m =
                abre(QStringLiteral("SELECT TOP 1 Descripcion FROM ta_monedas WHERE LTRIM(RTRIM(Codigo)) = ?"),
                     {gFunciones().FormatoCodigo(campo(rs, "Moneda"), 4).trimmed()});
            if (!m.Eof()) palabra = campo(m, "Descripcion");
            m_letras = ModGlobal::ConvierteImporteALetras(campo(rs, "Importe"), 0, palabra,
                                                          QStringLiteral("Centavos"));
            // The words, a blank, the currency word and a blank: a missing word leaves two blanks.
            if (palabra.trimmed().isEmpty())
                m_letras.replace(QStringLiteral(" con "), QStringLiteral("  con "));
        } else {
            m_letras = ModGlobal::ConvierteImporteALetras(campo(rs, "Importe"), 0, QStringLiteral("Pesos"),
                                                          QStringLiteral("Centavos"));
        }
    });
    paso(QStringLiteral("Encabezado"), [&] { filaEncabezado(); });
    paso(QStringLiteral("QR"), [&] { qr(rs); });
    paso(QStringLiteral("Tareas"), [&] { tareas(); });
    paso(QStringLiteral("Insumos"), [&] { insumos(rs); });
    // The type untrimmed: a code filled to four characters is not "RM".
    if (igual(m_a.tc, QStringLiteral("RM")) &&
        igual(ModGlobal::Cfg(QStringLiteral("RETAIL")), QStringLiteral("SI")))
        paso(QStringLiteral("Pendientes del pedido"), [&] { pendientesPedido(rs); });
    paso(QStringLiteral("Otros conceptos"), [&] { otrosConceptos(); });
    paso(QStringLiteral("Pie"), [&] { filaPie(); });
    actualizaciones(rs);
}

// The key columns that begin each row built with armaInsert. The type tells the groups apart:
// empty for header and footer, "3" and "M" for section titles, "TA" for tasks, "IN" for supplies
// and "OC" for other concepts. filaDespacho and insumos write "XX" and "ZZ" with statements of
// their own.
Pares Generador::paresClave(const QString& tipo) const {
    return {{QStringLiteral("Usuario"), db::Valor(m_puesto)},
            {QStringLiteral("TC"), db::Valor(m_tc)},
            {QStringLiteral("IdComprobante"), db::Valor(m_id)},
            {QStringLiteral("IdComplemento"), m_complemento},
            {QStringLiteral("Tipo"), db::Valor(tipo)}};
}

// The markers stand in the order in which condicion gives its values. Further conditions must be
// added after this text, with their values passed as the extra ones.
const QString kCondicion = QStringLiteral(" WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?");

db::Parametros Generador::condicion(std::initializer_list<db::Valor> mas) const {
    db::Parametros v{m_tc, m_id, m_complemento};
    v.insert(v.end(), mas);
    return v;
}

// Aux_MV_Cpte holds the rows of several workstations, so the user is part of the condition here,
// unlike in kCondicion, which reads the vouchers themselves.
QString Generador::condicionFilas() const {
    return QStringLiteral(" WHERE USUARIO = ? AND TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?");
}

db::Parametros Generador::valoresFilas(const db::Valor& primero) const {
    return {primero, m_puesto.trimmed(), m_tc, m_id, m_complemento};
}

// Writes a title as a block of rows with the text in the middle one. For 3 lines medio is 1 and
// the types are "3", "M", "3"; for 4 it is 2 and they are "3", "3", "M", "3". The loop tests at
// its end, so a count of 0 still writes one row, the one with the title.
void Generador::seccion(const QString& titulo) {
    const int medio = m_a.lineasSeccion / 2;
    int i = 0;
    do {
        auto p = paresClave(i == medio ? QStringLiteral("M") : QStringLiteral("3"));
        if (i == medio) p.emplace_back(QStringLiteral("Seccion"), db::Valor(titulo));
        // Each row is its own stage, so a filler row that fails does not cost the title.
        paso(QStringLiteral("Seccion"), [&] { ejecuta(armaInsert(QStringLiteral("Aux_MV_Cpte"), p)); });
        ++i;
    } while (i < m_a.lineasSeccion);
}

// Gives the observation of that type with the lowest ID. hay tells a missing observation from one
// whose text is empty, which the callers treat differently.
QString Generador::primeraObservacion(const QString& tipo, bool* hay) {
    db::Recordset rs =
        abre(QStringLiteral("SELECT * FROM V_MV_CPTE_Observ ") + kCondicion + QStringLiteral(" AND Tipo_Obs = ? ORDER BY ID"),
             condicion({tipo}));
    *hay = !rs.Eof();
    return *hay ? campo(rs, "Observacion") : QString();
}

void Generador::filaEncabezado() {
    // A printout of a single task has neither header nor footer row.
    if (!m_a.idTarea.isEmpty()) return;
    bool hay = false;
    const QString t = primeraObservacion(QStringLiteral("EN"), &hay);
    auto p = paresClave(QString());
    // The row goes in even without an observation, with "." in its place. A voucher with no other
    // lines thus still has a row for the updates at the end to reach.
    p.emplace_back(QStringLiteral("Encabezado"), db::Valor(hay ? t : QStringLiteral(".")));
    ejecuta(armaInsert(QStringLiteral("Aux_MV_Cpte"), std::move(p)));
}

void Generador::filaPie() {
    if (!m_a.idTarea.isEmpty()) return;
    bool hay = false;
    const QString t = primeraObservacion(QStringLiteral("PP"), &hay);
    // Unlike the header, a missing footer adds no row, though an observation with empty text does.
    if (!hay) return;
    auto p = paresClave(QString());
    p.emplace_back(QStringLiteral("PieDePagina"), db::Valor(t));
    ejecuta(armaInsert(QStringLiteral("Aux_MV_Cpte"), std::move(p)));
}

// Writes values common to the whole voucher into each of its rows on this workstation, so they can
// be read from any row. The header text is set again here because filaEncabezado put it in one row
// only.
void Generador::actualizaciones(const db::Recordset& rs) {
    paso(QStringLiteral("Importe en letras"), [&] {
        ejecuta(QStringLiteral("UPDATE AUX_MV_CPTE SET IMPORTEENLETRAS = ?") + condicionFilas(),
                valoresFilas(u' ' + m_letras));
    });
    if (m_a.idTarea.isEmpty())
        paso(QStringLiteral("Encabezado"), [&] {
            bool hay = false;
            const QString t = primeraObservacion(QStringLiteral("EN"), &hay);
            ejecuta(QStringLiteral("UPDATE Aux_MV_Cpte SET Encabezado=?") + condicionFilas(),
                    valoresFilas(hay ? t : QStringLiteral(".")));
        });
    paso(QStringLiteral("Forma de pago"), [&] {
        const QString un = campo(rs, "UNegocio");
        // No business unit, or no text configured for it, leaves the column as it was. The text is
        // cut to 250 characters.
        if (un.isEmpty()) return;
        const QString fp =
            ModGlobal::CfgAux(QStringLiteral("FormaDePago_UN_") + un.trimmed()).trimmed().left(250);
        if (fp.isEmpty()) return;
        ejecuta(QStringLiteral("UPDATE Aux_MV_Cpte SET FormaDePago=?") + condicionFilas(), valoresFilas(fp));
    });
}

// ---- QR and logos

void Generador::qr(const db::Recordset& rs) {
    // The picture, the agency's logo and the company's logo are each prepared in a stage of their
    // own, and a last stage stores the row. A failure in one of the first leaves its variable
    // empty or at its default, and the row is still written.
    printing::data::PyQR componente;
    QString imagen, rutaQR;
    const QDate fecha = rs[QStringLiteral("Fecha")].toDate();
    paso(QStringLiteral("QR"), [&] {
        rutaQR = componente.crearArchivo();
        printing::data::DatosQR d;
        d.fecha = fecha.toString(QStringLiteral("yyyy-MM-dd"));
        d.cuit = ModGlobal::Cfg(QStringLiteral("CUIT"));
        d.cuit = d.cuit.remove(u'-').remove(u' ').remove(u'/').trimmed();
        // Turning the parts into numbers drops the leading zeros: "0001" becomes 1. A text that is
        // not a number gives 0.
        d.ptoVta = m_sucursal.toLong();
        d.nroCmp = m_numero.toLong();
        d.tipoCmp = Stuff10::ObtieneCodigoCpteAfip(m_tc, m_letra, m_fce);
        d.importe =
            FmtNroAS400::FormateaNumeroFijo(numero(campo(rs, "Importe")).toString(4, false), 13, 2);
        QString moneda = m_moneda.trimmed();
        // Currency "0" counts as 1 too, so it needs no exchange rate.
        if (moneda.isEmpty() || moneda == QStringLiteral("0")) moneda = QStringLiteral("1");
        d.moneda = QStringLiteral("PES");
        d.ctz = QStringLiteral("1");
        if (moneda != QStringLiteral("1")) {
            d.moneda = QStringLiteral("DOL");
            const QString dia = fecha.toString(QStringLiteral("yyyyMMdd"));
            // Takes the last rate recorded on the voucher's own day, the one with the highest ID.
            // The day is passed twice, once for each query. If there is no rate for that day, the
            // value "1" set above stays.
            db::Recordset c = abre(
                QStringLiteral(
                    "SELECT top 1 * FROM TA_COTIZACION WITH(NOLOCK) WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = ? AND ID = "
                    "(SELECT MAX(ID) AS ELID FROM TA_COTIZACION WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = ? )"),
                {dia, dia});
            // The code becomes part of a column name, currency 2 reading MONEDA2, so only one or
            // two digits are accepted. Otherwise the rate stays at "1".
            static const QRegularExpression digitos(QStringLiteral("^\\d{1,2}$"));
            if (!c.Eof() && digitos.match(moneda).hasMatch())
                d.ctz = FmtNroAS400::FormateaNumeroFijo(
                    numero(campo(c, ("MONEDA" + moneda.toLatin1()).constData())).toString(4, false), 13, 6);
        }
        d.tipoDocRec = FmtNroAS400::ObtieneTipoDocAfip(campo(rs, "documentotipo"));
        d.nroDocRec = campo(rs, "DOCUMENTONUMERO").remove(u'-').remove(u' ').remove(u'/');
        d.codAut = m_cae;
        // The result is only tested for being blank further on; the picture itself is read from
        // rutaQR. An error anywhere above skips this line, and the row then gets neither the QR
        // nor the agency's logo.
        imagen = componente.GenerarImagen(d);
    });
    // The default, kept when the stage below fails or the voucher is older than the configured
    // start.
    QString logoAfip = gFunciones().CarpetaPrograma() + QStringLiteral("AFIP.PNG");
    paso(QStringLiteral("Logo de la agencia"), [&] {
        QString inicio = ModGlobal::Cfg(QStringLiteral("cfgFechaInicioeFacARCA")).trimmed();
        // A missing setting is saved with the default, so later runs read it like one that was
        // configured.
        if (inicio.isEmpty()) {
            inicio = QStringLiteral("01/12/2024");
            ModGlobal::GrabaDfg(QStringLiteral("cfgFechaInicioeFacARCA"), inicio);
        }
        // The starting day itself already gets the new logo. A setting that cannot be read as a
        // date leaves the default file.
        const std::optional<QDate> desde = platform::FechaGuardada(QVariant(inicio));
        if (desde && *desde <= fecha) logoAfip = gFunciones().CarpetaPrograma() + QStringLiteral("ARCA.PNG");
    });
    QString logo;
    paso(QStringLiteral("Logo de la empresa"), [&] {
        // Nothing is put between the folder and the file name, so RutaImagenes has to end with its
        // separator.
        logo = ModGlobal::ObtieneRutaAbsoluta(ModGlobal::Cfg(QStringLiteral("RutaImagenes")).trimmed() +
                                              QStringLiteral("logo.jpg"));
        // An empty path is what later tells the row to show no company logo.
        if (!ModGlobal::PuedeAbrirArchivo(logo)) logo.clear();
    });
    paso(QStringLiteral("Fila QR"), [&] {
        // Only this workstation's row: the form reads the row of its own workstation, so another
        // workstation showing the same voucher keeps its QR.
        ejecuta(QStringLiteral("DELETE AUX_MV_CPTEQR WHERE Usuario = ? AND TC = ? AND IDCOMPROBANTE = ?"),
                {ModGlobal::gPuestoTrabajo, m_tc, m_id});
        // Asks for no rows, only for the columns, so that a row can be added and its picture
        // fields filled through the recordset. This opening does not pass through abre, so the
        // observer is called by hand.
        const QString sql = QStringLiteral("SELECT TOP 0 * FROM AUX_MV_CPTEQR");
        if (registro()) registro()(sql);
        db::Recordset q;
        q.Open(sql, gDB().gCnn, db::adOpenDynamic, db::adLockOptimistic);
        q.AddNew();
        q[QStringLiteral("Usuario")] = ModGlobal::gPuestoTrabajo;
        q[QStringLiteral("TC")] = m_tc;
        q[QStringLiteral("IdComprobante")] = m_id;
        // A first value; it is changed to "NO" below when there is no logo file.
        q[QStringLiteral("muestra_logo")] = m_posLogo;
        // The loaders leave a missing or unreadable picture in BXERR.LOG and the field empty.
        if (imagen.trimmed().isEmpty()) {
            q[QStringLiteral("QR_AFIP")] = QByteArray();
            q[QStringLiteral("IMG_AFIP")] = QByteArray();
        } else {
            ModGlobal::GrabaArchivoEnCampo(q[QStringLiteral("QR_AFIP")], rutaQR);
            ModGlobal::GrabaArchivoEnCampoPorPartes(q[QStringLiteral("IMG_AFIP")], logoAfip);
        }
        // Without a file the row says "NO" whatever the settings ask. With a file, the picture is
        // stored only if a position was chosen.
        if (logo.trimmed().isEmpty())
            q[QStringLiteral("muestra_logo")] = QStringLiteral("NO");
        else if (m_posLogo.trimmed() != QStringLiteral("NO"))
            ModGlobal::GrabaArchivoEnCampoPorPartes(q[QStringLiteral("LOGO_EMPRESA")], logo);
        q.Update();
    });
}

// ---- tasks

void Generador::tareas() {
    // Writes the voucher's tasks, or only one when idTarea is given. A voucher with no tasks gets
    // no title either, but a single task that is not in the tasks view is looked for in the diary.
    const bool ot = igual(m_tc, QStringLiteral("OT"));
    auto horas = [&](const QString& minutos) -> QString {
        // With NoMostrarImportesEnOT set to "SI", the time of a work order's tasks is printed as
        // blanks.
        if (ot && m_ocultaImportesOT) return QStringLiteral("      ");
        int32_t h = 0, m = 0;
        return ModGlobal::FormateaMinutos(numero(minutos).toDouble(), h, m, false);
    };
    const QString titulo = unoDe(m_tc.trimmed(), {"PR", "OT"})
                               ? QStringLiteral("Detalles de Tareas a Realizar")
                               : QStringLiteral("Detalles de Tareas Realizadas");
    const QString filtro = m_a.idTarea.isEmpty() ? QString() : QStringLiteral(" and idtarea = ?");
    // The extra value must be present exactly when filtro adds its marker; both depend on idTarea
    // being filled.
    const db::Parametros valores = m_a.idTarea.isEmpty() ? condicion() : condicion({m_a.idTarea});
    db::Recordset rs =
        abre(QStringLiteral("SELECT * FROM V_MV_CPTETAREAS  ") + kCondicion + filtro + QStringLiteral(" ORDER BY ID "),
             valores);
    if (rs.Eof()) {
        if (m_a.idTarea.isEmpty()) return;
        db::Recordset d =
            abre(QStringLiteral("SELECT * FROM V_MV_DIARIOS ") + kCondicion + filtro + QStringLiteral(" ORDER BY ID "),
                 valores);
        // The title is written before the diary is looped over, so it appears even when the diary
        // has no row for the task.
        seccion(titulo);
        for (; !d.Eof(); d.MoveNext()) {
            paso(QStringLiteral("Diario"), [&] {
                const QString obs = campo(d, "Observaciones");
                const QString desc = campo(d, "Descripcion").trimmed();
                // The description goes alone when limpia leaves nothing of the notes; otherwise
                // both go in one RTF text, the description first.
                const QString col2 =
                    limpia(obs.trimmed()).isEmpty()
                        ? desc
                        : QStringLiteral("{\\rtf1\\ansi ") + desc + QStringLiteral("\r\n ") + obs;
                auto p = paresClave(QStringLiteral("TA"));
                p.insert(p.end(),
                         {{QStringLiteral("Columna1"), db::Valor(campo(d, "IDTAREA").trimmed())},
                          {QStringLiteral("Columna2"), db::Valor(col2)},
                          {QStringLiteral("Columna3"), db::Valor(QStringLiteral(" "))},
                          {QStringLiteral("Columna4"), db::Valor(horas(campo(d, "Minutos")))},
                          {QStringLiteral("Columna5"), db::Valor(QStringLiteral("0"))},
                          {QStringLiteral("Columna6"), db::Valor(QStringLiteral("0"))},
                          {QStringLiteral("Columna7"), db::Valor(QStringLiteral("0"))}});
                ejecuta(armaInsert(QStringLiteral("AUX_MV_CPTE"), std::move(p)));
            });
        }
        return;
    }
    seccion(titulo);
    for (; !rs.Eof(); rs.MoveNext()) {
        paso(QStringLiteral("Tarea"), [&] {
            const QString tarea = campo(rs, "IDTAREA").trimmed();
            auto p = paresClave(QStringLiteral("TA"));
            p.insert(
                p.end(),
                {{QStringLiteral("Columna1"), db::Valor(tarea)},
                 {QStringLiteral("Columna2"), db::Valor(campo(rs, "Descripcion").trimmed())},
                 {QStringLiteral("Columna3"), db::Valor(QStringLiteral(" "))},
                 {QStringLiteral("Columna4"), db::Valor(horas(campo(rs, "Horas")))},
                 {QStringLiteral("Columna5"), db::Valor(importeTexto(campo(rs, "ValorHora")))},
                 {QStringLiteral("Columna6"), db::Valor(importeTexto(campo(rs, "Total")))},
                 {QStringLiteral("Columna7"), db::Valor(importeTexto(campo(rs, "valorHora_S_Iva")))}});
            ejecuta(armaInsert(QStringLiteral("AUX_MV_CPTE"), std::move(p)));
            // Additional text in RTF gets a second row of the same task, with zeros in the number
            // columns. Only a text with one of these RTF openings is printed; a plain one adds no
            // row. The test runs on a lower-case copy, while the row takes the text in its
            // original case.
            const QString adicional = campo(rs, "descripcionadicional");
            const QString t = adicional.trimmed().toLower();
            if (t.contains(QStringLiteral("{\\rtf1\\ansi")) ||
                t.contains(QStringLiteral("{\\rtf1\\fbidis"))) {
                // A copy, because ReemplazaEscapesRtf changes the text it is given.
                QString texto = adicional;
                auto a = paresClave(QStringLiteral("TA"));
                a.insert(a.end(),
                         {{QStringLiteral("COLUMNA1"), db::Valor(tarea)},
                          {QStringLiteral("COLUMNA2"), db::Valor(ModGlobal::ReemplazaEscapesRtf(texto))},
                          {QStringLiteral("COLUMNA3"), db::Valor(QString())},
                          {QStringLiteral("COLUMNA4"), db::Valor(QStringLiteral("0"))},
                          {QStringLiteral("COLUMNA5"), db::Valor(QStringLiteral("0"))},
                          {QStringLiteral("COLUMNA6"), db::Valor(QStringLiteral("0"))},
                          {QStringLiteral("COLUMNA7"), db::Valor(QStringLiteral("0"))}});
                ejecuta(armaInsert(QStringLiteral("AUX_MV_CPTE"), a));
            }
        });
    }
}

// ---- supplies, batches and dispatches

db::Valor Generador::columnaLote(Campos& rs, QString& resumen, QString& textoLote) {
    // Returns the batch text for Columna8 and has two more results: resumen grows with this line's
    // batches, and textoLote is left for the dispatch step. Batches come from Cuenta_Series_Lotes,
    // which keeps those paired with a number above zero.
    QString lotes = campo(rs, "Nro_Lote");
    QString lista = ModGlobal::Cuenta_Series_Lotes(lotes, campo(rs, "Nro_Serie"));
    textoLote = lista;
    // For this type the summary takes the batch field itself, whatever the paired numbers say.
    // textoLote was set before and still has the paired batches.
    if (igual(m_tc, QStringLiteral("nc")))
        lista = sinCaracteres(campo(rs, "Nro_Lote"), QString(QChar(0xFF)), QStringLiteral("|"));
    // Limits what one line can add to the summary.
    if (lista.trimmed().size() > 50) lista = ancho50(lista.trimmed());
    if (!textoLote.trimmed().isEmpty()) {
        // The whole text is looked up as one batch name, so a line with batches "L1 L2" searches
        // for exactly that and not for each of them.
        db::Recordset d = abre(QStringLiteral(" select * from stk_despachos where ltrim(rtrim(NroLote)) = ?"),
                               {textoLote.trimmed()});
        if (!d.Eof()) {
            textoLote = textoLote.trimmed();
            const QString cp = campo(d, "ControladoPor").trimmed();
            const QString de = campo(d, "Descripcion").trimmed();
            // For batch L5 controlled by X this gives "L5 /X", followed by "/Orig." and the origin
            // when there is a description.
            if (!cp.isEmpty()) textoLote += QStringLiteral(" /") + cp;
            if (!de.isEmpty())
                textoLote += QStringLiteral("/Orig.") + gFunciones().TextoDespacho(de).trimmed();
            textoLote = limpia(textoLote);
        }
    } else {
        // With no paired batch the field is read afresh, because lotes was changed by
        // Cuenta_Series_Lotes.
        textoLote = campo(rs, "Nro_Lote");
    }
    resumen += u' ' + lista.trimmed();
    return db::Valor(ancho50(textoLote.trimmed()));
}

void Generador::filaDespacho(const QString& textoLote) {
    db::Recordset d =
        abre(QStringLiteral(" select * from stk_despachos where ltrim(rtrim(NroLote)) = ?"), {textoLote.trimmed()});
    if (d.Eof()) return;
    QString t = textoLote + QStringLiteral(" - ") +
                gFunciones().TextoDespacho(campo(d, "ControladoPor")).trimmed() + QStringLiteral(" Orig.") +
                campo(d, "Descripcion").trimmed();
    t = limpia(t);
    // Several lines of a voucher may share a dispatch, so the row is inserted only if no "XX" row
    // with the same text exists. The keys and the text are passed twice, first for the test and
    // then for the insert.
    ejecuta(QStringLiteral("if not exists(select Usuario from Aux_MV_Cpte where Usuario = ? and TC = ? and IdComprobante = "
                           "? and IdComplemento = ? and Tipo = 'XX' and SECCION = ?) INSERT INTO "
                           "Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION) VALUES (?,?,?,?,'XX',?)"),
            {m_puesto, m_tc, m_id, m_complemento, t, m_puesto, m_tc, m_id, m_complemento, t});
}

void Generador::insumos(const db::Recordset& cpte) {
    // Supplies belong to the whole voucher, so a printout of one task leaves them out.
    if (!m_a.idTarea.isEmpty()) return;
    QString resumen;
    db::Recordset rs = abre(QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS ") + kCondicion + QStringLiteral(" ORDER BY ID"),
                            condicion());
    if (!rs.Eof()) {
        seccion(unoDe(m_tc.trimmed(), {"PR", "OT"})
                    ? QStringLiteral("Insumos - Materiales a Utilizar - Productos")
                    : QStringLiteral("Insumos - Materiales Utilizados - Productos"));
        const bool roba = igual(ModGlobal::Cfg(QStringLiteral("RobaIvaProforma")), QStringLiteral("SI"));
        const QString condIva = campo(cpte, "CondicionIva").trimmed();
        Campos c(rs);
        for (; !rs.Eof(); rs.MoveNext()) {
            // Declared outside the stage because the dispatch stage below reads it. It starts
            // empty on each line, so a line that fails before its batches are read adds no
            // dispatch.
            QString textoLote;
            paso(QStringLiteral("Insumo"), [&] {
                QString desc = campo(c, "Descripcion").trimmed();
                const QVariant entregado = c["EntregadoMOstrador"].Value();
                // Adds the quantity handed over at the counter to the description, only when the
                // setting is on and the quantity is above zero.
                if (m_entregadoMostrador && !entregado.isNull() &&
                    numero(c, "EntregadoMOstrador") > Currency::fromInt(0))
                    desc += QStringLiteral(" *** ENTREGADO : ") + litNumero(c, "EntregadoMOstrador").literal() +
                            QStringLiteral(" ***");
                const QString tcLinea = campo(c, "TC").trimmed();
                const Currency imp = numero(c, "Importe"), sin = numero(c, "importe_s_iva"),
                               alic = numero(c, "AlicIVA"), total = numero(c, "Total");
                // numero turns Null into 0, so two missing amounts would look equal below; this
                // keeps them from being taken for amounts without VAT.
                const bool nulos = c["Importe"].isNull() ||
                                   c["importe_s_iva"].isNull() ||
                                   c["AlicIVA"].isNull();
                // Decides whether VAT has to be added to the printed amounts. The first case is a
                // proforma for a customer of condition "1" with RobaIvaProforma on; the second,
                // tried when the first does not hold, is an "FC" or "NC" whose identifier ends in
                // B. In both, the amount must equal the one without VAT and the rate must be above
                // zero: an amount that already includes VAT would otherwise get it twice.
                bool iva = roba && unoDe(tcLinea, {"FP", "NCFP", "NDFP"}) && condIva == QStringLiteral("1");
                if (iva) iva = !nulos && imp == sin && alic > Currency::fromInt(0);
                if (!iva) {
                    iva = unoDe(tcLinea, {"FC", "NC"}) &&
                          igual(campo(c, "IdComprobante").right(1), QStringLiteral("B"));
                    if (iva) iva = !nulos && imp == sin && alic > Currency::fromInt(0);
                }
                // The amount with its VAT as one exact share, v × (100 + alic) ÷ 100, rounded once.
                auto conIva = [&](Currency v) {
                    // An amount of 200 at a rate of 21 gives 200 × 121 ÷ 100 = 242.
                    const Currency cien = Currency::fromInt(100);
                    return db::Valor(
                        importeTexto(platform::Proporcion(v, cien + alic, cien).toString(4, false)));
                };
                auto p = paresClave(QStringLiteral("IN"));
                // Columna5 and Columna6 may carry the added VAT; Columna7 keeps the amount without
                // it in each case.
                p.insert(
                    p.end(),
                    {{QStringLiteral("Columna1"), db::Valor(campo(c, "IdArticulo").trimmed())},
                     {QStringLiteral("Columna2"), db::Valor(sinCaracteres(desc, QStringLiteral("'")))},
                     {QStringLiteral("Columna3"), db::Valor(campo(c, "IdUnidad"))},
                     {QStringLiteral("Columna4"), db::Valor(campo(c, "Cantidad"))},
                     {QStringLiteral("Columna5"),
                      iva ? conIva(imp) : db::Valor(importeTexto(c, "Importe"))},
                     {QStringLiteral("Columna6"),
                      iva ? conIva(total) : db::Valor(importeTexto(c, "Total"))},
                     {QStringLiteral("Columna7"), db::Valor(importeTexto(c, "importe_s_iva"))}});
                // This call also fills resumen and textoLote, which are read after the row has
                // been built.
                p.emplace_back(QStringLiteral("Columna8"), columnaLote(c, resumen, textoLote));
                agregaColumnasArticulo(p, c);
                p.emplace_back(QStringLiteral("CANTIDAD_ORIGEN"), litNumero(c, "CANTIDAD_ORIGEN"));
                // COLUMNA16 and COLUMNA17 mean different things by this flag: Ud_Pr and Importe_Ud
                // when it is on, the shortened description and the VAT rate when it is off. A
                // report that reads them has to know which case applies.
                if (ModGlobal::gMaderera) {
                    p.emplace_back(QStringLiteral("COLUMNA16"), db::Valor(campo(c, "Ud_Pr")));
                    p.emplace_back(QStringLiteral("COLUMNA17"), litNumero(c, "Importe_Ud"));
                } else {
                    p.emplace_back(QStringLiteral("COLUMNA17"), litNumero(c, "AlicIVA"));
                    p.emplace_back(QStringLiteral("Columna16"),
                                   db::Valor(ancho50(sinCaracteres(campo(c, "Descripcion").trimmed(),
                                                                        QStringLiteral("'")))));
                    QString cod;
                    db::Recordset a =
                        abre(QStringLiteral("SELECT TOP 1 CodigoArtProveedor FROM V_MA_ARTICULOS WHERE "
                                            "LTRIM(RTRIM(idarticulo)) = ?"),
                             {campo(c, "IdArticulo").trimmed()});
                    // An article that is not found leaves the supplier's code empty and the line
                    // is still printed.
                    if (!a.Eof()) cod = campo(a, "CodigoArtProveedor");
                    p.emplace_back(QStringLiteral("PiedePagina"), db::Valor(cod.trimmed()));
                }
                // Sent from here and not through ejecuta, because an error must first end the
                // transaction and be shown to the user before it is raised.
                const Insercion sql = armaInsert(QStringLiteral("AUX_MV_CPTE"), std::move(p));
                if (registro()) registro()(db::componeSentencia(sql.texto, sql.valores));
                gDB().EjecutaConsultaSQL(sql.texto, sql.valores);
                const auto& e = gDB().gCnn.errors();
                if (e.Count() > 0) {
                    // Copied before the commit, since e refers to the connection's own list and
                    // later statements may change it.
                    const QString d = e.Item(0).description;
                    // No lock is held while the message waits for the user.
                    const bool propia = m_transaccion;
                    // Commits the lines written so far and clears m_transaccion, which is why its
                    // value was saved just above. A new transaction is begun afterwards only if
                    // this run had its own; one opened by the caller stays open during the
                    // message.
                    confirmaTransaccion();
                    platform::MsgBox(d, platform::mb::OkOnly);
                    if (propia) abreTransaccion();
                    // Makes the stage fail, so the error is also recorded. The loop then goes on
                    // with the next line.
                    throw platform::VbError(-2147217900, d, kRutina);
                }
            });
            paso(QStringLiteral("Despacho"), [&] {
                // A bar alone is a separator with no batch beside it.
                if (textoLote.trimmed() == QStringLiteral("|")) textoLote.clear();
                if (!textoLote.trimmed().isEmpty()) filaDespacho(textoLote);
            });
        }
    }
    // The batches of all the lines go together into a single "ZZ" row; without any there is no
    // row.
    resumen = resumen.trimmed();
    if (!resumen.isEmpty())
        ejecuta(QStringLiteral(
                    "INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION) VALUES (?,?,?,?,'ZZ',?)"),
                {m_puesto, m_tc, m_id, m_complemento, resumen});
}

void Generador::pendientesPedido(const db::Recordset& cpte) {
    // Applies only to a voucher that comes from an "NP" order; without an origin there is nothing
    // to compare.
    if (cpte[QStringLiteral("ComprobanteOrigen")].isNull() ||
        !igual(campo(cpte, "TcOrigen"), QStringLiteral("NP")))
        return;
    db::Recordset rs =
        abre(QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = 'NP' AND IDCOMPROBANTE =?  ORDER BY ID"),
             {campo(cpte, "ComprobanteOrigen")});
    if (rs.Eof()) return;
    // Written as soon as the order has lines, before it is known whether any is still pending, so
    // the title can stand with no line under it.
    seccion(QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparacion)"));
    for (; !rs.Eof(); rs.MoveNext()) {
        paso(QStringLiteral("Pendiente"), [&] {
            // The order's lines give the article's data, and this view tells whether the article
            // is still pending. A line without a match returns from its stage and is left out
            // without an error.
            db::Recordset x =
                abre(QStringLiteral("SELECT TOP 1 * FROM VT_V_MV_Insumos_NPPendiente WHERE TC = 'NP' AND "
                                    "IDCOMPROBANTE = ? AND IDARTICULO = ?"),
                     {campo(rs, "IdComprobante"), campo(rs, "IdArticulo")});
            if (x.Eof()) return;
            // These rows share the type "IN" with the delivered supplies. The quantity in Columna4
            // is 0 and the ordered quantity goes in CANTIDAD_ORIGEN.
            auto p = paresClave(QStringLiteral("IN"));
            p.insert(
                p.end(),
                {{QStringLiteral("Columna1"), db::Valor(campo(rs, "IdArticulo").trimmed())},
                 {QStringLiteral("Columna2"),
                  db::Valor(sinCaracteres(campo(rs, "Descripcion").trimmed(), QStringLiteral("'")))},
                 {QStringLiteral("Columna3"), db::Valor(campo(rs, "IdUnidad"))},
                 {QStringLiteral("Columna4"), db::Valor(QStringLiteral("0"))},
                 {QStringLiteral("Columna5"), db::Valor(importeTexto(campo(rs, "Importe")))},
                 {QStringLiteral("Columna6"), db::Valor(importeTexto(campo(rs, "Total")))},
                 {QStringLiteral("Columna7"), db::Valor(importeTexto(campo(rs, "importe_s_iva")))},
                 {QStringLiteral("Columna8"),
                  db::Valor(
                      limpia(sinCaracteres(campo(rs, "Nro_Lote"), QStringLiteral("|"))).trimmed())}});
            Campos c(rs);
            agregaColumnasArticulo(p, c);
            p.emplace_back(QStringLiteral("CANTIDAD_ORIGEN"), litNumero(campo(rs, "Cantidad")));
            ejecuta(armaInsert(QStringLiteral("AUX_MV_CPTE"), std::move(p)));
        });
    }
}

// ---- other concepts

void Generador::otrosConceptos() {
    // Other concepts are observations of type "OC" of the whole voucher, so a printout of one task
    // skips them.
    if (!m_a.idTarea.isEmpty()) return;
    const bool ignoraCero =
        igual(ModGlobal::Cfg(QStringLiteral("IgnoraImportesCeroEnOC")), QStringLiteral("SI"));
    db::Recordset rs = abre(QStringLiteral("SELECT * FROM V_MV_CPTE_Observ ") + kCondicion +
                                QStringLiteral(" AND Tipo_Obs = 'OC'  ORDER BY ID"),
                            condicion());
    if (rs.Eof()) return;
    seccion(QStringLiteral("Otros Conceptos - Observaciones - Comentarios"));
    // With IgnoraImportesCeroEnOC set to "SI", an amount of zero becomes an empty text; otherwise
    // it is formatted like the others.
    auto monto = [&](const QString& t) {
        if (ignoraCero && numero(t) == Currency::fromInt(0)) return db::Valor(QString());
        return db::Valor(importeTexto(t));
    };
    for (; !rs.Eof(); rs.MoveNext()) {
        paso(QStringLiteral("Otro concepto"), [&] {
            // For identifiers ending in A, Columna6 shows the amount without VAT, for the others
            // the full one. Columna7 has the amount without VAT in both cases.
            const bool letraA = igual(campo(rs, "IdComprobante").right(1), QStringLiteral("A"));
            // Columna12 and Columna13 carry fechavj and NroViaje in these rows, not the control
            // and units they hold in supply rows, so a reader must look at the type first. Both
            // keep Null as Null.
            auto p = paresClave(QStringLiteral("OC"));
            p.insert(
                p.end(),
                {{QStringLiteral("Columna1"), db::Valor(QString())},
                 {QStringLiteral("Columna2"),
                  db::Valor(sinCaracteres(campo(rs, "Observacion").trimmed(), QStringLiteral("'")))},
                 {QStringLiteral("Columna3"), db::Valor(QStringLiteral("0"))},
                 {QStringLiteral("Columna4"), db::Valor(QStringLiteral("0"))},
                 {QStringLiteral("Columna5"), db::Valor(QStringLiteral("0"))},
                 {QStringLiteral("Columna6"), monto(campo(rs, letraA ? "importe_s_iva" : "Importe"))},
                 {QStringLiteral("Columna7"), monto(campo(rs, "importe_s_iva"))},
                 {QStringLiteral("Columna8"), db::Valor(QStringLiteral("0"))},
                 {QStringLiteral("Columna12"), litNulo(rs[QStringLiteral("fechavj")].Value())},
                 {QStringLiteral("Columna13"), litNulo(rs[QStringLiteral("NroViaje")].Value())}});
            ejecuta(armaInsert(QStringLiteral("AUX_MV_CPTE"), std::move(p)));
        });
    }
}

} // namespace

namespace ModGlobal {

QStringList GeneraAuxiliarComprobantes(QString& TC, const QString& SucursalDesde, const QString& NumeroDesde,
                                       const QString& LetraDesde, const QString& IdComplementoDesde,
                                       int16_t LineasSeccion, const QString& SucursalHasta,
                                       const QString& NumeroHasta, const QString& LetraHasta,
                                       const QString& IdComplementoHasta, const QString& ListaId,
                                       const QString& ListaIdComprobante, const QString& IdTarea,
                                       bool ConservarFilas) {
    Generador g({TC, SucursalDesde, NumeroDesde, LetraDesde, IdComplementoDesde, LineasSeccion, SucursalHasta,
                 NumeroHasta, LetraHasta, IdComplementoHasta, ListaId, ListaIdComprobante, IdTarea,
                 ConservarFilas});
    // TC was copied into g above, so it can now receive the resulting type.
    return g.corre(TC);
}

QString ReemplazaEscapesRtf(QString& texto) {
    // Replaces in the caller's own text and also returns it: "d\eda" becomes "dia". Upper-case
    // escapes are replaced as well, by the same lower-case letter.
    static const std::pair<const char*, const char*> pares[] = {
        {"\\e1", "a"}, {"\\e9", "e"}, {"\\ed", "i"}, {"\\f3", "o"}, {"\\fa", "u"}};
    // A hex escape (\'e9) is left to the report, which shows it as its accented letter.
    for (const auto& [b, p] : pares)
        texto.replace(QString::fromLatin1(b), QString::fromLatin1(p), Qt::CaseInsensitive);
    return texto;
}

// Splits a text at its bars into trimmed parts and leaves one empty entry at the end. "|A|B" gives
// "A", "B", "" because one leading bar is dropped; an empty text gives a single empty entry. An
// empty part in the middle is kept, "A||B" giving "A", "", "B", "", so that two lists can be
// matched by position.
void Cuenta_Series_Y_Lotes(const QString& texto, QStringList& lista) {
    lista = QStringList{QString()};
    QString s = texto.trimmed();
    if (s.startsWith(u'|')) s.remove(0, 1);
    // Positions count from 1 here, and 0 means that no bar was found.
    int p = int(s.indexOf(u'|')) + 1;
    if (p == 0) {
        if (!s.isEmpty()) {
            lista.last() = s.trimmed();
            lista << QString();
        }
        return;
    }
    for (;;) {
        lista.last() = s.left(p - 1).trimmed();
        lista << QString();
        // As p counts from 1, this skips the part just taken and its bar.
        s = s.mid(p);
        if (s.trimmed().isEmpty()) return;
        p = int(s.indexOf(u'|')) + 1;
        // After the last bar p points one past the end: the rest is taken whole, the next mid
        // gives an empty text, and the loop ends.
        if (p == 0) p = int(s.size()) + 1;
    }
}

// Keeps the batches whose partner at the same position in pareados is a number above zero, each
// followed by a blank. Batches "L1|L2|L3" with "2|0|1" give "L1 L3 ". The marks with code 0xFF are
// removed from the caller's own text, not from a copy.
QString Cuenta_Series_Lotes(QString& lotes, const QString& pareados) {
    lotes.remove(QChar(0xFF));
    QStringList p, l;
    Cuenta_Series_Y_Lotes(pareados, p);
    Cuenta_Series_Y_Lotes(lotes, l);
    // With nothing to pair, each batch gets an empty partner, which counts as 0. The result is
    // then empty, and columnaLote falls back to the raw field.
    if (pareados.isEmpty() && !lotes.isEmpty()) {
        p.clear();
        for (int i = 0; i < l.size(); ++i)
            p << QString();
    }
    QString r;
    for (int i = 0; i < l.size(); ++i) {
        // Batches beyond the end of the paired list have no number and are left out.
        if (i >= p.size()) continue;
        if (gFunciones().TextoANumero(p[i]) > Currency::fromInt(0)) r += l[i] + u' ';
    }
    return r;
}

} // namespace ModGlobal

namespace printing::data {

// Replaces the observer for the whole program; an empty function turns it off. It is called before
// a statement runs, so it also sees the ones that then fail.
void EstableceRegistroSentencias(std::function<void(const QString&)> r) {
    registro() = std::move(r);
}

} // namespace printing::data
