// Road 1: a plain payment order of the demo supplier withheld under all four taxes, as the clerk
// makes it in the window, computed, saved and printed.
#include "camino_fixture.h"
#include "motor_reenviado.h"

#include "db/engine/backend.h"
#include "db/tsql/tsql.h"
#include "payment/accounts/ui/frm_confirma_ccosto.h"
#include "printing/engine/ui/report_preview.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <sqlite3.h>

namespace caminotest {
namespace {

const Currency kCien = Currency::fromInt(100);

// Two invoices of this month (one paid in part) and three means.
struct Orden {
    // Invoice 0001-00001301 A: 242.000,00 of which 200.000,00 net at 21 %; paid whole.
    Currency total1 = importe("242000"), neto1 = importe("200000");
    // Invoice 0001-00001302 A: 121.000,00 (100.000,00 net at 21 %); 60.500,00 paid.
    Currency pagado2 = importe("60500");
    Currency efectivo = importe("100000"), cartera = importe("42500");
    Currency base() const { return neto1 + pagado2 * kCien / Currency::fromInt(121); }
    Currency debitos() const { return total1 + pagado2; }
};

// The withholdings as a person computes them from the demo's codes and the month's earlier
// payment (base 80.000,00; Ganancias 256,60 and IIBB 2.400,00 withheld).
struct Retencion {
    const char* impuesto;
    TotalPago caja;
    const char* cuenta;
    const char* enPapel; // the computation, as written on paper
    Currency monto;
    const char* enPantalla;
    Currency alicuota;
};

std::vector<Retencion> retencionesEsperadas(const Orden& o) {
    const Currency anterior = importe("80000");
    return {
        // Code 11: the month's base less 67.170,00 at 2 %, less what was withheld; 240,00 minimum.
        {"Ganancias", TotalPago::RetGan, "2.1.03.001", "(80.000 + 250.000 - 67.170) x 2 % - 256,60",
         (anterior + o.base() - importe("67170")) * Currency::fromInt(2) / kCien - importe("256.60"),
         "5.000,00", importe("2")},
        // Code 13 at the agency's on-line rate of 2,50 %, over the month's base, less 2.400,00.
        {"IIBB", TotalPago::RetIB, "2.1.03.002", "(80.000 + 250.000) x 2,5 % - 2.400",
         (anterior + o.base()) * importe("2.5") / kCien - importe("2400"), "5.850,00", importe("2.5")},
        // Code 14: 10,5 % of this payment's base.
        {"IVA", TotalPago::RetIVA, "2.1.03.003", "250.000 x 10,5 %", o.base() * importe("10.5") / kCien,
         "26.250,00", importe("10.5")},
        // Code 15: 2 % of this payment's base.
        {"SUSS", TotalPago::RetSUSS, "2.1.03.004", "250.000 x 2 %", o.base() * Currency::fromInt(2) / kCien,
         "5.000,00", importe("2")},
    };
}

class OrdenSimple : public CaminoPago {
protected:
    void SetUp() override {
        CaminoPago::SetUp();
        esperadas = retencionesEsperadas(orden);
        for (const Retencion& r : esperadas)
            retenido += r.monto;
        propio = orden.debitos() - retenido - orden.efectivo - orden.cartera;
    }

