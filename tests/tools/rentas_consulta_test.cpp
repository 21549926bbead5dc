// Where rentas-consulta looks for the database it is given, as the README's other commands do.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct RentasCaso {
    const char* caso;
    const char* nombre;   // as typed
    const char* buscada;  // where the message says it looked, under the case's folders
};

// ctest names each case by this.
void PrintTo(const RentasCaso& c, std::ostream* os) {
    *os << c.caso;
}

class RentasConsultaBase : public ::testing::TestWithParam<RentasCaso> {};

// A name that is not there: the tool says where it looked and leaves no empty database behind
// (neither in the data folder nor in the current one).
TEST_P(RentasConsultaBase, SaysWhereItLookedAndCreatesNothing) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString datos = raiz.filePath(QStringLiteral("datos"));
    const QString actual = raiz.filePath(QStringLiteral("actual"));
    ASSERT_TRUE(QDir().mkpath(datos));
    ASSERT_TRUE(QDir().mkpath(actual));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAGOS_HOME"), datos);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(actual);
    p.start(QStringLiteral(RENTAS_CONSULTA_PATH), {QString::fromUtf8(GetParam().nombre), QStringLiteral("P001")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    const QString buscada = QString::fromUtf8(GetParam().buscada)
                                .replace(QStringLiteral("{datos}"), datos)
                                .replace(QStringLiteral("{actual}"), actual);
    EXPECT_TRUE(err.contains(QStringLiteral("No existe la base %1 (se busco en %2)")
                                 .arg(QString::fromUtf8(GetParam().nombre), buscada)))
        << err.toStdString();
    EXPECT_TRUE(err.contains(datos)) << "the message names the data folder: " << err.toStdString();
    EXPECT_TRUE(QDir(datos).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(actual).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
}

INSTANTIATE_TEST_SUITE_P(Nombres, RentasConsultaBase,
                         ::testing::Values(RentasCaso{"NombreSolo", "demo.db", "{datos}/demo.db"},
                                           RentasCaso{"CarpetaActual", "./demo.db", "{actual}/demo.db"},
                                           RentasCaso{"ConCarpeta", "sub/../demo.db", "{actual}/demo.db"}));

} // namespace
