// The data sheet with amounts as large as the payment window takes (money: 922.337.203.685.477,58)
// listed and totalled whole in both views, a page the database refuses told once without losing
// what the sheet showed, and every row of a list full of ties on exactly one page.
#include "planilla_fixture.h"

#include "controls/datagrid/filters/definicion_vista.h"
#include "controls/datagrid/filters/prompt_parametros.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

using planillatest::PlanillaTest;

namespace {

const char* const kCuenta = "2.1.01.105";

// The view's prompt, answered as the clerk would: the user typed, the rest as offered.
struct PromptUsuario : datagrid::filtros::PromptParametros {
    bool PedirParametros(const QString&, datagrid::filtros::DefinicionVista& definicion) override {
        for (auto& c : definicion.Criterios)
            if (c.Campo.compare(QLatin1String("USUARIO"), Qt::CaseInsensitive) == 0) c.Valor = usuario;
        return true;
    }
    QString usuario = QStringLiteral("cajero");
};

// Cents written as the sheet shows an amount: "1.234,56".
QString importe(qint64 centavos) {
    QString enteros = QString::number(centavos / 100);
    for (qsizetype i = enteros.size() - 3; i > 0; i -= 3)
        enteros.insert(i, u'.');
    return enteros + u',' + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

class PlanillaImportes : public PlanillaTest {
protected:
    // A pending purchase invoice of the demo's supplier, due this month.
    void factura(const QString& numero, const QString& monto) {
        const QString vence = QDate::currentDate().toString(Qt::ISODate);
        ejecuta(QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                               "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                               "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES ('%1', '%1', "
                               "'FCC', '0001%2A', 0, '%3', 'Maderera del Litoral S.R.L.', '   1', %4, %4, '0001', "
                               "'%2', 'A', '   1', '   1', 'admin', '1', '0', 0, 0)")
                    .arg(vence, numero, QLatin1String(kCuenta), monto));
    }
    // The first line of a payment order's entry, recorded today by cajero.
    void pago(const QString& numero, const QString& monto) {
        const QString hoy = QDate::currentDate().toString(Qt::ISODate);
        ejecuta(QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha, UNegocio, [numero asiento], TC, Sucursal, Numero, Letra, "
                               "Tipo_Reg, Detalle, Moneda, Cotizacion, USUARIO_LOGEADO, Fechahora_Grabacion, Cuenta, "
                               "Secuencia, [DEBE-HABER], Importe, cabcuenta, CabNombre) VALUES ('%1', '   1', 5%2, "
                               "'PG', '0001', '%3', 'A', 'PG', 'Pago', '   1', 1, 'cajero', '%1 10:00:00', '%4', 1, "
                               "'D', %5, '%4', 'Maderera del Litoral S.R.L.')")
                    .arg(hoy, numero.right(3), numero, QLatin1String(kCuenta), monto));
    }
    void elige(const QString& vista) {
        const int i = grilla()->cboVista->findText(vista);
        ASSERT_GE(i, 0) << vista.toStdString();
        grilla()->cboVista->setCurrentIndex(i);
        grilla()->cboVista_Click();
        grilla()->CmdProcesaFiltro_Click();
    }
    // Every text of the IMPORTE column, data, subtotal and total lines.
    QStringList importes() const {
        QStringList r;
        const int c = col(QStringLiteral("IMPORTE"));
        for (int f = 1; c > 0 && f < g()->Rows(); ++f)
            r << g()->TextMatrix(f, c).trimmed();
        return r;
    }
    QString importeDe(const QString& id) const {
        const int f = fila(QStringLiteral("IDCOMPROBANTE"), id);
        return f > 0 ? g()->TextMatrix(f, col(QStringLiteral("IMPORTE"))).trimmed() : QStringLiteral("(no está)");
    }
    QStringList todo() const {
        QStringList r;
        for (int f = 0; f < g()->Rows(); ++f)
            for (int c = 0; c < g()->Cols(); ++c)
                r << g()->TextMatrix(f, c);
        return r;
    }
};

TEST_F(PlanillaImportes, ImportesDelTopeDeLaVentanaSeListanYSumanEnLasDosVistas) {
    // The sheet totals the unpaid list by week of the due date: the two invoices fall due today.
    const QDate hoy = QDate::currentDate();
    const QDate desde(hoy.year(), hoy.month(), 1 + (hoy.day() - 1) / 7 * 7);
    const QDate hasta = std::min(desde.addDays(7), QDate(hoy.year(), hoy.month(), 1).addMonths(1));
    const qint64 otrosImpagos =
        valor(QStringLiteral("SELECT COALESCE(SUM(CAST(IMPORTE * 100 AS int)), 0) FROM CO_CPTES_IMPAGOS_2026 "
                             "WHERE VENCIMIENTO >= '%1' AND VENCIMIENTO < '%2'")
                  .arg(desde.toString(Qt::ISODate), hasta.toString(Qt::ISODate)))
            .toLongLong();
    factura(QStringLiteral("00009201"), QStringLiteral("123456789012345.67"));
    factura(QStringLiteral("00009202"), QStringLiteral("9007199254740.99"));
    pago(QStringLiteral("00000129"), QStringLiteral("123456789012345.67"));
    abrePlanilla();
    grilla()->setPromptParametros(std::make_shared<PromptUsuario>());

    ASSERT_EQ(hoja->windowTitle(), "Planilla de pagos - General");
    EXPECT_EQ(importeDe(QStringLiteral("000100009201A")), "123.456.789.012.345,67");
    EXPECT_EQ(importeDe(QStringLiteral("000100009202A")), "9.007.199.254.740,99");
    EXPECT_TRUE(importes().contains(importe(otrosImpagos + 12345678901234567 + 900719925474099)))
        << importe(otrosImpagos + 12345678901234567 + 900719925474099).toStdString() << " en "
        << importes().join(u' ').toStdString();

    elige(QStringLiteral("Pagos realizados"));
    ASSERT_EQ(hoja->windowTitle(), "Planilla de pagos - Pagos realizados");
    EXPECT_EQ(importeDe(QStringLiteral("000100000129A")), "123.456.789.012.345,67");
    // cajero's other two payments of the month: 7.260,00 and 2.500,50.
    EXPECT_TRUE(importes().contains(importe(12345678901234567 + 726000 + 250050))) << importes().join(u' ').toStdString();

    elige(QStringLiteral("General"));
    EXPECT_EQ(importeDe(QStringLiteral("000100009202A")), "9.007.199.254.740,99");
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
}

// Ten invoices of 100.000.000.000.000,00 due the same week: their subtotal passes what an amount
// holds. The other subtotals stay, that one is left blank, and the clerk is told
// once which and why.
TEST_F(PlanillaImportes, UnSubtotalQueDesbordaSeDiceUnaVezYLosDemasQuedan) {
    for (int i = 0; i < 10; ++i)
        factura(QStringLiteral("0000930%1").arg(i), QStringLiteral("100000000000000.00"));
    abrePlanilla();
    grilla()->CboRegistros->setEditText(QStringLiteral("2000"));
    grilla()->CboRegistros_KeyDown(13);
    // Told when the sheet opened, not again when the same rows load again.
    ASSERT_EQ(dialogos->calls().size(), 1u);
    const QString aviso = dialogos->calls().front().text;
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("Estos totales superan el mayor importe posible (922.337.203.685.477,58)")))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("la suma de IMPORTE en el grupo"))) << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("Desbordamiento"))) << aviso.toStdString();
    // The subtotal rows are there: the groups of other weeks with their sums, the week of the ten blank.
    EXPECT_TRUE(grilla()->LblTotalReg->text().contains(QStringLiteral("grupos"))) << grilla()->LblTotalReg->text().toStdString();
    int subtotales = 0, enBlanco = 0;
    for (int f = 1; f < g()->Rows(); ++f)
        for (int c = 1; c < g()->Cols(); ++c)
            if (g()->TextMatrix(f, c).startsWith(QStringLiteral("Total "))) {
                ++subtotales;
                if (g()->TextMatrix(f, col(QStringLiteral("IMPORTE"))).trimmed().isEmpty()) ++enBlanco;
            }
    EXPECT_GT(subtotales, 1);
    EXPECT_EQ(enBlanco, 1);
    // A search that finds nothing shows the same page again: only the search's own message.
    dialogos->clear();
    grilla()->txtBuscar->setText(QStringLiteral("no hay tal comprobante"));
    grilla()->BuscarTexto();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls().front().text.toStdString(), "No se encontraron registros que coincidan con la busqueda.");
}

