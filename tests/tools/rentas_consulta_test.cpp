// Where rentas-consulta looks for the database it is given, as the README's other commands do.
#include "demo_db.h"
#include "http_stub.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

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

// A console command: with no display, or one that does not answer, it asks the agency's stand-in
// and answers exactly as with a display (never Qt's abort).
TEST(RentasConsulta, AnswersWithoutADisplayAsWithOne) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString datos = raiz.filePath(QStringLiteral("datos"));
    ASSERT_TRUE(QDir().mkpath(datos));
    const QString base = QDir(datos).filePath(QStringLiteral("demo.db"));
    ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), base));
    QFile(base).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    testsupport::HttpStub agencia;
    const QString ajustes =
        QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE IN ('UsaIIBBRetPercOnLine', 'UserRentas', "
                       "'PasswordRentas', 'URLRentas')\n"
                       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'UsaIIBBRetPercOnLine', 'si')\n"
                       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'UserRentas', 'usr')\n"
                       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PasswordRentas', 'pwd')\n"
                       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'URLRentas', '%1/servicio')\n"
                       "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO) VALUES ('PROVX', "
                       "'Proveedor', '20-12345678-6')\n")
            .arg(agencia.base());
    {
        QProcess sql;
        sql.start(QStringLiteral(PAGOS_SQL_PATH), {QStringLiteral("--db"), base});
        ASSERT_TRUE(sql.waitForStarted(10000));
        sql.write(ajustes.toUtf8());
        sql.closeWriteChannel();
        ASSERT_TRUE(sql.waitForFinished(30000));
        ASSERT_EQ(sql.exitCode(), 0) << sql.readAllStandardOutput().toStdString();
    }
    struct Respuesta {
        int codigo = -1;
        QByteArray out, err;
    };
    // The peer answers from this thread's loop while the tool runs.
    auto pide = [&](const std::function<void(QProcessEnvironment&)>& entorno) {
        agencia.answers.push_back(
            {200, "<?xml version=\"1.0\"?><DFEServicioConsulta><numeroComprobante>1</numeroComprobante>"
                  "<contribuyentes><contribuyente><cuitContribuyente>20123456786</cuitContribuyente>"
                  "<alicuotaRetencion>3.00</alicuotaRetencion></contribuyente></contribuyentes>"
                  "</DFEServicioConsulta>"});
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), datos);
        entorno(env);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RENTAS_CONSULTA_PATH),
                {QStringLiteral("demo.db"), QStringLiteral("PROVX"), QStringLiteral("15/02/2024")});
        Respuesta r;
        if (!p.waitForStarted(10000)) return r;
        QDeadlineTimer plazo(60000);
        while (p.state() != QProcess::NotRunning && !plazo.hasExpired())
            QTest::qWait(20);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        if (p.exitStatus() == QProcess::NormalExit) r.codigo = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    };
    const Respuesta conPantalla = pide([](QProcessEnvironment& env) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    });
    ASSERT_EQ(conPantalla.codigo, 0) << conPantalla.err.toStdString();
    EXPECT_EQ(conPantalla.out, QByteArray("3.00\n"));
    for (const char* pantalla : {"", ":4242"}) {
        SCOPED_TRACE(pantalla);
        const Respuesta r = pide([&](QProcessEnvironment& env) {
            for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(QString::fromLatin1(v));
            if (*pantalla) env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(pantalla));
        });
        EXPECT_EQ(r.codigo, conPantalla.codigo) << r.err.toStdString();
        EXPECT_EQ(r.out, conPantalla.out);
        EXPECT_FALSE(r.err.contains("display")) << r.err.toStdString();
    }
    EXPECT_EQ(agencia.requests.size(), 3u);
}

} // namespace
