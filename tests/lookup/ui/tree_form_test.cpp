/*
 * Checks the tree lookup window against the fixture's SQLite base, in two ways. The earlier tests
 * build the window directly, set its public fields, call Form_Load and then call the event
 * handlers by hand on a window that is not shown. The last two go through the program-wide request
 * object, whose search blocks on the modal window, so a timer armed beforehand acts on it. A
 * node's key is the letter A followed by its code and the root's is A alone; node counts include
 * the root.
 */
#include "lookup/lib_clscons3.h"
#include "lookup/ui/lib_frmcons3tree.h"
#include "lookup/ui/lookup_ui.h"
#include "ui_fixture.h"
#include "widgets/treeview.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using lookupui::UiTest;

namespace {

using lookupui::cuandoAparezca;

class ArbolTest : public UiTest {
protected:
    // Builds a loaded window that is not shown and belongs to the caller. The fields are set
    // before Form_Load because the load runs the query and fills the tree from them.
    std::unique_ptr<Lib_FrmCons3Tree>
    ventana(const QString& sql, const QString& campo = QStringLiteral("Codigo"), bool casillas = false) {
        auto v = std::make_unique<Lib_FrmCons3Tree>();
        v->sql = sql;
        v->CampoDevuelto = campo;
        v->CheckBoxes = casillas;
        v->Form_Load();
        return v;
    }
    // Parent's code of each node, "A" for the root's children.
    static QString padreDe(const Lib_FrmCons3Tree& v, const QString& codigo) {
        const widgets::TreeNode* n = v.TreeV->findKey(QStringLiteral("A") + codigo);
        if (!n) return QStringLiteral("<none>");
        return n->Parent() ? n->Parent()->Key() : QString();
    }
    // Both %1 marks take the same code: 11 is stored as ('11','Centro 11').
    void centros(const QStringList& codigos) {
        for (const QString& c : codigos)
            exec(QStringLiteral("INSERT INTO TA_CCOSTO VALUES ('%1','Centro %1')").arg(c));
    }
    // QuickSearchAndTypeAhead compares the rewritten statement letter by letter, so the spacing
    // and case of this text matter there.
    const QString consultaCentros =
        QStringLiteral("select Codigo, DESCRIPCION from Ta_Ccosto ORDER BY Codigo");
};

TEST_F(ArbolTest, CodesHangUnderTheirLongestPrefix) {
    exec(QStringLiteral("CREATE TABLE ORDEN (n INT, Codigo VARCHAR(10), DESCRIPCION VARCHAR(40))"));
    // The column n keeps the rows in the order of insertion, which the codes alone would not
    // guarantee.
    int n = 0;
    for (const char* c : {"1", "10", "101", "11", "2", "40"})
        exec(QStringLiteral("INSERT INTO ORDEN VALUES (%1,'%2','x')").arg(++n).arg(QString::fromLatin1(c)));
    auto v = ventana(QStringLiteral("SELECT Codigo, DESCRIPCION FROM ORDEN ORDER BY n"));
    EXPECT_TRUE(v->conexionCompartida());
    // Six codes and the root. 101 finds 10 before 1 and hangs under A10; 40 has no 4 to hang under
    // and goes to the root.
    ASSERT_EQ(v->TreeV->NodesCount(), 7);
    EXPECT_EQ(v->TreeV->Nodes(1)->Text(), QStringLiteral("Consulta..."));
    EXPECT_EQ(v->TreeV->Nodes(2)->Text(), QStringLiteral("1 - x"));
    EXPECT_EQ(padreDe(*v, QStringLiteral("1")), QStringLiteral("A"));
    EXPECT_EQ(padreDe(*v, QStringLiteral("10")), QStringLiteral("A1"));
    EXPECT_EQ(padreDe(*v, QStringLiteral("101")), QStringLiteral("A10"));
    EXPECT_EQ(padreDe(*v, QStringLiteral("11")), QStringLiteral("A1"));
    EXPECT_EQ(padreDe(*v, QStringLiteral("2")), QStringLiteral("A"));
    EXPECT_EQ(padreDe(*v, QStringLiteral("40")), QStringLiteral("A"));

    // The same code twice: the automatic builder asks at the second.
    exec(QStringLiteral("INSERT INTO ORDEN VALUES (9,'2','otra vez')"));
    // The answer is queued before the window is built, because the question comes up during
    // Form_Load.
    dialogs->answer(platform::mb::Ignore);
    auto w = ventana(QStringLiteral("SELECT Codigo, DESCRIPCION FROM ORDEN ORDER BY n"));
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_TRUE(dialogs->calls()[0].title.contains(QStringLiteral("ArmarTreeVAutomatico")));
    // The ignored duplicate adds no node: seven rows still give six codes and the root.
    EXPECT_EQ(w->TreeV->NodesCount(), 7);

    exec(QStringLiteral("DELETE FROM ORDEN"));
    auto vacio = ventana(QStringLiteral("SELECT Codigo, DESCRIPCION FROM ORDEN"));
    // A query without rows leaves the root alone.
    EXPECT_EQ(vacio->TreeV->NodesCount(), 1);
}

// Families do not follow the plain prefix rule. 25 hangs under 2 as expected, but 30, which has no
// family 3, also lands under 2 and not under the root as 40 does in the test above.
TEST_F(ArbolTest, FamiliesHangUnderTheirRelative) {
    for (const char* f : {"1", "2", "25", "30"})
        exec(QStringLiteral("INSERT INTO V_TA_FAMILIAS VALUES ('%1','Familia %1')")
                 .arg(QString::fromLatin1(f)));
    auto v = ventana(QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"),
                     QStringLiteral("IDFAMILIA"));
    // The load replaces the statement passed in with the window's own families query.
    EXPECT_EQ(v->sql, Lib_FrmCons3Tree::consultaFamilias());
    ASSERT_EQ(v->TreeV->NodesCount(), 5);
    EXPECT_EQ(padreDe(*v, QStringLiteral("1")), QStringLiteral("A"));
    EXPECT_EQ(padreDe(*v, QStringLiteral("25")), QStringLiteral("A2"));
    EXPECT_EQ(padreDe(*v, QStringLiteral("30")), QStringLiteral("A2"));

    // A single choice looks the code up in the families view itself.
    v->TreeV->setSelectedItem(v->TreeV->findKey(QStringLiteral("A25")));
    v->CmdAceptar_Click();
    EXPECT_EQ(v->ValorDevuelto.toString(), QStringLiteral("25"));
}

TEST_F(ArbolTest, SingleChoiceFallsBackFromCostCentresToAccounts) {
    centros({QStringLiteral("1"), QStringLiteral("11")});
    exec(QStringLiteral("INSERT INTO MA_CUENTAS VALUES ('7','Caja')"));
    // The tree mixes codes from both tables: 1 and 11 are cost centres, 7 is an account, and 9 is
    // in neither.
    exec(QStringLiteral("CREATE TABLE ARBOL (Codigo VARCHAR(10), DESCRIPCION VARCHAR(40))"));
    exec(QStringLiteral("INSERT INTO ARBOL VALUES ('1','a'),('11','b'),('7','c'),('9','d')"));
    struct Caso {
        const char* clave;
        const char* esperado;
    };
    // Accepting looks the code up among the cost centres first and then among the accounts. 11 is
    // found at once, 7 at the second try, and 9 nowhere, which gives an empty value although the
    // dialog still closes as accepted.
    for (const Caso& c : {Caso{"A11", "11"}, Caso{"A7", "7"}, Caso{"A9", ""}}) {
        SCOPED_TRACE(c.clave);
        auto v = ventana(QStringLiteral("SELECT Codigo, DESCRIPCION FROM ARBOL ORDER BY Codigo"));
        v->TreeV->setSelectedItem(v->TreeV->findKey(QString::fromLatin1(c.clave)));
        v->CmdAceptar_Click();
        EXPECT_EQ(v->ValorDevuelto.toString(), QString::fromLatin1(c.esperado));
        EXPECT_EQ(v->result(), QDialog::Accepted);
    }
    // With the description as the returned field the lookup by code yields nothing: the value
    // stays invalid, not just empty, and the list has no entries.
    auto otro =
        ventana(QStringLiteral("SELECT Codigo, DESCRIPCION FROM ARBOL"), QStringLiteral("Descripcion"));
    otro->TreeV->setSelectedItem(otro->TreeV->findKey(QStringLiteral("A1")));
    otro->CmdAceptar_Click();
    EXPECT_FALSE(otro->ValorDevuelto.isValid());
    EXPECT_TRUE(otro->Valores->isEmpty());
}

TEST_F(ArbolTest, TicksReachEveryLevelAndTheRootAddsNothing) {
    QStringList codigos;
    QString codigo;
    // Each code extends the last one, 1, 12, 123 up to 12345678, so the tree is one chain eight
    // levels deep.
    for (int nivel = 1; nivel <= 8; ++nivel)
        codigos << (codigo += QString::number(nivel));
    centros(codigos);
    auto v = ventana(consultaCentros, QStringLiteral("CODIGO"), true);
    ASSERT_EQ(v->TreeV->NodesCount(), 9);
    // codigos[6] is 1234567, the seventh code and so the parent of the eighth.
    EXPECT_EQ(padreDe(*v, codigos.last()), QStringLiteral("A") + codigos[6]);
    widgets::TreeNode* raiz = v->TreeV->Nodes(1);
    raiz->setChecked(true);
    // The handler is called by hand after setting the tick; it carries the root's state down to
    // all nine nodes.
    v->TreeV_NodeCheck(raiz);
    for (int i = 1; i <= 9; ++i)
        EXPECT_TRUE(v->TreeV->Nodes(i)->Checked()) << i;
    widgets::TreeNode* tercero = v->TreeV->findKey(QStringLiteral("A123"));
    tercero->setChecked(false);
    // Clearing 123 clears the branch below it as well, so 1 and 12 are the codes left to collect.
    v->TreeV_NodeCheck(tercero);
    v->CmdAceptar_Click();
    EXPECT_EQ(*v->Valores, (QVariantList{QStringLiteral("1"), QStringLiteral("12")}));
    // With check boxes the result travels in Valores, and the single value stays unset.
    EXPECT_FALSE(v->ValorDevuelto.isValid());
}

TEST_F(ArbolTest, QuickSearchAndTypeAhead) {
    exec(QStringLiteral(
        "INSERT INTO TA_CCOSTO VALUES ('1','Ventas'),('11','Ventas mayoristas'),('2','Compras'),"
        "('3','Costos O''Neil')"));
    auto v = ventana(consultaCentros);
    v->CmbSearch->setEditText(QStringLiteral("c"));
    EXPECT_EQ(v->TreeV->SelectedItem()->Key(), QStringLiteral("A")); // "Consulta..." comes first
    v->CmbSearch->setEditText(QStringLiteral("comp"));
    // The typed text is matched against the description as well as the code: comp finds "2 -
    // Compras" and 11 finds the node of that code.
    EXPECT_EQ(v->TreeV->SelectedItem()->Key(), QStringLiteral("A2"));
    v->CmbSearch->setEditText(QStringLiteral("11"));
    EXPECT_EQ(v->TreeV->SelectedItem()->Key(), QStringLiteral("A11"));

    v->CmbSearch->setEditText(QStringLiteral("ven"));
    // The handler takes the key code from a variable, which is set again before each press so that
    // a call does not depend on what the last one left in it.
    int tecla = 116;
    v->CmbSearch_KeyDown(tecla);
    // The filter goes in ahead of ORDER BY. It leaves Ventas and Ventas mayoristas, three nodes
    // with the root, and the search box is emptied.
    EXPECT_EQ(
        v->sql,
        QStringLiteral(
            "select Codigo, DESCRIPCION from Ta_Ccosto  where Descripcion like '%ven%' ORDER BY Codigo"));
    EXPECT_EQ(v->TreeV->NodesCount(), 3);
    EXPECT_TRUE(v->CmbSearch->currentText().isEmpty());
    v->CmbSearch->setEditText(QStringLiteral("may"));
    tecla = 116;
    v->CmbSearch_KeyDown(tecla);
    // A second search narrows the first with "and": of the two remaining rows only Ventas
    // mayoristas contains may, so the tree keeps two nodes.
    EXPECT_TRUE(v->sql.endsWith(QStringLiteral(" and Descripcion like '%may%' ORDER BY Codigo")));
    EXPECT_EQ(v->TreeV->NodesCount(), 2);

    auto w = ventana(consultaCentros);
    w->CmbSearch->setEditText(QStringLiteral("o'n"));
    tecla = 116;
    w->CmbSearch_KeyDown(tecla);
    EXPECT_EQ(w->TreeV->NodesCount(), 2); // the apostrophe is a letter, not the end of the text
}

TEST_F(ArbolTest, SharedConnectionStaysOpenAndAClosedOneIsOpenedAnew) {
    centros({QStringLiteral("1"), QStringLiteral("2")});
    {
        auto v = ventana(consultaCentros);
        EXPECT_TRUE(v->conexionCompartida());
    }
    // Unloading a window that borrowed the program's connection must not close it.
    EXPECT_EQ(gDB().gCnn.State(), db::adStateOpen);

    // From here on the program's connection is closed, so the window has to open one of its own
    // from gConnString. ventana() does not set that field, hence the window built by hand.
    gDB().gCnn.Close();
    auto v = std::make_unique<Lib_FrmCons3Tree>();
    v->gConnString = gDB().gConnString;
    v->sql = consultaCentros;
    v->CampoDevuelto = QStringLiteral("Codigo");
    v->Form_Load();
    EXPECT_FALSE(v->conexionCompartida());
    ASSERT_NE(v->baseDatos(), nullptr);
    EXPECT_EQ(v->baseDatos()->gCnn.State(), db::adStateOpen);
    EXPECT_EQ(v->TreeV->NodesCount(), 3);
    EXPECT_TRUE(dialogs->calls().empty());
    v.reset();
    // The window's own connection did not bring the program's one back to life.
    EXPECT_NE(gDB().gCnn.State(), db::adStateOpen);
}

TEST_F(ArbolTest, CancelHandsBackNothingThroughTheRequest) {
    centros({QStringLiteral("1")});
    lookup::ui::registrarVentanas();
    Lib_ClsCons3& c = gConsultas();
    c.CampoDevuelto = QStringLiteral("Codigo");
    cuandoAparezca<Lib_FrmCons3Tree>([](Lib_FrmCons3Tree* w) {
        EXPECT_EQ(w->TreeV->NodesCount(), 2);
        w->CmdCancelar_Click();
    });
    // The last argument asks for the tree window in place of the list.
    c.ConsultaSearch(consultaCentros, nullptr, {}, {}, {}, {}, true);
    EXPECT_EQ(c.ValorDevuelto.toString(), QString());
    // After a cancel the list of values is absent altogether, not merely empty.
    EXPECT_FALSE(c.Valores.has_value());

    // The returned field is given anew for each request.
    c.CampoDevuelto = QStringLiteral("Codigo");
    cuandoAparezca<Lib_FrmCons3Tree>([](Lib_FrmCons3Tree* w) {
        w->TreeV->setSelectedItem(w->TreeV->findKey(QStringLiteral("A1")));
        w->CmdAceptar_Click();
    });
    c.ConsultaSearch(consultaCentros, nullptr, {}, {}, {}, {}, true);
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("1"));
    lookup::setFabricaVentanaLista({});
    lookup::setFabricaVentanaArbol({});
}

