// The map export on the demo suppliers, and opening a row's document.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "lookup/def_qconsulta.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "scripted_dialogs.h"
#include "widgets/flexgrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Swaps the installed platform::Launcher for a recording one for as long as the object lives. Each
// test declares it before the click that launches, so the requests can then be read from
// l->requests.
class Lanzador {
public:
    Lanzador() : l(std::make_shared<platform::RecordingLauncher>()) {
        // install hands back the launcher it replaces; the destructor needs that pointer to
        // restore it, otherwise later tests would keep this test's recorder.
        m_antes = platform::Launcher::install(l);
    }
    ~Lanzador() { platform::Launcher::install(m_antes); }
    std::shared_ptr<platform::RecordingLauncher> l;

private:
    std::shared_ptr<platform::Launcher> m_antes;
};

} // namespace

class MapaTest : public ::testing::Test {
protected:
    // Order matters here: the demo database is created and opened first, because the grid's query
    // at the end runs on the global connection.
    void SetUp() override {
        const QString ruta = dir.filePath(QStringLiteral("demo.db"));
        QString error;
        ASSERT_TRUE(db::demo::createDemoDatabase(ruta, &error)) << error.toStdString();
        gDB().gServidor = QStringLiteral("SQLITE");
        gDB().gDBName = ruta;
        gDB().gEsAdmin = true;
        gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        ASSERT_TRUE(gDB().gOpenFlag);
        ModGlobal::gUsuarioSistema = QStringLiteral("ana");
        // A distinctive word, so that the launch test can search the arguments and the environment
        // for it.
        ModGlobal::gPasswordSistema = QStringLiteral("secreta");
        // The tool named in pagos.ini, present as a file.
        herramienta = dir.filePath(QStringLiteral("mapas"));
        // An empty file is enough for the tool to count as found; nothing in these tests runs it.
        QFile f(herramienta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        escribeIni(herramienta);
        grilla = std::make_unique<BxDbGridCFiltros>();
        grilla->InitProperties();
        // With 50 rows a page, row 10 of page 2 is record 50 + 10 = 60, which the first test
        // checks as code 2.1.02.060.
        grilla->setPageSize(50);
        grilla->setPrimaryKey(QStringLiteral("CODIGO"));
        grilla->Tabla = QStringLiteral("VT_PROVEEDORES");
        grilla->ClavePrimaria = QStringLiteral("CODIGO");
        grilla->pCheckList = true;
        grilla->setSql(
            QStringLiteral("SELECT CODIGO, RAZON_SOCIAL FROM VT_PROVEEDORES WHERE CODIGO LIKE '2.1.02.%' "
                           "ORDER BY CODIGO"));
        grilla->InicializarConsulta();
    }
    // The grid goes before the connection it queries is closed. gDB() is shared by the tests, so
    // its flag and name are reset, and pagos.ini is removed by hand because it lies outside the
    // temporary folder.
    void TearDown() override {
        grilla.reset();
        gDB().gCnn.Close();
        gDB().gOpenFlag = false;
        gDB().gDBName.clear();
        QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
    }
    // Truncate lets a test call this again to name another tool. The QFile closes when it goes out
    // of scope, so the text is on disk before the next click. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void escribeIni(const QString& programa) {
        QFile ini(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Mapas]\r\nPrograma=%1\r\n").arg(programa).toUtf8());
    }
    // Gives one text per aux_Maps row, in the form RAZON_SOCIAL|Contenido|USUARIO|Nombre. The
    // batch name comes last, so a test can check it with endsWith, and the user sits between bars,
    // as in "|ana|".
    QStringList filas() {
        QStringList r;
        db::Recordset rs;
        rs.Open(QStringLiteral(
                    "SELECT RAZON_SOCIAL, Contenido, USUARIO, Nombre FROM aux_Maps ORDER BY RAZON_SOCIAL"),
                gDB().gCnn);
        for (; !rs.Eof(); rs.MoveNext())
            r << rs.Fields(0).toString() + u'|' + rs.Fields(1).toString() + u'|' + rs.Fields(2).toString() +
                     u'|' + rs.Fields(3).toString();
        return r;
    }

    // Holds both the database and the tool file. Declared first, it is destroyed last, after
    // everything that uses those files.
    QTemporaryDir dir;
    QString herramienta;
    std::unique_ptr<BxDbGridCFiltros> grilla;
    testsupport::ScopedDialogs dialogos;
};

