/*
 * Prints one voucher from start to end. ImprimirComprobante finds the kind of voucher, gathers the
 * company data and formulas, reads the printer settings, lets SeleccionPorTipo choose the report
 * and selection, sets the destination and then prints the copies one by one. The steps share local
 * variables and the report object from gReportes(), so their order matters: formulas are complete
 * before they are assigned, and the destination is set before the printer is checked. Steps run
 * inside the trap, and a SalidaRutina ends the routine quietly without the final call.
 */
#include "printing/imprimir_comprobante.h"

#include "core/company_data.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "printing/asiento_comprobante.h"
#include "printing/engine/ext_reportes.h"
#include "printing/impresoras.h"
#include "printing/medios_pago_recibo.h"
#include "printing/reporte_comprobante.h"
#include "printing/salida_reportes.h"
#include "printing/seleccion_comprobante.h"
#include "printing/trampa.h"

#include <algorithm>

namespace ModGlobal {
namespace {

// Compares whole words without regard to case but does not trim, so callers pass trimmed text
// where blanks may occur. The list is read as Latin-1, so keep its entries to plain ASCII.
bool es(const QString& valor, std::initializer_list<const char*> lista) {
    for (const char* v : lista)
        if (valor.compare(QLatin1String(v), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool existeFila(const QString& tabla, const QString& condicion) {
    return gDB().ExisteEnTabla(tabla, QString(), QString(), nullptr, 8, condicion, true);
}

// The order and its certificates are printed under one ConfiguracionRetenida: what each asks of
// the same voucher, type, company and printer is read by the first.
bool existeFilaRetenida(const QString& tabla, const QString& condicion) {
    // The key holds the table and the full condition, so different questions never share an
    // answer. The prefix keeps these keys apart from the other retained values, such as "nombre|"
    // or "empresa|".
    return Retenido(QStringLiteral("existe|") + tabla + u'|' + condicion,
                    [&] { return QVariant(existeFila(tabla, condicion)); })
        .toBool();
}

// An amount as plain text: regional decimal sign, no grouping, no trailing zeros; "" for 0.
QString importeLlano(const platform::Currency& importe) {
    if (importe.isZero()) return {};
    QString t = importe.toString(4, false);
    const QChar coma = platform::RegionalSettings::current().decimalSeparator;
    // Zeros are cut only behind a decimal sign; without this test 1500 could shrink to 15. With a
    // decimal comma, "1500,5000" becomes "1500,5", and "1500,0000" becomes "1500," and then
    // "1500".
    if (t.contains(coma)) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(coma)) t.chop(1);
    }
    return t;
}

// What the print shows as its name (preview title, export file): the certificate, the voucher
// type and number, and its party.
QString nombreDocumento(const QString& tc, const QString& id, const QString& reporte) {
    // Certificates are recognised by their report name, not by the voucher type, since they are
    // printed for the same voucher as the order.
    static const std::pair<const char*, const char*> certificados[] = {{"RETIGAN", "Retención Ganancias"},
                                                                       {"RETIBR", "Retención IIBB"},
                                                                       {"RETIVA", "Retención IVA"},
                                                                       {"RETSUSS", "Retención SUSS"}};
    // The id is cut by position, 4 + 8 + 1 characters: type PG with "000100000012A" gives "PG
    // 0001-00000012 A".
    QString documento =
        tc.trimmed().toUpper() + u' ' + id.left(4) + u'-' + id.mid(4, 8) + u' ' + id.mid(12, 1);
    for (const auto& [r, titulo] : certificados)
        if (es(reporte.trimmed(), {r})) documento = QString::fromUtf8(titulo) + u' ' + documento;
    try {
        // The key is the type and the id, so the certificates of an order reuse the name read for
        // it. A voucher that is not found gives an empty name, and the caption then ends at the
        // letter.
        const QString nombre = Retenido(QStringLiteral("nombre|") + tc + u'|' + id, [&] {
                                   db::Recordset rs = gDB().gCnn.Execute(
                                       QStringLiteral("SELECT NOMBRE FROM V_MV_CPTE WHERE TC = ") +
                                       db::sqlLiteral(tc) + QStringLiteral(" AND IDCOMPROBANTE = ") +
                                       db::sqlLiteral(id));
                                   return QVariant(rs.Eof() ? QString()
                                                            : gFunciones().CampoATexto(rs.Fields(0).Value()).trimmed());
                               }).toString();
        if (!nombre.isEmpty()) documento += QStringLiteral(" - ") + nombre;
    } catch (...) {
        // The name is only a caption: the voucher prints without it.
    }
    // An id without its letter leaves a blank at the end, which is removed here.
    return documento.trimmed();
}

// From the third copy on the label stays the same: four copies give ORIGINAL, DUPLICADO,
// TRIPLICADO, TRIPLICADO.
QString etiquetaCopia(int k) {
    if (k <= 1) return QStringLiteral("ORIGINAL");
    if (k == 2) return QStringLiteral("DUPLICADO");
    return QStringLiteral("TRIPLICADO");
}

} // namespace

// EsAsiento is only ever raised here, so the caller must pass false unless it already knows the
// voucher is an entry. Destino -1 asks for the configured destination, and the variable holds the
// one chosen afterwards. CamposOrden and FormulaSeleccion are the caller's own variables and go
// through SeleccionPorTipo before they are used for printing.
void ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& IdComplemento,
                         const QString& Reporte, QStringList& CamposOrden, QString& FormulaSeleccion,
                         const QStringList& Formulas, int16_t& Destino, bool SeleccionDada,
                         const QString& Fecha, const QString& Formulario, bool& EsAsiento, bool UnaCopia) {
    printing::Trampa t(QStringLiteral("ImprimirComprobante"));
    // The company's address is asked for in several formulas.
    const ConfiguracionRetenida configuracion;
    auto& reportes = printing::engine::gReportes();
    auto& f = gFunciones();
    const QString tc = TC.trimmed();
    try {
        // Kind of voucher: the types are data of V_TA_CPTE.
        bool stock = false;
        t.paso([&] {
            // NCPE and RN are printed as entries even when V_TA_CPTE does not list them as
            // accounting types.
            if (existeFilaRetenida(QStringLiteral("V_TA_CPTE"), QStringLiteral("CODIGO = ") + db::sqlLiteral(TC) +
                                                                    QStringLiteral(" AND SISTEMA = 'CONTABLE'")) ||
                es(tc, {"NCPE", "RN"}))
                EsAsiento = true;
        });
        t.paso([&] {
            // A stock voucher goes without the company formulas, the tax formulas and those passed
            // by the caller.
            stock = existeFilaRetenida(QStringLiteral("V_TA_CPTE"), QStringLiteral("CODIGO = ") +
                                                                        db::sqlLiteral(TC) +
                                                                        QStringLiteral(" AND SISTEMA = 'STOCK'"));
        });

        // Entries have a print routine of their own, so this path returns before any report set-up
        // and before FinImpresion.
        if (EsAsiento) {
            const bool centroCosto =
                Formulario.compare(QStringLiteral("Asientos con Centro de Costo"), Qt::CaseInsensitive) == 0;
            t.paso([&] { ImprimeAsientoComprobante(TC, IdComprobante, Fecha, centroCosto); });
            return;
        }

        // Company data of the voucher's business unit.
        QString unidad;
        // For types outside this list the unit stays blank, and the company data below is asked
        // for with a blank unit.
        if (es(tc, {"OT", "PR", "RM", "FC",   "FCE", "NC",   "NCFP", "ND",  "NDFP", "FP",
                    "NP", "GF", "TK", "TKFC", "CB",  "CBFP", "CBCT", "OPG", "PG",   "REC"})) {
            t.paso([&] {
                unidad = Retenido(QStringLiteral("unegocio|") + TC + u'|' + IdComprobante, [&] {
                             db::Recordset rs;
                             gDB().AbrirRecordset(QStringLiteral("Select UNegocio from v_mv_cpte WHERE TC = ") +
                                                      db::sqlLiteral(TC) + QStringLiteral(" AND IDCOMPROBANTE = ") +
                                                      db::sqlLiteral(IdComprobante),
                                                  rs);
                             return QVariant(rs.Eof() ? QString()
                                                      : f.CampoATexto(rs[QStringLiteral("UNegocio")].Value()));
                         }).toString();
            });
        }
        QString empresa, cuit, inicio, ingresosBrutos, condicionIva, puntoVenta, domicilio;
        t.paso([&] {
            // On a retained answer the lambda does not run and the seven variables are not filled
            // by it, so they are always taken from the returned list. The order of the list must
            // match the assignments below, and a new field also changes the size test.
            const QStringList datos = Retenido(QStringLiteral("empresa|") + unidad, [&] {
                                          ObtieneDatosEmpresaUN(unidad, empresa, cuit, inicio, ingresosBrutos,
                                                                condicionIva, puntoVenta, domicilio);
                                          return QVariant(QStringList{empresa, cuit, inicio, ingresosBrutos,
                                                                      condicionIva, puntoVenta, domicilio});
                                      }).toStringList();
            if (datos.size() == 7) {
                empresa = datos[0];
                cuit = datos[1];
                inicio = datos[2];
                ingresosBrutos = datos[3];
                condicionIva = datos[4];
                puntoVenta = datos[5];
                domicilio = datos[6];
            }
        });

        QString direccion;
        t.paso([&] {
            // The punctuation is fixed, so a blank setting still leaves its parentheses, dash or
            // "Tel:" in the text.
            direccion = Cfg(QStringLiteral("CALLE")).trimmed() + u' ' +
                        Cfg(QStringLiteral("NUMERO")).trimmed() + QStringLiteral(" (") +
                        Cfg(QStringLiteral("CPOSTAL")).trimmed() + QStringLiteral(") ") +
                        Cfg(QStringLiteral("Localidad")).trimmed() + QStringLiteral(" - ") +
                        Cfg(QStringLiteral("PROVINCIA")).trimmed() + QStringLiteral(" Tel:") +
                        Cfg(QStringLiteral("TELEFONO")).trimmed();
        });

        // The formula list always ends with one empty element.
        QStringList lista{QString()};
        int16_t cuenta = 0;
        // Writes into the empty last element and appends a new one: after two formulas the list
        // has three elements and cuenta is 2. The limit is tested before the increment, so the
        // 16-bit counter raises the overflow error instead of turning negative and indexing
        // outside the list.
        auto agrega = [&](const QString& formula) {
            lista[cuenta] = formula;
            if (cuenta == INT16_MAX)
                throw platform::VbError(platform::err::Overflow, QStringLiteral("Desbordamiento"));
            ++cuenta;
            lista.append(QString());
        };

        if (!es(tc, {"IR"}) && !stock) {
            // One step for each formula, so that an error in one does not take the others with it.
            t.paso([&] { agrega(QStringLiteral("NombreEmpresa = '") + empresa + u'\''); });
            t.paso([&] { agrega(QStringLiteral("Direccion = '") + direccion + u'\''); });
            t.paso(
                [&] { agrega(QStringLiteral("Localidad= '") + Cfg(QStringLiteral("LOCALIDAD")) + u'\''); });
            t.paso(
                [&] { agrega(QStringLiteral("CodigoPostal= '") + Cfg(QStringLiteral("CPOSTAL")) + u'\''); });
            t.paso([&] {
                agrega(QStringLiteral("Telefono= 'Telefono:") + Cfg(QStringLiteral("TELEFONO")).trimmed() +
                       u'\'');
            });
        }

        // These four texts are used only by the T3 and LQ branch of the copy loop, which passes
        // them with the call instead of through the list.
        std::array<QString, 4> cabecera;
        if (!stock) {
            t.paso([&] {
                cabecera = {QStringLiteral("Direccion = '") + direccion + u'\'',
                            QStringLiteral(" Localidad= '") + Cfg(QStringLiteral("LOCALIDAD")) + u'\'',
                            QStringLiteral("CodigoPostal= '") + Cfg(QStringLiteral("CPOSTAL")) + u'\'',
                            QStringLiteral("Telefono= 'Telefono:") +
                                Cfg(QStringLiteral("TELEFONO")).trimmed() + u'\''};
            });
        }

        // The tax lines depend on the report as well as on the type: the same voucher printed with
        // one of these four reports leaves them out.
        if (!es(Reporte.trimmed(), {"STK5", "STK7", "RMC", "STK5CLIENTE"}) && !es(tc, {"T3", "IR"}) &&
            !stock) {
            t.paso([&] {
                const QString descripcion =
                    Retenido(QStringLiteral("condiva|") + condicionIva, [&] {
                        return gDB().DatosTabla(QStringLiteral("TA_CONDIVA"), condicionIva,
                                                QStringLiteral("DESCRIPCION"), QStringLiteral("Codigo"), 8,
                                                QString(), true, false);
                    }).toString();
                agrega(QStringLiteral("Condicion IVA= 'IVA:") + descripcion + u'\'');
            });
            t.paso([&] { agrega(QStringLiteral("CUIT= 'CUIT:") + cuit + u'\''); });
        }

        // The caller's formulas follow the company's in the list.
        if (!stock)
            for (const QString& formula : Formulas)
                t.paso([&] { agrega(formula); });

        // Printer settings; "PEC" shares those of "PE".
        const QString letra = IdComprobante.mid(12, 1);
        QString impresora, destinoTexto;
        int16_t copias = 0, lineas = 0;
        t.paso([&] {
            const QString tipo =
                tc.compare(QStringLiteral("PEC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("PE") : TC;
            // Works like the company data: the variables are filled from the returned list,
            // because a retained answer skips the query. The letter is part of the key since each
            // letter may have a printer of its own. The empty last argument asks for this
            // workstation's settings.
            const QVariantList leida = Retenido(QStringLiteral("impresora|") + tipo + u'|' + letra, [&] {
                                           ObtieneImpresoraComprobante(tipo, letra, impresora, copias, lineas,
                                                                       destinoTexto, QString());
                                           return QVariant(QVariantList{impresora, copias, lineas, destinoTexto});
                                       }).toList();
            if (leida.size() == 4) {
                impresora = leida[0].toString();
                copias = int16_t(leida[1].toInt());
                lineas = int16_t(leida[2].toInt());
                destinoTexto = leida[3].toString();
            }
        });

        bool electronico = false;
        t.paso([&] {
            // For an electronic voucher the copies come from copias_efactura and replace those
            // configured for its type and letter; a setting of 0 means one. The flag also changes
            // the formulas of the general branch and skips the selective printing of an NP.
            if (existeFilaRetenida(QStringLiteral("V_MV_CPTE_ELECTRONICOS"),
                           QStringLiteral(" TC=") + db::sqlLiteral(TC) +
                               QStringLiteral(" AND IDCOMPROBANTE=") + db::sqlLiteral(IdComprobante))) {
                copias = platform::CInt(
                    QVariant(f.TextoANumero(Cfg(QStringLiteral("copias_efactura"))).toDouble()));
                if (copias == 0) copias = 1;
                electronico = true;
            }
        });
        // Stands after both sources of the number so that it overrides either of them.
        if (UnaCopia) copias = 1;

        // Selection, report name, copy files and sort field by type.
        printing::DatosSeleccion datos;
        // Filled only now because the letter, the configured destination and the stock flag come
        // from the steps above.
        datos.tc = TC;
        datos.idComprobante = IdComprobante;
        datos.idComplemento = IdComplemento;
        datos.letra = letra;
        datos.destinoTexto = destinoTexto;
        datos.seleccionDada = SeleccionDada;
        datos.stock = stock;
        QString nombre = Reporte;
        printing::ListaCopias archivos;
        // A ticket printer prints the voucher itself: no report file is looked for.
        const bool comandera =
            destinoTexto.trimmed().contains(QStringLiteral("Comandera"), Qt::CaseInsensitive);
        // Returns the name unchanged and leaves the list of copies alone, which is enough because
        // the ticket printer branch never reads archivos.
        const printing::BuscaReporte sinArchivo = [](const QString& n, const QString&, printing::ListaCopias&,
                                                     const QString&) { return n; };
        t.paso([&] {
            printing::SeleccionPorTipo(datos, nombre, archivos, CamposOrden, FormulaSeleccion, Destino,
                                       comandera ? sinArchivo : printing::BuscaReporte(NombreReporte));
        });

        // Invoices show how they were paid.
        if (es(tc, {"FC", "FP"})) {
            t.paso([&] {
                platform::Currency efectivo, tarjeta, otros, cheque;
                QString eEfectivo, eTarjeta, eOtros, eCheque;
                // Mind the argument order: cash and card pass both amounts before their labels,
                // while the other means and the cheque pass each label just before its amount.
                ObtieneMediosDePagoRecibo(TC, IdComprobante, efectivo, tarjeta, eEfectivo, eTarjeta, eOtros,
                                          otros, eCheque, cheque);
                QString prefijo = QStringLiteral("Su pago: ");
                // The caption is dropped when no means of payment has a label, so the footer never
                // reads "Su pago: " with nothing after it.
                if (eEfectivo.trimmed().isEmpty() && eTarjeta.trimmed().isEmpty() &&
                    eOtros.trimmed().isEmpty() && eCheque.trimmed().isEmpty())
                    prefijo.clear();
                QString leyenda = Cfg(QStringLiteral("LEYENDACOMPROBANTES")).trimmed();
                if (!leyenda.isEmpty()) {
                    // With no amount paid the legend is printed as it stands. Otherwise it goes
                    // behind the payments: a legend "Gracias" ends the footer as "-> (Gracias)".
                    // The test is on the sum, so amounts that cancel out count as nothing paid.
                    if ((efectivo + tarjeta + otros + cheque).isZero())
                        prefijo.clear();
                    else
                        leyenda = QStringLiteral("                      -> (") + leyenda + u')';
                }
                agrega(QStringLiteral("PieDePagina = '") + prefijo + eEfectivo + u' ' +
                       importeLlano(efectivo) + u' ' + eTarjeta + u' ' + importeLlano(tarjeta) + u' ' +
                       eOtros + u' ' + importeLlano(otros) + eCheque + u' ' + importeLlano(cheque) + leyenda +
                       u'\'');
            });
        }

        // Must stay after the last call of agrega, or the payment footer would be missing from the
        // report's formulas.
        t.paso([&] { reportes.AsignarFormulas(lista, 0); });
        reportes.AsignarDocumento(nombreDocumento(TC, IdComprobante, Reporte));

        // Destination.
        const QString palabra = destinoTexto.trimmed();
        t.paso([&] {
            // A destination given by the caller wins over the configured word. A blank or unlisted
            // word, such as that of a ticket printer, leaves -1, which the next test turns into 0.
            if (Destino == -1) {
                if (es(palabra, {"Pantalla", "Ninguno"}))
                    Destino = reportes.DestinoPantalla();
                else if (es(palabra, {"Impresora"}))
                    Destino = reportes.DestinoImpresora();
                else if (es(palabra, {"E-M@ail"}))
                    Destino = reportes.DestinoEMail();
            }
            if (Destino == -1) Destino = 0;
            reportes.AsignarDestino(Destino);
        });

        // The configured printer must be installed; Cancel leaves without the final call.
        auto chequeaImpresora = [&] {
            bool sigue = true;
            // Does nothing unless the destination is the printer, so once the user has chosen the
            // window the later calls ask no more. An error passed over inside the step leaves
            // sigue true and printing goes on. The exit is thrown outside the step, straight to
            // the catch of this routine.
            t.paso([&] {
                if (reportes.DestinoActual() != reportes.DestinoImpresora()) return;
                QString nombreImpresora, puerto;
                printing::SeparaImpresora(impresora, nombreImpresora, puerto);
                sigue = printing::VerificaImpresora(nombreImpresora, puerto);
            });
            if (!sigue) throw printing::SalidaRutina{};
        };
        chequeaImpresora();
        // No copies configured, or fewer than one, is one copy.
        if (copias < 1) copias = 1;

        // Nothing is printed for these words, yet the routine still reaches FinImpresion.
        if (es(palabra, {"Selectivo", "Controlador Fiscal:"})) {
            // Printed elsewhere.
        } else if (palabra.contains(QStringLiteral("Comandera"), Qt::CaseInsensitive)) {
            // The kitchen and bar variants are printed as the order they belong to: PECO becomes
            // PE with cocina set, PEBA and PEBR become PE with barra set. Other types starting
            // with PE, such as PEC, become PE with neither flag.
            t.paso([&] {
                bool cocina = false, barra = false;
                QString tipo = TC;
                if (es(tc, {"PECO"})) {
                    tipo = QStringLiteral("PE");
                    cocina = true;
                } else if (es(tc, {"PEBA", "PEBR"})) {
                    tipo = QStringLiteral("PE");
                    barra = true;
                } else if (TC.left(2).compare(QStringLiteral("PE"), Qt::CaseInsensitive) == 0) {
                    tipo = QStringLiteral("PE");
                }
                printing::ImprimeEnComandera(tipo, IdComprobante, destinoTexto, cocina, barra);
            });
        } else if (Formulario.trimmed().isEmpty() || es(Formulario.trimmed(), {"Todos"})) {
            // Fills one call from what the copies share, the sort fields, selection and
            // connection, plus the form, formulas and subreports of this copy. An empty list of
            // formulas leaves all five slots unset, which is not the same as five empty texts.
            auto imprime = [&](const QString& archivo, const std::array<std::optional<QString>, 5>& formulas,
                               const QString& sub1, const QString& sub2) {
                printing::LlamadaReporte l;
                l.reporte = archivo;
                l.camposOrden = CamposOrden;
                l.seleccion = FormulaSeleccion;
                l.conexion = gConexionReporte;
                l.formulas = formulas;
                l.subreporte1 = sub1;
                l.subreporte2 = sub2;
                t.paso([&] { printing::ImprimirReporte(l); });
            };
            // Only tells the user; the loop goes on with the next copy, so a missing form is
            // reported once for each copy that needs it.
            auto noEncontrado = [&](const QString& archivo) {
                t.paso([&] {
                    platform::MsgBox(QStringLiteral("No se encuentra el Formulario ") +
                                         printing::NombreParaMensaje(archivo),
                                     platform::mb::OkOnly | platform::mb::Information,
                                     QStringLiteral("Atencion"));
                });
            };
            int posicion = 0;
            // The form of the previous copy, used to avoid showing it again on the window. Only
            // neighbours are compared, so forms A, A, B, A are shown as A, B, A. The T3 and LQ
            // branch comes before that test and shows each copy.
            QString ultimo;
            for (int k = 1; k <= copias; ++k) {
                // Checked again for each copy: the printer may have gone meanwhile, and the
                // selective rules of an NP may have handed another one to the report class, so
                // this puts the voucher's own printer back.
                chequeaImpresora();
                // The list is read up to its fourth form, and further copies repeat that one: with
                // five copies, the fourth and the fifth both use archivos[3].
                posicion = std::min(posicion + 1, 4);
                const QString archivo = archivos[posicion - 1];
                const QString etiqueta = etiquetaCopia(k);
                if (es(tc, {"T3", "LQ"})) {
                    if (!printing::ExisteReporte(archivo))
                        noEncontrado(archivo);
                    else
                        imprime(archivo,
                                {QStringLiteral("Empresa='") + Cfg(QStringLiteral("Nombre")) + u'\'',
                                 cabecera[0], cabecera[1], cabecera[2], cabecera[3]},
                                QString(), QString());
                } else if (!printing::ExisteReporte(archivo)) {
                    noEncontrado(archivo);
                } else if (reportes.DestinoActual() == reportes.DestinoPantalla() && !ultimo.isEmpty() &&
                           archivo.compare(ultimo, Qt::CaseInsensitive) == 0) {
                    // On the window a form is shown once however many copies use it.
                } else if (f.EnLista(TC, {QStringLiteral("RMC"), QStringLiteral("OC"), QStringLiteral("FCC"),
                                          QStringLiteral("NCCP"), QStringLiteral("NCC"),
                                          QStringLiteral("LNCC"), QStringLiteral("NDC"),
                                          QStringLiteral("LNDC"), QStringLiteral("FPC")})) {
                    imprime(archivo, {}, QStringLiteral("RP_CPTESER"), QStringLiteral("RP_CpteObs"));
                } else if (es(Reporte, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS", "STK5CLIENTE"})) {
                    // Prints the selected report name, which does not change inside the loop,
                    // instead of the form of this copy.
                    imprime(nombre, {}, QString(), QString());
                } else if (es(tc, {"OPG", "PG"})) {
                    // Stays false if the setting cannot be read and the user passes over the
                    // error; the order is then printed without its subreport.
                    bool conSubreporte = false;
                    t.paso([&] {
                        conSubreporte = Cfg(QStringLiteral("ImpresionPagosConSubReporte"))
                                            .compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
                    });
                    imprime(archivo, {}, conSubreporte ? QStringLiteral("OPGSR") : QString(), QString());
                } else if (es(tc, {"OP"})) {
                    imprime(archivo, {}, QStringLiteral("opSub"), QString());
                } else {
                    // Electronic forms carry other data under the usual formula names: Localidad
                    // holds the gross income number, Direccion the start of activities, Encabezado
                    // the address and CodigoPostal the copy label. On other forms the label
                    // travels in Encabezado, so a form made for one kind shows the wrong texts
                    // with the other.
                    if (electronico)
                        imprime(archivo,
                                {QStringLiteral("NombreEmpresa='") + empresa + u'\'',
                                 QStringLiteral("Localidad='") + QStringLiteral("Ingresos Brutos: ") +
                                     ingresosBrutos + u'\'',
                                 QStringLiteral("Direccion='") + QStringLiteral("Inicio de Actividades: ") +
                                     inicio + u'\'',
                                 QStringLiteral("Encabezado='") + domicilio + u'\'',
                                 QStringLiteral("CodigoPostal='") + etiqueta + QStringLiteral("' ")},
                                QString(), QString());
                    else
                        imprime(archivo,
                                {std::nullopt, std::nullopt, std::nullopt,
                                 QStringLiteral("Encabezado = '") + etiqueta + u'\'', std::nullopt},
                                QString(), QString());
                    // Runs after each printed copy and passes its form and label, so the selective
                    // prints repeat that same copy.
                    if (!electronico && es(tc, {"NP"})) {
                        bool sigue = true;
                        t.paso([&] {
                            sigue = printing::ImpresionSelectiva(
                                {TC, IdComprobante, FormulaSeleccion, CamposOrden, archivo, etiqueta});
                        });
                        // Cancelling a printer question drops the remaining copies as well as the
                        // final call.
                        if (!sigue) return;
                    }
                }
                ultimo = archivo;
            }
        }

        // Reached when the copies are done, and also when the voucher went to a ticket printer or
        // nothing was printed here. Entries, a cancelled printer question and leaving from the
        // trap do not get this far.
        t.paso([&] { printing::FinImpresion(30); });
    } catch (const printing::SalidaRutina&) {
    }
}

} // namespace ModGlobal
