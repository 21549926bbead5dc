/*
 * Implements the parts of the payment form that need only its interfaces, so a window and an
 * in-memory form share them. Header fields are reached by column name through one search, and
 * absent ones are tolerated. The column bindings feed the grid editors each time they move to a
 * column, and the message builders word the refusals of codes, numbers and dates. Clearing a means
 * line ends in a new totals computation, whose exact sums can be read back while the boxes still
 * show them.
 */
#include "payment/modelo/formulario_pago.h"

#include "core/modglobal_grilla.h"


#include "platform/dialogs.h"

#include <QRegularExpression>

// Returned by reference, so a caller stores or resets the rate through it, and every form sees the
// change.
std::optional<platform::Currency>& gAlicuotaIIBBEnLinea() {
    static std::optional<platform::Currency> alicuota;
    return alicuota;
}

std::optional<platform::Currency> TotalSumado(FormularioPago& f, TotalPago cual) {
    const EstadoPago::TotalesSumados& t = f.estado().mTotalesSumados;
    // The text acts as the validity check: with two decimals, a sum of 10.3478 shows as 10.35, and
    // reading the box would lose the difference. Once the box holds another text the sum no longer
    // applies and the caller gets none.
    if (!t.hechos) return std::nullopt;
    const QString texto = f.Total(cual).Text();
    switch (cual) {
    case TotalPago::Cobrado:
        if (texto == t.textoCobrado) return t.cobrado;
        break;
    case TotalPago::Creditos:
        if (texto == t.textoCreditos) return t.creditos;
        break;
    case TotalPago::Debitos:
        if (texto == t.textoDebitos) return t.debitos;
        break;
    default:
        break;
    }
    return std::nullopt;
}

CajaTexto* FormularioPago::Campo(const QString& dataField) {
    // The first match in index order wins if two boxes share a column.
    for (int i = 0; i < txtfieldsCount(); ++i)
        if (txtfields(i).DataField().compare(dataField, Qt::CaseInsensitive) == 0) return &txtfields(i);
    return nullptr;
}

QString FormularioPago::TextoCampo(const QString& dataField) {
    CajaTexto* c = Campo(dataField);
    // An absent field reads the same as a blank one; call Campo to tell them apart.
    return c ? c->Text() : QString();
}

bool FormularioPago::EsperandoOtraTerminal() {
    // This default ends the wait only on a request to close; it hears no cancel key.
    return !platform::CierrePedido();
}

void FormularioPago::setTextoCampo(const QString& dataField, const QString& texto) {
    if (CajaTexto* c = Campo(dataField)) c->setText(texto);
}

EnlaceColumna EnlaceDocumentos(int columna) {
    static const char* campos[] = {"AP_TCO",   "AP_SUCURSAL", "AP_NUMERO",
                                   "AP_LETRA", "AP_Total",    "AP_Cobrado"};
    // Keeps the index inside the six names; other columns get an empty binding.
    if (columna < 0 || columna > 5) return {};
    return {QString::fromLatin1(campos[columna]), QString(), 0};
}

EnlaceColumna EnlaceMedios(int columna) {
    switch (columna) {
    case 0:
        return {QStringLiteral("MP_Cuenta"), QStringLiteral("SERIE"), 4};
    case 1:
        return {QStringLiteral("MP_Descripcion"), QString(), 0};
    case 2:
        return {QStringLiteral("MP_Banco"), QStringLiteral("V_TA_BANCOS"), 4};
    case 4:
        return {QStringLiteral("MP_Serie"), QString(), 8};
    case 5:
        return {QStringLiteral("MP_Comprobante"), QString(), 0};
    case 6:
        return {QStringLiteral("MP_Vencimiento"), QStringLiteral("FECHA"), 10};
    case 7:
        return {QStringLiteral("MP_Importe"), QString(), 0};
    case 8:
        return {QStringLiteral("MP_CLEARING"), QString(), 0};
    // Column 3 falls here too, as it has no binding.
    default:
        return {};
    }
}

void FormularioPago::TextPropiedades(CajaTexto& editor, GrillaPago& /*grilla*/, int columna) {
    const QString nombre = editor.Name().trimmed();
    if (nombre.compare(QLatin1String("TxtEdit"), Qt::CaseInsensitive) == 0) {
        editor.setDataField(EnlaceDocumentos(columna).dataField);
    } else if (nombre.compare(QLatin1String("txtEdit2"), Qt::CaseInsensitive) == 0) {
        const EnlaceColumna e = EnlaceMedios(columna);
        // All three are set even when empty, since the one editor serves every column and would
        // otherwise keep the previous column's tag and limit.
        editor.setDataField(e.dataField);
        editor.setTag(e.tag);
        editor.setMaxLength(e.maxLength);
    }
}

namespace {

// A text copied from a sheet may hold line breaks: quoted, they would cut the message in two.
QString enUnaLinea(const QString& texto) {
    static const QRegularExpression saltos(QStringLiteral("[\\r\\n]+"));
    // Trimming first drops the break at the end of a copied cell; inside, a whole run becomes one
    // blank, so "12\r\n34" reads "12 34".
    return texto.trimmed().replace(saltos, QStringLiteral(" "));
}

} // namespace

QString MensajeCodigoLargo(int maximo, const QString& codigo) {
    const QString n = QString::number(maximo);
    if (codigo.trimmed().isEmpty())
        return QStringLiteral("El codigo no puede tener mas de ") + n + QStringLiteral(" caracteres.");
    return QStringLiteral("El codigo ") + enUnaLinea(codigo) + QStringLiteral(" tiene mas de ") + n +
           QStringLiteral(" caracteres: no puede usarse en esta columna.");
}

QString MensajeCodigoVariasLineas(const QString& codigo) {
    return QStringLiteral("El codigo ") + enUnaLinea(codigo) +
           QStringLiteral(" ocupa más de una línea: no puede usarse en esta columna.");
}

QString MensajeNumeroVariasLineas(const QString& texto, bool importe) {
    return QStringLiteral("Lo pegado (") + enUnaLinea(texto) + QStringLiteral(") ocupa más de una línea: no es ") +
           (importe ? QStringLiteral("un importe.") : QStringLiteral("un número."));
}

QString MensajeFechaLarga(int maximo) {
    return QStringLiteral("La fecha no puede tener mas de ") + QString::number(maximo) +
           QStringLiteral(" caracteres.");
}

bool CodigoCabe(CajaTexto& caja, const QString& codigo) {
    const int maximo = caja.MaxLength();
    // Blanks at the ends do not count towards the limit, and the box itself is not written here.
    if (maximo <= 0 || codigo.trimmed().size() <= maximo) return true;
    platform::MsgBox(MensajeCodigoLargo(maximo, codigo), platform::mb::Exclamation,
                     QStringLiteral("Aviso al Operador"));
    return false;
}

void FormularioPago::BlanqueaFila(GrillaPago& grilla, int fila, int desde) {
    ModGlobal::VaciaFilaGrilla(grilla, fila, desde);
}

void FormularioPago::PagoCpteMPVaciaLinea(int enFila) {
    GrillaPago& g = MSFlexGrid2();
    // Rows counts the fixed row: with 3 the line is removed, with 2 it is the only one left and is
    // blanked so the grid keeps a line to type in.
    if (g.Rows() > 2) {
        g.RemoveItem(enFila);
    } else {
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(enFila, c, QString());
    }
    // During a save the totals stay as they were. The amount handed back is not needed here.
    if (!estado().mGrabando) {
        platform::Currency cero;
        ObtieneTotales(cero);
    }
}