// The window takes the keys from the start: typed words, a blank among them, select a node and
// Enter chooses it; the first arrow takes the tree from the search box, the next ones move its
// selection. No key ever reaches a button.
TEST_F(ArbolTest, TheKeysGoToTheSearchBoxAndTheTree) {
    exec(QStringLiteral("INSERT INTO TA_CCOSTO VALUES ('1','Ventas'),('11','Ventas mayoristas'),('2','Compras'),"
                        "('3','Costos')"));
    lookup::ui::registrarVentanas();
    Lib_ClsCons3& c = gConsultas();
    const struct {
        const char* caso;
        std::function<void(Lib_FrmCons3Tree*)> teclas;
        const char* elegido;
    } casos[] = {
        {"typed", [](Lib_FrmCons3Tree* w) { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ventas m")); },
         "11"},
        {"arrows",
         [](Lib_FrmCons3Tree* w) {
             // The first Down only hands the focus to the tree; the two after it move the
             // selection, which ends on A2.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
             EXPECT_EQ(QApplication::focusWidget(), w->TreeV);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
         },
         "2"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        c.CampoDevuelto = QStringLiteral("Codigo");
        QString visto;
        cuandoAparezca<Lib_FrmCons3Tree>([&](Lib_FrmCons3Tree* w) {
            // Keys go to whichever widget has the focus, so nothing is typed until the window is
            // active. If that fails, visto stays empty and the expectation below reports it.
            if (QTest::qWaitForWindowActive(w)) {
                // The editable combo may give the focus to its inner line edit, so both count as
                // the search box.
                EXPECT_TRUE(QApplication::focusWidget() == w->CmbSearch || QApplication::focusWidget() == w->CmbSearch->lineEdit());
                caso.teclas(w);
                // Read before Enter, which closes the window.
                if (w->TreeV->SelectedItem()) visto = w->TreeV->SelectedItem()->Key();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            // If Enter did not close the window, cancelling ends the modal loop, and the test
            // fails where it would otherwise hang.
            if (w->isVisible()) w->CmdCancelar_Click();
        });
        c.ConsultaSearch(consultaCentros, nullptr, {}, {}, {}, {}, true);
        EXPECT_EQ(visto, QStringLiteral("A") + QLatin1String(caso.elegido));
        EXPECT_EQ(c.ValorDevuelto.toString(), QLatin1String(caso.elegido));
    }
    lookup::setFabricaVentanaLista({});
    lookup::setFabricaVentanaArbol({});
}

} // namespace
