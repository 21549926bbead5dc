// The grid control on SQLite: properties, count and pages, navigation and sort, loading, painting.
#include "clases_archivo.h"
#include "grilla_fixture.h"
#include "traza_sql.h"

#include "core/modglobal_format.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <algorithm>
#include <csignal>
#include <map>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <functional>
#include <tuple>
#include <unistd.h>

using datagrid::Dialecto;

// ---------------------------------------------------------------- properties

TEST_F(GrillaTest, PropiedadesColocacionLecturaYGuardado) {
    QStringList cambios;
    QObject::connect(grilla, &BxDbGridCFiltros::propertyChanged, grilla,
                     [&](const QString& n) { cambios << n; });
    grilla->InitProperties();
    EXPECT_EQ(grilla->PageSize(), 4000);
    EXPECT_EQ(grilla->Find(), 2);
    grilla->setSql(QStringLiteral("SELECT * FROM PROV"));
    EXPECT_EQ(grilla->sql().toStdString(), "SELECT * FROM PROV ");
    EXPECT_TRUE(cambios.contains(QStringLiteral("SQL")));

    datagrid::PropertyBag vacia;
    grilla->ReadProperties(vacia);
    EXPECT_EQ(grilla->PageSize(), 5);
    EXPECT_EQ(grilla->PrimaryKey().toStdString(), "ID");
    EXPECT_TRUE(grilla->AnchoColFijo());
    EXPECT_EQ(grilla->textoMenuBuscar(2).toStdString(), "\u2713 Buscar en todas las Páginas");
    EXPECT_EQ(grilla->textoMenuBuscar(1).toStdString(), "Buscar en Página Actual");
    EXPECT_EQ(grilla->textoMenuOrden(1).toStdString(), "\u2713 Ordemaniento Individual");
    grilla->setFind(1);
    EXPECT_EQ(grilla->textoMenuBuscar(1).toStdString(), "\u2713 Buscar en Página Actual");
    EXPECT_EQ(grilla->textoMenuBuscar(2).toStdString(), "Buscar en todas las Páginas");

    datagrid::PropertyBag guardada;
    grilla->setAccionVisible(false);
    grilla->setOcultarOrdenar(true);
    grilla->WriteProperties(guardada);
    EXPECT_FALSE(guardada.contains(QStringLiteral("Order")));
    EXPECT_FALSE(guardada.contains(QStringLiteral("AlignCommandBar")));
    EXPECT_FALSE(guardada.contains(QStringLiteral("NuevoVisible")));
    EXPECT_TRUE(guardada.contains(QStringLiteral("Find")));
    EXPECT_TRUE(guardada.contains(QStringLiteral("PageSize")));
    EXPECT_EQ(guardada.ReadProperty(QStringLiteral("AccionVisible")).toBool(), false);

    BxDbGridCFiltros otra;
    otra.ReadProperties(guardada);
    EXPECT_FALSE(otra.AccionVisible());
    EXPECT_TRUE(otra.OcultarOrdenar());
    EXPECT_EQ(otra.Find(), 1);
    // A stored False leaves the button as it is until the property is read.
    datagrid::PropertyBag nuevo;
    nuevo.WriteProperty(QStringLiteral("NuevoVisible"), false);
    otra.ReadProperties(nuevo);
    EXPECT_FALSE(otra.Image1[0]->isHidden());
    EXPECT_FALSE(otra.NuevoVisible());
    EXPECT_TRUE(otra.Image1[0]->isHidden());
}

TEST_F(GrillaTest, TeclasTragadas) {
    for (int tecla : {114, 120, 27}) {
        int k = tecla;
        grilla->PreviewKeyDown(k);
        EXPECT_EQ(k, 0) << tecla;
    }
    int otra = 65;
    grilla->PreviewKeyDown(otra);
    EXPECT_EQ(otra, 65);
    grilla->frmFiltro->show();
    int esc = 27;
    grilla->PreviewKeyDown(esc);
    EXPECT_TRUE(grilla->frmFiltro->isHidden());
}

// ---------------------------------------------------------------- count and pages

TEST_F(GrillaTest, ConteoYPaginas) {
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY Nombre"));
    EXPECT_EQ(grilla->TotalRegistros(), 120);
    EXPECT_EQ(grilla->UltimaPagina(), 3);
    ASSERT_EQ(grilla->cboPagSelect->count(), 3);
    EXPECT_EQ(grilla->cboPagSelect->itemText(2).toStdString(), "3");
    EXPECT_EQ(grilla->lblPaginas->text().toStdString(), "Página 1 de 3");
    EXPECT_EQ(grilla->SqlConteo().toStdString(), "SELECT * FROM PROV ORDER BY Nombre  ");
    EXPECT_EQ(cargas, 1);
    EXPECT_EQ(g()->Rows(), 51);
    EXPECT_EQ(grilla->Pbar->value(), 0);
    EXPECT_TRUE(grilla->CmdCancel->isHidden());

    grilla->consulta().PaginaActual = 5;
    grilla->consulta().TotalRegistros = 0;
    grilla->CargarPaginas();
    EXPECT_EQ(grilla->PaginaActual(), 3);
    EXPECT_EQ(grilla->lblPaginas->text().toStdString(), "Página 3 de 3");
    EXPECT_EQ(g()->Rows(), 21);
}