    // The clerk's keys and clicks up to the totals.
    void cargaOrden() {
        FrmMvPagos& f = abreVentana();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        // The supplier's active alerts are shown once it is accepted.
        ASSERT_FALSE(dialogos->calls().empty());
        EXPECT_TRUE(dialogos->calls().front().text.startsWith(QStringLiteral("El cliente tiene alertas")));
        dialogos->clear();
        EXPECT_EQ(f.Etiqueta(QStringLiteral("LblCuit")).trimmed(), QStringLiteral("30-71234567-8"));

        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001302")));
        GrillaPago& docs = f.MSFlexGrid1();
        ASSERT_EQ(docs.TextMatrix(1, 2), QStringLiteral("00001301"));
        ASSERT_EQ(docs.TextMatrix(2, 2), QStringLiteral("00001302"));
        ASSERT_TRUE(escribe(1, 2, 5, QStringLiteral("60500")));
        // The base inside the part paid: 60.500,00 without its 21 % VAT.
        EXPECT_EQ(gFunciones().TextoAImporte(docs.TextMatrix(2, 6)), importe("50000"));

        // The means typed from the first cell on, Enter after each, the cursor going where the
        // line's kind takes it (the README's keys).
        const struct {
            const char* texto;
            const char* despues; // the cell Enter leads to
        } teclas[] = {
            {"CAJA", "1,7"}, {"100000", "2,0"},                                                 // cash
            {"BNA", "2,4"},  {"A", "2,5"},      {"13", "2,6"}, {"+10", "2,7"},    {"*", "2,8"}, // own cheque
            {"", "3,0"},                                                          // clearing left as it is
            {"VALT", "3,2"}, {"3", "3,4"},      {"C", "3,5"},  {"778899", "3,6"}, // portfolio cheque
        };
        irA(2, 1, 0);
        for (const auto& k : teclas) {
            QString texto = QString::fromLatin1(k.texto);
            if (texto == QLatin1String("+10"))
                texto = platform::Date().addDays(10).toString(QStringLiteral("dd/MM/yyyy"));
            if (texto == QLatin1String("*")) texto = propio.toString(2, false);
            ASSERT_TRUE(teclea(2, texto)) << k.texto;
            EXPECT_EQ(celdaActual(2), QString::fromLatin1(k.despues)) << k.texto;
            if (texto == QLatin1String("BNA")) {
                EXPECT_EQ(f.MSFlexGrid2().TextMatrix(2, 2).trimmed(), QStringLiteral("1"));
            }
        }
        // The portfolio gives the cheque's amount.
        EXPECT_EQ(gFunciones().TextoAImporte(f.MSFlexGrid2().TextMatrix(3, 7)), orden.cartera);
    }