// The quick search writes each amount as the server writes its type, so it finds what the sheet
// shows: an amount of a million or more with cents, in its column and among all columns.
TEST_F(PlanillaImportes, LaBusquedaEncuentraLosImportesGrandesConCentavos) {
    factura(QStringLiteral("00009211"), QStringLiteral("1234567.89"));
    factura(QStringLiteral("00009212"), QStringLiteral("1234567890123.45"));
    abrePlanilla();
    ASSERT_EQ(importeDe(QStringLiteral("000100009211A")), "1.234.567,89");
    ASSERT_EQ(importeDe(QStringLiteral("000100009212A")), "1.234.567.890.123,45");
    const struct {
        const char* campo;
        const char* texto;
        const char* id;
    } casos[] = {
        {"IMPORTE", "1234567.89", "000100009211A"},
        {"IMPORTE", "1234567890123.45", "000100009212A"},
        {"Todos", "1234567.89", "000100009211A"},
        {"Todos", "1234567890123.45", "000100009212A"},
    };
    for (const auto& c : casos) {
        grilla()->setFiltroBusqueda(QString());
        if (QString::fromUtf8(c.campo) == u"Todos")
            grilla()->CboFiltroCampo->setCurrentIndex(0);
        else
            grilla()->CboFiltroCampo->setCurrentText(QString::fromUtf8(c.campo));
        dialogos->clear();
        grilla()->txtBuscar->setText(QString::fromUtf8(c.texto));
        grilla()->BuscarTexto();
        EXPECT_TRUE(dialogos->calls().empty())
            << c.campo << " " << c.texto << ": " << dialogos->calls().front().text.toStdString();
        EXPECT_EQ(grilla()->TotalRegistros(), 1) << c.campo << " " << c.texto;
        EXPECT_GT(fila(QStringLiteral("IDCOMPROBANTE"), QString::fromUtf8(c.id)), 0) << c.campo << " " << c.texto;
    }
}

