/*
 * Prints the order ticket of one voucher on the workstation's serial ticket printer.
 * ImprimeEnComandera looks up the printer's record, opens the port, reads header and items from
 * the database, has ArmaTicket turn them into a list of byte strings, then writes, drains and
 * closes. ArmaTicket touches neither port nor database: the time and the company texts come in as
 * arguments. The port is shared through frmMvVentas() and outlives the call, so it has to be
 * closed again before the call ends.
 */
#include "printing/comandera/imprime_en_comandera.h"

#include "core/config_store.h"
#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "platform/currency.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "printing/comandera/puerto_comandera.h"
#include "printing/salida_reportes.h"

namespace ModImprimeEnComandera {

namespace {

constexpr int kAnchoTicket = 34;
// Seven columns stay free for what precedes a piece: a quantity such as 1.00 with two blanks, or
// six blanks on a following line, makes 33 of the 34 columns.
constexpr int kAnchoPieza = kAnchoTicket - 7;
constexpr int kEsperaVaciado = 5000;

// Windows-1252 gives one byte per character, so widths counted in characters are also the bytes
// sent.
QByteArray linea(const QString& texto) {
    return platform::toCp1252(texto) + '\n';
}

QString cantidadTexto(double cantidad) {
    return platform::Format(cantidad, QStringLiteral("###0.00"));
}

QString precioTexto(double cantidad, const platform::Currency& unitario) {
    return QStringLiteral("[") + cantidadTexto(cantidad) + QStringLiteral(" X $ ") +
           platform::Format(unitario, QStringLiteral("#####0.00")) + QStringLiteral("]");
}

QString cfg(const char* clave) {
    return platform::Trim(ModGlobal::Cfg(QString::fromLatin1(clave)));
}

} // namespace

QByteArray Modo(int n, int m) {
    // n and m are appended as characters because either may be 0, and a zero byte inside a literal
    // would end it. The second literal is split since "a" is a hexadecimal digit and would be
    // taken into the escape before it.
    return QByteArray{"\x1B!"} + char(n) + '\r' +
           QByteArray{"\x1B"
                      "a"} +
           char(m);
}

QString FormateaLineaComandera(const QString& TextoLinea, platform::Currency ImporteLinea,
                               double AnchoLinea) {
    // The amount's part takes nine characters: a width of 33 leaves 24 for the text. The floor of
    // 0 matters because left() returns the whole string for a negative length.
    const int ancho = std::max(0, int(AnchoLinea) - 9);
    return TextoLinea.left(ancho).leftJustified(ancho, u' ') + QStringLiteral("$ ") +
           platform::Format(ImporteLinea, QStringLiteral("###0.00")).rightJustified(7, u' ');
}

QList<QByteArray> ArmaTicket(const RegistroComandera& r, const QString& TC, const QString& IdComprobante,
                             const CabeceraTicket& c, const QList<ItemTicket>& items, bool SoloCocina,
                             bool SoloBarra, const QDateTime& ahora, const QString& empresa,
                             const QString& direccion) {
    const bool unaSeccion = SoloCocina || SoloBarra;
    QList<QByteArray> t;
    if (r.conNombreEmpresa) t << Modo(32, 1) << linea(empresa);
    if (r.conDireccion) t << Modo(0, 1) << linea(direccion);
    // Sent on each ticket: a mode stays in force until the next one, so without this the double
    // width of the company line would carry on into the date and table lines.
    t << Modo(0, 2) << linea({});
    t << linea(ahora.toString(QStringLiteral("dd/MM/yy")) + u' ' + ahora.toString(QStringLiteral("HH:mm")));
    t << linea(QStringLiteral("MESA:") + platform::Trim(c.transporte) + QStringLiteral("  Mozo:") +
               platform::Trim(c.mozo.left(15)));
    if (r.conComprobante) t << Modo(0, 2) << linea(TC + u' ' + IdComprobante);
    if (r.conCliente) t << Modo(0, 0) << linea(platform::Trim(c.nombre)) << linea({}) << linea({});

    for (const ItemTicket& i : items) {
        // A weighed article has no weighed quantity here: it keeps its quantity.
        double cantidad = i.cantidad;
        // A kitchen ticket prints just what is still to be prepared: 5 ordered with 3 prepared
        // prints 2. Only a remainder of exactly zero is skipped, and the article must carry the
        // letter C. The bar test below does the same with cantidadAFacturar and B; with both flags
        // set an item must pass both, and the bar's remainder is printed.
        if (SoloCocina) {
            cantidad = i.cantidad - i.cantidadPreparada;
            if (cantidad == 0 || !i.talleDefault.contains(u'C', Qt::CaseInsensitive)) continue;
        }
        if (SoloBarra) {
            cantidad = i.cantidad - i.cantidadAFacturar;
            if (cantidad == 0 || !i.talleDefault.contains(u'B', Qt::CaseInsensitive)) continue;
        }
        // The quantity is a double by nature; the line's amount is the exact product rounded once,
        // to the cent (by way of four decimals 0,01495 would print 0,02).
        const platform::Currency importeLinea = platform::Proporcion(
            i.importe, platform::Currency::fromDouble(cantidad), platform::Currency::fromInt(1), 2);
        // Without this flag the items keep the alignment of the last header mode sent.
        if (r.formatoItems) t << Modo(0, 0);
        if (unaSeccion) {
            t << linea(cantidadTexto(cantidad) + QStringLiteral("  ") + i.descripcion.mid(0, kAnchoPieza));
            if (i.descripcion.size() > kAnchoPieza)
                t << linea(QStringLiteral("      ") + i.descripcion.mid(kAnchoPieza, kAnchoPieza));
            if (i.descripcion.size() > 2 * kAnchoPieza)
                t << linea(QStringLiteral("      ") + i.descripcion.mid(2 * kAnchoPieza, kAnchoPieza));
        } else if (r.formatoItems) {
            t << linea(precioTexto(cantidad, i.importe));
            t << linea(FormateaLineaComandera(i.descripcion, importeLinea, 33));
        } else {
            // Price and description share the 24 text characters: 2 units at 150 take 17 for the
            // bracketed price and one for the blank, so six characters of the description are
            // printed.
            t << linea(FormateaLineaComandera(precioTexto(cantidad, i.importe) + u' ' + i.descripcion,
                                              importeLinea, 33));
        }
    }

    t << linea({}) << linea({});
    // The usual total has 16 characters, which take 32 columns in double width and fit the 34. An
    // amount of 10 characters makes 17 and just fits; one of 11 makes 18, needs 36 and goes in
    // single width. A section ticket has an empty total, so its label below comes out in double
    // width.
    const QString total =
        unaSeccion ? QString()
                   : QStringLiteral("TOTAL $") +
                         platform::Format(c.importe, QStringLiteral("#######0.00")).rightJustified(9, u' ');
    // Double width takes two columns a character: a total too long for the line goes in single
    // width rather than wrap onto a second line.
    t << Modo(total.size() * 2 <= kAnchoTicket ? 32 : 0, 2);
    t << linea(total);
    t << linea({});
    if (SoloCocina) t << linea(QStringLiteral("** COCINA **"));
    if (SoloBarra) t << linea(QStringLiteral("** BARRA **"));
    t << linea({}) << linea({});
    if (r.conPie) t << Modo(0, 1) << linea(r.pie);
    t << linea({}) << linea({}) << linea({});
    // The length of 2 covers the literal's two bytes; the command's closing zero byte is appended
    // apart, as in Modo.
    t << QByteArray("\x1D"
                    "V",
                    2) +
             char(0);
    return t;
}

void ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& DestinoConfigurado,
                        bool SoloCocina, bool SoloBarra) {
    // "Comandera : COCINA" becomes "COCINA", whatever the case of the prefix. If nothing is left,
    // the empty name accepts any printer of this workstation.
    const QString nombre = platform::Trim(platform::Replace(DestinoConfigurado, QStringLiteral("Comandera :"),
                                                            {}, 1, -1, platform::CompareMode::Text));
    RegistroComandera r;
    if (!LeeConfigComandera(nombre, r)) {
        platform::MsgBox(
            QStringLiteral(
                "No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!"),
            platform::mb::Critical, QStringLiteral("Aviso al operador!!! - 7"));
        return;
    }

    PuertoComandera& puerto = frmMvVentas().MSComm1();
    bool terminado = false;
    // A port failure is reported here and not thrown: the steps that follow see terminado and
    // return at once, so the central error treatment does not report it a second time.
    auto fallaPuerto = [&] {
        puerto.cerrar();
        terminado = true;
        platform::MsgBox(
            QStringLiteral("Error de Comunicacion con el Puerto seleccionado (") + r.puerto +
                QStringLiteral(") verifiquelo y vuelva a intentarlo. EL COMPROBANTE NO SE HA IMPRESO"),
            platform::mb::Critical, QStringLiteral("Aviso al operador!!"));
    };

    CabeceraTicket cabecera;
    QList<ItemTicket> items;
    QList<QByteArray> ticket;
    // The statements below carry no quotes around %1 and %2, so these literals must bring their
    // own. Both go in through one arg() call, which does not search an inserted value for further
    // markers.
    const QString tc = db::sqlLiteral(TC);
    const QString id = db::sqlLiteral(IdComprobante);

    platform::StepRunner pasos([](const platform::VbError& e) {
        return ModGlobal::TrataErrorGeneral(e, std::nullopt, QStringLiteral("ImprimeEnComandera"));
    });
    // The order matters: a port that does not open ends the work before the database is read, and
    // the whole ticket is built before its first byte is written, so an error in the data sends
    // nothing.
    const bool completo = pasos.run({
        [&] {
            const QString numero = platform::Trim(
                platform::Replace(r.puerto, QStringLiteral("COM"), {}, 1, -1, platform::CompareMode::Text));
            puerto.setCommPort(platform::CInt(QVariant(numero)));
        },
        [&] {
            if (terminado) return;
            if (puerto.abierto()) throw platform::VbError(8005, QStringLiteral("El puerto ya está abierto"));
            QString motivo;
            if (!puerto.abrir(&motivo)) fallaPuerto();
        },
        [&] {
            if (terminado) return;
            db::Recordset rs;
            gDB().AbrirRecordset(
                QStringLiteral("SELECT * FROM V_MV_CPTE WITH(NOLOCK) WHERE TC = %1 AND IDCOMPROBANTE = %2")
                    .arg(tc, id),
                rs);
            if (rs.Eof())
                throw platform::VbError(
                    3021, QStringLiteral("No existe el comprobante %1 %2").arg(TC, IdComprobante));
            cabecera.transporte = rs.Fields(QStringLiteral("transporte")).toString();
            cabecera.nombre = rs.Fields(QStringLiteral("nombre")).toString();
            cabecera.importe = rs.Fields(QStringLiteral("Importe")).toCurrency();
            // Read before the recordset closes, because the name lookup comes after that.
            const QString vendedor = platform::Trim(rs.Fields(QStringLiteral("IdVendedor")).toString());
            gDB().CierraRecordset(rs);
            cabecera.mozo =
                gDB()
                    .DatosTabla(QStringLiteral("V_TA_VENDEDORES"), vendedor, QStringLiteral("NOMBRE"),
                                QStringLiteral("IdVendedor"), 8, QString(), true, false)
                    .toString();
        },
        [&] {
            if (terminado) return;
            // Emptied first, so that running this step again cannot list the items twice.
            items.clear();
            db::Recordset rs;
            // The outer join keeps items whose article is not in V_MA_ARTICULOS; having no
            // talledefault letter, they appear on the full ticket but on no kitchen or bar one.
            gDB().AbrirRecordset(
                QStringLiteral(
                    "SELECT "
                    "V_MV_CpteInsumos.IDARTICULO,V_MV_CpteInsumos.DESCRIPCION,V_MV_CpteInsumos.CANTIDAD,"
                    "V_MV_CpteInsumos.Cantidadpreparada,V_MV_CpteInsumos.CANTIDADAFACTURAR, "
                    "V_MV_CpteInsumos.IMPORTE_S_IVA, V_MV_CpteInsumos.IMPORTE, v_ma_articulos.Pesable, "
                    "v_ma_articulos.talledefault FROM V_MV_CPTEINSUMOS LEFT OUTER JOIN dbo.V_MA_ARTICULOS ON "
                    "dbo.V_MV_CpteInsumos.IDARTICULO = dbo.V_MA_ARTICULOS.IDARTICULO WHERE TC = %1 AND "
                    "IDCOMPROBANTE = %2 ORDER BY V_MV_CpteInsumos.ID")
                    .arg(tc, id),
                rs);
            while (!rs.Eof()) {
                ItemTicket i;
                i.descripcion = rs.Fields(QStringLiteral("DESCRIPCION")).toString();
                i.importe = rs.Fields(QStringLiteral("IMPORTE")).toCurrency();
                i.cantidad = rs.Fields(QStringLiteral("CANTIDAD")).toDouble();
                i.cantidadPreparada = rs.Fields(QStringLiteral("Cantidadpreparada")).toDouble();
                i.cantidadAFacturar = rs.Fields(QStringLiteral("CANTIDADAFACTURAR")).toDouble();
                i.pesable = rs.Fields(QStringLiteral("Pesable")).toBool();
                i.talleDefault = rs.Fields(QStringLiteral("talledefault")).toString();
                items << i;
                rs.MoveNext();
            }
            gDB().CierraRecordset(rs);
        },
        [&] {
            if (terminado) return;
            // Texts in the printer's record win; the general configuration is read just for a line
            // that is to be printed and has no text of its own.
            QString empresa = r.nombreEmpresa;
            if (r.conNombreEmpresa && empresa.isEmpty()) empresa = cfg("NOMBRE");
            QString direccion = r.direccion;
            if (r.conDireccion && direccion.isEmpty())
                direccion = cfg("CALLE") + u' ' + cfg("NUMERO") + QStringLiteral(" - ") + cfg("LOCALIDAD");
            ticket = ArmaTicket(r, TC, IdComprobante, cabecera, items, SoloCocina, SoloBarra,
                                platform::Clock::now(), empresa, direccion);
        },
        [&] {
            if (terminado) return;
            for (const QByteArray& bytes : ticket) {
                if (!puerto.escribir(bytes)) {
                    fallaPuerto();
                    return;
                }
            }
            // Closing with bytes still pending lost tickets silently.
            if (!puerto.vaciar(kEsperaVaciado)) {
                fallaPuerto();
                return;
            }
            puerto.cerrar();
        },
    });
    // Reached when the steps were left at an error. A port left open would make the next ticket
    // fail with error 8005, since the same port object serves it.
    if (!completo) puerto.cerrar();
}

void InstalaComandera() {
    // Both flags are bool, so swapping them would compile and send kitchen items to the bar: keep
    // cocina before barra.
    printing::EstableceImpresionComandera(
        [](const QString& tipo, const QString& id, const QString& destino, bool cocina, bool barra) {
            ImprimeEnComandera(tipo, id, destino, cocina, barra);
        });
}

} // namespace ModImprimeEnComandera
