// Roads of the save itself: a card line paid through its account, the progress of the means lines
// on the banner, and the questions of one save asked once though it is renumbered.
#include "camino_fixture.h"

#include "core/config_store.h"
#include "formkit/dll_display.h"
#include "formkit/status_bar.h"

#include "../accounts/traza_sql.h"

#include <QCheckBox>

namespace caminotest {
namespace {

// What the progress banner shows while it is up: "title|line 1|line 2", each change once.
// Sees every line the banner shows: the banner paints each, not at most every 50 ms.
class TestigoCartel {
public:
    TestigoCartel() : m_pausa(gDisplay().pausaEntrePintados()) {
        gDisplay().setPausaEntrePintados(0);
        m_reloj.setInterval(0);
        QObject::connect(&m_reloj, &QTimer::timeout, [this] {
            Lbf_CtrlDisplay* b = gDisplay().banner();
            if (!b || !b->isVisible()) return;
            const QString s = b->windowTitle() + u'|' + b->LblCtrol[0]->text() + u'|' + b->LblCtrol[1]->text();
            if (vistos.isEmpty() || vistos.back() != s) vistos << s;
        });
        m_reloj.start();
    }
    ~TestigoCartel() { gDisplay().setPausaEntrePintados(m_pausa); }
    TestigoCartel(const TestigoCartel&) = delete;
    TestigoCartel& operator=(const TestigoCartel&) = delete;
    QStringList vistos;

private:
    const int m_pausa;
    QTimer m_reloj;
};

class CaminoGrabacion : public CaminoPago {
protected:
    // Invoice 1301 paid by a card coupon, 1.000 in cash and the cash closing the order after its
    // withholdings: three means lines.
    void cargaOrdenConTarjeta() {
        abreVentana();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
        ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("VISA")));
        // The card's number cell does not open: nothing would keep a coupon typed there.
        EXPECT_FALSE(escribe(2, 1, 5, QStringLiteral("00012345")));
        frm->BusquedaCodigo2()->hide();
        ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("21000")));
        ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("CAJA")));
        ASSERT_TRUE(escribe(2, 2, 7, QStringLiteral("1000")));
        ASSERT_TRUE(escribe(2, 3, 0, QStringLiteral("CAJA")));
        ASSERT_TRUE(escribe(2, 3, 7, QStringLiteral("1")));
        // The card is a means of payment: it is no applied credit.
        EXPECT_EQ(gFunciones().TextoAImporte(total(TotalPago::Creditos)), Currency());
        Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos)) - importe("22000");
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
            resto -= gFunciones().TextoAImporte(total(t));
        ASSERT_TRUE(escribe(2, 3, 7, resto.toString(2, false)));
        ASSERT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    }
    // A cash order saved with F2, the cost-centre window cancelled the first time it opens and
    // accepted after; the question that follows the cancel answered as given. Its identifier.
    QString grabaOrdenPreparada(int respuesta, const QString& factura) {
        abiertasAlMostrar.clear();
        auto* reloj = new QTimer(frm);
        int vistas = 0;
        QObject::connect(reloj, &QTimer::timeout, frm, [this, &vistas] {
            auto* d = qobject_cast<FrmConfirmaCCosto*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            abiertasAlMostrar << valor(QStringLiteral("SELECT @@TRANCOUNT"));
            (vistas++ == 0 ? d->cmdCancelar : d->CmdAceptar)->click();
        });
        reloj->start(10);
        const QString id = preparaOrdenContado(factura);
        dialogos->answer(platform::mb::Ok); // the supplier's alerts, shown again by the save's check
        dialogos->answer(respuesta);
        grabar();
        delete reloj;
        return id;
    }
    QStringList abiertasAlMostrar;

    QString asiento(const QString& id) {
        return QStringLiteral(" FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") +
               db::sqlLiteral(id);
    }
};