// A half cent rounds to the even cent, as the payment window and the paper round it; the sheet
// keeps its two decimals.
TEST_F(PlanillaImportes, UnMedioCentavoVaAlCentavoPar) {
    factura(QStringLiteral("00009231"), QStringLiteral("100500.005"));
    factura(QStringLiteral("00009232"), QStringLiteral("100500.015"));
    factura(QStringLiteral("00009233"), QStringLiteral("100500.025"));
    factura(QStringLiteral("00009234"), QStringLiteral("0.0049"));
    abrePlanilla();
    EXPECT_EQ(importeDe(QStringLiteral("000100009231A")), "100.500,00");
    EXPECT_EQ(importeDe(QStringLiteral("000100009232A")), "100.500,02");
    EXPECT_EQ(importeDe(QStringLiteral("000100009233A")), "100.500,02");
    EXPECT_EQ(importeDe(QStringLiteral("000100009234A")), "0,00");
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
}

// A page the database refuses (an amount no column of money holds, written by another program)
// is told once in Spanish; the title, the view and the rows stay those the sheet showed.
TEST_F(PlanillaImportes, UnaPaginaRechazadaDejaTituloYFilasConUnSoloAviso) {
    abrePlanilla();
    grilla()->setPromptParametros(std::make_shared<PromptUsuario>());
    elige(QStringLiteral("Pagos realizados"));
    ASSERT_EQ(hoja->windowTitle(), "Planilla de pagos - Pagos realizados");
    ASSERT_GT(fila(QStringLiteral("IDCOMPROBANTE"), QStringLiteral("000900000902X")), 0);
    const QStringList antes = todo();
    const int paginaAntes = grilla()->PaginaActual();

    // The unpaid list as another program left it: one amount past what money holds.
    ejecuta(QStringLiteral(
        "DROP VIEW CO_CPTES_IMPAGOS_2026;"
        "CREATE VIEW CO_CPTES_IMPAGOS_2026 AS SELECT IdComprobante AS IDCOMPROBANTE, vencimiento AS VENCIMIENTO, "
        "TC, cuenta AS CUENTA, Nombre AS NOMBRE, fecha AS FECHA, CASE WHEN Numero = '00000123' THEN "
        "100000000000000000000 ELSE Saldo END AS IMPORTE FROM CO_cptes_impagos UNION ALL SELECT c.IdComprobante, "
        "c.vencimiento, c.TC, c.cuenta, c.Nombre, c.fecha, t.IMPORTE FROM CO_cptes_impagos c CROSS JOIN "
        "TIPOS_CPTES_IMPAGOS_2026 t WHERE 0"));
    elige(QStringLiteral("General"));

    ASSERT_EQ(dialogos->calls().size(), 1u);
    const QString aviso = dialogos->calls().front().text;
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("No se pudieron leer los datos: un importe"))) << aviso.toStdString();
    for (const char* ingles : {"rithmetic", "overflow", "error", "closed", "cerrado"})
        EXPECT_FALSE(aviso.contains(QLatin1String(ingles), Qt::CaseInsensitive)) << aviso.toStdString();
    EXPECT_EQ(hoja->windowTitle(), "Planilla de pagos - Pagos realizados");
    EXPECT_EQ(grilla()->VistaSeleccionada(), "Pagos realizados");
    EXPECT_EQ(todo().join(u'|').toStdString(), antes.join(u'|').toStdString());
    EXPECT_EQ(grilla()->PaginaActual(), paginaAntes);

    // The view the rows belong to still pages and reloads without a word.
    grilla()->CargarGrid();
    EXPECT_EQ(todo().join(u'|').toStdString(), antes.join(u'|').toStdString());
    EXPECT_EQ(dialogos->calls().size(), 1u);
}

