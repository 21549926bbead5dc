// What the clerk types is read as meant or refused: cheque numbers by their value, amounts by the
// one amount reader, codes never cut into another, and no line left at 0 silently dropped.
#include "camino_fixture.h"

#include "payment/consulta_falsa.h"

#include "controls/codesearch/busquedacodigo.h"
#include "payment/modelo/formulario_pago.h"

#include <QDir>
#include <QTemporaryDir>

namespace caminotest {
namespace {

const QString kNumerico = QStringLiteral("Campo Importe: Se requiere un valor numerico");

class Lectura : public CaminoPago {
protected:
    // The texts of the timed notices shown since the last clear.
    QStringList avisos() {
        QStringList t;
        for (const auto& c : dialogos->calls())
            if (c.kind == testsupport::RecordedDialog::Kind::TimedNotice) t << c.text;
        return t;
    }

    // Any modal window left open is named and closed, so a road never hangs on it.
    void cierraVentanasInesperadas() {
        auto* reloj = new QTimer(frm);
        QObject::connect(reloj, &QTimer::timeout, frm, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            ventanas << QString::fromLatin1(w->metaObject()->className()) + u'|' + w->windowTitle();
            w->close();
        });
        reloj->start(10);
    }
};

// Banco Nacion's deferred cheque A-12 is issued in the demo: the same number with other zeros,
// typed or stored, is the same cheque.
TEST_F(Lectura, AChequeNumberIsOneNumberWhateverItsLeadingZeros) {
    cargaOrdenContado();
    const struct {
        const char* guardado;
        const char* tecleado;
    } casos[] = {{"A-12", "012"}, {"A-12", "0012"}, {"A-0012", "12"}, {"A-012", "0012"}};
    for (const auto& c : casos) {
        gDB().gCnn.Execute(QStringLiteral("UPDATE MV_ASIENTOS SET NroComprobanteBancario = %1 WHERE "
                                          "NroComprobanteBancario LIKE 'A-%12'")
                               .arg(db::sqlLiteral(QString::fromLatin1(c.guardado))));
        ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("BNA")));
        ASSERT_TRUE(escribe(2, 2, 4, QStringLiteral("A")));
        dialogos->clear();
        EXPECT_FALSE(escribe(2, 2, 5, QString::fromLatin1(c.tecleado))) << c.guardado << " " << c.tecleado;
        ASSERT_FALSE(dialogos->calls().empty()) << c.tecleado;
        EXPECT_EQ(dialogos->calls().back().text.toStdString(), "El Numero de Cheque ya se encuentra registrado")
            << c.guardado << " " << c.tecleado;
        // The clerk corrects the number in the box still open: one not issued passes, stored as
        // the book reads it.
        QLineEdit* caja = frm->txtEdit2Box();
        ASSERT_FALSE(caja->isHidden());
        caja->setText(QStringLiteral("013"));
        QTest::keyClick(caja, Qt::Key_Return);
        EXPECT_TRUE(caja->isHidden()) << c.tecleado;
        EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(2, 5).toStdString(), "13");
        frm->BusquedaCodigo2()->hide();
    }
}

// One own cheque on two lines: the second line is refused, whatever zeros lead the number typed
// there.
TEST_F(Lectura, AnOwnChequeOnTwoLinesIsRefusedOnTheSecond) {
    cargaOrdenContado();
    for (int fila : {2, 3}) {
        ASSERT_TRUE(escribe(2, fila, 0, QStringLiteral("BNA")));
        ASSERT_TRUE(escribe(2, fila, 4, QStringLiteral("A")));
        frm->BusquedaCodigo2()->hide();
    }
    ASSERT_TRUE(escribe(2, 2, 5, QStringLiteral("013")));
    for (const char* tecleado : {"13", "00013"}) {
        dialogos->clear();
        EXPECT_FALSE(escribe(2, 3, 5, QString::fromLatin1(tecleado))) << tecleado;
        ASSERT_FALSE(dialogos->calls().empty()) << tecleado;
        EXPECT_EQ(dialogos->calls().back().text.toStdString(),
                  "Medio de pago cargado en el comprobante actual. No puede volver a utilizarlo.")
            << tecleado;
        EXPECT_TRUE(frm->MSFlexGrid2().TextMatrix(3, 5).isEmpty()) << tecleado;
        frm->txtEdit2Box()->hide();
    }
    // Another number passes.
    EXPECT_TRUE(escribe(2, 3, 5, QStringLiteral("014")));
}

