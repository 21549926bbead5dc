// The criteria editor: operators by field type, relative periods, rows and distinct values.
#include "dialogo_fixture.h"
#include "ext/ext_sistema.h"

#include <tuple>

using namespace dialogotest;

namespace {

// The tests work on an initialised dialog with no view chosen. The helpers set a combo and then
// call its click handler, so operators and values are refilled in the order they are when a user
// fills in the editor.
class Criterios : public ConDialogo {
protected:
    void SetUp() override {
        ConDialogo::SetUp();
        if (HasFatalFailure()) return;
        dlg->InicializaFiltro();
    }
    // Chooses a field by its exact name. One that is not listed is appended and chosen, which lets
    // a test use an alias, another table's column or a name in lower case.
    void campo(const QString& c) {
        dlg->cboField->setCurrentIndex(dlg->cboField->findText(c));
        if (dlg->cboField->currentText() != c) {
            dlg->cboField->addItem(c);
            dlg->cboField->setCurrentIndex(dlg->cboField->count() - 1);
        }
        dlg->cboField_Click();
    }
    // The operator is found by the symbol kept in its item data, such as >=, and not by the label
    // shown.
    void operador(const QString& simbolo) {
        dlg->cboOperator->setCurrentIndex(dlg->cboOperator->findData(simbolo));
        dlg->cboOperator_Click();
    }
    // The order matters: the field refills the operators, and the operator resets the values, so
    // the value is written last. The final argument picks the connector, false for Y and true for
    // O.
    void agregar(const QString& c, const QString& op, const QString& valor, bool o = false) {
        campo(c);
        operador(op);
        dlg->cboValue->setEditText(valor);
        dlg->optyo[o ? 1 : 0]->setChecked(true);
        dlg->CmdAgregar_Click();
    }
};

// Seven operators for ordinary fields and an eighth, the relative period, for date columns. The
// type is looked up in the grid's table: FECHA gets eight with T_VISTA and seven with no table, so
// the name alone does not decide. Case is ignored, and an alias that is no column gets seven.
TEST_F(Criterios, OperadoresSegunElCampo) {
    struct Caso {
        const char* tabla;
        const char* campo;
        int cantidad;
    } casos[] = {
        {"T_VISTA", "FECHA", 8}, {"T_VISTA", "fecha_alta", 8},
        {"T_VISTA", "B", 7},     {"T_VISTA", "IMPORTE", 7},
        {"", "FECHA", 7},        {"T_VISTA", "ALIAS_DE_LA_GRILLA", 7},
    };
    for (const Caso& c : casos) {
        grilla->Tabla = QString::fromLatin1(c.tabla);
        campo(QString::fromLatin1(c.campo));
        EXPECT_EQ(dlg->cboOperator->count(), c.cantidad) << c.tabla << " " << c.campo;
        EXPECT_EQ(dlg->cboOperator->currentText(), QStringLiteral("Igual a")) << c.campo;
        if (c.cantidad == 8) {
            // The additional entry goes last, so the seven base operators keep their positions.
            EXPECT_EQ(dlg->cboOperator->itemText(7), QStringLiteral("En periodo relativo"));
            EXPECT_EQ(dlg->cboOperator->itemData(7).toString(), QStringLiteral("RELATIVO"));
        }
    }
}

// The host's operator filling appends the seven base entries and widens the field list through
// the utility class's window message, as every such widening goes.
TEST_F(Criterios, CargarOperadoresAgregaYEnsanchaPorMensaje) {
    std::vector<std::tuple<QObject*, int, long, long>> mensajes;
    // The handler refers to a local list, so it is removed below, before that list goes out of
    // scope.
    ExtSistema::EstableceManejadorMensajes([&](QObject* v, int m, long p1, long p2) {
        mensajes.emplace_back(v, m, p1, p2);
        return p1;
    });
    dlg->cboOperator->clear();
    dlg->cboOperator->addItem(QStringLiteral("previo"));
    dlg->CargarOperadores();
    ExtSistema::EstableceManejadorMensajes({});
    EXPECT_EQ(dlg->cboOperator->count(), 8); // not emptied first
    // The earlier entry stays current, and 1 + 7 makes the eight counted above.
    EXPECT_EQ(dlg->cboOperator->currentIndex(), 0);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(std::get<0>(mensajes[0]), dlg->cboField);
    EXPECT_EQ(std::get<1>(mensajes[0]), ExtSistema::MensajeAnchoLista);
    EXPECT_EQ(std::get<2>(mensajes[0]), 300);
    EXPECT_EQ(std::get<3>(mensajes[0]), 0);
}

TEST_F(Criterios, RelativoOfreceLosTokensOrdenados) {
    campo(QStringLiteral("FECHA"));
    operador(QStringLiteral("RELATIVO"));
    // The order is that of text, not of numbers: ULTIMOS_30_DIAS comes before ULTIMOS_7_DIAS
    // because 3 sorts before 7.
    EXPECT_EQ(textos(dlg->cboValue), QStringList({"ANO_ACTUAL", "ANO_ANTERIOR", "AYER", "HOY", "MES_ACTUAL",
                                                  "MES_ANTERIOR", "SEMANA_ACTUAL", "SEMANA_ANTERIOR",
                                                  "ULTIMOS_30_DIAS", "ULTIMOS_7_DIAS", "ULTIMOS_90_DIAS"}));
    EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("ANO_ACTUAL"));
    operador(QStringLiteral(">"));
    // Leaving the relative operator empties the list and the text, so a token cannot stay behind
    // as the value of an ordinary comparison.
    EXPECT_EQ(dlg->cboValue->count(), 0);
    EXPECT_TRUE(dlg->cboValue->currentText().isEmpty());
}