    Orden orden;
    std::vector<Retencion> esperadas;
    Currency retenido, propio;
};

TEST_F(OrdenSimple, TheFourWithholdingsAreTheOnesAPersonComputes) {
    ASSERT_EQ(orden.base(), importe("250000"));
    for (const Retencion& r : esperadas)
        EXPECT_EQ(enPantalla(r.monto), QString::fromLatin1(r.enPantalla)) << r.impuesto << ": " << r.enPapel;
    ASSERT_EQ(propio, importe("117900"));

    cargaOrden();
    for (const Retencion& r : esperadas)
        EXPECT_EQ(total(r.caja), QString::fromLatin1(r.enPantalla)) << r.impuesto;
    // The IIBB rate came from the agency: one request.
    EXPECT_EQ(rentas.requests.size(), 1u);
    // Ganancias' detail.
    const QStringList detalle = {enPantalla(importe("80000")),  enPantalla(orden.base()),
                                 enPantalla(importe("67170")),  enPantalla(importe("262830")),
                                 QStringLiteral("2%"),          enPantalla(importe("5256.60")),
                                 enPantalla(importe("256.60")), enPantalla(esperadas[0].monto)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(frm->lblTotRet(i)->text().trimmed(), detalle[i]) << i;
    EXPECT_EQ(total(TotalPago::Debitos), enPantalla(orden.debitos()));
    EXPECT_EQ(total(TotalPago::Cobrado), enPantalla(orden.debitos()));
    EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->texts().size();

    const QByteArray captura = qgetenv("PAGOS_CAPTURA");
    if (!captura.isEmpty()) {
        frm->setTab(1);
        QApplication::processEvents();
        frm->grab().save(QString::fromLocal8Bit(captura));
    }
}

TEST_F(OrdenSimple, SavedBalancedAppliedAndPrintedWithItsCertificates) {
    cargaOrden();
    const QString id = frm->TextoCampo(QStringLiteral("SUCURSAL")) +
                       frm->TextoCampo(QStringLiteral("NUMERO")) + frm->TextoCampo(QStringLiteral("LETRA"));
    const QString letra = frm->TextoCampo(QStringLiteral("LETRA"));
    const QString libro =
        QStringLiteral("SELECT %1_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PG' AND TALONARIO = 1")
            .arg(letra);
    const long libroAntes = valor(libro).toLong();
    std::vector<long> certificados;
    for (const char* c : {"RETGAN", "RETIBR", "RETIVA", "RETSUSS"})
        certificados.push_back(
            valor(QStringLiteral("SELECT MAX(%1_NRO) FROM V_MV_CPTE WHERE TC IN ('PG', 'OPG')")
                      .arg(QLatin1String(c)))
                .toLong());

    // The printer switch on, then F2; the cost-centre window is accepted.
    pulsa(QStringLiteral("IMPRESORA"));
    ASSERT_TRUE(frm->ImpresoraChecked());
    aceptaCentrosDeCosto();
    grabar();

    const QString donde = QStringLiteral(" WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
    const QString asiento =
        QStringLiteral(" FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") +
        db::sqlLiteral(id);
    // The header: the supplier, each tax's base, rate, amount and certificate number.
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE") + donde), QStringLiteral("1"))
        << dialogos->texts().size();
    EXPECT_EQ(valor(QStringLiteral("SELECT Cuenta FROM V_MV_CPTE") + donde).trimmed(),
              QStringLiteral("2.1.01.101"));
    const char* columnas[] = {"RETGAN", "RETIBR", "RETIVA", "RETSUSS"};
    for (size_t i = 0; i < esperadas.size(); ++i) {
        const QString c = QString::fromLatin1(columnas[i]);
        auto columna = [&](const char* sufijo) {
            return monto(QStringLiteral("SELECT %1_%2 FROM V_MV_CPTE").arg(c, QLatin1String(sufijo)) + donde);
        };
        EXPECT_EQ(columna("Importe"), esperadas[i].monto) << esperadas[i].impuesto;
        EXPECT_EQ(columna("BaseImponible"), orden.base()) << esperadas[i].impuesto;
        EXPECT_EQ(valor(QStringLiteral("SELECT %1_NRO FROM V_MV_CPTE").arg(c) + donde).toLong(),
                  certificados[i] + 1)
            << esperadas[i].impuesto;
    }
    // The book advanced once.
    EXPECT_EQ(valor(libro).toLong(), libroAntes + 1);
    // The entry: debits equal credits; the supplier's line, one line per means and per withholding.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT SUM(CASE WHEN [DEBE-HABER] = 'D' THEN Importe ELSE -Importe END)") +
              asiento)
            .toDouble(),
        0.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + asiento), QStringLiteral("8"));
    EXPECT_EQ(
        monto(QStringLiteral("SELECT SUM(Importe)") + asiento + QStringLiteral(" AND Cuenta = '2.1.01.101'")),
        orden.debitos());
    for (const Retencion& r : esperadas)
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + asiento +
                        QStringLiteral(" AND [DEBE-HABER] = 'H' AND Cuenta = %1 AND Importe = %2")
                            .arg(db::sqlLiteral(QString::fromLatin1(r.cuenta)), r.monto.toSqlString())),
                  QStringLiteral("1"))
            << r.impuesto;
    for (const Currency m : {orden.efectivo, propio, orden.cartera})
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + asiento +
                        QStringLiteral(" AND [DEBE-HABER] = 'H' AND Importe = %1").arg(m.toSqlString())),
                  QStringLiteral("1"))
            << m.toString().toStdString();
    // Applications: the amounts paid of each invoice.
    const QString aplicaciones =
        QStringLiteral(" FROM MV_APLICACION WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") +
        db::sqlLiteral(id);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + aplicaciones), QStringLiteral("2"));
    EXPECT_EQ(monto(QStringLiteral("SELECT Importe") + aplicaciones +
                    QStringLiteral(" AND numero_Origen = '00001301'")),
              orden.total1);
    EXPECT_EQ(monto(QStringLiteral("SELECT Importe") + aplicaciones +
                    QStringLiteral(" AND numero_Origen = '00001302'")),
              orden.pagado2);
    // One audit row.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES") + donde), QStringLiteral("1"));
    // Cost centres: the IIBB line asked to be confirmed; each distributed line sums to its amount.
    EXPECT_FALSE(centrosCosto.isEmpty());
    // The rows carry the entry's keys (month, period, type, number), not the voucher's.
    const QString entrada = valor(QStringLiteral("SELECT MAX([numero asiento])") + asiento);
    for (const char* cuenta : {"2.1.03.001", "2.1.03.002"}) {
        const QString filtro =
            QStringLiteral(" AND Cuenta = %1").arg(db::sqlLiteral(QString::fromLatin1(cuenta)));
        EXPECT_EQ(
            monto(QStringLiteral("SELECT SUM(Importe) FROM MV_ASIENTOSCCOSTO WHERE Tipo_Reg = 'PAG' AND "
                                 "[numero asiento] = %1")
                      .arg(entrada) +
                  filtro),
            monto(QStringLiteral("SELECT SUM(Importe)") + asiento + filtro))
            << cuenta;
    }
    // Printed: the order and the Ganancias, IIBB and IVA certificates, none for SUSS.
    ASSERT_EQ(impresos.size(), 4) << impresos.join(u' ').toStdString();
    guardaCapturas({QStringLiteral("orden"), QStringLiteral("retencion_ganancias"),
                    QStringLiteral("retencion_iibb"), QStringLiteral("retencion_iva")});
    const QString texto = textoPdf(impresos[0]);
    auto importeGuardado = [&](const QString& columna) {
        return enPantalla(monto(QStringLiteral("SELECT %1 FROM V_MV_CPTE").arg(columna) + donde));
    };
    // Every total the order prints, label and amount side by side, as the order saved it.
    const Currency valores = orden.efectivo + propio + orden.cartera;
    const struct {
        const char* etiqueta;
        QString importe;
    } totales[] = {
        {"Total comprobantes", enPantalla(orden.total1 + importe("121000"))},
        {"Total aplicado", enPantalla(orden.debitos())},
        {"Total valores", enPantalla(valores)},
        {"Ret. Ganancias", importeGuardado(QStringLiteral("RETGAN_Importe"))},
        {"Ret. IVA y otras", importeGuardado(QStringLiteral("RETIVA_Importe"))},
        {"Ret. IIBB", importeGuardado(QStringLiteral("RETIBR_Importe"))},
        {"Ret. SUSS", importeGuardado(QStringLiteral("RETSUSS_Importe"))},
    };
    for (const auto& t : totales)
        EXPECT_TRUE(texto.contains(QString::fromLatin1(t.etiqueta) + u' ' + t.importe))
            << t.etiqueta << " " << t.importe.toStdString() << "\n" << texto.toStdString();
    // The means and the withholdings pay exactly the debits: no advance is printed.
    ASSERT_EQ(valores + retenido, orden.debitos());
    EXPECT_FALSE(texto.contains(QStringLiteral("Anticipo"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Son: Doscientos Sesenta Mil Cuatrocientos Pesos Con 00/100")))
        << texto.toStdString();
    // The detail amounts with their thousands separators; the heading whole.
    for (const QString& e : {QStringLiteral("Ferreteria Industrial del Norte S.A."),
                             QStringLiteral("30-71234567-8"), enPantalla(orden.total1), enPantalla(orden.pagado2),
                             enPantalla(orden.efectivo), enPantalla(propio), QStringLiteral("Vencimiento")})
        EXPECT_TRUE(texto.contains(e)) << e.toStdString() << "\n" << texto.toStdString();

    // Each certificate: the figures its amount was computed from, as saved with the order.
    const struct {
        size_t esperada; // in esperadas
        const char* prefijo;
        std::vector<std::pair<const char*, const char*>> filas; // label, column (empty: hidden)
    } formularios[] = {
        {0, "RETGAN", {{"Base imponible de este pago", "BaseImponible"}, {"Base imponible anterior del mes", "BaseAnterior"},
                       {"Mínimo no imponible", "MinimoNoImponible"}, {"Monto imponible", "MontoImponible"},
                       {"Retención calculada", "RetencionCalculada"}, {"Retenciones anteriores del mes", "RetAnteriores"},
                       {"Importe retenido $", "Importe"}}},
        {2, "RETIVA", {{"Base imponible de este pago", "BaseImponible"}, {"Monto imponible", "MontoImponible"},
                       {"Retención calculada", "RetencionCalculada"}, {"Importe retenido $", "Importe"}}},
        {1, "RETIBR", {{"Base imponible de este pago", "BaseImponible"}, {"Base imponible anterior del mes", "BaseAnterior"},
                       {"Monto imponible", "MontoImponible"}, {"Retención calculada", "RetencionCalculada"},
                       {"Retenciones anteriores del mes", "RetAnteriores"}, {"Importe retenido $", "Importe"}}},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& c = formularios[i];
        const Retencion& r = esperadas[c.esperada];
        const QString cert = textoPdf(impresos[i + 1]);
        const QString p = QString::fromLatin1(c.prefijo);
        // The base and the amount lie in the header; the other figures in the order's own rows.
        const auto guardado = [&](const QString& columna) {
            if (columna == QLatin1String("BaseImponible") || columna == QLatin1String("Importe"))
                return importeGuardado(p + u'_' + columna);
            return enPantalla(monto(QStringLiteral("SELECT %1 FROM MV_CPTE_RETENCIONES WHERE TC = 'PG' AND "
                                                   "IdComprobante = %2 AND Impuesto = %3")
                                        .arg(columna, db::sqlLiteral(id), db::sqlLiteral(p))));
        };
        for (const auto& [etiqueta, columna] : c.filas)
            EXPECT_TRUE(cert.contains(QString::fromUtf8(etiqueta) + u' ' + guardado(QString::fromLatin1(columna))))
                << r.impuesto << " lacks " << etiqueta << "\n" << cert.toStdString();
        EXPECT_TRUE(cert.contains(QStringLiteral("Alícuota ") + r.alicuota.toString(2, true)))
            << r.impuesto << "\n" << cert.toStdString();
        // No scale applied: its row is not printed.
        EXPECT_FALSE(cert.contains(QStringLiteral("escala"))) << r.impuesto;
        EXPECT_EQ(monto(QStringLiteral("SELECT %1_Importe FROM V_MV_CPTE").arg(p) + donde), r.monto) << r.impuesto;
    }
    // Ganancias as the supplier reconciles it: (80.000 + 250.000 - 67.170) x 2 % - 256,60.
    const QString gan = textoPdf(impresos[1]);
    for (const char* e : {"Base imponible anterior del mes 80.000,00", "Mínimo no imponible 67.170,00",
                          "Monto imponible 262.830,00", "Retención calculada 5.256,60",
                          "Retenciones anteriores del mes 256,60", "Importe retenido $ 5.000,00"})
        EXPECT_TRUE(gan.contains(QString::fromUtf8(e))) << e << "\n" << gan.toStdString();
}

TEST_F(OrdenSimple, TheSavedOrderReprintsAsItWasFirstPrinted) {
    cargaOrden();
    const QString id = idEnPantalla();
    pulsa(QStringLiteral("IMPRESORA"));
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_FALSE(impresos.isEmpty());
    const QString primera = textoPdf(impresos.front());
    ASSERT_TRUE(primera.contains(QStringLiteral("Ferreteria Industrial del Norte S.A.")))
        << primera.toStdString();
    // The clerk calls the supplier again and reprints the order by its number.
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    // The reprint command of the window, on the voucher named by its number.
    impresos.clear();
    // The reprint is shown in the preview, from which the clerk prints it.
    using printing::engine::ui::ReportPreviewDialog;
    int vistas = 0;
    QString titulo;
    auto previo = ReportPreviewDialog::setExecHook([&](ReportPreviewDialog& d) {
        ++vistas;
        titulo = d.windowTitle();
        d.printReport();
        return 0;
    });
    // "Imprimir" offers the installed printers; the clerk takes the first.
    auto eleccionPrevia = ReportPreviewDialog::setPrintChooser([](ReportPreviewDialog&, const QStringList& l) {
        return std::optional<ReportPreviewDialog::PrintChoice>({l.value(0), false});
    });
    auto listaPrevia = ReportPreviewDialog::setPrinterList([] { return QStringList{QStringLiteral("PDF")}; });
    frm->setTagReimprimir(QStringLiteral("PG  ") + id);
    frm->CmdReimprimir_Click();
    ReportPreviewDialog::setExecHook(previo);
    ReportPreviewDialog::setPrintChooser(eleccionPrevia);
    ReportPreviewDialog::setPrinterList(listaPrevia);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(titulo, QStringLiteral("PG %1-%2 %3 - Ferreteria Industrial del Norte S.A.")
                          .arg(id.left(4), id.mid(4, 8), id.mid(12, 1)));
    ASSERT_FALSE(impresoras.isEmpty());
    EXPECT_EQ(impresoras.back(), QStringLiteral("PDF"));
    ASSERT_EQ(impresos.size(), 1) << dialogos->texts().size();
    EXPECT_EQ(textoPdf(impresos.front()).toStdString(), primera.toStdString());
}

// An engine that writes down every statement sent and every row written.
class Registrador : public testsupport::MotorReenviado {
public:
    Registrador(std::unique_ptr<Backend> b, QStringList& l) : MotorReenviado(std::move(b)), m_l(l) {}
    void execute(const QString& text, int timeout, db::detail::BatchResult& out) override {
        m_l << text;
        MotorReenviado::execute(text, timeout, out);
    }
    bool writeRow(const db::detail::RowWrite& r, db::detail::BatchResult& out, QVariant* id) override {
        m_l << r.table + u' ' + r.columns.join(u',');
        return MotorReenviado::writeRow(r, out, id);
    }

private:
    QStringList& m_l;
};

// What the file keeps of our own schema's withholdings: all of it, the header's rate columns
// without the figures' table, or neither (as the suite's database until its administrator runs
// our script).
enum class LoPropio { Todo, SoloColumnasCabecera, Nada };

// The order saved and printed after the program started again on its file through an engine that
// records what it is sent, the file first losing what `propio` says; `retoca` runs on the loaded
// order before it is saved.
class OrdenEnLaBaseDeLaSuite : public OrdenSimple {
protected:
    void grabaRegistrando(LoPropio propio, const std::function<void()>& retoca = {}) {
        cierra(gDB());
        cierra(ModGlobal::gDBEstadisticas());
        if (propio != LoPropio::Todo) {
            db::Connection cnn;
            cnn.Open(db::sqliteConnectionText(ruta));
            char* error = nullptr;
            const int rc = sqlite3_exec(cnn.sqliteHandle(),
                                        propio == LoPropio::SoloColumnasCabecera
                                            ? "DROP TABLE MV_CPTE_RETENCIONES;"
                                            : "DROP TRIGGER IF EXISTS tsql_chk_V_MV_CPTE_insert;"
                                              "DROP TRIGGER IF EXISTS tsql_chk_V_MV_CPTE_update;"
                                              "DROP TABLE MV_CPTE_RETENCIONES;"
                                              "ALTER TABLE V_MV_CPTE DROP COLUMN RETGAN_Alicuota;"
                                              "ALTER TABLE V_MV_CPTE DROP COLUMN RETIBR_Alicuota;"
                                              "ALTER TABLE V_MV_CPTE DROP COLUMN RETIVA_Alicuota;"
                                              "ALTER TABLE V_MV_CPTE DROP COLUMN RETSUSS_Alicuota;",
                                        nullptr, nullptr, &error);
            ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "");
            ASSERT_TRUE(db::tsql::installChecks(cnn.sqliteHandle(), QStringLiteral("V_MV_CPTE")));
            cnn.Close();
        }
        db::detail::setBackendWrapper([this](std::unique_ptr<db::detail::Backend> b) {
            return std::make_unique<Registrador>(std::move(b), enviado);
        });
        const bool iniciado = iniciaComoElPrograma();
        db::detail::setBackendWrapper({});
        ASSERT_TRUE(iniciado);
        cargaOrden();
        if (retoca) retoca();
        id = idEnPantalla();
        pulsa(QStringLiteral("IMPRESORA"));
        aceptaCentrosDeCosto();
        enviado.clear();
        grabar();
    }
    // What was sent that names `nombre`, leaving out the questions to the catalogue and the names a
    // query gives its own columns ("... AS RETGAN_Alicuota").
    QStringList nombran(const QString& nombre) const {
        static const QRegularExpression alias(QStringLiteral("\\bAS \\w+"), QRegularExpression::CaseInsensitiveOption);
        QStringList l;
        for (const QString& s : enviado)
            if (QString(s).remove(alias).contains(nombre, Qt::CaseInsensitive) &&
                !s.contains(QLatin1String("INFORMATION_SCHEMA")))
                l << s;
        return l;
    }
    // The clerk saw the supplier's alerts and nothing else (no refusal, no error).
    void soloAlertas() {
        for (const QString& t : dialogos->texts())
            EXPECT_TRUE(t.startsWith(QStringLiteral("El cliente tiene alertas"))) << t.toStdString();
    }
    // The saved header's amount of a column.
    Currency cabecera(const QString& columna) {
        return monto(QStringLiteral("SELECT %1 FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = %2")
                         .arg(columna, db::sqlLiteral(id)));
    }

    // What the clerk was shown, for a failure's message.
    std::string vistos() {
        QStringList l;
        for (const QString& t : dialogos->texts())
            l << t;
        return l.join(u'|').toStdString();
    }

    QStringList enviado;
    QString id;
};

TEST_F(OrdenEnLaBaseDeLaSuite, WithoutOurOwnColumnsTheOrderIsSavedAndItsCertificatesPrint) {
    grabaRegistrando(LoPropio::Nada);
    soloAlertas();
    // Saved whole: the header with the four withholdings, the entry and the book.
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    db::sqlLiteral(id)),
              QStringLiteral("1"));
    const char* prefijos[] = {"RETGAN", "RETIBR", "RETIVA", "RETSUSS"};
    for (size_t i = 0; i < esperadas.size(); ++i) {
        const QString p = QString::fromLatin1(prefijos[i]);
        EXPECT_EQ(cabecera(p + QStringLiteral("_Importe")), esperadas[i].monto) << prefijos[i];
        EXPECT_EQ(cabecera(p + QStringLiteral("_BaseImponible")), orden.base()) << prefijos[i];
    }
    // Nothing sent names what the database lacks: the save, the print data and the certificates.
    EXPECT_TRUE(nombran(QStringLiteral("MV_CPTE_RETENCIONES")).isEmpty())
        << nombran(QStringLiteral("MV_CPTE_RETENCIONES")).join(u'\n').toStdString();
    EXPECT_TRUE(nombran(QStringLiteral("_Alicuota")).isEmpty())
        << nombran(QStringLiteral("_Alicuota")).join(u'\n').toStdString();
    // The order and three certificates (Ganancias, IVA, IIBB).
    ASSERT_EQ(impresos.size(), 4) << vistos();
}