// An own cheque's number is its digits and nothing else: a sign, a point or an inner blank is
// refused with its message, and zeros or blanks around A-12 (issued in the demo) are still A-12.
TEST_F(Lectura, AChequeNumberIsReadAsDigitsOnly) {
    cargaOrdenContado();
    const QString soloDigitos =
        QStringLiteral("Numero de Cheque: Se admiten solo digitos (sin signo, puntos, comas ni espacios)");
    const QString registrado = QStringLiteral("El Numero de Cheque ya se encuentra registrado");
    const struct {
        const char* tecleado;
        QString mensaje;
    } casos[] = {{"+12", soloDigitos},  {"12.", soloDigitos},  {"12.0", soloDigitos}, {"1.012", soloDigitos},
                 {"1 2", QStringLiteral("Numero Comprobante: Se requiere un valor numerico")},
                 {"12,0", soloDigitos}, {"012", registrado},   {"0012", registrado},
                 {" 12", registrado},   {"12 ", registrado}};
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("BNA")));
    ASSERT_TRUE(escribe(2, 2, 4, QStringLiteral("A")));
    frm->BusquedaCodigo2()->hide();
    QLineEdit* caja = frm->txtEdit2Box();
    for (const auto& c : casos) {
        irA(2, 2, 5);
        QTest::keyClick(frm->grid2(), Qt::Key_Space);
        ASSERT_FALSE(caja->isHidden()) << c.tecleado;
        caja->setText(QString::fromLatin1(c.tecleado));
        dialogos->clear();
        QTest::keyClick(caja, Qt::Key_Return);
        EXPECT_FALSE(caja->isHidden()) << c.tecleado;
        ASSERT_FALSE(dialogos->calls().empty()) << c.tecleado;
        EXPECT_EQ(dialogos->calls().back().text.toStdString(), c.mensaje.toStdString()) << c.tecleado;
        EXPECT_TRUE(frm->MSFlexGrid2().TextMatrix(2, 5).isEmpty()) << c.tecleado;
        caja->hide();
        frm->BusquedaCodigo2()->hide();
    }
}

