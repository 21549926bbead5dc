// The sheet as a chooser of pending AI-read purchase vouchers, on the demo's pending rows: the
// review against the purchases and the marking as deleted.
#include "planilla_fixture.h"

using planillatest::PlanillaTest;

namespace {

// Without a filter on the state, so processed and deleted vouchers stay listed, and with the ID
// column, through which the tests find a voucher's row.
const QString kListaIA = QStringLiteral(
    "SELECT ID, Estado, Proveedor_Nombre, Cuenta_Contable, TipoComprobante, PuntoVenta, Numero, Letra, "
    "Lector_Observaciones, Archivo_NombreRenombrado FROM IA_Compras_CAB ORDER BY ID");

} // namespace

class PlanillaIATest : public PlanillaTest {
protected:
    void SetUp() override {
        // The base opens the database that the sheet needs to load. The chooser mode comes next,
        // and the test's own list last, so that it is what the grid holds when a test begins.
        PlanillaTest::SetUp();
        abrePlanilla();
        hoja->ConfigurarSelectorIAPendientes();
        muestra(kListaIA);
    }
    // Asks the table, so it shows what was really written even when the grid holds older text.
    QString campo(int id, const QString& columna) {
        return valor(QStringLiteral("SELECT %1 FROM IA_Compras_CAB WHERE ID = %2").arg(columna).arg(id));
    }
    // From now on the pending vouchers are read through a view that takes no writes, so every
    // update ends in a provider error.
    void bloqueaEscrituras() {
        // The order matters: the rows are copied before the table goes, and the table must go
        // before the view can take its name. Reads by the old name keep working, while SQLite
        // refuses updates on a plain view.
        ejecuta(QStringLiteral("SELECT * INTO IA_Copia FROM IA_Compras_CAB"));
        ejecuta(QStringLiteral("DROP TABLE IA_Compras_CAB"));
        ejecuta(QStringLiteral("CREATE VIEW IA_Compras_CAB AS SELECT * FROM IA_Copia"));
    }
    // Earlier messages are dropped first, so the count of one covers this review alone. That check
    // does not stop the test, hence the guard against an empty list before taking the last
    // message.
    QString revisa() {
        dialogos->clear();
        hoja->RevisarPendientesIA();
        EXPECT_EQ(dialogos->calls().size(), 1u);
        return dialogos->calls().empty() ? QString() : dialogos->calls().back().text;
    }
};

