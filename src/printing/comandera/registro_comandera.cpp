#include "printing/comandera/registro_comandera.h"

#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/workstation.h"
#include "printing/config_comandera.h"

#include <QFile>
#include <utility>

namespace ModImprimeEnComandera {

namespace {

QString campo(const QByteArray& bytes, int desde, int largo) {
    QString t = platform::fromCp1252(bytes.mid(desde, largo));
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == QChar(0)))
        t.chop(1);
    return t.trimmed();
}

bool bandera(const QByteArray& bytes, int desde) {
    return bytes.mid(desde, 1).toUpper() == "S";
}

void pon(QByteArray& bytes, int desde, int largo, const QString& texto) {
    const QByteArray t = platform::toCp1252(texto).left(largo);
    bytes.replace(desde, t.size(), t);
}

LectorConfigComandera& lector() {
    static LectorConfigComandera l;
    return l;
}

} // namespace

RegistroComandera LeeRegistro(const QByteArray& bytes) {
    RegistroComandera r;
    r.equipo = campo(bytes, 0, 254);
    r.nombre = campo(bytes, 254, 150);
    r.puerto = platform::fromCp1252(bytes.mid(404, 5)).replace(QChar(0), u' ');
    r.conNombreEmpresa = bandera(bytes, 411);
    r.nombreEmpresa = campo(bytes, 412, 150);
    r.conDireccion = bandera(bytes, 562);
    r.direccion = campo(bytes, 563, 150);
    r.conComprobante = bandera(bytes, 713);
    r.conCliente = bandera(bytes, 714);
    r.conPie = bandera(bytes, 715);
    r.pie = campo(bytes, 716, 150);
    r.formatoItems = bandera(bytes, 907);
    return r;
}

QByteArray GrabaRegistro(const RegistroComandera& r) {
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
    return lector() ? lector()(nombreComandera, registro) : LeeArchivoComanderas(nombreComandera, registro);
}

bool LeeArchivoComanderas(const QString& nombreComandera, RegistroComandera& registro) {
    const QByteArray hallado = ModGlobal::BuscaRegistroComandera(nombreComandera);
    if (hallado.isEmpty()) return false;
    registro = LeeRegistro(hallado);
    return true;
}

bool EscribeComanderasDemo(const QString& carpeta) {
    QByteArray todo;
    for (const char* nombre : {"COCINA", "BARRA"}) {
        RegistroComandera r;
        r.equipo = platform::workstation::computerName() + u'|' + platform::workstation::userName();
        r.nombre = QString::fromLatin1(nombre);
        r.puerto = QStringLiteral("COM1");
        r.conNombreEmpresa = r.conDireccion = r.conComprobante = r.conCliente = r.conPie = true;
        r.pie = QStringLiteral("Gracias por su visita");
        todo += GrabaRegistro(r);
    }
    QFile f(platform::paths::joinPath(carpeta, QStringLiteral("Comanderas.cfg")));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(todo) == todo.size();
}

} // namespace ModImprimeEnComandera
