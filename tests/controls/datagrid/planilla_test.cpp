// The data sheet on the demo database: its own view and server view written at every opening,
// the unpaid vouchers with week subtotals, the double-click that opens or prints a voucher, and
// the keys that close it.
#include "planilla_fixture.h"

#include "controls/datagrid/filters/definicion_vista.h"
#include "controls/datagrid/filters/prompt_parametros.h"
#include "ext/ext_funciones.h"
#include "platform/currency.h"
#include "controls/datagrid/excel/modexportarexcel.h"
#include "platform/launcher.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>

using planillatest::PlanillaTest;

namespace {

// The same text is written out as GRUPO and VALOR in the lookup of the saved view below, so a
// change here has to be made there too.
const QString kProceso = QStringLiteral("pagos_PLAN_PAGOS");

// Only the field names are read, so this works on a view that returns no rows. The names come back
// in upper case and in column order, so a list compared with the result must be written that way:
// FechaHora_Grabacion is expected as FECHAHORA_GRABACION.
QStringList columnasDe(const QString& sql) {
    db::Recordset rs;
    rs.Open(sql, gDB().gCnn);
    QStringList r;
    // Names as the grid matches them: without regard to case.
    for (int i = 0; i < rs.fieldCount(); ++i)
        r << rs.Fields(i).Name().toUpper();
    rs.Close();
    return r;
}

} // namespace

TEST_F(PlanillaTest, PrimeraAperturaEscribeVistaYFilaYMuestraSemanas) {
    // The view has to be absent at the start; otherwise the columns checked after the opening
    // could belong to one made earlier.
    ASSERT_TRUE(
        valor(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'CO_PAGOS_REALIZADOS'")) ==
        QStringLiteral("0"));
    abrePlanilla();
    EXPECT_EQ(columnasDe(QStringLiteral("SELECT * FROM CO_PAGOS_REALIZADOS")),
              (QStringList{"FECHA", "TC", "IDCOMPROBANTE", "CUENTA", "NOMBRE", "DEBE-HABER", "IMPORTE",
                           "MONEDA", "COTIZACION", "DETALLE", "FECHAHORA_GRABACION", "USUARIO"}));
    // Only the first line of each order: three of cajero's, one of admin's and the demo's two.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CO_PAGOS_REALIZADOS WHERE USUARIO = 'cajero'")),
              "3");

    const QString texto =
        valor(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_Pagos "
                             "realizados' AND GRUPO = 'pagos_PLAN_PAGOS' AND VALOR = "
                             "'pagos_PLAN_PAGOS' AND PoliticaNegocio = 0"));
    ASSERT_TRUE(texto.endsWith(QStringLiteral("\r\n")));
    // The text ends with a line break, checked just above. Dropping those two characters keeps
    // split() from adding an empty twentieth item.
    const QStringList items = texto.chopped(2).split(QStringLiteral("\r\n"));
    ASSERT_EQ(items.size(), 19);
    const QChar s(datagrid::filtros::kSeparador);
    EXPECT_EQ(items[0], "@ACO_PAGOS_REALIZADOS");
    EXPECT_EQ(items[3], "@CIDCOMPROBANTE");
    // The pieces of a criterion are field, operator, value and a last piece, joined by the
    // separator. The USUARIO line ends in two separators in a row, so its value and its last piece
    // are both empty; the prompt later offers that criterion blank.
    EXPECT_EQ(items[13],
              QStringLiteral("@FFechaHora_Grabacion") + s + "RELATIVO" + s + "MES_ACTUAL" + s + "Y");
    EXPECT_EQ(items[14], QStringLiteral("@FUSUARIO") + s + "igual a" + s + s);
    EXPECT_EQ(items[15], "@DSI");
    EXPECT_EQ(items[18], "@ZSELECT FECHA, TC, IDCOMPROBANTE, CUENTA, NOMBRE, [DEBE-HABER], IMPORTE, MONEDA, "
                         "COTIZACION, DETALLE, FechaHora_Grabacion, USUARIO FROM dbo.CO_PAGOS_REALIZADOS");

    EXPECT_EQ(hoja->windowTitle(), "Planilla de pagos - General");
    EXPECT_EQ(grilla()->Proceso, kProceso);
    EXPECT_EQ(grilla()->PrimaryKey(), "IDCOMPROBANTE");
    EXPECT_EQ(grilla()->Tabla, "CO_CPTES_IMPAGOS_2026");
    // The demo supplier's invoices fall into several weeks, each closed by a subtotal row.
    const QRegularExpression semana(QStringLiteral("^Total \\d{4}-\\d{2}-S\\d$"));
    int subtotales = 0;
    for (int f = 1; f < g()->Rows(); ++f)
        for (int c = 0; c < g()->Cols(); ++c)
            if (semana.match(g()->TextMatrix(f, c).trimmed()).hasMatch()) {
                ++subtotales;
                EXPECT_EQ(g()->cellBackColor(f, 1), QColor(255, 200, 100));
                break;
            }
    EXPECT_GE(subtotales, 3);
    EXPECT_GT(fila(QStringLiteral("IDCOMPROBANTE"), QStringLiteral("000300000140A")), 0);
}