TEST(PlanillaReglas, IdentificadorDeComprobante) {
    // Four digits of point of sale, eight of number, then the letter in upper case: 3, 123, a
    // gives 0003 00000123 A. Longer values keep their last digits (12345 becomes 2345), other
    // characters are dropped (P-3 becomes 0003), and a missing number or letter gives no
    // identifier at all.
    const struct {
        const char *pv, *nro, *letra, *id;
    } casos[] = {
        {"3", "123", "a", "000300000123A"},
        {" 0003 ", "00000123", "A", "000300000123A"},
        {"12345", "123456789", "b", "234523456789B"},
        {"3", "123", "", ""},
        {"3", "", "A", ""},
        {"P-3", "N 12", "c", "000300000012C"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(frmPlanillaDatos::ArmarIdComprobante(QString::fromUtf8(c.pv), QString::fromUtf8(c.nro),
                                                       QString::fromUtf8(c.letra)),
                  QString::fromUtf8(c.id))
            << c.pv << "/" << c.nro << "/" << c.letra;
}

TEST(PlanillaReglas, TipoDeComprobanteDeCompra) {
    // Case and accents do not count. Credit invoices contain the word "credito" just as credit
    // notes do, yet must give FCC and not NCC, so that word alone cannot decide. A code already
    // read as such is accepted, and an unknown text gives an empty type.
    const struct {
        const char *leido, *tipo;
    } casos[] = {
        {"Nota de Crédito A", "NCC"},
        {"FACTURA DE CREDITO ELECTRONICA", "FCC"},
        {"Factura de Crédito Electrónica MiPyME", "FCC"},
        {"Factura B", "FCC"},
        {"Remito", "FPC"},
        {"Presupuesto", "FPC"},
        {"Nota de Débito", "NDC"},
        {"ncc", "NCC"},
        {"Ticket", ""},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(frmPlanillaDatos::TipoComprobanteCompra(QString::fromUtf8(c.leido)),
                  QString::fromUtf8(c.tipo))
            << c.leido;
}

TEST(PlanillaReglas, ObservacionesConYSinMarca) {
    // Remarks are parts separated by a bar. Removing the mark trims the parts, drops the empty
    // ones and those starting with the mark in any case, and joins the rest with " | ". Adding it
    // removes the old one first, so marks never pile up, and puts the new one in front; without an
    // identifier the colon goes too. When the voucher was not found, the old mark is still
    // removed.
    const struct {
        const char *obs, *id;
        bool encontrado;
        const char *sinMarca, *conMarca;
    } casos[] = {
        {"", "000300000123A", true, "", "YA CARGADO EN COMPRAS: 000300000123A"},
        {"Lectura completa", "000300000123A", true, "Lectura completa",
         "YA CARGADO EN COMPRAS: 000300000123A | Lectura completa"},
        {"Revisar | ya cargado en compras: 1 |  | fin ", "", true, "Revisar | fin",
         "YA CARGADO EN COMPRAS | Revisar | fin"},
        {"YA CARGADO EN COMPRAS: 000300000999A", "000300000123A", false, "", ""},
        {"a|b", "x", false, "a | b", "a | b"},
    };
    for (const auto& c : casos) {
        // Names the remarks of the failing case, since two checks share the loop.
        SCOPED_TRACE(c.obs);
        EXPECT_EQ(frmPlanillaDatos::QuitarMarcaYaCargado(QString::fromUtf8(c.obs)),
                  QString::fromUtf8(c.sinMarca));
        EXPECT_EQ(frmPlanillaDatos::ObservacionesConMarca(QString::fromUtf8(c.obs), QString::fromUtf8(c.id),
                                                          c.encontrado),
                  QString::fromUtf8(c.conMarca));
    }
}

TEST_F(PlanillaIATest, RevisionMarcaLosYaCargadosUnaSolaVez) {
    const QString primera = revisa();
    // The two counts cover different vouchers: 1 and 4 are found among the purchases, while 1 and
    // 3 are written, 1 to gain the mark and 3 to lose an old one.
    EXPECT_EQ(primera, "Revision finalizada.\r\nComprobantes revisados: 4\r\nYa cargados detectados: 2\r\n"
                       "Registros actualizados: 2");
    EXPECT_EQ(dialogos->calls().back().title, "Atencion");
    EXPECT_EQ(dialogos->calls().back().icon(), platform::mb::Information);
    EXPECT_EQ(campo(1, "Estado"), "PROCESADO");
    EXPECT_EQ(campo(1, "Lector_Observaciones"), "YA CARGADO EN COMPRAS: 000300000123A | Lectura completa");
    EXPECT_EQ(campo(1, "Usuario_Proceso"), "admin");
    // No letter: no identifier, not searched, apostrophes of its remarks untouched.
    EXPECT_EQ(campo(2, "Estado"), "PENDIENTE");
    EXPECT_EQ(campo(2, "Lector_Observaciones"), "No se leyó la letra ('A' o 'B')");
    // A note of an earlier review that no longer holds goes; the state stays.
    EXPECT_EQ(campo(3, "Lector_Observaciones"), "Revisar importe");
    EXPECT_EQ(campo(3, "Estado"), "PENDIENTE");
    // The electronic credit invoice is found among the invoices: nothing to change.
    EXPECT_TRUE(campo(4, "FechaHora_Modificacion").isEmpty());
    // The review reloads the sheet's own list.
    EXPECT_EQ(hoja->windowTitle(), "COMPROBANTES IMPAGOS  ");

    // The second review must write nothing, since the marks are already right. The lower-case
    // state is there to show that a voucher with no change is not rewritten just to normalise its
    // state. The list is shown again because the first review replaced it with the sheet's own.
    ejecuta(QStringLiteral("UPDATE IA_Compras_CAB SET Estado = 'pendiente' WHERE ID = 2"));
    muestra(kListaIA);
    EXPECT_EQ(revisa(), "Revision finalizada.\r\nComprobantes revisados: 4\r\nYa cargados detectados: 2\r\n"
                        "Registros actualizados: 0");
    EXPECT_EQ(campo(2, "Estado"), "pendiente");
}

TEST_F(PlanillaIATest, RevisionCuentaLasEscriturasFallidasAparte) {
    // Blocked before the query, so the row shown is itself read through the view.
    bloqueaEscrituras();
    muestra(QStringLiteral("SELECT ID, Estado, Cuenta_Contable, TipoComprobante, PuntoVenta, Numero, Letra, "
                           "Lector_Observaciones FROM IA_Compras_CAB WHERE ID = 1"));
    const QString texto = revisa();
    // Detection and writing are counted apart: the voucher is found, so it counts as detected, but
    // its refused update goes to the errors and not to the updated ones. These five lines are
    // sections 0 to 4 of the text, which makes section 5 the provider's description.
    EXPECT_TRUE(
        texto.startsWith(QStringLiteral("Revision finalizada.\r\nComprobantes revisados: 1\r\nYa cargados "
                                        "detectados: 1\r\nRegistros actualizados: 0\r\nErrores: 1\r\n")))
        << texto.toStdString();
    // The provider's description follows on the next line.
    EXPECT_GT(texto.section(QStringLiteral("\r\n"), 5).trimmed().size(), 0);
    EXPECT_EQ(campo(1, "Estado"), "PENDIENTE");
}

TEST_F(PlanillaIATest, RevisionSinFilasOFueraDeModo) {
    // An empty result still shows one blank row: nothing is reviewed.
    muestra(QStringLiteral("SELECT ID FROM IA_Compras_CAB WHERE ID < 0"));
    // The blank row makes the grid look populated, so this is a finished review with zero counts
    // and not the "nothing to review" message, which needs a grid with its title row alone.
    EXPECT_EQ(revisa(), "Revision finalizada.\r\nComprobantes revisados: 0\r\nYa cargados detectados: 0\r\n"
                        "Registros actualizados: 0");
    g()->setRows(1);
    EXPECT_EQ(revisa(), "No hay comprobantes pendientes para revisar.");
    hoja->close();
    dialogos->clear();
    // Called directly because revisa expects exactly one message, and a closed sheet must give
    // none.
    hoja->RevisarPendientesIA();
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(PlanillaIATest, MarcarEliminado) {
    const QString procesado = QStringLiteral(
        "El registro seleccionado ya fue procesado y no puede marcarse como eliminado desde esta pantalla.");
    // A state stored in lower case is still processed.
    ejecuta(QStringLiteral("UPDATE IA_Compras_CAB SET Estado = 'procesado' WHERE ID = 3"));
    muestra(kListaIA);
    // The deletion acts on the grid's current row, so each case selects its voucher first.
    g()->setRow(fila("ID", "3"));
    hoja->EliminarPendienteIA();
    // A single message means that the refusal comes before any confirmation is asked.
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, procesado);
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Exclamation);

    // No: nothing written, the identified voucher kept.
    dialogos->clear();
    g()->setRow(fila("ID", "2"));
    // Answers are queued before the call, which asks and acts in one go.
    dialogos->answer(platform::mb::No);
    hoja->EliminarPendienteIA();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              "Confirma marcar como eliminado el pendiente IA seleccionado?\r\nNo se "
              "mostrara mas en esta lista.");
    // The second button, No, is the default, so a stray Enter does not delete.
    EXPECT_EQ(dialogos->calls()[0].style,
              platform::mb::YesNo + platform::mb::DefaultButton2 + platform::mb::Question);
    EXPECT_EQ(campo(2, "Estado"), "PENDIENTE");
    EXPECT_EQ(hoja->IdPendienteIASeleccionado, 2);
    EXPECT_EQ(hoja->ArchivosPendienteSeleccionados, "Remito 0003-00000044.txt");

    // Yes: deleted, reloaded, told.
    dialogos->clear();
    dialogos->answer(platform::mb::Yes);
    // Still on voucher 2: answering No left the list and its current row in place.
    hoja->EliminarPendienteIA();
    EXPECT_EQ(campo(2, "Estado"), "ELIMINADO");
    EXPECT_EQ(campo(2, "Usuario_Proceso"), "admin");
    // The reload leaves no voucher identified, so a later action cannot reach the deleted one
    // through the old number.
    EXPECT_EQ(hoja->IdPendienteIASeleccionado, 0);
    EXPECT_TRUE(hoja->ArchivosPendienteSeleccionados.isEmpty());
    EXPECT_EQ(hoja->windowTitle(), "COMPROBANTES IMPAGOS  ");
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[1].text, "Pendiente IA marcado como eliminado.");
    EXPECT_EQ(dialogos->calls()[1].icon(), platform::mb::Information);
}

