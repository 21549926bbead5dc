// The voucher print routine: formula list, accounting road, copies, destinations, printer check.
#include "core/company_data.h"
#include "print_fixture.h"
#include "printing/engine/db/connection_report_source.h"
#include "printing/imprimir_comprobante.h"

namespace printtest {
namespace {

// Gathers the arguments of one print call so that a test states just what differs. The routine
// writes back into destino and esAsiento, so a Pedido that has been used should not be taken as
// fresh input.
struct Pedido {
    Pedido(QString t, QString i, QString r) : tc(std::move(t)), id(std::move(i)), reporte(std::move(r)) {}
    QString tc;
    QString id;
    QString reporte;
    QStringList formulas{QString()};
    // With -1 the caller states no destination; the voucher's settings decide, and the destination
    // chosen is stored here.
    int16_t destino = -1;
    QString formulario;
    // Limits an electronic voucher to one print even when more copies are configured.
    bool unaCopia = false;
    QString seleccion;
    QStringList orden{QString()};
    bool esAsiento = false;
};

class ImprimirTest : public PrintTest {
protected:
    // Takes the Pedido by reference so that tests can examine what the routine wrote into it.
    void imprime(Pedido& p) {
        ModGlobal::ImprimirComprobante(p.tc, p.id, QStringLiteral("0"), p.reporte, p.orden, p.seleccion,
                                       p.formulas, p.destino, false, QString(), p.formulario, p.esAsiento,
                                       p.unaCopia);
    }
    // A voucher type whose letter A prints with these settings from FC-A.json.
    void factura(const QString& impresora, const QString& copias, const QString& destino) {
        // The form's name joins the report and the letter at the end of the voucher's identifier,
        // so FC with an identifier ending in A needs FC-A.
        definicion(QStringLiteral("FC-A"));
        config(QStringLiteral("FC"), QStringLiteral("A"), impresora, copias, destino);
    }
    Pedido pedidoFactura() {
        return {QStringLiteral("FC"), QStringLiteral("000200000001A"), QStringLiteral("FC")};
    }
    // Compares bare file names because the folder changes with the directory of the test.
    QStringList archivos() const {
        QStringList r;
        for (const auto& i : grabador->impresiones)
            r << QFileInfo(i.llamada.reporte).fileName();
        return r;
    }
    // The copy label travels in formula slot 3. A slot that was not set shows as "-", which keeps
    // it apart from an empty label.
    QStringList etiquetas() const {
        QStringList r;
        for (const auto& i : grabador->impresiones)
            r << i.llamada.formulas[3].value_or(QStringLiteral("-"));
        return r;
    }
};

TEST_F(ImprimirTest, DemoOrderGetsTheCompanyFormulasAndTheCallersList) {
    definicion(QStringLiteral("LiqOPG"));
    exec(QStringLiteral(
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, UNEGOCIO) VALUES ('PG', '000100000124X', "
        "'2.1.01.102', '   1')"));
    Pedido p{QStringLiteral("PG"), QStringLiteral("000100000124X"), QStringLiteral("LiqOPG")};
    // The empty entries around the total are deliberate: the list must pass through with its
    // positions unchanged. The result is seven company formulas, these three entries and one
    // closing empty one, eleven in all.
    p.formulas = {QString(), QStringLiteral("TotalPagado = '1.500,00'"), QString()};
    imprime(p);
    EXPECT_EQ(
        printing::engine::gReportes().Formulas(),
        (QStringList{QStringLiteral("NombreEmpresa = 'Distribuidora Demo S.A.'"),
                     QStringLiteral("Direccion = 'Av. Corrientes 1234 (C1043AAZ) C.A.B.A. - Capital Federal "
                                    "Tel:011 4321-5678'"),
                     QStringLiteral("Localidad= 'C.A.B.A.'"), QStringLiteral("CodigoPostal= 'C1043AAZ'"),
                     QStringLiteral("Telefono= 'Telefono:011 4321-5678'"),
                     QStringLiteral("Condicion IVA= 'IVA:Responsable Inscripto'"),
                     QStringLiteral("CUIT= 'CUIT:30-70000000-7'"), QString(),
                     QStringLiteral("TotalPagado = '1.500,00'"), QString(), QString()}));
    // The demo settings show a saved order in the window, once.
    ASSERT_EQ(grabador->impresiones.size(), 1u);
    const Impresion& i = grabador->impresiones[0];
    EXPECT_EQ(i.destino, printing::engine::ExtReportes::kPantalla);
    EXPECT_EQ(QFileInfo(i.llamada.reporte).fileName(), QStringLiteral("LiqOPG.rpt"));
    // The selection names the user besides the voucher, because AUX_MV_CPTE can hold rows of
    // several workstations for the same voucher.
    EXPECT_EQ(i.llamada.seleccion,
              QStringLiteral("{AUX_MV_CPTE.TC} = 'PG' AND {AUX_MV_CPTE.USUARIO} = 'ID' AND  "
                             "{AUX_MV_CPTE.IDCOMPROBANTE} = '000100000124X' AND "
                             "{AUX_MV_CPTE.IDCOMPLEMENTO} = 0"));
    EXPECT_TRUE(i.formulas().isEmpty());
    // The Pedido started at -1, so 0 shows that the destination taken from the settings was handed
    // back to the caller.
    EXPECT_EQ(p.destino, 0);
    EXPECT_EQ(grabador->fines, std::vector<int16_t>{30});
}

TEST_F(ImprimirTest, AccountingKindsShowOnlyTheirEntry) {
    // Marking the type as CONTABLE sends AS down the accounting road. NCPE goes the same way
    // without such a call, and no entry is added for it.
    tipo(QStringLiteral("AS"), QStringLiteral("CONTABLE"));
    exec(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, [NUMERO ASIENTO], MES_OPERATIVO, "
        "PERIODO, CUENTA) VALUES ('AS', '0001', '00000010', 'X', '2024-03-15', 5, 3, 2, '1.1.01.001')"));
    for (const char* tc : {"AS", "NCPE"}) {
        grabador->impresiones.clear();
        grabador->fines.clear();
        // A marker left in the shared engine list. Finding it unchanged afterwards shows that the
        // accounting road does not build voucher formulas.
        printing::engine::gReportes().AsignarFormulas({QStringLiteral("Previa = '1'")});
        Pedido p{QString::fromUtf8(tc), QStringLiteral("000100000010X"), QString::fromUtf8(tc)};
        imprime(p);
        EXPECT_TRUE(p.esAsiento) << tc;
        EXPECT_EQ(printing::engine::gReportes().Formulas(), QStringList{QStringLiteral("Previa = '1'")});
        // AS shows its entry and makes a final call with 10, where ordinary vouchers make it with
        // 30. NCPE shows nothing and makes no final call, although esAsiento is set for both.
        // QByteArray compares the text and not the pointer.
        EXPECT_EQ(grabador->impresiones.size(), QByteArray(tc) == "AS" ? 1u : 0u) << tc;
        EXPECT_EQ(grabador->fines,
                  QByteArray(tc) == "AS" ? std::vector<int16_t>{10} : std::vector<int16_t>{});
    }
}

TEST_F(ImprimirTest, ElectronicVouchersPrintTheConfiguredCopies) {
    factura(QStringLiteral("P1|"), QStringLiteral("1"), QStringLiteral("Impresora"));
    impresoras = {{QStringLiteral("P1"), QString()}};
    // This row is what makes the invoice count as electronic, so that copias_efactura applies to
    // it.
    exec(QStringLiteral("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, Fecha_CPTE) VALUES ('FC', "
                        "'000200000001A', '2024-05-02')"));
    // The settings row asks for one copy, so three prints can come only from copias_efactura. An
    // empty value or "0" still prints once, and unaCopia brings 3 back down to 1.
    const struct {
        const char* valor;
        bool unaCopia;
        size_t impresiones;
    } casos[] = {{"3", false, 3}, {"", false, 1}, {"0", false, 1}, {"3", true, 1}};
    for (const auto& c : casos) {
        cfg(QStringLiteral("copias_efactura"), QString::fromUtf8(c.valor));
        grabador->impresiones.clear();
        Pedido p = pedidoFactura();
        p.unaCopia = c.unaCopia;
        imprime(p);
        EXPECT_EQ(grabador->impresiones.size(), c.impresiones) << c.valor << c.unaCopia;
    }
    ASSERT_FALSE(grabador->impresiones.empty());
    QString empresa, cuit, inicio, iibb, iva, pdv, domicilio;
    // Reads the start date from the company data, so the expected text below follows the demo data
    // and holds no fixed date.
    ModGlobal::ObtieneDatosEmpresaUN(QString(), empresa, cuit, inicio, iibb, iva, pdv, domicilio);
    // In this road the formula names do not describe their content: Localidad carries the gross
    // income number, Encabezado the address and CodigoPostal the copy label. The forms depend on
    // these pairings.
    EXPECT_EQ(grabador->impresiones[0].formulas(),
              (QStringList{QStringLiteral("NombreEmpresa='Distribuidora Demo S.A.'"),
                           QStringLiteral("Localidad='Ingresos Brutos: 901-123456-7'"),
                           QStringLiteral("Direccion='Inicio de Actividades: ") + inicio + u'\'',
                           QStringLiteral("Encabezado='Av. Corrientes 1234  5 B'"),
                           QStringLiteral("CodigoPostal='ORIGINAL' ")}));
    EXPECT_EQ(grabador->impresiones[0].dispositivo, QStringLiteral("P1"));
}

TEST_F(ImprimirTest, DestinationWords) {
    definicion(QStringLiteral("FC-A"));
    // Two words print nothing: "Selectivo", and the fiscal controller when no number follows the
    // colon. With a number it goes to the window, like "Ninguno". Letter case differs between the
    // two controller rows.
    const struct {
        const char* palabra;
        size_t impresiones;
    } casos[] = {{"Ninguno", 1},
                 {"Pantalla", 1},
                 {"Selectivo", 0},
                 {"controlador fiscal:", 0},
                 {"Controlador Fiscal: 2", 1},
                 {"E-M@ail", 1}};
    for (const auto& c : casos) {
        exec(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
        config(QStringLiteral("FC"), QStringLiteral("A"), QString(), QStringLiteral("1"),
               QString::fromUtf8(c.palabra));
        grabador->impresiones.clear();
        grabador->fines.clear();
        // The engine is shared, so its destination is first set to something no row expects. A
        // word that failed to set it would then show up.
        printing::engine::gReportes().AsignarDestino(printing::engine::ExtReportes::kArchivo);
        Pedido p = pedidoFactura();
        imprime(p);
        // The words that print nothing still leave the window as destination, both in the caller's
        // variable and in the engine.
        const int16_t esperado = QByteArray(c.palabra) == "E-M@ail"
                                     ? printing::engine::ExtReportes::kEMail
                                     : printing::engine::ExtReportes::kPantalla;
        EXPECT_EQ(p.destino, esperado) << c.palabra;
        EXPECT_EQ(printing::engine::gReportes().DestinoActual(), esperado) << c.palabra;
        EXPECT_EQ(grabador->impresiones.size(), c.impresiones) << c.palabra;
        EXPECT_EQ(grabador->fines, std::vector<int16_t>{30}) << c.palabra;
    }
}

// A ticket printer prints the voucher itself: no report file is looked for, nor missed.
TEST_F(ImprimirTest, TicketPrinterTypesGoToTheTicketRoutineWhateverTheDestination) {
    // The word before the colon selects the ticket road and the whole text is passed on to the
    // ticket routine. No form is defined for this type, so looking for one would raise a message.
    config(QStringLiteral("PECO"), QStringLiteral("X"), QString(), QStringLiteral("1"),
           QStringLiteral("Comandera :COCINA"));
    QStringList tickets;
    // The handler keeps a reference to the local list, so it may be called only while this test is
    // running.
    printing::EstableceImpresionComandera(
        [&](const QString& tipo, const QString& id, const QString& destino, bool cocina, bool barra) {
            tickets << QStringLiteral("%1|%2|%3|%4|%5").arg(tipo, id, destino).arg(cocina).arg(barra);
        });
    Pedido p{QStringLiteral("PECO"), QStringLiteral("000100000009X"), QStringLiteral("PECO")};
    p.destino = printing::engine::ExtReportes::kArchivo; // the sending form exports it
    imprime(p);
    // The ticket routine receives PE although the voucher is of type PECO, with the kitchen flag
    // on and the bar flag off.
    EXPECT_EQ(tickets, QStringList{QStringLiteral("PE|000100000009X|Comandera :COCINA|1|0")});
    EXPECT_TRUE(grabador->impresiones.empty());
    // The streamed text is evaluated just when the check fails, so front() does not run on an
    // empty list.
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
    EXPECT_EQ(grabador->fines, std::vector<int16_t>{30});
}

TEST_F(ImprimirTest, MissingPrinterAnsweredNoShowsTheWindowWithThePrinterHandedOver) {
    // No printer is installed in this test, so the check before the copies asks at once. Two
    // copies are configured to show that the answer No also reduces them to one window.
    factura(QStringLiteral("EPSON FX|LPT1:"), QStringLiteral("2"), QStringLiteral("Impresora"));
    dialogos->answer(platform::mb::No);
    Pedido p = pedidoFactura();
    imprime(p);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    const auto& q = dialogos->calls()[0];
    EXPECT_EQ(q.title, QStringLiteral("No se pudo imprimir el comprobante"));
    EXPECT_EQ(q.buttons(), platform::mb::YesNoCancel);
    EXPECT_EQ(q.icon(), platform::mb::Exclamation);
    // The text names the printer without its port, although the settings hold "EPSON FX|LPT1:".
    EXPECT_EQ(q.text, QStringLiteral(
                          "La impresora configurada para este comprobante no esta disponible:\r\nEPSON FX\r\n"
                          "\r\nDebe reconfigurarse desde Utilidades > Configuracion de impresion de "
                          "comprobantes (lo debe hacer un administrador).\r\n\r\nSi = Reintentar\r\nNo = "
                          "Ver el comprobante en pantalla\r\nCancelar = No imprimir"));
    // Both copies use one form: the window shows it once.
    ASSERT_EQ(grabador->impresiones.size(), 1u);
    const Impresion& i = grabador->impresiones[0];
    // The print goes to the window, yet the configured printer's name and port are still handed
    // over with it.
    EXPECT_EQ(i.destino, printing::engine::ExtReportes::kPantalla);
    EXPECT_EQ(i.dispositivo, QStringLiteral("EPSON FX"));
    EXPECT_EQ(i.nombreImpresora, QStringLiteral("EPSON FX"));
    EXPECT_EQ(i.puerto, QStringLiteral("LPT1:"));
    // The caller still sees the configured destination; the change to the window holds for the
    // print and is not reported back.
    EXPECT_EQ(p.destino, printing::engine::ExtReportes::kImpresora);
    EXPECT_EQ(grabador->fines, std::vector<int16_t>{30});
}

TEST_F(ImprimirTest, PrinterFoundUnderItsRedirectedName) {
    // The settings hold the plain name while the installed one has a suffix. The print must use
    // the installed name and its port, so LPT1: gives way to TS001.
    factura(QStringLiteral("HP LaserJet|LPT1:"), QStringLiteral("1"), QStringLiteral("Impresora"));
    impresoras = {{QStringLiteral("HP LaserJet (redirigido 2)"), QStringLiteral("TS001")}};
    Pedido p = pedidoFactura();
    imprime(p);
    ASSERT_EQ(grabador->impresiones.size(), 1u);
    EXPECT_EQ(grabador->impresiones[0].destino, printing::engine::ExtReportes::kImpresora);
    EXPECT_EQ(grabador->impresiones[0].dispositivo, QStringLiteral("HP LaserJet (redirigido 2)"));
    EXPECT_EQ(grabador->impresiones[0].puerto, QStringLiteral("TS001"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ImprimirTest, CancelOnTheSecondCopyEndsWithoutTheFinalCall) {
    factura(QStringLiteral("P1|"), QStringLiteral("3"), QStringLiteral("Impresora"));
    impresoras = {{QStringLiteral("P1"), QString()}};
    // Printers are visible for two queries. The third, before copy 2, finds none and asks; Yes
    // causes a fourth, which fails as well and takes the Cancel. That makes one print and two
    // questions.
    impresorasHastaConsulta = 2; // the check before the copies and the one of copy 1
    dialogos->answer(platform::mb::Yes);
    dialogos->answer(platform::mb::Cancel);
    Pedido p = pedidoFactura();
    imprime(p);
    EXPECT_EQ(grabador->impresiones.size(), 1u);
    // Cancel returns at once, so the final call that closes a completed print is not made even
    // though one copy came out.
    EXPECT_TRUE(grabador->fines.empty());
    EXPECT_EQ(dialogos->calls().size(), 2u); // Yes asked again
}

TEST_F(ImprimirTest, CopiesTakeTheirPositionAndLabel) {
    for (const char* f : {"F1", "F2", "F3", "F4"})
        definicion(QString::fromUtf8(f));
    // Gives FC-A four forms, one for each copy position.
    reporte(QStringLiteral("FC-A"), QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
            QStringLiteral("F4"));
    // Five copies against four forms and three labels: the fifth copy uses the last form again,
    // and the third label serves from copy 3 onwards.
    factura(QStringLiteral("P1|"), QStringLiteral("5"), QStringLiteral("Impresora"));
    impresoras = {{QStringLiteral("P1"), QString()}};
    Pedido p = pedidoFactura();
    imprime(p);
    EXPECT_EQ(archivos(),
              (QStringList{QStringLiteral("F1.rpt"), QStringLiteral("F2.rpt"), QStringLiteral("F3.rpt"),
                           QStringLiteral("F4.rpt"), QStringLiteral("F4.rpt")}));
    EXPECT_EQ(
        etiquetas(),
        (QStringList{QStringLiteral("Encabezado = 'ORIGINAL'"), QStringLiteral("Encabezado = 'DUPLICADO'"),
                     QStringLiteral("Encabezado = 'TRIPLICADO'"), QStringLiteral("Encabezado = 'TRIPLICADO'"),
                     QStringLiteral("Encabezado = 'TRIPLICADO'")}));
    // An ordinary invoice copy has just its heading set as a formula of its own; the company
    // formulas are in the engine's shared list.
    EXPECT_EQ(grabador->impresiones[0].formulas().size(), 1);
    // On the window three different forms are three prints.
    exec(QStringLiteral("UPDATE TA_CONFIG_IMP_CPTE SET CantCopias = '3', DestinoDefault = 'Pantalla'"));
    grabador->impresiones.clear();
    // Built anew because the first call wrote its destination into p and would otherwise decide
    // this one.
    p = pedidoFactura();
    imprime(p);
    EXPECT_EQ(archivos().size(), 3);
}

TEST_F(ImprimirTest, OneFormThriceOnTheWindowIsOnePrint) {
    // The three copies share one form, and on the window they would look the same, so a single
    // print is expected. Compare the three different forms above, which stay three prints.
    factura(QString(), QStringLiteral("3"), QStringLiteral("Pantalla"));
    Pedido p = pedidoFactura();
    imprime(p);
    EXPECT_EQ(grabador->impresiones.size(), 1u);
}

TEST_F(ImprimirTest, CertificatesPrintTheirReportOnEveryCopyWithoutFormulas) {
    definicion(QStringLiteral("RETIGAN"));
    // The demo data already has settings for payments; they are removed so that the printer row
    // added next is the one that applies.
    exec(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
    config(QStringLiteral("PG"), QStringLiteral("X"), QStringLiteral("P1|"), QStringLiteral("3"),
           QStringLiteral("Impresora"));
    impresoras = {{QStringLiteral("P1"), QString()}};
    // The report is named directly and differs from the voucher type. A certificate keeps that
    // form on each copy, whereas an invoice changes forms by position.
    Pedido p{QStringLiteral("PG"), QStringLiteral("000100000124X"), QStringLiteral("RETIGAN")};
    imprime(p);
    ASSERT_EQ(grabador->impresiones.size(), 3u);
    for (const auto& i : grabador->impresiones) {
        EXPECT_EQ(QFileInfo(i.llamada.reporte).fileName(), QStringLiteral("RETIGAN.rpt"));
        EXPECT_TRUE(i.formulas().isEmpty());
        // Certificates read V_MV_CPTE itself, so their selection has neither the user nor the
        // complement that the order's selection carries.
        EXPECT_EQ(i.llamada.seleccion,
                  QStringLiteral("{V_MV_CPTE.TC} = 'PG' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000124X'"));
    }
    // Three copies give four queries, because the printer can disappear between one copy and the
    // next.
    EXPECT_EQ(consultasImpresoras, 4); // before the copies and before each one
}

TEST_F(ImprimirTest, PaymentOrdersNameTheirSubReportWhenConfigured) {
    definicion(QStringLiteral("OPG"));
    // With this setting, the request for OPAGO prints the form OPG and passes OPGSR as its
    // subreport. No OPAGO form has to exist.
    cfg(QStringLiteral("ImpresionPagosConSubReporte"), QStringLiteral("SI"));
    Pedido p{QStringLiteral("OPG"), QStringLiteral("000100000124X"), QStringLiteral("OPAGO")};
    imprime(p);
    ASSERT_EQ(grabador->impresiones.size(), 1u);
    EXPECT_EQ(QFileInfo(grabador->impresiones[0].llamada.reporte).fileName(), QStringLiteral("OPG.RPT"));
    EXPECT_EQ(grabador->impresiones[0].llamada.subreporte1, QStringLiteral("OPGSR"));
    EXPECT_TRUE(grabador->impresiones[0].formulas().isEmpty());
}

TEST_F(ImprimirTest, PrinterWithoutPortAndCopiesBelowOne) {
    // A negative count still gives one print. The bar with nothing after it is a valid printer
    // text and yields an empty port.
    factura(QStringLiteral("P1|"), QStringLiteral("-2"), QStringLiteral("Impresora"));
    impresoras = {{QStringLiteral("P1"), QString()}};
    Pedido p = pedidoFactura();
    imprime(p);
    ASSERT_EQ(grabador->impresiones.size(), 1u);
    EXPECT_EQ(grabador->impresiones[0].dispositivo, QStringLiteral("P1"));
    EXPECT_EQ(grabador->impresiones[0].puerto, QString());
    EXPECT_TRUE(dialogos->calls().empty());
}

// A printer text without "|" cannot be split: the routine's trap asks, before each copy's check.
TEST_F(ImprimirTest, PrinterTextWithoutBarGoesToTheErrorTrap) {
    // The printer is installed under exactly this name; the bar alone is what the text lacks, so
    // the question comes from splitting it and not from the search for the printer.
    factura(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("Impresora"));
    impresoras = {{QStringLiteral("P1"), QString()}};
    for (const int respuesta : {platform::mb::Ignore, platform::mb::Abort}) {
        grabador->impresiones.clear();
        grabador->fines.clear();
        dialogos->clear();
        // Ignore is asked at the check before the copies and again before each of the two.
        for (int i = 0; i < (respuesta == platform::mb::Ignore ? 3 : 1); ++i)
            dialogos->answer(respuesta);
        Pedido p = pedidoFactura();
        imprime(p);
        // Checked with ASSERT because the next statement takes the first call.
        ASSERT_FALSE(dialogos->calls().empty()) << respuesta;
        const auto& pregunta = dialogos->calls()[0];
        EXPECT_TRUE(pregunta.text.contains(QStringLiteral("(5) Llamada a procedimiento o argumento no válido: "
                                                          "la impresora configurada \"P1\" no tiene la forma "
                                                          "nombre|puerto")))
            << pregunta.text.toStdString();
        EXPECT_TRUE(pregunta.title.contains(QStringLiteral("ImprimirComprobante")));
        if (respuesta == platform::mb::Ignore) {
            // Ignore goes on without handing a printer: both copies print, the final call is made.
            EXPECT_EQ(dialogos->calls().size(), 3u);
            EXPECT_EQ(grabador->impresiones.size(), 2u);
            EXPECT_EQ(grabador->fines, std::vector<int16_t>{30});
        } else {
            EXPECT_EQ(dialogos->calls().size(), 1u);
            // Abort leaves at the check before the copies, so neither a print nor the final call
            // takes place. Ignore, by contrast, is asked three times and still completes.
            EXPECT_TRUE(grabador->impresiones.empty());
            EXPECT_TRUE(grabador->fines.empty());
        }
    }
}

TEST_F(ImprimirTest, MissingFormIsReportedAndTheRoutineGoesOn) {
    // Settings exist but no form is defined for NC-A, so the failure comes from looking for the
    // form and not from the settings.
    config(QStringLiteral("NC"), QStringLiteral("A"), QString(), QStringLiteral("1"),
           QStringLiteral("Pantalla"));
    Pedido p{QStringLiteral("NC"), QStringLiteral("000200000001A"), QStringLiteral("NC")};
    imprime(p);
    EXPECT_TRUE(grabador->impresiones.empty());
    ASSERT_FALSE(dialogos->calls().empty());
    // Takes the last message, since the text about the form is the one this test is concerned
    // with.
    const auto& ultimo = dialogos->calls().back();
    // Named where the site's own definition would go, not by the program's folder.
    EXPECT_EQ(ultimo.text, QStringLiteral("No se encuentra el Formulario ") + platform::paths::dataFolder() +
                               QStringLiteral("/reports/NC-A.rpt"));
    EXPECT_EQ(ultimo.title, QStringLiteral("Atencion"));
    EXPECT_EQ(ultimo.icon(), platform::mb::Information);
    // Nothing was printed, yet the final call is made: a form that cannot be found does not end
    // the routine the way a Cancel does.
    EXPECT_EQ(grabador->fines, std::vector<int16_t>{30});
}

TEST_F(ImprimirTest, OrderNotesGoOnToTheSelectivePrintingAfterEachCopy) {
    definicion(QStringLiteral("NP-X"));
    config(QStringLiteral("NP"), QStringLiteral("X"), QString(), QStringLiteral("2"),
           QStringLiteral("Impresora"));
    // The settings name no printer, and an empty name is accepted as long as some printer is
    // installed. Without this line the copies would stop at the printer question.
    impresoras = {{QStringLiteral("P1"), QString()}};
    QStringList vistas;
    // Takes the place of the rule printing and answers whether to go on. The first copy makes the
    // list one long and returns true; the second makes it two and returns false, which ends the
    // routine.
    printing::EstableceImpresionSelectiva([&](const printing::CopiaImpresa& c) {
        vistas << c.etiquetaCopia;
        return vistas.size() < 2; // cancelled in the second copy's question
    });
    Pedido p{QStringLiteral("NP"), QStringLiteral("000100000077X"), QStringLiteral("NP")};
    imprime(p);
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("ORIGINAL"), QStringLiteral("DUPLICADO")}));
    // Both copies are recorded because each one is printed before the handler is asked about it.
    EXPECT_EQ(grabador->impresiones.size(), 2u);
    EXPECT_TRUE(grabador->fines.empty());
}

TEST_F(ImprimirTest, InvoiceFooterShowsHowItWasPaid) {
    factura(QString(), QStringLiteral("1"), QStringLiteral("Pantalla"));
    // Links a receipt to the invoice. The identifier 000200000001A is stored here in three parts:
    // branch 0002, number 00000001 and letter A.
    exec(QStringLiteral(
        "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
        "LETRA_ORIGEN) VALUES ('1.1.04.101', 'CBCT', '0001', '00000050', 'X', '0002', '00000001', 'A')"));
    // The debit line of that receipt supplies the footer: the account gives the name "Caja en
    // pesos" and IMPORTE gives the 100.
    exec(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, [DEBE-HABER]) VALUES "
        "('CBCT', '0001', '00000050', 'X', '1.1.01.001', 100, 'D')"));
    Pedido p = pedidoFactura();
    imprime(p);
    const QStringList lista = printing::engine::gReportes().Formulas();
    // Keeps the index size - 2 from going below zero. The footer stands second to last because the
    // list closes with an empty entry.
    ASSERT_GE(lista.size(), 2);
    EXPECT_EQ(lista[lista.size() - 2], QStringLiteral("PieDePagina = 'Su pago: Caja en pesos 100     '"));
    EXPECT_EQ(lista.last(), QString());

