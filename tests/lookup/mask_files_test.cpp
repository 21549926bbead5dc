/*
 * Checks the two files that keep a view's query settings: the masks, stored as 1202-byte records,
 * and the column widths, stored as quoted text lines. The tests create or write a file at the path
 * the lookup module gives, call the module, and compare the raw bytes or the mask read back by
 * table name. Both paths are shared by all these tests, so the fixture deletes the files before
 * and after each one; a leftover would change the next result.
 */
#include "lookup/lookup_services.h"
#include "lookup/mask_files.h"

#include "platform/encoding.h"
#include "platform/paths.h"

#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so an absent file and an empty one look the same
// here; tests that care use QFile::exists.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves only this function: when the file cannot be opened the test is marked as
// failed, but its remaining lines still run.
void escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class MascarasTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"consultas.bxw", "CONSULTASLEN.BXW", "CONSULTASLEN.AUX"})
            QFile::remove(
                platform::paths::findCaseInsensitive(platform::paths::dataFile(QString::fromLatin1(n))));
    }
    void TearDown() override { SetUp(); }
};

TEST_F(MascarasTest, NewFileHoldsTheElevenDefaultMasksInFixedRecords) {
    const QString ruta = lookup::rutaMascaras();
    ModGlobal::CrearMascarasConsultas(ruta);
    const QByteArray bytes = leer(ruta);
    // Eleven records of 1202 bytes: 11 * 1202 = 13222, with no header and nothing after the last
    // one.
    ASSERT_EQ(bytes.size(), 13222);

    // Record 9: Tabla and Campos padded with blanks, CR LF at the end.
    const QByteArray r9 = bytes.mid(8 * 1202, 1202);
    // Record layout by offset: title at 0, table at 100, fields at 200, filter at 700, line end at
    // 1200. Record 9 starts at 8 * 1202 = 9616.
    EXPECT_EQ(r9.mid(100, 100), QByteArray("V_TA_Tareas").leftJustified(100, ' '));
    EXPECT_EQ(r9.mid(200, 500), QByteArray("|Descripcion|IdTarea|").leftJustified(500, ' '));
    EXPECT_EQ(r9.mid(700, 500), QByteArray(500, ' '));
    EXPECT_EQ(r9.mid(1200), QByteArray("\r\n"));

    const struct {
        const char* tabla;
        const char* campos;
    } esperadas[] = {
        {"V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
        {"vt_clientes", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
        {"VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
        {"MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
        {"V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
        {"V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
        {"V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
        {"MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
        {"V_TA_Tareas", "|Descripcion|IdTarea|"},
        {"V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
        {"V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
    };
    for (const auto& e : esperadas) {
        const auto m = lookup::buscaMascara(ruta, QString::fromLatin1(e.tabla));
        ASSERT_TRUE(m.has_value()) << e.tabla;
        EXPECT_EQ(m->campos, QString::fromLatin1(e.campos)) << e.tabla;
        // The filter is stored as 500 blanks, so the reader has to strip the padding for it to
        // come back empty.
        EXPECT_TRUE(m->filtro.isEmpty());
    }
}

TEST_F(MascarasTest, IncompleteTailIsOverwrittenAndTheFirstRecordOfANameCounts) {
    const QString ruta = lookup::rutaMascaras();
    QByteArray inicial = lookup::registroMascara(QStringLiteral("A"), QStringLiteral("VT_CLIENTES"),
                                                 QStringLiteral("|CODIGO|"), QString());
    // One whole record plus 98 stray bytes. The new record must start at the last full boundary,
    // 1202, and not at 1300, or every later offset would be shifted; the result is 2 * 1202 = 2404
    // bytes.
    inicial += QByteArray(98, 'x'); // 1300 bytes
    escribir(ruta, inicial);
    lookup::agregaMascara(ruta, QStringLiteral("B"), QStringLiteral("VT_CLIENTES"), QStringLiteral("|OTRO|"),
                          QString());
    const QByteArray bytes = leer(ruta);
    ASSERT_EQ(bytes.size(), 2404);
    EXPECT_EQ(bytes.mid(1202, 1), QByteArray("B"));
    // Both records carry this table name, so appending a mask does not override one that is
    // already there.
    EXPECT_EQ(lookup::buscaMascara(ruta, QStringLiteral("vt_clientes"))->campos, QStringLiteral("|CODIGO|"));
}

TEST_F(MascarasTest, WidthsReplaceTheKeysLineAndKeepTheOthers) {
    const QString ruta = lookup::rutaAnchos();
    escribir(ruta, "\"VT_CLIENTES\",\"100|200|\"\r\n\"V_MV_TROPA\",\"1|2|\"\r\n");
    // The key matches without regard to case, and the line is rewritten in its place with the
    // caller's spelling.
    ModGlobal::GrabarAnchosConsulta(QStringLiteral("v_mv_tropa"), QStringLiteral("5|6|"));
    EXPECT_EQ(leer(ruta), QByteArray("\"VT_CLIENTES\",\"100|200|\"\r\n\"v_mv_tropa\",\"5|6|\"\r\n"));
    EXPECT_FALSE(QFile::exists(platform::paths::dataFile(QStringLiteral("CONSULTASLEN.AUX"))));

    // With no file to read, the call makes one that holds just this line.
    QFile::remove(ruta);
    ModGlobal::GrabarAnchosConsulta(QStringLiteral("VT_CLIENTES"), QStringLiteral("7|"));
    EXPECT_EQ(leer(ruta), QByteArray("\"VT_CLIENTES\",\"7|\"\r\n"));
}

// The widths file read with a BOM and CR alone goes back so; one in UTF-16 is named and left whole,
// never replaced by one view's widths.
TEST_F(MascarasTest, WidthsKeepTheFilesFormOrLeaveAFileTheyCannotRead) {
    testsupport::ScopedDialogs dialogos;
    const QString ruta = lookup::rutaAnchos();
    escribir(ruta, "\xEF\xBB\xBF\"VT_CLIENTES\",\"100|200|\"\r\"V_MV_TROPA\",\"1|2|\"\r");
    ModGlobal::GrabarAnchosConsulta(QStringLiteral("v_mv_tropa"), QStringLiteral("5|6|"));
    EXPECT_EQ(leer(ruta), QByteArray("\xEF\xBB\xBF\"VT_CLIENTES\",\"100|200|\"\r\"v_mv_tropa\",\"5|6|\"\r"));

    QByteArray utf16("\xFF\xFE", 2);
    // Widens each ASCII character to two bytes, low byte first, to agree with the FF FE mark.
    for (const char c : QByteArray("\"VT_CLIENTES\",\"100|200|\"\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    escribir(ruta, utf16);
    // Forgets earlier dialogs so that the count below covers this call alone.
    dialogos->clear();
    ModGlobal::GrabarAnchosConsulta(QStringLiteral("VT_CLIENTES"), QStringLiteral("7|"));
    EXPECT_EQ(leer(ruta), utf16);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(ruta + QStringLiteral(": está en UTF-16")))
        << dialogos->calls()[0].text.toStdString();
    QFile::remove(ruta);
}

TEST_F(MascarasTest, LivestockMasksOnlyForTheTwoViews) {
    ModGlobal::CrearMascarasTropa(QStringLiteral("VT_CLIENTES"));
    EXPECT_FALSE(QFile::exists(lookup::rutaMascaras()));
    EXPECT_FALSE(QFile::exists(lookup::rutaAnchos()));

    ModGlobal::CrearMascarasTropa(QStringLiteral("V_MV_Tropa"));
    const auto m = lookup::buscaMascara(lookup::rutaMascaras(), QStringLiteral("v_mv_tropa"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->titulo, QStringLiteral("TROPA"));
    EXPECT_EQ(m->campos, QStringLiteral("|FechaDte|Dte|IdTropa|Patente|Chofer|NroGuia|CuitVendedor|"));
    // Seven widths, one for each of the seven mask fields, under the view name as the caller
    // spelled it.
    EXPECT_EQ(
        leer(lookup::rutaAnchos()),
        QByteArray("\"V_MV_Tropa\",\"1529.188|1575.081|1139.384|1304.258|3058.377|2908.234|1933.724|\"\r\n"));
}

} // namespace
