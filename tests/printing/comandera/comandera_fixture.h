/*
 * Puts a recorder where the ticket routine expects a serial port, so a test can compare a ticket
 * byte for byte. The fixture installs a port factory and a settings reader; each port the factory
 * makes writes into one state that the test shares. A test adjusts the record, inserts an order
 * with its items, prints, and then checks the writes, the ports opened and the dialogs. The
 * expected writes are built with the small byte helpers. Hooks and clock outlive the fixture
 * object, so TearDown has to undo them.
 */
#pragma once
// A recording serial port, a fixed clock and an order of the test's own behind the ticket routine.
#include "../print_fixture.h"
#include "platform/dates.h"
#include "printing/comandera/imprime_en_comandera.h"
#include "printing/comandera/puerto_comandera.h"

namespace printtest {

// Kept apart from the port because the factory gives the port away as a unique_ptr; the test holds
// its own reference and can still read the state once the port is gone.
struct EstadoPuerto {
    std::vector<QByteArray> escrituras;
    std::vector<int> puertosAbiertos;
    bool abierto = false;
    bool fallaApertura = false;
    int cierres = 0;
};

class PuertoGrabador : public ModImprimeEnComandera::PuertoComandera {
public:
    explicit PuertoGrabador(std::shared_ptr<EstadoPuerto> e) : m_e(std::move(e)) {}
    bool abrir(QString* error) override {
        // A refused open leaves no trace in puertosAbiertos, which lists successful opens only.
        if (m_e->fallaApertura) {
            if (error) *error = QStringLiteral("sin puerto");
            return false;
        }
        m_e->abierto = true;
        m_e->puertosAbiertos.push_back(CommPort());
        return true;
    }
    bool abierto() const override { return m_e->abierto; }
    bool escribir(const QByteArray& b) override {
        // Recorded even while the port is closed, so a write outside the open period shows up in
        // the comparison.
        m_e->escrituras.push_back(b);
        return m_e->abierto;
    }
    bool vaciar(int) override { return true; }
    void cerrar() override {
        // Closing a port that is already closed does not count.
        if (m_e->abierto) ++m_e->cierres;
        m_e->abierto = false;
    }

private:
    std::shared_ptr<EstadoPuerto> m_e;
};

// Expected writes.
inline QByteArray modo(int n, int m) {
    // The second literal is split because a hex escape swallows the hex digits after it: joined,
    // 1B and the letter a would be read as a single escape.
    return QByteArray{"\x1B!"} + char(n) + '\r' +
           QByteArray{"\x1B"
                      "a"} +
           char(m);
}
inline QByteArray lin(const QString& t = {}) {
    return t.toLatin1() + '\n';
}
inline QByteArray corte() {
    // The explicit length covers the two command bytes; the zero that ends the command is added as
    // a char, since a C string would stop there.
    return QByteArray("\x1D"
                      "V",
                      2) +
           char(0);
}

class ComanderaTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        platform::Clock::setFixed(QDateTime(QDate(2024, 12, 14), QTime(21, 5, 30)));
        FrmMvVentas::EstableceFabricaPuerto([e = puerto] { return std::make_unique<PuertoGrabador>(e); });
        registro.equipo = QStringLiteral("PC1|ana");
        registro.nombre = QStringLiteral("COCINA");
        registro.puerto = QStringLiteral("COM1 ");
        // The reader captures this, so it must be removed before the fixture is destroyed.
        ModImprimeEnComandera::EstableceLectorConfigComandera(
            [this](const QString& nombre, ModImprimeEnComandera::RegistroComandera& r) {
                nombresPedidos << nombre;
                if (!hayRegistro) return false;
                r = registro;
                return true;
            });
        exec(QStringLiteral("INSERT INTO V_TA_VENDEDORES (idvendedor, NOMBRE) VALUES ('T1', "
                            "'Roberto Fernandez Alvarado')"));
    }
    void TearDown() override {
        ModImprimeEnComandera::EstableceLectorConfigComandera({});
        FrmMvVentas::EstableceFabricaPuerto({});
        platform::Clock::reset();
        PrintTest::TearDown();
    }
    void pedido(const QString& id, const QString& importe, const QString& nombre = QStringLiteral("Juan")) {
        exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IdComprobante, Cuenta, Nombre, Importe, transporte, "
                            "IdVendedor) VALUES ('PE', %1, '', %2, %3, ' 7 ', 'T1')")
                 .arg(q(id), q(nombre), importe));
    }
    void item(const QString& id, const QString& descripcion, const QString& cantidad, const QString& importe,
              const QString& talle = {}, const QString& preparada = QStringLiteral("0"),
              const QString& facturada = QStringLiteral("0")) {
        // A fresh article per item, since talle is stored on the article and decides whether
        // kitchen (C), bar (B) or both get the line.
        const QString articulo = QStringLiteral("A%1").arg(++articulos);
        exec(QStringLiteral(
                 "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, TalleDefault) VALUES (%1, %2, %3)")
                 .arg(q(articulo), q(descripcion.left(100)), q(talle)));
        exec(QStringLiteral(
                 "INSERT INTO V_MV_CpteInsumos (TC, IDCOMPROBANTE, IDARTICULO, DESCRIPCION, CANTIDAD, "
                 "Cantidadpreparada, CANTIDADAFACTURAR, IMPORTE) VALUES ('PE', %1, %2, %3, %4, %5, %6, %7)")
                 .arg(q(id), q(articulo), q(descripcion), cantidad, preparada, facturada, importe));
    }
    void imprime(const QString& id, const QString& destino = QStringLiteral("Comandera : COCINA"),
                 bool cocina = false, bool barra = false) {
        ModImprimeEnComandera::ImprimeEnComandera(QStringLiteral("PE"), id, destino, cocina, barra);
    }
    const std::vector<QByteArray>& escrito() const { return puerto->escrituras; }

    std::shared_ptr<EstadoPuerto> puerto = std::make_shared<EstadoPuerto>();
    ModImprimeEnComandera::RegistroComandera registro;
    bool hayRegistro = true;
    QStringList nombresPedidos;
    int articulos = 0;
};

} // namespace printtest
