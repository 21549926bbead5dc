// Each kind of means line as the clerk types it: a cell opens only where the save keeps what it
// takes, and a line whose account changes kind keeps only what the new kind opens. Read back from
// the saved entry value by value.
#include "camino_fixture.h"

#include "payment/accounts/ui/frm_cotiz.h"

namespace caminotest {
namespace {

class ClasesMedio : public CaminoPago {
protected:
    void SetUp() override {
        CaminoPago::SetUp();
        abreVentana();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    }

    static QString fecha(int dias) {
        return platform::Date().addDays(dias).toString(QStringLiteral("dd/MM/yyyy"));
    }

    std::string texto(int fila, int col) { return frm->MSFlexGrid2().TextMatrix(fila, col).trimmed().toStdString(); }

    // An own cheque of Banco Nacion typed whole on line `fila`: series A, the number, a due date,
    // the amount and clearing 5.
    void chequePropio(int fila, const QString& numero) {
        ASSERT_TRUE(escribe(2, fila, 0, QStringLiteral("BNA")));
        ASSERT_EQ(celdaActual(2), QStringLiteral("%1,4").arg(fila));
        for (const QString& c : {QStringLiteral("A"), numero, fecha(10), QStringLiteral("100"), QStringLiteral("5")})
            ASSERT_TRUE(teclea(2, c)) << c.toStdString() << " at " << celdaActual(2).toStdString();
        frm->BusquedaCodigo2()->hide();
    }

    // The bank group of the saved order's entry line on an account: bank, number, due date and
    // clearing joined by "|" (NULL as nothing).
    std::string lineaDe(const QString& id, const char* cuenta) {
        return valor(QStringLiteral("SELECT COALESCE(IdBanco, '') || '|' || COALESCE(NroComprobanteBancario, '') || "
                                    "'|' || COALESCE(substr(Vencimiento, 1, 10), '') || '|' || COALESCE(Clearing, '') ") +
                     donde(id, cuenta))
            .toStdString();
    }
    Currency importeDe(const QString& id, const char* cuenta) {
        return monto(QStringLiteral("SELECT Importe ") + donde(id, cuenta));
    }
    static QString donde(const QString& id, const char* cuenta) {
        return QStringLiteral("FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal || Numero || Letra = %1 AND Cuenta = '%2'")
            .arg(db::sqlLiteral(id), QLatin1String(cuenta));
    }
};

// A Santander transfer with no bank, series Z and number 123456 keeps its series and number, in
// the entry and on the printed order; a Visa card line opens only its account and amount (Enter
// goes 0 to 7 and on to the next line), so its bank 4, series V, number 987654321, due 20/01/2027
// and clearing 5 are not typed, nor looked up with F5. Both used to be shown and dropped by the
// save: the transfer's number needed a bank, and nothing stores a card's cheque cells.
TEST_F(ClasesMedio, ATransferAndACardSaveEveryCellTheyOpen) {
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("SANT")));
    EXPECT_EQ(celdaActual(2).toStdString(), "1,2");
    ASSERT_TRUE(escribe(2, 1, 4, QStringLiteral("Z")));
    ASSERT_TRUE(escribe(2, 1, 5, QStringLiteral("123456")));
    EXPECT_EQ(celdaActual(2).toStdString(), "1,7");
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("1000")));

    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("VISA")));
    EXPECT_EQ(celdaActual(2).toStdString(), "2,7");
    const struct {
        int col;
        const char* tecleado;
    } cerradas[] = {{2, "4"}, {4, "V"}, {5, "987654321"}, {6, "20/01/2027"}, {8, "5"}};
    for (const auto& c : cerradas) {
        EXPECT_FALSE(escribe(2, 2, c.col, QString::fromLatin1(c.tecleado))) << c.col;
        frm->txtEdit2Box()->hide();
        frm->BusquedaCodigo2()->hide();
        EXPECT_EQ(texto(2, c.col), "") << c.col;
    }
    // F5 on the card's bank and due date looks nothing up: no list, no date asked for (a window
    // that opened would be named and closed).
    aceptaCentrosDeCosto();
    for (int col : {2, 6}) {
        irA(2, 2, col);
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        frm->grid2()->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(frm->estado().mTextoActual, &frm->txtEdit2());
        dialogos->clear();
        QTest::keyClick(frm->grid2(), Qt::Key_F5);
        QApplication::processEvents();
        EXPECT_TRUE(dialogos->calls().empty()) << col;
        EXPECT_TRUE(frm->txtEdit2Box()->isHidden()) << col;
        EXPECT_EQ(texto(2, col), "") << col;
    }
    ASSERT_TRUE(escribe(2, 2, 7, QStringLiteral("2000")));
    EXPECT_EQ(celdaActual(2).toStdString(), "3,0");

    pulsa(QStringLiteral("IMPRESORA"));
    const QString id = cierraConCajaYGraba(3);
    EXPECT_EQ(lineaDe(id, "1.1.02.003"), "|Z-123456||0");
    QString orden;
    for (const QString& pdf : impresos)
        if (const QString t = textoPdf(pdf); t.contains(QLatin1String("ORDEN DE PAGO"))) orden = t;
    EXPECT_TRUE(orden.contains(QStringLiteral("Banco Santander transferencias Z-123456 1.000,00")))
        << orden.toStdString();
    EXPECT_EQ(importeDe(id, "1.1.02.003"), importe("1000"));
    EXPECT_EQ(lineaDe(id, "2.1.04.001"), "|||");
    EXPECT_EQ(importeDe(id, "2.1.04.001"), importe("2000"));
    EXPECT_TRUE(ventanas.isEmpty()) << ventanas.join(u',').toStdString();
}