TEST_F(GrillaTest, SinFilasUnaPagina) {
    abre(QStringLiteral("SELECT * FROM PROV WHERE ID < 0"));
    EXPECT_EQ(grilla->TotalRegistros(), 0);
    ASSERT_EQ(grilla->cboPagSelect->count(), 1);
    EXPECT_EQ(grilla->cboPagSelect->itemText(0).toStdString(), "1");
    EXPECT_EQ(grilla->lblPaginas->text().toStdString(), "Página 1 de 1");
    // Headers and one blank row.
    EXPECT_EQ(g()->Rows(), 2);
    EXPECT_GE(col(QStringLiteral("Nombre")), 1);
    EXPECT_EQ(g()->TextMatrix(1, col(QStringLiteral("Nombre"))).toStdString(), "");
    EXPECT_EQ(g()->TextMatrix(1, 0).toStdString(), "1");
    EXPECT_EQ(grilla->LblTotalReg->text().toStdString(), "Total Reg: 1");
}

TEST_F(GrillaTest, CancelarNoCuenta) {
    abre(QStringLiteral("SELECT * FROM PROV"));
    const int antes = cargas;
    grilla->CmdCancel_Click();
    grilla->consulta().TotalRegistros = 0;
    grilla->CargarPaginas();
    EXPECT_EQ(grilla->TotalRegistros(), 0);
    EXPECT_EQ(cargas, antes);
    EXPECT_FALSE(grilla->CmdCancel->isHidden());
}

TEST_F(GrillaTest, ConteoDeTextoQueNoSeEnvuelve) {
    // A nameless column cannot stand in a derived table on SQL Server; here the text is counted by
    // opening it when the wrapped count is refused.
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV WHERE ID <= 30 ORDER BY ID"), 10);
    EXPECT_EQ(grilla->TotalRegistros(), 30);
    EXPECT_EQ(grilla->UltimaPagina(), 3);
}

// ---------------------------------------------------------------- navigation and sort

TEST_F(GrillaTest, BotonesDePagina) {
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    const int inicial = cargas;
    grilla->cmdPrimero_Click();
    grilla->cmdAnterior_Click();
    EXPECT_EQ(cargas, inicial);
    grilla->cmdSiguiente_Click();
    EXPECT_EQ(grilla->PaginaActual(), 2);
    EXPECT_EQ(columna(QStringLiteral("ID")).first().toStdString(), "51");
    EXPECT_EQ(g()->TextMatrix(1, 0).toStdString(), "51");
    grilla->cmdUltimo_Click();
    EXPECT_EQ(grilla->PaginaActual(), 3);
    EXPECT_EQ(g()->Rows(), 21);
    const int alFinal = cargas;
    grilla->cmdSiguiente_Click();
    grilla->cmdUltimo_Click();
    EXPECT_EQ(cargas, alFinal);
    grilla->cmdAnterior_Click();
    EXPECT_EQ(grilla->PaginaActual(), 2);
    grilla->cmdPrimero_Click();
    EXPECT_EQ(grilla->PaginaActual(), 1);
    EXPECT_EQ(paginasOidas.back(), 1);
}

TEST_F(GrillaTest, TamanoDePaginaConEnter) {
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    struct {
        const char* texto;
        long tamano;
        const char* mensaje;
    } casos[] = {
        {"0", 1, "El tamaño de la página en registos no puede ser menor a 1 por página."},
        {"2500", 2000, "El tamaño de la página en registros no puede superar los 2000 por página."},
        {"", 1, "El tamaño de la página en registos no puede ser menor a 1 por página."},
        {"12abc", 12, nullptr},
    };
    for (const auto& c : casos) {
        dialogos->clear();
        grilla->CboRegistros->setEditText(QString::fromUtf8(c.texto));
        grilla->CboRegistros_KeyDown(13);
        EXPECT_EQ(grilla->PageSize(), c.tamano) << c.texto;
        if (c.mensaje) {
            ASSERT_EQ(dialogos->calls().size(), 1u) << c.texto;
            EXPECT_EQ(dialogos->calls()[0].text.toStdString(), c.mensaje);
            EXPECT_EQ(dialogos->calls()[0].title.toStdString(), "Aviso al Usuario");
        } else {
            EXPECT_TRUE(dialogos->calls().empty());
        }
    }
    EXPECT_EQ(grilla->UltimaPagina(), 10);
    EXPECT_EQ(g()->Rows(), 13);
}

TEST_F(GrillaTest, CambioDeTamanoConservaLaCuenta) {
    // 1500 rows, 300 per page, page 3; 1000 per page gives 2 of 2.
    QString lote = QStringLiteral("BEGIN TRANSACTION;");
    for (int i = 1000; i < 2380; ++i)
        lote += QStringLiteral("INSERT INTO PROV (ID, Codigo, Nombre, Activo) VALUES (%1, 'X', 'Extra', 1);")
                    .arg(i);
    lote += QStringLiteral("COMMIT TRANSACTION;");
    gDB().gCnn.Execute(lote);
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"), 300);
    ASSERT_EQ(grilla->TotalRegistros(), 1500);
    grilla->cmdSiguiente_Click();
    grilla->cmdSiguiente_Click();
    ASSERT_EQ(grilla->PaginaActual(), 3);
    grilla->CboRegistros->setCurrentIndex(grilla->CboRegistros->findText(QStringLiteral("1000")));
    grilla->CboRegistros_Click();
    EXPECT_EQ(grilla->PaginaActual(), 2);
    EXPECT_EQ(grilla->lblPaginas->text().toStdString(), "Página 2 de 2");
    EXPECT_EQ(g()->Rows(), 501);
    EXPECT_EQ(g()->TextMatrix(1, 0).toStdString(), "1001");
}