// The amount cell typed key by key: a key that would make the text no amount is refused and the
// clerk told; what stays is an amount read as typed.
TEST_F(Lectura, TheAmountCellTakesOnlyKeysThatKeepAnAmount) {
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    const QString decimales = QStringLiteral("Campo Importe: Se admiten hasta 2 decimales");
    const struct {
        const char* teclas;
        QStringList avisos; // one per refused key
        const char* importe;
    } casos[] = {
        {"60.000,00", {}, "60000"},
        {"1,5", {}, "1.5"},
        {"1.5", {}, "1.5"},
        {"999.999.999.999,99", {}, "999999999999.99"},
        {"-250", {}, "-250"},
        {"1,2,3", {kNumerico}, "1.23"},
        {"60,000.00", {decimales, kNumerico, decimales, decimales}, "60"},
        {"5-00", {kNumerico}, "500"},
        {"12,345", {decimales}, "12.34"},
        {"7a", {}, "7"},
    };
    for (const auto& c : casos) {
        dialogos->clear();
        EXPECT_TRUE(escribe(2, 1, 7, QString::fromLatin1(c.teclas))) << c.teclas;
        EXPECT_EQ(avisos().join(u'|').toStdString(), c.avisos.join(u'|').toStdString()) << c.teclas;
        EXPECT_EQ(gFunciones().TextoAImporte(frm->MSFlexGrid2().TextMatrix(1, 7)), importe(c.importe))
            << c.teclas << " " << frm->MSFlexGrid2().TextMatrix(1, 7).toStdString();
    }

    // A character key replaces the cell's amount; Enter edits it, and a decimal too many is refused.
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("60000,00")));
    irA(2, 1, 7);
    QTest::keyClick(frm->grid2(), Qt::Key_Return);
    QLineEdit* caja = frm->txtEdit2Box();
    ASSERT_FALSE(caja->isHidden());
    EXPECT_EQ(caja->text(), QStringLiteral("60000,00"));
    dialogos->clear();
    QTest::keyClicks(caja, QStringLiteral("6000000"));
    EXPECT_EQ(caja->text().toStdString(), "60000,00");
    EXPECT_EQ(avisos().size(), 7);
    QTest::keyClick(caja, Qt::Key_Return);
    EXPECT_EQ(gFunciones().TextoAImporte(frm->MSFlexGrid2().TextMatrix(1, 7)), importe("60000"));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("7")));
    EXPECT_EQ(gFunciones().TextoAImporte(frm->MSFlexGrid2().TextMatrix(1, 7)), importe("7"));

    // On leaving, a text that is no amount (as pasted) is refused and the box keeps the focus.
    const struct {
        const char* texto;
        QString mensaje;
    } pegados[] = {{"1,2,3", kNumerico}, {"5-00", kNumerico}, {"60,000.00", kNumerico}, {"1,234", decimales}};
    for (const auto& p : pegados) {
        irA(2, 1, 7);
        QTest::keyClick(frm->grid2(), Qt::Key_Space);
        ASSERT_FALSE(caja->isHidden());
        caja->setText(QString::fromLatin1(p.texto));
        dialogos->clear();
        QTest::keyClick(caja, Qt::Key_Return);
        EXPECT_FALSE(caja->isHidden()) << p.texto;
        ASSERT_FALSE(dialogos->calls().empty()) << p.texto;
        EXPECT_EQ(dialogos->calls().back().text.toStdString(), p.mensaje.toStdString()) << p.texto;
        EXPECT_EQ(gFunciones().TextoAImporte(frm->MSFlexGrid2().TextMatrix(1, 7)), importe("7")) << p.texto;
        // Corrected, the box is accepted.
        caja->setText(QStringLiteral("7"));
        QTest::keyClick(caja, Qt::Key_Return);
        EXPECT_TRUE(caja->isHidden()) << p.texto;
    }
}

// A transfer's number typed key by key is digits up to what its column keeps beside the series: a
// CBU's 22 digits are taken; a key past that room, or one that is no digit, is refused and told by
// the cell's own messages, the room named. Past 15 digits each key used to be refused as no amount.
TEST_F(Lectura, ANumberCellIsTypedAsDigitsUpToItsRoom) {
    cargaOrdenContado();
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("SANT")));
    frm->BusquedaCodigo2()->hide();
    const QString cbu = QStringLiteral("0110599520000001234567");
    dialogos->clear();
    EXPECT_TRUE(escribe(2, 2, 5, cbu));
    EXPECT_EQ(avisos().join(u'|').toStdString(), "");
    EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(2, 5), cbu);

    const QString numerico = QStringLiteral("Numero Comprobante: Se requiere un valor numerico");
    const struct {
        const char* serie;
        int largo;
    } series[] = {{"", 29}, {"Z", 28}};
    for (const auto& s : series) {
        SCOPED_TRACE(s.largo);
        if (*s.serie) {
            ASSERT_TRUE(escribe(2, 2, 4, QString::fromLatin1(s.serie)));
        }
        dialogos->clear();
        EXPECT_TRUE(escribe(2, 2, 5, QString(30, u'7') + QStringLiteral("x")));
        QStringList esperados;
        for (int k = s.largo; k < 30; ++k)
            esperados << QStringLiteral("Numero Comprobante: admite hasta %1 caracteres con la serie de la línea.")
                             .arg(s.largo);
        esperados << numerico;
        EXPECT_EQ(avisos().join(u'|').toStdString(), esperados.join(u'|').toStdString());
        EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(2, 5), QString(s.largo, u'7'));
    }
}

