// Withholdings as the law gives them, through the window: a credit taken off the base once, no
// withholding saved without its code, and a certificate whose lines add up to what it withholds.
#include "camino_fixture.h"
#include "payment/withholdings/base_imponible.h"

#include <QCheckBox>

namespace caminotest {
namespace {

const char* const kMaderera = "2.1.01.105"; // VAT condition 1
const char* const kMendez = "2.1.01.104";   // VAT condition 6

QString juntos(const std::vector<QString>& textos) {
    QStringList l;
    for (const QString& t : textos)
        l << t;
    return l.join(u'|');
}

class CaminoRetenciones : public CaminoPago {
protected:
    void SetUp() override {
        CaminoPago::SetUp();
        // The codes' own rates: IIBB code 13 at 3 %, IVA code 14 at 10,5 %.
        alta << QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'NO' WHERE CLAVE = 'UsaIIBBRetPercOnLine'");
    }

    // The supplier's four codes (Ganancias, IIBB, IVA, SUSS).
    void codigos(const char* cuenta, const char* cuit, const QStringList& c) {
        const QString cta = QLatin1String(cuenta);
        alta << QStringLiteral("DELETE FROM MA_CUENTASADIC WHERE CODIGO = %1").arg(db::sqlLiteral(cta));
        alta << QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, IVA, "
                               "RETGAN_IdRetencion, RETIBR_IdRetencion, RETIVA_IdRetencion, RETSUSS_IdRetencion) "
                               "SELECT CODIGO, DESCRIPCION, %2, '   1', %3, %4, %5, %6 FROM MA_CUENTAS WHERE "
                               "CODIGO = %1")
                    .arg(db::sqlLiteral(cta), db::sqlLiteral(QLatin1String(cuit)), db::sqlLiteral(c.value(0)),
                         db::sqlLiteral(c.value(1)), db::sqlLiteral(c.value(2)), db::sqlLiteral(c.value(3)));
        alta << QStringLiteral("UPDATE MA_PROVEEDORES SET RETGAN_IdRetencion = %2, RETIBR_IdRetencion = %3, "
                               "RETIVA_IdRetencion = %4, RETSUSS_IdRetencion = %5 WHERE CODIGO = %1")
                    .arg(db::sqlLiteral(cta), db::sqlLiteral(c.value(0)), db::sqlLiteral(c.value(1)),
                         db::sqlLiteral(c.value(2)), db::sqlLiteral(c.value(3)));
    }
    // A voucher of the supplier with its entry line's VAT book: net taxed amount and rate.
    void comprobante(const char* cuenta, const char* tc, const char* nro, const char* letra, const char* total,
                     const char* neto, const char* tasa) {
        const QString dia = db::sqlLiteral(diaDemo().date().addDays(-5).toString(Qt::ISODate));
        const QString id = QStringLiteral("0001") + QLatin1String(nro) + QLatin1String(letra);
        alta << QStringLiteral(
                    "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                    "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                    "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, '%2', "
                    "'%3', 0, '%4', 'Proveedor', '   1', %5, %6, '0001', '%7', '%8', '   1', '   1', 'admin', "
                    "'1', '0', 0, 0)")
                    .arg(dia, QLatin1String(tc), id, QLatin1String(cuenta), QLatin1String(total),
                         QLatin1String(neto), QLatin1String(nro), QLatin1String(letra));
        alta << QStringLiteral(
                    "INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero asiento], "
                    "Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Moneda, Cotizacion, Cuenta, Secuencia, "
                    "[DEBE-HABER], Importe, cabcuenta, liva_impnetograv, Liva_Exento, LIVA_ImpNetoNGrav, "
                    "LIVA_TOTAL, liva_aliciva) VALUES (%1, %1, '   1', %2, %3, '2', '%4', '0001', '%5', '%6', "
                    "'CO', '   1', 1, '%7', 1, '%8', %9, '%7', %10, 0, 0, %9, %11)")
                    .arg(dia)
                    .arg(diaDemo().date().month())
                    .arg(780000 + alta.size())
                    .arg(QLatin1String(tc), QLatin1String(nro), QLatin1String(letra), QLatin1String(cuenta),
                         QLatin1String(QByteArray(tc) == "FCC" ? "H" : "D"), QLatin1String(total),
                         QLatin1String(neto), QLatin1String(tasa));
    }

    FrmMvPagos& abre() {
        ejecuta(alta);
        return abreVentana();
    }

    // The clerk's tick on a credit of the supplier, on the means tab.
    bool aplicaCredito(const char* numero) {
        frm->setTab(1);
        widgets::ListView* l = frm->lvwCreditos();
        for (int i = 1; i <= l->ListItemsCount(); ++i) {
            widgets::ListItem* it = l->ListItems(i);
            if (it->Text().trimmed() != QLatin1String("NCC") || it->SubItems(2) != QLatin1String(numero)) continue;
            it->setCheckState(0, Qt::Checked);
            QApplication::processEvents();
            return it->Checked();
        }
        return false;
    }

