// Saving and deleting views with their server views, and the General view.
#include "controls/datagrid/filters/guardar_vista.h"
#include "core/login_context.h"
#include "vistas_fixture.h"

#include <sqlite3.h>

using namespace datagrid::filtros;

// Exercises saving and deleting grid views against an SQLite database, where a view lives both as
// a TA_CONFIGURACION row and as a server view that can be queried. The fixture tests fill
// grilla->Filtro, mostly through visual, run ActualizarDatos, BorrarVista or CrearVistaGeneral,
// and then read back the rows, the server view and the dialogs raised. The plain test covers the
// naming and text helpers without a database. Row and server view must change together, so the
// failure cases check both halves.
class Guardar : public vistastest::ConGrilla {
protected:
    // The base set-up comes first because it provides grilla and the database. A fatal failure
    // there only leaves the base function, so it has to be tested for before grilla is used. The
    // two rows have A = 5 and A = 6, so a view filtered on A = 5 counts 1 and an unfiltered one
    // counts 2.
    void SetUp() override {
        ConGrilla::SetUp();
        if (HasFatalFailure()) return;
        grilla->Proceso = QStringLiteral("pagos_PLAN_PAGOS");
        ejecuta(QStringLiteral("INSERT INTO T_VISTA (ID, A, B) VALUES (1, 5, 'x')"));
        ejecuta(QStringLiteral("INSERT INTO T_VISTA (ID, A, B) VALUES (2, 6, 'y')"));
    }
    // Replaces the whole Filtro, so flags such as Avanzada or Favorito from an earlier call do not
    // carry over. It saves nothing; the caller can still adjust the definition before
    // ActualizarDatos.
    void visual(const QString& nombre, bool pide) {
        grilla->NombreFiltro = nombre;
        grilla->Filtro = {};
        grilla->Filtro.Tabla = QStringLiteral("T_VISTA");
        grilla->Filtro.Columnas = {QStringLiteral("ID"), QStringLiteral("A")};
        grilla->Filtro.Criterios = {{"A", "=", "5", ""}};
        grilla->Filtro.CampoOrden = QStringLiteral("ID");
        grilla->Filtro.PideFiltros = pide;
    }
    // The group repeats the Proceso given in SetUp, and the sorting makes comparisons independent
    // of the order of insertion.
    QStringList claves() {
        return columna(QStringLiteral(
            "SELECT CLAVE FROM TA_CONFIGURACION WHERE GRUPO = 'pagos_PLAN_PAGOS' ORDER BY CLAVE"));
    }
    // Returns -1 when the view cannot be queried, which the tests read as "does not exist". The
    // errors are cleared so that an expected failure does not stay on the shared connection.
    int filasVista(const QString& vista) {
        db::Recordset rs;
        if (!gDB().gCnn.tryExecute(QStringLiteral("SELECT COUNT(*) FROM ") + vista, &rs)) {
            gDB().gCnn.errors().Clear();
            return -1;
        }
        return rs.Fields(0).Value().toInt();
    }
    // Test triggers go straight to the engine (the adapter speaks T-SQL).
    static void motor(const char* sql) {
        char* msg = nullptr;
        // ASSERT_EQ requires a void function and, on failure, leaves only motor, not the calling
        // test. The message stays null on success, hence the check before it is streamed.
        ASSERT_EQ(sqlite3_exec(gDB().gCnn.sqliteHandle(), sql, nullptr, nullptr, &msg), SQLITE_OK)
            << (msg ? msg : "");
    }
    // Gives an empty string when the view is missing, so a check that some text is absent means
    // something only after filasVista has shown that the view exists.
    QString definicion(const QString& vista) {
        return columna(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(vista)).value(0);
    }
};

