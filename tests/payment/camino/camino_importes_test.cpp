// Amounts typed the way the window shows them: "." for thousands and "," for decimals, with the
// keypad's point still a decimal point where it cannot be a thousands separator.
#include "camino_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace caminotest {
namespace {

TEST_F(CaminoPago, AmountsAreReadInTheRegionalFormTheWindowShows) {
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    GrillaPago& docs = frm->MSFlexGrid1();

    // The part paid of a 21 % invoice gives its base: what was typed is what the base comes from.
    const struct {
        const char* tecleado;
        const char* base;
    } pagados[] = {
        {"60.500,00", "50000"}, {"60500,00", "50000"}, {"60500", "50000"}, {"60.500", "50000"},
        {"121,00", "100"},      {"121.0", "100"},      {"12.10", "10"},    {"1.210", "1000"},
    };
    for (const auto& c : pagados) {
        ASSERT_TRUE(escribe(1, 1, 5, QString::fromLatin1(c.tecleado))) << c.tecleado;
        EXPECT_EQ(gFunciones().TextoAImporte(docs.TextMatrix(1, 6)), importe(c.base)) << c.tecleado;
    }

    // The cash typed is what the means cell holds; the paid total adds the withholdings to it.
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    const auto pagado = [&] {
        Currency medios = gFunciones().TextoAImporte(total(TotalPago::Cobrado));
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
            medios -= gFunciones().TextoAImporte(total(t));
        return medios;
    };
    const struct {
        const char* tecleado;
        const char* efectivo;
    } efectivo[] = {
        {"60.000,00", "60000"}, {"60000", "60000"}, {"60.000", "60000"}, {"1,5", "1.5"}, {"1.50", "1.5"}};
    for (const auto& c : efectivo) {
        ASSERT_TRUE(escribe(2, 1, 7, QString::fromLatin1(c.tecleado))) << c.tecleado;
        EXPECT_EQ(gFunciones().TextoAImporte(frm->MSFlexGrid2().TextMatrix(1, 7)), importe(c.efectivo))
            << c.tecleado;
        EXPECT_EQ(pagado(), importe(c.efectivo)) << c.tecleado;
    }

    // A key that would make the text no amount is refused and the clerk told so at that key.
    dialogos->clear();
    escribe(2, 1, 7, QStringLiteral("1.00,5"));
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls().front().kind, testsupport::RecordedDialog::Kind::TimedNotice);
    EXPECT_EQ(dialogos->calls().front().text, QStringLiteral("Campo Importe: Se requiere un valor numerico"));
    frm->txtEdit2Box()->hide();

    // Pasted into the amount: two cells of a sheet are no amount (and no code); 200 digits are an
    // amount past the limit, and the clerk is told the limit.
    irA(2, 1, 7);
    QTest::keyClick(frm->grid2(), '1');
    QLineEdit* caja = frm->txtEdit2Box();
    ASSERT_FALSE(caja->isHidden());
    const struct {
        QString pegado;
        QString mensaje;
    } pegados[] = {
        {QStringLiteral("72\n60"), QStringLiteral("Lo pegado (72 60) ocupa más de una línea: no es un importe.")},
        {QString(200, u'9'),
         QStringLiteral("Campo Importe: supera el mayor importe posible (922.337.203.685.477,58).")},
    };
    for (const auto& p : pegados) {
        caja->setFocus();
        caja->selectAll();
        QGuiApplication::clipboard()->setText(p.pegado);
        dialogos->clear();
        QTest::keyClick(caja, Qt::Key_V, Qt::ControlModifier);
        if (dialogos->calls().empty()) QTest::keyClick(caja, Qt::Key_Return);
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_EQ(dialogos->calls().front().text, p.mensaje);
        EXPECT_FALSE(caja->isHidden());
    }
    caja->hide();
}

// Boxes, panels and questions show amounts with thousands separators, grid cells and the header
// total without; all with the decimal comma and the configured decimals.
TEST_F(CaminoPago, AmountsAreShownInTheRegionalFormWithTheConfiguredDecimals) {
    const QRegularExpression caja(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
    const QRegularExpression celda(QStringLiteral("^\\d+,\\d{2}$"));
    auto enCaja = [&](const QString& t) { return caja.match(t).hasMatch(); };
    auto enCelda = [&](const QString& t) { return celda.match(t.trimmed()).hasMatch(); };
    auto panel = [&](const char* nombre, const char* titulo) {
        const QString t = frm->Etiqueta(QString::fromLatin1(nombre));
        const QString prefijo = QString::fromUtf8(titulo);
        return t.startsWith(prefijo) && enCaja(t.mid(prefijo.size())) ? QString() : t;
    };

    abreVentana();
    for (TotalPago t : {TotalPago::Cobrado, TotalPago::Descuentos, TotalPago::Debitos})
        EXPECT_EQ(total(t), QStringLiteral("0,00")) << int(t);
    EXPECT_EQ(panel("LblPendientes", "Debitos Pendientes : "), QString());
    EXPECT_EQ(panel("lblCreditosPendientes", "Creditos Pendientes : "), QString());
    EXPECT_EQ(panel("LblSaldo", "Saldo : "), QString());

    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    EXPECT_EQ(panel("LblPendientes", "Total Comprobantes Pendientes: "), QString());
    EXPECT_EQ(panel("lblCreditosPendientes", "Total Anticipos/Créditos Pendientes: "), QString());
    EXPECT_EQ(panel("LblSaldo", "SaldoActual: "), QString());
    EXPECT_TRUE(frm->Etiqueta(QStringLiteral("LblPendientes")).contains(u'.'));

    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    GrillaPago& docs = frm->MSFlexGrid1();
    for (int c : {4, 5})
        EXPECT_TRUE(enCelda(docs.TextMatrix(1, c))) << c << " " << docs.TextMatrix(1, c).toStdString();
    // The base holds the VAT book's figure as its line does: no grouping, its own decimals.
    EXPECT_EQ(docs.TextMatrix(1, 6).toStdString(), "200000");
    ASSERT_TRUE(escribe(1, 1, 5, QStringLiteral("60.500,00")));
    EXPECT_EQ(docs.TextMatrix(1, 5), QStringLiteral("60500,00")) << docs.TextMatrix(1, 5).toStdString();
    EXPECT_EQ(docs.TextMatrix(1, 6), QStringLiteral("50000,00"));
    EXPECT_EQ(total(TotalPago::Debitos), QStringLiteral("60.500,00"));

    // Cash beyond what the order needs: the advance box and its question show the same figure.
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("250000")));
    EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(1, 7), QStringLiteral("250000,00"));
    for (TotalPago t : {TotalPago::Cobrado, TotalPago::RetIVA, TotalPago::Anticipo})
        EXPECT_TRUE(enCaja(total(t))) << int(t) << " " << total(t).toStdString();
    const QString anticipo = total(TotalPago::Anticipo);
    EXPECT_TRUE(anticipo.contains(u'.')) << anticipo.toStdString();
    aceptaCentrosDeCosto();
    dialogos->answer(platform::mb::Ok); // the supplier's alerts, shown again by the save's check
    dialogos->answer(platform::mb::No); // no advance
    grabar();
    QStringList preguntas;
    for (const auto& c : dialogos->calls())
        if (c.text.contains(QStringLiteral("anticipo"))) preguntas << c.text;
    EXPECT_EQ(preguntas, QStringList(QStringLiteral("Se genera un anticipo por: ") + anticipo +
                                     QStringLiteral("\rConfirma?")));
}

} // namespace
} // namespace caminotest