    // CAJA on the first free means line for what the order still owes after the credits and the
    // withholdings shown.
    bool pagaElResto(int decimales = 2) {
        int fila = 1;
        while (fila < frm->grid2()->Rows() && !frm->MSFlexGrid2().TextMatrix(fila, 0).trimmed().isEmpty())
            ++fila;
        if (!escribe(2, fila, 0, QStringLiteral("CAJA")) || !escribe(2, fila, 7, QStringLiteral("1")))
            return false;
        Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos)) -
                         gFunciones().TextoAImporte(total(TotalPago::Creditos));
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
            resto -= gFunciones().TextoAImporte(total(t));
        return escribe(2, fila, 7, resto.toString(decimales, false)) &&
               frm->Etiqueta(QStringLiteral("lblTitulo"), 9) == QLatin1String("...");
    }

    // Typed into a totals box whose text is selected first, then left with Tab.
    void tipea(TotalPago t, const QString& texto) {
        QLineEdit* box = frm->TxtTot(t);
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box, texto);
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
    }

    static QString donde(const QString& id) {
        return QStringLiteral(" FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
    }

    // The printed certificate whose text holds `impuesto`.
    QString certificado(const char* impuesto) {
        for (const QString& pdf : impresos) {
            const QString t = textoPdf(pdf);
            if (t.contains(QLatin1String("CERTIFICADO")) && t.contains(QString::fromUtf8(impuesto))) return t;
        }
        return {};
    }

    QStringList alta;

    // One invoice of the supplier with its VAT book (the base its net, to the ten-thousandth),
    // under the codes given and the changes to them `ajustes` makes, paid in cash and saved with
    // the printer on. The certificate whose title holds `titulo` is the one the save printed, or
    // the one reprinted by `reprint` when the save prints none.
    struct Certificado {
        int decimales;
        QStringList codigos;
        std::vector<const char*> ajustes;
        const char* neto;
        const char* total;
        const char* reprint;
        const char* titulo;
        std::vector<const char*> lineas;
    };
    void certifica(const Certificado& c) {
        codigos(kMaderera, "30-71555123-4", c.codigos);
        for (const char* a : c.ajustes)
            alta << QString::fromLatin1(a);
        comprobante(kMaderera, "FCC", "00009801", "A", c.total, c.neto, "21");
        ModGlobal::gCantidadDecimales = QString::number(c.decimales);
        FrmMvPagos& f = abre();
        eligeProveedor(QLatin1String(kMaderera));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009801")));
        ASSERT_TRUE(pagaElResto(c.decimales));
        const QString id = idEnPantalla();
        pulsa(QStringLiteral("IMPRESORA"));
        aceptaCentrosDeCosto();
        grabar();
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
            << juntos(dialogos->texts()).toStdString();
        if (c.reprint) {
            impresos.clear();
            f.serviciosPago().ImprimirComprobante(QStringLiteral("PG"), id, QLatin1String(c.reprint), {QString()});
        }
        const QString texto = certificado(c.titulo);
        ASSERT_FALSE(texto.isEmpty()) << c.titulo;
        for (const char* e : c.lineas)
            EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e << "\n" << texto.toStdString();
    }

    // The Ganancias breakdown of each invoice (its number, its eight amounts and the box), ticked
    // alone for a supplier without earlier withholdings, at the decimals given.
    struct Detalle {
        const char* numero;
        QStringList filas;
        const char* caja;
    };
    void detalla(int decimales, const std::vector<Detalle>& casos) {
        ModGlobal::gCantidadDecimales = QString::number(decimales);
        abre();
        for (const Detalle& c : casos) {
            SCOPED_TRACE(c.numero);
            eligeProveedor(QLatin1String(kMaderera));
            dialogos->clear();
            ASSERT_TRUE(tilda(QStringLiteral("FCC"), QLatin1String(c.numero)));
            QStringList filas;
            for (int i = 0; i < 8; ++i)
                filas << frm->lblTotRet(i)->text().trimmed();
            EXPECT_EQ(filas.join(u'|').toStdString(), c.filas.join(u'|').toStdString());
            EXPECT_EQ(total(TotalPago::RetGan).toStdString(), c.caja);
        }
    }

    // One invoice of the supplier booked without a VAT book (Ganancias code 11, SUSS code 43:
    // withholdings of at least 240 and 40), perhaps a credit note applied, and a means line that
    // passes what the order owes by less than one shown unit: nothing is withheld, no advance is
    // shown or asked, and the order saves what it applies.
    struct PagoJusto {
        const char* factura;
        const char* nota;  // a credit note without VAT applied, or none
        const char* medio; // "CAJA"
        const char* importe;
        int decimales;
        const char* debe; // what the order owes after the credit, exact
    };
    void pagaSinAnticipo(const PagoJusto& c) {
        codigos(kMendez, "20-28765432-1",
                {QStringLiteral("  11"), QString(), QString(), QStringLiteral("  43")});
        alta << QStringLiteral(
            "INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, Tipo, MINIMONOIMPONIBLE, "
            "Porcentaje, MinimoExcluido, Cuenta) VALUES ('  43', 'SUSS - SERVICIOS', 'SUSS', "
            "77170, 2, 40, '2.1.03.004')");
        comprobante(kMendez, "FCC", "00009801", "B", c.factura, "0", "0");
        if (c.nota) comprobante(kMendez, "NCC", "00009802", "C", c.nota, c.nota, "0");
        ModGlobal::gCantidadDecimales = QString::number(c.decimales);
        abre();
        eligeProveedor(QLatin1String(kMendez));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009801")));
        int fila = 1;
        if (c.nota) {
            ASSERT_TRUE(aplicaCredito("00009802"));
            fila = 2;
        }
        const QString medio = QLatin1String(c.medio);
        ASSERT_TRUE(escribe(2, fila, 0, medio)) << juntos(dialogos->texts()).toStdString();
        if (medio != QLatin1String("CAJA")) {
            ASSERT_TRUE(escribe(2, fila, 4, QStringLiteral("A")));
            ASSERT_TRUE(escribe(2, fila, 5, QStringLiteral("13"))) << juntos(dialogos->texts()).toStdString();
            ASSERT_TRUE(
                escribe(2, fila, 6, platform::Date().addDays(5).toString(QStringLiteral("dd/MM/yyyy"))));
        }
        ASSERT_TRUE(escribe(2, fila, 7, QLatin1String(c.importe))) << juntos(dialogos->texts()).toStdString();
        frm->BusquedaCodigo2()->hide();
        const QString cero = Currency().toString(c.decimales, false);
        EXPECT_EQ(total(TotalPago::RetGan).toStdString(), cero.toStdString());
        EXPECT_EQ(total(TotalPago::RetSUSS).toStdString(), cero.toStdString());
        EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9).toStdString(), "...");
        const QString id = idEnPantalla();
        aceptaCentrosDeCosto();
        dialogos->clear();
        grabar();
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
            << juntos(dialogos->texts()).toStdString();
        for (const QString& t : dialogos->texts())
            EXPECT_FALSE(t.contains(QStringLiteral("anticipo"))) << t.toStdString();
        const Currency debe = importe(c.debe);
        EXPECT_EQ(monto(QStringLiteral("SELECT Importe") + donde(id)), debe);
        for (const char* col : {"RETGAN_Importe", "RETSUSS_Importe"})
            EXPECT_EQ(monto(QStringLiteral("SELECT ") + QLatin1String(col) + donde(id)), Currency()) << col;
        EXPECT_EQ(monto(QStringLiteral("SELECT RETGAN_BaseImponible") + donde(id)), debe);
        const QString asiento =
            QStringLiteral(" FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") +
            db::sqlLiteral(id);
        const Currency haber = monto(QStringLiteral("SELECT SUM(Importe)") + asiento +
                                     QStringLiteral(" AND [DEBE-HABER] = 'H'"));
        EXPECT_EQ(monto(QStringLiteral("SELECT SUM(Importe)") + asiento +
                        QStringLiteral(" AND [DEBE-HABER] = 'D'")),
                  haber);
        EXPECT_EQ(
            valor(QStringLiteral("SELECT COUNT(*) FROM CO_cptes_creditos_pendientes WHERE Cuenta = %1 AND "
                                 "TC = 'PG'")
                      .arg(db::sqlLiteral(QLatin1String(kMendez)))),
            QStringLiteral("0"));
    }

    // One invoice of the supplier paid by means lines that pass it by less than one shown unit,
    // saved and printed. Its Ganancias code ('   1') leaves such figures under its non-taxable
    // minimum. Only peso cash takes the excess off its amount; any other line keeps its typed
    // figure in the entry and on paper, and the excess is then an advance: shown by the totals,
    // asked at the save, stored and printed. The withholdings' base is the invoice either way.
    struct Linea {
        const char* cuenta; // the means account's entry code
        std::vector<std::pair<int, QString>> celdas;
        const char* guardado; // the entry line's amount, exact
        const char* impreso;  // its row on paper, a pattern
    };
    struct Sobrante {
        const char* factura;
        int decimales;
        std::vector<Linea> lineas;
        const char* anticipo; // exact, or nullptr when cash takes the excess
        const char* anticipoImpreso;
    };
    // The sum of an amount column, row by row and exact (SQLite's SUM goes through a double).
    Currency suma(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        Currency s;
        for (; !rs.Eof(); rs.MoveNext())
            s += rs.Fields(0).toCurrency();
        rs.Close();
        return s;
    }
    void pagaConSobrante(const Sobrante& c) {
        codigos(kMendez, "20-28765432-1", {QStringLiteral("   1")});
        comprobante(kMendez, "FCC", "00009811", "B", c.factura, "0", "0");
        ModGlobal::gCantidadDecimales = QString::number(c.decimales);
        abre();
        eligeProveedor(QLatin1String(kMendez));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009811")));
        int fila = 0;
        for (const Linea& l : c.lineas) {
            ++fila;
            for (const auto& [col, texto] : l.celdas)
                ASSERT_TRUE(escribe(2, fila, col, texto))
                    << fila << "," << col << " " << juntos(dialogos->texts()).toStdString();
        }
        frm->BusquedaCodigo2()->hide();
        frm->txtEdit2Box()->hide();
        // Figures compared as text, so a failure reads as the clerk would.
        const auto cifra = [](const Currency& v) { return v.toString(4, false).toStdString(); };
        const Currency debe = importe(c.factura);
        const Currency anticipo = c.anticipo ? importe(c.anticipo) : Currency();
        // The totals, before F2.
        EXPECT_EQ(total(TotalPago::RetGan).toStdString(),
                  Currency().toString(c.decimales, false).toStdString());
        EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9).toStdString(),
                  c.anticipo ? "Genera Anticipo" : "...");
        EXPECT_EQ(total(TotalPago::Anticipo).toStdString(),
                  (c.anticipo ? QString::fromLatin1(c.anticipo).replace(u'.', u',')
                              : Currency().toString(c.decimales, false))
                      .toStdString());
        const QString id = idEnPantalla();
        pulsa(QStringLiteral("IMPRESORA"));
        aceptaCentrosDeCosto();
        dialogos->clear();
        if (c.anticipo) dialogos->answer(platform::mb::Yes);
        grabar();
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
            << juntos(dialogos->texts()).toStdString();
        QStringList preguntas;
        for (const QString& t : dialogos->texts())
            if (t.contains(QStringLiteral("anticipo"))) preguntas << t;
        EXPECT_EQ(preguntas.join(u'|').toStdString(),
                  c.anticipo
                      ? (QStringLiteral("Se genera un anticipo por: ") +
                         QString::fromLatin1(c.anticipo).replace(u'.', u',') + QStringLiteral("\rConfirma?"))
                            .toStdString()
                      : std::string());
        // The save: the order holds what it pays, applies the invoice and keeps the advance.
        EXPECT_EQ(cifra(monto(QStringLiteral("SELECT Importe") + donde(id))), cifra(debe + anticipo));
        EXPECT_EQ(cifra(monto(QStringLiteral("SELECT RETGAN_BaseImponible") + donde(id))), cifra(debe));
        EXPECT_EQ(cifra(aplicado(id, QStringLiteral("00009811"))), cifra(debe));
        EXPECT_EQ(
            cifra(monto(QStringLiteral("SELECT Saldo FROM CO_cptes_creditos_pendientes WHERE TC = 'PG' AND "
                                       "IdComprobante = ") +
                        db::sqlLiteral(id))),
            cifra(anticipo));
        const QString asiento =
            QStringLiteral(" FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") +
            db::sqlLiteral(id);
        EXPECT_EQ(cifra(suma(QStringLiteral("SELECT Importe") + asiento +
                             QStringLiteral(" AND [DEBE-HABER] = 'D'"))),
                  cifra(debe + anticipo));
        EXPECT_EQ(cifra(suma(QStringLiteral("SELECT Importe") + asiento +
                             QStringLiteral(" AND [DEBE-HABER] = 'H'"))),
                  cifra(debe + anticipo));
        ASSERT_FALSE(impresos.isEmpty());
        QString papel;
        for (const QString& pdf : impresos)
            if (const QString t = textoPdf(pdf); t.contains(QLatin1String("ORDEN DE PAGO"))) papel = t;
        for (const Linea& l : c.lineas) {
            SCOPED_TRACE(l.cuenta);
            EXPECT_EQ(cifra(monto(QStringLiteral("SELECT Importe") + asiento +
                                  QStringLiteral(" AND [DEBE-HABER] = 'H' AND Cuenta = ") +
                                  db::sqlLiteral(QLatin1String(l.cuenta)))),
                      cifra(importe(l.guardado)));
            EXPECT_TRUE(papel.contains(QRegularExpression(QLatin1String(l.impreso)))) << l.impreso << "\n"
                                                                                      << papel.toStdString();
        }
        if (c.anticipo)
            EXPECT_TRUE(papel.contains(QStringLiteral("Anticipo ") + QLatin1String(c.anticipoImpreso)))
                << papel.toStdString();
        else
            EXPECT_FALSE(papel.contains(QStringLiteral("Anticipo"))) << papel.toStdString();
    }
};

