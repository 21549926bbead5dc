// The withholdings an order saves, on the form without a window through the whole road: the
// supplier confirmed, vouchers ticked in the pending list, the cash typed, the whole-order check
// and the save. What the save stores is what the screen showed.
#include "retenciones_pago_fixture.h"

#include "payment/validation/validacion_pago.h"
#include "payment/withholdings/retenciones_manuales.h"

#include <QColor>
#include <QDate>

namespace {

using namespace pagostest;
namespace mb = platform::mb;

class ServiciosSinImpresora : public ServiciosPago {
public:
    QStringList GeneraAuxiliarRecibo_PagoCobranza(const QString&, const QString&, const QString&,
                                                  const QString&, const QString&, int32_t, int32_t) override {
        return {};
    }
    void ImprimirComprobante(const QString&, const QString&, const QString&, const QStringList&) override {}
    void VerificaeMail(const QString&, const QString&, const QString&) override {}
};

// The clerk: without a window the cost-centre distribution comes back cancelled, and its
// cancellation is accepted; any other question must be scripted.
class Empleado : public testsupport::ScriptedDialogs {
public:
    int msgBox(const QString& text, int style, const QString& title) override {
        if (text.startsWith(QLatin1String("Si cancela no se asignara"))) answer(mb::Yes);
        return ScriptedDialogs::msgBox(text, style, title);
    }
};

const TotalPago kCajas[] = {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS};
const char* const kColumnas[] = {"RETGAN", "RETIBR", "RETIVA", "RETSUSS"};

class GrabacionRetenciones : public BaseRetencionesPago {
protected:
    void SetUp() override {
        BaseRetencionesPago::SetUp();
        retenciones::instalaFuentesAlicuota(nullptr);
        empleado = std::make_shared<Empleado>();
        previo = platform::DialogService::install(empleado);
        f = std::make_unique<FormularioMemoria>(&servicios);
        nuevaOrden();
    }
    void TearDown() override {
        EXPECT_TRUE(empleado->allAnswersUsed());
        platform::DialogService::install(previo);
        BaseRetencionesPago::TearDown();
    }

    static QString hoy() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }
    static QString iso(const QDate& d) { return lit(d.toString(Qt::ISODate)); }