TEST_F(PlanillaIATest, MarcarConErrorDelProveedorDejaLaGrilla) {
    bloqueaEscrituras();
    // Taken before the attempt: a successful deletion reloads the list and changes the title, so
    // equal values afterwards show that no reload took place.
    const int filas = g()->Rows();
    const QString titulo = hoja->windowTitle();
    g()->setRow(fila("ID", "1"));
    dialogos->answer(platform::mb::Yes);
    hoja->EliminarPendienteIA();
    // The confirmation comes first, then the error in place of the success text.
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_FALSE(dialogos->calls()[1].text.trimmed().isEmpty());
    EXPECT_NE(dialogos->calls()[1].text, "Pendiente IA marcado como eliminado.");
    EXPECT_EQ(dialogos->calls()[1].title, "Atencion");
    // The error was reported, so it must not stay on the shared connection for later work to find.
    EXPECT_EQ(gDB().gCnn.errors().Count(), 0);
    EXPECT_EQ(g()->Rows(), filas);
    EXPECT_EQ(hoja->windowTitle(), titulo);
    EXPECT_EQ(campo(1, "Estado"), "PENDIENTE");
}

TEST_F(PlanillaIATest, IdentificaSinColumnaID) {
    // By the file name first; without one, by supplier, account, type and number, newest first.
    muestra(QStringLiteral("SELECT Estado, Archivo_NombreRenombrado, Proveedor_Nombre, Cuenta_Contable, "
                           "TipoComprobante, PuntoVenta, Numero, Letra FROM IA_Compras_CAB ORDER BY ID"));
    // Ordered by ID, so the second row is voucher 2.
    g()->setRow(2);
    EXPECT_EQ(hoja->IdentificarPendienteIA(), 2);
    EXPECT_EQ(hoja->ArchivosPendienteSeleccionados, "Remito 0003-00000044.txt");
    // A twin of voucher 1 that differs in file name and in a far later process date. It becomes
    // the fifth row of a table that had four.
    ejecuta(QStringLiteral(
        "INSERT INTO IA_Compras_CAB (Estado, Proveedor_Nombre, Cuenta_Contable, TipoComprobante, "
        "PuntoVenta, Numero, Letra, Archivo_NombreRenombrado, FechaHora_Proceso) SELECT Estado, "
        "Proveedor_Nombre, Cuenta_Contable, TipoComprobante, PuntoVenta, Numero, Letra, "
        "'copia.pdf', '2099-01-01' FROM IA_Compras_CAB WHERE ID = 1"));
    muestra(QStringLiteral(
        "SELECT Estado, Proveedor_Nombre, Cuenta_Contable, TipoComprobante, PuntoVenta, Numero, "
        "Letra FROM IA_Compras_CAB WHERE ID = 1"));
    g()->setRow(1);
    // The row shown is voucher 1, but without ID or file name both twins match its fields, and the
    // newer one, 5, is chosen.
    EXPECT_EQ(hoja->IdentificarPendienteIA(), 5);
    EXPECT_EQ(hoja->ArchivosPendienteSeleccionados, "copia.pdf");
}