// An invoice of 5.000,00 whose entry carries no taxed amount, paid with credit notes and cash:
// each credit comes off the base once and without its VAT, and the save and the next order of
// the month see that base.
TEST_F(CaminoRetenciones, ACreditComesOffTheBaseOfAVoucherWithoutOneOnce) {
    codigos(kMaderera, "30-71555123-4", {QString(), QStringLiteral("  13"), QStringLiteral("  14")});
    for (const char* nro : {"00009301", "00009302", "00009303", "00009304"})
        comprobante(kMaderera, "FCC", nro, "A", "5000", "0", "0");
    for (const char* nro : {"00009311", "00009313"})
        comprobante(kMaderera, "NCC", nro, "C", "1000", "1000", "0");
    for (const char* nro : {"00009322", "00009323"})
        comprobante(kMaderera, "NCC", nro, "A", "1210", "1000", "21");
    // Net 1.000,00 at 21 % with a 3 % surcharge: 1.000,00 of it is taxed.
    comprobante(kMaderera, "NCC", "00009324", "A", "1240", "1000", "21");
    alta << QStringLiteral("UPDATE MV_ASIENTOS SET liva_alicivarec = 3 WHERE TC = 'NCC' AND Numero = '00009324'");
    const struct {
        const char* caso;
        const char* factura;
        std::vector<const char*> notas;
        const char *base, *iibb, *iva, *efectivo;
    } casos[] = {
        {"a credit note C of 1.000,00 without VAT", "00009301", {"00009311"}, "4000", "120,00", "420,00",
         "3460,00"},
        {"a credit note A of 1.210,00 at 21 %", "00009302", {"00009322"}, "4000", "120,00", "420,00", "3250,00"},
        {"both", "00009303", {"00009313", "00009323"}, "3000", "90,00", "315,00", "2385,00"},
        {"a credit note A of 1.240,00 at 21 % and 3 %", "00009304", {"00009324"}, "4000", "120,00", "420,00",
         "3220,00"},
    };
    abre();
    aceptaCentrosDeCosto();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        eligeProveedor(QLatin1String(kMaderera));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QLatin1String(c.factura)));
        // No taxed base: the cell stays empty and marked, and the order is taxed on what it pays.
        EXPECT_EQ(frm->MSFlexGrid1().TextMatrix(1, 6), QString());
        EXPECT_EQ(frm->grid1()->cellBackColor(1, 6), retenciones::kFondoSinBase);
        for (const char* n : c.notas)
            ASSERT_TRUE(aplicaCredito(n)) << n;
        ASSERT_TRUE(pagaElResto());
        EXPECT_EQ(total(TotalPago::RetIB), QLatin1String(c.iibb));
        EXPECT_EQ(total(TotalPago::RetIVA), QLatin1String(c.iva));
        const int filaCaja = int(c.notas.size()) + 1;
        EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(filaCaja, 7), QLatin1String(c.efectivo));
        const QString id = idEnPantalla();
        grabar();
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
            << juntos(dialogos->texts()).toStdString();
        for (const char* col : {"RETIBR_BaseImponible", "RETIVA_BaseImponible"})
            EXPECT_EQ(monto(QStringLiteral("SELECT ") + QLatin1String(col) + donde(id)), importe(c.base)) << col;
        EXPECT_EQ(enPantalla(monto(QStringLiteral("SELECT RETIBR_Importe") + donde(id))), QLatin1String(c.iibb));
        EXPECT_EQ(enPantalla(monto(QStringLiteral("SELECT RETIVA_Importe") + donde(id))), QLatin1String(c.iva));
    }
}