// A portfolio cheque ticked through F5 whose series and origin pass the column that keeps them is
// refused in its cell as the typed number is: told, its line left empty, the box open on it. It
// used to go on the line and stop only the save.
TEST_F(Lectura, APortfolioChequeTheEntryCannotStoreIsRefusedThroughF5) {
    pagostest::VentanaListaFalsa lista;
    cargaOrdenContado();
    gDB().gCnn.Execute(QStringLiteral("UPDATE MV_ASIENTOS SET CuentaOrigen = '1.1.04.1011' "
                                      "WHERE NroComprobanteBancario = '0003-00077777'"));
    frm->BusquedaCodigo2()->hide();
    // The clerk starts typing the code and asks the lookup instead.
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    irA(2, 2, 0);
    QTest::keyClick(frm->grid2(), 'V');
    QLineEdit* caja = frm->txtEdit2Box();
    ASSERT_FALSE(caja->isHidden());
    ASSERT_EQ(QApplication::focusWidget(), caja);
    frm->BusquedaCodigo2()->hide();
    dialogos->clear();
    dialogos->answer(platform::mb::Yes);
    pagostest::guion().elegir = pagostest::donde("NroComprobanteBancario", {QStringLiteral("0003-00077777")});
    QTest::keyClick(caja, Qt::Key_F5);
    QApplication::processEvents();
    ASSERT_EQ(dialogos->calls().size(), 2u) << dialogos->calls().back().text.toStdString();
    EXPECT_EQ(dialogos->calls().back().text.toStdString(),
              "Cheque en cartera: la serie y la cuenta de origen (0003-1.1.04.1011) admiten hasta 15 caracteres y "
              "no pueden grabarse.");
    EXPECT_FALSE(caja->isHidden());
    EXPECT_EQ(celdaActual(2), QStringLiteral("2,0"));
    for (int col : {0, 2, 4, 5, 7, 14})
        EXPECT_TRUE(frm->MSFlexGrid2().TextMatrix(2, col).trimmed().isEmpty()) << col;
}

// A means code longer than its box, typed into the code search and looked up with F5: refused
// with its message, never cut into another account's code.
TEST_F(Lectura, ACodeTooLongForItsBoxIsRefusedThroughF5) {
    cargaOrdenContado();
    gDB().gCnn.Execute(
        QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago, Moneda) VALUES "
                       "('1.1.01.009', 'CAJAUS', 'Caja en dolares vieja', 'EF', 2)"));
    cierraVentanasInesperadas();
    irA(2, 2, 0);
    QTest::keyClick(frm->grid2(), 'C');
    QLineEdit* caja = frm->txtEdit2Box();
    ASSERT_FALSE(caja->isHidden());
    // The rest of the code went into the code search the first key opened.
    BusquedaCodigo* b = frm->BusquedaCodigo2();
    b->TextoIngresado = QStringLiteral("CAJAUS");
    b->show();
    dialogos->clear();
    QTest::keyClick(caja, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_TRUE(ventanas.isEmpty()) << ventanas.join(u',').toStdString();
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls().front().text.toStdString(), MensajeCodigoLargo(4, QStringLiteral("CAJAUS")).toStdString());
    // Enter confirms nothing cut: the line holds no account.
    EXPECT_NE(caja->text(), QStringLiteral("CAJA"));
    caja->setFocus();
    QTest::keyClick(caja, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NE(frm->MSFlexGrid2().TextMatrix(2, 0).trimmed(), QStringLiteral("CAJA"));
    EXPECT_TRUE(frm->MSFlexGrid2().TextMatrix(2, 1).trimmed().isEmpty());
    frm->txtEdit2Box()->hide();
}

