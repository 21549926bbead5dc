/*
 * Shares the amount of one account line among cost centres and lets the operator correct the
 * shares. A load fills the captions and a grid, whose row 0 is the heading, from an earlier
 * script, a distribution table or the account's own rows. Typed values pass field rules that keep
 * percentage and amount in step; accepting checks centres and sum, and the rows can then be
 * written out as insert statements. The caption `lblImporte` is where the line amount is kept, so
 * it must be set before any share is computed, and `Row` tells the field rules which line they
 * judge.
 */
#include "payment/accounts/confirma_ccosto.h"

#include "core/login_context.h"
#include "core/modglobal_format.h"
#include "core/modglobal_grilla.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "payment/accounts/centros_costo.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <cmath>

namespace ccosto {

using platform::Currency;

namespace {

const QString kAviso = QStringLiteral("Aviso al operador...");

QString texto(const QVariant& v) {
    return gFunciones().CampoATexto(v);
}

// A stored percentage; null reads 0.
Currency porcentajeCampo(const db::Recordset& rs, const QString& campo) {
    return rs.Fields(campo).toCurrency();
}

// One lookup per row added to the grid. A null result turns into an empty description, since
// toString() of a null QVariant is empty.
QString descripcionCentro(const QString& codigo) {
    return gDB()
        .DatosTabla(QStringLiteral("TA_CCOSTO"), codigo, QStringLiteral("DESCRIPCION"),
                    QStringLiteral("CODIGO"), 8, {}, true, false)
        .toString();
}

// The Currency value's plain text: no grouping, no trailing zeros ("201", "100,5").
QString textoImporte(Currency c) {
    return platform::Format(c, QString());
}

Currency cien() {
    return Currency::fromInt(100);
}

// Share of the line: percentage x amount / 100, in one exact step (two would round twice and
// overflow on the product of a large line although the share fits).
Currency parte(Currency porcentaje, Currency importe) {
    // For example 25 % of a line of 201,00 is 25 x 201 / 100 = 50,25.
    return platform::Proporcion(porcentaje, importe, cien());
}

// The percentage an amount is of the line, in one exact step; 0 for a line of 0.
Currency porcentajeDe(Currency importe, Currency linea) {
    if (linea == Currency()) return {};
    // The inverse of `parte`: 50,25 of a line of 201,00 is 50,25 x 100 / 201 = 25. The line is the
    // divisor, hence the test for 0 before it.
    return platform::Proporcion(importe, cien(), linea);
}

// A truth value as stored or written: a non-zero number or a true word.
bool verdadero(const QString& t) {
    const QString s = t.trimmed();
    if (s.isEmpty()) return false;
    if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
        s.compare(QStringLiteral("verdadero"), Qt::CaseInsensitive) == 0)
        return true;
    // Any other text counts by its number: "1" and "-1" are true, "0" is false, and a text that
    // cannot be read as a number is false too.
    const auto n = gFunciones().LeeNumero(s);
    return n && *n != Currency();
}

// Money comparison: the typed value read by the regional rules.
std::optional<Currency> numeroTecleado(const QString& t) {
    return gFunciones().LeeNumero(t);
}

// The factory lives in a function static, built on first use, so it can be set or asked for from
// any other static initialisation without depending on its order.
FabricaVentanaCCosto& fabrica() {
    static FabricaVentanaCCosto f;
    return f;
}

// Without a window nothing can be confirmed: a distribution that must be asked comes back cancelled.
class VentanaSinPantalla : public VentanaCCosto {
public:
    // Loads as a real window would, so the model has its combo filled from the database and its
    // grid reduced to the heading before a caller touches it.
    VentanaSinPantalla() { m.Cargar(); }
    ConfirmaCCosto& modelo() override { return m; }
    void setTitulo(const QString& titulo) override { m.LblTitulo = titulo; }
    void mostrarModal() override { m.gCancelar = true; }

private:
    ConfirmaCCosto m;
};

} // namespace

// Replaces the factory for every window created afterwards; windows already created are not
// affected. An empty factory brings back the windowless one.
void setFabricaVentanaCCosto(FabricaVentanaCCosto nueva) {
    fabrica() = std::move(nueva);
}

// The caller owns the window, and with it the model that `modelo()` returns by reference: that
// reference must not outlive the pointer.
std::unique_ptr<VentanaCCosto> crearVentanaCCosto() {
    if (fabrica()) return fabrica()();
    return std::make_unique<VentanaSinPantalla>();
}

// Leaves the grid with its heading, so `Rows()` is 1 and the loops that start at row 1 find
// nothing. The combo stays unread until one of the `Cargar` overloads runs.
ConfirmaCCosto::ConfirmaCCosto() : m_rsTablaActiva(std::make_unique<db::Recordset>()) {
    MSFLEX_InicializaCC();
}

ConfirmaCCosto::~ConfirmaCCosto() {
    cierraTablaActiva();
}

void ConfirmaCCosto::cierraTablaActiva() noexcept {
    // Unload: the form's recordset is closed, errors ignored.
    if (!m_rsTablaActiva) return; // handed to another
    // Runs from the destructor and from the noexcept move assignment, where an exception that got
    // out would end the program; that is why the failure of a close is dropped here.
    try {
        gDB().CierraRecordset(*m_rsTablaActiva);
    } catch (...) {
    }
}