// An invoice with its net beside one booked without a taxed base: each brings its own base, the
// second what the order pays it, and its base cell is marked and told. IIBB 3 %, IVA 10,5 %.
TEST_F(CaminoRetenciones, AVoucherWithoutABaseAddsWhatItIsPaidBesideOneWithABase) {
    codigos(kMendez, "20-28765432-1", {QString(), QStringLiteral("  13"), QStringLiteral("  14")});
    comprobante(kMendez, "FCC", "00009601", "A", "12100", "10000", "21");
    comprobante(kMendez, "FCC", "00009602", "B", "5000", "0", "0");
    abre();
    eligeProveedor(QLatin1String(kMendez));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009601")));
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009602")));
    const int sinBase = filaDe(1, 2, QStringLiteral("00009602"));
    ASSERT_GT(sinBase, 0);
    EXPECT_EQ(frm->MSFlexGrid1().TextMatrix(sinBase, 6), QString());
    EXPECT_EQ(frm->grid1()->cellBackColor(sinBase, 6), retenciones::kFondoSinBase);
    EXPECT_NE(frm->grid1()->cellBackColor(3 - sinBase, 6), retenciones::kFondoSinBase);
    ASSERT_EQ(dialogos->calls().size(), 1u) << juntos(dialogos->texts()).toStdString();
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(
        QStringLiteral("El comprobante FCC 0001-00009602 B no tiene Base Imponible")));
    ASSERT_TRUE(pagaElResto());
    EXPECT_EQ(total(TotalPago::RetIB), QStringLiteral("450,00"));
    EXPECT_EQ(total(TotalPago::RetIVA), QStringLiteral("1.575,00"));
    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
        << juntos(dialogos->texts()).toStdString();
    for (const char* col : {"RETIBR_BaseImponible", "RETIVA_BaseImponible"})
        EXPECT_EQ(monto(QStringLiteral("SELECT ") + QLatin1String(col) + donde(id)), importe("15000")) << col;
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIBR_Importe") + donde(id)), importe("450"));
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIVA_Importe") + donde(id)), importe("1575"));
}

// With the manual switch on, the agency that gives no rate is not asked and no rate question is
// put: the clerk types the amount and the order is saved with the base a computed order stores.
// Unticked, the next pass asks as usual.
TEST_F(CaminoRetenciones, TheManualSwitchAsksNothingAboutRates) {
    alta << QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'UsaIIBBRetPercOnLine'");
    rentas.answers.clear(); // the agency answers with an error
    FrmMvPagos& f = abre();
    f.ChkManual()->setChecked(true);
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    tipea(TotalPago::RetIB, QStringLiteral("1000"));
    ASSERT_TRUE(pagaElResto());
    EXPECT_TRUE(dialogos->calls().empty()) << juntos(dialogos->texts()).toStdString();
    EXPECT_TRUE(rentas.requests.empty());
    EXPECT_EQ(total(TotalPago::RetIB), QStringLiteral("1.000,00"));
    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
        << juntos(dialogos->texts()).toStdString();
    for (const auto& c : dialogos->calls()) {
        EXPECT_FALSE(c.text.contains(QStringLiteral("ON-LINE"))) << c.text.toStdString();
        EXPECT_FALSE(c.text.contains(QStringLiteral("Padron"))) << c.text.toStdString();
    }
    EXPECT_TRUE(rentas.requests.empty());
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIBR_Importe") + donde(id)), importe("1000"));
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIBR_BaseImponible") + donde(id)), importe("200000"));
    // The computed figures took the padron's rate for the supplier, read without a word.
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIBR_Alicuota") + donde(id)), importe("1.75"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IFNULL(Manual, 'n') FROM MV_CPTE_RETENCIONES WHERE TC = 'PG' AND "
                                   "IdComprobante = %1 AND Impuesto = 'RETIBR'")
                        .arg(db::sqlLiteral(id))),
              QStringLiteral("1"));

    // The next order, the switch off: the agency's failure and the padron question, as always.
    f.ChkManual()->setChecked(false);
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    dialogos->answer(platform::mb::Ok); // the agency gave no rate
    dialogos->answer(platform::mb::No); // "Desea Buscar por Padron?"
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001302")));
    EXPECT_EQ(rentas.requests.size(), 1u);
    const auto dichos = dialogos->texts();
    EXPECT_NE(std::find(dichos.begin(), dichos.end(), QStringLiteral("Desea Buscar por Padron?")), dichos.end())
        << juntos(dichos).toStdString();
}