// 20.000 unpaid vouchers in groups of about 36 alike in due date and key (type, supplier, number):
// every page of 50 holds the same rows read forward or from the end, and every row is on exactly
// one page (the page past the middle is read from the end of the list).
TEST_F(PlanillaImportes, VeinteMilFilasConEmpatesCadaUnaEnUnaSolaPagina) {
    ejecuta(QStringLiteral("CREATE TABLE VEINTE_MIL (IDCOMPROBANTE varchar(13), VENCIMIENTO datetime, TC varchar(4), "
                           "CUENTA varchar(15), NOMBRE varchar(40), FECHA datetime, IMPORTE decimal(18,2));"
                           "DROP VIEW CO_CPTES_IMPAGOS_2026;"
                           "CREATE VIEW CO_CPTES_IMPAGOS_2026 AS SELECT * FROM VEINTE_MIL"));
    QStringList esperadas;
    for (int lote = 0; lote < 20; ++lote) {
        QStringList filas;
        for (int i = lote * 1000; i < (lote + 1) * 1000; ++i) {
            // 555 groups of about 36 rows alike but for the amount: due date, type, supplier, number.
            const int k = i % 555;
            const QString id = QStringLiteral("A%1").arg(k / 56, 12, 10, QLatin1Char('0'));
            const QString tc = (k / 4) % 2 ? QStringLiteral("FC") : QStringLiteral("NC");
            const QString cuenta = QStringLiteral("P%1").arg((k / 8) % 7);
            filas << QStringLiteral("('%1', '2026-0%2-10', '%3', '%4', 'Proveedor', '2026-01-01', %5)")
                         .arg(id)
                         .arg(1 + k % 4)
                         .arg(tc, cuenta)
                         .arg(i);
            esperadas << tc + u'/' + cuenta + u'/' + id + u'/' + importe(qint64(i) * 100);
        }
        ejecuta(QStringLiteral("INSERT INTO VEINTE_MIL VALUES ") + filas.join(u','));
    }
    abrePlanilla();
    ASSERT_EQ(grilla()->TotalRegistros(), 20000);
    grilla()->CboRegistros->setEditText(QStringLiteral("50"));
    grilla()->CboRegistros_KeyDown(13);
    const int paginas = grilla()->UltimaPagina();
    ASSERT_EQ(paginas, 400);
    auto pagina = [&] {
        QStringList r;
        const int tc = col(QStringLiteral("TC")), cu = col(QStringLiteral("CUENTA")),
                  id = col(QStringLiteral("IDCOMPROBANTE")), im = col(QStringLiteral("IMPORTE"));
        for (int f = 1; f < g()->Rows(); ++f)
            if (!g()->TextMatrix(f, tc).trimmed().isEmpty())
                r << g()->TextMatrix(f, tc).trimmed() + u'/' + g()->TextMatrix(f, cu).trimmed() + u'/' +
                         g()->TextMatrix(f, id).trimmed() + u'/' + g()->TextMatrix(f, im).trimmed();
        return r;
    };
    std::vector<QStringList> adelante(paginas + 1), atras(paginas + 1);
    grilla()->cmdPrimero_Click();
    for (int p = 1; p <= paginas; ++p) {
        if (p > 1) grilla()->cmdSiguiente_Click();
        ASSERT_EQ(grilla()->PaginaActual(), p);
        adelante[p] = pagina();
    }
    for (int p = paginas; p >= 1; --p) {
        if (p < paginas) grilla()->cmdAnterior_Click();
        atras[p] = pagina();
    }
    QStringList vistas;
    int distintas = 0;
    for (int p = 1; p <= paginas; ++p) {
        EXPECT_EQ(adelante[p].size(), 50) << "pagina " << p;
        if (atras[p] != adelante[p] && distintas++ < 3) ADD_FAILURE() << "pagina " << p << " no es la misma desde el final";
        vistas += adelante[p];
    }
    EXPECT_EQ(distintas, 0);
    QStringList ordenadas = vistas, todas = esperadas;
    ordenadas.sort();
    todas.sort();
    EXPECT_EQ(ordenadas, todas);
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
}

