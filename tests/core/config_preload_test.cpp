/*
 * Checks CfgMasUsadas, which loads a set of configuration values and the current user's row into
 * program-wide globals. Each test fills the tables it needs, runs the load and then compares the
 * globals, and in places the stored rows, the log or the dialogs. The globals outlive a test, so
 * the fixture resets some before each one, and several tests first set a value that the load has
 * to change or keep. The user must be set before the load, because the user's row decides the
 * unit, the classes and whether the proforma flag stays on.
 */
#include "config_fixture.h"

#include "core/company_data.h"
#include "core/config_preload.h"
#include "core/modglobal_errors.h"
#include "db/session.h"

#include <QFile>

using configtest::BaseConfiguracion;
using namespace ModGlobal;

namespace {

class ConfigPreload : public BaseConfiguracion {
protected:
    void SetUp() override {
        BaseConfiguracion::SetUp();
        gUsuarioSistema = QStringLiteral("cajero");
        gUNegocio.clear();
        gClasesPUsa.clear();
        // Differs from the 16774118 that the empty-table test finds stored, so an unassigned back
        // colour would show.
        gCFondo = 16777215;
        gCLetra = 0;
        QFile::remove(ArchivoLogErrores());
    }
    // The load sets the session flag and installs the reader hook. Both are cleared before the
    // base class closes the database that the hook reads from.
    void TearDown() override {
        db::session::gConfidencialidad = false;
        EstableceLectorConfiguracion({});
        BaseConfiguracion::TearDown();
    }
    // With verproforma at 0 the user loses the proforma flag even when the configuration says SI.
    void usuario(const QString& nombre, const QString& unidad, int verproforma, const QString& clases) {
        ejecuta(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, UNegocio, verproforma, CLASEPUSA) "
                               "VALUES (%1, 'PAGOS', %2, %3, %4)")
                    .arg(lit(nombre), lit(unidad))
                    .arg(verproforma)
                    .arg(lit(clases)));
    }
    // The CUIT decides whose VAT condition applies: with an empty one the unit takes the
    // company's, with its own the CONDICIONIVA_UN key of the unit is used.
    void unidad(const QString& codigo, const QString& razon, const QString& cuit, const QString& pdv) {
        ejecuta(
            QStringLiteral(
                "INSERT INTO V_TA_UnidadNegocio (codigo, razon_social, Cuit, PDV) VALUES (%1, %2, %3, %4)")
                .arg(lit(codigo), lit(razon), lit(cuit), lit(pdv)));
    }
};