// Supplier 1 (IIBB and IVA codes) with IIBB typed by hand, then supplier 2 (an IIBB code only):
// the IVA withholding computed for supplier 1 goes with its code, and the save writes and
// certifies none without its code.
TEST_F(CaminoRetenciones, ChoosingASupplierWithoutACodeEmptiesThatWithholding) {
    codigos(kMaderera, "30-71555123-4", {QString(), QStringLiteral("  13"), QStringLiteral("  14")});
    codigos(kMendez, "20-28765432-1", {QString(), QStringLiteral("  13")});
    comprobante(kMaderera, "FCC", "00009401", "A", "12100", "10000", "21");
    comprobante(kMendez, "FCC", "00009402", "B", "6050", "5000", "21");
    FrmMvPagos& f = abre();
    ASSERT_TRUE(f.ChkManual()->isEnabled());
    eligeProveedor(QLatin1String(kMaderera));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009401")));
    EXPECT_EQ(total(TotalPago::RetIB), QStringLiteral("300,00"));
    EXPECT_EQ(total(TotalPago::RetIVA), QStringLiteral("1.050,00"));
    f.ChkManual()->setChecked(true);
    tipea(TotalPago::RetIB, QStringLiteral("150"));
    EXPECT_EQ(total(TotalPago::RetIB), QStringLiteral("150,00"));

    eligeProveedor(QLatin1String(kMendez));
    dialogos->clear();
    EXPECT_EQ(f.TextoCampo(QStringLiteral("RETIVA_IdRetencion")).trimmed(), QString());
    EXPECT_EQ(total(TotalPago::RetIVA), QString());
    EXPECT_EQ(f.TxtTot(TotalPago::RetIVA)->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(total(TotalPago::RetIB), QStringLiteral("150,00"));
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009402")));
    ASSERT_TRUE(pagaElResto());
    EXPECT_EQ(f.MSFlexGrid2().TextMatrix(1, 7), QStringLiteral("5900,00"));
    const QString id = idEnPantalla();
    pulsa(QStringLiteral("IMPRESORA"));
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
        << juntos(dialogos->texts()).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT IFNULL(TRIM(RETIVA_IdRetencion), '')") + donde(id)), QString());
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIVA_Importe") + donde(id)), Currency());
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIVA_NRO") + donde(id)), Currency());
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIBR_Importe") + donde(id)), importe("150"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_CPTE_RETENCIONES WHERE TC = 'PG' AND IdComprobante = "
                                   "%1 AND Impuesto = 'RETIVA'")
                        .arg(db::sqlLiteral(id))),
              QStringLiteral("0"));
    // The order and the IIBB certificate; no IVA certificate.
    EXPECT_EQ(impresos.size(), 2) << impresos.join(u' ').toStdString();
    EXPECT_TRUE(certificado("Valor Agregado").isEmpty());
    EXPECT_FALSE(certificado("Ingresos Brutos").isEmpty());
}

// An IVA code emptied by hand while the manual switch keeps the computed amount: the whole-order
// check refuses it, names the tax, stands on its box and saves nothing.
TEST_F(CaminoRetenciones, TheSaveRefusesAnAmountWhoseCodeWasEmptied) {
    codigos(kMaderera, "30-71555123-4", {QString(), QStringLiteral("  13"), QStringLiteral("  14")});
    comprobante(kMaderera, "FCC", "00009451", "A", "12100", "10000", "21");
    FrmMvPagos& f = abre();
    eligeProveedor(QLatin1String(kMaderera));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009451")));
    f.ChkManual()->setChecked(true);
    QLineEdit* codigo = frm->campo(11);
    codigo->setFocus();
    codigo->setText(QString());
    QTest::keyClick(codigo, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(total(TotalPago::RetIVA), QStringLiteral("1.050,00"));
    ASSERT_TRUE(pagaElResto());
    const auto antes = foto();
    aceptaCentrosDeCosto();
    dialogos->clear();
    grabar();
    EXPECT_EQ(foto(), antes);
    const auto dichos = dialogos->texts();
    EXPECT_NE(std::find(dichos.begin(), dichos.end(), QStringLiteral("DEBE INFORMAR EL CODIGO DE RETENCION de IVA")),
              dichos.end())
        << juntos(dichos).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), f.TxtTot(TotalPago::RetIVA));
}