    void nuevaOrden() {
        f->Inicializa();
        f->estado().mAgenteRetencion = true;
        f->setTextoCampo(QStringLiteral("Fecha"), hoy());
    }
    // A supplier's withholding codes and VAT condition, its CUIT, and no exemption.
    void proveedor(const QString& cuenta, const QString& cuit, const QString& iva, const QStringList& codigos) {
        ejecuta(QStringLiteral("DELETE FROM MA_CUENTASADIC WHERE CODIGO = %1").arg(lit(cuenta)));
        ejecuta(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, IVA, "
                               "RETGAN_IdRetencion, RETIBR_IdRetencion, RETIVA_IdRetencion, RETSUSS_IdRetencion) "
                               "SELECT CODIGO, DESCRIPCION, %2, %3, %4, %5, %6, %7 FROM MA_CUENTAS WHERE CODIGO = %1")
                    .arg(lit(cuenta), lit(cuit), lit(iva), lit(codigos.value(0)), lit(codigos.value(1)),
                         lit(codigos.value(2)), lit(codigos.value(3))));
        ejecuta(QStringLiteral("UPDATE MA_PROVEEDORES SET RETGAN_IdRetencion = %2, RETIBR_IdRetencion = %3, "
                               "RETIVA_IdRetencion = %4, RETSUSS_IdRetencion = %5 WHERE CODIGO = %1")
                    .arg(lit(cuenta), lit(codigos.value(0)), lit(codigos.value(1)), lit(codigos.value(2)),
                         lit(codigos.value(3))));
    }
    // A voucher of the supplier (invoice or credit note) with its entry line's VAT book.
    void comprobante(const QString& cuenta, const char* tc, const char* suc, const char* nro, const char* letra,
                     const char* total, const char* neto, const char* tasa) {
        const QString dia = iso(QDate::currentDate().addDays(-5));
        const QString id = QLatin1String(suc) + QLatin1String(nro) + QLatin1String(letra);
        ejecuta(QStringLiteral(
                    "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                    "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                    "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, %2, %3, "
                    "0, %4, 'Proveedor', '   1', %5, %6, %7, %8, %9, '   1', '   1', 'admin', '1', '0', 0, 0)")
                    .arg(dia, lit(QLatin1String(tc)), lit(id), lit(cuenta), QLatin1String(total),
                         QLatin1String(neto), lit(QLatin1String(suc)), lit(QLatin1String(nro)),
                         lit(QLatin1String(letra))));
        const bool deuda = QByteArray(tc) == "FCC";
        ejecuta(QStringLiteral(
                    "INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero asiento], "
                    "Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Moneda, Cotizacion, Cuenta, Secuencia, "
                    "[DEBE-HABER], Importe, cabcuenta, liva_impnetograv, Liva_Exento, LIVA_ImpNetoNGrav, "
                    "LIVA_TOTAL, liva_aliciva) VALUES (%1, %1, '   1', 1, 990000 + %2, '2', %3, %4, %5, %6, "
                    "'CO', '   1', 1, %7, 1, %8, %9, %7, %10, 0, 0, %9, %11)")
                    .arg(dia)
                    .arg(++asientos)
                    .arg(lit(QLatin1String(tc)), lit(QLatin1String(suc)), lit(QLatin1String(nro)),
                         lit(QLatin1String(letra)), lit(cuenta), lit(deuda ? QStringLiteral("H") : QStringLiteral("D")),
                         QLatin1String(total), QLatin1String(neto), QLatin1String(tasa)));
    }

    void confirmaProveedor(const QString& cuenta) {
        CajaTexto* c = f->Campo(QStringLiteral("CABCUENTA"));
        ASSERT_TRUE(c);
        c->setText(cuenta);
        validacion::CampoValida(*f, servicios, *c);
        ASSERT_FALSE(f->estado().mErrorValidacion);
    }
    // The clerk's tick on a pending voucher or an applied credit.
    bool tilda(ListaPago& l, bool credito, const char* tc, const char* nro) {
        for (int i = 0; i < l.Count(); ++i) {
            if (l.Text(i).trimmed() != QLatin1String(tc) || l.SubItem(i, 2) != QLatin1String(nro)) continue;
            l.setChecked(i, true);
            if (credito)
                f->LvwCreditos_ItemCheck(i);
            else
                f->LvwPendientes_ItemCheck(i);
            return l.Checked(i);
        }
        return false;
    }
    bool tildaFactura(const char* tc, const char* nro) { return tilda(f->LvwPendientes(), false, tc, nro); }
    bool tildaCredito(const char* tc, const char* nro) { return tilda(f->LvwCreditos(), true, tc, nro); }
    // One cell typed and confirmed through its editor, written back when its rule passed.
    bool celda(GrillaPago& g, CajaTexto& editor, int fila, int col, const QString& texto) {
        if (g.Rows() <= fila) g.setRows(fila + 1);
        g.setRow(fila);
        g.setCol(col);
        f->TextPropiedades(editor, g, col);
        editor.setText(texto);
        validacion::CampoValida(*f, servicios, editor);
        if (f->estado().mErrorValidacion) return false;
        // Written back, the window recomputes the totals.
        g.setTextMatrix(fila, col, editor.Text());
        totales();
        return true;
    }
    Currency lee(const QString& t) { return gFunciones().TextoAImporte(t); }
    // Cash for what the order still owes after the credits and the withholdings shown.
    void pagaEnEfectivo() {
        GrillaPago& g = f->MSFlexGrid2();
        int fila = 1;
        while (fila < g.Rows() && !g.TextMatrix(fila, 0).trimmed().isEmpty())
            ++fila;
        ASSERT_TRUE(celda(g, f->txtEdit2(), fila, 0, QStringLiteral("CAJA")));
        ASSERT_TRUE(celda(g, f->txtEdit2(), fila, 7, QStringLiteral("1")));
        Currency resto = lee(caja(TotalPago::Debitos)) - lee(caja(TotalPago::Creditos));
        for (TotalPago t : kCajas)
            resto -= lee(caja(t));
        ASSERT_TRUE(celda(g, f->txtEdit2(), fila, 7, resto.toString(2, false)));
        ASSERT_EQ(f->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    }
    // GRABAR as the window runs it: the whole-order check, then the save. The order's identifier.
    QString graba() {
        const QString id = f->TextoCampo(QStringLiteral("SUCURSAL")) + f->TextoCampo(QStringLiteral("NUMERO")) +
                           f->TextoCampo(QStringLiteral("LETRA"));
        EstadoPago& e = f->estado();
        e.mGrabando = true;
        const bool validos = servicios.DatosValidos(*f);
        EXPECT_TRUE(validos);
        if (validos) servicios.ActualizarDatos(*f);
        e.mGrabando = false;
        EXPECT_FALSE(e.mErrorValidacion);
        return id;
    }
    Currency guardado(const QString& columna, const QString& id) {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT %1 FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = %2")
                    .arg(columna, lit(id)),
                gDB().gCnn);
        const Currency v = rs.Eof() || rs.Fields(0).isNull() ? Currency() : rs.Fields(0).toCurrency();
        rs.Close();
        return v;
    }
    int vecesDicho(const QString& parte) {
        int n = 0;
        for (const auto& c : empleado->calls())
            if (c.text.contains(parte)) ++n;
        return n;
    }

    ServiciosSinImpresora servicios;
    std::shared_ptr<Empleado> empleado;
    std::shared_ptr<platform::DialogService> previo;
    int asientos = 0;
};

