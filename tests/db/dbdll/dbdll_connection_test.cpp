/*
 * Checks how the program-wide DB_Dll object builds its connection text, opens and reopens
 * connections, decides the administrator flag, reports errors, looks at the schema and chooses a
 * local file. A test fills the public fields of gDB(), makes the call and reads the outcome back
 * from gOpenFlag, gConnString and gCnn. Dialogs are scripted: an answer is queued before the call
 * that will ask, and calls() then holds what was shown. gDB() is one shared object, so what one
 * step leaves in its fields carries over into the next step of the same test.
 */
#include "dbdll_fixture.h"

#include "db/engine/connection_text.h"
#include "ext/ext_funciones.h"

#include "platform/dates.h"
#include "platform/encoding.h"
#include "platform/errors.h"

#include <QFileInfo>

namespace {

// The server name SQLITE opens the file given as database although the text keeps the SQL Server
// form, so the exact text can be checked on a connection that really opens.
TEST_F(DbDllTest, ConnectionTextsAreBuiltAsTheSuiteWritesThem) {
    DB_Dll& g = gDB();
    g.gDBName = m_path;
    g.gUsuario = QStringLiteral("ana");
    g.gUserPassWord = QStringLiteral("clave");

    g.gServidor = QStringLiteral("SQLITE");
    // The first argument asks for the connection through the form, the third is a ready connection
    // text (empty means build it from the fields), and the last two are validaAdmin and
    // muestraError in the table of the administrator test.
    g.OpenServerADODB(false, 3, QString(), false, false);
    EXPECT_TRUE(g.gOpenFlag);
    EXPECT_EQ(g.gConnString, QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =") + m_path +
                                 QStringLiteral(";UId=ana;Pwd=clave;Connect Timeout=5;"));
    EXPECT_EQ(g.gProveedor, QStringLiteral("SQLOLEDB"));
    g.gCnn.Close();

    // The extension goes after the time-out. It stays set for the rest of the test, which is how
    // the later steps show that neither a given text nor an Oracle text receives it.
    g.gExtended = QStringLiteral("App=pagos;");
    g.OpenServerADODB(false, 3, QString(), false, false);
    EXPECT_TRUE(g.gConnString.endsWith(QStringLiteral("Connect Timeout=5;App=pagos;")));
    g.gCnn.Close();

    // A given text is used unchanged.
    const QString dado = QStringLiteral("Server=SQLITE;Database=") + m_path + QStringLiteral(";");
    g.OpenServerADODB(false, 3, dado, false, false);
    EXPECT_TRUE(g.gOpenFlag);
    EXPECT_EQ(g.gConnString, dado);
    g.gCnn.Close();

    // "#" anywhere in the server: Oracle, without time-out or extension and without the server.
    g.gServidor = QStringLiteral("ora#1");
    g.gDBName = QStringLiteral("XE");
    g.OpenServerADODB(false, 3, QString(), false, false);
    EXPECT_EQ(g.gConnString,
              QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=ana;Password=clave;"));
    EXPECT_FALSE(g.gOpenFlag); // no Oracle here: the failure only clears the flag
    // The last argument was false, so the failed opening stays silent. With true it asks whether
    // to try again, as FailedOpenAsksAgainWithoutShowingThePassword shows.
    EXPECT_TRUE(m_dialogs->calls().empty());
}

// Each of these values, except the first database name, carries characters that delimit items.
// Joined in raw, the server "srv;Database=otra" would bring a second Database item; the text must
// be written so that reading an item back gives the very same string.
TEST_F(DbDllTest, NamesHoldingSeparatorsCannotAddItemsToTheConnection) {
    DB_Dll& g = gDB();
    g.gServidor = QStringLiteral("srv;Database=otra");
    g.gDBName = QStringLiteral("real");
    // The closing brace is the hard case, because bracing alone does not hold it: {ana}; UID=sa}
    // would read as user "ana" followed by another UID item.
    g.gUsuario = QStringLiteral("ana}; UID=sa");
    g.gUserPassWord = QStringLiteral("cl;ave={x}");
    const QString texto = g.textoConexion();
    EXPECT_EQ(db::connectionItem(texto, QStringLiteral("Database")), QStringLiteral("real"));
    EXPECT_EQ(db::connectionItem(texto, QStringLiteral("Server")), QStringLiteral("srv;Database=otra"));
    EXPECT_EQ(db::connectionItem(texto, QStringLiteral("UId")), QStringLiteral("ana}; UID=sa"));
    EXPECT_EQ(db::connectionItem(texto, QStringLiteral("Pwd")), QStringLiteral("cl;ave={x}"));
    // The text is parsed into a spec, which also carries a newly written ODBC text, so the quoting
    // has to survive a second round.
    const db::ConnectionSpec spec = db::resolveConnectionText(texto);
    EXPECT_EQ(spec.kind, db::ConnectionSpec::Kind::SqlServer);
    EXPECT_EQ(spec.database, QStringLiteral("real"));
    EXPECT_EQ(spec.user, QStringLiteral("ana}; UID=sa"));
    // What the driver gets names one server and one database, the whole name braced.
    const auto items = db::parseConnectionItems(spec.odbcText);
    // Counting is needed because connectionItem gives back a single value and would not reveal a
    // repeated DATABASE item.
    int bases = 0;
    for (const auto& [clave, valor] : items)
        if (clave.compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0) {
            ++bases;
            EXPECT_EQ(valor, QStringLiteral("real"));
        }
    EXPECT_EQ(bases, 1);
    EXPECT_EQ(db::connectionItem(spec.odbcText, QStringLiteral("SERVER")),
              QStringLiteral("srv;Database=otra"));
    EXPECT_EQ(db::connectionItem(spec.odbcText, QStringLiteral("UID")), QStringLiteral("ana}; UID=sa"));
    // "ave" is the part of the password after its ';'. It would remain visible if the masking
    // stopped at the first separator instead of at the end of the item.
    EXPECT_FALSE(gFunciones().OcultaClaves(texto).contains(QStringLiteral("ave")));

    // The same on the Oracle road.
    g.gServidor = QStringLiteral("#ora");
    // Data Source is written before User Id, so an unquoted name would put User Id=sys ahead of
    // the real login.
    g.gDBName = QStringLiteral("XE;User Id=sys");
    const QString oracle = g.textoConexion();
    EXPECT_EQ(db::connectionItem(oracle, QStringLiteral("Data Source")), QStringLiteral("XE;User Id=sys"));
    EXPECT_EQ(db::connectionItem(oracle, QStringLiteral("User Id")), QStringLiteral("ana}; UID=sa"));
}

// With the first argument true, the opening hands a PedidoConexion to the callback, which may
// change it and returns true to go on or false to cancel. The system user shown in the request is
// not the database login; that comes from the session defaults.
TEST_F(DbDllTest, AskStepTakesTheDatabaseLoginFromTheSetting) {
    DB_Dll& g = gDB();
    db::session::gUsuarioSistema = QStringLiteral("operador");
    db::PedidoConexion visto;
    // The callback is kept beyond this call and refers to the local visto, so it must be replaced
    // before the test ends. The later setPideConexion calls do so.
    DB_Dll::setPideConexion([&](db::PedidoConexion& p) {
        // Copied before the changes below, so that visto keeps what the opening proposed: the
        // system user and the old server.
        visto = p;
        p.servidor = QStringLiteral("SQLITE");
        p.baseDatos = m_path;
        return true;
    });
    g.gServidor = QStringLiteral("viejo");
    // The text passed here is dropped once the form has been asked: gConnString is built from the
    // server and database that the callback filled in.
    g.OpenServerADODB(true, 3, QStringLiteral("ignorado"), false, true);
    EXPECT_EQ(visto.usuario, QStringLiteral("operador"));
    EXPECT_EQ(visto.servidor, QStringLiteral("viejo"));
    EXPECT_TRUE(g.gOpenFlag);
    // By default the database login is the database name.
    EXPECT_EQ(g.gUsuario, m_path);
    EXPECT_EQ(g.gUserPassWord, m_path);
    EXPECT_TRUE(g.gConnString.startsWith(QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;")));
    g.gCnn.Close();

    // The callback set above is still in force and gives the same server and file, so only the two
    // session defaults can account for the new login.
    db::session::gUsuarioBasePorDefecto = QStringLiteral("pagos");
    db::session::gPasswordBasePorDefecto = QStringLiteral("secreto");
    g.OpenServerADODB(true, 3, QString(), false, true);
    EXPECT_EQ(g.gUsuario, QStringLiteral("pagos"));
    EXPECT_EQ(g.gUserPassWord, QStringLiteral("secreto"));
    g.gCnn.Close();

    // Oracle chosen in the form.
    DB_Dll::setPideConexion([](db::PedidoConexion& p) {
        p.servidor = QStringLiteral("ora");
        p.baseDatos = QStringLiteral("XE");
        // Platform 1 means Oracle. The opening records it by putting "#" before the server, "ora"
        // becoming "#ora", the same mark from which the connection text is chosen.
        p.plataforma = 1;
        return true;
    });
    g.OpenServerADODB(true, 3, QString(), false, false);
    EXPECT_EQ(g.gServidor, QStringLiteral("#ora"));
    EXPECT_EQ(g.gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));

    // Cancel leaves the connection unopened.
    DB_Dll::setPideConexion([](db::PedidoConexion&) { return false; });
    g.OpenServerADODB(true, 3, QString(), false, true);
    EXPECT_FALSE(g.gOpenFlag);
    EXPECT_EQ(g.gCnn.State(), db::adStateClosed);
}

// The file does not exist and the opening does not create it. With the last argument true the
// failure is put as a question; No ends the attempts, hence exactly one dialog.
TEST_F(DbDllTest, FailedOpenAsksAgainWithoutShowingThePassword) {
    DB_Dll& g = gDB();
    g.gServidor = QStringLiteral("SQLITE");
    g.gDBName = m_path + QStringLiteral(".no");
    g.gUsuario = QStringLiteral("ana");
    g.gUserPassWord = QStringLiteral("Secreta123");
    m_dialogs->answer(platform::mb::No);
    g.OpenServerADODB(false, 3, QString(), true, true);
    EXPECT_FALSE(g.gOpenFlag);
    // An ASSERT, because the next lines read calls()[0] and must not run on an empty list.
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    const auto& box = m_dialogs->calls()[0];
    EXPECT_EQ(box.title, QStringLiteral(" Error de Conexion a Base de Datos"));
    // On the embedded engine the file and its folder are named; no server or login advice.
    EXPECT_TRUE(box.text.contains(QStringLiteral("\"") + g.gDBName + QStringLiteral("\"")));
    EXPECT_TRUE(
        box.text.contains(QStringLiteral("Se busco en la carpeta ") + QFileInfo(m_path).absolutePath()));
    EXPECT_FALSE(box.text.contains(QStringLiteral("QUORINBRIX")));
    EXPECT_FALSE(box.text.contains(QStringLiteral("el usuario ana")));
    EXPECT_TRUE(box.text.endsWith(QStringLiteral(" - Desea Intentarlo Nuevamente??? ")));
    EXPECT_FALSE(box.text.contains(QStringLiteral("Secreta123")));
}

TEST_F(DbDllTest, AlreadyOpenIsReopenedOnce) {
    DB_Dll& g = abre();
    g.OpenServerADODB(false, 3, QString(), false, false);
    EXPECT_TRUE(g.gOpenFlag);
    EXPECT_EQ(g.gCnn.State(), db::adStateOpen);
    EXPECT_TRUE(m_dialogs->calls().empty());
    // Execute on gCnn bypasses the synonym rewriting, so the three seeded rows are counted,
    // including the one the view hides.
    EXPECT_EQ(g.gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).Fields(0).toInt(), 3);
}

TEST_F(DbDllTest, AdministratorFlagComesFromTheUsersTable) {
    {
        DB_Dll& g = abre();
        g.EjecutaConsultaSQL(QStringLiteral("INSERT INTO TA_USUARIOS VALUES ('jefe', '1');"
                                            "INSERT INTO TA_USUARIOS VALUES ('cajero', '0');"
                                            "INSERT INTO TA_USUARIOS VALUES ('nuevo', '')"));
        // A failed write shows no dialog and only leaves its errors in the collection, so a bad
        // insert would be noticed here.
        ASSERT_TRUE(g.gCnn.errors().isEmpty());
        g.gCnn.Close();
    }
    // One case: the system user, the two flags passed to OpenServerADODB, and the administrator
    // flag expected afterwards.
    struct Caso {
        const char* usuario;
        bool validaAdmin;
        bool muestraError;
        bool admin;
    };
    // The name is trimmed before the search. A '0', an empty value and a user without a row all
    // give false. The last two cases expect true for "cajero" although the table holds '0': the
    // table decides only when both flags are true.
    const Caso casos[] = {
        {"jefe", true, true, true},    {" jefe ", true, true, true}, {"cajero", true, true, false},
        {"nuevo", true, true, false},  {"nadie", true, true, false}, {"cajero", false, true, true},
        {"cajero", true, false, true}, // the statistics instance: never rewritten
    };
    for (const Caso& c : casos) {
        DB_Dll& g = gDB();
        // Starts from the opposite of the expected value, so an opening that left the flag
        // untouched would fail the check.
        g.gEsAdmin = !c.admin;
        db::session::gUsuarioSistema = QString::fromLatin1(c.usuario);
        g.gServidor = QStringLiteral("SQLITE");
        g.gDBName = m_path;
        g.OpenServerADODB(false, 3, QString(), c.validaAdmin, c.muestraError);
        EXPECT_TRUE(g.gOpenFlag);
        EXPECT_EQ(g.gEsAdmin, c.admin) << c.usuario << c.validaAdmin << c.muestraError;
        g.gCnn.Close();
    }
    EXPECT_TRUE(m_dialogs->calls().empty());
}

TEST_F(DbDllTest, ErrorTreatmentShowsTheTitleAndLogsTheAnswer) {
    DB_Dll& g = gDB();
    const QString log = m_path + QStringLiteral(".log");
    g.setArchivoErrores(log);
    EXPECT_EQ(g.ArchivoErrores(), log);
    // A fixed time makes the log lines comparable as whole texts; 5 March shows that the month is
    // written first, 03-05-2026.
    platform::Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(9, 41, 7)));