// Without our table the rate a withholding was computed with is nowhere to be read: no certificate
// prints one, never amount over base (IIBB's typed 2.000,00 over 250.000,00 is no 0,80 %), whether
// the header has its rate columns or not; an amount typed by hand is printed as the amount withheld,
// the database keeping no mark that it was typed.
class CertificadosSinNuestraTabla : public OrdenEnLaBaseDeLaSuite {
protected:
    void imprimeSinAlicuotas(LoPropio propio) {
        // IIBB typed by hand (5.850,00 computed), the cash raised by the difference.
        grabaRegistrando(propio, [this] {
            frm->ChkManual()->setChecked(true);
            // The on-line rate's status window came and went: the clerk is back on the order.
            frm->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
            QLineEdit* caja = frm->TxtTot(TotalPago::RetIB);
            caja->setFocus();
            caja->selectAll();
            QTest::keyClicks(caja, QStringLiteral("2000"));
            QTest::keyClick(caja, Qt::Key_Tab);
            QApplication::processEvents();
            ASSERT_EQ(total(TotalPago::RetIB), QStringLiteral("2.000,00"));
            ASSERT_TRUE(escribe(2, 1, 7, (orden.efectivo + importe("3850")).toString(2, false)));
            ASSERT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
        });
        soloAlertas();
        EXPECT_EQ(cabecera(QStringLiteral("RETIBR_Importe")), importe("2000"));
        ASSERT_EQ(impresos.size(), 4) << vistos();
        const struct {
            const char* impuesto;
            const char* importe;
        } certificados[] = {
            {"Ganancias", "5.000,00"}, {"Valor Agregado", "26.250,00"}, {"Ingresos Brutos", "2.000,00"}};
        for (int i = 0; i < 3; ++i) {
            const auto& c = certificados[i];
            const QString cert = textoPdf(impresos[i + 1]);
            for (const QString& e :
                 {QString::fromLatin1(c.impuesto), QStringLiteral("Base imponible de este pago 250.000,00"),
                  QStringLiteral("Importe retenido $ ") + QString::fromLatin1(c.importe)})
                EXPECT_TRUE(cert.contains(e)) << c.impuesto << " lacks " << e.toStdString() << "\n"
                                              << cert.toStdString();
            for (const char* e : {"Alícuota", " %", "Monto imponible", "informado manualmente"})
                EXPECT_FALSE(cert.contains(QString::fromUtf8(e))) << c.impuesto << " shows " << e << "\n"
                                                                  << cert.toStdString();
        }
    }
};