// An order of many documents, and one invoice whose supplier lines differ: each base is the one
// the invoice's first line gave when it was ticked, and GRABAR reads no entry line again.
TEST_F(CaminoGrabacion, ManyDocumentsAreSavedOnTheBasesTheirTicksGave) {
    const QString dia =
        db::sqlLiteral(QDate(diaDemo().date().year(), diaDemo().date().month(), 1).toString(Qt::ISODate));
    QStringList alta;
    QStringList numeros;
    auto factura = [&](const QString& nro, const char* total, const char* neto, const char* tasa) {
        alta << QStringLiteral(
                    "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                    "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                    "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, "
                    "'FCC', '0007%2A', 0, '2.1.01.101', 'Ferreteria Industrial del Norte S.A.', '   1', "
                    "%3, %4, '0007', '%2', 'A', '   1', '   1', 'admin', '1', '0', 0, 0)")
                    .arg(dia, nro, QLatin1String(total), QLatin1String(neto));
        alta << QStringLiteral(
                    "INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero "
                    "asiento], Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Moneda, Cotizacion, "
                    "Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta, liva_impnetograv, Liva_Exento, "
                    "LIVA_ImpNetoNGrav, LIVA_TOTAL, liva_aliciva) VALUES (%1, %1, '   1', %2, %3, '2', "
                    "'FCC', '0007', '%4', 'A', 'CO', '   1', 1, '2.1.01.101', 1, 'H', %5, "
                    "'2.1.01.101', %6, 0, 0, %5, %7)")
                    .arg(dia)
                    .arg(diaDemo().date().month())
                    .arg(700000 + alta.size())
                    .arg(nro, QLatin1String(total), QLatin1String(neto), QLatin1String(tasa));
        numeros << nro;
    };
    for (int i = 0; i < 210; ++i)
        factura(QStringLiteral("%1").arg(500000 + i, 8, 10, QLatin1Char('0')), "1210", "1000", "21");
    // 1.105,00 at 10,5 % on its first line; a later line of the same invoice says 21 %.
    factura(QStringLiteral("00600000"), "1105", "1000", "10.5");
    alta << QStringLiteral(
                "INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero "
                "asiento], Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Moneda, Cotizacion, Cuenta, "
                "Secuencia, [DEBE-HABER], Importe, cabcuenta, liva_impnetograv, LIVA_TOTAL, liva_aliciva) "
                "VALUES (%1, %1, '   1', %2, 799999, '2', 'FCC', '0007', '00600000', 'A', 'CO', '   1', 1, "
                "'2.1.01.101', 2, 'H', 1105, '2.1.01.101', 913.22, 1105, 21)")
                .arg(dia)
                .arg(diaDemo().date().month());
    ejecuta(alta);

    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    for (const QString& nro : numeros)
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), nro)) << nro.toStdString();
    ASSERT_TRUE(pagaEnEfectivo());
    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    pagostest::TrazaSql traza(gDB().gCnn.sqliteHandle());
    grabar();

    const QString donde = QStringLiteral(" WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE") + donde), QStringLiteral("1"))
        << (dialogos->texts().empty() ? std::string() : dialogos->texts().back().toStdString());
    // 210 x 1.000,00, and 1.000,00 from the invoice at 10,5 % (its later line would give 913,22).
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIVA_BaseImponible FROM V_MV_CPTE") + donde), importe("211000"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION WHERE TC_PRINT = 'PG' AND "
                                   "IdComprobante_PRINT = ") +
                    db::sqlLiteral(id)),
              QStringLiteral("211"));
    // The bases are the screen's: the check and the save read no entry line for them.
    EXPECT_EQ(traza.cuenta(QStringLiteral("from mv_asientos where cuenta")), 0);
    // The balances read again under the lock ask for the invoice type's side once, not per invoice.
    int lados = 0;
    for (const QString& s : traza.sentencias())
        if (s.contains(QLatin1String("FROM V_TA_CPTE WHERE"), Qt::CaseInsensitive) &&
            s.contains(QLatin1String("SISTEMA"), Qt::CaseInsensitive))
            ++lados;
    EXPECT_LE(lados, 2);
}

