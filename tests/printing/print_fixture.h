/*
 * Gives the printing tests a closed setting in which the print routines run and their results can
 * be inspected. SetUp opens the demo database in a temporary folder and then replaces program-wide
 * settings: the program folder, the workstation's environment, the print channel and the printer
 * list. A test adds its rows and forms with the helpers, calls a routine, and reads what the
 * recorder and the scripted dialogs collected. As those settings outlive a test, TearDown has to
 * undo them. A derived fixture must call PrintTest::SetUp before it uses the database.
 */
#pragma once
// A demo database behind the program-wide database object (its schema holds the voucher tables
// the print routine reads), a program folder of report definitions, a fake printer list and a
// recorder in place of the report class.
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "demo_db.h"
#include "platform/paths.h"
#include "printing/engine/ext_reportes.h"
#include "printing/impresoras.h"
#include "printing/salida_reportes.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace printtest {

// One recorded print, held by value: the engine object is shared by the whole program, and a later
// print may change its destination, printer or formulas.
struct Impresion {
    printing::LlamadaReporte llamada;
    int16_t destino = -1;
    QString dispositivo, nombreImpresora, puerto;
    QStringList formulasLista;
    // The optional formulas that were passed, in order.
    QStringList formulas() const {
        QStringList r;
        // Unset formulas are left out, so a position in the result need not be the position in
        // llamada.formulas.
        for (const auto& f : llamada.formulas)
            if (f) r << *f;
        return r;
    }
};