TEST_F(CertificadosSinNuestraTabla, NorTheHeadersRateColumnsPrintNoRate) {
    imprimeSinAlicuotas(LoPropio::Nada);
}

TEST_F(CertificadosSinNuestraTabla, WithTheHeadersRateColumnsPrintNoRate) {
    imprimeSinAlicuotas(LoPropio::SoloColumnasCabecera);
}

TEST_F(OrdenEnLaBaseDeLaSuite, WithOurOwnColumnsTheRatesAndFiguresAreWritten) {
    grabaRegistrando(LoPropio::Todo);
    soloAlertas();
    ASSERT_EQ(nombran(QStringLiteral("INSERT INTO MV_CPTE_RETENCIONES")).size(), 1)
        << nombran(QStringLiteral("MV_CPTE_RETENCIONES")).join(u'\n').toStdString();
    EXPECT_TRUE(nombran(QStringLiteral("INSERT INTO MV_CPTE_RETENCIONES")).front().contains(QLatin1String("Alicuota")));
    const char* prefijos[] = {"RETGAN", "RETIBR", "RETIVA", "RETSUSS"};
    for (size_t i = 0; i < esperadas.size(); ++i) {
        const QString p = QString::fromLatin1(prefijos[i]);
        EXPECT_EQ(cabecera(p + QStringLiteral("_Alicuota")), esperadas[i].alicuota) << prefijos[i];
        EXPECT_EQ(monto(QStringLiteral("SELECT Alicuota FROM MV_CPTE_RETENCIONES WHERE TC = 'PG' AND "
                                       "IdComprobante = %1 AND Impuesto = %2")
                            .arg(db::sqlLiteral(id), db::sqlLiteral(p))),
                  esperadas[i].alicuota)
            << prefijos[i];
    }
    // The IIBB certificate prints the agency's rate kept with the order, not amount over base.
    ASSERT_EQ(impresos.size(), 4);
    const QString iibb = textoPdf(impresos[3]);
    EXPECT_TRUE(iibb.contains(QStringLiteral("Alícuota 2,50 %"))) << iibb.toStdString();
    // A row saved before its rate was kept reprints without one, never amount over base.
    gDB().gCnn.Execute(
        QStringLiteral("UPDATE MV_CPTE_RETENCIONES SET Alicuota = NULL WHERE IdComprobante = ") +
        db::sqlLiteral(id));
    for (const char* p : {"RETIGAN", "RETIBR"}) {
        impresos.clear();
        frm->serviciosPago().ImprimirComprobante(QStringLiteral("PG"), id, QString::fromLatin1(p),
                                                 {QString()});
        ASSERT_EQ(impresos.size(), 1) << p;
        const QString cert = textoPdf(impresos.front());
        EXPECT_TRUE(cert.contains(QStringLiteral("Importe retenido $ "))) << p << "\n" << cert.toStdString();
        EXPECT_FALSE(cert.contains(QStringLiteral("Alícuota"))) << p << "\n" << cert.toStdString();
    }
}

} // namespace
} // namespace caminotest