// An invoice with a perception (its VAT-book net below its total less the VAT), ticked and paid in
// cash: Pagado opened and left as it was keeps the VAT-book base, and F2 saves the base and the
// withholdings the screen showed, with no notice and no question.
TEST_F(CaminoGrabacion, AnInvoiceIsSavedOnTheBaseAndWithholdingsShown) {
    const QString dia = db::sqlLiteral(diaDemo().date().addDays(-5).toString(Qt::ISODate));
    QStringList alta;
    alta << QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'NO' WHERE CLAVE = 'UsaIIBBRetPercOnLine'");
    alta << QStringLiteral(
        "INSERT INTO MA_CUENTASADIC (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, IVA, RETGAN_IdRetencion, "
        "RETIBR_IdRetencion, RETIVA_IdRetencion, RETSUSS_IdRetencion) VALUES ('2.1.01.105', "
        "'Maderera del Litoral S.R.L.', '30-71555123-4', '   1', '  11', '  13', '  14', '  15')");
    alta << QStringLiteral(
        "UPDATE MA_PROVEEDORES SET RETGAN_IdRetencion = '  11', RETIBR_IdRetencion = '  13', "
        "RETIVA_IdRetencion = '  14', RETSUSS_IdRetencion = '  15' WHERE CODIGO = '2.1.01.105'");
    alta << QStringLiteral(
                "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
                "CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, UNEGOCIO_DESTINO, "
                "Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, 'FCC', '000100009050A', 0, "
                "'2.1.01.105', 'Maderera del Litoral S.R.L.', '   1', 12400000, 10000000, '0001', '00009050', "
                "'A', '   1', '   1', 'admin', '1', '0', 0, 0)")
                .arg(dia);
    alta << QStringLiteral(
                "INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero asiento], "
                "Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Moneda, Cotizacion, Cuenta, Secuencia, "
                "[DEBE-HABER], Importe, cabcuenta, liva_impnetograv, Liva_Exento, LIVA_ImpNetoNGrav, LIVA_TOTAL, "
                "liva_aliciva) VALUES (%1, %1, '   1', %2, 790001, '2', 'FCC', '0001', '00009050', 'A', 'CO', "
                "'   1', 1, '2.1.01.105', 1, 'H', 12400000, '2.1.01.105', 10000000, 0, 0, 12400000, 21)")
                .arg(dia)
                .arg(diaDemo().date().month());
    ejecuta(alta);

    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.105"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009050")));
    EXPECT_EQ(frm->grid1()->TextMatrix(1, 6), QStringLiteral("10000000"));
    ASSERT_TRUE(escribe(1, 1, 5, QString()));
    EXPECT_EQ(frm->grid1()->TextMatrix(1, 6), QStringLiteral("10000000"));
    ASSERT_TRUE(pagaEnEfectivo());
    EXPECT_EQ(frm->grid2()->TextMatrix(1, 7), QStringLiteral("10651343,40"));
    const QStringList vistas = {total(TotalPago::RetGan), total(TotalPago::RetIB), total(TotalPago::RetIVA),
                                total(TotalPago::RetSUSS)};
    EXPECT_EQ(vistas, (QStringList{"198.656,60", "300.000,00", "1.050.000,00", "200.000,00"}));

    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    dialogos->clear();
    grabar();
    const QString donde = QStringLiteral(" FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde), QStringLiteral("1"));
    const char* impuestos[] = {"RETGAN", "RETIBR", "RETIVA", "RETSUSS"};
    for (int i = 0; i < 4; ++i) {
        const QString c = QLatin1String(impuestos[i]);
        EXPECT_EQ(monto(QStringLiteral("SELECT ") + c + QStringLiteral("_BaseImponible") + donde),
                  importe("10000000"))
            << impuestos[i];
        EXPECT_EQ(monto(QStringLiteral("SELECT ") + c + QStringLiteral("_Importe") + donde),
                  gFunciones().TextoAImporte(vistas[i]))
            << impuestos[i];
    }
    for (const auto& c : dialogos->calls())
        EXPECT_FALSE(c.text.contains(QLatin1String("se recalcularon")) ||
                     c.text.contains(QLatin1String("Se genera un anticipo")))
            << c.text.toStdString();
}