// An own cheque typed whole (bank 1, A, number, due date, 100, clearing 5), then its account
// changed: the cells the new kind does not open are emptied, the others kept; an account of the
// same kind keeps them all. A dollar line turned to pesos loses its quotation. They used to stay
// where no cell showed them, and the save stored them.
TEST_F(ClasesMedio, ALineWhoseAccountChangesKindKeepsOnlyWhatItOpens) {
    const QString vence = fecha(10);
    const struct {
        const char* cuenta;
        const char* banco; // what column 2 holds after
        bool serieNumero;  // columns 4 and 5 kept
    } casos[] = {
        {"SANT", "1", true}, // transfer: bank, series and number
        {"GAL", "2", true},  // DB: the bank of its own account
        {"VALT", "1", true}, // cheque from the portfolio: its due date and clearing come from there
        {"CAJA", "", false},
        {"VISA", "", false},
        {"BNA", "1", true}, // the same kind: everything stays
    };
    int fila = 1;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cuenta);
        const QString numero = QString::number(20 + fila);
        chequePropio(fila, numero);
        ASSERT_EQ(texto(fila, 6), vence.toStdString());
        ASSERT_EQ(texto(fila, 8), "5");
        ASSERT_TRUE(escribe(2, fila, 0, QString::fromLatin1(c.cuenta)));
        frm->BusquedaCodigo2()->hide();
        const bool mismo = QLatin1String(c.cuenta) == QLatin1String("BNA");
        EXPECT_EQ(texto(fila, 2), c.banco);
        EXPECT_EQ(texto(fila, 3).empty(), *c.banco == 0);
        EXPECT_EQ(texto(fila, 4), c.serieNumero ? "A" : "");
        EXPECT_EQ(texto(fila, 5), c.serieNumero ? numero.toStdString() : "");
        EXPECT_EQ(texto(fila, 6), mismo ? vence.toStdString() : "");
        EXPECT_EQ(texto(fila, 8), mismo ? "5" : "");
        ++fila;
    }

    // Ten dollars on a line of its own, then CAJA in its place: the amount is the clerk's again.
    auto* reloj = new QTimer(frm);
    QObject::connect(reloj, &QTimer::timeout, frm, [] {
        auto* d = qobject_cast<FrmCotiz*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        d->TxtCantidad->setText(QStringLiteral("10"));
        d->CmdOK->click();
    });
    reloj->start(10);
    ASSERT_TRUE(escribe(2, fila, 0, QStringLiteral("USD")));
    reloj->stop();
    ASSERT_EQ(texto(fila, 16), "2");
    ASSERT_TRUE(escribe(2, fila, 0, QStringLiteral("CAJA")));
    frm->BusquedaCodigo2()->hide();
    EXPECT_EQ(texto(fila, 16), "");
    EXPECT_EQ(texto(fila, 17), "");
    EXPECT_TRUE(escribe(2, fila, 7, QStringLiteral("300")));
}

// The cheque's due date typed on the line is gone when it becomes a transfer, and the saved
// transfer carries its bank, series and number, no due date and no clearing.
TEST_F(ClasesMedio, ACheckTurnedTransferIsSavedWithoutItsDueDate) {
    chequePropio(1, QStringLiteral("21"));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("SANT")));
    EXPECT_EQ(texto(1, 6), "");
    const QString id = cierraConCajaYGraba(2);
    EXPECT_EQ(lineaDe(id, "1.1.02.003"), "   1|A-21||0");
    EXPECT_EQ(importeDe(id, "1.1.02.003"), importe("100"));
}

} // namespace
} // namespace caminotest