// A line ticked in the pending list keeps its VAT-book base through the whole-order check and the
// save: the save's recomputation gives the figures shown, so nothing is told, asked or changed.
TEST_F(GrabacionRetenciones, TheSaveKeepsTheBaseAndWithholdingsTheScreenShowed) {
    proveedor(QStringLiteral("2.1.01.105"), QStringLiteral("30-71555123-4"), QStringLiteral("   1"),
              {QStringLiteral("  11"), QStringLiteral("  13"), QStringLiteral("  14"), QStringLiteral("  15")});
    // An invoice with a perception: its VAT-book net is below the total less the VAT.
    comprobante(QStringLiteral("2.1.01.105"), "FCC", "0001", "00009050", "A", "12400000", "10000000", "21");
    ejecuta(QStringLiteral("UPDATE MA_CUENTASADIC SET FHVTOEXENTO = NULL WHERE CODIGO = '2.1.01.102'"));
    const struct {
        const char* caso;
        const char* cuenta;
        const char* numero;
        const char* base;        // the line's
        const char* baseGuardada; // each tax's
        QStringList retenciones;  // Ganancias, IIBB, IVA, SUSS as shown
    } casos[] = {
        {"invoice with a perception", "2.1.01.105", "00009050", "10000000", "10000000",
         {"198.656,60", "300.000,00", "1.050.000,00", "200.000,00"}},
        {"VAT condition 5: the VAT-book total", "2.1.01.102", "00000099", "9680", "9680",
         {"0,00", "290,40", "", ""}},
        // Its amount paid is taxed, not the cash left after the withholding.
        {"an entry without VAT-book figures", "2.1.01.102", "00000346", "", "30500", {"0,00", "915,00", "", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        nuevaOrden();
        empleado->clear();
        confirmaProveedor(QLatin1String(c.cuenta));
        ASSERT_TRUE(tildaFactura("FCC", c.numero));
        EXPECT_EQ(f->MSFlexGrid1().TextMatrix(1, 6), QLatin1String(c.base));
        // Pagado opened and left as it was rewrites nothing.
        ASSERT_TRUE(celda(f->MSFlexGrid1(), f->TxtEdit(), 1, 5, f->MSFlexGrid1().TextMatrix(1, 5)));
        EXPECT_EQ(f->MSFlexGrid1().TextMatrix(1, 6), QLatin1String(c.base));
        pagaEnEfectivo();
        QStringList vistas;
        for (TotalPago t : kCajas)
            vistas << caja(t);
        EXPECT_EQ(vistas, c.retenciones);

        const QString id = graba();
        EXPECT_EQ(vecesDicho(QStringLiteral("se recalcularon")), 0);
        EXPECT_EQ(vecesDicho(QStringLiteral("Se genera un anticipo")), 0);
        EXPECT_EQ(f->MSFlexGrid1().TextMatrix(1, 6), QLatin1String(c.base));
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                        lit(id)),
                  QStringLiteral("1"));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(guardado(QLatin1String(kColumnas[i]) + QStringLiteral("_Importe"), id), lee(vistas[i]))
                << kColumnas[i];
            if (!c.retenciones[i].isEmpty()) {
                EXPECT_EQ(guardado(QLatin1String(kColumnas[i]) + QStringLiteral("_BaseImponible"), id),
                          C(c.baseGuardada))
                    << kColumnas[i];
            }
        }
    }
}