TEST_F(ConfigPreload, EmptyTableGivesTheDefaultsAndWritesTheColours) {
    // An old value that the load must replace with the default 1000.
    gTopDefault = QStringLiteral("previo");
    CfgMasUsadas(QStringLiteral("/opt/pagos/"));
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    // A missing key reads as one blank, and this setting is kept untrimmed.
    EXPECT_EQ(gCantidadDecimales, QStringLiteral(" "));
    EXPECT_EQ(gTopDefault, QStringLiteral("1000"));
    // This flag is on when its key is missing, the opposite of those in the loop below.
    EXPECT_TRUE(gModuloOrdenDeTrabajo);
    for (bool flag : {gMostrarStockenConsultas, gConfidencialidad, gUsaFacturaProforma, gRazonSocialPorUneg,
                      gValidaCodigoBarra, gVModificaCPrecio, gCModificaCPrecio, gMaderera, gPideClaveStockNeg,
                      gBloqueoActivo, gUtilizarFechaDia, gAsignacionAutomaticaDeLoteINGOP})
        EXPECT_FALSE(flag);
    EXPECT_EQ(gArchivoDocTareas, QStringLiteral("/opt/pagos/BXDOCTareas.bxw"));
    EXPECT_EQ(gTituloClientes, QString());
    EXPECT_EQ(gPeriodo, 0);
    EXPECT_TRUE(gMaxDto.isZero());
    // Both stored colours read 0: the defaults are written and the back colour follows.
    EXPECT_EQ(uno(QStringLiteral("SELECT VALOR, GRUPO FROM TA_CONFIGURACION WHERE CLAVE = 'CFONDO'")),
              QStringLiteral("16774118|DATOS"));
    EXPECT_EQ(uno(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CLETRA'")),
              QStringLiteral("0"));
    EXPECT_EQ(gCFondo, kColorFondoPorDefecto);
    EXPECT_EQ(gCLetra, 0);
    EXPECT_EQ(gUNegocio, QStringLiteral("   1")) << "a user without a row";
    // The number falls back to 1 while the text keeps the single blank of the missing key.
    EXPECT_EQ(gCondicionIvaEmpresa, 1);
    EXPECT_EQ(gCondicionIvaEmpresaTexto, QStringLiteral(" "));
    // The utility routines now read the table.
    EXPECT_EQ(LeeConfiguracion(QStringLiteral("CFondo")), QStringLiteral("16774118"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ConfigPreload, StoredValuesFollowTheirRules) {
    // The blanks and letter case in these values matter, since each setting has its own rule: ' SI
    // ' turns gRazonSocialPorUneg on, while ' SI' leaves gUsaCCosto off.
    const std::vector<std::pair<const char*, const char*>> filas = {{"MostrarStockenConsultas", "si"},
                                                                    {"TituloClientes", "  Clientes  "},
                                                                    {"CantidadDecimales", " 3"},
                                                                    {"CantidadDecimalesVentas", "4"},
                                                                    {"SS_CONFIDENCIALIDAD", "SI"},
                                                                    {"UsaFacturaProforma", "SI"},
                                                                    {"USACCOSTO", " SI"},
                                                                    {"PERIODO", "2024.5"},
                                                                    {"RazonSocialPorUneg", " SI "},
                                                                    {"VALIDACODIGOBARRA", "si "},
                                                                    {"CFondo", "16776960"},
                                                                    {"CLetra", "255"},
                                                                    {"ModuloOrdenDeTrabajo", " no "},
                                                                    {"V_ModificaCPrecio", "x"},
                                                                    {"C_ModificaCPrecio", "NO"},
                                                                    {"MADERERA", "  "},
                                                                    {"MAD_TIRAS", " t "},
                                                                    {"MaxDto", " 12,5 "},
                                                                    {"SS_BloqueoActivo", "Si"},
                                                                    {"UTILIZARFECHADIA", "SI "},
                                                                    {"CONDIVAEMPRESA", "6"},
                                                                    {"Top_Default", " 50"},
                                                                    {"PideClave_LimiteCredito", "SI"}};
    for (const auto& [clave, valor] : filas)
        fila(QString::fromLatin1(clave), QString::fromLatin1(valor));
    usuario(QStringLiteral("cajero"), QStringLiteral("   2"), 0, QStringLiteral(" A,B, C "));
    // The empty CUIT makes this unit invoice as the company, so CONDIVAEMPRESA applies to it.
    unidad(QStringLiteral("   2"), QStringLiteral("Sucursal"), QString(), QStringLiteral("0003"));

    CfgMasUsadas(QStringLiteral("/p/"));
    EXPECT_TRUE(gMostrarStockenConsultas);
    EXPECT_EQ(gTituloClientes, QStringLiteral("Clientes"));
    EXPECT_EQ(gCantidadDecimales, QStringLiteral(" 3")) << "the sales programs' decimals do not apply here";
    EXPECT_TRUE(gConfidencialidad);
    // The load copies the flag to the database session as well, which is why teardown has to clear
    // it.
    EXPECT_TRUE(db::session::gConfidencialidad);
    EXPECT_FALSE(gUsaCCosto) << "plain yes flags are not trimmed";
    EXPECT_TRUE(gRazonSocialPorUneg);
    EXPECT_TRUE(gValidaCodigoBarra);
    // 2024.5 lies midway between 2024 and 2025 and goes to the even one.
    EXPECT_EQ(gPeriodo, 2024) << "half to even";
    // 16776960 is FFFF00 in hexadecimal, full blue and green in blue-green-red order. The row
    // keeps that number, as the next check shows.
    EXPECT_EQ(gCFondo, kColorFondoPorDefecto) << "cyan is replaced in memory";
    EXPECT_EQ(uno(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CFondo'")),
              QStringLiteral("16776960"));
    EXPECT_EQ(gCLetra, 255);
    // Trimmed and compared without regard to case, so ' no ' switches the module off.
    EXPECT_FALSE(gModuloOrdenDeTrabajo);
    // Here a text other than yes counts as on: 'x' gives true, while 'NO' and, for MADERERA,
    // blanks give false.
    EXPECT_TRUE(gVModificaCPrecio);
    EXPECT_FALSE(gCModificaCPrecio);
    EXPECT_FALSE(gMaderera);
    EXPECT_TRUE(gPideClaveLimiteCredito);
    EXPECT_EQ(gMadTiras, QStringLiteral("t"));
    // Currency holds ten-thousandths, so ' 12,5 ' is trimmed, read with a decimal comma and
    // becomes 12.5 * 10000 = 125000.
    EXPECT_EQ(gMaxDto, platform::Currency::fromRaw(125000));
    EXPECT_TRUE(gBloqueoActivo);
    // The trailing blank in 'SI ' is enough to leave this flag off.
    EXPECT_FALSE(gUtilizarFechaDia);
    EXPECT_EQ(gTopDefault, QStringLiteral(" 50"));
    // The user's row.
    EXPECT_EQ(gUNegocio, QStringLiteral("   2"));
    EXPECT_FALSE(gUsaFacturaProforma) << "narrowed by the user's row";
    // ' A,B, C ' loses its commas, giving ' AB C ', and then its outer blanks; the inner blank
    // stays.
    EXPECT_EQ(gClasesPUsa, QStringLiteral("AB C"));
    // The unit invoices as the company: the company-wide condition.
    EXPECT_EQ(gCondicionIvaEmpresaTexto, QStringLiteral("6"));
    EXPECT_EQ(gCondicionIvaEmpresa, 6);

    // Another user without a row starts from unit 1, not from the previous user's unit.
    gUsuarioSistema = QStringLiteral("nadie");
    CfgMasUsadas(QStringLiteral("/p/"));
    EXPECT_EQ(gUNegocio, QStringLiteral("   1"));
    EXPECT_EQ(gClasesPUsa, QString());
    // Without a user row nothing narrows the flag, so the configured SI stands.
    EXPECT_TRUE(gUsaFacturaProforma);
}

TEST_F(ConfigPreload, SalesProgramsCountTheirOwnDecimals) {
    // Must come before the load: the program name makes it take CantidadDecimalesVentas, 4, over
    // CantidadDecimales, 2.
    db::session::setNombreEjecutable(QStringLiteral("ventas"));
    fila(QStringLiteral("CantidadDecimales"), QStringLiteral("2"));
    fila(QStringLiteral("CantidadDecimalesVentas"), QStringLiteral("4"));
    CfgMasUsadas(QStringLiteral("/p/"));
    // The program name is process-wide, so it and whatever was cached under it are cleared before
    // the check, for the sake of later tests.
    db::session::setNombreEjecutable({});
    CfgCacheQuitar({}, {});
    EXPECT_EQ(gCantidadDecimales, QStringLiteral("4"));
}

TEST_F(ConfigPreload, UnitConditionWinsUnlessItIsNoNumber) {
    fila(QStringLiteral("CONDIVAEMPRESA"), QStringLiteral("6"));
    // The unit needs a CUIT here, otherwise its own condition key would not be used.
    unidad(QStringLiteral("   2"), QStringLiteral("Sucursal SRL"), QStringLiteral("30-1-2"),
           QStringLiteral("2"));
    fila(QStringLiteral("CONDICIONIVA_UN_2"), QStringLiteral(" 4 "));
    usuario(QStringLiteral("cajero"), QStringLiteral("   2"), 0, QString());
    CfgMasUsadas(QStringLiteral("/p/"));
    EXPECT_EQ(gCondicionIvaEmpresa, 4);
    // A numeric condition logs nothing; a missing file and an empty one both count as no log.
    EXPECT_FALSE(QFile::exists(ArchivoLogErrores()) && QFile(ArchivoLogErrores()).size() > 0);

    ejecuta(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'RI' WHERE CLAVE = 'CONDICIONIVA_UN_2'"));
    CfgMasUsadas(QStringLiteral("/p/"));
    // The text follows the unit's raw value. The number goes back to the company-wide 6, neither
    // keeping the 4 of the first load nor taking the default 1.
    EXPECT_EQ(gCondicionIvaEmpresaTexto, QStringLiteral("RI"));
    EXPECT_EQ(gCondicionIvaEmpresa, 6) << "the configured condition stays";
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ConfigPreload, WithoutAConnectionNothingIsAskedOrWritten) {
    configtest::cierraBase(gDB());
    // These globals start with values that show what happens without a connection: the unit must
    // survive, while the two flags must change to their defaults.
    gUNegocio = QStringLiteral("   7");
    gConfidencialidad = true;
    gModuloOrdenDeTrabajo = false;
    CfgMasUsadas(QStringLiteral("/p/"));
    // Without a connection a setting reads as empty text, not as the one blank of a missing key.
    EXPECT_EQ(gCantidadDecimales, QString());
    EXPECT_FALSE(gConfidencialidad);
    EXPECT_TRUE(gModuloOrdenDeTrabajo);
    EXPECT_EQ(gUNegocio, QStringLiteral("   7")) << "the users table was not read";
    // The default colour is still applied in memory, although no row can be written.
    EXPECT_EQ(gCFondo, kColorFondoPorDefecto);
    EXPECT_EQ(gCondicionIvaEmpresa, 1);
    EXPECT_EQ(gTopDefault, QStringLiteral("1000"));
    EXPECT_TRUE(dialogos->calls().empty());
}

} // namespace