TEST_F(Criterios, AgregarModificarYBorrar) {
    agregar(QStringLiteral("IMPORTE"), QStringLiteral(">="), QStringLiteral("100"), true);
    agregar(QStringLiteral("B"), QStringLiteral("="), QStringLiteral(""));
    agregar(QStringLiteral("CUENTA"), QStringLiteral("="), QStringLiteral("todos"));
    // The blanks around the token are trimmed when the row is added.
    agregar(QStringLiteral("FECHA"), QStringLiteral("RELATIVO"), QStringLiteral(" MES_ACTUAL "));
    ASSERT_EQ(dlg->wndReportControl->ListItemsCount(), 4);
    EXPECT_EQ(fila(dlg->wndReportControl->ListItems(1)), QStringList({"IMPORTE", ">=", "100", "O"}));
    // "Todos" is never stored, unless the criterion is relative.
    EXPECT_EQ(fila(dlg->wndReportControl->ListItems(2)), QStringList({"B", "=", "", "Y"}));
    EXPECT_EQ(fila(dlg->wndReportControl->ListItems(3)), QStringList({"CUENTA", "=", "", "Y"}));
    EXPECT_EQ(fila(dlg->wndReportControl->ListItems(4)),
              QStringList({"FECHA", "RELATIVO", "MES_ACTUAL", "Y"}));
    // The grid's definition follows the list.
    ASSERT_EQ(grilla->Filtro.Criterios.size(), 4u);
    // The connector belongs to the row it was added with and is kept there as a letter, Y or O.
    EXPECT_EQ(grilla->Filtro.Criterios[0].Conector, QStringLiteral("O"));

    // A blank value shows "Todos" and goes back blank.
    widgets::ListItem* b = dlg->wndReportControl->ListItems(2);
    // Clicking loads the row into the editors, while Modificar writes to the selected row, so both
    // are set here. The rows below are only shown and need just the click.
    dlg->wndReportControl->setSelectedItem(b);
    dlg->wndReportControl_ItemClick(b);
    EXPECT_EQ(dlg->cboField->currentText(), QStringLiteral("B"));
    EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("Todos"));
    EXPECT_TRUE(dlg->optyo[0]->isChecked());
    dlg->CmdModificaFiltro_Click();
    EXPECT_EQ(fila(b), QStringList({"B", "=", "", "Y"}));

    // A relative row shows its token among the tokens.
    widgets::ListItem* f = dlg->wndReportControl->ListItems(4);
    dlg->wndReportControl_ItemClick(f);
    EXPECT_EQ(dlg->cboOperator->currentData().toString(), QStringLiteral("RELATIVO"));
    EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("MES_ACTUAL"));
    // The whole set of eleven tokens is offered again, not only the one stored in the row.
    EXPECT_EQ(dlg->cboValue->count(), 11);
    // "O" in the row selects "&O".
    dlg->wndReportControl_ItemClick(dlg->wndReportControl->ListItems(1));
    EXPECT_TRUE(dlg->optyo[1]->isChecked());
    EXPECT_EQ(dlg->cboOperator->currentText(), QStringLiteral("Es mayor o igual a"));

    // With nothing selected, Modificar and Borrar do nothing.
    dlg->wndReportControl->clearSelection();
    // Qt keeps the selection and the current item apart, so both are cleared to leave nothing
    // chosen.
    dlg->wndReportControl->setCurrentItem(nullptr);
    dlg->CmdModificaFiltro_Click();
    dlg->CmdBorraCriterio_Click();
    EXPECT_EQ(dlg->wndReportControl->ListItemsCount(), 4);
    EXPECT_EQ(fila(dlg->wndReportControl->ListItems(1)), QStringList({"IMPORTE", ">=", "100", "O"}));

    dlg->wndReportControl->setSelectedItem(dlg->wndReportControl->ListItems(1));
    dlg->CmdBorraCriterio_Click();
    EXPECT_EQ(dlg->wndReportControl->ListItemsCount(), 3);
    // The rows after the deleted one move up: B was second and is now first.
    EXPECT_EQ(dlg->wndReportControl->ListItems(1)->Text(), QStringLiteral("B"));

    // The last row loses its connector before SQL is built.
    dlg->RepCtrl_VerUltimo();
    // Three rows are left and the third has no row after it to join, so its Y is cleared. The
    // second still joins the third and keeps its own.
    EXPECT_TRUE(dlg->wndReportControl->ListItems(3)->SubItems(3).isEmpty());
    EXPECT_EQ(dlg->wndReportControl->ListItems(2)->SubItems(3), QStringLiteral("Y"));
}