TEST_F(GrillaTest, OrdenNaturalYPorCabecera) {
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY Nombre DESC"));
    EXPECT_EQ(grilla->OrderBy().toStdString(), " ORDER BY Nombre DESC  ");
    EXPECT_EQ(columna(QStringLiteral("Nombre")).first().toStdString(), "Proveedor 120");
    EXPECT_EQ(grilla->PanelTexto(1).toStdString(), " Orden:  ORDER BY Nombre DESC  ");

    abre(QStringLiteral("SELECT * FROM PROV"));
    EXPECT_TRUE(grilla->OrderBy().isEmpty());

    // Sort by Codigo descending, then move to another column and change page: the order stays.
    g()->setCol(col(QStringLiteral("Codigo")));
    grilla->ImgOrdenDesc_Click();
    EXPECT_EQ(grilla->OrderBy().toStdString(), " Order by [Codigo] Desc ");
    EXPECT_EQ(columna(QStringLiteral("Codigo")).first().toStdString(), "P0120");
    const int c = col(QStringLiteral("Codigo"));
    EXPECT_EQ(g()->cellBackColor(0, c), QColor(238, 214, 238));
    g()->setCol(col(QStringLiteral("Nombre")));
    grilla->cmdSiguiente_Click();
    EXPECT_EQ(grilla->OrderBy().toStdString(), " Order by [Codigo] Desc ");
    EXPECT_EQ(columna(QStringLiteral("Codigo")).first().toStdString(), "P0070");

    g()->setCol(col(QStringLiteral("FechaAlta")));
    grilla->ImgOrdenAsc_Click();
    EXPECT_EQ(grilla->OrderBy().toStdString(), " Order by CONVERT(datetime, [FechaAlta], 103) Asc ");
    EXPECT_EQ(g()->cellBackColor(0, col(QStringLiteral("FechaAlta"))), QColor(217, 246, 210));
    grilla->ImgOrdenN_Click();
    EXPECT_TRUE(grilla->OrderBy().isEmpty());
}

// Every page of 120 rows ordered by a column with ties shows each row exactly once, with the
// embedded engine's text and with the SQL Server text through the adapter.
TEST_F(GrillaTest, RecorridoConEmpatesSinRepetir) {
    std::map<int, QStringList> orden;
    for (auto dialecto : {Dialecto::Sqlite, Dialecto::SqlServer}) {
        grilla->DialectoForzado = dialecto;
        abre(QStringLiteral("SELECT * FROM PROV ORDER BY Grupo"), 25);
        ASSERT_EQ(grilla->UltimaPagina(), 5);
        QSet<QString> vistos;
        int filas = 0;
        for (int p = 1; p <= 5; ++p) {
            if (p > 1) grilla->cmdSiguiente_Click();
            ASSERT_EQ(grilla->PaginaActual(), p);
            for (const QString& id : columna(QStringLiteral("ID"))) {
                vistos.insert(id);
                orden[int(dialecto)] << id;
                ++filas;
            }
        }
        EXPECT_EQ(filas, 120);
        EXPECT_EQ(vistos.size(), 120);
        EXPECT_EQ(grilla->UltimaConsultaPagina().contains(QStringLiteral("LIMIT")),
                  dialecto == Dialecto::Sqlite);
    }
    // Both texts give the same rows in the same order.
    EXPECT_EQ(orden[int(Dialecto::Sqlite)], orden[int(Dialecto::SqlServer)]);
}