// A padron out of date leaves only the IIBB box empty: IVA and SUSS are withheld and saved. The
// request, the padron question and the out-of-date message come once for the order, whatever
// the recomputations; another date asks again.
TEST_F(GrabacionRetenciones, AnOutOfDatePadronLeavesOnlyIibbEmptyAndIsToldOnce) {
    retenciones::instalaFuentesAlicuota(fuentes);
    const QDate dia = QDate::currentDate();
    fuentes->vigenciaDesde = dia.addMonths(-1).toString(QStringLiteral("01MMyyyy"));
    fuentes->vigenciaHasta = dia.addDays(-1).toString(QStringLiteral("ddMMyyyy"));
    config(QStringLiteral("UsaIIBBRetPercOnLine"), QStringLiteral("SI"));
    config(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS"), QStringLiteral("/padron/"));
    proveedor(QStringLiteral("2.1.01.105"), QStringLiteral("30-71555123-4"), QStringLiteral("   1"),
              {QString(), QStringLiteral("  13"), QStringLiteral("  14"), QStringLiteral("  15")});
    comprobante(QStringLiteral("2.1.01.105"), "FCC", "0001", "00009060", "A", "12100", "10000", "21");
    confirmaProveedor(QStringLiteral("2.1.01.105"));
    empleado->answer(mb::Yes); // "Desea Buscar por Padron?"
    ASSERT_TRUE(tildaFactura("FCC", "00009060"));
    pagaEnEfectivo();
    EXPECT_EQ(caja(TotalPago::RetIB), QString());
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("1.050,00"));
    EXPECT_EQ(caja(TotalPago::RetSUSS), QStringLiteral("200,00"));
    EXPECT_EQ(f->FondoTotal(TotalPago::RetIVA), QColor(Qt::black));
    EXPECT_EQ(f->FondoTotal(TotalPago::RetIB), QColor(Qt::white));

    const QString id = graba();
    EXPECT_EQ(fuentes->pedidos, 1);
    EXPECT_EQ(vecesDicho(QStringLiteral("Desea Buscar por Padron?")), 1);
    EXPECT_EQ(vecesDicho(QStringLiteral("esta desactualizado")), 1);
    EXPECT_EQ(guardado(QStringLiteral("RETIVA_Importe"), id), C("1050"));
    EXPECT_EQ(guardado(QStringLiteral("RETSUSS_Importe"), id), C("200"));
    EXPECT_EQ(guardado(QStringLiteral("RETIBR_Importe"), id), Currency());
    EXPECT_EQ(guardado(QStringLiteral("RETIBR_BaseImponible"), id), Currency());
    EXPECT_EQ(guardado(QStringLiteral("RETIVA_BaseImponible"), id), C("10000"));

    // Another date asks again, once.
    comprobante(QStringLiteral("2.1.01.105"), "FCC", "0001", "00009061", "A", "12100", "10000", "21");
    nuevaOrden();
    f->setTextoCampo(QStringLiteral("Fecha"), dia.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    confirmaProveedor(QStringLiteral("2.1.01.105"));
    empleado->clear();
    empleado->answer(mb::No);
    ASSERT_TRUE(tildaFactura("FCC", "00009061"));
    totales();
    f->setTextoCampo(QStringLiteral("Fecha"), hoy());
    empleado->answer(mb::No);
    totales();
    totales();
    EXPECT_EQ(vecesDicho(QStringLiteral("Desea Buscar por Padron?")), 2);
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("300,00"));
}