// The first opening leaves a good row and view behind; both are then spoiled so that only a fresh
// write can explain the state after the second opening. The count of one shows that the
// configuration row is replaced and not added again beside the old one.
TEST_F(PlanillaTest, CadaAperturaReescribeFilaYVista) {
    abrePlanilla();
    // Taken before the update, so the second opening is held to the whole text that the first one
    // wrote, not just to its first item.
    const QString original =
        valor(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_Pagos "
                             "realizados'"));
    ejecuta(QStringLiteral(
        "UPDATE TA_CONFIGURACION SET VALORAUX = '@ACambiada' WHERE CLAVE = 'CC_Pagos realizados'"));
    ejecuta(QStringLiteral("DROP VIEW CO_PAGOS_REALIZADOS"));
    hoja->close();
    abrePlanilla();
    EXPECT_EQ(
        valor(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_Pagos realizados'")),
        original);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'CC_Pagos realizados'")),
        "1");
    EXPECT_EQ(columnasDe(QStringLiteral("SELECT * FROM CO_PAGOS_REALIZADOS")).size(), 12);
}

// Branch '0009' and number '00000999' give 4 + 8 = 12 characters, and the letter would be the
// thirteenth, as in 000300000131A. With a null letter the identifier must stay at 12, the length
// the double-click refuses as incomplete.
TEST_F(PlanillaTest, IdentificadorConPartesNulasQuedaCorto) {
    // An apostrophe in place of a missing letter would make this 12-character number pass.
    ejecuta(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (Fecha, Cuenta, Secuencia, [DEBE-HABER], Importe, TC, Sucursal, "
        "Numero, Letra, USUARIO_LOGEADO) VALUES ('2026-01-05', '2.1.01.105', 1, 'D', 10, 'PG', "
        "'0009', '00000999', NULL, 'admin')"));
    abrePlanilla();
    // The LIKE with its trailing % finds the row whatever stands after the twelfth character, so a
    // wrong filler shows up in the comparison instead of as a missing row.
    EXPECT_EQ(valor(QStringLiteral("SELECT IDCOMPROBANTE FROM CO_PAGOS_REALIZADOS WHERE IDCOMPROBANTE LIKE "
                                   "'000900000999%'")),
              "000900000999");
}

// Both arguments carry apostrophes, and the statement is run without opening the sheet. The stored
// text must come back with single apostrophes; the doubled one in the query below is only the SQL
// spelling of caja_O'Brien.
TEST_F(PlanillaTest, LaFilaGuardaApostrofesIntactos) {
    gDB().EjecutaConsultaSQL(frmPlanillaDatos::SentenciaVistaPagosRealizados(
        QStringLiteral("caja_O'Brien"), QStringLiteral("@YDe 'prueba'")));
    EXPECT_EQ(valor(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE GRUPO = 'caja_O''Brien'")),
              "@YDe 'prueba'");
    EXPECT_EQ(gDB().gCnn.errors().Count(), 0);
}

TEST_F(PlanillaTest, DobleClicAbrePagoOImprime) {
    abrePlanilla();
    const int datos = fila(QStringLiteral("IDCOMPROBANTE"), QStringLiteral("000300000131A"));
    ASSERT_GT(datos, 0);
    int subtotal = -1;
    // The first row without a voucher number stands for the subtotals: it has nothing to open or
    // print.
    for (int f = 1; f < g()->Rows() && subtotal < 0; ++f)
        if (g()->TextMatrix(f, col(QStringLiteral("IDCOMPROBANTE"))).trimmed().isEmpty()) subtotal = f;
    ASSERT_GT(subtotal, 0);
    const QString aviso = QStringLiteral("No se pudo identificar el comprobante seleccionado.");
    // Each case gives the view, the row, whether the number is cut to 12 characters, and the
    // expected openings, printings and message. The third case pins down that the view name is
    // compared with regard to case: "general" prints, as a view other than "General" does.
    struct Caso {
        const char* vista;
        int fila;
        bool idCorto;
        int aperturas, impresiones;
        bool mensaje;
    } casos[] = {
        {"General", datos, false, 1, 0, false}, {"Pagos realizados", datos, false, 0, 1, false},
        {"general", datos, false, 0, 1, false}, {"General", subtotal, false, 0, 0, true},
        {"General", datos, true, 0, 0, true},
    };
    const int colId = col(QStringLiteral("IDCOMPROBANTE"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.vista) + " fila " + std::to_string(c.fila) + (c.idCorto ? " corto" : ""));
        anfitrion->aperturas.clear();
        anfitrion->impresiones.clear();
        dialogos->clear();
        eligeVista(QString::fromLatin1(c.vista));
        const QString id = g()->TextMatrix(c.fila, colId);
        if (c.idCorto) g()->setTextMatrix(c.fila, colId, QStringLiteral("000300000131"));
        // Several cases use the same row, and the double-click colours it. Without clearing the
        // mark first, the colour check below would pass on what an earlier case left.
        grilla()->DesmarcarFila(c.fila);
        // The handler takes no arguments, so the row it acts on has to be made current before the
        // call.
        g()->setRow(c.fila);
        grilla()->MSFlexGrid1_DblClick();
        // Puts the full number back before the checks, so a shortened one does not stay in the
        // grid. For the other cases this writes the same text again.
        g()->setTextMatrix(c.fila, colId, id);
        // The row is marked even when the double-click ends in the warning, as with the subtotal
        // and the short number.
        EXPECT_EQ(g()->cellBackColor(c.fila, 1), QColor(198, 239, 206));
        EXPECT_EQ(anfitrion->aperturas.size(), c.aperturas);
        EXPECT_EQ(anfitrion->impresiones.size(), c.impresiones);
        if (c.aperturas) {
            // An opening receives type, account and voucher, while a printing below receives type,
            // voucher and account plus an empty fourth text. The two orders differ and must not be
            // swapped.
            EXPECT_EQ(anfitrion->aperturas[0], (QStringList{"FCC", "2.1.01.105", "000300000131A"}));
        }
        if (c.impresiones) {
            EXPECT_EQ(anfitrion->impresiones[0], (QStringList{"FCC", "000300000131A", "2.1.01.105", ""}));
        }
        // This one stops the test on failure, because the lines below read the first call and need
        // it to exist.
        ASSERT_EQ(dialogos->calls().size(), c.mensaje ? 1u : 0u);
        if (c.mensaje) {
            EXPECT_EQ(dialogos->calls()[0].text, aviso);
            EXPECT_EQ(dialogos->calls()[0].title, "Atencion");
            EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Exclamation);
        }
    }
}