// Takes over the whole state of the other dialog, grid, captions, boxes and recordset. A new field
// of the class has to be added to this list by hand, or it keeps its old value after a move.
ConfirmaCCosto& ConfirmaCCosto::operator=(ConfirmaCCosto&& otro) noexcept {
    // Without this test a self-assignment would close the recordset it is about to keep.
    if (this == &otro) return *this;
    // The own recordset is closed before the pointer is replaced, while it can still be reached.
    cierraTablaActiva();
    gCancelar = otro.gCancelar;
    gHayCCostos = otro.gHayCCostos;
    CuentaCC = std::move(otro.CuentaCC);
    grilla = std::move(otro.grilla);
    Row = otro.Row;
    Col = otro.Col;
    LblTitulo = std::move(otro.LblTitulo);
    lblCuenta = std::move(otro.lblCuenta);
    lblImporte = std::move(otro.lblImporte);
    lblRestoPorc = std::move(otro.lblRestoPorc);
    lblRestoImporte = std::move(otro.lblRestoImporte);
    lblSaldoPorc = std::move(otro.lblSaldoPorc);
    lblSaldoImporte = std::move(otro.lblSaldoImporte);
    labelsVerdes = otro.labelsVerdes;
    labelsRefrescados = otro.labelsRefrescados;
    txtCCosto = std::move(otro.txtCCosto);
    txtPorcentaje = std::move(otro.txtPorcentaje);
    TxtImporte = std::move(otro.TxtImporte);
    cboTablasDist = std::move(otro.cboTablasDist);
    cboIndex = otro.cboIndex;
    listVisible = otro.listVisible;
    FilaCCosto = otro.FilaCCosto;
    ErrorCampo = otro.ErrorCampo;
    EnLista = otro.EnLista;
    // Leaves the other object with a null pointer, the case `cierraTablaActiva` tests for. That
    // object must not call `AbrirRecordset` afterwards, because it dereferences the pointer.
    m_rsTablaActiva = std::move(otro.m_rsTablaActiva);
    return *this;
}

// Opens one row of the named table into the recordset the object holds, which stays open until the
// destructor or a move assignment closes it. The table name is an identifier and cannot be passed
// as a quoted literal, so it goes through `NombreSeguro`. An error goes to `TratamientoErrores`
// under the routine's name.
void ConfirmaCCosto::AbrirRecordset(const QString& lTablaActiva) {
    const QString rutina = QStringLiteral("Abrir Recordser");
    std::vector<platform::StepRunner::Step> pasos = {[&] {
        gDB().AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM ") + DB_Dll::NombreSeguro(lTablaActiva) +
                                 QStringLiteral(" with(nolock) "),
                             *m_rsTablaActiva, &gDB().gCnn);
    }};
    platform::StepRunner runner(
        [&](const platform::VbError& e) { return gDB().TratamientoErrores(e, std::nullopt, rutina); });
    runner.run(pasos);
}

// The form of cells and boxes, without thousands separators. These texts are read back as numbers
// by the sums and the rules, so the format has to stay one that `TextoANumero` can read.
QString ConfirmaCCosto::Fmt(Currency valor) {
    return ModGlobal::FmtMoneda(valor, -1, false);
}

// Reads the line amount back from its caption, so an unset caption gives wrong shares everywhere.
// Within this code only `CargarCcostos` writes it, through `textoImporte`; a move assignment
// copies it.
Currency ConfirmaCCosto::importeLinea() const {
    return gFunciones().TextoANumero(lblImporte);
}

namespace {

// The dialog's load makes the additional start parameter upper-case ("0" when empty) for the rest
// of the run.
void parametroEnMayusculas() {
    QString& p = ModGlobal::gParametroAdicional;
    p = p.isEmpty() ? QStringLiteral("0") : p.toUpper();
}

} // namespace

// Call it before `CargarCcostos`: it empties the boxes and the grid, and the combo has to be
// filled for a distribution table to be found in it.
void ConfirmaCCosto::Cargar() {
    parametroEnMayusculas();
    Inicializa();
    CargarTablasDist();
}

// The same load with a combo list the caller already has, for instance from `LeeTablasDist`, which
// saves the query. The list must have the item format of that method, or `seleccionaTabla` will
// not find its table.
void ConfirmaCCosto::Cargar(const QStringList& tablasDist) {
    parametroEnMayusculas();
    Inicializa();
    cboTablasDist = tablasDist;
    cboIndex = -1;
}

void ConfirmaCCosto::Inicializa() {
    txtCCosto.clear();
    TxtImporte.clear();
    txtPorcentaje.clear();
    MSFLEX_InicializaCC();
}

// Row 0 is the heading and lines run from 1 to `Rows()` - 1, so `Row` 0 means that no line is
// current. The order of these five texts has to agree with the Col constants that index the cells.
void ConfirmaCCosto::MSFLEX_InicializaCC() {
    Fila cabecera;
    cabecera.celdas =
        QStringList{QStringLiteral("Línea"), QStringLiteral("C.Costo"), QStringLiteral("Descripción"),
                    QStringLiteral("Porcentaje"), QStringLiteral("Importe")};
    grilla.assign(1, cabecera);
    Row = 0;
    Col = 0;
}

void ConfirmaCCosto::CargarTablasDist() {
    cboTablasDist = LeeTablasDist();
    // -1 is no selection; index 0 is the blank item that heads the list.
    cboIndex = -1;
}

// Builds the combo's items, a blank one first. A distribution table has one record per centre; the
// GROUP BY folds those that share code, name and concept into a single item.
QStringList ConfirmaCCosto::LeeTablasDist() {
    QStringList cboTablasDist{QString()};
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT CODIGO,NOMBRE,CONCEPTO FROM MA_CUENTAS_CCDIST GROUP BY "
                                        "CODIGO,NOMBRE,CONCEPTO ORDER BY CODIGO"),
                         rs);
    while (rs.State() == db::adStateOpen && !rs.Eof()) {
        // Two other places depend on this exact format: `CargarCcostos` builds the same text to
        // find the item, and `cboTablasDist_Click` takes the code from its first four characters.
        cboTablasDist << texto(rs.Fields(QStringLiteral("codigo")).Value()) + QStringLiteral("    - ") +
                             texto(rs.Fields(QStringLiteral("nombre")).Value()) + QStringLiteral(" - ") +
                             texto(rs.Fields(QStringLiteral("concepto")).Value());
        rs.MoveNext();
    }
    gDB().CierraRecordset(rs);
    return cboTablasDist;
}