// Withholdings typed by hand store the bases a computed order stores, each tax's share after the
// credits, with the computation's figures: the month's next order accumulates as if it had been
// computed.
TEST_F(GrabacionRetenciones, ManualWithholdingsStoreTheComputedBasesForTheNextOrder) {
    comprobante(QStringLiteral("2.1.01.101"), "FCC", "0001", "00009070", "A", "12100", "10000", "21");
    comprobante(QStringLiteral("2.1.01.101"), "NCC", "0001", "00009071", "A", "1210", "1000", "21");
    comprobante(QStringLiteral("2.1.01.101"), "FCC", "0001", "00009072", "A", "12100", "10000", "21");
    confirmaProveedor(QStringLiteral("2.1.01.101"));
    ASSERT_TRUE(tildaFactura("FCC", "00009070"));
    ASSERT_TRUE(tildaCredito("NCC", "00009071"));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("270,00"));
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("945,00"));
    f->setMarcado(QStringLiteral("ChkManual"), true);
    f->Total(TotalPago::RetIB).setText(QStringLiteral("150"));
    ASSERT_TRUE(retenciones::ValidaCaja(*f, TotalPago::RetIB));
    pagaEnEfectivo();
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("150,00"));
    const QString id = graba();
    EXPECT_EQ(guardado(QStringLiteral("RETIBR_Importe"), id), C("150"));
    EXPECT_EQ(guardado(QStringLiteral("RETIBR_BaseImponible"), id), C("9000"));
    EXPECT_EQ(guardado(QStringLiteral("RETIVA_BaseImponible"), id), C("9000"));
    EXPECT_EQ(guardado(QStringLiteral("RETIBR_Alicuota"), id), C("3"));
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT MontoImponible, RetencionCalculada, BaseAnterior FROM MV_CPTE_RETENCIONES "
                           "WHERE IdComprobante = %1 AND Impuesto = 'RETIBR'")
                .arg(lit(id)),
            gDB().gCnn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).toCurrency(), C("89000"));
    EXPECT_EQ(rs.Fields(1).toCurrency(), C("2670"));
    EXPECT_EQ(rs.Fields(2).toCurrency(), C("80000"));
    rs.Close();

    // The month's next order, computed.
    f->setMarcado(QStringLiteral("ChkManual"), false);
    nuevaOrden();
    confirmaProveedor(QStringLiteral("2.1.01.101"));
    ASSERT_TRUE(tildaFactura("FCC", "00009072"));
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("1.050,00"));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("420,00"));
}