TEST_F(PlanillaTest, ClavesQueCierranYTitulo) {
    abrePlanilla();
    eligeVista(QStringLiteral("Pagos realizados"));
    // The signal carries "otra" but the title must read "Pagos realizados": it follows the view
    // chosen in the grid, not the text of the signal. With no view chosen the title falls back to
    // "General".
    emit grilla()->VistaChange(QStringLiteral("otra"));
    EXPECT_EQ(hoja->windowTitle(), "Planilla de pagos - Pagos realizados");
    eligeVista(QString());
    emit grilla()->VistaChange(QString());
    EXPECT_EQ(hoja->windowTitle(), "Planilla de pagos - General");

    // These three must leave the sheet open, since each key is matched with its exact case and on
    // its own signal. "Salir" closes when it comes from an image but not from the toolbar, and
    // "SALIR" closes from the toolbar.
    emit grilla()->ImagenClick(QStringLiteral("salir"));
    emit grilla()->Toolbar3Click(QStringLiteral("Salir"));
    emit grilla()->ImagenClick(QStringLiteral("Nuevo"));
    EXPECT_TRUE(hoja->isVisible());
    emit grilla()->ImagenClick(QStringLiteral("Salir"));
    EXPECT_FALSE(hoja->isVisible());
    // The sheet is shown again so that the second way of closing starts from a visible window, and
    // the chooser mode is switched on so that its end can be seen.
    hoja->show();
    hoja->ConfigurarSelectorIAPendientes();
    emit grilla()->Toolbar3Click(QStringLiteral("SALIR"));
    EXPECT_FALSE(hoja->isVisible());
    // Closing ends the chooser mode.
    EXPECT_FALSE(hoja->ModoSelectorIAPendientes);
}

TEST_F(PlanillaTest, BorrarEnCualquierCasoLlegaAlMarcado) {
    abrePlanilla();
    hoja->ConfigurarSelectorIAPendientes();
    // Only processed records are loaded, so whichever one falls on row 1 must be refused. The
    // refusal is the proof that the lower-case key reached the marking code.
    muestra(QStringLiteral("SELECT ID, Estado FROM IA_Compras_CAB WHERE Estado = 'PROCESADO'"));
    g()->setRow(1);
    emit grilla()->Toolbar3Click(QStringLiteral("borrar"));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(
        dialogos->calls()[0].text.startsWith(QStringLiteral("El registro seleccionado ya fue procesado")));
}

