/*
 * Checks how configuration values are read and written by key and group, on the main database and
 * on the statistics one. A plain read is a query, but two mechanisms can answer from memory: a
 * ConfiguracionRetenida object while it lives, and a cache that depends on the program name. The
 * tests tell them apart by changing rows with direct SQL, which neither notices, and checking
 * whether the old or the new value comes back. Writes made through GrabaDfg do reach both, so the
 * next read sees them. The table name, the program name and the cache are process-wide, so the
 * fixtures set them again for each test.
 */
#include "config_fixture.h"

#include "db/session.h"
#include "platform/errors.h"

#include <sqlite3.h>

using configtest::BaseConfiguracion;
using namespace ModGlobal;

namespace {

// Runs without a sales program's name, so the cache is off and reads outside a hold go to the
// table.
class ConfigStore : public BaseConfiguracion {};

TEST_F(ConfigStore, MissingKeysReadAsOneBlankAndThemeAsOne) {
    // The old text shows that a missing key clears the auxiliary output; a closed connection or a
    // failed read leaves it alone.
    QString aux = QStringLiteral("previo");
    EXPECT_EQ(Cfg(QStringLiteral("NoExiste"), aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
    // THEME has its own default: a missing row and a row holding only blanks both read as 1.
    EXPECT_EQ(Cfg(QStringLiteral("theme")), QStringLiteral("1"));
    fila(QStringLiteral("THEME"), QStringLiteral("   "));
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("1"));
    EXPECT_EQ(CfgAux(QStringLiteral("NoExiste")), QStringLiteral(" "));

    // The hook the utility routines read through now answers from the table.
    InstalaLectorConfiguracion();
    fila(QStringLiteral("NOMBRE"), QStringLiteral("Empresa Demo SA"));
    EXPECT_EQ(LeeConfiguracion(QStringLiteral("nombre")), QStringLiteral("Empresa Demo SA"));
    EXPECT_EQ(LeeConfiguracion(QStringLiteral("SinFila")), QStringLiteral(" "));
}

TEST_F(ConfigStore, ClosedConnectionGivesEmptyTextWithoutQuery) {
    configtest::cierraBase(gDB());
    QString aux = QStringLiteral("sin tocar");
    // Empty text tells a closed connection from a missing key, which gives one blank. Not even
    // THEME gets its default here, and the auxiliary output is untouched.
    EXPECT_EQ(Cfg(QStringLiteral("THEME"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("sin tocar"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ConfigStore, AReadTheOperatorAbandonsGivesEmptyText) {
    // A table that does not exist makes the query fail, which leads to a question to the operator.
    gTablaConfiguracion = QStringLiteral("TA_NO_EXISTE");
    // The answer has to be queued before the read that asks for it, and teardown fails the test if
    // one is left unused.
    dialogos->answer(platform::mb::Ignore);
    QString aux = QStringLiteral("previo");
    EXPECT_EQ(Cfg(QStringLiteral("THEME"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("previo"));
    EXPECT_EQ(dialogos->calls().size(), 1u) << "one question, from the database layer";

    // With this name the question comes from Cfg itself, as its title shows; the result is empty
    // text again.
    gTablaConfiguracion = QStringLiteral("TA CONFIG'URACION");
    dialogos->answer(platform::mb::Abort);
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QString());
    // Stops the test when there was no second question, because the next check indexes it.
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_TRUE(dialogos->calls()[1].title.contains(QStringLiteral(" - Cfg Aviso al operador!!! - 2 ")))
        << dialogos->calls()[1].title.toStdString();
}

TEST_F(ConfigStore, WriteInsertsThenUpdatesKeepingTheAuxiliaryValue) {
    // The key is trimmed and upper-cased, the value is trimmed and the group defaults to DATOS: '
    // plantilla ' with '  uno  ' is stored as PLANTILLA and uno.
    ASSERT_TRUE(
        GrabaDfg(QStringLiteral(" plantilla "), QStringLiteral("  uno  "), QStringLiteral("texto largo")));
    EXPECT_EQ(uno(QStringLiteral("SELECT CLAVE, GRUPO, VALOR, VALORAUX FROM TA_CONFIGURACION")),
              QStringLiteral("PLANTILLA|DATOS|uno|texto largo"));
    // No auxiliary text is given, so the update leaves the stored one in place.
    ASSERT_TRUE(GrabaDfg(QStringLiteral("Plantilla"), QStringLiteral("dos")));
    QString aux;
    EXPECT_EQ(Cfg(QStringLiteral("PLANTILLA"), aux), QStringLiteral("dos"));
    EXPECT_EQ(aux, QStringLiteral("texto largo"));
    // The second argument asks for a row with that value too: 'dos' matches, while 'otro' matches
    // nothing and reads as one blank.
    EXPECT_EQ(CfgAux(QStringLiteral("plantilla"), QStringLiteral("dos")), QStringLiteral("texto largo"));
    EXPECT_EQ(CfgAux(QStringLiteral("plantilla"), QStringLiteral("otro")), QStringLiteral(" "));

    // Blanks store empty text; numbers store their plain text.
    ASSERT_TRUE(GrabaDfg(QStringLiteral("Plantilla"), QStringLiteral("   ")));
    // A key stored empty reads as empty text, which keeps it apart from a missing key and its one
    // blank.
    EXPECT_EQ(Cfg(QStringLiteral("Plantilla")), QString());
    ASSERT_TRUE(GrabaDfg(QStringLiteral("CFondo"), QVariant(qlonglong(16774118))));
    EXPECT_EQ(Cfg(QStringLiteral("CFONDO")), QStringLiteral("16774118"));
    // Four writes to two keys leave two rows, so the repeated writes were updates.
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")), QStringLiteral("2"));
}

TEST_F(ConfigStore, ApostrophesInKeysValuesAndGroupsRoundTrip) {
    // Quotes and SQL words in a value are plain data: the text must come back unchanged and match
    // when CfgAux compares it.
    const QString valor = QStringLiteral("O'Higgins 1234' OR '1'='1");
    ASSERT_TRUE(GrabaDfg(QStringLiteral("CALLE"), valor, QStringLiteral("a'b")));
    QString aux;
    EXPECT_EQ(Cfg(QStringLiteral("CALLE"), aux), valor);
    EXPECT_EQ(aux, QStringLiteral("a'b"));
    EXPECT_EQ(CfgAux(QStringLiteral("CALLE"), valor), QStringLiteral("a'b"));
    ASSERT_TRUE(
        GrabaDfg(QStringLiteral("X' OR '1'='1"), QStringLiteral("v"), {}, false, QStringLiteral("G'1")));
    EXPECT_EQ(Cfg(QStringLiteral("X' OR '1'='1"), nullptr, QStringLiteral("G'1")), QStringLiteral("v"));
    // Read as a literal key this has no row, so it gives one blank rather than the value of some
    // other row.
    EXPECT_EQ(Cfg(QStringLiteral("' OR '1'='1")), QStringLiteral(" "));
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")), QStringLiteral("2"));
}

TEST_F(ConfigStore, ADatosWriteMovesTheRowFoundInAnotherGroupIntoDatos) {
    fila(QStringLiteral("SEPARADOR"), QStringLiteral("-"), QStringLiteral("VENTAS"), QStringLiteral("aux"));
    // Reading in DATOS, the default group, accepts a row of another group. A named group has to
    // match, case aside: 'ventas' finds VENTAS, while OTRO finds nothing.
    EXPECT_EQ(Cfg(QStringLiteral("Separador")), QStringLiteral("-")) << "DATOS reads any group";
    EXPECT_EQ(Cfg(QStringLiteral("Separador"), nullptr, QStringLiteral("OTRO")), QStringLiteral(" "));
    EXPECT_EQ(Cfg(QStringLiteral("Separador"), nullptr, QStringLiteral("ventas")), QStringLiteral("-"));

    // The write finds the row the same way a DATOS read does, so it changes the group of the
    // VENTAS row instead of adding a second one, and the auxiliary text goes along.
    ASSERT_TRUE(GrabaDfg(QStringLiteral("Separador"), QStringLiteral(":")));
    EXPECT_EQ(uno(QStringLiteral("SELECT GRUPO, VALOR, VALORAUX FROM TA_CONFIGURACION")),
              QStringLiteral("DATOS|:|aux"));
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")), QStringLiteral("1"));

    // Another group with its own condition gets a row of its own.
    ASSERT_TRUE(
        GrabaDfg(QStringLiteral("Separador"), QStringLiteral("/"), {}, false, QStringLiteral("COMPRAS")));
    // A write to a named group does not take over the DATOS row; both rows now exist and each
    // group reads its own.
    EXPECT_EQ(Cfg(QStringLiteral("Separador"), nullptr, QStringLiteral("COMPRAS")), QStringLiteral("/"));
    EXPECT_EQ(Cfg(QStringLiteral("Separador"), nullptr, QStringLiteral("DATOS")), QStringLiteral(":"));

    // With the key both in DATOS and elsewhere, the DATOS row is the one written; the other stays.
    fila(QStringLiteral("MARGEN"), QStringLiteral("1"), QStringLiteral("AAA"));
    // The AAA row was inserted first and also sorts first, so picking simply the first match would
    // change the wrong row.
    fila(QStringLiteral("MARGEN"), QStringLiteral("2"));
    ASSERT_TRUE(GrabaDfg(QStringLiteral("Margen"), QStringLiteral("3")));
    EXPECT_EQ(uno(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'MARGEN' AND GRUPO = 'DATOS'")),
              QStringLiteral("3"));
    EXPECT_EQ(uno(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'MARGEN' AND GRUPO = 'AAA'")),
              QStringLiteral("1"));
}

TEST_F(ConfigStore, FailedWritesAreReported) {
    gTablaConfiguracion.clear(); // the writer applies no default table
    EXPECT_FALSE(GrabaDfg(QStringLiteral("A"), QStringLiteral("1")));
    // A name holding a second statement makes the write fail as a whole. The count at the end can
    // only be read while TA_USUARIOS still exists.
    gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION; DROP TABLE TA_USUARIOS");
    EXPECT_FALSE(GrabaDfg(QStringLiteral("A"), QStringLiteral("1")));
    gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    // A key longer than the column is refused by the database.
    EXPECT_FALSE(GrabaDfg(QString(150, QLatin1Char('K')), QStringLiteral("1")));
    // One blank means that neither failed write left a row for this key.
    EXPECT_EQ(Cfg(QStringLiteral("A")), QStringLiteral(" "));
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_EQ(uno(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS")), QStringLiteral("0"));
}

TEST_F(ConfigStore, StatisticsDatabaseKeepsItsOwnTable) {
    // Only this test opens the statistics database; the base teardown closes it.
    configtest::abreBase(gDBEstadisticas(), dir.filePath(QStringLiteral("estadisticas.db")));
    EXPECT_EQ(CfgBX(QStringLiteral("TimeOut")), QStringLiteral(" "));
    EXPECT_EQ(CfgBX(QStringLiteral("Theme")), QStringLiteral("1"));
    // The number 0 is stored as the text 0, not treated as an empty value.
    ASSERT_TRUE(GrabaCfgBX(QStringLiteral("TimeOut"), 0, {}, false, QStringLiteral("BaseDeDatos")));
    // The row lies in the group BaseDeDatos, yet a read that names no group finds it, in any
    // letter case.
    EXPECT_EQ(CfgBX(QStringLiteral("TIMEOUT")), QStringLiteral("0"));
    EXPECT_EQ(Cfg(QStringLiteral("TimeOut")), QStringLiteral(" ")) << "the main table is another one";
    ASSERT_TRUE(GrabaCfgBX(QStringLiteral("TimeOut"), QStringLiteral("30 "), QStringLiteral("x"), false,
                           QStringLiteral("BaseDeDatos")));
    QString aux;
    EXPECT_EQ(CfgBX(QStringLiteral("TimeOut"), &aux), QStringLiteral("30"));
    EXPECT_EQ(aux, QStringLiteral("x"));

    configtest::cierraBase(gDBEstadisticas());
    // After closing, a read gives empty text and a write returns false, as a caller of either must
    // expect.
    EXPECT_EQ(CfgBX(QStringLiteral("TimeOut")), QString());
    EXPECT_FALSE(GrabaCfgBX(QStringLiteral("TimeOut"), 0, {}, false, QStringLiteral("BaseDeDatos")));
}

TEST_F(ConfigStore, CacheIsOffForThisProgram) {
    ASSERT_FALSE(CfgCacheHabilitado());
    fila(QStringLiteral("A"), QStringLiteral("1"));
    // Even a forced preload loads nothing while the cache is disabled.
    CfgCachePrecargarConfiguracion(true);
    EXPECT_FALSE(gCfgCachePrecargada);
    EXPECT_EQ(Cfg(QStringLiteral("A")), QStringLiteral("1"));
    // Direct SQL tells the store nothing, so a value kept in memory would still read as 1.
    ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '2'"));
    EXPECT_EQ(Cfg(QStringLiteral("A")), QStringLiteral("2")) << "every read is a query";
}

// A held step reads a key once (per group, case aside); its own writes are read back; after it
// every read is a query again.
TEST_F(ConfigStore, AHeldStepReadsEachKeyOnce) {
    fila(QStringLiteral("CALLE"), QStringLiteral("Florida"), QStringLiteral("DATOS"), QStringLiteral("aux"));
    fila(QStringLiteral("CALLE"), QStringLiteral("Otra"), QStringLiteral("IMPRESION"));
    int lecturas = 0;
    // SQLite calls this at the start of each statement, and those whose text mentions CLAVE are
    // counted. It is set after the rows are inserted, so the inserts do not count.
    sqlite3_trace_v2(
        gDB().gCnn.sqliteHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void* n, void*, void* x) {
            if (QByteArray(static_cast<const char*>(x)).contains("CLAVE")) ++*static_cast<int*>(n);
            return 0;
        },
        &lecturas);
    {
        // The hold lasts as long as this object, so the braces around it mark the step.
        const ConfiguracionRetenida retenida;
        QString aux;
        EXPECT_EQ(Cfg(QStringLiteral("CALLE")), QStringLiteral("Florida"));
        // Another letter case shares the held entry, and the auxiliary text was kept with it
        // although the first read did not ask for it.
        EXPECT_EQ(Cfg(QStringLiteral("calle"), aux), QStringLiteral("Florida"));
        EXPECT_EQ(aux, QStringLiteral("aux"));
        EXPECT_EQ(Cfg(QStringLiteral("CALLE"), nullptr, QStringLiteral("IMPRESION")), QStringLiteral("Otra"));
        {
            // The end of an inner hold must not drop what the outer one keeps.
            const ConfiguracionRetenida anidada;
            EXPECT_EQ(Cfg(QStringLiteral("CALLE")), QStringLiteral("Florida"));
        }
        // Four reads took two queries, one for CALLE in DATOS and one in IMPRESION; the lower-case
        // read and the nested one came from memory.
        EXPECT_EQ(lecturas, 2);
        ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'Corrientes' WHERE GRUPO = 'DATOS'"));
        EXPECT_EQ(Cfg(QStringLiteral("CALLE")), QStringLiteral("Florida")) << "held";
        // Unlike the direct UPDATE before it, a write through the store replaces what is held, so
        // a step reads back its own changes.
        ASSERT_TRUE(GrabaDfg(QStringLiteral("CALLE"), QStringLiteral("Lavalle")));
        EXPECT_EQ(Cfg(QStringLiteral("CALLE")), QStringLiteral("Lavalle"));
    }
    ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'Tucuman' WHERE GRUPO = 'DATOS'"));
    EXPECT_EQ(Cfg(QStringLiteral("CALLE")), QStringLiteral("Tucuman"));
    // The trace points at a local counter, so it has to be removed before the test returns and
    // teardown uses the connection.
    sqlite3_trace_v2(gDB().gCnn.sqliteHandle(), 0, nullptr, nullptr);
}

// What a held step reads of other tables through Retenido: once while held, a thrown read keeps
// nothing, a settings write drops it, and outside a held step every call reads.
TEST(Retenido, HeldOnceWhileASettingsHoldLives) {
    int lecturas = 0;
    // Returns a higher number at each run, so the results show whether it ran: 3 repeated means
    // held, a new number means a fresh read.
    auto lee = [&] { return QVariant(++lecturas); };
    EXPECT_EQ(Retenido(QStringLiteral("k"), lee).toInt(), 1);
    EXPECT_EQ(Retenido(QStringLiteral("k"), lee).toInt(), 2) << "nothing held without a hold";
    {
        const ConfiguracionRetenida retenida;
        EXPECT_EQ(Retenido(QStringLiteral("k"), lee).toInt(), 3);
        {
            const ConfiguracionRetenida anidada;
            EXPECT_EQ(Retenido(QStringLiteral("k"), lee).toInt(), 3);
        }
        EXPECT_EQ(Retenido(QStringLiteral("k"), lee).toInt(), 3) << "the outermost hold keeps it";
        EXPECT_EQ(Retenido(QStringLiteral("otra"), lee).toInt(), 4);
        // The exception reaches the caller and no entry stays under the key, so the next call runs
        // its function and gets 5.
        EXPECT_THROW(Retenido(QStringLiteral("falla"), []() -> QVariant { throw platform::VbError(5, "x"); }),
                     platform::VbError);
        EXPECT_EQ(Retenido(QStringLiteral("falla"), lee).toInt(), 5) << "a thrown read holds nothing";
        // Dropping CALLE also drops 'k', though the keys are unrelated: a change of settings
        // clears whatever Retenido holds.
        CfgCacheQuitar(QStringLiteral("CALLE"), {});
        EXPECT_EQ(Retenido(QStringLiteral("k"), lee).toInt(), 6) << "a settings write reads again";
    }
    // The outermost hold has ended, so the function runs again and gives 7.
    EXPECT_EQ(Retenido(QStringLiteral("k"), lee).toInt(), 7);
}

// Gives the process a sales program's name, which turns the cache on. Name and cache are
// process-wide, so teardown clears both before the database closes.
class ConfigCache : public BaseConfiguracion {
protected:
    void SetUp() override {
        BaseConfiguracion::SetUp();
        db::session::setNombreEjecutable(QStringLiteral("Ventas"));
    }
    void TearDown() override {
        db::session::setNombreEjecutable({});
        CfgCacheQuitar({}, {});
        BaseConfiguracion::TearDown();
    }
};

TEST_F(ConfigCache, KeysAreTableGroupAndKeyUpperCased) {
    // The leading blank is trimmed and the name upper-cased, so different spellings of one table
    // share their entries.
    gTablaConfiguracion = QStringLiteral(" ta_configuracion");
    EXPECT_EQ(CfgCacheClave(QStringLiteral(" CantidadDecimales "), QStringLiteral("datos")),
              QStringLiteral("TA_CONFIGURACION|DATOS|CANTIDADDECIMALES"));
    // An empty table name counts as TA_CONFIGURACION here, whereas GrabaDfg refuses to write with
    // one.
    gTablaConfiguracion.clear();
    EXPECT_EQ(CfgCacheClave(QStringLiteral("x"), QStringLiteral("g")),
              QStringLiteral("TA_CONFIGURACION|G|X"));
}

TEST_F(ConfigCache, PreloadAnswersFromMemoryAndSkipsLongTexts) {
    ASSERT_TRUE(CfgCacheHabilitado());
    fila(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("DATOS"), QStringLiteral("x"));
    fila(QStringLiteral("THEME"), QStringLiteral(""));
    // Nine thousand characters is too long for the preload, which leaves the key to be read when
    // first asked for.
    fila(QStringLiteral("LARGO"), QString(9000, QLatin1Char('z')));
    fila(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral(""));
    CfgCachePrecargarConfiguracion(true);
    ASSERT_TRUE(gCfgCachePrecargada);
    // From here on memory and table differ: an old value means the answer came from memory,
    // 'cambiado' means it came from a query.
    ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'cambiado'"));

    QString aux;
    EXPECT_EQ(Cfg(QStringLiteral("a"), aux), QStringLiteral("1"));
    EXPECT_EQ(aux, QStringLiteral("x"));
    // The preload keeps the empty text as it is; the default 1 for a blank THEME applies when the
    // row is read from the table.
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QString()) << "served as stored";
    EXPECT_EQ(Cfg(QStringLiteral("B")), QStringLiteral("b")) << "a blank group counts as DATOS";
    EXPECT_EQ(Cfg(QStringLiteral("LARGO")), QStringLiteral("cambiado"))
        << "long texts are read from the table";
    ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'otra vez'"));
    // The first read put 'cambiado' in the cache, so this second change of the table goes unseen.
    EXPECT_EQ(Cfg(QStringLiteral("LARGO")), QStringLiteral("cambiado")) << "and cached afterwards";
    EXPECT_EQ(Cfg(QStringLiteral("Falta")), QStringLiteral(" "));
    // Inserted with direct SQL, so the cached answer that the key is missing stays in force.
    fila(QStringLiteral("FALTA"), QStringLiteral("ahora"));
    EXPECT_EQ(Cfg(QStringLiteral("Falta")), QStringLiteral(" ")) << "a missing key is cached too";

    // A write drops its key; the others stay.
    ASSERT_TRUE(GrabaDfg(QStringLiteral("A"), QStringLiteral("nuevo")));
    EXPECT_EQ(Cfg(QStringLiteral("A")), QStringLiteral("nuevo"));
    // B still gives its preloaded text although the table now holds 'otra vez', so the write of A
    // dropped only A.
    EXPECT_EQ(Cfg(QStringLiteral("B")), QStringLiteral("b"));

    // A preload that is not forced keeps the memory; a blank key empties it.
    CfgCachePrecargarConfiguracion(false);
    EXPECT_EQ(Cfg(QStringLiteral("B")), QStringLiteral("b"));
    // A key of blanks stands for the whole cache: the preloaded mark goes too, and the next read
    // of B is a query.
    CfgCacheQuitar(QStringLiteral("  "), {});
    EXPECT_FALSE(gCfgCachePrecargada);
    EXPECT_EQ(Cfg(QStringLiteral("B")), QStringLiteral("otra vez"));
}

} // namespace