// Walking the pages back from the last one shows the rows of the whole query in its order, each
// once: pages past the middle are read from the end of the list and turned (ties, descending
// terms, nulls, a filter, a date column and a header sort).
TEST_F(GrillaTest, PaginasDelFinalEnElOrdenDeLaConsulta) {
    gDB().gCnn.Execute(QStringLiteral("UPDATE PROV SET Grupo = NULL WHERE ID % 10 = 0"));
    const struct {
        const char* sql;
        const char* esperado;             // the same rows in the same order, read whole
        const char* encabezado = nullptr; // sorted by the header's image (Asc, then Desc)
        bool desc = false;
    } casos[] = {
        {"SELECT * FROM PROV ORDER BY Grupo", "SELECT ID FROM PROV ORDER BY Grupo, ID"},
        {"SELECT * FROM PROV ORDER BY Grupo DESC, Nombre",
         "SELECT ID FROM PROV ORDER BY Grupo DESC, Nombre, ID"},
        {"SELECT * FROM PROV WHERE Activo = 1 ORDER BY Nombre",
         "SELECT ID FROM PROV WHERE Activo = 1 ORDER BY Nombre, ID"},
        {"SELECT * FROM PROV ORDER BY FechaAlta DESC", "SELECT ID FROM PROV ORDER BY FechaAlta DESC, ID"},
        {"SELECT * FROM PROV", "SELECT ID FROM PROV ORDER BY FechaAlta, ID", "FechaAlta"},
        {"SELECT * FROM PROV", "SELECT ID FROM PROV ORDER BY Saldo DESC, ID", "Saldo", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        QStringList esperado;
        db::Recordset rs;
        gDB().AbrirRecordset(QString::fromUtf8(c.esperado), rs);
        for (; !rs.Eof(); rs.MoveNext())
            esperado << rs.Fields(0).Value().toString();
        gDB().CierraRecordset(rs);
        abre(QString::fromUtf8(c.sql), 7);
        if (c.encabezado) {
            g()->setCol(col(QString::fromUtf8(c.encabezado)));
            c.desc ? grilla->ImgOrdenDesc_Click() : grilla->ImgOrdenAsc_Click();
        }
        ASSERT_EQ(grilla->UltimaPagina(), (esperado.size() + 6) / 7);
        grilla->cmdUltimo_Click();
        EXPECT_TRUE(grilla->UltimaConsultaPagina().contains(QStringLiteral(" DESC"), Qt::CaseInsensitive))
            << grilla->UltimaConsultaPagina().toStdString();
        QStringList vistos;
        for (int p = grilla->UltimaPagina(); p >= 1; --p) {
            if (p < grilla->UltimaPagina()) grilla->cmdAnterior_Click();
            ASSERT_EQ(grilla->PaginaActual(), p);
            vistos = columna(QStringLiteral("ID")) + vistos;
        }
        EXPECT_EQ(vistos, esperado);
    }
}

TEST_F(GrillaTest, ClavesRepetidasConVariasColumnas) {
    gDB().gCnn.Execute(QStringLiteral(
        "CREATE TABLE PEND (TC varchar(4), CUENTA varchar(10), IDCOMPROBANTE int, Importe decimal(18,2));"));
    QString lote = QStringLiteral("BEGIN TRANSACTION;");
    for (int i = 0; i < 60; ++i)
        lote += QStringLiteral("INSERT INTO PEND VALUES ('%1', 'C%2', %3, %4);")
                    .arg(i % 2 ? QStringLiteral("FC") : QStringLiteral("NC"))
                    .arg(i / 20)
                    .arg(i % 20)
                    .arg(i);
    lote += QStringLiteral("COMMIT TRANSACTION;");
    gDB().gCnn.Execute(lote);
    for (auto dialecto : {Dialecto::SqlServer, Dialecto::Sqlite}) {
        grilla->DialectoForzado = dialecto;
        grilla->setClavesFila(QStringLiteral("TC,CUENTA,IDCOMPROBANTE"));
        grilla->setPrimaryKey(QStringLiteral("IDCOMPROBANTE"));
        grilla->setPageSize(7);
        grilla->setSql(QStringLiteral("SELECT * FROM PEND"));
        grilla->InicializarConsulta();
        QMultiHash<QString, int> vistos;
        for (int p = 1; p <= grilla->UltimaPagina(); ++p) {
            if (p > 1) grilla->cmdSiguiente_Click();
            const int ci = col(QStringLiteral("Importe"));
            for (int f = 1; f < g()->Rows(); ++f)
                vistos.insert(g()->TextMatrix(f, ci), p);
        }
        // IDCOMPROBANTE repeats three times and TC thirty: every row once all the same.
        EXPECT_EQ(vistos.size(), 60);
        EXPECT_EQ(QSet<QString>(vistos.keyBegin(), vistos.keyEnd()).size(), 60);
    }
}

// ---------------------------------------------------------------- loading

TEST_F(GrillaTest, JoinSePaginaComoCualquierConsulta) {
    // A join, a GROUP BY and a WITH: each read a page at a time, counted whole, in its own order.
    const struct {
        const char* sql;
        const char* primero;
        const char* ultimo;
    } casos[] = {
        {"SELECT P.ID, P.Nombre FROM PROV P inner join PROV Q on Q.ID = P.ID WHERE P.ID <= 70 ORDER BY P.ID DESC",
         "70", "1"},
        {"SELECT ID, COUNT(*) AS Veces FROM PROV WHERE ID <= 70 group by ID ORDER BY ID DESC", "70", "1"},
        {"WITH Altos AS (SELECT ID, Nombre FROM PROV WHERE ID <= 70) SELECT ID, Nombre FROM Altos ORDER BY ID",
         "1", "70"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        abre(QString::fromUtf8(c.sql));
        EXPECT_EQ(grilla->TotalRegistros(), 70);
        EXPECT_EQ(grilla->UltimaPagina(), 2);
        ASSERT_EQ(g()->Rows(), 51);
        EXPECT_EQ(columna(QStringLiteral("ID")).value(0), QString::fromUtf8(c.primero));
        EXPECT_TRUE(grilla->UltimaConsultaPagina().contains(QStringLiteral("LIMIT 50 OFFSET 0")))
            << grilla->UltimaConsultaPagina().toStdString();
        grilla->cmdSiguiente_Click();
        ASSERT_EQ(g()->Rows(), 21);
        EXPECT_EQ(columna(QStringLiteral("ID")).value(19), QString::fromUtf8(c.ultimo));
    }
    // A join or GROUP BY offers no header sort and keeps the query's own columns.
    abre(QString::fromUtf8(casos[0].sql));
    EXPECT_TRUE(grilla->OcultarOrdenar());
    EXPECT_TRUE(grilla->ImgOrdenAsc->isHidden());
    EXPECT_FALSE(grilla->Columnas());
}

TEST_F(GrillaTest, ColumnaInvalidaReintentaConLaConsulta) {
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    // A list naming a column the source lacks: the page query fails with 207, then the host's
    // text is opened once, as it stands. The rows come: nothing to tell the clerk.
    grilla->setCamposSel(QStringLiteral("[ID], NoExiste"));
    grilla->cmdSiguiente_Click();
    EXPECT_EQ(grilla->UltimaConsultaPagina().toStdString(), grilla->sql().toStdString());
    EXPECT_EQ(g()->Rows(), 121);
    EXPECT_EQ(grilla->CamposSel().toStdString(), "[ID]| NoExiste");
    EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
}

TEST_F(GrillaTest, TextoEnviadoConservaLiteralesYNombres) {
    gDB().gCnn.Execute(QStringLiteral(
        "CREATE TABLE COMP (ID int, IDCOMPROBANTE int, Detalle varchar(20)); INSERT INTO COMP VALUES (1, 10, "
        "'A|B'); INSERT INTO COMP VALUES (2, 20, 'C')"));
    abre(QStringLiteral("SELECT * FROM COMP WHERE Detalle <> 'A|B|C'"));
    grilla->setCamposSel(QStringLiteral("[ID], [IDCOMPROBANTE], [Detalle]"));
    grilla->cmdSiguiente_Click(); // one page: nothing
    grilla->ImgOrdenN_Click();
    const QString enviada = grilla->UltimaConsultaPagina();
    EXPECT_TRUE(enviada.contains(QStringLiteral("SELECT  [ID], [IDCOMPROBANTE], [Detalle] FROM COMP")))
        << enviada.toStdString();
    EXPECT_TRUE(enviada.contains(QStringLiteral("'A|B|C'"))) << enviada.toStdString();
    EXPECT_EQ(grilla->CamposSel().toStdString(), "[ID]| [IDCOMPROBANTE]| [Detalle]");
    EXPECT_EQ(columna(QStringLiteral("Detalle")).join(u',').toStdString(), "A|B,C");
}

TEST_F(GrillaTest, ResultadoVacioLimpiaBusqueda) {
    abre(QStringLiteral("SELECT * FROM PROV"));
    grilla->setFiltroBusqueda(QStringLiteral("Nombre = 'nadie'"));
    grilla->ImgOrdenN_Click();
    EXPECT_TRUE(grilla->FiltroBusqueda().isEmpty());
    EXPECT_EQ(grilla->TotalRegistros(), 0);
    EXPECT_EQ(g()->Rows(), 2);
    EXPECT_GE(col(QStringLiteral("Saldo")), 1);
}

TEST_F(GrillaTest, CargarPaginaUnaVezDespuesDelFormato) {
    QString saldoAlAvisar;
    QObject::connect(grilla, &BxDbGridCFiltros::CargarPagina, grilla,
                     [&](int&) { saldoAlAvisar = g()->TextMatrix(1, col(QStringLiteral("Saldo"))); });
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    EXPECT_EQ(cargas, 1);
    EXPECT_EQ(saldoAlAvisar.toStdString(), "100,50");
    EXPECT_EQ(grilla->Pbar->value(), 0);
}

TEST_F(GrillaTest, ClicDePaginaDuranteUnaCarga) {
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    // While page 2 loads, the clerk moves to page 3: one whole page 3 is shown.
    bool unaVez = true;
    QObject::connect(grilla, &BxDbGridCFiltros::CargarPagina, grilla, [&](int&) {});
    const int antes = cargas;
    QMetaObject::Connection c =
        QObject::connect(grilla->Pbar, &QProgressBar::valueChanged, grilla, [&](int v) {
            if (v == 50 && unaVez) {
                unaVez = false;
                grilla->cmdSiguiente_Click();
            }
        });
    grilla->cmdSiguiente_Click();
    QObject::disconnect(c);
    EXPECT_EQ(grilla->PaginaActual(), 3);
    EXPECT_EQ(cargas - antes, 1);
    EXPECT_EQ(g()->Rows(), 21);
    EXPECT_EQ(columna(QStringLiteral("ID")).first().toStdString(), "101");
}

// ---------------------------------------------------------------- painting

TEST_F(GrillaTest, PintadoNumerosColoresYAnchos) {
    grilla->pColorIntercalado = true;
    abre(QStringLiteral("SELECT ID, Nombre, Saldo FROM PROV WHERE ID <= 5 ORDER BY ID"));
    const QColor cara = grilla->palette().color(QPalette::Button);
    for (int f = 1; f <= 5; ++f) {
        EXPECT_EQ(g()->cellBackColor(f, 1) == cara, f % 2 == 0) << f;
        const auto* estilo = g()->gridModel()->style(f, 0);
        EXPECT_TRUE(!estilo || !estilo->back.isValid()) << f;
    }
    EXPECT_EQ(grilla->LblTotalReg->text().toStdString(), "Total Reg: 5");

    grilla->consulta().PaginaActual = 3;
    grilla->consulta().PageSize = 1000;
    grilla->PintarGrilla();
    EXPECT_EQ(g()->TextMatrix(1, 0).toStdString(), "2001");

    // Widths: 20 characters is 600 narrower than 20 X, 19 is 500 wider than 19 X.
    g()->setTextMatrix(1, 2, QString(20, u'a'));
    g()->setTextMatrix(2, 3, QString(19, u'b'));
    grilla->AjustarAnchoColumnas();
    const QFontMetrics fm(g()->font());
    const int ancho20 = fm.horizontalAdvance(QString(20, u'X')) * 15 - 600;
    const int ancho19 = fm.horizontalAdvance(QString(19, u'X')) * 15 + 500;
    EXPECT_NEAR(g()->ColWidth(2), ancho20, 15);
    EXPECT_NEAR(g()->ColWidth(3), ancho19, 15);
}

TEST_F(GrillaTest, FormatoDeNumerosYTexto) {
    struct {
        int decimales;
        const char* esperado;
    } casos[] = {{0, "100,50"}, {-1, "100,50"}, {3, "100,500"}, {2, "100,50"}};
    for (const auto& c : casos) {
        grilla->gDecimales = c.decimales;
        abre(QStringLiteral("SELECT ID, Nombre, Saldo FROM PROV WHERE ID <= 12 ORDER BY ID"));
        EXPECT_EQ(columna(QStringLiteral("Saldo")).first().toStdString(), c.esperado) << c.decimales;
        EXPECT_EQ(columna(QStringLiteral("Saldo")).at(11).toStdString(),
                  c.decimales == 3 ? "1.200,500" : "1.200,50");
    }
    EXPECT_EQ(g()->ColAlignment(col(QStringLiteral("Saldo"))), widgets::flexAlign::RightCenter);
    EXPECT_EQ(columna(QStringLiteral("Nombre")).first().toStdString(), "Proveedor 001");
    // A legend in a numeric column keeps its text.
    g()->setTextMatrix(1, col(QStringLiteral("Saldo")), QStringLiteral("Total"));
    grilla->FormatearColumnasNumericas();
    EXPECT_EQ(columna(QStringLiteral("Saldo")).first().toStdString(), "Total");
}

TEST_F(GrillaTest, ColumnaDeMarcas) {
    grilla->pCheckList = true;
    abre(QStringLiteral("SELECT ID, Nombre FROM PROV WHERE ID <= 3"));
    for (int f = 0; f < g()->Rows(); ++f)
        EXPECT_EQ(g()->TextMatrix(f, 0).toStdString(), "q") << f;
    EXPECT_NEAR(g()->ColWidth(0), 400, 15);
    EXPECT_EQ(g()->Row(), 1);
    // The delegate paints the boxes (and leaves the texts alone).
    g()->setTextMatrix(2, 0, QString(QChar(0x00FE)));
    const QImage imagen = g()->grab().toImage();
    EXPECT_FALSE(imagen.isNull());
    EXPECT_EQ(g()->TextMatrix(2, 0), QString(QChar(0x00FE)));
}

TEST_F(GrillaTest, TrazaSoloSiSePideParaElUsuarioYAcotada) {
    // Off unless asked for: search texts and answers stay out of files.
    QFile::remove(datagridtest::TrazaSql::archivo());
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    EXPECT_FALSE(QFile::exists(datagridtest::TrazaSql::archivo()));

    const datagridtest::TrazaSql traza;
    grilla->cmdSiguiente_Click();
    const QString t = datagridtest::TrazaSql::texto();
    EXPECT_TRUE(t.contains(QStringLiteral(" | CargarGrid.SQLTmp\r\n")));
    EXPECT_TRUE(t.contains(grilla->UltimaConsultaPagina()));
    const QFileDevice::Permissions p = QFileInfo(datagridtest::TrazaSql::archivo()).permissions();
    EXPECT_TRUE(p.testFlag(QFileDevice::ReadOwner) && p.testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther));

    // Past its bound the file moves aside once and starts again.
    const QString grande(200 * 1024, u'x');
    for (int i = 0; i < 12; ++i)
        grilla->TrazarSQL(QStringLiteral("prueba"), grande, QString());
    EXPECT_LE(QFileInfo(datagridtest::TrazaSql::archivo()).size(), BxDbGridCFiltros::kLimiteTraza + 210 * 1024);
    EXPECT_TRUE(QFile::exists(datagridtest::TrazaSql::archivo() + QStringLiteral(".1")));
    EXPECT_LE(QFileInfo(datagridtest::TrazaSql::archivo() + QStringLiteral(".1")).size(),
              BxDbGridCFiltros::kLimiteTraza + 210 * 1024);
}

// Anything but a plain file under the trace's name, or under the name it moves aside to, is never
// waited on, written through or replaced: told once, left as it is, and the trace not written.
TEST_F(GrillaTest, LaTrazaSoloSeGrabaEnUnArchivoComunPropio) {
    const datagridtest::TrazaSql traza;
    const QString archivo = datagridtest::TrazaSql::archivo();
    const QString destino = archivo + QStringLiteral(".destino");
    const auto escribe = [](const QString& r, const QByteArray& datos) {
        QFile f(r);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(datos);
    };
    const auto lee = [](const QString& r) {
        QFile f(r);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no>");
    };
    const std::vector<testsupport::ClaseArchivo> casos = testsupport::clasesDeArchivo(destino);
    const auto huella = [&](const QString& r) {
        struct stat st {};
        ::lstat(QFile::encodeName(r).constData(), &st);
        return std::make_tuple(int(st.st_mode), qint64(st.st_ino), QFile::symLinkTarget(r),
                               QFileInfo(r).isFile() ? lee(r) : QByteArray());
    };
    const auto quita = [](const QString& r) {
        if (QFileInfo(r).isDir() && !QFileInfo(r).isSymLink())
            QDir(r).removeRecursively();
        else
            QFile::remove(r);
    };
    const QByteArray lleno(int(BxDbGridCFiltros::kLimiteTraza), 'x');
    // Under the trace's own name, and under ".1" when a full trace moves aside.
    for (const bool rotando : {false, true}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + (rotando ? " en .1" : ""));
            escribe(destino, "del sitio\n");
            const QString ruta = rotando ? archivo + QStringLiteral(".1") : archivo;
            if (rotando) escribe(archivo, lleno);
            c.prepara(ruta);
            const auto antes = huella(ruta);
            const auto antesTraza = huella(archivo);
            platform::files::olvidaAvisos();
            dialogos->clear();
            grilla->TrazarSQL(QStringLiteral("prueba"), QStringLiteral("SELECT 1"), QString());
            grilla->TrazarSQL(QStringLiteral("prueba"), QStringLiteral("SELECT 2"), QString());
            EXPECT_EQ(huella(ruta), antes);
            EXPECT_EQ(huella(archivo), antesTraza);
            EXPECT_EQ(lee(destino), QByteArray("del sitio\n"));
            EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral(".falta")));
            ASSERT_EQ(dialogos->calls().size(), 1u);
            EXPECT_TRUE(dialogos->calls()[0].text.contains(ruta)) << dialogos->calls()[0].text.toStdString();
            EXPECT_TRUE(dialogos->calls()[0].text.contains(QString::fromUtf8(c.dice)))
                << dialogos->calls()[0].text.toStdString();
            quita(ruta);
            quita(archivo);
        }
    }
    QFile::remove(destino);
    platform::files::olvidaAvisos();
}

