#pragma once
// The serial line of the ticket printer. The old program kept its serial control on a window that
// was never shown; here FrmMvVentas is a plain holder of that control, MSComm1.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace ModImprimeEnComandera {

class PuertoComandera {
public:
    virtual ~PuertoComandera() = default;
    void setCommPort(int numero) { m_commPort = numero; }
    int CommPort() const { return m_commPort; }
    // False when the port cannot be opened; the reason goes to `error`.
    virtual bool abrir(QString* error) = 0;
    virtual bool abierto() const = 0;
    // One write; false on a write error.
    virtual bool escribir(const QByteArray& bytes) = 0;
    // Waits until every byte has left, at most `milisegundos`; false on an error or time-out.
    virtual bool vaciar(int milisegundos) = 0;
    virtual void cerrar() = 0;

private:
    int m_commPort = 1;
};

// "COMn" names a device through pagos.ini, section [Comanderas], key COMn; by default /dev/ttyS<n-1>.
QString DispositivoDePuerto(int numero);

// The production port: Qt Serial Port at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow
// control.
std::unique_ptr<PuertoComandera> CreaPuertoSerie();

} // namespace ModImprimeEnComandera

// Holder of the serial control of the ticket printer.
class FrmMvVentas {
public:
    ModImprimeEnComandera::PuertoComandera& MSComm1();
    // Public methods the old window offered; they never did anything.
    void AgregoRegargo() {}
    void AnulacionCompleta() {}
    void ObtieneBorrador() {}

    // Tests put a recording port in place of the serial one (null: back to the serial port).
    using FabricaPuerto = std::function<std::unique_ptr<ModImprimeEnComandera::PuertoComandera>()>;
    static FabricaPuerto EstableceFabricaPuerto(FabricaPuerto fabrica);

private:
    std::unique_ptr<ModImprimeEnComandera::PuertoComandera> m_puerto;
};

// Created on first use.
FrmMvVentas& frmMvVentas();