    // Error number 0 means no error: the result is 0, nothing is asked and no log file appears.
    EXPECT_EQ(g.TratamientoErrores(platform::VbError(0, QStringLiteral("nada"), QStringLiteral("x"))), 0);
    EXPECT_FALSE(QFile::exists(log));

    m_dialogs->answer(platform::mb::Retry);
    // Without a style the box offers Abort, Retry and Ignore with the critical icon. The button
    // pressed is returned to the caller and its name ends the log line.
    EXPECT_EQ(g.TratamientoErrores(
                  platform::VbError(91, QStringLiteral(" Objeto no establecido "), QStringLiteral("pagos")),
                  std::nullopt, QStringLiteral("CierraRecordset")),
              platform::mb::Retry);
    m_dialogs->answer(platform::mb::Yes);
    g.TratamientoErrores(platform::VbError(-5, QStringLiteral("otro"), QStringLiteral("src")),
                         platform::mb::YesNo);
    // Reset before the ASSERT lines, since a failed ASSERT leaves the test at once and would keep
    // the clock fixed for the tests that follow.
    platform::Clock::reset();

    ASSERT_EQ(m_dialogs->calls().size(), 2u);
    EXPECT_EQ(m_dialogs->calls()[0].title,
              QStringLiteral("pagos - CierraRecordset Aviso al operador!!! - 5 "));
    EXPECT_EQ(m_dialogs->calls()[0].text,
              QStringLiteral("Ha ocurrido el Siguiente Error (91) Objeto no establecido"));
    EXPECT_EQ(m_dialogs->calls()[0].style, platform::mb::AbortRetryIgnore + platform::mb::Critical);
    EXPECT_EQ(m_dialogs->calls()[1].title, QStringLiteral("src Aviso al operador!!! - 5 "));