// Appends a line and looks up the centre's description. Percentage and amount arrive as formatted
// text, so each caller decides on their format and has already computed the share.
void ConfirmaCCosto::agregaFila(const QString& linea, const QString& ccosto, const QString& porcentaje,
                                const QString& importe) {
    Fila f;
    f.celdas = QStringList{linea, ccosto, descripcionCentro(ccosto), porcentaje, importe};
    grilla.push_back(f);
}

// Tries the sources in order: the script of an earlier distribution, the table named by `Dist`,
// the table the account names, the account's own rows. True means that the account takes a
// distribution, `gHayCCostos` that lines were loaded: an account with USACCOSTOS=1 but no rows
// gives true with the flag still false. When the answer is false, captions and grid keep their
// earlier contents.
bool ConfirmaCCosto::CargarCcostos(const QString& Cuenta, Currency Importe, const QString& Dist,
                                   const QString& CCostoActual) {
    CuentaCC = Cuenta;
    gHayCCostos = false;
    // Only a blank account is no account to distribute.
    if (Cuenta.trimmed().isEmpty()) return false;
    DB_Dll& base = gDB();
    const ExtFunciones& fn = gFunciones();
    // Runs only once a source is known to apply. In the branches that load lines it comes first,
    // since a later step may read the line amount from its caption.
    auto etiquetas = [&] {
        // Code, one blank, description: `BuscaSugerencias` recovers the account code by cutting
        // this caption at its first blank.
        lblCuenta = Cuenta + u' ' +
                    base.DatosTabla(QStringLiteral("MA_CUENTAS"), Cuenta, QStringLiteral("Descripcion"),
                                    QStringLiteral("Codigo"), 8, {}, true, false)
                        .toString();
        // The line's own figure, every decimal of it ("380615,0745"): the shares, the combo and
        // the labels read the line back from here, and a rounded caption would share another.
        lblImporte = textoImporte(Importe);
    };

    // A script already made wins over all the stored distributions, so what the operator confirmed
    // before is shown again.
    if (!CCostoActual.isEmpty()) {
        etiquetas();
        MSFLEX_InicializaCC();
        // Statements are divided by CR LF. Splitting at CR leaves the LF at the head of the next
        // piece, where the trim removes it; the empty piece after the last statement is skipped.
        const QStringList piezas = CCostoActual.split(u'\r');
        for (int i = 0; i < piezas.size(); ++i) {
            const QString pieza = piezas[i].trimmed();
            if (pieza.isEmpty()) continue;
            const auto s = LeeSentenciaInsert(pieza);
            if (!s) continue;
            const QString centro = s->valor(QStringLiteral("CCosto")).remove(u'\'').trimmed();
            // The number is in SQL form inside the statement, so it is read by `NumeroSql` and not
            // by the regional rules that read the cells.
            const Currency porcentaje = NumeroSql(s->valor(QStringLiteral("Porcentaje")).remove(u'\''));
            // The amount is computed again from the percentage and the line amount of this call.
            // The amount in the statement is ignored, so a line that changed since then is shared
            // afresh.
            agregaFila(QString::number(i), centro, Fmt(porcentaje), Fmt(parte(porcentaje, Importe)));
            gHayCCostos = true;
        }
        return true;
    }

    QString consulta;
    bool porTabla = false;
    if (!Dist.isEmpty()) {
        // A table asked for by the caller replaces the account's own one. Its code is brought to
        // four characters by `FormatoCodigo`, while the code stored in CC_DIST further down is
        // used as it is.
        consulta = QStringLiteral("SELECT * FROM MA_CUENTAS_CCDIST  with(nolock)  WHERE CODIGO = ") +
                   db::sqlLiteral(fn.FormatoCodigo(Dist, 4));
        porTabla = true;
    } else {
        db::Recordset rs;
        base.AbrirRecordset(
            QStringLiteral("SELECT CC_DIST FROM MA_CUENTAS WHERE CODIGO=") + db::sqlLiteral(CuentaCC), rs);
        if (!rs.Eof()) {
            const QString tabla = texto(rs.Fields(QStringLiteral("CC_DIST")).Value());
            if (!tabla.trimmed().isEmpty()) {
                consulta = QStringLiteral("SELECT * FROM MA_CUENTAS_CCDIST  with(nolock)  WHERE CODIGO = ") +
                           db::sqlLiteral(tabla);
                porTabla = true;
            }
        }
        base.CierraRecordset(rs);
    }
    if (!porTabla) {
        // The account has two possible sets of rows, a general one and one for the current
        // business unit. Both queries are prepared here and VARIABLEPORUD of the first general row
        // chooses between them; a null there counts as no.
        const QString general =
            QStringLiteral("SELECT * FROM MA_CUENTASCCOSTO  with(nolock)  WHERE CODIGO = ") +
            db::sqlLiteral(Cuenta.trimmed());
        const QString porUnidad =
            QStringLiteral("SELECT * FROM MA_CUENTASCCOSTO_UNEG  with(nolock)  WHERE CODIGO = ") +
            db::sqlLiteral(Cuenta.trimmed()) + QStringLiteral(" AND UNEGOCIO = ") +
            db::sqlLiteral(fn.FormatoCodigo(ModGlobal::gUNegocio, 4));
        bool unidad = false;
        db::Recordset rs;
        base.AbrirRecordset(general, rs);
        if (!rs.Eof() && !rs.Fields(QStringLiteral("VARIABLEPORUD")).isNull())
            unidad = verdadero(texto(rs.Fields(QStringLiteral("VARIABLEPORUD")).Value()));
        base.CierraRecordset(rs);
        if (unidad) {
            base.AbrirRecordset(porUnidad, rs);
            // The unit's rows are used only if there are some: a unit without rows of its own
            // falls back to the general distribution.
            unidad = !rs.Eof();
            base.CierraRecordset(rs);
        }
        consulta = unidad ? porUnidad : general;
    }

    struct Leida {
        QString ccosto;
        Currency porcentaje;
    };
    // The rows are copied and the recordset closed before the grid is built, because `agregaFila`
    // and `seleccionaTabla` run queries of their own.
    std::vector<Leida> filas;
    QString busqueda;
    {
        db::Recordset rs;
        base.AbrirRecordset(consulta, rs);
        // The text of the combo item for this table, taken from its first record. It must match
        // the items of `LeeTablasDist` character for character except for case.
        if (!rs.Eof() && porTabla)
            busqueda = texto(rs.Fields(QStringLiteral("CODIGO")).Value()) + QStringLiteral("    - ") +
                       texto(rs.Fields(QStringLiteral("NOMBRE")).Value()) + QStringLiteral(" - ") +
                       texto(rs.Fields(QStringLiteral("CONCEPTO")).Value());
        while (!rs.Eof()) {
            filas.push_back({texto(rs.Fields(QStringLiteral("CCOSTO")).Value()).trimmed(),
                             porcentajeCampo(rs, QStringLiteral("PORCENTAJE"))});
            rs.MoveNext();
        }
        base.CierraRecordset(rs);
    }
    if (!filas.empty()) {
        etiquetas();
        // Needs the captions, as the click computes shares from `lblImporte`. The click also fills
        // the grid, so the grid is emptied again right after it; otherwise each centre would
        // appear twice.
        if (porTabla) seleccionaTabla(busqueda);
        MSFLEX_InicializaCC();
        int linea = 1;
        for (const Leida& f : filas) {
            agregaFila(QString::number(linea++), f.ccosto, Fmt(f.porcentaje),
                       Fmt(parte(f.porcentaje, Importe)));
            gHayCCostos = true;
        }
        return true;
    }
    // No rows in any source, yet the account is marked as using cost centres: the answer is still
    // true, so that the operator can type the distribution.
    if (base.ExisteEnTabla(
            QStringLiteral("MA_CUENTAS"), Cuenta, QStringLiteral("CODIGO"), nullptr, 8,
            QStringLiteral("CODIGO=") + db::sqlLiteral(Cuenta) + QStringLiteral(" AND USACCOSTOS=1"), true)) {
        etiquetas();
        return true;
    }
    return false;
}