// A trace whose last line lacks its end gets the next entry on a line of its own; a write that
// fails (a full disk, a size limit) is told once, naming the file.
TEST_F(GrillaTest, LaTrazaNoSePegaAUnaLineaSinFinYUnaEscrituraFallidaSeDice) {
    const datagridtest::TrazaSql traza;
    const QString archivo = datagridtest::TrazaSql::archivo();
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("entrada vieja sin fin");
    }
    grilla->TrazarSQL(QStringLiteral("prueba"), QStringLiteral("SELECT 1"), QString());
    const QStringList lineas = datagridtest::TrazaSql::texto().split(QStringLiteral("\r\n"));
    ASSERT_GE(lineas.size(), 2);
    EXPECT_EQ(lineas[0], QStringLiteral("entrada vieja sin fin"));
    EXPECT_EQ(lineas[1], QString(80, u'-'));

    // Past a file-size limit at the trace's size every write fails.
    const qint64 largo = QFileInfo(archivo).size();
    const auto previa = ::signal(SIGXFSZ, SIG_IGN);
    rlimit antes {};
    ::getrlimit(RLIMIT_FSIZE, &antes);
    rlimit tope = antes;
    tope.rlim_cur = rlim_t(largo);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tope), 0);
    platform::files::olvidaAvisos();
    dialogos->clear();
    grilla->TrazarSQL(QStringLiteral("prueba"), QStringLiteral("SELECT 2"), QString());
    grilla->TrazarSQL(QStringLiteral("prueba"), QStringLiteral("SELECT 3"), QString());
    ::setrlimit(RLIMIT_FSIZE, &antes);
    ::signal(SIGXFSZ, previa);
    EXPECT_EQ(QFileInfo(archivo).size(), largo);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(archivo)) << dialogos->calls()[0].text.toStdString();
    platform::files::olvidaAvisos();
}

