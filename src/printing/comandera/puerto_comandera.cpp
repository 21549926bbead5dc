/*
 * Sends ticket bytes through a serial port and keeps the one port object the program prints with.
 * FrmMvVentas builds it on first use, from an installed factory or else as a PuertoSerieQt, and
 * keeps it between tickets. The number set with setCommPort is turned into a device name when
 * abrir runs, so it must be set before opening. After that the order is escribir, vaciar, cerrar.
 */
#include "printing/comandera/puerto_comandera.h"

#include "platform/pagos_ini.h"
#include "platform/ini.h"
#include "platform/paths.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <utility>

namespace ModImprimeEnComandera {

namespace {

class PuertoSerieQt : public PuertoComandera {
public:
    bool abrir(QString* error) override {
        if (m_serie.isOpen()) {
            if (error) *error = QStringLiteral("El puerto ya está abierto.");
            return false;
        }
        m_serie.setPortName(DispositivoDePuerto(CommPort()));
        m_serie.setBaudRate(QSerialPort::Baud9600);
        m_serie.setDataBits(QSerialPort::Data8);
        m_serie.setParity(QSerialPort::NoParity);
        m_serie.setStopBits(QSerialPort::OneStop);
        m_serie.setFlowControl(QSerialPort::NoFlowControl);
        if (!m_serie.open(QIODevice::WriteOnly)) {
            if (error) *error = m_serie.errorString();
            return false;
        }
        return true;
    }
    bool abierto() const override { return m_serie.isOpen(); }
    // Success means the bytes were accepted into the port's buffer, not that they have left;
    // vaciar is what waits for that.
    bool escribir(const QByteArray& bytes) override {
        return m_serie.isOpen() && m_serie.write(bytes) == bytes.size();
    }
    // All waits share one time limit: with 5000 ms allowed and 1200 gone, the next may last 3800.
    // The closing test looks at bytesToWrite() too, because flush() returns false when there was
    // nothing to write.
    bool vaciar(int milisegundos) override {
        QElapsedTimer reloj;
        reloj.start();
        while (m_serie.bytesToWrite() > 0) {
            const qint64 resta = milisegundos - reloj.elapsed();
            if (resta <= 0 || !m_serie.waitForBytesWritten(int(resta))) return false;
        }
        // What the driver still holds leaves before the port closes.
        return m_serie.flush() || m_serie.bytesToWrite() == 0;
    }
    // The check lets callers close without knowing whether the port was ever opened.
    void cerrar() override {
        if (m_serie.isOpen()) m_serie.close();
    }

private:
    QSerialPort m_serie;
};

} // namespace

QString DispositivoDePuerto(int numero) {
    constexpr platform::pagosini::Clave kPuerto = platform::pagosini::clave("Comanderas", "COM#");
    const QString dispositivo = platform::GetIni(platform::pagosini::Ruta(), platform::pagosini::Seccion(kPuerto),
                                                 platform::pagosini::Nombre(kPuerto, numero))
                                    .trimmed();
    // A blank entry counts as none; port 3 then becomes /dev/ttyS2.
    if (!dispositivo.isEmpty()) return dispositivo;
    return QStringLiteral("/dev/ttyS%1").arg(numero - 1);
}

std::unique_ptr<PuertoComandera> CreaPuertoSerie() {
    return std::make_unique<PuertoSerieQt>();
}

} // namespace ModImprimeEnComandera

namespace {

FrmMvVentas::FabricaPuerto& fabrica() {
    static FrmMvVentas::FabricaPuerto f;
    return f;
}

} // namespace

ModImprimeEnComandera::PuertoComandera& FrmMvVentas::MSComm1() {
    if (!m_puerto) m_puerto = fabrica() ? fabrica()() : ModImprimeEnComandera::CreaPuertoSerie();
    return *m_puerto;
}

FrmMvVentas::FabricaPuerto FrmMvVentas::EstableceFabricaPuerto(FabricaPuerto nueva) {
    // This destroys the current port, so a reference obtained from MSComm1() must not be used
    // afterwards. The previous factory is returned so the caller can put it back.
    auto previa = std::exchange(fabrica(), std::move(nueva));
    // The next use builds the port anew.
    frmMvVentas().m_puerto.reset();
    return previa;
}

FrmMvVentas& frmMvVentas() {
    static FrmMvVentas ventana;
    return ventana;
}