    // With a legend and nothing paid: the legend alone.
    cfg(QStringLiteral("LEYENDACOMPROBANTES"), QStringLiteral("Gracias"));
    // A different invoice number, to which no receipt is linked, so the legend has to stand
    // without payment text.
    Pedido otra{QStringLiteral("FC"), QStringLiteral("000200000002A"), QStringLiteral("FC")};
    imprime(otra);
    // value() returns an empty text when the index is out of range, so a list that is too short
    // fails the comparison and does not crash the test.
    EXPECT_EQ(
        printing::engine::gReportes().Formulas().value(printing::engine::gReportes().Formulas().size() - 2),
        QStringLiteral("PieDePagina = '      Gracias'"));
}

TEST_F(ImprimirTest, ThirdPartyOrdersCarryTheCompanyAndCopyHeaders) {
    definicion(QStringLiteral("RP_MV_3ros"));
    config(QStringLiteral("T3"), QStringLiteral("X"), QString(), QStringLiteral("2"),
           QStringLiteral("Pantalla"));
    Pedido p{QStringLiteral("T3"), QStringLiteral("000100000003X"), QStringLiteral("T3")};
    p.formulas = {QStringLiteral("Extra = '1'")};
    imprime(p);
    // No IVA or CUIT formula for this type.
    const QStringList lista = printing::engine::gReportes().Formulas();
    // Five company formulas, the caller's one and the closing empty entry make seven, which puts
    // Extra at index 5.
    ASSERT_EQ(lista.size(), 7);
    EXPECT_EQ(lista[5], QStringLiteral("Extra = '1'"));
    // No window test for these types: both copies print.
    ASSERT_EQ(grabador->impresiones.size(), 2u);
    // These copies carry the company data as formulas of their own. The names are not spelled as
    // in the shared list: the company is Empresa here, and Localidad has a leading blank that the
    // comparison includes.
    EXPECT_EQ(
        grabador->impresiones[1].formulas(),
        (QStringList{QStringLiteral("Empresa='Distribuidora Demo S.A.'"),
                     QStringLiteral("Direccion = 'Av. Corrientes 1234 (C1043AAZ) C.A.B.A. - Capital Federal "
                                    "Tel:011 4321-5678'"),
                     QStringLiteral(" Localidad= 'C.A.B.A.'"), QStringLiteral("CodigoPostal= 'C1043AAZ'"),
                     QStringLiteral("Telefono= 'Telefono:011 4321-5678'")}));
}