// IIBB typed by hand: its certificate prints the stored base and the typed amount as informed,
// without the rate and the computed lines that would contradict it, and reprints the same; the
// computed figures stay stored. A certificate saved before the mark reprints as computed.
TEST_F(CaminoRetenciones, AManualAmountIsCertifiedAsInformed) {
    codigos(kMaderera, "30-71555123-4", {QString(), QStringLiteral("  13"), QStringLiteral("  14")});
    comprobante(kMaderera, "FCC", "00009501", "A", "12100", "10000", "21");
    FrmMvPagos& f = abre();
    eligeProveedor(QLatin1String(kMaderera));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009501")));
    f.ChkManual()->setChecked(true);
    tipea(TotalPago::RetIB, QStringLiteral("100"));
    ASSERT_TRUE(pagaElResto());
    const QString id = idEnPantalla();
    pulsa(QStringLiteral("IMPRESORA"));
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
        << juntos(dialogos->texts()).toStdString();

    const QString iibb = certificado("Ingresos Brutos");
    for (const char* e : {"Base imponible de este pago 10.000,00", "Importe informado manualmente",
                          "Importe retenido $ 100,00"})
        EXPECT_TRUE(iibb.contains(QString::fromUtf8(e))) << e << "\n" << iibb.toStdString();
    for (const char* e : {"Alícuota", "Monto imponible", "Retención calculada", "Retenciones anteriores"})
        EXPECT_FALSE(iibb.contains(QString::fromUtf8(e))) << e << "\n" << iibb.toStdString();
    // IVA kept the computed amount: its certificate shows how it came about.
    const QString iva = certificado("Valor Agregado");
    for (const char* e : {"Alícuota 10,50 %", "Retención calculada 1.050,00", "Importe retenido $ 1.050,00"})
        EXPECT_TRUE(iva.contains(QString::fromUtf8(e))) << e << "\n" << iva.toStdString();
    EXPECT_FALSE(iva.contains(QStringLiteral("informado manualmente")));
    const QString figuras = QStringLiteral(" FROM MV_CPTE_RETENCIONES WHERE TC = 'PG' AND IdComprobante = %1 AND "
                                           "Impuesto = ")
                                .arg(db::sqlLiteral(id));
    EXPECT_EQ(valor(QStringLiteral("SELECT IFNULL(Manual, 'n')") + figuras + QStringLiteral("'RETIBR'")),
              QStringLiteral("1"));
    EXPECT_EQ(monto(QStringLiteral("SELECT RetencionCalculada") + figuras + QStringLiteral("'RETIBR'")),
              importe("300"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IFNULL(Manual, 'n')") + figuras + QStringLiteral("'RETIVA'")),
              QStringLiteral("0"));

    // Reprinted: the same paper.
    impresos.clear();
    f.serviciosPago().ImprimirComprobante(QStringLiteral("PG"), id, QStringLiteral("RETIBR"), {QString()});
    EXPECT_EQ(certificado("Ingresos Brutos").toStdString(), iibb.toStdString());
    // A row saved before the mark reprints as computed.
    gDB().gCnn.Execute(QStringLiteral("UPDATE MV_CPTE_RETENCIONES SET Manual = NULL WHERE IdComprobante = ") +
                       db::sqlLiteral(id));
    impresos.clear();
    f.serviciosPago().ImprimirComprobante(QStringLiteral("PG"), id, QStringLiteral("RETIBR"), {QString()});
    const QString antes = certificado("Ingresos Brutos");
    for (const char* e : {"Alícuota 3,00 %", "Retención calculada 300,00"})
        EXPECT_TRUE(antes.contains(QString::fromUtf8(e))) << e << "\n" << antes.toStdString();
    EXPECT_FALSE(antes.contains(QStringLiteral("informado manualmente")));
}

// A certificate prints the figures withheld: the IIBB rate with its own decimals (1,7525 % of
// 5.992,90 gives the 105,03 printed, where 1,75 % would give 104,88), and under a scale the rate's
// part beside the scale's, the two adding up to what is withheld although each was rounded apart.
TEST_F(CaminoRetenciones, ACertificatePrintsTheFiguresItWithholds) {
    codigos(kMaderera, "30-71555123-4", {QString(), QStringLiteral("  13"), QStringLiteral("  14")});
    alta << QStringLiteral("UPDATE V_TA_RETENCIONES SET Porcentaje = 1.7525 WHERE IDRETENCION = '  13'");
    alta << QStringLiteral("INSERT INTO V_TA_ESCALARETENCIONES (IDRETENCION, Desde, Hasta, Importe, sobreExcedente, "
                           "Porcentaje) VALUES ('  14', 0, 99999999, 7.514, 0, 0)");
    comprobante(kMaderera, "FCC", "00009701", "A", "7251.41", "5992.90", "21");
    FrmMvPagos& f = abre();
    eligeProveedor(QLatin1String(kMaderera));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009701")));
    EXPECT_EQ(total(TotalPago::RetIB), QStringLiteral("105,03"));
    // 629,2545 by the rate and 7,514 by the scale.
    EXPECT_EQ(total(TotalPago::RetIVA), QStringLiteral("636,77"));
    ASSERT_TRUE(pagaElResto());
    const QString id = idEnPantalla();
    pulsa(QStringLiteral("IMPRESORA"));
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
        << juntos(dialogos->texts()).toStdString();

    const QString iibb = certificado("Ingresos Brutos");
    for (const char* e : {"Base imponible de este pago 5.992,90", "Alícuota 1,7525 %", "Retención calculada 105,03",
                          "Importe retenido $ 105,03"})
        EXPECT_TRUE(iibb.contains(QString::fromUtf8(e))) << e << "\n" << iibb.toStdString();
    EXPECT_FALSE(iibb.contains(QStringLiteral("Importe según alícuota"))) << "no scale, no parts";
    const QString iva = certificado("Valor Agregado");
    for (const char* e : {"Alícuota 10,50 %", "Importe según alícuota 629,26", "Importe según escala 7,51",
                          "Retención calculada 636,77", "Importe retenido $ 636,77"})
        EXPECT_TRUE(iva.contains(QString::fromUtf8(e))) << e << "\n" << iva.toStdString();
    // A reprint derives the same parts from what was stored.
    impresos.clear();
    f.serviciosPago().ImprimirComprobante(QStringLiteral("PG"), id, QStringLiteral("RETIVA"), {QString()});
    EXPECT_EQ(certificado("Valor Agregado").toStdString(), iva.toStdString());
}

// With 3 configured decimals the boxes withhold 105,026 and the certificate and the order's paper
// print it so, not 105,03.
TEST_F(CaminoRetenciones, ThreeConfiguredDecimalsPrintAsWithheld) {
    codigos(kMaderera, "30-71555123-4", {QString(), QStringLiteral("  13")});
    alta << QStringLiteral("UPDATE V_TA_RETENCIONES SET Porcentaje = 1.7525 WHERE IDRETENCION = '  13'");
    comprobante(kMaderera, "FCC", "00009702", "A", "7251.41", "5992.90", "21");
    ModGlobal::gCantidadDecimales = QStringLiteral("3");
    abre();
    eligeProveedor(QLatin1String(kMaderera));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009702")));
    EXPECT_EQ(total(TotalPago::RetIB), QStringLiteral("105,026"));
    ASSERT_TRUE(pagaElResto(3));
    const QString id = idEnPantalla();
    pulsa(QStringLiteral("IMPRESORA"));
    aceptaCentrosDeCosto();
    grabar();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
        << juntos(dialogos->texts()).toStdString();
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIBR_Importe") + donde(id)), importe("105.026"));

    const QString iibb = certificado("Ingresos Brutos");
    for (const char* e : {"Base imponible de este pago 5.992,900", "Alícuota 1,7525 %",
                          "Retención calculada 105,026", "Importe retenido $ 105,026"})
        EXPECT_TRUE(iibb.contains(QString::fromUtf8(e))) << e << "\n" << iibb.toStdString();
    QString orden;
    for (const QString& pdf : impresos)
        if (const QString t = textoPdf(pdf); t.contains(QLatin1String("ORDEN DE PAGO"))) orden = t;
    for (const char* e : {"Ret. IIBB 105,026", "7.251,410", "7.146,384"})
        EXPECT_TRUE(orden.contains(QString::fromUtf8(e))) << e << "\n" << orden.toStdString();
}

// Each certificate prints its computed withholding rounded once from the exact product, as the
// box withholds it: with nothing withheld earlier the two agree, and under a scale the rate's part
// and the scale's add up to it.
TEST_F(CaminoRetenciones, AnIibbCertificateComputesWhatItWithholds) {
    // 3.167,19 at 1,7525 % is 55,505 004 75.
    certifica({2, {QString(), QStringLiteral("  13")},
               {"UPDATE V_TA_RETENCIONES SET Porcentaje = 1.7525 WHERE IDRETENCION = '  13'"}, "3167.19", "3832.30",
               nullptr, "Ingresos Brutos",
               {"Retención calculada 55,51", "Importe retenido $ 55,51"}});
}

TEST_F(CaminoRetenciones, AnIvaCertificateComputesWhatItWithholds) {
    // 3.333,8333 at 3 % is 100,014 999.
    certifica({2, {QString(), QString(), QStringLiteral("  14")},
               {"UPDATE V_TA_RETENCIONES SET Porcentaje = 3 WHERE IDRETENCION = '  14'"}, "3333.8333", "4033.94",
               nullptr, "Valor Agregado",
               {"Retención calculada 100,01", "Importe retenido $ 100,01"}});
}

TEST_F(CaminoRetenciones, AThreeDecimalCertificateComputesWhatItWithholds) {
    // 7.000,8967 at 1,5 % is 105,013 4505.
    certifica({3, {QString(), QStringLiteral("  13")},
               {"UPDATE V_TA_RETENCIONES SET Porcentaje = 1.5 WHERE IDRETENCION = '  13'"}, "7000.8967", "8471.085",
               nullptr, "Ingresos Brutos",
               {"Base imponible de este pago 7.000,897", "Retención calculada 105,013", "Importe retenido $ 105,013"}});
}

TEST_F(CaminoRetenciones, AScaleCertificatesPartsAddUpToWhatItWithholds) {
    // 3.000,1428 at 10,5 % is 315,014 994, and the scale adds 40.
    certifica({2, {QString(), QString(), QStringLiteral("  14")},
               {"INSERT INTO V_TA_ESCALARETENCIONES (IDRETENCION, Desde, Hasta, Importe, sobreExcedente, "
                "Porcentaje) VALUES ('  14', 0, 99999999, 40, 0, 0)"},
               "3000.1428", "3630.17", nullptr, "Valor Agregado",
               {"Importe según alícuota 315,01", "Importe según escala 40,00", "Retención calculada 355,01",
                "Importe retenido $ 355,01"}});
}

// SUSS prints no certificate on saving: its reprint computes what it withholds too.
TEST_F(CaminoRetenciones, ASussCertificateReprintsWhatItWithholds) {
    // 2.500,7499 at 2 % is 50,014 998.
    certifica({2, {QString(), QString(), QString(), QStringLiteral("  15")}, {}, "2500.7499", "3025.91", "RETSUSS",
               "Seguridad Social", {"Retención calculada 50,01", "Importe retenido $ 50,01"}});
}

// The Ganancias breakdown writes each figure once rounded to the decimals in use: with nothing
// withheld earlier its computed withholding is what the box withholds (12.830,7495 at 2 % is
// 256,614 99), and 239,994 99 under the minimum withholding of 240 shows as 239,99 beside nothing
// withheld, never as a withholding that meets it.
TEST_F(CaminoRetenciones, TheGananciasBreakdownRoundsEachFigureOnce) {
    codigos(kMaderera, "30-71555123-4", {QStringLiteral("  11")});
    comprobante(kMaderera, "FCC", "00009811", "A", "96800.91", "80000.7495", "21");
    comprobante(kMaderera, "FCC", "00009812", "A", "95795.40", "79169.7495", "21");
    detalla(2, {{"00009811",
                 {"0,00", "80.000,75", "67.170,00", "12.830,75", "2%", "256,61", "0,00", "256,61"},
                 "256,61"},
                {"00009812",
                 {"0,00", "79.169,75", "67.170,00", "11.999,75", "2%", "239,99", "0,00", "0,00"},
                 "0,00"}});
}

// The demo's Ganancias rate file (code GA01) copied short, cut inside its last line's rate: the
// clerk is asked naming the file, the line and its text, and Ignore takes the line as it stands
// (0,3 %). A last line that only lacks its end, in a file whose lines carry no closing ";",
// gives its whole rate with no question. Net 200.000,00 less the minimum of 67.170,00.
TEST_F(CaminoRetenciones, ARateFileCutInItsLastLineIsAskedAboutBeforeItIsBelieved) {
    const QString ruta = valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'ARCH_RET_GA01'"));
    const QString real = platform::paths::fromWindowsPath(ruta.trimmed());
    ASSERT_TRUE(QFile::exists(real)) << ruta.toStdString();
    // The process's demo file is given back as it was, whatever the road did to it.
    QFile original(real);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray demo = original.readAll();
    original.close();
    struct Devuelve {
        QString archivo;
        QByteArray bytes;
        ~Devuelve() {
            QFile f(archivo);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
        }
    } devuelve{real, demo};

    const QByteArray cortada = "2024;01;Ferreteria Industrial del Norte S.A.;30712345678;3";
    const struct {
        const char* caso;
        const char* factura;
        QByteArray contenido;
        bool pregunta;
        const char* alicuota;
        const char* retenido;
    } casos[] = {
        {"cut inside \"35;\"", "00009821",
         "2024;01;Comercial del Sur S.R.L.;20999999990;35;\r\n"
         "2024;01;Distribuidora O'Higgins SRL;30709876543;35;\r\n" +
             cortada,
         true, "0,3%", "398,49"},
        {"no line closes with \";\"", "00009822",
         "2024;01;Comercial del Sur S.R.L.;20999999990;35\r\n"
         "2024;01;Distribuidora O'Higgins SRL;30709876543;35\r\n" +
             cortada + '5',
         false, "3,5%", "4.649,05"},
    };
    codigos(kMaderera, "30-71234567-8", {QStringLiteral("GA01")});
    for (const auto& c : casos)
        comprobante(kMaderera, "FCC", c.factura, "A", "242000", "200000", "21");
    abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        {
            QFile f(real);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.contenido);
        }
        eligeProveedor(QLatin1String(kMaderera));
        dialogos->clear();
        if (c.pregunta) dialogos->answer(platform::mb::Ignore);
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QLatin1String(c.factura)));
        QStringList preguntas;
        for (const auto& d : dialogos->calls())
            if (d.title.contains(QStringLiteral("alicuotaRetencion"))) preguntas << d.text;
        if (c.pregunta) {
            ASSERT_EQ(preguntas.size(), 1) << juntos(dialogos->texts()).toStdString();
            for (const QString& dice :
                 {QStringLiteral("la línea 3 del archivo ") + ruta.trimmed(), QString::fromLatin1(cortada)})
                EXPECT_TRUE(preguntas[0].contains(dice)) << preguntas[0].toStdString();
        } else {
            EXPECT_EQ(preguntas.join(u'|').toStdString(), "");
        }
        EXPECT_EQ(frm->lblTotRet(3)->text().trimmed(), QStringLiteral("132.830,00"));
        EXPECT_EQ(frm->lblTotRet(4)->text().trimmed(), QLatin1String(c.alicuota));
        EXPECT_EQ(total(TotalPago::RetGan), QLatin1String(c.retenido));
    }
}

