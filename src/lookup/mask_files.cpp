/*
 * Writes the two files that shape the lookups: fixed-length mask records, which are appended, and
 * quoted column-width lines, which are rewritten as a whole. A mask passes through
 * registroMascara, which lays out the bytes, and ArchivoMascaras, which holds the file open and
 * places each record; buscaMascara reads them back by the same offsets. CrearMascarasTropa joins
 * both paths, storing the mask first and the widths only if that worked. Failed mask writes are
 * raised as VbError 75, while trouble with the width file is only announced through avisaUnaVez.
 */
#include "lookup/mask_files.h"

#include "lookup/lib_clscons3.h"

#include "platform/encoding.h"
#include "platform/lectura_texto.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <optional>
#include <utility>

namespace lookup {

namespace {

// Converts before cutting, so the width counts Windows-1252 bytes, the unit of the record offsets.
// Longer text is cut without notice, which also keeps the padding count from going negative;
// "TROPA" at width 100 becomes 5 bytes and 95 blanks.
QByteArray campoFijo(const QString& valor, int ancho) {
    QByteArray bytes = platform::toCp1252(valor).left(ancho);
    bytes.append(QByteArray(ancho - bytes.size(), ' '));
    return bytes;
}

QString rutaEnDatos(const QString& nombre) {
    return platform::paths::findCaseInsensitive(platform::paths::dataFile(nombre));
}

platform::VbError errorArchivo(const QString& ruta, const QString& detalle) {
    return platform::VbError(75, QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, detalle),
                             QStringLiteral("CrearMascarasConsultas"));
}

// Keeps the mask file open over several appends. Call cierra after the last agrega: it reports a
// failed final write, which the destructor of the QFile would pass over in silence. When a step
// throws, the records added before it are not taken back.
class ArchivoMascaras {
public:
    // The QFile gets the path although it is opened by descriptor, so that later error texts can
    // name the file.
    explicit ArchivoMascaras(const QString& ruta) : m_archivo(ruta) {
        // A plain file of its own or none: a link or a pipe under the name is left as it is.
        QString aviso;
        // O_CREAT without O_TRUNC: a missing file is created, and an existing one keeps its
        // records.
        const int fd = platform::files::abreArchivoPropio(ruta, O_RDWR | O_CREAT, std::numeric_limits<qint64>::max(),
                                                          &aviso);
        if (fd < 0)
            throw platform::VbError(75, aviso.isEmpty() ? QStringLiteral("No se pudo escribir el archivo %1.").arg(ruta)
                                                        : aviso,
                                    QStringLiteral("CrearMascarasConsultas"));
        // The descriptor passes to the QFile only on success, hence the manual close before the
        // throw.
        if (!m_archivo.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw errorArchivo(ruta, m_archivo.errorString());
        }
    }
    void agrega(const QString& titulo, const QString& tabla, const QString& campos, const QString& filtro) {
        // Integer division finds the end of the last whole record: with 2500 bytes, 2500 / 1202 is
        // 2, so writing starts at 2404 and covers the 96 stray bytes. It is computed again on each
        // call, so successive records follow one another.
        const qint64 posicion = (m_archivo.size() / kLargoRegistroMascara) * kLargoRegistroMascara;
        const QByteArray registro = registroMascara(titulo, tabla, campos, filtro);
        if (!m_archivo.seek(posicion) || m_archivo.write(registro) != registro.size())
            throw errorArchivo(m_archivo.fileName(), m_archivo.errorString());
    }
    void cierra() {
        // QFile buffers its writes, so a full disk may show only at this flush.
        if (!m_archivo.flush()) throw errorArchivo(m_archivo.fileName(), m_archivo.errorString());
        m_archivo.close();
    }

private:
    QFile m_archivo;
};

} // namespace

QString rutaMascaras() {
    return rutaEnDatos(QStringLiteral("consultas.bxw"));
}
QString rutaAnchos() {
    return rutaEnDatos(QStringLiteral("CONSULTASLEN.BXW"));
}

// The widths add up to 100 + 100 + 500 + 500 + 2 = 1202. They must match the offsets 0, 100, 200
// and 700 in buscaMascara, which has its own copy of the record length; a change on one side alone
// would shift the fields.
QByteArray registroMascara(const QString& titulo, const QString& tabla, const QString& campos,
                           const QString& filtro) {
    QByteArray r;
    r.reserve(kLargoRegistroMascara);
    r += campoFijo(titulo, 100);
    r += campoFijo(tabla, 100);
    r += campoFijo(campos, 500);
    r += campoFijo(filtro, 500);
    r += "\r\n";
    return r;
}

void agregaMascara(const QString& ruta, const QString& titulo, const QString& tabla, const QString& campos,
                   const QString& filtro) {
    ArchivoMascaras archivo(ruta);
    archivo.agrega(titulo, tabla, campos, filtro);
    archivo.cierra();
}

} // namespace lookup