    const QStringList lineas = platform::readCp1252Lines(log);
    ASSERT_GE(lineas.size(), 2);
    EXPECT_EQ(lineas[0],
              QStringLiteral("03-05-2026 09:41:07 Rutina: - CierraRecordset Mensaje Ha ocurrido el "
                             "Siguiente Error (91) Objeto no establecido Respondió : Reintentar"));
    EXPECT_EQ(lineas[1],
              QStringLiteral("03-05-2026 09:41:07 Rutina:  Mensaje Ha ocurrido el Siguiente Error (-5) "
                             "otro Respondió : Sí"));
    // TearDown removes only the database file, so the log has to be removed here.
    QFile::remove(log);
}

TEST_F(DbDllTest, SchemaTestsAndColumnAddition) {
    DB_Dll& g = abre(true);
    // The name is trimmed and compared without regard to case.
    EXPECT_TRUE(g.ExisteTablaDB(QStringLiteral(" ma_cuentas ")));
    EXPECT_TRUE(g.ExisteTablaDB(QStringLiteral("SS_MA_CUENTAS"))); // a view counts
    EXPECT_FALSE(g.ExisteTablaDB(QStringLiteral("NO_HAY")));
    EXPECT_TRUE(g.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("nombre")));
    EXPECT_FALSE(g.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("SALDO")));

    // A table that does not exist also gives true, and without a dialog, so true does not prove
    // that the column is there.
    EXPECT_TRUE(
        g.VerCampoDB(QStringLiteral("NO_HAY"), QStringLiteral("X"), true, QStringLiteral("INT"), true));
    EXPECT_TRUE(g.VerCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("SALDO"), true,
                             QStringLiteral("INT"), false, QStringLiteral("0")));
    EXPECT_TRUE(g.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("SALDO")));
    // The second call finds the column already present and still returns true; adding it twice
    // would have failed and asked.
    EXPECT_TRUE(g.VerCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("SALDO"), true,
                             QStringLiteral("INT"), false, QStringLiteral("0")));
    EXPECT_TRUE(m_dialogs->calls().empty());

    // An empty default is rejected by the server: the treatment gets it under errAddField.
    m_dialogs->answer(platform::mb::Abort);
    g.gLogErr = m_path + QStringLiteral(".log");
    g.AddField(QStringLiteral("MA_CUENTAS"), QStringLiteral("OTRA"), QStringLiteral("INT"), false, QString());
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    EXPECT_TRUE(
        m_dialogs->calls()[0].title.contains(QStringLiteral(" - errAddField Aviso al operador!!! - 5 ")));
    QFile::remove(g.gLogErr);

    // A name that cannot be a name never reaches the server.
    m_dialogs->answer(platform::mb::Abort);
    // Pasted into a statement, the part after ';' would run as a statement of its own. The table
    // still being there shows that it did not.
    g.AddField(QStringLiteral("MA_CUENTAS; DROP TABLE MA_CUENTAS"), QStringLiteral("X"),
               QStringLiteral("INT"), true);
    EXPECT_TRUE(g.ExisteTablaDB(QStringLiteral("MA_CUENTAS")));
}

} // namespace