// At three decimals every row is written with three: 33,833 at 3 % is 1,014 99, withheld 1,015.
TEST_F(CaminoRetenciones, TheGananciasBreakdownAtThreeDecimals) {
    alta << QStringLiteral("INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, Tipo, MINIMONOIMPONIBLE, "
                           "Porcentaje, MinimoExcluido, Cuenta) VALUES ('  46', 'GANANCIAS - HONORARIOS', 'GAN', "
                           "0, 3, 0, '2.1.03.001')");
    codigos(kMaderera, "30-71555123-4", {QStringLiteral("  46")});
    comprobante(kMaderera, "FCC", "00009813", "A", "40.938", "33.833", "21");
    detalla(3, {{"00009813", {"0,000", "33,833", "0,000", "33,833", "3%", "1,015", "0,000", "1,015"}, "1,015"}});
}

// An invoice of net 20.000,00 at 21 % and 40.000,00 non-taxed paid in two halves: each order
// takes half of each share, so the month's Ganancias base counts every peso once and stays under
// the code's minimum (67.170,00); both orders store 30.000,00, and the second keeps the first's
// base as the month's earlier one (IIBB's certificate prints it).
TEST_F(CaminoRetenciones, AVoucherPaidInPartsCountsItsNonTaxedShareOnce) {
    codigos(kMaderera, "30-71555123-4", {QStringLiteral("  11"), QStringLiteral("  13")});
    comprobante(kMaderera, "FCC", "00009601", "A", "64200", "20000", "21");
    alta << QStringLiteral("UPDATE MV_ASIENTOS SET LIVA_ImpNetoNGrav = 40000 WHERE TC = 'FCC' AND Numero = '00009601'");
    FrmMvPagos& f = abre();
    aceptaCentrosDeCosto();
    pulsa(QStringLiteral("IMPRESORA"));
    const char* anteriores[] = {"20.000,00", "50.000,00"};
    const char* iibb[] = {"900,00", "300,00"};
    QString id;
    for (int orden = 0; orden < 2; ++orden) {
        SCOPED_TRACE(orden);
        eligeProveedor(QLatin1String(kMaderera));
        dialogos->clear();
        impresos.clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00009601")));
        if (orden == 0) {
            ASSERT_TRUE(escribe(1, 1, 5, QStringLiteral("32100")));
        }
        EXPECT_EQ(f.MSFlexGrid1().TextMatrix(1, 5), QStringLiteral("32100,00"));
        EXPECT_EQ(f.MSFlexGrid1().TextMatrix(1, 6), QStringLiteral("10000,00"));
        EXPECT_EQ(f.MSFlexGrid1().TextMatrix(1, 7), QStringLiteral("20000,00"));
        ASSERT_TRUE(pagaElResto());
        EXPECT_EQ(total(TotalPago::RetGan), QStringLiteral("0,00"));
        EXPECT_EQ(total(TotalPago::RetIB), QLatin1String(iibb[orden]));
        EXPECT_EQ(f.Etiqueta(QStringLiteral("lblTotRet"), 0).trimmed(), QLatin1String(anteriores[orden]));
        EXPECT_EQ(f.Etiqueta(QStringLiteral("lblTotRet"), 1).trimmed(), QStringLiteral("10.000,00"));
        id = idEnPantalla();
        grabar();
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde(id)), QStringLiteral("1"))
            << juntos(dialogos->texts()).toStdString();
        EXPECT_EQ(monto(QStringLiteral("SELECT RETGAN_BaseImponible") + donde(id)), importe("30000"));
        EXPECT_EQ(monto(QStringLiteral("SELECT RETGAN_Importe") + donde(id)), Currency());
    }
    // The second order's IIBB certificate: the first order's base within its debits, its own base
    // beyond them without the non-taxed share.
    const QString ib = certificado("Ingresos Brutos");
    for (const char* e : {"Base imponible anterior del mes 30.000,00", "Base imponible de este pago 10.000,00",
                          "Importe retenido $ 300,00"})
        EXPECT_TRUE(ib.contains(QString::fromUtf8(e))) << e << "\n" << ib.toStdString();
    // Ganancias withheld nothing, so it prints no certificate; its stored figures are the ones a
    // certificate would print.
    EXPECT_TRUE(certificado("Ganancias").isEmpty());
    const QString gan = QStringLiteral(" FROM MV_CPTE_RETENCIONES WHERE TC = 'PG' AND Impuesto = 'RETGAN' AND "
                                       "IdComprobante = %1")
                            .arg(db::sqlLiteral(id));
    EXPECT_EQ(monto(QStringLiteral("SELECT BaseAnterior") + gan), importe("30000"));
}