TEST_F(MapaTest, TresFilasMarcadasUnLote) {
    Lanzador lanzador;
    // A leftover row of the same user. The export has to clear it: three marked suppliers must
    // give 3 rows below, not 4.
    gDB().gCnn.Execute(
        QStringLiteral("INSERT INTO aux_Maps (RAZON_SOCIAL, USUARIO) VALUES ('vieja', 'ana')"));
    widgets::FlexGrid* g = grilla->MSFlexGrid1;
    // Page 2: rows 1, 2 and 10 (Transportes O'Higgins S.A.).
    grilla->cmdSiguiente_Click();
    // Guards the marks that follow: if the demo data or the paging shifted, row 10 would be
    // another supplier.
    ASSERT_EQ(g->TextMatrix(10, 1).toStdString(), "2.1.02.060");
    for (int f : {1, 2, 10})
        grilla->InvertirCheckFila(f);
    // Collects the text of each ImagenClick, so the last check proves the signal came exactly
    // once.
    QStringList oidos;
    QObject::connect(grilla.get(), &BxDbGridCFiltros::ImagenClick, grilla.get(),
                     [&](const QString& t) { oidos << t; });
    grilla->Image1_Click(11);
    const QStringList r = filas();
    ASSERT_EQ(r.size(), 3);
    // The apostrophe in the name has to reach the table intact; a quote left undoubled would end
    // the SQL literal early. The closing bar ties the match to the end of the name field.
    EXPECT_TRUE(r.filter(QStringLiteral("Transportes O'Higgins S.A.|")).size() == 1)
        << r.join(u'\n').toStdString();
    for (const QString& fila : r) {
        // The rows of one export share a batch name, and the same name goes to the tool after
        // --CampoFiltrar.
        EXPECT_TRUE(fila.endsWith(u'|' + grilla->NombreLoteMapa())) << fila.toStdString();
        EXPECT_TRUE(fila.contains(QStringLiteral("|ana|")));
    }
    EXPECT_TRUE(r.first().contains(QStringLiteral("La Plata 1900 BUENOS AIRES")) ||
                r.join(u' ').contains(QStringLiteral(" 4000 TUCUMAN")));
    // Stops the test here if nothing was launched, since the next line indexes the first request.
    ASSERT_EQ(lanzador.l->requests.size(), 1u);
    const auto& pedido = lanzador.l->requests[0];
    EXPECT_EQ(pedido.target, herramienta);
    // The suite's database login (the database's name as user and password) and the clerk's name;
    // the clerk's own password goes nowhere, neither on the line nor in the environment.
    const QString base = gDB().gDBName;
    // The list comparison covers order as well as content, so an added, dropped or moved argument
    // fails.
    EXPECT_EQ(pedido.arguments,
              (QStringList{QStringLiteral("--server"), QStringLiteral("SQLITE"), QStringLiteral("--database"), base,
                           QStringLiteral("--user"), base, QStringLiteral("--password"), base,
                           QStringLiteral("--appuser"), QStringLiteral("ana"), QStringLiteral("--CampoFiltrar"),
                           grilla->NombreLoteMapa(), QStringLiteral("--fromAux"), QStringLiteral("="),
                           QStringLiteral("true")}));
    EXPECT_FALSE(pedido.arguments.join(u' ').contains(QStringLiteral("secreta")));
    EXPECT_FALSE(pedido.environment.join(u' ').contains(QStringLiteral("secreta")));
    EXPECT_EQ(oidos, QStringList{QStringLiteral("Mapa")});
}

TEST_F(MapaTest, SinMarcasYSinHerramienta) {
    Lanzador lanzador;
    gDB().gCnn.Execute(
        QStringLiteral("INSERT INTO aux_Maps (RAZON_SOCIAL, USUARIO) VALUES ('vieja', 'ana')"));
    // With no row marked the user's old row is still cleared and nothing is added, yet the tool is
    // launched without a message.
    grilla->Image1_Click(11);
    EXPECT_TRUE(filas().isEmpty());
    EXPECT_EQ(lanzador.l->requests.size(), 1u);
    EXPECT_TRUE(dialogos->calls().empty());

    // From here the ini names a file that does not exist. The request count stays at 1, left from
    // the first click, and the one dialog carries the full path that was looked for.
    escribeIni(dir.filePath(QStringLiteral("no_esta")));
    grilla->Image1_Click(11);
    EXPECT_EQ(lanzador.l->requests.size(), 1u);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("No se encuentra el programa de mapas: ") +
                                             dir.filePath(QStringLiteral("no_esta")));
    // After the failed export the grid must still respond: it moves from page 1 to page 2.
    grilla->cmdSiguiente_Click();
    EXPECT_EQ(grilla->PaginaActual(), 2);
}

// The tool is named in the program's own pagos.ini, in the data folder; one beside the program is
// another file and names nothing: the default name is looked for, and missed.
TEST_F(MapaTest, UnPagosIniJuntoAlProgramaNoNombraLaHerramienta) {
    Lanzador lanzador;
    QTemporaryDir programa;
    // SetUp wrote this file in the data folder; while it exists, the tool would be found through
    // it.
    QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
    // This ini names the tool that does exist, so reading it by mistake would produce a launch and
    // fail the test.
    QFile ini(programa.filePath(QStringLiteral("pagos.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Mapas]\r\nPrograma=%1\r\n").arg(herramienta).toUtf8());
    // Closed explicitly because the object stays in scope during the click, and buffered text
    // might not be on disk yet.
    ini.close();
    platform::paths::setProgramFolderForTests(programa.path());
    grilla->Image1_Click(11);
    // Reset before any check, so a failing ASSERT cannot leave the changed program folder in place
    // for later tests.
    platform::paths::setProgramFolderForTests({});
    EXPECT_TRUE(lanzador.l->requests.empty());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("No se encuentra el programa de mapas: ") +
                                             programa.filePath(QStringLiteral("Quorin_Brix_Maps")));
}