// A credit's base without VAT is kept to the cent, so the taxable amount never falls between two
// scale bands written to the cent: Ganancias code 3 withholds 400,00, never 0,00.
TEST_F(GrabacionRetenciones, ACreditNeverPutsTheTaxableAmountBetweenTwoBands) {
    proveedor(QStringLiteral("2.1.01.105"), QStringLiteral("30-71555123-4"), QStringLiteral("   1"),
              {QStringLiteral("   3")});
    comprobante(QStringLiteral("2.1.01.105"), "FCC", "0001", "00009080", "A", "91960", "76000", "21");
    comprobante(QStringLiteral("2.1.01.105"), "NCC", "0001", "00009081", "A", "1004.29", "829.99", "21");
    confirmaProveedor(QStringLiteral("2.1.01.105"));
    ASSERT_TRUE(tildaFactura("FCC", "00009080"));
    ASSERT_TRUE(tildaCredito("NCC", "00009081"));
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("400,00"));
    EXPECT_EQ(f->Etiqueta(QStringLiteral("lblTotRet"), 3).trimmed(), QStringLiteral("8.000,01"));

    // Every credit from 1.000,00 to 1.100,00: the taxable amount is in a band and withholds.
    GrillaPago& medios = f->MSFlexGrid2();
    int fila = 1;
    while (fila < medios.Rows() && medios.TextMatrix(fila, 0).trimmed() != QLatin1String("NCC"))
        ++fila;
    ASSERT_LT(fila, medios.Rows());
    const Currency centavo = C("0.01");
    QStringList fallan;
    for (Currency credito = C("1000"); credito <= C("1100"); credito += centavo) {
        medios.setTextMatrix(fila, 7, credito.toString(2, false));
        totales();
        const retenciones::CalculoImpuesto& g = retenciones::UltimoCalculo(*f)[retenciones::Impuesto::Ganancias];
        const bool aCentavos = lee(g.imponible.toString(2, false)) == g.imponible;
        if (!aCentavos || g.importe == Currency()) fallan << credito.toString(2, false);
    }
    EXPECT_TRUE(fallan.isEmpty()) << fallan.size() << " credits, from " << fallan.value(0).toStdString();

    medios.setTextMatrix(fila, 7, QStringLiteral("1004,29"));
    totales();
    pagaEnEfectivo();
    const QString id = graba();
    EXPECT_EQ(guardado(QStringLiteral("RETGAN_Importe"), id), C("400"));
    EXPECT_EQ(guardado(QStringLiteral("RETGAN_BaseImponible"), id), C("75170.01"));
}