TEST_F(CaminoGrabacion, ACardCouponIsPaidThroughTheCardAccountNotAppliedAsACredit) {
    cargaOrdenConTarjeta();
    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_NE(valor(QStringLiteral("SELECT COUNT(*)") + asiento(id)), QStringLiteral("0"));
    // The card account gets its own Haber line and the entry balances.
    EXPECT_EQ(monto(QStringLiteral("SELECT SUM(Importe)") + asiento(id) +
                    QStringLiteral(" AND Cuenta = '2.1.04.001' AND [DEBE-HABER] = 'H'")),
              importe("21000"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT SUM(CASE WHEN [DEBE-HABER] = 'D' THEN Importe ELSE -Importe END)") +
              asiento(id))
            .toDouble(),
        0.0);
    // No application made of the coupon; the payment itself settles the whole invoice.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION WHERE TC = 'VISA' OR Numero = "
                                   "'00012345' OR numero_Origen = '00012345'")),
              QStringLiteral("0"));
    EXPECT_EQ(monto(QStringLiteral("SELECT SUM(Importe) FROM MV_APLICACION WHERE TC = 'PG' AND "
                                   "Tco_Origen = 'FCC' AND numero_Origen = '00001301' AND "
                                   "IdComprobante_PRINT = ") +
                    db::sqlLiteral(id)),
              importe("242000"));
}

TEST_F(CaminoGrabacion, TheBannerCountsTheMeansLinesWithTheirCodes) {
    cargaOrdenConTarjeta();
    const int filas = frm->MSFlexGrid2().Rows() - 1;
    aceptaCentrosDeCosto();
    TestigoCartel cartel;
    grabar();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND Cuenta = "
                                   "'2.1.01.101' AND Importe > 200000")),
              QStringLiteral("1"));
    QStringList progreso;
    for (const QString& v : cartel.vistos)
        if (v.contains(QStringLiteral(" de "))) progreso << v;
    ASSERT_GE(progreso.size(), 3) << cartel.vistos.join(u'\n').toStdString();
    const QString n = QString::number(filas);
    EXPECT_EQ(progreso.mid(0, 3),
              QStringList({QStringLiteral("Actualizando datos|1 de ") + n + QStringLiteral("|VISA"),
                           QStringLiteral("Actualizando datos|2 de ") + n + QStringLiteral("|CAJA"),
                           QStringLiteral("Actualizando datos|3 de ") + n + QStringLiteral("|CAJA")}));
    // Closed after the save.
    EXPECT_TRUE(!gDisplay().banner() || !gDisplay().banner()->isVisible());
}

TEST_F(CaminoGrabacion, TheAdvanceQuestionIsAskedOnceThoughTheSaveIsRenumbered) {
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("250000")));
    ASSERT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Genera Anticipo"));

    // The number shown is refused once by the database (its audit row exists already), and the
    // book has moved on past it meanwhile.
    const QString id = idEnPantalla();
    const QString letra = frm->TextoCampo(QStringLiteral("LETRA"));
    const long siguiente = frm->TextoCampo(QStringLiteral("NUMERO")).toLong() + 1;
    ejecuta({QStringLiteral("CREATE UNIQUE INDEX UQ_ACCIONES_PRUEBA ON V_MV_CPTEACCIONES (TC, IdComprobante)"),
             QStringLiteral("INSERT INTO V_MV_CPTEACCIONES (TC, IdComprobante, IdComplemento, Tipo_accion) "
                            "VALUES ('PG', %1, 0, 'A')")
                 .arg(db::sqlLiteral(id)),
             QStringLiteral("UPDATE V_TA_CPTE SET %1_ULTIMO_NRO = %2 WHERE CODIGO = 'PG' AND TALONARIO = 1")
                 .arg(letra)
                 .arg(siguiente)});

    aceptaCentrosDeCosto();
    dialogos->answer(platform::mb::Ok);  // the supplier's alerts, shown again by the save's check
    dialogos->answer(platform::mb::Yes); // the advance, once
    grabar();
    int preguntas = 0;
    bool dicho = false;
    const QString nuevo = id.left(4) + QString::number(siguiente).rightJustified(8, u'0') + letra;
    for (const auto& c : dialogos->calls()) {
        preguntas += c.text.contains(QStringLiteral("anticipo por"));
        dicho = dicho || c.text == QStringLiteral("El numero asignado es: ") + nuevo;
    }
    EXPECT_EQ(preguntas, 1);
    EXPECT_TRUE(dicho);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = %1")
                        .arg(db::sqlLiteral(nuevo))),
              QStringLiteral("1"));
}