// Stands in for the real print channel: it notes what it is asked to print and produces no output.
class Grabador : public printing::CanalReportes {
public:
    void imprimir(printing::engine::ExtReportes& r, const printing::LlamadaReporte& l) override {
        // Reads the engine's state during the call, while it still belongs to this print. The
        // values fill Impresion by position, so a field added in the middle of that struct has to
        // be added here as well.
        impresiones.push_back({l, r.DestinoActual(), r.DispositivoImpresora(), r.NombreImpresora(),
                               r.PuertoImpresora(), r.Formulas()});
        // Runs after the record is stored, so the hook finds the current print at the end of
        // impresiones. Calling an empty std::function would throw, hence the test.
        if (alImprimir) alImprimir();
    }
    void finImpresion(printing::engine::ExtReportes&, int16_t codigo) override { fines.push_back(codigo); }
    std::vector<Impresion> impresiones;
    std::vector<int16_t> fines;
    std::function<void()> alImprimir;
};

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test's body, but TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        // A fatal assertion inside the helper ends just the helper; this wrapper makes it stop
        // SetUp too.
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseDemo(dir.filePath(QStringLiteral("pagos.db"))));
        ModGlobal::gPuestoTrabajo = QStringLiteral("ID");

        ASSERT_TRUE(QDir().mkpath(programa()));
        platform::paths::setProgramFolderForTests(programa());
        // These two names form the prefix of the workstation's own rows in the report table, as in
        // "PC1|ana|OPAGO".
        entorno.set("COMPUTERNAME", QByteArray("PC1")).set("USERNAME", QByteArray("ana"));

        // The channel that was in place is kept so that TearDown can put it back.
        previo = printing::EstableceCanalReportes(grabador);
        // The function holds this fixture's pointer, so TearDown must clear it before the fixture
        // goes away.
        printing::EstableceListaImpresoras([this] {
            ++consultasImpresoras;
            // Lets printers vanish in the middle of a test. With impresorasHastaConsulta at 2, the
            // first two queries return the list and the third an empty one, as the counter is
            // raised before the comparison.
            return consultasImpresoras > impresorasHastaConsulta ? QList<printing::ImpresoraInstalada>{}
                                                                 : impresoras;
        });
        // The engine object is global, so the destination, printer and formulas left by an earlier
        // test are wiped here.
        auto& r = printing::engine::gReportes();
        r.AsignarDestino(r.DestinoPantalla());
        r.DispositivoImpresora({});
        r.NombreImpresora({});
        r.PuertoImpresora({});
        r.AsignarFormulas({});
    }
    void TearDown() override {
        printing::EstableceCanalReportes(previo);
        printing::EstableceListaImpresoras({});
        printing::EstableceImpresionComandera({});
        printing::EstableceImpresionSelectiva({});
        platform::paths::setProgramFolderForTests({});
        testsupport::cierraBaseDemo();
        // An answer that was scripted but not asked for means an expected box did not appear, and
        // fails the test.
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }

    // DDL straight on the engine, for tables of a test's own.
    void ddl(const QString& sql) {
        char* msg = nullptr;
        const int rc =
            sqlite3_exec(gDB().gCnn.sqliteHandle(), sql.toUtf8().constData(), nullptr, nullptr, &msg);
        // Ends this helper alone when it fails: the calling test goes on.
        ASSERT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " " << sql.toStdString();
    }
    void exec(const QString& sql) { gDB().gCnn.Execute(sql); }
    // Returns the value as a complete SQL literal, so the placeholders in the statements stand
    // without quotes around them.
    static QString q(const QString& v) { return db::sqlLiteral(v); }
    void cfg(const QString& clave, const QString& valor) {
        // Removes the key first, so a test can set it again and still leave a single row.
        exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = %1").arg(q(clave)));
        exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) "
                            "VALUES (%1, 'DATOS', %2, '', 0)")
                 .arg(q(clave), q(valor)));
    }
    void tipo(const QString& codigo, const QString& sistema) {
        // The schema may already hold a book of the type: the test's row replaces it.
        exec(QStringLiteral("DELETE FROM V_TA_CPTE WHERE CODIGO = %1").arg(q(codigo)));
        exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, SISTEMA, Letras) VALUES (%1, %2, 'X')")
                 .arg(q(codigo), q(sistema)));
    }
    // Print settings of a type and letter for every workstation (usuario empty) or one.
    void config(const QString& tc, const QString& letra, const QString& impresora, const QString& copias,
                const QString& destino, const QString& usuario = {}) {
        // With no user the word NULL goes in as it is; through q() it would become a text.
        exec(QStringLiteral(
                 "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, "
                 "DestinoDefault) VALUES (%1, %2, %3, %4, %5, '0', %6)")
                 .arg(q(tc), q(letra), usuario.isEmpty() ? QStringLiteral("NULL") : q(usuario), q(impresora),
                      q(copias), q(destino)));
    }
    void reporte(const QString& nombre, const QString& a1, const QString& a2 = {}, const QString& a3 = {},
                 const QString& a4 = {}) {
        exec(QStringLiteral(
                 "INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3, Archivo4) VALUES (%1, "
                 "%2, %3, %4, %5)")
                 .arg(q(nombre), q(a1), q(a2), q(a3), q(a4)));
    }
    // A report definition of ours in a folder (the program folder by default).
    QString definicion(const QString& base, const QString& carpeta = {}, const QByteArray& json = {}) {
        // Writes the .json but returns the .rpt path beside it, since reports are named by the
        // latter: definicion("OPAGO") writes prog/OPAGO.json and returns prog/OPAGO.rpt. A second
        // call with the same name replaces the content.
        const QString c = carpeta.isEmpty() ? programa() : carpeta;
        QDir().mkpath(c);
        QFile f(c + u'/' + base + QStringLiteral(".json"));
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json.isEmpty() ? QByteArray("{ \"name\": \"") + base.toUtf8() +
                                     "\", \"query\": { \"select\": \"SELECT 1 AS X\" } }"
                               : json);
        return c + u'/' + base + QStringLiteral(".rpt");
    }
    QString programa() const { return dir.filePath(QStringLiteral("prog")); }
    // Texts of the boxes shown so far.
    QStringList textos() {
        QStringList r;
        for (const auto& c : dialogos->calls())
            r << c.text;
        return r;
    }

    // Declared first and so destroyed last: the folder is removed after the other members are
    // gone.
    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogos;
    testsupport::ScopedEnv entorno;
    std::shared_ptr<Grabador> grabador = std::make_shared<Grabador>();
    std::shared_ptr<printing::CanalReportes> previo;
    QList<printing::ImpresoraInstalada> impresoras;
    int consultasImpresoras = 0;
    int impresorasHastaConsulta = 1000;
};

} // namespace printtest