// A credit comes off the order's base once and without its VAT, whichever road gives the base:
// vouchers with a base, vouchers without one paid in cash, an order without means and an order
// being liquidated. IIBB 3 %, IVA 10,5 %; the cash roads are saved and store what was shown.
TEST_F(GrabacionRetenciones, ACreditComesOffTheBaseOnceOnEveryRoad) {
    const QString cuenta = QStringLiteral("2.1.01.105");
    proveedor(cuenta, QStringLiteral("30-71555123-4"), QStringLiteral("   1"),
              {QString(), QStringLiteral("  13"), QStringLiteral("  14")});
    enum class Camino { ConBase, SinBase, SinMedios, Liquidacion };
    const struct {
        const char* nombre;
        Camino camino;
    } caminos[] = {{"vouchers with a base", Camino::ConBase},
                   {"vouchers without a base", Camino::SinBase},
                   {"an order without means", Camino::SinMedios},
                   {"an order being liquidated", Camino::Liquidacion}};
    const struct {
        const char* nombre;
        bool c, a; // a credit note C of 1.000,00 without VAT; one A of 1.210,00 at 21 %
        const char *base, *iibb, *iva;
    } creditos[] = {{"no credit", false, false, "5000", "150,00", "525,00"},
                    {"C without VAT", true, false, "4000", "120,00", "420,00"},
                    {"A at 21 %", false, true, "4000", "120,00", "420,00"},
                    {"both", true, true, "3000", "90,00", "315,00"}};
    int numero = 9200;
    for (const auto& camino : caminos)
        for (const auto& credito : creditos) {
            SCOPED_TRACE(std::string(camino.nombre) + ", " + credito.nombre);
            const QByteArray factura = QByteArray::number(++numero).rightJustified(8, '0');
            const QByteArray notaC = QByteArray::number(++numero).rightJustified(8, '0');
            const QByteArray notaA = QByteArray::number(++numero).rightJustified(8, '0');
            if (camino.camino == Camino::ConBase)
                comprobante(cuenta, "FCC", "0001", factura.constData(), "A", "6050", "5000", "21");
            else
                comprobante(cuenta, "FCC", "0001", factura.constData(), "A", "5000", "0", "0");
            comprobante(cuenta, "NCC", "0001", notaC.constData(), "C", "1000", "1000", "0");
            comprobante(cuenta, "NCC", "0001", notaA.constData(), "A", "1210", "1000", "21");
            nuevaOrden();
            empleado->clear();
            confirmaProveedor(cuenta);
            ASSERT_TRUE(tildaFactura("FCC", factura.constData()));
            if (credito.c) {
                ASSERT_TRUE(tildaCredito("NCC", notaC.constData()));
            }
            if (credito.a) {
                ASSERT_TRUE(tildaCredito("NCC", notaA.constData()));
            }
            EstadoPago& e = f->estado();
            if (camino.camino == Camino::SinMedios || camino.camino == Camino::Liquidacion) {
                e.mSinMedios = camino.camino == Camino::SinMedios;
                e.mLiquidacion = camino.camino == Camino::Liquidacion;
                e.mIdOrdenALiquidar = e.mLiquidacion ? QStringLiteral("000200000001X") : QString();
                totales();
                e.mSinMedios = e.mLiquidacion = false;
                e.mIdOrdenALiquidar.clear();
            } else {
                pagaEnEfectivo();
            }
            EXPECT_EQ(retenciones::UltimoCalculo(*f).base, C(credito.base));
            EXPECT_EQ(caja(TotalPago::RetIB), QLatin1String(credito.iibb));
            EXPECT_EQ(caja(TotalPago::RetIVA), QLatin1String(credito.iva));
            if (camino.camino != Camino::ConBase && camino.camino != Camino::SinBase) continue;
            const QString id = graba();
            for (const char* c : {"RETIBR_BaseImponible", "RETIVA_BaseImponible"})
                EXPECT_EQ(guardado(QLatin1String(c), id), C(credito.base)) << c;
            EXPECT_EQ(guardado(QStringLiteral("RETIBR_Importe"), id), lee(QLatin1String(credito.iibb)));
            EXPECT_EQ(guardado(QStringLiteral("RETIVA_Importe"), id), lee(QLatin1String(credito.iva)));
        }
}