TEST_F(PlanillaTest, UnaSolaPlanillaPorProceso) {
    // The sheet made by Mostrar is reached through a static call and is not held by the fixture.
    // Deleting it in a destructor covers the early return of a failed ASSERT too, so no later test
    // finds an instance already there.
    struct Cierra {
        ~Cierra() {
            if (auto* p = frmPlanillaDatos::Existente()) delete p;
        }
    } cierra;
    frmPlanillaDatos::Mostrar(anfitrion);
    frmPlanillaDatos* primera = frmPlanillaDatos::Existente();
    ASSERT_NE(primera, nullptr);
    EXPECT_TRUE(primera->isVisible());
    EXPECT_EQ(primera->windowTitle(), "Planilla de pagos - General");
    // The title serves as a marker: if the second Mostrar loaded the sheet again, it would write
    // "Planilla de pagos - General" over it.
    primera->setWindowTitle(QStringLiteral("sin recargar"));
    frmPlanillaDatos::Mostrar(anfitrion);
    EXPECT_EQ(frmPlanillaDatos::Existente(), primera);
    EXPECT_EQ(primera->windowTitle(), "sin recargar");
}

namespace {

// The view's prompt, answered as the clerk would: the user typed, the rest as offered.
struct PromptGuion : datagrid::filtros::PromptParametros {
    // Returning true accepts the prompt. The criteria are changed in place through the reference,
    // which is how the typed user gets back to the grid; the others keep the value offered.
    bool PedirParametros(const QString& vista, datagrid::filtros::DefinicionVista& definicion) override {
        vistas << vista;
        // Copied before the loop writes the user in. Taken afterwards, the copy would hold
        // "cajero" and the check that USUARIO was offered empty would fail.
        ofrecidos = definicion.Criterios;
        for (auto& c : definicion.Criterios)
            if (c.Campo.compare(QLatin1String("USUARIO"), Qt::CaseInsensitive) == 0) c.Valor = usuario;
        return true;
    }
    QString usuario;
    QStringList vistas;
    std::vector<datagrid::filtros::Criterio> ofrecidos;
};

} // namespace

// Goes from General to a saved view and back, then to the view with a prompt and back. The week
// subtotals must return each time, so the grouping of one view may not remain in the next.
TEST_F(PlanillaTest, VistasAplicadasYVueltaAGeneral) {
    abrePlanilla();
    EXPECT_EQ(grilla()->PageSize(), 2000);
    auto prompt = std::make_shared<PromptGuion>();
    prompt->usuario = QStringLiteral("cajero");
    grilla()->setPromptParametros(prompt);
    const QRegularExpression semana(QStringLiteral("^Total \\d{4}-\\d{2}-S\\d$"));
    auto semanas = [&] {
        int n = 0;
        for (int f = 1; f < g()->Rows(); ++f)
            for (int c = 0; c < g()->Cols(); ++c)
                if (semana.match(g()->TextMatrix(f, c).trimmed()).hasMatch()) {
                    ++n;
                    break;
                }
        return n;
    };
    // Follows the clerk's order: choose in the list, let the list's handler run, then press the
    // filter button that applies the view. The handlers are called directly. A failed ASSERT here
    // leaves the lambda, not the whole test.
    auto elige = [&](const QString& vista) {
        const int i = grilla()->cboVista->findText(vista);
        ASSERT_GE(i, 0) << vista.toStdString();
        grilla()->cboVista->setCurrentIndex(i);
        grilla()->cboVista_Click();
        grilla()->CmdProcesaFiltro_Click();
    };
    ASSERT_GE(semanas(), 3);
    elige(QStringLiteral("Vencen este mes"));
    elige(QStringLiteral("General"));
    EXPECT_GE(semanas(), 3);

    elige(QStringLiteral("Pagos realizados"));
    EXPECT_EQ(hoja->windowTitle(), "Planilla de pagos - Pagos realizados");
    // Exactly one entry: neither "Vencen este mes" nor "General", both applied before this, asked
    // for parameters.
    ASSERT_EQ(prompt->vistas, QStringList{"Pagos realizados"});
    // The two criteria are those saved as the @F items of the view: the third piece of each
    // arrives as Valor, so MES_ACTUAL for the date and nothing for the user.
    ASSERT_EQ(prompt->ofrecidos.size(), 2u);
    EXPECT_EQ(prompt->ofrecidos[0].Campo, "FechaHora_Grabacion");
    EXPECT_EQ(prompt->ofrecidos[0].Valor, "MES_ACTUAL");
    EXPECT_EQ(prompt->ofrecidos[1].Campo, "USUARIO");
    EXPECT_TRUE(prompt->ofrecidos[1].Valor.isEmpty());
    QStringList numeros;
    // Data rows only: the grand total closes the list.
    for (int f = 1; f < g()->Rows(); ++f) {
        const QString id = g()->TextMatrix(f, col(QStringLiteral("IDCOMPROBANTE"))).trimmed();
        if (id.isEmpty()) continue;
        EXPECT_EQ(g()->TextMatrix(f, col(QStringLiteral("USUARIO"))).trimmed(), "cajero");
        numeros << id;
    }
    // Sorted so that the check is about which vouchers are listed, not about their order on the
    // page.
    numeros.sort();
    EXPECT_EQ(numeros, (QStringList{"000900000902X", "000900000903X"}));

    elige(QStringLiteral("General"));
    EXPECT_GE(semanas(), 3);
    EXPECT_EQ(hoja->windowTitle(), "Planilla de pagos - General");
    // The text after << is evaluated only when the check fails, so front() is reached only with a
    // call in the list.
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
}