// The trace's switch is looked for on every page, in any case of its name. Kept between pages,
// it still follows the file: each step leaves the file's and the folder's times seconds in the
// past, as they stand long after the change, and says what the next page must see.
TEST_F(GrillaTest, ElInterruptorDeLaTrazaSigueAlArchivoConCualquierNombre) {
    const QString carpeta = platform::paths::dataFolder();
    auto viejo = [](const QString& ruta, int segundos) {
        const qint64 t = QDateTime::currentSecsSinceEpoch() - segundos;
        struct timespec ts[2] = {{time_t(t), 0}, {time_t(t), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(ruta).constData(), ts, 0), 0) << ruta.toStdString();
    };
    auto escribe = [&](const QString& nombre, const char* valor) {
        QFile f(QDir(carpeta).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); // in place: same inode
        f.write(QByteArray("[Grilla]\nTrazaSQL=") + valor + "\n");
    };
    for (const QString& n : QDir(carpeta).entryList({QStringLiteral("pagos.ini")}, QDir::Files))
        QFile::remove(QDir(carpeta).filePath(n));
    const struct {
        const char* paso;
        std::function<void()> cambia;
        bool activa;
    } pasos[] = {
        {"sin archivo", [] {}, false},
        {"PAGOS.INI con SI", [&] { escribe(QStringLiteral("PAGOS.INI"), "SI"); }, true},
        {"NO en el mismo lugar, del mismo largo", [&] { escribe(QStringLiteral("PAGOS.INI"), "NO"); }, false},
        {"renombrado Pagos.ini",
         [&] {
             QFile::rename(QDir(carpeta).filePath(QStringLiteral("PAGOS.INI")),
                           QDir(carpeta).filePath(QStringLiteral("Pagos.ini")));
         },
         false},
        {"SI otra vez", [&] { escribe(QStringLiteral("Pagos.ini"), "SI"); }, true},
        {"borrado", [&] { QFile::remove(QDir(carpeta).filePath(QStringLiteral("Pagos.ini"))); }, false},
    };
    int segundos = 100;
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.paso);
        p.cambia();
        segundos -= 10; // each step's times later than the one before, all well in the past
        for (const QString& n : QDir(carpeta).entryList({QStringLiteral("pagos.ini")}, QDir::Files))
            viejo(QDir(carpeta).filePath(n), segundos);
        viejo(carpeta, segundos);
        EXPECT_EQ(BxDbGridCFiltros::TrazaActiva(), p.activa);
        EXPECT_EQ(BxDbGridCFiltros::TrazaActiva(), p.activa) << "asked again";
    }
}