TEST(GuardarVista, NombresYConsultas) {
    EXPECT_EQ(NombreVistaServidor(QStringLiteral("Mi Vista"), QStringLiteral("pagos_PLAN_PAGOS")),
              QStringLiteral("VTP_pagos_PLAN_PAGOS_MiVista"));
    EXPECT_TRUE(NombreVistaValido(QStringLiteral("Mi Vista"), QStringLiteral("pagos_PLAN_PAGOS")));
    EXPECT_FALSE(NombreVistaValido(QStringLiteral("Ventas 'A'"), QStringLiteral("p")));
    // Favourites are marked with keys such as CC_FAV_B, so a view whose own name began with that
    // prefix, in either case, would look like a mark.
    EXPECT_FALSE(NombreVistaValido(QStringLiteral("fav_X"), QStringLiteral("p")));
    EXPECT_FALSE(NombreVistaValido(QStringLiteral("a]b"), QStringLiteral("p")));
    const QString proceso = QStringLiteral("pagos_PLAN_PAGOS");
    // The prefix "VTP_" (4), the process (16) and "_" (1) take 21 characters. Thus 109 letters
    // make a full name of 130, which is refused, and 107 make exactly 128, which is accepted.
    EXPECT_FALSE(NombreVistaValido(QString(130 - 21, u'x'), proceso));
    EXPECT_TRUE(NombreVistaValido(QString(128 - 21, u'x'), proceso));

    EXPECT_EQ(QuitarTop(QStringLiteral("SELECT TOP 1000 * FROM X"), 1000),
              QStringLiteral("SELECT  * FROM X"));
    // 10000 begins with 1000, so the number has to be matched whole; otherwise a stray 0 would be
    // left in the query.
    EXPECT_EQ(QuitarTop(QStringLiteral("SELECT TOP 10000 * FROM X"), 1000),
              QStringLiteral("SELECT TOP 10000 * FROM X"));
    EXPECT_EQ(QuitarTop(QStringLiteral("select top (1000) a FROM X"), 1000),
              QStringLiteral("select  a FROM X"));
    const QStringList columnas = {"Codigo", "Razon_Social", "ID"};
    for (const char* q :
         {"SELECT TOP 1000 Codigo, Razon_Social, ID FROM VT_CLIENTES with(nolock) WHERE Dada_De_Baja = 0",
          "SELECT TOP 10000 Codigo,Razon_Social , ID  FROM VT_UNA_VISTA_DE_NOMBRE_LARGO ORDER BY 1"})
        EXPECT_EQ(ColumnasDeConsulta(QString::fromUtf8(q)), columnas) << q;

    // This text differs from the one CrearValorAux writes: a blank line before the note, the user
    // on the same line, and no line break at the end.
    const QString g = TextoVistaGeneral(QStringLiteral("T"), {"a", "b"},
                                        QDateTime(QDate(2024, 3, 17), QTime(12, 0)), QStringLiteral("ADMIN"));
    EXPECT_EQ(g, QStringLiteral(
                     "@AT\r\n@Ca\r\n@Cb\r\n\r\n@IUltimo cambio:17/03/2024 12:00:00 usuario: ADMIN\r\n@Y"));
}

TEST_F(Guardar, VistaVisualConYSinPedidoDeFiltros) {
    visual(QStringLiteral("Mi Vista"), false);
    grilla->ActualizarDatos();
    EXPECT_FALSE(grilla->ErrorAlGrabar);
    EXPECT_EQ(filasVista(QStringLiteral("VTP_pagos_PLAN_PAGOS_MiVista")), 1);
    // The definition does sort by ID, but SQL Server refuses ORDER BY in a view without TOP, so
    // the order must stay out of it.
    EXPECT_FALSE(definicion(QStringLiteral("VTP_pagos_PLAN_PAGOS_MiVista"))
                     .contains(QStringLiteral("ORDER BY"), Qt::CaseInsensitive));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Grabado correctamente"));

    visual(QStringLiteral("Mi Vista"), true);
    grilla->ActualizarDatos();
    EXPECT_FALSE(grilla->ErrorAlGrabar);
    // Both rows are counted because a view that asks for its filters leaves A = 5 out of the
    // server view. The single key below shows that saving again replaced the row.
    EXPECT_EQ(filasVista(QStringLiteral("VTP_pagos_PLAN_PAGOS_MiVista")), 2);
    EXPECT_EQ(claves(), QStringList({"CC_Mi Vista"}));

    // General: its row, no server view.
    visual(QStringLiteral("General"), false);
    grilla->ActualizarDatos();
    EXPECT_EQ(claves(), QStringList({"CC_General", "CC_Mi Vista"}));
    EXPECT_EQ(filasVista(QStringLiteral("VTP_pagos_PLAN_PAGOS_General")), -1);
}