// Selects the first item with that text, without regard to case, and runs its click. When none
// matches, the selection and the grid stay as they are.
void ConfirmaCCosto::seleccionaTabla(const QString& busqueda) {
    for (int i = 0; i < cboTablasDist.size(); ++i)
        if (cboTablasDist[i].compare(busqueda, Qt::CaseInsensitive) == 0) {
            cboTablasDist_Click(i);
            return;
        }
}

// Replaces the lines of the grid by those of the chosen table and refreshes the totals. The blank
// item or an index outside the list gives an empty code.
void ConfirmaCCosto::cboTablasDist_Click(int indice) {
    cboIndex = indice;
    const QString codigo =
        indice >= 0 && indice < cboTablasDist.size() ? cboTablasDist[indice].left(4) : QString();
    const QString rutina = QStringLiteral("cboTablasDist_Click");
    db::Recordset rs;
    std::vector<platform::StepRunner::Step> pasos = {
        [&] { MSFLEX_InicializaCC(); },
        [&] {
            gDB().AbrirRecordset(
                QStringLiteral("SELECT * FROM MA_CUENTAS_CCDIST  with(nolock)  WHERE CODIGO=") +
                    db::sqlLiteral(codigo),
                rs);
        },
        [&] {
            // Read once for the whole loop, from the caption; a click before the caption is set
            // would share a line of the wrong amount.
            const Currency linea = importeLinea();
            while (rs.State() == db::adStateOpen && !rs.Eof()) {
                const Currency p = porcentajeCampo(rs, QStringLiteral("Porcentaje"));
                // `Rows()` counts the heading, so before the append it is already the number of
                // the new line: 1 for the first, 2 for the second.
                agregaFila(QString::number(Rows()),
                           texto(rs.Fields(QStringLiteral("CCosto")).Value()).trimmed(), textoImporte(p),
                           Fmt(parte(p, linea)));
                rs.MoveNext();
            }
        },
        [&] { gDB().CierraRecordset(rs); },
        [&] { ObtenerRestoImporte(); },
    };
    platform::StepRunner runner(
        [&](const platform::VbError& e) { return gDB().TratamientoErrores(e, std::nullopt, rutina); });
    runner.run(pasos);
}

// Fills the grid from a recordset the caller has opened, computing the amounts from the current
// line caption. The caller keeps ownership: the recordset is moved to its end but not closed.
void ConfirmaCCosto::CargarCcostosEdit(db::Recordset& rs) {
    const QString rutina = QStringLiteral("CargarCcostosEdit");
    std::vector<platform::StepRunner::Step> pasos = {
        [&] {
            // A recordset that is closed or has no rows leaves the grid untouched, and MoveFirst
            // is not tried on it.
            if (rs.State() != db::adStateOpen || (rs.Eof() && rs.Bof())) return;
            MSFLEX_InicializaCC();
            rs.MoveFirst();
            const Currency linea = importeLinea();
            while (!rs.Eof()) {
                const Currency p = porcentajeCampo(rs, QStringLiteral("PORCENTAJE"));
                agregaFila(QString::number(Rows()),
                           texto(rs.Fields(QStringLiteral("CCOSTO")).Value()).trimmed(), Fmt(p),
                           Fmt(parte(p, linea)));
                rs.MoveNext();
            }
        },
    };
    platform::StepRunner runner(
        [&](const platform::VbError& e) { return gDB().TratamientoErrores(e, std::nullopt, rutina); });
    runner.run(pasos);
}

