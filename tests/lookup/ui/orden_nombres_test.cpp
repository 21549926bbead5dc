// A lookup ordered by name lists names with ñ and accents where a Spanish reader looks for them.
#include "lookup/lib_clscons3.h"
#include "lookup/ui/lib_frmcons3.h"
#include "lookup/ui/lookup_ui.h"
#include "ui_fixture.h"
#include "widgets/listview.h"

using lookupui::cuandoAparezca;

namespace {
using OrdenNombres = lookupui::UiTest;
}

// Ñ counts as a letter of its own between N and O, so Ñandú follows Nuza, and Nuñez precedes Nuza
// because ñ comes before z. An accent only breaks a tie, which puts alvarez juan just ahead of
// Álvarez Juan.
TEST_F(OrdenNombres, ALookupByNameListsSuppliersInSpanishOrder) {
    exec(QStringLiteral("INSERT INTO VT_PROVEEDORES VALUES ('1', 'Oro SA', 1, 'A'), ('2', N'Ñandú SRL', 2, 'A'), "
                        "('3', 'Nuza Hnos', 3, 'A'), ('4', N'Nuñez y Cia', 4, 'A'), ('5', N'Álvarez Juan', 5, 'A'), "
                        "('6', 'alvarez juan', 6, 'A'), ('7', 'Zapata', 7, 'A'), ('8', N'ñoquis del 29', 8, 'A')"));
    lookup::ui::registrarVentanas();
    Lib_ClsCons3& c = gConsultas();
    c.CampoDevuelto = QStringLiteral("Codigo");
    QStringList listed;
    // Armed before ConsultaSearch, which does not return until the window is closed.
    cuandoAparezca<Lib_FrmCons3>([&listed](Lib_FrmCons3* w) {
        for (int i = 1; i <= w->ListView1->ListItemsCount(); ++i)
            listed << w->ListView1->ListItems(i)->SubItems(1);
        // Accepting the first row must hand back code 6, the unaccented alvarez juan.
        w->ListView1->setSelectedItem(w->ListView1->ListItems(1));
        w->CmdAceptar_Click();
    });
    c.ConsultaSearch(QStringLiteral("SELECT Codigo, RazonSocial FROM VT_PROVEEDORES ORDER BY RazonSocial"));
    EXPECT_EQ(listed.join(u'|').toStdString(), "alvarez juan|Álvarez Juan|Nuñez y Cia|Nuza Hnos|Ñandú SRL|"
                                               "ñoquis del 29|Oro SA|Zapata");
    EXPECT_EQ(c.ValorDevuelto.toString(), QStringLiteral("6"));
    // The window factories are program-wide, so they are emptied for the tests that follow.
    lookup::setFabricaVentanaLista({});
    lookup::setFabricaVentanaArbol({});
}
