/*
 * Converts ticket printer records between their fixed 910-byte form and RegistroComandera, and
 * finds the one for a printer. LeeConfigComandera asks the installed lookup or, when there is
 * none, LeeArchivoComanderas, which reads through ModGlobal. GrabaRegistro writes the layout by
 * offset, and ComanderasDemo uses it to build its sample content.
 */
#include "printing/comandera/registro_comandera.h"

#include "platform/encoding.h"
#include "platform/workstation.h"
#include "printing/config_comandera.h"

#include <utility>

namespace ModImprimeEnComandera {

namespace {

// The text is cut after encoding, so largo counts bytes. Exactly as many bytes are replaced as are
// put in, which keeps the record's length and later offsets; a shorter text leaves the blanks
// behind it.
void pon(QByteArray& bytes, int desde, int largo, const QString& texto) {
    const QByteArray t = platform::toCp1252(texto).left(largo);
    bytes.replace(desde, t.size(), t);
}

LectorConfigComandera& lector() {
    static LectorConfigComandera l;
    return l;
}

} // namespace

// The record as the file's one reader splits it; flags are "S" in any case.
RegistroComandera LeeRegistro(const QByteArray& bytes) {
    const ModGlobal::RegistroComandera g = ModGlobal::LeeRegistroComandera(bytes);
    // Anything but S, a blank included, reads as false.
    const auto si = [](const QString& v) { return v.compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0; };
    RegistroComandera r;
    r.equipo = g.puesto;
    r.nombre = g.impresora;
    r.puerto = g.puerto;
    r.conNombreEmpresa = si(g.imprimeLinea1);
    r.nombreEmpresa = g.linea1;
    r.conDireccion = si(g.imprimeLinea2);
    r.direccion = g.linea2;
    r.conComprobante = si(g.imprimeCpte);
    r.conCliente = si(g.imprimeNombre);
    r.conPie = si(g.imprimePie);
    r.pie = g.pie;
    r.formatoItems = si(g.imprimeImportes);
    return r;
}

QByteArray GrabaRegistro(const RegistroComandera& r) {
    // Starting from blanks also fills the bytes no field covers: 409 to 410, 866 to 906 and 908 to
    // 909.
    QByteArray b(kLargoRegistro, ' ');
    auto s = [](bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); };
    pon(b, 0, 254, r.equipo);
    pon(b, 254, 150, r.nombre);
    pon(b, 404, 5, r.puerto);
    pon(b, 411, 1, s(r.conNombreEmpresa));
    pon(b, 412, 150, r.nombreEmpresa);
    pon(b, 562, 1, s(r.conDireccion));
    pon(b, 563, 150, r.direccion);
    pon(b, 713, 1, s(r.conComprobante));
    pon(b, 714, 1, s(r.conCliente));
    pon(b, 715, 1, s(r.conPie));
    pon(b, 716, 150, r.pie);
    pon(b, 907, 1, s(r.formatoItems));
    return b;
}

LectorConfigComandera EstableceLectorConfigComandera(LectorConfigComandera nuevo) {
    return std::exchange(lector(), std::move(nuevo));
}

bool LeeConfigComandera(const QString& nombreComandera, RegistroComandera& registro) {
    // An installed lookup replaces the file entirely: when it finds nothing, the file is not
    // tried.
    return lector() ? lector()(nombreComandera, registro) : LeeArchivoComanderas(nombreComandera, registro);
}

bool LeeArchivoComanderas(const QString& nombreComandera, RegistroComandera& registro) {
    const QByteArray hallado = ModGlobal::BuscaRegistroComandera(nombreComandera);
    // On false, registro is left as the caller passed it.
    if (hallado.isEmpty()) return false;
    registro = LeeRegistro(hallado);
    return true;
}

QByteArray ComanderasDemo() {
    QByteArray todo;
    for (const char* nombre : {"COCINA", "BARRA"}) {
        RegistroComandera r;
        // The key must have the form computer "|" user, or the lookup would not match these
        // records to the workstation.
        r.equipo = platform::workstation::computerName() + u'|' + platform::workstation::userName();
        r.nombre = QString::fromLatin1(nombre);
        r.puerto = QStringLiteral("COM1");
        r.conNombreEmpresa = r.conDireccion = r.conComprobante = r.conCliente = r.conPie = true;
        r.pie = QStringLiteral("Gracias por su visita");
        // Records follow each other without a separator, so the two make 1820 bytes.
        todo += GrabaRegistro(r);
    }
    return todo;
}

} // namespace ModImprimeEnComandera