// Finds the line whose description or code equals the centre box, without regard to case, the
// first match winning. It then makes that line current, marks it green and copies its figures over
// the two boxes. Without a match nothing changes.
void ConfirmaCCosto::TomarDatosgrid() {
    const QString c = txtCCosto.trimmed();
    for (int i = 1; i < Rows(); ++i) {
        if (c.compare(celda(i, ColDescripcion), Qt::CaseInsensitive) == 0 ||
            c.compare(celda(i, ColCCosto), Qt::CaseInsensitive) == 0) {
            FilaCCosto = i;
            Row = i;
            Col = ColImporte;
            grilla[size_t(i)].verde = true;
            txtPorcentaje = celda(i, ColPorcentaje);
            TxtImporte = celda(i, ColImporte);
            EnLista = false;
            listVisible = false;
            return;
        }
    }
}

// The flag is set before the message is shown, so it already holds while the box is open.
void ConfirmaCCosto::refusa(const QString& mensaje) {
    ErrorCampo = true;
    platform::MsgBox(mensaje, platform::mb::Critical, kAviso);
}

// Checks the amount box, derives the percentage from it and writes both to the line. With a line
// of 201,00, typing 50,25 gives 25 %. An empty box skips the checks but still runs `AsignarDatos`;
// a refused value leaves boxes and grid as they were.
bool ConfirmaCCosto::EnterImporte() {
    if (!TxtImporte.trimmed().isEmpty()) {
        const auto v = numeroTecleado(TxtImporte.trimmed());
        const Currency linea = importeLinea();
        if (!v) {
            refusa(QStringLiteral("Debe ingresar un valor numérico!!!"));
            return false;
        }
        if (*v < Currency()) {
            refusa(QStringLiteral("Debe ingresar un valor positivo!!!"));
            return false;
        }
        if (*v > linea) {
            refusa(QStringLiteral("El importe no puede ser mayor al importe total!!!"));
            return false;
        }
        txtPorcentaje = Fmt(porcentajeDe(*v, linea));
        TxtImporte = Fmt(*v);
    }
    AsignarDatos();
    return true;
}

// Derives the amount box from the percentage and stops there: the grid is not written until
// `AsignarDatos` runs. An empty box is accepted and leaves the amount box alone.
bool ConfirmaCCosto::EnterPorcentaje() {
    if (txtPorcentaje.trimmed().isEmpty()) return true;
    const auto v = numeroTecleado(txtPorcentaje.trimmed());
    if (!v) {
        refusa(QStringLiteral("Debe ingresar un valor numérico!!!"));
        return false;
    }
    if (*v > cien() || *v < Currency()) {
        refusa(QStringLiteral("El porcentaje debe ser un valor entre 0 y 100!!!"));
        return false;
    }
    TxtImporte = Fmt(parte(*v, importeLinea()));
    txtPorcentaje = Fmt(*v);
    return true;
}

// Moves the boxes into the line in `FilaCCosto`, looking it up by the centre box when it is still
// 0. Whether or not a line is found, the boxes are emptied and the totals refreshed.
void ConfirmaCCosto::AsignarDatos() {
    if (FilaCCosto == 0) TomarDatosgrid();
    if (FilaCCosto > 0 && FilaCCosto < Rows()) {
        const ExtFunciones& fn = gFunciones();
        // An empty or zero box never overwrites a cell.
        const Currency p = fn.TextoANumero(txtPorcentaje);
        if (p != Currency() && Fmt(p) != celda(FilaCCosto, ColPorcentaje))
            setCelda(FilaCCosto, ColPorcentaje, Fmt(p));
        const Currency i = fn.TextoANumero(TxtImporte);
        if (i != Currency() && Fmt(i) != celda(FilaCCosto, ColImporte))
            setCelda(FilaCCosto, ColImporte, Fmt(i));
        Row = FilaCCosto;
        // Takes away the mark `TomarDatosgrid` put on the line when it was picked for editing.
        grilla[size_t(FilaCCosto)].verde = false;
    }
    txtCCosto.clear();
    txtPorcentaje.clear();
    TxtImporte.clear();
    ObtenerRestoImporte();
}

// Must run after every change to an amount cell, as the labels keep no link to the grid. With a
// line of 201,00 and amounts of 100,50 and 50,25 the total is 150,75 or 75 %, and the balance
// 50,25 or 25 %.
void ConfirmaCCosto::ObtenerRestoImporte() {
    const ExtFunciones& fn = gFunciones();
    const Currency linea = importeLinea();
    // The exact sum of the positive amounts: rounding each row to a whole number would drop cents
    // and show a balance that is not there (100,50 + 100,50 of 201,00 would leave 1,00).
    Currency total;
    for (int i = 1; i < Rows(); ++i) {
        const Currency v = fn.TextoANumero(celda(i, ColImporte));
        // Negative amounts are left out of the total, and empty cells add nothing.
        if (v > Currency()) total += v;
    }
    lblRestoImporte = Fmt(total);
    lblRestoPorc = Fmt(porcentajeDe(total, linea));
    const Currency saldo = linea - total;
    lblSaldoImporte = Fmt(saldo);
    lblSaldoPorc = Fmt(porcentajeDe(saldo, linea));
    // Green when Aceptar would take the distribution: within half a unit of the line amount.
    const Currency diferencia = saldo < Currency() ? -saldo : saldo;
    labelsVerdes = diferencia < Currency::fromRaw(5000);
    labelsRefrescados = true;
}

