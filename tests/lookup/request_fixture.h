/*
 * Lets a test play the user and then look at what a search did. The test writes its wishes into
 * the shared Guion and calls the lookup code, which gets its windows from the factories installed
 * by SetUp. The fake window copies what it received into that same Guion, applies the choice and
 * leaves the result in its own fields for the calling code. Database object, settings and script
 * are program-wide, so SetUp puts them in a known state and TearDown closes the connection and
 * removes the hooks.
 */
#pragma once
// A demo database on SQLite behind the program-wide database object, the default query masks
// in a temporary folder, configuration from a map, and a fake list window that really runs
// its query and accepts the row the test picks.
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "demo_db.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lookup_services.h"
#include "lookup/lookup_window.h"
#include "lookup/mask_files.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lookuptest {

// One result row. The two lists run in parallel, so a value is found at the index of its column.
struct Fila {
    QStringList columnas;
    QStringList valores;
    bool marcada = false;
    // Ignores case and outer blanks, and the first match counts when a column is repeated. An
    // unknown column gives an empty string, the same as an empty value.
    QString valor(const QString& columna) const {
        for (int i = 0; i < columnas.size(); ++i)
            if (columnas[i].trimmed().compare(columna.trimmed(), Qt::CaseInsensitive) == 0) return valores[i];
        return {};
    }
};

// What the last window received and what the test wants it to do.
struct Guion {
    int mostradas = 0;
    // When false the SQL is recorded but not run, which serves for views the demo database may
    // lack.
    bool ejecutaConsulta = true;
    // Row to accept, -1 to cancel; the rows are those the query returned (or that were added).
    std::function<int(const std::vector<Fila>&)> elegir = [](const std::vector<Fila>&) { return 0; };
    // For check lists: tick these rows before Aceptar (empty: leave the marks as they are).
    std::vector<int> marcar;
    // Copies of what the window got.
    QString sql, campoDevuelto, gConnString, filtroInicial, titulo, campoBusqueda;
    bool checkBoxes = false, ordenarPorLwv = false, nuevaOculta = false;
    // Empty when the window was given no list of fields, which is not the same as a list with no
    // entries.
    std::optional<QStringList> cmpsDevueltos;
    int anchoTwips = 0;
    std::vector<Fila> filas;
};

// A static inside an inline function is one object for the whole program, so the tests and the
// windows see the same script.
inline Guion& guion() {
    static Guion g;
    return g;
}

class FakeLista : public lookup::VentanaLista {
public:
    void cargar() override {
        // Both desmarcarFilas and mostrarModal load the rows; a second load would double them and
        // wipe the collected values.
        if (m_cargada) return;
        m_cargada = true;
        Valores = QVariantList{};
        Cantidades = QVariantList{};
        // Without SQL the rows are those added one by one with agregarFila.
        if (sql.trimmed().isEmpty() || !guion().ejecutaConsulta) return;
        db::Recordset rs;
        gDB().AbrirRecordset(sql + QLatin1Char(' '), rs);
        // A failed query marks the test as failed but leaves only this method; the window goes on
        // with no rows.
        ASSERT_EQ(rs.State(), db::adStateOpen) << sql.toStdString();
        QStringList columnas;
        for (int i = 0; i < rs.fieldCount(); ++i)
            columnas << rs.Fields(i).Name();
        for (; !rs.Eof(); rs.MoveNext()) {
            Fila f{columnas, {}};
            for (int i = 0; i < rs.fieldCount(); ++i)
                f.valores << rs.Fields(i).toString();
            m_filas.push_back(f);
        }
    }
    void desmarcarFilas() override {
        // The rows must be loaded first, or there would be nothing to unmark and a later load
        // would bring them in afterwards.
        cargar();
        for (Fila& f : m_filas)
            f.marcada = false;
    }
    void mostrarModal() override {
        cargar();
        Guion& g = guion();
        ++g.mostradas;
        g.sql = sql;
        g.campoDevuelto = CampoDevuelto;
        g.gConnString = gConnString;
        g.filtroInicial = FiltroInicial;
        g.checkBoxes = CheckBoxes;
        g.ordenarPorLwv = OrdenarPorLwv;
        g.cmpsDevueltos = CmpsDevueltos;
        g.campoBusqueda = CampoBusqueda;
        // Only adds ticks to those already set. An index past the end makes at() throw, so a wrong
        // script does not pass unnoticed.
        for (int i : g.marcar)
            m_filas.at(i).marcada = true;
        // Copied after the ticks and before the choice, so a cancelled window leaves its rows to
        // be checked too.
        g.filas = m_filas;
        const int elegida = g.elegir(m_filas);
        // Resetting the lists, rather than emptying them, lets the caller tell a cancel from an
        // accepted window with nothing chosen.
        if (elegida < 0) { // Cancelar
            ValorDevuelto = QString();
            CmpsDevueltos.reset();
            Valores.reset();
            return;
        }
        QString campo = CampoDevuelto;
        // In a check list the ticks decide, and the chosen index only says accept or cancel.
        // Without a return field the first column is used.
        if (CheckBoxes) {
            if (campo.trimmed().isEmpty() && !m_filas.empty()) campo = m_filas.front().columnas.value(0);
            for (const Fila& f : m_filas)
                if (f.marcada) Valores->append(f.valor(campo));
            return;
        }
        // The default choice of 0 ends here when the query found nothing: accepted, but with no
        // value set.
        if (static_cast<size_t>(elegida) >= m_filas.size()) return; // Aceptar with no row selected
        const Fila& f = m_filas.at(static_cast<size_t>(elegida));
        // Values follow the order of the requested fields; a field the query did not return adds
        // an empty one, so positions still agree.
        if (CmpsDevueltos)
            for (const QString& c : *CmpsDevueltos)
                Valores->append(f.valor(c));
        ValorDevuelto = f.valor(campo);
    }
    void setTitulo(const QString& t) override { guion().titulo = t; }
    void ocultarNuevaBusqueda() override { guion().nuevaOculta = true; }
    void prepararColumnaUnica(const QString& t, bool) override { m_columna = t; }
    void agregarFila(const QString& texto, bool marcada) override {
        m_filas.push_back(Fila{{m_columna}, {texto}, marcada});
    }
    void setAnchoTwips(int twips) override { guion().anchoTwips = twips; }
    // A fixed width keeps results independent of the screen the tests run on.
    int anchoPantallaTwips() const override { return 19200; }

private:
    bool m_cargada = false;
    QString m_columna;
    std::vector<Fila> m_filas;
};