TEST_F(Criterios, ListaDePosiblesValores) {
    // Index -1 means no field is chosen. The command answers with a message and leaves the values
    // empty.
    dlg->cboField->setCurrentIndex(-1);
    dlg->cmdGetValues_Click();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("Seleccione primero el campo del cual desea listar valores."));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Atencion"));
    EXPECT_EQ(dlg->cboValue->count(), 0);

    // Pressing twice lists each value once, sorted as text.
    campo(QStringLiteral("B"));
    dlg->cmdGetValues_Click();
    dlg->cmdGetValues_Click();
    EXPECT_EQ(textos(dlg->cboValue), QStringList({"x", "y"}));
    EXPECT_EQ(dlg->cboValue->currentText(), QStringLiteral("x"));

    ejecuta(QStringLiteral("CREATE TABLE T_LOGICO (ID int, ACTIVO bit)"));
    // The data has a repeated 1 and a NULL: the repeated value is listed once and the NULL is left
    // out.
    ejecuta(QStringLiteral("INSERT INTO T_LOGICO VALUES (1, 1), (2, 0), (3, NULL), (4, 1)"));
    grilla->Tabla = QStringLiteral("T_LOGICO");
    campo(QStringLiteral("ACTIVO"));
    dlg->cmdGetValues_Click();
    EXPECT_EQ(textos(dlg->cboValue), QStringList({"0", "1"}));

    // A name that is neither a column nor an alias of the grid's query lists nothing.
    campo(QStringLiteral("NO_EXISTE; DROP TABLE T_LOGICO"));
    dlg->cmdGetValues_Click();
    EXPECT_EQ(dlg->cboValue->count(), 0);
    EXPECT_TRUE(dlg->cboValue->currentText().isEmpty());
    // The four rows are still there, so no part of the name was run as a statement.
    EXPECT_EQ(columna(QStringLiteral("SELECT COUNT(*) FROM T_LOGICO")), QStringList({"4"}));
}

// The value list is in the order of text, the one the engine sorts the column by: accents and
// ñ in their place, case left out, ASCII punctuation by its code.
TEST_F(Criterios, ValoresEnElOrdenDelTexto) {
    ejecuta(QStringLiteral("CREATE TABLE T_NOMBRES (ID int, NOMBRE varchar(40))"));
    ejecuta(QStringLiteral("INSERT INTO T_NOMBRES VALUES (1, 'Zorro'), (2, 'Ñandú'), (3, 'abeja'), "
                           "(4, 'Nube'), (5, 'Álvarez')"));
    grilla->Tabla = QStringLiteral("T_NOMBRES");
    campo(QStringLiteral("NOMBRE"));
    dlg->cmdGetValues_Click();
    // By character code Zorro would come before abeja, and Álvarez and Ñandú would go last. Here Á
    // sorts with A, and Ñ comes after N.
    EXPECT_EQ(textos(dlg->cboValue), QStringList({"abeja", "Álvarez", "Nube", "Ñandú", "Zorro"}));

    // The table is reused with new rows. The field is still chosen, so asking for the values again
    // is enough to replace the old ones.
    ejecuta(QStringLiteral("DELETE FROM T_NOMBRES"));
    ejecuta(QStringLiteral("INSERT INTO T_NOMBRES VALUES (1, 'A_B'), (2, 'a2'), (3, 'A-B'), (4, 'ab')"));
    dlg->cmdGetValues_Click();
    const QStringList motor = columna(QStringLiteral("SELECT NOMBRE FROM T_NOMBRES ORDER BY NOMBRE"));
    // All four start with the same letter once case is ignored, so the second character decides: -
    // is 45, 2 is 50, _ is 95 and b is 98. Folding to upper case would turn b into 66 and put ab
    // before A_B.
    EXPECT_EQ(motor, QStringList({"A-B", "a2", "A_B", "ab"}));
    // The list is compared with the engine's own ORDER BY, so both must sort alike.
    EXPECT_EQ(textos(dlg->cboValue), motor);
}

} // namespace