// The number '0001' belongs to four of the five rows, so it cannot tell them apart when a page
// ends between them. Type, account and number together can.
TEST_F(PlanillaTest, LasPaginasVanPorLaClaveEnteraDelComprobante) {
    abrePlanilla();
    // Five vouchers; one number repeats across suppliers and types.
    ejecuta(QStringLiteral("CREATE TABLE T_CINCO (TC varchar(4), CUENTA varchar(15), IDCOMPROBANTE "
                           "varchar(13), IMPORTE decimal(18,2))"));
    ejecuta(QStringLiteral("INSERT INTO T_CINCO VALUES ('FC', 'P1', '0001', 1), ('FC', 'P2', '0001', 2), "
                           "('NC', 'P1', '0001', 3), ('FC', 'P1', '0002', 4), ('FC', 'P3', '0001', 5)"));
    // The SQL Server page texts, run here by the adapter.
    grilla()->DialectoForzado = datagrid::Dialecto::SqlServer;
    // Page size, dialect and query are all set before InicializarConsulta, which loads the first
    // page from them. Five rows at two per page give pages of 2, 2 and 1.
    grilla()->setPageSize(2);
    grilla()->setSql(QStringLiteral("SELECT * FROM T_CINCO"));
    grilla()->InicializarConsulta();
    ASSERT_EQ(grilla()->UltimaPagina(), 3);
    QStringList vistos;
    for (int pagina = 1; pagina <= 3; ++pagina) {
        // The first page is already on the grid, so the step forward starts with the second.
        if (pagina > 1) grilla()->cmdSiguiente_Click();
        for (int f = 1; f < g()->Rows(); ++f)
            if (!g()->TextMatrix(f, col(QStringLiteral("TC"))).trimmed().isEmpty())
                vistos << g()->TextMatrix(f, col(QStringLiteral("TC"))).trimmed() + u'/' +
                              g()->TextMatrix(f, col(QStringLiteral("CUENTA"))).trimmed() + u'/' +
                              g()->TextMatrix(f, col(QStringLiteral("IDCOMPROBANTE"))).trimmed();
    }
    // Sorting drops the page order from the comparison but keeps repeats: a row shown twice or
    // lost still makes the lists differ.
    vistos.sort();
    EXPECT_EQ(vistos, (QStringList{"FC/P1/0001", "FC/P1/0002", "FC/P2/0001", "FC/P3/0001", "NC/P1/0001"}));
}

// Checks each subtotal against the data rows above it instead of against fixed figures, so the
// test holds whatever amounts the demo data has. The subtotal carries a row count in IDCOMPROBANTE
// and a sum in IMPORTE: rows of 10, 20 and 5 must close with "3" and 35.
TEST_F(PlanillaTest, TotalesDeUnaVistaGuardadaPorSuGrupoYSuFuncion) {
    abrePlanilla();
    const int i = grilla()->cboVista->findText(QStringLiteral("Vencen este mes"));
    ASSERT_GE(i, 0);
    grilla()->cboVista->setCurrentIndex(i);
    grilla()->CmdProcesaFiltro_Click();
    ASSERT_EQ(grilla()->VistaSeleccionada(), QStringLiteral("Vencen este mes"));
    // The positions are looked up after the view is applied, so they are those of the grid about
    // to be walked.
    const int cuenta = col(QStringLiteral("CUENTA")), id = col(QStringLiteral("IDCOMPROBANTE")),
              importe = col(QStringLiteral("IMPORTE"));
    ASSERT_TRUE(cuenta >= 1 && id >= 1 && importe >= 1);
    ExtFunciones& fx = gFunciones();
    // Walk the page: data rows add to their account; each subtotal closes one account, once.
    QStringList cerradas;
    QString abierta;
    int filas = 0;
    platform::Currency suma;
    int totalesGenerales = 0;
    for (int f = 1; f < g()->Rows(); ++f) {
        const QString c = g()->TextMatrix(f, cuenta).trimmed();
        if (c.startsWith(QStringLiteral("Total "))) {
            const QString clave = c.mid(6);
            EXPECT_EQ(clave, abierta) << "fila " << f;
            EXPECT_FALSE(cerradas.contains(clave)) << clave.toStdString() << " cerrada dos veces";
            cerradas << clave;
            EXPECT_EQ(g()->TextMatrix(f, id).trimmed(), QString::number(filas)) << clave.toStdString();
            // Compared as amounts, so the thousands and decimal marks of the displayed text play
            // no part.
            EXPECT_EQ(fx.TextoANumero(g()->TextMatrix(f, importe).trimmed()), suma) << clave.toStdString();
            // An empty name means that no account is open. The next data row relies on it: it may
            // start a new account only if the former one has had its subtotal.
            abierta.clear();
            continue;
        }
        // This test has to come after the one for subtotals, which have text in both columns and
        // are recognised by their label alone.
        if (g()->TextMatrix(f, id).trimmed().isEmpty() || c.isEmpty()) {
            // The grand row at the foot, after every subtotal.
            ++totalesGenerales;
            EXPECT_TRUE(abierta.isEmpty());
            continue;
        }
        if (c != abierta) {
            EXPECT_TRUE(abierta.isEmpty()) << "cuenta " << abierta.toStdString() << " sin subtotal";
            abierta = c;
            filas = 0;
            suma = platform::Currency();
        }
        ++filas;
        suma = suma + fx.TextoANumero(g()->TextMatrix(f, importe).trimmed());
    }
    // The last account needs its subtotal as well; no later change of account would reveal that it
    // was missing.
    EXPECT_TRUE(abierta.isEmpty());
    // With a single account the change from one group to the next would never be exercised.
    EXPECT_GE(cerradas.size(), 2);
    EXPECT_LE(totalesGenerales, 1);
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->texts().front().toStdString();
}