// Accepts the same node each time: it neither runs the SQL nor asks elegir, so a cancel cannot be
// scripted for the tree.
class FakeArbol : public lookup::VentanaArbol {
public:
    void mostrarModal() override {
        Guion& g = guion();
        ++g.mostradas;
        g.sql = sql;
        g.campoDevuelto = CampoDevuelto;
        g.checkBoxes = CheckBoxes;
        ValorDevuelto = QStringLiteral("nodo");
        Valores = QVariantList{QStringLiteral("nodo")};
    }
};

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString base = dir.filePath(QStringLiteral("consultas.db"));
        // The demo company is made once; every test works on its own copy.
        ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), base));
        DB_Dll& d = gDB();
        // A connection still open from before would keep pointing at another database file.
        if (d.gCnn.State() == db::adStateOpen) d.gCnn.Close();
        d.gConnString = db::sqliteConnectionText(base);
        d.gCnn.Open(d.gConnString);
        d.gOpenFlag = true;
        d.gEsAdmin = true;

        config.clear();
        // The caller's default is ignored: a key missing from the map reads as empty. The function
        // holds this fixture's address, so TearDown has to remove it.
        lookup::setLectorConfiguracion(
            [this](const QString& clave, const QString&) { return config.value(clave.toUpper()); });
        lookup::valoresInicio() = {};
        lookup::setFabricaVentanaLista([] { return std::make_unique<FakeLista>(); });
        lookup::setFabricaVentanaArbol([] { return std::make_unique<FakeArbol>(); });
        guion() = Guion{};

        Lib_ClsCons3& c = gConsultas();
        c.gRutaMascaraConsultas = dir.filePath(QStringLiteral("consultas.bxw"));
        c.gUsarMascarasConsultas = true;
        c.gConnString.clear();
        c.Checks = false;
        c.CampoDevuelto.clear();
        c.ValorDevuelto = QVariant();
        c.CmpsDevueltos = QStringList{};
        // Needs the path set above. Each test thus starts with the default masks in its own folder
        // and may change or delete them.
        ModGlobal::CrearMascarasConsultas(c.gRutaMascaraConsultas);
    }
    void TearDown() override {
        DB_Dll& d = gDB();
        // Closed here because the temporary folder is deleted later, when the fixture's members
        // are destroyed.
        if (d.gCnn.State() == db::adStateOpen) d.gCnn.Close();
        d.gOpenFlag = false;
        lookup::setLectorConfiguracion({});
        lookup::setFabricaVentanaLista({});
        lookup::setFabricaVentanaArbol({});
    }
    void exec(const QString& sql) { gDB().gCnn.Execute(sql); }

    QTemporaryDir dir;
    QMap<QString, QString> config; // keys in upper case
    testsupport::ScopedDialogs dialogs;
};

} // namespace lookuptest