// Applies the rule named by `DataField` to the value typed in the current line. An accepted figure
// comes back formatted through `valorEditor`, and its counterpart cell is rewritten. The result is
// false both when a rule refuses and when the error handling ends the run early.
bool ConfirmaCCosto::ejecutaCampoValida(QString& valorEditor, const QString& DataField) {
    const QString valor = valorEditor.trimmed();
    const QString regla = DataField.trimmed();
    // The line is fixed at entry. The steps capture it and the other locals by reference, which
    // holds because they are run before this method returns.
    const int fila = Row;
    const ExtFunciones& fn = gFunciones();
    bool rehusado = false;
    auto no = [&](const QString& m) {
        refusa(m);
        rehusado = true;
    };
    std::vector<platform::StepRunner::Step> pasos;
    if (regla.compare(QStringLiteral("Porcentaje"), Qt::CaseInsensitive) == 0) {
        pasos.push_back([&] {
            if (valor.isEmpty()) {
                // An empty percentage is refused only on a line that has a centre; a line still
                // without one may stay blank.
                if (!celda(fila, ColCCosto).isEmpty()) no(QStringLiteral("Debe ingresar un porcentaje!!!"));
                return;
            }
            const auto v = numeroTecleado(valor);
            if (!v) return no(QStringLiteral("Debe ingresar un valor numérico!!!"));
            if (*v < Currency() || *v > cien())
                return no(QStringLiteral("El porcentaje debe ser un valor entre 0 y 100!!!"));
            // The amount follows the percentage: 12,5 on a line of 200,00 writes 25,00.
            setCelda(fila, ColImporte, Fmt(parte(*v, importeLinea())));
            valorEditor = Fmt(*v);
            // The row's amount changed with its percentage: the labels follow, as for an amount.
            ObtenerRestoImporte();
        });
    } else if (regla.compare(QStringLiteral("Importe"), Qt::CaseInsensitive) == 0) {
        pasos.push_back([&] {
            if (valor.isEmpty()) {
                if (!celda(fila, ColCCosto).isEmpty()) no(QStringLiteral("Debe ingresar un importe!!!"));
                return;
            }
            const auto v = numeroTecleado(valor);
            if (!v) return no(QStringLiteral("Debe ingresar un valor numérico!!!"));
            if (*v < Currency()) return no(QStringLiteral("Debe ingresar un valor positivo!!!"));
            const Currency linea = importeLinea();
            if (*v > linea) return no(QStringLiteral("El importe no puede ser mayor al importe total!!!"));
            // The percentage follows the amount; on a line of 0 the only amount that passes the
            // checks above is 0, and `porcentajeDe` then gives 0 without dividing.
            setCelda(fila, ColPorcentaje, Fmt(porcentajeDe(*v, linea)));
            valorEditor = Fmt(*v);
            // The labels count the amount typed: the editor writes it back only after the rules.
            setCelda(fila, ColImporte, valorEditor);
            ObtenerRestoImporte();
        });
    } else if (regla.compare(QStringLiteral("CCosto"), Qt::CaseInsensitive) == 0) {
        pasos.push_back([&] {
            if (valor.isEmpty()) {
                // A line that has an amount must have a centre. One with neither passes, as does a
                // first line emptied with Delete.
                if (!celda(fila, ColImporte).isEmpty())
                    no(QStringLiteral("Debe ingresar un Centro de Costo."));
                return; // rows without a centre take no part in the repetition check
            }
            db::Recordset rs;
            if (!gDB().ExisteEnTabla(QStringLiteral("TA_CCOSTO"), valor, QStringLiteral("CODIGO"), &rs, 8, {},
                                     true))
                return no(QStringLiteral("El Centro de Costo ingresado es inexistente."));
            // Written before the heading test, so a centre refused for being a heading still shows
            // its description in the line.
            setCelda(fila, ColDescripcion, fn.CampoATexto(rs.Fields(QStringLiteral("Descripcion")).Value()));
            const bool titulo = verdadero(fn.CampoATexto(rs.Fields(QStringLiteral("Titulo")).Value()));
            gDB().CierraRecordset(rs);
            if (titulo) return no(QStringLiteral("El centro de Costos es Titulo, seleccione otro!"));
            // The centre may appear once in the distribution, case and surrounding blanks aside.
            // The current line is skipped, since it may already hold the same code.
            for (int i = 1; i < Rows(); ++i) {
                if (i == fila) continue;
                if (celda(i, ColCCosto).trimmed().compare(valor, Qt::CaseInsensitive) == 0)
                    return no(QStringLiteral("El Centro de Costo se repite en la línea ") +
                              celda(i, ColLinea));
            }
        });
    }
    platform::StepRunner runner([&](const platform::VbError& e) {
        return gDB().TratamientoErrores(e, std::nullopt, QStringLiteral("CAMPO_VALIDA"));
    });
    const bool completo = runner.run(pasos);
    return completo && !rehusado;
}

// The outcome is left in `ErrorCampo`, which is cleared first so that an earlier refusal does not
// count against this value.
void ConfirmaCCosto::CampoValida(QString& texto, const QString& DataField) {
    ErrorCampo = false;
    // Leaving the rules on Abort refuses the value.
    if (!ejecutaCampoValida(texto, DataField)) ErrorCampo = true;
}

// Runs the centre rule over every line and stops at the first refusal, with `Row` and `Col` left
// on the offending cell. Besides checking, it rewrites the descriptions of the centres it finds.
bool ConfirmaCCosto::ValidaCentrosCosto() {
    ErrorCampo = false;
    for (int i = 1; i < Rows(); ++i) {
        // The rule judges the line in `Row`, not one passed to it, so `Row` has to move along with
        // the loop.
        Row = i;
        Col = ColCCosto;
        QString t = celda(i, ColCCosto);
        CampoValida(t, QStringLiteral("CCosto"));
        if (ErrorCampo) return false;
    }
    return true;
}