namespace {

TEST_F(DbDllTest, LocalDatabaseIsChosenThroughTheFileDialog) {
    DB_Dll& g = gDB();
    m_dialogs->answerFile(m_path);
    g.OpenLocalADODB(QString(), QStringLiteral("User ID"), QStringLiteral("Password"));
    EXPECT_EQ(g.gDBName, m_path);
    EXPECT_EQ(g.gCnn.State(), db::adStateOpen);
    EXPECT_EQ(g.gConnString, db::sqliteConnectionText(m_path));
    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    EXPECT_EQ(m_dialogs->calls()[0].title, QStringLiteral("Buscar Base de Datos"));
    g.gCnn.Close();

    // A file whose name holds ';' is the file that opens, not the one its name starts with.
    const QString otro = m_path + QStringLiteral(";otro.db");
    ASSERT_TRUE(QFile::copy(m_path, otro));
    {
        db::Connection c;
        c.Open(db::sqliteConnectionText(otro));
        c.Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('2', 'Solo en otro')"));
        c.Close();
    }
    // The earlier opening left its path here; it is cleared so that the file comes from the
    // dialog.
    g.gDBName.clear();
    m_dialogs->answerFile(otro);
    g.OpenLocalADODB(QString(), QString(), QString());
    ASSERT_EQ(g.gCnn.State(), db::adStateOpen);
    EXPECT_EQ(g.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("2"), QStringLiteral("NOMBRE"),
                           QStringLiteral("CODIGO"), 8, QString(), false, false),
              QVariant(QStringLiteral("Solo en otro")));
    g.gCnn.Close();
    QFile::remove(otro);

    // Cancelled: nothing opens.
    g.gDBName.clear();
    // An empty file name stands for a cancelled dialog. gCnn was closed above, so finding it
    // closed means that this call opened nothing.
    m_dialogs->answerFile(QString());
    g.OpenLocalADODB(QString(), QString(), QString());
    EXPECT_EQ(g.gCnn.State(), db::adStateClosed);
}

} // namespace