// A payment of 999.999.999.999,99 and the month's total read whole in their cells: the column of
// figures is as wide as its widest text as drawn, also after the fit-columns button; on a width the
// clerk fixed, the figure is drawn smaller, never cut with an ellipsis.
TEST_F(PlanillaImportes, LasCifrasSeVenEnterasEnCeldasYTotales) {
    pago(QStringLiteral("00000130"), QStringLiteral("999999999999.99"));
    abrePlanilla();
    hoja->resize(1366, 740);
    grilla()->setPromptParametros(std::make_shared<PromptUsuario>());
    elige(QStringLiteral("Pagos realizados"));
    QApplication::processEvents();
    const int c = col(QStringLiteral("IMPORTE"));
    ASSERT_GT(c, 0);
    const QString grande = QStringLiteral("999.999.999.999,99");
    const QString total = importe(99999999999999 + 726000 + 250050);
    ASSERT_EQ(importeDe(QStringLiteral("000100000130A")), grande);
    ASSERT_TRUE(importes().contains(total)) << importes().join(u' ').toStdString();

    const int margen = 2 * (g()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g()) + 1);
    auto enteras = [&](const char* cuando) {
        for (int f = 1; f < g()->Rows(); ++f) {
            const QString t = g()->TextMatrix(f, c);
            if (t.trimmed().isEmpty()) continue;
            EXPECT_LE(QFontMetrics(g()->cellFont(f, c)).horizontalAdvance(t) + margen, g()->cellRect(f, c).width())
                << cuando << ": " << t.toStdString();
        }
    };
    enteras("al cargar");
    grilla()->Toolbar1_ButtonClick(QStringLiteral("AJUSTACOL"));
    enteras("con el boton de ajustar");

    // A width the clerk fixed stays; the figure is drawn whole in a smaller font. Drawn cut, the
    // cell would look as it does holding the cut text.
    grilla()->setAnchoColFijo(true);
    g()->setColWidth(c, 1500);
    QApplication::processEvents();
    EXPECT_EQ(g()->ColWidth(c), 1500);
    const int f = fila(QStringLiteral("IDCOMPROBANTE"), QStringLiteral("000100000130A"));
    const QRect celda = g()->cellRect(f, c);
    const QString texto = g()->TextMatrix(f, c);
    const QImage entera = g()->grab(celda).toImage();
    g()->setTextMatrix(f, c, QFontMetrics(g()->cellFont(f, c)).elidedText(texto, Qt::ElideRight, celda.width() - margen));
    const QImage cortada = g()->grab(celda).toImage();
    g()->setTextMatrix(f, c, texto);
    EXPECT_NE(entera, cortada);
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
}