// Adds the cells to the two arguments without clearing them, so the caller must pass zeros. Only
// the amounts decide the result; the percentages are summed for the message.
bool ConfirmaCCosto::Validato(Currency& Porc, Currency& Importe) const {
    const ExtFunciones& fn = gFunciones();
    for (int i = 1; i < Rows(); ++i) {
        Importe += fn.TextoANumero(celda(i, ColImporte));
        Porc += fn.TextoANumero(celda(i, ColPorcentaje));
    }
    // The line amount goes through the format of the cells, so that both sides of the comparison
    // were rounded the same way.
    const Currency linea = fn.TextoANumero(Fmt(importeLinea()));
    const Currency d = Importe - linea;
    // The margin absorbs the rounding of the shares: three of 33,33 on a line of 100,00 sum to
    // 99,99 and pass. The limit itself is excluded, so 0,4999 passes and 0,50 does not.
    return (d < Currency() ? -d : d) < Currency::fromRaw(5000);
}

// Centres are checked first, and their rule has already shown its own message when it refuses.
// `gCancelar` is cleared only when the sum is right as well; on any refusal it keeps its value.
bool ConfirmaCCosto::CmdAceptar_Click() {
    if (!ValidaCentrosCosto()) return false;
    Currency porc, importe;
    if (Validato(porc, importe)) {
        gCancelar = false;
        return true;
    }
    const QString crlf = QStringLiteral("\r\n");
    // Read by a person: the regional form with thousands separators ("100.000" read a hundred thousand).
    const auto leible = [](Currency v) { return ModGlobal::FmtMoneda(v, -1, true); };
    const QString mensaje =
        QStringLiteral("LOS DATOS ESTÁN FUERA DE LOS LÍMITES ESPERADOS!!!") + crlf + crlf +
        QStringLiteral("Valores esperados:") + crlf + QStringLiteral("    Porcentaje = ") +
        leible(Currency::fromInt(100)) + crlf + QStringLiteral("    Importe = ") + leible(importeLinea()) +
        crlf + QStringLiteral("Valores resultantes:") + crlf + QStringLiteral("    Porcentaje = ") +
        leible(porc) + crlf + QStringLiteral("    Importe = ") + leible(importe) + crlf + crlf +
        QStringLiteral("Por favor corrija los datos y vuelva a intentarlo.");
    platform::MsgBox(mensaje, platform::mb::Critical, QStringLiteral("ATENCIÓN"));
    return false;
}

// Starts from true and reads the flag of the account's distribution table or, without one, that of
// the account's own rows. A flag that is true turns the answer to false; a missing or null one
// leaves it true. `CuentaCC` must be set and, for the account's own rows, the grid loaded.
bool ConfirmaCCosto::Pideconfirmacion() {
    bool resultado = true;
    DB_Dll& base = gDB();
    db::Recordset rs;
    base.AbrirRecordset(
        QStringLiteral("SELECT CC_DIST FROM MA_CUENTAS WHERE CODIGO=") + db::sqlLiteral(CuentaCC), rs);
    QString tabla;
    if (!rs.Eof()) tabla = texto(rs.Fields(QStringLiteral("CC_DIST")).Value());
    base.CierraRecordset(rs);
    // With a table the stored flag decides alone, and the lines of the grid are not examined.
    if (!tabla.trimmed().isEmpty()) {
        base.AbrirRecordset(QStringLiteral("SELECT PIDECONFIRMACION FROM MA_CUENTAS_CCDIST WHERE CODIGO=") +
                                db::sqlLiteral(tabla),
                            rs);
        if (!rs.Eof()) {
            const QString flag = texto(rs.Fields(QStringLiteral("PIDECONFIRMACION")).Value());
            if (!flag.trimmed().isEmpty()) resultado = !verdadero(flag);
        }
        base.CierraRecordset(rs);
        return resultado;
    }
    base.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTASCCOSTO  with(nolock)  WHERE CODIGO = ") +
                            db::sqlLiteral(CuentaCC.trimmed()),
                        rs);
    if (!rs.Eof() && !rs.Fields(QStringLiteral("Pideconfirmacion")).isNull())
        resultado = !verdadero(texto(rs.Fields(QStringLiteral("Pideconfirmacion")).Value()));
    base.CierraRecordset(rs);
    if (resultado) return true;

    // For the account's own rows a false answer also needs a sound grid: the percentages must
    // reach 100, the centres be valid and the amounts match the line. Any failure gives true.
    const ExtFunciones& fn = gFunciones();
    int64_t total = 0;
    for (int i = 1; i < Rows(); ++i) {
        if (celda(i, ColCCosto).trimmed().isEmpty()) continue;
        if (fn.TextoANumero(celda(i, ColPorcentaje).trimmed()) <= Currency()) continue;
        // The cap is written into the cell, so it is also what later reads of the grid find.
        if (fn.TextoANumero(celda(i, ColPorcentaje).trimmed()) > cien())
            setCelda(i, ColPorcentaje, QStringLiteral("100"));
        // The running total is brought to a whole number after each line: 60 and then 40 give 60
        // and then 100. Dividing the raw value by the scale turns it into a plain integer.
        const Currency suma = fn.TextoANumero(celda(i, ColPorcentaje).trimmed()) + Currency::fromInt(total);
        total = suma.rounded(0).raw() / Currency::kScale;
    }
    if (total != 100) return true;
    // This check is not silent: a centre that its rule refuses shows a message before the method
    // returns true.
    if (!ValidaCentrosCosto()) return true;
    Currency porc, importe;
    return !Validato(porc, importe);
}