// The clerk cancels the cost-centre window: asked whether to give the centres up, No shows the
// window again and Yes leaves the order saved without them. The window never waits inside the
// save's transaction.
TEST_F(CaminoGrabacion, CancellingTheCostCentresLosesNothingSaved) {
    const QString pregunta = QStringLiteral(
        "Si cancela no se asignara ningun centro de Costo!\r\n-Desea cancelar la asignacion de Centros de "
        "Costos???");
    abreVentana();
    for (const int respuesta : {platform::mb::No, platform::mb::Yes}) {
        SCOPED_TRACE(respuesta);
        const QString id = grabaOrdenPreparada(
            respuesta, QString::fromLatin1(respuesta == platform::mb::No ? "00001301" : "00001302"));
        ASSERT_EQ(
            valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                  db::sqlLiteral(id)),
            QStringLiteral("1"));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE IdComprobante = ") +
                        db::sqlLiteral(id)),
                  QStringLiteral("1"));
        int preguntas = 0;
        for (const auto& c : dialogos->calls())
            preguntas += c.text == pregunta;
        EXPECT_EQ(preguntas, 1);
        // Cancelled once, then accepted (No) or given up (Yes); never inside a transaction.
        EXPECT_EQ(abiertasAlMostrar, QStringList(respuesta == platform::mb::No ? 2 : 1, QStringLiteral("0")));
        const QString filas =
            valor(QStringLiteral(
                      "SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO WHERE Tipo_Reg = 'PAG' AND [numero asiento] = "
                      "(SELECT MAX([numero asiento])") +
                  asiento(id) + QStringLiteral(")"));
        if (respuesta == platform::mb::No)
            EXPECT_NE(filas, QStringLiteral("0"));
        else
            EXPECT_EQ(filas, QStringLiteral("0"));
        // Saved: the window starts a new order.
        EXPECT_NE(idEnPantalla(), id);
    }
}

// A proforma numbered in the payments' series: saved, applied, audited and told under that
// series' type, and, being a proforma, with no withholding codes or certificate numbers.
TEST_F(CaminoGrabacion, AProformaNumberedInThePaymentsSeriesWithholdsNothing) {
    ejecuta({QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) "
                            "VALUES ('NUM_PGFP', 'DATOS', 'PG', '', 0)"),
             QStringLiteral("UPDATE V_TA_CPTE SET A_NRO_DESDE = 1, A_NRO_HASTA = 99999999, A_SUC_DEFAULT = 1 "
                            "WHERE CODIGO = 'PGFP'")});
    ModGlobal::CfgCacheQuitar({}, {});
    abreVentana();
    frm->chkProforma()->click();
    ASSERT_TRUE(frm->chkProforma()->isChecked());
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FPC"), QStringLiteral("00000015")));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("30000")));
    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    grabar();
    const QString donde = QStringLiteral(" FROM V_MV_CPTE WHERE IdComprobante = ") + db::sqlLiteral(id);
    EXPECT_EQ(valor(QStringLiteral("SELECT TC || '|' || IFNULL(RETGAN_IdRetencion, 'n') || '|' || "
                                   "IFNULL(RETGAN_NRO, 'n') || '|' || IFNULL(RETIBR_NRO, 'n') || '|' || "
                                   "IFNULL(RETIVA_NRO, 'n') || '|' || IFNULL(RETSUSS_NRO, 'n')") +
                    donde),
              QStringLiteral("PG|n|n|n|n|n"));
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT GROUP_CONCAT(DISTINCT TC) FROM V_MV_CPTEACCIONES WHERE IdComprobante = ") +
                    db::sqlLiteral(id)),
              QStringLiteral("PG"));
    QLabel* panel = ModGlobal::PanelBarraEstado(frm->sbStatusBar(), QStringLiteral("MENSAJE"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text(),
              QStringLiteral("Grabado: PG %1-%2 %3").arg(id.left(4), id.mid(4, 8), id.right(1)));
}

} // namespace
} // namespace caminotest