TEST(AbrirDocumento, CasosDeLaApertura) {
    testsupport::ScopedDialogs dialogos;
    Lanzador lanzador;
    QTemporaryDir dir;
    // Writes a file and returns its full path. EXPECT is used because ASSERT cannot appear in a
    // function that returns a value.
    auto crea = [&](const QString& nombre, const QByteArray& contenido) {
        QFile f(dir.filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        return f.fileName();
    };
    const QString pdf = crea(QStringLiteral("factura.pdf"), "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n%%EOF\n");
    const QString oculto = crea(QStringLiteral(".oculto.txt"), "hola");
    // The extension says text but the content starts with a script line; the refusal expected
    // below therefore depends on content, not on the name.
    const QString guion = crea(QStringLiteral("correr.txt"), "#!/bin/sh\necho hola\n");
    const QString escritorio =
        crea(QStringLiteral("abrir.desktop"), "[Desktop Entry]\nType=Application\nExec=sh\n");
    // The literal is split after \x7f because the E of ELF is a hex digit and would be read as
    // part of the escape. The length is given explicitly, and zero bytes pad the header.
    const QString elf = crea(QStringLiteral("programa"), QByteArray("\x7f"
                                                                    "ELF\x02\x01\x01",
                                                                    7) +
                                                             QByteArray(64, '\0'));
    const QString cerrado = crea(QStringLiteral("cerrado.pdf"), "%PDF-1.4\n");
    // Takes away every permission, for the denied case at the end.
    QFile::setPermissions(cerrado, QFileDevice::Permissions());
    const QString crlf = QStringLiteral("\r\n");
    struct Caso {
        QString ruta;
        QString mensaje;
        bool abre;
    };
    // A folder gets the same answer as a missing file, and a hidden file opens normally. The PDF
    // with spaces around its path must stay last: the checks after the loop read the request it
    // leaves behind.
    const std::vector<Caso> casos = {
        {QStringLiteral("   "), QStringLiteral("No hay ningon archivo seleccionado."), false},
        {dir.filePath(QStringLiteral("falta.pdf")),
         QStringLiteral("El archivo no existe:") + crlf + dir.filePath(QStringLiteral("falta.pdf")), false},
        {dir.path(), QStringLiteral("El archivo no existe:") + crlf + dir.path(), false},
        {guion, QStringLiteral("El archivo es un programa y no se abre:") + crlf + guion, false},
        {escritorio, QStringLiteral("El archivo es un programa y no se abre:") + crlf + escritorio, false},
        {elf, QStringLiteral("El archivo es un programa y no se abre:") + crlf + elf, false},
        {oculto, QString(), true},
        {u' ' + pdf + u' ', QString(), true},
    };
    // Both records are emptied on each turn, so the counts belong to one case alone.
    for (const Caso& c : casos) {
        dialogos->clear();
        lanzador.l->requests.clear();
        Def_QConsulta::AbrirDocumento(0, c.ruta);
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(dialogos->calls().empty()) << c.ruta.toStdString();
        } else {
            ASSERT_EQ(dialogos->calls().size(), 1u) << c.ruta.toStdString();
            EXPECT_EQ(dialogos->calls()[0].text, c.mensaje);
        }
        EXPECT_EQ(lanzador.l->requests.size(), c.abre ? 1u : 0u) << c.ruta.toStdString();
    }
    // The target has lost the spaces that surrounded the path in the last case.
    EXPECT_EQ(lanzador.l->requests[0].target, pdf);
    EXPECT_EQ(lanzador.l->requests[0].kind, platform::LaunchRequest::Kind::File);

    // No program for the type; an unreadable file (when the user is not root).
    lanzador.l->result.started = false;
    dialogos->clear();
    // The recorder now reports that nothing started, which must turn into a message naming the
    // file.
    Def_QConsulta::AbrirDocumento(0, pdf);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("No hay ninguna aplicacion asociada para este tipo de archivo.") + crlf + pdf);
    // Root can read the file whatever its permissions, so the case is skipped there.
    if (!QFileInfo(cerrado).isReadable()) {
        dialogos->clear();
        Def_QConsulta::AbrirDocumento(0, cerrado);
        EXPECT_EQ(dialogos->calls()[0].text,
                  QStringLiteral("Acceso denegado al abrir el archivo.") + crlf + cerrado);
    }
}