// 79.169,7451 paid with 79.169,75 in cash: the base is the debits (239,99 and 39,99, under the
// minimums), not the cash that passes them by less than a cent.
TEST_F(CaminoRetenciones, CashOverTheDebitsByLessThanAUnitIsNoBase) {
    pagaSinAnticipo({"79169.7451", nullptr, "CAJA", "79169,75", 2, "79169.7451"});
}

// The same with a credit note of 10.000,00 applied: the credit comes off whole.
TEST_F(CaminoRetenciones, CashOverWhatACreditLeavesByLessThanAUnitIsNoBase) {
    pagaSinAnticipo({"89169.7451", "10000", "CAJA", "79169,75", 2, "79169.7451"});
}

QString enCincoDias() {
    return platform::Date().addDays(5).toString(QStringLiteral("dd/MM/yyyy"));
}

// An own cheque written for 95.795,40 over an invoice of 95.795,3916: the bank pays the cheque's
// figure, so the entry, the issued cheques' view and the paper keep it and 0,0084 is an advance.
TEST_F(CaminoRetenciones, AnOwnChequeKeepsItsFigureAndTheExcessIsAnAdvance) {
    pagaConSobrante({"95795.3916",
                     2,
                     {{"1.1.02.001",
                       {{0, QStringLiteral("BNA")},
                        {4, QStringLiteral("A")},
                        {5, QStringLiteral("13")},
                        {6, enCincoDias()},
                        {7, QStringLiteral("95795,40")}},
                       "95795.40",
                       "A-13 1-BANCO DE LA NACION [0-9/]+ 95\\.795,40 "}},
                     "0.0084",
                     "0,01"});
    EXPECT_EQ(
        monto(QStringLiteral("SELECT Importe FROM V_ChequesFirmados WHERE NroComprobanteBancario = 'A-13'"))
            .toString(4, false)
            .toStdString(),
        "95795,4000");
}

// Cash first and a transfer last: the cash takes the 0,005 the transfer of 100.000,01 passes by.
TEST_F(CaminoRetenciones, CashTakesTheExcessAndATransferKeepsItsFigure) {
    pagaConSobrante({"100500.005",
                     2,
                     {{"1.1.01.001",
                       {{0, QStringLiteral("CAJA")}, {7, QStringLiteral("500")}},
                       "499.995",
                       "Caja en pesos 500,00 "},
                      {"1.1.02.003",
                       {{0, QStringLiteral("SANT")},
                        {2, QStringLiteral("3")},
                        {5, QStringLiteral("5566")},
                        {7, QStringLiteral("100000,01")}},
                       "100000.01",
                       "5566 3-BANCO SANTANDER 100\\.000,01 "}},
                     nullptr,
                     nullptr});
}

// A cheque from the portfolio alone, 0,0049 over: it leaves the portfolio whole and the 0,0049
// is an advance, shown before F2 though it prints as 0,00.
TEST_F(CaminoRetenciones, APortfolioChequeAloneMakesAnAdvanceOfItsExcess) {
    pagaConSobrante({"42499.9951",
                     2,
                     {{"1.1.03.001",
                       {{0, QStringLiteral("VALT")},
                        {2, QStringLiteral("3")},
                        {4, QStringLiteral("C")},
                        {5, QStringLiteral("778899")}},
                       "42500",
                       "C-778899 3-BANCO SANTANDER [0-9/]+ 42\\.500,00 "}},
                     "0.0049",
                     "0,00"});
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM V_ChequesEnCartera WHERE NroComprobanteBancario LIKE "
                             "'%778899'")),
        QStringLiteral("0"));
}

// Three decimals: a card coupon after the cash keeps its 1.000,001 and the cash takes the 0,0006.
TEST_F(CaminoRetenciones, ThreeDecimalsCashTakesWhatACardPassesBy) {
    pagaConSobrante(
        {"1100.0004",
         3,
         {{"1.1.01.001",
           {{0, QStringLiteral("CAJA")}, {7, QStringLiteral("100")}},
           "99.9994",
           "Caja en pesos 99,999 "},
          {"2.1.04.001",
           {{0, QStringLiteral("VISA")}, {7, QStringLiteral("1000,001")}},
           "1000.001",
           "Cuotas 1\\.000,001 "}},
         nullptr,
         nullptr});
}

// Three configured decimals: 0,0006 over is under one unit (239,9994 withholds nothing, where
// 79.169,973 would give 240,000).
TEST_F(CaminoRetenciones, ThreeDecimalsCashOverByLessThanAUnitIsNoBase) {
    pagaSinAnticipo({"79169.9724", nullptr, "CAJA", "79169,973", 3, "79169.9724"});
}

} // namespace
} // namespace caminotest