namespace ModGlobal {

// Appends without looking for existing records, so a second run adds the same masks again. Since
// buscaMascara stops at the first match, the older record for a table stays in force.
void CrearMascarasConsultas(const QString& ruta) {
    const QString destino = ruta.isEmpty() ? gConsultas().gRutaMascaraConsultas : ruta;
    static const char* const kMascaras[][3] = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
        {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
        {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
        {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
        {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
    };
    lookup::ArchivoMascaras archivo(destino);
    for (const auto& m : kMascaras)
        archivo.agrega(QString::fromLatin1(m[0]).trimmed(), QString::fromLatin1(m[1]),
                       QString::fromLatin1(m[2]).trimmed(), QString());
    archivo.cierra();
}

void CrearMascarasTropa(const QString& vista) {
    QString titulo, campos, anchos;
    if (vista.compare(QLatin1String("v_mv_tropa"), Qt::CaseInsensitive) == 0) {
        titulo = QStringLiteral("TROPA");
        campos = QStringLiteral("|FechaDte|Dte|IdTropa|Patente|Chofer|NroGuia|CuitVendedor|");
        // One width for each column in campos, seven here and nine for the other view, with a
        // closing bar but no leading one. Keep both counts equal when a column is added.
        anchos = QStringLiteral("1529.188|1575.081|1139.384|1304.258|3058.377|2908.234|1933.724|");
    } else if (vista.compare(QLatin1String("V_MV_TROPA_STOCK"), Qt::CaseInsensitive) == 0) {
        titulo = QStringLiteral("TROPA_STOCK");
        campos = QStringLiteral("|idTropa|categoria|secuencia|lado|kg|comprador|fecha|idPlanilla|id|");
        anchos = QStringLiteral(
            "1354.115|1079.327|1004.539|659.4944|1603.976|1575.081|1679.898|419.8328|419.8328|");
    } else {
        return;
    }
    try {
        lookup::agregaMascara(lookup::rutaMascaras(), titulo, vista, campos, QString());
    } catch (const platform::VbError&) {
        return; // stops at the first error, without a message
    }
    // Reached only after the mask was written, so a view whose mask failed gets no widths either.
    GrabarAnchosConsulta(vista, anchos);
}

namespace {

// The two quoted fields of a width line; nullopt when the line has another form.
std::optional<std::pair<QString, QString>> leeLineaAnchos(const QString& linea) {
    const QString t = linea.trimmed();
    if (!t.startsWith(QLatin1Char('"')) || !t.endsWith(QLatin1Char('"'))) return std::nullopt;
    // For "A","10|" the separator is at 2: the first field is the 1 character from position 1, the
    // second the 9 - 2 - 4 = 3 characters from position 5.
    const int sep = t.indexOf(QLatin1String("\",\""));
    if (sep < 0) return std::nullopt;
    return std::make_pair(t.mid(1, sep - 1), t.mid(sep + 3, t.size() - sep - 4));
}

} // namespace

void GrabarAnchosConsulta(const QString& clave, const QString& anchos) {
    const QString ruta = lookup::rutaAnchos();
    const QString auxiliar = platform::paths::dataFile(QStringLiteral("CONSULTASLEN.AUX"));
    QStringList lineas;
    platform::texto::Forma forma;
    if (platform::files::existeNombre(ruta)) {
        // What cannot be read (no plain file, UTF-16, a NUL) is not replaced by one view's widths:
        // it is named and left.
        const platform::texto::Archivo a = platform::texto::Lee(ruta, {}, platform::kLimiteArchivoTexto);
        if (!a.ok) {
            platform::files::avisaUnaVez(ruta, a.aviso);
            return;
        }
        forma = a.forma;
        for (const QString& linea : a.lineas) {
            if (linea.isEmpty()) continue;
            const auto campos = leeLineaAnchos(linea);
            // Every line with this key is left out, so duplicates vanish too. A line of another
            // form has no key to compare and is kept as it stands.
            if (campos && campos->first.compare(clave, Qt::CaseInsensitive) == 0) continue;
            lineas << linea;
        }
    }
    // The new line goes to the end, wherever the old one stood; an unknown key, or a file that did
    // not exist, takes the same path.
    lineas << QLatin1Char('"') + clave + QStringLiteral("\",\"") + anchos + QLatin1Char('"');
    // In the form the file was read in (its BOM, its line end); every line ends.
    forma.finalConFin = true;
    const QByteArray texto = platform::texto::Compone(lineas, forma);
    // The work copy is written whole and renamed over the old file in one step; a link or special
    // file under the name stays as it is.
    if (platform::files::motivoNoGrabable(auxiliar).isEmpty()) QFile::remove(auxiliar);
    QString aviso;
    // The caller learns nothing of a failed write, since the function returns no result and raises
    // no error for it here.
    if (!platform::files::grabaArchivoPropio(ruta, texto, &aviso)) platform::files::avisaUnaVez(ruta, aviso);
}

} // namespace ModGlobal