TEST_F(Guardar, NadaSeEscribeSiAlgoFalla) {
    visual(QStringLiteral("Mala"), false);
    grilla->Filtro.Avanzada = true;
    grilla->Filtro.Consulta = QStringLiteral("SELEC 1");
    grilla->ActualizarDatos();
    EXPECT_TRUE(grilla->ErrorAlGrabar);
    EXPECT_TRUE(claves().isEmpty());

    for (const char* nombre : {"Ventas 'A'", "FAV_X"}) {
        visual(QString::fromUtf8(nombre), false);
        grilla->ActualizarDatos();
        EXPECT_TRUE(grilla->ErrorAlGrabar);
        // The dialog calls accumulate over the loop, so the last one belongs to the current name.
        EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Nombre de vista no valido.")) << nombre;
    }
    gDB().gEsAdmin = false;
    visual(QStringLiteral("Cajero"), false);
    grilla->ActualizarDatos();
    EXPECT_TRUE(grilla->ErrorAlGrabar);
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Disponible solo para administradores"));
    // The flag is global and has to be restored before the next save, which would otherwise be
    // refused as well.
    gDB().gEsAdmin = true;
    EXPECT_TRUE(claves().isEmpty());

    // A failure inside the transaction keeps the previous row and server view.
    visual(QStringLiteral("Mi Vista"), false);
    grilla->ActualizarDatos();
    const QString antes =
        columna(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_Mi Vista'")).value(0);
    // The trigger fires on UPDATE, so it needs the row saved just before; a first save would only
    // insert.
    motor("CREATE TRIGGER falla BEFORE UPDATE ON TA_CONFIGURACION BEGIN SELECT RAISE(ABORT, 'sin permiso'); "
          "END");
    visual(QStringLiteral("Mi Vista"), true);
    grilla->ActualizarDatos();
    EXPECT_TRUE(grilla->ErrorAlGrabar);
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(QStringLiteral("No se pudo grabar la vista:\r\n")));
    EXPECT_EQ(
        columna(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_Mi Vista'")).value(0),
        antes);
    // A count of 2 would mean that the new, unfiltered server view had outlived the failed
    // transaction.
    EXPECT_EQ(filasVista(QStringLiteral("VTP_pagos_PLAN_PAGOS_MiVista")), 1);
}

TEST_F(Guardar, FavoritoYBorrado) {
    visual(QStringLiteral("A"), false);
    grilla->Filtro.Favorito = true;
    grilla->ActualizarDatos();
    visual(QStringLiteral("B"), false);
    grilla->Filtro.Favorito = true;
    grilla->ActualizarDatos();
    // Only one favourite exists per process: marking B removed the mark of A but kept the view A
    // itself.
    EXPECT_EQ(claves(), QStringList({"CC_A", "CC_B", "CC_FAV_B"}));

    // A failing delete removes nothing and shows the description.
    motor(
        "CREATE TRIGGER falla BEFORE DELETE ON TA_CONFIGURACION BEGIN SELECT RAISE(ABORT, 'bloqueada'); END");
    grilla->NombreFiltro = QStringLiteral("B");
    dialogos->answer(platform::mb::Yes);
    grilla->BorrarVista();
    EXPECT_TRUE(dialogos->calls().back().text.contains(QStringLiteral("bloqueada")));
    EXPECT_EQ(filasVista(QStringLiteral("VTP_pagos_PLAN_PAGOS_B")), 1);
    motor("DROP TRIGGER falla");

    grilla->NombreFiltro = QStringLiteral("B");
    dialogos->answer(platform::mb::Yes);
    grilla->BorrarVista();
    // Deleting B takes its favourite mark along with its row, and the server view goes too.
    EXPECT_EQ(claves(), QStringList({"CC_A"}));
    EXPECT_EQ(filasVista(QStringLiteral("VTP_pagos_PLAN_PAGOS_B")), -1);

    grilla->NombreFiltro = QStringLiteral("Nunca");
    dialogos->answer(platform::mb::Yes);
    grilla->BorrarVista();
    EXPECT_EQ(claves(), QStringList({"CC_A"}));
}

TEST_F(Guardar, VistaGeneralDelProceso) {
    grilla->setSql(QStringLiteral("SELECT ID, B FROM T_VISTA"));
    grilla->CrearVistaGeneral();
    const QString t =
        columna(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_GENERAL'")).value(0);
    // The time of the change varies, so only the text around it is compared.
    EXPECT_TRUE(t.startsWith(QStringLiteral("@AT_VISTA\r\n@CID\r\n@CB\r\n\r\n@IUltimo cambio:")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("\r\n@Y")));
    grilla->setSql(QStringLiteral("SELECT A FROM T_VISTA"));
    grilla->CrearVistaGeneral();
    // The second call has a different query yet the text is unchanged: an existing General row is
    // not overwritten.
    EXPECT_EQ(
        columna(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_GENERAL'")).value(0),
        t);
}