// The General view's balance is an amount: shown with two decimals and thousands, exported to
// Excel as a number in the amount format (it used to come out as a bare integer, "18150").
TEST_F(PlanillaTest, ElImporteDeLaVistaGeneralEsUnImporte) {
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    // The export would otherwise hand the workbook to a real program. install returns the launcher
    // it replaces, and that one is put back as soon as the export is done.
    const auto anterior = platform::Launcher::install(lanzador);
    abrePlanilla();
    ASSERT_EQ(grilla()->VistaSeleccionada(), QStringLiteral("General"));
    const int f = fila(QStringLiteral("IDCOMPROBANTE"), QStringLiteral("000300000123A"));
    ASSERT_GT(f, 0);
    EXPECT_EQ(g()->TextMatrix(f, col(QStringLiteral("IMPORTE"))).trimmed(), QStringLiteral("18.150,00"));

    grilla()->Toolbar1_ButtonClick(QStringLiteral("Excel"));
    platform::Launcher::install(anterior);
    ASSERT_FALSE(grilla()->UltimoLibroExcel().isEmpty());
    QProcess p;
    // The workbook is read by a separate script, outside the code that wrote it. It prints JSON
    // whose "celdas" object is keyed by cell reference, each cell with its type, value and format.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LEER_LIBRO_PY), grilla()->UltimoLibroExcel()});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QJsonObject celdas = QJsonDocument::fromJson(p.readAllStandardOutput())
                                   .object()[QStringLiteral("celdas")]
                                   .toObject();
    // The column headed IMPORTE, the row of that voucher.
    QString columna, filaLibro;
    for (auto it = celdas.begin(); it != celdas.end(); ++it) {
        const QString v = it.value().toObject()[QStringLiteral("valor")].toString();
        const QString ref = it.key();
        // Splits a reference at its first digit: "AB12" gives column "AB" and row "12". Heading
        // and voucher are found in the same pass, in whichever order they come, and joining the
        // two parts gives the cell of the amount.
        const qsizetype d = ref.indexOf(QRegularExpression(QStringLiteral("\\d")));
        if (v == QLatin1String("IMPORTE")) columna = ref.left(d);
        if (v == QLatin1String("000300000123A")) filaLibro = ref.mid(d);
    }
    ASSERT_FALSE(columna.isEmpty());
    ASSERT_FALSE(filaLibro.isEmpty());
    const QJsonObject importe = celdas[columna + filaLibro].toObject();
    // The grid shows "18.150,00", but the cell must hold the plain number 18150 and leave the
    // decimals and thousands to its format. A cell holding the displayed text would not come out
    // as a number here.
    EXPECT_EQ(importe[QStringLiteral("tipo")].toString().toStdString(), "int");
    EXPECT_EQ(importe[QStringLiteral("valor")].toString().toStdString(), "18150");
    EXPECT_EQ(importe[QStringLiteral("formato")].toString().toStdString(), "#,##0.00");
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().size();
}