TEST_F(ImprimirTest, StockVouchersGetNoFormulas) {
    // The STOCK kind decides the form: the request names SA, but STK5 is what gets printed.
    tipo(QStringLiteral("SA"), QStringLiteral("STOCK"));
    definicion(QStringLiteral("STK5"));
    Pedido p{QStringLiteral("SA"), QStringLiteral("000100000008X"), QStringLiteral("SA")};
    p.formulas = {QStringLiteral("Extra = '1'")};
    imprime(p);
    // The caller's Extra is dropped as well, leaving a list with one empty entry. The copy heading
    // is still set on the print itself.
    EXPECT_EQ(printing::engine::gReportes().Formulas(), QStringList{QString()});
    ASSERT_EQ(grabador->impresiones.size(), 1u);
    EXPECT_EQ(QFileInfo(grabador->impresiones[0].llamada.reporte).fileName(), QStringLiteral("STK5.rpt"));
    EXPECT_EQ(grabador->impresiones[0].llamada.seleccion,
              QStringLiteral(" {V_MV_STOCK.TC} = 'SA' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000008X' "));
    EXPECT_EQ(grabador->impresiones[0].formulas(), QStringList{QStringLiteral("Encabezado = 'ORIGINAL'")});
}

// Through the report engine: a workstation identity with an apostrophe reads its own rows.
TEST_F(ImprimirTest, TheEngineReadsTheWorkstationsOwnRows) {
    // Two rows belong to the full identity and one to "O", the part before the apostrophe. Reading
    // the identity only up to its apostrophe would count 1 row and not 2.
    for (const char* u : {"O'BRIEN|PC", "O'BRIEN|PC", "O"})
        exec(QStringLiteral(
                 "INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO) VALUES (%1, 'PG', "
                 "'000100000124X', 0)")
                 .arg(q(QString::fromUtf8(u))));
    // The form has a query of its own with short aliases, while the selection names the tables in
    // full, so the engine has to map AUX_MV_CPTE to its alias. The LEFT JOIN keeps rows that have
    // no voucher header.
    definicion(
        QStringLiteral("LiqOPG"), {},
        "{ \"query\": { \"select\": \"SELECT a.ID FROM AUX_MV_CPTE a LEFT JOIN V_MV_CPTE v ON v.TC = a.TC "
        "AND "
        "v.IDCOMPROBANTE = a.IDCOMPROBANTE\", \"tables\": [ { \"name\": \"AUX_MV_CPTE\", \"alias\": \"a\" }, "
        "{ \"name\": \"V_MV_CPTE\", \"alias\": \"v\" } ] } }");
    ModGlobal::gPuestoTrabajo = QStringLiteral("O'BRIEN|PC");
    // An empty channel takes the recorder out, so that the print goes through the real engine.
    // This is why the test counts rows in a preview handler and not in grabador.
    printing::EstableceCanalReportes({});
    auto& r = printing::engine::gReportes();
    r.AsignarOrigenDatos(std::make_shared<printing::engine::ConnectionReportSource>(gDB().gCnn));
    std::vector<int> filas;
    // The handler refers to the local filas, so the previous one is kept and put back right after
    // the print. The data source is released for the same reason: the engine outlives this test.
    auto previa = printing::engine::ExtReportes::setPreviewHandler(
        [&](const printing::engine::RenderedReport& rep, printing::engine::ExtReportes&) {
            filas.push_back(rep.detailRowCount());
        });
    Pedido p{QStringLiteral("PG"), QStringLiteral("000100000124X"), QStringLiteral("LiqOPG")};
    imprime(p);
    printing::engine::ExtReportes::setPreviewHandler(previa);
    r.AsignarOrigenDatos({});
    EXPECT_EQ(filas, std::vector<int>{2});
    EXPECT_TRUE(dialogos->calls().empty());
}

} // namespace
} // namespace printtest
