#pragma once
// A station of the tests that save from several processes on one file: its services (nothing
// printed or sent, totals as the test set them), its clerk, and a copy of the test binary run as
// another station.
#include "payment/form/servicios_pago.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace pagostest {

class ServiciosFijos : public ServiciosPago {
public:
    void ObtieneTotales(FormularioPago&, platform::Currency&) override {}
    QStringList GeneraAuxiliarRecibo_PagoCobranza(const QString&, const QString&, const QString&,
                                                  const QString&, const QString&, int32_t, int32_t) override {
        return {};
    }
    void ImprimirComprobante(const QString&, const QString&, const QString&, const QStringList&) override {}
    void VerificaeMail(const QString&, const QString&, const QString&) override {}
};

// The station's clerk: says yes to every question (the advance, leaving the cost centres out),
// aborts at an error question; keeps the last message. `alAnticipo` runs while the advance
// question waits for the answer.
class Operador : public platform::DialogService {
public:
    QString ultimo;
    std::function<void()> alAnticipo;
    int msgBox(const QString& text, int style, const QString&) override {
        ultimo = text;
        const int b = platform::mb::buttonsOf(style);
        if (b == platform::mb::YesNo) {
            if (alAnticipo && text.startsWith(QLatin1String("Se genera un anticipo"))) alAnticipo();
            return platform::mb::Yes;
        }
        if (b == platform::mb::AbortRetryIgnore) return platform::mb::Abort;
        return platform::mb::Ok;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    void timedNotice(const QString&, const QString&, int) override {}
    QString fileDialog(const platform::FileDialogRequest&) override { return {}; }
};

// A station's body becomes the test suite.nombre of this binary only in the process a parent test
// started for it (`variable` set): elsewhere it is no test at all, so no test list shows it as
// skipped or not run.
inline bool registraEstacion(const char* suite, const char* nombre, const char* variable, void (*cuerpo)()) {
    if (qEnvironmentVariableIsEmpty(variable)) return false;
    class Estacion : public ::testing::Test {
    public:
        explicit Estacion(void (*c)()) : m_cuerpo(c) {}
        void TestBody() override { m_cuerpo(); }

    private:
        void (*m_cuerpo)();
    };
    ::testing::RegisterTest(suite, nombre, nullptr, nullptr, __FILE__, __LINE__,
                            [cuerpo]() -> ::testing::Test* { return new Estacion(cuerpo); });
    return true;
}

// The test `prueba` of this binary run to its end as its own process with `variables` set: what it
// printed after "RESULTADO:", or all it printed when it printed none.
inline QString corridaDeEstacion(const QString& prueba, const std::vector<std::pair<QString, QString>>& variables) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [nombre, valor] : variables)
        env.insert(nombre, valor);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + prueba});
    EXPECT_TRUE(p.waitForFinished(240000));
    const QString salida = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << salida.toStdString();
    const qsizetype i = salida.indexOf(QStringLiteral("RESULTADO:"));
    return i < 0 ? salida : salida.mid(i + 10).section(u'\n', 0, 0).trimmed();
}

} // namespace pagostest