// With no program for workbooks the clerk is told where it stayed, over the data sheet: a box
// owned by the main window would bring that window over the sheet.
// Every message the sheet raises while it is the active window opens over it, whatever road
// raised it; once the clerk is back on the payment window, its messages are its own again.
TEST_F(PlanillaTest, MensajesDeLaPlanillaActivaSobreLaPlanilla) {
    // The parent window is static and outlives the test, while the window set below is a local.
    // Resetting it in a destructor also covers the early returns of the ASSERTs.
    struct Deshace {
        ~Deshace() { platform::DialogService::setParentWindow(nullptr); }
    } deshace;
    QWidget principal;
    principal.resize(300, 200);
    principal.show();
    platform::DialogService::setParentWindow(&principal);
    abrePlanilla();
    hoja->activateWindow();
    // Activation is asynchronous, and the owner of a message depends on which window is active, so
    // the test waits before going on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(hoja.get()));
    const std::vector<std::pair<const char*, std::function<void()>>> caminos = {
        {"vista inexistente",
         [&] {
             eligeVista(QStringLiteral("No existe"));
             QTest::mouseClick(grilla()->CmdProcesaFiltro, Qt::LeftButton);
         }},
        {"configurar sin ser administrador",
         [&] {
             // The administrator flag is shared through gDB, so it is lowered just for this click
             // and raised again at once.
             gDB().gEsAdmin = false;
             eligeVista(QStringLiteral("CONFIGURAR VISTA"));
             QTest::mouseClick(grilla()->CmdProcesaFiltro, Qt::LeftButton);
             gDB().gEsAdmin = true;
         }},
    };
    for (const auto& [nombre, camino] : caminos) {
        dialogos->clear();
        camino();
        ASSERT_EQ(dialogos->calls().size(), 1u) << nombre;
        EXPECT_EQ(dialogos->calls()[0].parent, hoja.get()) << nombre;
    }
    // The payment window taking a voucher speaks over itself; the sheet, still active, keeps the rest.
    const int datos = fila(QStringLiteral("IDCOMPROBANTE"), QStringLiteral("000300000131A"));
    ASSERT_GT(datos, 0);
    eligeVista(QStringLiteral("General"));
    g()->setRow(datos);
    grilla()->MSFlexGrid1_DblClick();
    ASSERT_EQ(anfitrion->duenosDialogos.size(), 1);
    // The host saw the payment window as owner during its call although the sheet was active, and
    // the check below finds the sheet as owner again: the change lasts only for that call.
    EXPECT_EQ(anfitrion->duenosDialogos[0], &principal);
    EXPECT_EQ(platform::DialogService::parentWindow(), hoja.get());
    principal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
    EXPECT_EQ(platform::DialogService::parentWindow(), &principal);
    hoja->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(hoja.get()));
    // Hiding the active sheet must give the ownership back too; otherwise later messages would
    // belong to a window no longer on screen.
    hoja->hide();
    EXPECT_EQ(platform::DialogService::parentWindow(), &principal);
}

TEST_F(PlanillaTest, ExcelSinProgramaAvisaSobreLaPlanilla) {
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    // Makes the launcher report that no program started, which is the condition for the warning
    // under test.
    lanzador->result.started = false;
    // Launcher, exporter and parent window are all static state. The new launcher is installed
    // while this object is being initialised, so the old one is already stored for the destructor
    // whichever way the test ends.
    struct Deshace {
        std::shared_ptr<platform::Launcher> anterior;
        ~Deshace() {
            platform::DialogService::setParentWindow(nullptr);
            BxDbGridCFiltros::setExportadorExcel({});
            platform::Launcher::install(anterior);
        }
    } deshace{platform::Launcher::install(lanzador)};
    // Passes the grid's export on to the real exporter, turning the bool into -1 or 0. The image
    // argument is dropped and a null pointer goes in its place.
    BxDbGridCFiltros::setExportadorExcel([](QString& sql, bool mostrar, const QString& titulo,
                                            const QString& subtitulo, const QString& archivo, QImage*,
                                            int16_t valor, const QString& camposSuma) {
        ModExportarExcel::ExportarExcelPorRS(sql, mostrar ? -1 : 0, titulo, subtitulo, archivo, nullptr,
                                             valor, camposSuma);
    });
    QWidget principal;
    platform::DialogService::setParentWindow(&principal);
    abrePlanilla();
    const std::vector<std::pair<const char*, std::function<void()>>> caminos = {
        {"imagen", [&] { QTest::mouseClick(grilla()->Image1[8], Qt::LeftButton); }},
        {"barra", [&] { grilla()->Toolbar1_ButtonClick(QStringLiteral("Excel")); }},
    };
    for (const auto& [nombre, clic] : caminos) {
        dialogos->clear();
        clic();
        ASSERT_EQ(dialogos->calls().size(), 1u) << nombre;
        EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("No se encontro un programa"))) << nombre;
        EXPECT_EQ(dialogos->calls()[0].parent, hoja.get()) << nombre;
        // The sheet owns the message only while it is raised; afterwards the main window must be
        // the owner again, or the second road would start from a changed state.
        EXPECT_EQ(platform::DialogService::parentWindow(), &principal) << nombre;
    }
}