// Turns the lines with a centre and a percentage above 0 into one insert statement each, with the
// figures as the cells show them. It validates nothing, so the distribution should have been
// accepted before.
QString ConfirmaCCosto::SCriptCCosto(const QString& Periodo, const QString& NumeroAsiento, const QString& DH,
                                     const QString& TipoReg, const QString& Moneda, const QString& fecha,
                                     const QString& Secuencia) const {
    const ExtFunciones& fn = gFunciones();
    QString resultado;
    for (int i = 1; i < Rows(); ++i) {
        const QString centro = celda(i, ColCCosto).trimmed();
        if (centro.isEmpty() || fn.TextoANumero(celda(i, ColPorcentaje).trimmed()) <= Currency()) continue;
        // A counter of -1 means no numbering and stays as it is; otherwise it advances once per
        // statement, before the statement is built. Skipped lines do not use up a number.
        if (gSecuenciaCCosto != -1) ++gSecuenciaCCosto;
        FilaSentencia f;
        f.periodo = Periodo;
        f.numeroAsiento = NumeroAsiento;
        f.debeHaber = DH;
        f.tipoReg = TipoReg;
        f.moneda = fn.FormatoCodigo(Moneda, 4);
        f.fecha = fecha;
        f.cuenta = CuentaCC;
        f.secuencia = Secuencia;
        f.ccosto = centro;
        f.porcentaje = celda(i, ColPorcentaje);
        f.importe = celda(i, ColImporte);
        // Each statement goes in front of the earlier ones, so the last line of the grid comes
        // first in the text. The CR LF is the separator `CargarCcostos` splits at.
        resultado.prepend(SentenciaCCosto(f) + QStringLiteral("\r\n"));
    }
    return resultado;
}

// Handles the keys of the grid outside cell editing. Only End returns true; Delete and Insert do
// their work and return false like any unknown key.
bool ConfirmaCCosto::MsflexKey(int KeyCode) {
    switch (KeyCode) {
    case 46: // Delete
        // Only the heading is left, so there is nothing to delete.
        if (Rows() < 2) return false;
        if (Row > 1) {
            grilla.erase(grilla.begin() + Row);
            // After removing the last line `Row` would point past the end; it moves up to the new
            // last one.
            if (Row >= Rows()) Row = Rows() - 1;
        } else if (Row == 1) {
            // The first line stays, every cell emptied, its line number too.
            ModGlobal::VaciaFilaGrilla(*this, 1, ColLinea);
            grilla[1].verde = false;
        }
        // The amount of the row is gone: the labels would still count it.
        ObtenerRestoImporte();
        return false;
    case 45: { // Insert
        Fila f;
        // The heading occupies index 0, so `Rows()` before the append equals the index of the new
        // line.
        f.celdas[ColLinea] = QString::number(Rows());
        grilla.push_back(f);
        return false;
    }
    case 35: // End
        return true;
    default:
        return false;
    }
}

// Moves the current cell while editing. Enter goes from centre to percentage to amount and then to
// the centre of the next line, passing over the description, which the centre rule fills in.
void ConfirmaCCosto::EditKeyCode(int KeyCode) {
    switch (KeyCode) {
    case 13:
        if (Col == ColImporte) {
            // Enter on the amount of the last line appends a numbered blank one first, so that the
            // row it moves to exists.
            if (Row >= Rows() - 1) {
                Fila f;
                f.celdas[ColLinea] = QString::number(Rows());
                grilla.push_back(f);
            }
            Row = Row + 1;
            Col = ColCCosto;
        } else if (Col == ColCCosto) {
            Col = ColPorcentaje;
        } else {
            Col = Col + 1;
        }
        break;
    case 38:
        if (Row > 1) --Row;
        break;
    case 40:
        if (Row < Rows() - 1) {
            ++Row;
            Col = ColLinea;
        }
        break;
    default:
        break;
    }
}

// Offers the centres in the account's own general rows whose code or description contains the
// typed text. An empty text gives the pattern %%, which matches every centre with a code.
QStringList ConfirmaCCosto::BuscaSugerencias(const QString& tecleado) const {
    // The account comes from the caption and not from `CuentaCC`. A caption without a blank gives
    // an empty account code.
    const int blanco = int(lblCuenta.indexOf(u' '));
    const QString cuenta = blanco < 0 ? QString() : lblCuenta.left(blanco).trimmed();
    // The typed text stays a LIKE pattern, as a literal.
    const QString patron = db::sqlLiteral(u'%' + tecleado.trimmed() + u'%');
    const QString sql =
        QStringLiteral(
            "       SELECT CC.CODIGO AS CCOSTO, CC.DESCRIPCION  FROM MA_CUENTASCCOSTO c with(nolock)   "
            " inner join TA_CCOSTO CC on C.CCOSTO = CC.CODIGO  "
            " WHERE c.CODIGO = ") +
        db::sqlLiteral(cuenta) + QStringLiteral(" and ( CC.CODIGO  like ") + patron +
        QStringLiteral(" OR CC.Descripcion like ") + patron + u')';
    QStringList items;
    db::Recordset rs;
    gDB().AbrirRecordset(sql, rs);
    while (rs.State() == db::adStateOpen && !rs.Eof()) {
        // Description, 50 blanks, the separator and the code; `CodigoSugerencia` relies on that
        // separator to get the code back.
        items << texto(rs.Fields(QStringLiteral("Descripcion")).Value()) + QString(50, u' ') +
                     QStringLiteral(" | ") + texto(rs.Fields(QStringLiteral("CCosto")).Value());
        rs.MoveNext();
    }
    gDB().CierraRecordset(rs);
    return items;
}

// Returns what follows the separator, trimmed: "Ventas | 0012" gives "0012". An item without it
// gives an empty text.
QString ConfirmaCCosto::CodigoSugerencia(const QString& item) {
    const int p = int(item.indexOf(QStringLiteral(" | ")));
    return p < 0 ? QString() : item.mid(p + 3).trimmed();
}

} // namespace ccosto