// The taxed share of what is paid on a voucher, or credited by one, comes from its VAT book: any
// number of rates, a surcharge and items at different rates give their net; a line that tells
// only its rate still takes the amount without it. IIBB 3 %, IVA 10,5 %; each order is saved.
TEST_F(GrabacionRetenciones, TheTaxedShareComesFromTheVoucherVatBook) {
    const QString cuenta = QStringLiteral("2.1.01.104");
    proveedor(cuenta, QStringLiteral("20-28765432-1"), QStringLiteral("   1"),
              {QString(), QStringLiteral("  13"), QStringLiteral("  14")});
    // A voucher's entry line: total, taxed net and main rate, then what else its book says.
    auto libro = [&](const char* tc, const char* nro, const char* letra, const char* total, const char* neto,
                     const char* tasa, const char* ademas = nullptr) {
        comprobante(cuenta, tc, "0001", nro, letra, total, neto, tasa);
        if (ademas)
            ejecuta(QStringLiteral("UPDATE MV_ASIENTOS SET %1 WHERE Cuenta = %2 AND TC = %3 AND Numero = %4")
                        .arg(QLatin1String(ademas), lit(cuenta), lit(QLatin1String(tc)), lit(QLatin1String(nro))));
    };
    const char* const kRecargo = "liva_alicivarec = 3";
    const char* const kDosItems = "liva_aliciva2 = 10.5";
    const char* const kSoloTasa = "liva_impnetograv = NULL, Liva_Exento = NULL, LIVA_ImpNetoNGrav = NULL, "
                                  "LIVA_TOTAL = NULL";
    // Invoices: one rate; 21 % and a 3 % surcharge; net 1.000 at 21 % and net 1.000 at 10,5 %.
    libro("FCC", "00009711", "A", "12100", "10000", "21");
    libro("FCC", "00009712", "A", "1240", "1000", "21", kRecargo);
    libro("FCC", "00009713", "A", "2315", "2000", "21", kDosItems);
    libro("FCC", "00009714", "A", "2315", "2000", "21", kDosItems);
    libro("FCC", "00009715", "A", "12100", "10000", "21");
    // Invoices without a taxed base, against which credits come off.
    for (const char* nro : {"00009721", "00009722", "00009723", "00009724"})
        libro("FCC", nro, "B", "6000", "0", "0");
    libro("NCC", "00009731", "A", "1210", "1000", "21");
    libro("NCC", "00009732", "A", "1240", "1000", "21", kRecargo);
    libro("NCC", "00009733", "A", "2315", "2000", "21", kDosItems);
    libro("NCC", "00009734", "A", "1210", "0", "21", kSoloTasa);
    libro("NCC", "00009735", "A", "2315", "2000", "21", kDosItems);
    const struct {
        const char* caso;
        const char* factura;
        std::vector<const char*> pagos; // amounts typed into Pagado, in turn
        const char* nota;
        const char *base, *iibb, *iva;
    } casos[] = {
        {"one rate, paid in part", "00009711", {"6050"}, nullptr, "5000", "150,00", "525,00"},
        {"rate and surcharge, paid in part", "00009712", {"620"}, nullptr, "500", "15,00", "52,50"},
        {"two items at two rates, paid in part", "00009713", {"1157,50"}, nullptr, "1000", "30,00", "105,00"},
        {"two items at two rates, paid whole again", "00009714", {"1157,50", "2315"}, nullptr, "2000", "60,00",
         "210,00"},
        {"a credit at one rate", "00009721", {}, "00009731", "5000", "150,00", "525,00"},
        {"a credit at a rate and a surcharge", "00009722", {}, "00009732", "5000", "150,00", "525,00"},
        {"a credit of two items at two rates", "00009723", {}, "00009733", "4000", "120,00", "420,00"},
        {"a credit whose line tells only its rate", "00009724", {}, "00009734", "5000", "150,00", "525,00"},
        {"a credit of two items beside an invoice with a base", "00009715", {}, "00009735", "8000", "240,00",
         "840,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        nuevaOrden();
        empleado->clear();
        confirmaProveedor(cuenta);
        ASSERT_TRUE(tildaFactura("FCC", c.factura));
        for (const char* p : c.pagos)
            ASSERT_TRUE(celda(f->MSFlexGrid1(), f->TxtEdit(), 1, 5, QLatin1String(p)));
        if (c.nota) {
            ASSERT_TRUE(tildaCredito("NCC", c.nota));
        }
        pagaEnEfectivo();
        EXPECT_EQ(retenciones::UltimoCalculo(*f).base, C(c.base));
        EXPECT_EQ(caja(TotalPago::RetIB), QLatin1String(c.iibb));
        EXPECT_EQ(caja(TotalPago::RetIVA), QLatin1String(c.iva));
        const QString id = graba();
        for (const char* col : {"RETIBR_BaseImponible", "RETIVA_BaseImponible"})
            EXPECT_EQ(guardado(QLatin1String(col), id), C(c.base)) << col;
        EXPECT_EQ(guardado(QStringLiteral("RETIBR_Importe"), id), lee(QLatin1String(c.iibb)));
        EXPECT_EQ(guardado(QStringLiteral("RETIVA_Importe"), id), lee(QLatin1String(c.iva)));
    }
}

} // namespace