// A transfer line whose amount was left at 0 is refused at the save, the cursor on its amount,
// and nothing is written; a leading minus stays an amount.
TEST_F(Lectura, AMeansLineLeftAtZeroIsRefusedAtTheSave) {
    cargaOrdenContado();
    aceptaCentrosDeCosto();
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("SANT")));
    ASSERT_TRUE(escribe(2, 2, 5, QStringLiteral("4455")));
    frm->BusquedaCodigo2()->hide();
    GrillaPago& g = frm->MSFlexGrid2();
    const auto antes = foto();
    for (const char* dejado : {"", "0,00", "0"}) {
        g.setTextMatrix(2, 7, QString::fromLatin1(dejado));
        g.setRow(1);
        g.setCol(0);
        dialogos->clear();
        pulsa(QStringLiteral("GRABAR"));
        ASSERT_FALSE(dialogos->calls().empty()) << dejado;
        EXPECT_EQ(dialogos->calls().back().text.toStdString(), "Debe informar el Importe") << dejado;
        EXPECT_EQ(celdaActual(2), QStringLiteral("2,7")) << dejado;
        EXPECT_TRUE(foto() == antes) << dejado;
    }
    // A leading minus is an amount, one inside the figures is not.
    g.setTextMatrix(2, 7, QStringLiteral("5-00"));
    dialogos->clear();
    pulsa(QStringLiteral("GRABAR"));
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls().back().text, kNumerico);
    EXPECT_TRUE(foto() == antes);
    EXPECT_TRUE(ventanas.isEmpty()) << ventanas.join(u',').toStdString();
}

