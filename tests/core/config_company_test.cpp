/*
 * Checks which company data is reported for a business unit: the unit's own row and keys, or the
 * company-wide configuration keys. The fixture fills a fresh database with one company and three
 * units, and each test calls ObtieneDatosEmpresaUN through a helper that gathers its outputs in
 * one struct, usually compared as a list. The call also leaves the VAT condition in
 * gCondicionIvaEmpresa and gCondicionIvaEmpresaTexto, so a check on those depends on which call
 * ran last.
 */
#include "config_fixture.h"

#include "core/company_data.h"
#include "core/config_preload.h"
#include "core/modglobal_errors.h"
#include "platform/encoding.h"

#include <QFile>

using configtest::BaseConfiguracion;
using namespace ModGlobal;

namespace {

struct Datos {
    QString razonSocial, cuit, inicio, ingresosBrutos, condicion, puntoDeVenta, domicilio;
    // Expected lists are built in this same order, and one test replaces entries by position: 0 is
    // the name and 1 the CUIT.
    QStringList lista() const {
        return {razonSocial, cuit, inicio, ingresosBrutos, condicion, puntoDeVenta, domicilio};
    }
};

class CompanyData : public BaseConfiguracion {
protected:
    void SetUp() override {
        BaseConfiguracion::SetUp();
        // The log test reads the whole file, so lines left by an earlier run have to go first.
        QFile::remove(ArchivoLogErrores());
        // Codes are stored padded to four characters. Unit 2 has a CUIT and keys of its own, unit
        // 3 an empty CUIT, and unit 4 a CUIT but no keys ending in UN_4.
        ejecuta(QStringLiteral("INSERT INTO V_TA_UnidadNegocio (codigo, razon_social, Cuit, PDV) VALUES "
                               "('   2', 'Sucursal Norte SRL', '30-22222222-2', ' 0007 '), "
                               "('   3', 'Sin CUIT', '', '0009'), "
                               "('   4', 'Sucursal Sur', '30-44444444-4', '0004')"));
        // Padded values are expected back trimmed: ' 901-1 ' comes out as '901-1'. The keys of a
        // unit end in its code without the padding, so '   2' uses UN_2.
        for (const auto& [clave, valor] :
             std::vector<std::pair<const char*, const char*>>{{"NOMBRE", "Empresa Demo SA"},
                                                              {"cuit", "30-11111111-1"},
                                                              {"CONDIVAEMPRESA", "1"},
                                                              {"INICIOACTIVIDADES", " 01/01/2000 "},
                                                              {"NROINGRESOSBRUTOS", " 901-1 "},
                                                              {"CALLE", "Av. O'Higgins"},
                                                              {"NUMERO", "100"},
                                                              {"PISO", "2"},
                                                              {"Departamento", "B"},
                                                              {"INICIO_ACTIVIDADES_UN_2", " 01/02/2010 "},
                                                              {"INGRESOS_BRUTOS_UN_2", "902-2"},
                                                              {"CONDICIONIVA_UN_2", "4"},
                                                              {"DOMICILIO_UN_2", " Belgrano 50 "}})
            fila(QString::fromLatin1(clave), QString::fromUtf8(valor));
    }
    // The point of sale goes in as well as out: the caller's text is placed in the struct before
    // the call and stays there when no unit row supplies another.
    Datos pide(const QString& unidad, const QString& puntoDeVenta = {}) {
        Datos d;
        d.puntoDeVenta = puntoDeVenta;
        ObtieneDatosEmpresaUN(unidad, d.razonSocial, d.cuit, d.inicio, d.ingresosBrutos, d.condicion,
                              d.puntoDeVenta, d.domicilio);
        return d;
    }
    // The result when only the point of sale varies. The address joins street, number, floor and
    // flat with one, two and one blanks: 'Av. O'Higgins', '100', '2', 'B'.
    static QStringList empresa(const QString& puntoDeVenta) {
        return {QStringLiteral("Empresa Demo SA"),
                QStringLiteral("30-11111111-1"),
                QStringLiteral("01/01/2000"),
                QStringLiteral("901-1"),
                QStringLiteral("1"),
                puntoDeVenta,
                QStringLiteral("Av. O'Higgins 100  2 B")};
    }
};

TEST_F(CompanyData, EachUnitGetsItsOwnOrTheCompanyWideData) {
    EXPECT_EQ(pide(QStringLiteral("2")).lista(),
              (QStringList{QStringLiteral("Sucursal Norte SRL"), QStringLiteral("30-22222222-2"),
                           QStringLiteral("01/02/2010"), QStringLiteral("902-2"), QStringLiteral("4"),
                           QStringLiteral("0007"), QStringLiteral("Belgrano 50")}));
    // The globals follow the latest call: 4 after unit 2, and 1 again at the end of the test after
    // a company-wide answer.
    EXPECT_EQ(gCondicionIvaEmpresa, 4);
    EXPECT_EQ(gCondicionIvaEmpresaTexto, QStringLiteral("4"));

    // Own CUIT without per-unit keys: own name and CUIT, the rest company-wide.
    QStringList sur = empresa(QStringLiteral("0004"));
    sur[0] = QStringLiteral("Sucursal Sur");
    sur[1] = QStringLiteral("30-44444444-4");
    EXPECT_EQ(pide(QStringLiteral("   4")).lista(), sur);

    EXPECT_EQ(pide(QStringLiteral("3")).lista(), empresa(QStringLiteral("0009")))
        << "no CUIT: the unit's point of sale only";
    // No unit and a code without a row end the same way: company-wide data, with the point of sale
    // passed in left as it was.
    EXPECT_EQ(pide(QString(), QStringLiteral("pasado")).lista(), empresa(QStringLiteral("pasado")));
    EXPECT_EQ(pide(QStringLiteral("99"), QStringLiteral("pasado")).lista(),
              empresa(QStringLiteral("pasado")));
    EXPECT_EQ(gCondicionIvaEmpresa, 1);
}

TEST_F(CompanyData, MissingCompanyKeysReadAsBlanks) {
    ejecuta(QStringLiteral("DELETE FROM TA_CONFIGURACION"));
    const Datos d = pide(QString());
    EXPECT_EQ(d.razonSocial, QStringLiteral(" "));
    EXPECT_EQ(d.cuit, QStringLiteral(" "));
    // The start date is trimmed, so the blank of a missing key becomes empty; the name and the
    // CUIT above keep theirs.
    EXPECT_EQ(d.inicio, QString());
    // Four missing parts give one blank each and the separators add 1 + 2 + 1, which makes 8.
    EXPECT_EQ(d.domicilio, QString(8, QLatin1Char(' ')));
}

TEST_F(CompanyData, ConditionThatIsNoNumberGivesTheDefaultAndALogLine) {
    ejecuta(
        QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'Responsable' WHERE CLAVE = 'CONDIVAEMPRESA'"));
    // Starts from another number so that the check below sees the default being assigned, not an
    // old value left alone.
    gCondicionIvaEmpresa = 5;
    const Datos d = pide(QString());
    // The text output and the text global keep what is stored; only the numeric global falls back.
    EXPECT_EQ(d.condicion, QStringLiteral("Responsable"));
    EXPECT_EQ(d.domicilio, QStringLiteral("Av. O'Higgins 100  2 B")) << "every output is set";
    EXPECT_EQ(gCondicionIvaEmpresaTexto, QStringLiteral("Responsable"));
    EXPECT_EQ(gCondicionIvaEmpresa, kCondicionIvaPorDefecto);
    // The bad value is reported in the log alone, without stopping the operator.
    EXPECT_TRUE(dialogos->calls().empty());
    QFile log(ArchivoLogErrores());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString linea = platform::fromCp1252(log.readAll());
    EXPECT_TRUE(linea.contains(QStringLiteral("ObtieneDatosEmpresaUN"))) << linea.toStdString();
    EXPECT_TRUE(linea.contains(QStringLiteral("\"Responsable\""))) << linea.toStdString();
}

} // namespace