TEST_F(GrillaTest, BusquedaSinCoincidenciasDejaLasFilasYLoDice) {
    abre(QStringLiteral("SELECT * FROM PROV ORDER BY ID"));
    grilla->cboPagSelect->setCurrentIndex(1);
    ASSERT_EQ(g()->Rows(), 51);
    grilla->txtBuscar->setText(QStringLiteral("no hay tal proveedor"));
    grilla->BuscarTexto();
    // The rows and page of before the search stay, with no condition added.
    EXPECT_TRUE(grilla->FiltroBusqueda().isEmpty());
    EXPECT_EQ(grilla->TotalRegistros(), 120);
    EXPECT_EQ(grilla->PaginaActual(), 2);
    EXPECT_EQ(columna(QStringLiteral("Nombre")).first().toStdString(), "Proveedor 051");
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_EQ(dialogos->texts().front(), QStringLiteral("No se encontraron registros que coincidan con la busqueda."));
    EXPECT_EQ(grilla->LblTotalReg->text(), QStringLiteral("Total Reg: 50"));
}

namespace {

// BIG: 12,000 rows, 10,000 of them active, sorted on no index; `id` and `importe` are the key and
// the amount as expressions of the row's number x.
bool creaGrande(const char* id, const char* importe) {
    const QByteArray sql = QByteArray("CREATE TABLE BIG (ID INTEGER PRIMARY KEY, Nombre varchar(20), "
                                      "Importe decimal(18,2), Activo bit); CREATE INDEX big_activo ON BIG (Activo); "
                                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 12000) "
                                      "INSERT INTO BIG SELECT ") +
                           id + ", 'N' || (x % 13), " + importe +
                           ", CASE WHEN x % 6 = 0 THEN 0 ELSE 1 END FROM c";
    sqlite3* h = gDB().gCnn.sqliteHandle();
    return h && sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The IDs a page's text reads, in the order shown.
QStringList ids(const QString& texto, bool alReves) {
    QStringList r;
    for (db::Recordset rs = gDB().gCnn.Execute(texto); !rs.Eof(); rs.MoveNext())
        r << rs.Fields(QStringLiteral("ID")).Value().toString();
    if (alReves) std::reverse(r.begin(), r.end());
    return r;
}

} // namespace