// A supplier exempt on the payment date: no withholding, and no base stored for one.
TEST_F(Lectura, AnExemptSuppliersOrderStoresNoBase) {
    ejecuta({QStringLiteral("UPDATE MA_CUENTASADIC SET FHVTOEXENTO = %1 WHERE CODIGO = '2.1.01.101'")
                 .arg(db::sqlLiteral(platform::Date().addDays(30).toString(QStringLiteral("yyyy-MM-dd"))))});
    cargaOrdenContado();
    EXPECT_TRUE(total(TotalPago::RetGan).isEmpty());
    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    grabar();
    const QString donde = QStringLiteral(" FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde), QStringLiteral("1"));
    EXPECT_FALSE(valor(QStringLiteral("SELECT RETGAN_IdRetencion") + donde).trimmed().isEmpty());
    EXPECT_EQ(monto(QStringLiteral("SELECT RETGAN_BaseImponible") + donde), Currency());
    EXPECT_EQ(monto(QStringLiteral("SELECT RETGAN_Importe") + donde), Currency());
}

// A padron out of date for the payment ends the whole withholding computation: IIBB, IVA and SUSS
// stay empty (Ganancias, computed before, keeps its amount), so no figure is shown that the
// padron's rate would have changed.
// A padron out of date leaves only the IIBB box empty: Ganancias, IVA and SUSS keep their amounts.
// Its message comes once: a later recomputation of the same order asks nothing.
TEST_F(Lectura, APadronOutOfDateLeavesOnlyIibbEmptyAndIsToldOnce) {
    QTemporaryDir carpeta;
    const QDate hoy = platform::Now().date();
    const QDate desde = QDate(hoy.year(), hoy.month(), 1).addMonths(-1);
    const QDate hasta = desde.addDays(desde.daysInMonth() - 1);
    auto fecha = [](const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")).toLatin1(); };
    {
        QFile padron(carpeta.filePath(QStringLiteral("PadronRGSRet") + hoy.toString(QStringLiteral("MMyyyy")) +
                                      QStringLiteral(".txt")));
        ASSERT_TRUE(padron.open(QIODevice::WriteOnly));
        padron.write("R;" + fecha(desde.addDays(-3)) + ';' + fecha(desde) + ';' + fecha(hasta) +
                     ";30712345678;N;0,002,50;  \r\n");
    }
    // The agency gives no rate, and no padron is offered until the order is on screen.
    rentas.answers.clear();
    ejecuta({QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = ' ' WHERE CLAVE = 'RUTA_PADRON_IIBB_PCIA_BSAS'")});
    FrmMvPagos& f = abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
        ASSERT_FALSE(total(t).isEmpty()) << int(t);
    const QString ganancias = total(TotalPago::RetGan);
    const QString iva = total(TotalPago::RetIVA);
    const QString suss = total(TotalPago::RetSUSS);

    ejecuta({QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = 'RUTA_PADRON_IIBB_PCIA_BSAS'")
                 .arg(db::sqlLiteral(carpeta.path() + u'/'))});
    ModGlobal::CfgCacheQuitar({}, {});
    dialogos->clear();
    dialogos->answer(platform::mb::Ok);  // the agency gave no rate
    dialogos->answer(platform::mb::Yes); // "Desea Buscar por Padron?"
    f.setTab(1);
    QLineEdit* descuentos = f.TxtTot(TotalPago::Descuentos);
    descuentos->setFocus();
    QApplication::processEvents();
    QTest::keyClick(descuentos, Qt::Key_Tab);
    QApplication::processEvents();
    bool avisado = false;
    for (const auto& c : dialogos->calls())
        avisado = avisado || c.text.contains(QStringLiteral("esta desactualizado"));
    EXPECT_TRUE(avisado);
    EXPECT_EQ(total(TotalPago::RetGan), ganancias);
    EXPECT_TRUE(total(TotalPago::RetIB).isEmpty()) << total(TotalPago::RetIB).toStdString();
    EXPECT_EQ(total(TotalPago::RetIVA), iva);
    EXPECT_EQ(total(TotalPago::RetSUSS), suss);

    const size_t dichos = dialogos->calls().size();
    descuentos->setFocus();
    QApplication::processEvents();
    QTest::keyClick(descuentos, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(dialogos->calls().size(), dichos);
    EXPECT_TRUE(total(TotalPago::RetIB).isEmpty());
}

// This month's padron is an empty file: the clerk who asks for it is told which file it is, and IIBB
// is withheld at the code's own rate, as without a padron.
TEST_F(Lectura, AnEmptyPadronIsToldAndTheCodesRateFollows) {
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("PadronRGSRet") +
                                             platform::Now().date().toString(QStringLiteral("MMyyyy")) +
                                             QStringLiteral(".txt"));
    {
        QFile padron(archivo);
        ASSERT_TRUE(padron.open(QIODevice::WriteOnly));
    }
    rentas.answers.clear();
    ejecuta({QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = ' ' WHERE CLAVE = 'RUTA_PADRON_IIBB_PCIA_BSAS'")});
    FrmMvPagos& f = abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    const QString propia = total(TotalPago::RetIB);
    ASSERT_FALSE(propia.isEmpty());

    ejecuta({QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = 'RUTA_PADRON_IIBB_PCIA_BSAS'")
                 .arg(db::sqlLiteral(carpeta.path() + u'/'))});
    ModGlobal::CfgCacheQuitar({}, {});
    dialogos->clear();
    dialogos->answer(platform::mb::Ok);  // the agency gave no rate
    dialogos->answer(platform::mb::Yes); // "Desea Buscar por Padron?"
    f.setTab(1);
    QLineEdit* descuentos = f.TxtTot(TotalPago::Descuentos);
    descuentos->setFocus();
    QApplication::processEvents();
    QTest::keyClick(descuentos, Qt::Key_Tab);
    QApplication::processEvents();
    QStringList dichos;
    for (const auto& c : dialogos->calls())
        dichos << c.text;
    EXPECT_EQ(dichos.filter(QStringLiteral("El padrón ") + archivo + QStringLiteral(" está vacío")).size(), 1)
        << dichos.join(u'|').toStdString();
    EXPECT_EQ(total(TotalPago::RetIB), propia);
}

// This month's padron with its lines ending in LF alone, or cut inside a record: the clerk who asks
// for it is told which file cannot be read and why, and IIBB is left without an amount, never
// withheld at 0 in silence.
TEST_F(Lectura, APadronThatIsNoRecordsOfCrLfIsToldAndNeverWithholdsZero) {
    const QDate hoy = platform::Now().date();
    const QDate desde(hoy.year(), hoy.month(), 1);
    const QDate hasta = desde.addDays(desde.daysInMonth() - 1);
    auto fecha = [](const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")).toLatin1(); };
    QByteArray todo;
    for (const char* cuit : {"20111111112", "30712345678", "30999999990"})
        todo += "R;" + fecha(desde) + ';' + fecha(desde) + ';' + fecha(hasta) + ';' + cuit + ";N;0,002,50;  \r\n";
    QByteArray soloLf = todo;
    soloLf.replace("\r\n", "\n");
    const struct {
        const char* caso;
        QByteArray contenido;
        const char* dice;
    } casos[] = {{"solo LF", soloLf, "sus líneas terminan en LF solo"},
                 {"cortado", todo.left(56 + 40), "el archivo está cortado"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath(QStringLiteral("PadronRGSRet") +
                                                 hoy.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".txt"));
        {
            QFile f(archivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contenido);
        }
        ejecuta({QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = 'RUTA_PADRON_IIBB_PCIA_BSAS'")
                     .arg(db::sqlLiteral(carpeta.path() + u'/'))});
        ModGlobal::CfgCacheQuitar({}, {});
        rentas.answers.clear();
        dialogos->clear();
        dialogos->answer(platform::mb::Ok);  // the supplier's alerts
        dialogos->answer(platform::mb::Ok);  // the agency gave no rate
        dialogos->answer(platform::mb::Yes); // "Desea Buscar por Padron?"
        abreVentana();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
        int dicho = 0;
        for (const auto& d : dialogos->calls())
            if (d.text.startsWith(QStringLiteral("No se puede leer el padrón ") + archivo + QStringLiteral(": ") +
                                  QString::fromUtf8(c.dice)))
                ++dicho;
        EXPECT_EQ(dicho, 1);
        EXPECT_TRUE(total(TotalPago::RetIB).isEmpty()) << total(TotalPago::RetIB).toStdString();
        EXPECT_FALSE(total(TotalPago::RetGan).isEmpty());
        frm->hide();
        delete frm;
        frm = nullptr;
        retenciones::gAlicuotaIIBB().reset();
    }
}

// The site keeps its padron in "Padron/"; the demo's "padron/" beside it holds another month, and
// the setting names the demo's folder: both folders are looked into, so the window withholds IIBB
// at the site's rate (4,44 %), not at the code's own 3 %.
TEST_F(Lectura, ASitesPadronInACapitalisedFolderIsFoundBesideTheDemosOwn) {
    QTemporaryDir sitio;
    ASSERT_TRUE(sitio.isValid());
    const QString datos = sitio.path();
    const QDate hoy = platform::Now().date();
    const QDate desde(hoy.year(), hoy.month(), 1);
    const QDate hasta = desde.addDays(desde.daysInMonth() - 1);
    auto fecha = [](const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")).toLatin1(); };
    auto padron = [&](const QString& carpeta, const QDate& mes, const QByteArray& tasa) {
        ASSERT_TRUE(QDir().mkpath(carpeta));
        QFile f(carpeta + QStringLiteral("/PadronRGSRet") + mes.toString(QStringLiteral("MMyyyy")) +
                QStringLiteral(".txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("R;" + fecha(desde) + ';' + fecha(desde) + ';' + fecha(hasta) + ";30712345678;N;0,00" + tasa +
                ";  \r\n");
    };
    padron(datos + QStringLiteral("/Padron"), hoy, "4,44");
    padron(datos + QStringLiteral("/padron"), hoy.addMonths(1), "3,00");
    ejecuta({QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = 'RUTA_PADRON_IIBB_PCIA_BSAS'")
                 .arg(db::sqlLiteral(datos + QStringLiteral("/padron/")))});
    rentas.answers.clear();
    dialogos->answer(platform::mb::Ok);  // the supplier's alerts
    dialogos->answer(platform::mb::Ok);  // the agency gave no rate
    dialogos->answer(platform::mb::Yes); // "Desea Buscar por Padron?"
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    for (const auto& c : dialogos->calls())
        EXPECT_FALSE(c.text.contains(QStringLiteral("No existe el archivo"))) << c.text.toStdString();
    EXPECT_EQ(total(TotalPago::RetIB), QStringLiteral("10.032,00"));
}

} // namespace
} // namespace caminotest