// Many vouchers share a due date: every page holds the rows of one total order whichever way it
// is read (the pages past the middle are read from the end), and no row shows twice or is lost.
TEST_F(PlanillaTest, CadaPaginaTieneSuLugarLeidaDesdeCualquierLado) {
    // The view that the General list reads is replaced by one over this table, so it has to be
    // done before the sheet opens.
    ejecuta(QStringLiteral("CREATE TABLE DIEZ_MIL (IDCOMPROBANTE varchar(13), VENCIMIENTO datetime, TC varchar(4), "
                           "CUENTA varchar(15), NOMBRE varchar(40), FECHA datetime, IMPORTE decimal(18,2));"
                           "DROP VIEW CO_CPTES_IMPAGOS_2026;"
                           "CREATE VIEW CO_CPTES_IMPAGOS_2026 AS SELECT * FROM DIEZ_MIL"));
    // Four due dates; a number repeats across types and suppliers.
    static const char* const tipos[] = {"FC", "NC", "ND"};
    for (int lote = 0; lote < 10; ++lote) {
        QStringList filas;
        // Three consecutive rows share a number and differ in type: 3, 4 and 5 all get
        // A000000000001, with FC, NC and ND. 7919 has no factor in common with 10000, so each row
        // gets its own account. Row 4, for example, is NC, due 2026-01-10, account P01676 (4 *
        // 7919 = 31676), amount 5.
        for (int i = lote * 1000; i < (lote + 1) * 1000; ++i)
            filas << QStringLiteral("('A%1', '2026-0%2-10', '%3', 'P%4', 'Proveedor', '2026-01-01', %5)")
                         .arg(i / 3, 12, 10, QLatin1Char('0'))
                         .arg(1 + i % 4)
                         .arg(QLatin1String(tipos[i % 3]))
                         .arg((i * 7919) % 10000, 5, 10, QLatin1Char('0'))
                         .arg(1 + i % 50);
        ejecuta(QStringLiteral("INSERT INTO DIEZ_MIL VALUES ") + filas.join(u','));
    }
    // The one order the pages must follow: due date, then the voucher's whole key.
    QStringList esperadas;
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT VENCIMIENTO, TC, CUENTA, IDCOMPROBANTE FROM DIEZ_MIL"), gDB().gCnn);
        std::vector<QStringList> filas;
        for (; !rs.Eof(); rs.MoveNext())
            filas.push_back({rs.Fields(0).Value().toString(), rs.Fields(1).Value().toString(),
                             rs.Fields(2).Value().toString(), rs.Fields(3).Value().toString()});
        // Lists compare item by item, so this orders by due date, then type, account and number.
        // The dates can be compared as text because they differ only in a two-digit month.
        std::sort(filas.begin(), filas.end());
        for (const QStringList& f : filas)
            esperadas << f.mid(1).join(u'/');
        ASSERT_EQ(esperadas.size(), 10000);
        // With no repeated key the order has no ties, so each row has exactly one right place and
        // the pages can be compared row by row.
        ASSERT_EQ(QSet<QString>(esperadas.begin(), esperadas.end()).size(), 10000);
    }
    abrePlanilla();
    ASSERT_EQ(grilla()->TotalRegistros(), 10000);
    const int tam = int(grilla()->PageSize());
    const int paginas = grilla()->UltimaPagina();
    // Rounds up, so a last page that is not full still counts: at 2000 rows per page, 11999 / 2000
    // gives 5.
    ASSERT_EQ(paginas, (10000 + tam - 1) / tam);
    ASSERT_GE(paginas, 3);
    // Builds each key as type/account/number, the same form as the expected list. Rows with no
    // type, such as subtotals, are left out.
    auto pagina = [&] {
        QStringList claves;
        for (int f = 1; f < g()->Rows(); ++f)
            if (!g()->TextMatrix(f, col(QStringLiteral("TC"))).trimmed().isEmpty())
                claves << g()->TextMatrix(f, col(QStringLiteral("TC"))).trimmed() + u'/' +
                              g()->TextMatrix(f, col(QStringLiteral("CUENTA"))).trimmed() + u'/' +
                              g()->TextMatrix(f, col(QStringLiteral("IDCOMPROBANTE"))).trimmed();
        return claves;
    };
    // One slot more than there are pages, so that both can be indexed by page number from 1; slot
    // 0 stays empty.
    std::vector<QStringList> adelante(paginas + 1), atras(paginas + 1);
    for (int p = 1; p <= paginas; ++p) {
        if (p > 1) grilla()->cmdSiguiente_Click();
        adelante[p] = pagina();
    }
    grilla()->cmdUltimo_Click();
    // cmdUltimo has already loaded the last page, so the step back starts with the one before it.
    // Each page is thus reached from both directions and must hold the same rows in the same
    // order.
    for (int p = paginas; p >= 1; --p) {
        if (p < paginas) grilla()->cmdAnterior_Click();
        atras[p] = pagina();
    }
    QStringList vistas;
    for (int p = 1; p <= paginas; ++p) {
        // At 2000 rows per page, page 2 must be the 2000 keys from index 2000 on. Comparing lists,
        // not sets, also catches rows that are on the right page in the wrong order.
        EXPECT_EQ(adelante[p], esperadas.mid((p - 1) * tam, tam)) << "pagina " << p;
        EXPECT_EQ(atras[p], adelante[p]) << "pagina " << p;
        vistas += adelante[p];
    }
    EXPECT_EQ(QSet<QString>(vistas.begin(), vistas.end()).size(), 10000);
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
}