// A list of 12,000 rows sorted on a column no index holds (with ties, and amounts that only tie
// once shown with two decimals): every page the grid composes on SQLite (read straight, deep pages
// sorting the row ids alone, pages past the middle read from the end) holds the rows the plain page
// statement gives, in its order.
TEST_F(GrillaTest, UnOrdenSinIndiceDaLasMismasFilasEnCadaPagina) {
    ASSERT_TRUE(creaGrande("x", "(x * 37 % 101) / 4.0 + CASE WHEN x % 7 = 0 THEN 0.001 ELSE 0 END"));
    abre(QStringLiteral("SELECT * FROM BIG WHERE Activo = 1"));
    datagrid::ConsultaGrilla& q = grilla->consulta();
    ASSERT_EQ(q.TotalRegistros, 10000);
    ASSERT_GE(q.FilasOrigen, 12000);
    for (const char* orden : {" ORDER BY Importe", " ORDER BY Importe DESC, Nombre"}) {
        q.OrderBy = QString::fromUtf8(orden);
        int profundas = 0;
        for (int pagina : {1, 2, 57, 100, 101, 150, 199, 200}) {
            q.FilasOrigen = 12000;
            const QString texto = q.ArmarConsultaPagina(datagrid::Dialecto::Sqlite, pagina);
            const bool alReves = q.PaginaAlReves;
            EXPECT_TRUE(texto.contains(QStringLiteral("NOT INDEXED"))) << texto.toStdString();
            profundas += texto.contains(QStringLiteral("rowid IN"));
            // The plain page: SQLite's own road, the whole rows sorted.
            q.FilasOrigen = 0;
            const QString llano = q.ArmarConsultaPagina(datagrid::Dialecto::Sqlite, pagina);
            ASSERT_FALSE(llano.contains(QStringLiteral("NOT INDEXED")));
            const QStringList esperadas = ids(llano, q.PaginaAlReves);
            EXPECT_EQ(esperadas.size(), 50);
            EXPECT_EQ(ids(texto, alReves), esperadas) << orden << " pagina " << pagina << ": " << texto.toStdString();
        }
        EXPECT_EQ(profundas, 6) << orden;
    }
}

// A page a fifth or more into such a list is read by its row ids, stepped in order, then its rows:
// on amounts that tie (broken by the key) the grid shows the plain statement's rows, in its order.
TEST_F(GrillaTest, UnaPaginaHondaLeidaPorSusIdsMuestraLasFilasDelTextoLlano) {
    // The keys out of the rows' order in the file, so the sort alone places the ties.
    ASSERT_TRUE(creaGrande("(x * 7919) % 12007", "(x * 37 % 101) / 4.0"));
    abre(QStringLiteral("SELECT * FROM BIG WHERE Activo = 1"));
    datagrid::ConsultaGrilla& q = grilla->consulta();
    ASSERT_EQ(q.TotalRegistros, 10000);
    const qint64 filasOrigen = q.FilasOrigen;
    ASSERT_GE(filasOrigen, 12000);
    for (const char* orden : {" ORDER BY Importe", " ORDER BY Importe DESC, Nombre"}) {
        q.OrderBy = QString::fromUtf8(orden);
        int porIds = 0;
        for (int pagina : {40, 41, 57, 100, 101, 150, 160, 161, 199}) {
            q.PaginaActual = pagina;
            grilla->CargarGrid();
            porIds += q.PaginaPorIds.has_value();
            const QStringList vistas = columna(QStringLiteral("ID"));
            // The plain page: SQLite's own road, the whole rows sorted.
            q.FilasOrigen = 0;
            const QString llano = q.ArmarConsultaPagina(datagrid::Dialecto::Sqlite, pagina);
            q.FilasOrigen = filasOrigen;
            ASSERT_FALSE(llano.contains(QStringLiteral("NOT INDEXED")));
            const QStringList esperadas = ids(llano, q.PaginaAlReves);
            ASSERT_EQ(esperadas.size(), 50);
            EXPECT_EQ(vistas, esperadas) << orden << " pagina " << pagina;
        }
        EXPECT_EQ(porIds, 6) << orden;
    }
}
