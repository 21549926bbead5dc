#include "payment/withholdings/archivos_retencion.h"

#include "core/config_store.h"
#include "core/modglobal_files.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "payment/withholdings/estado_retenciones.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/lectura_texto.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/safe_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <unistd.h>

using platform::Currency;

namespace retenciones {

namespace {

constexpr int kLargoRegistro = 56;
constexpr int kMaxSondeos = 40;
constexpr int kIntervaloMs = 100;
int gLecturas = 0;

QString rutaLocal(const QString& ruta) {
    return platform::paths::fromWindowsPath(ruta);
}

// Repaints and timers run; no key or click starts anything meanwhile.
void dejaCorrerEventos() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Retry (4) repeats, Ignore (5) goes on, anything else leaves.
int pregunta(long numero, const QString& descripcion, const QString& rutina) {
    return gFunciones().PreguntaError(platform::VbError(numero, descripcion, rutina), std::nullopt, rutina);
}

bool abre(QFile& f, const QString& rutina, QIODevice::OpenMode modo = QIODevice::ReadOnly) {
    while (!f.open(modo)) {
        if (pregunta(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + f.fileName(), rutina) !=
            platform::mb::Retry)
            return false;
    }
    return true;
}

// Blanks around a field of bytes.
void recorta(const char*& p, const char*& fin) {
    while (p < fin && (*p == ' ' || *p == '\t'))
        ++p;
    while (fin > p && (fin[-1] == ' ' || fin[-1] == '\t'))
        --fin;
}

std::optional<Currency> leeAlicuota(const QString& real, const QString& ruta, const QString& cuit,
                                    const std::function<void(const QString&)>& avisa) {
    static const QString kRutina = QStringLiteral("alicuotaRetencion");
    QFile f(real);
    if (!abre(f, kRutina, QIODevice::ReadOnly | QIODevice::Unbuffered)) return Currency{};

    const QByteArray buscado = platform::toCp1252(cuit.trimmed());
    // Case only matters for a CUIT with letters; digits compare byte by byte.
    const bool conLetras = std::any_of(buscado.begin(), buscado.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    // Read by blocks: reading line by line costs more than the line's own work.
    platform::texto::LineasEnBloques lineas(f);
    // Field 4 of the last line read stays where its line is, so no line pays a copy of it.
    QByteArrayView ultimo;
    QByteArray copiaUltimo;
    lineas.conserva(&ultimo, &copiaUltimo);
    auto muestraUltimo = [&] {
        avisa(QStringLiteral("Leyendo ") + platform::fromCp1252(ultimo.toByteArray()) + QLatin1Char(' '));
    };
    QElapsedTimer reloj;
    reloj.start();
    // The clock is read every so many lines: a line costs far less than reading it.
    constexpr unsigned kLineasPorReloj = 256;
    unsigned leidas = 0;
    bool mostrado = true;
    // A line without its fields (a binary file, a cut one) is asked about once, naming the file
    // and the line; Ignore passes over it and over every later one alike.
    qint64 numeroLinea = 0;
    bool omitirCortas = false;
    auto lineaCorta = [&](const char* falta) {
        return pregunta(9,
                        QStringLiteral("Subíndice fuera del intervalo: la línea %1 del archivo %2 no tiene %3 "
                                       "separados por \";\". Revise el archivo o pida uno nuevo.")
                            .arg(numeroLinea)
                            .arg(ruta, QLatin1String(falta)),
                        kRutina);
    };
    // The fields of the line before (its ";" counted), -1 before the first.
    int separadoresAnterior = -1;
    const char* inicio = nullptr;
    qint64 n = 0;
    while (lineas.siguiente(inicio, n)) {
        ++numeroLinea;
        if (n == 0) continue;

        // Fields 4 and 5 (from 1), separated by ";".
        const char* fin = inicio + n;
        const char* campos[6] = {inicio};
        int separadores = 0;
        for (const char* p = inicio; separadores < 5;) {
            p = static_cast<const char*>(std::memchr(p, ';', size_t(fin - p)));
            if (!p) break;
            campos[++separadores] = ++p;
        }
        int todos = separadores;
        if (separadores == 5)
            for (const char* p = campos[5]; (p = static_cast<const char*>(std::memchr(p, ';', size_t(fin - p))));
                 ++p)
                ++todos;
        const int anteriores = std::exchange(separadoresAnterior, todos);
        if (separadores < 3) {
            // Fewer than four fields.
            if (omitirCortas) continue;
            const int r = lineaCorta("los cuatro campos");
            if (r == platform::mb::Retry || r == platform::mb::Ignore) {
                omitirCortas = true;
                continue;
            }
            return Currency{};
        }
        const char* c4 = campos[3];
        const char* f4 = separadores >= 4 ? campos[4] - 1 : fin;
        recorta(c4, f4);
        ultimo = QByteArrayView(c4, f4 - c4);
        mostrado = false;
        if (++leidas % kLineasPorReloj == 0 && reloj.elapsed() >= kIntervaloMs) {
            muestraUltimo();
            mostrado = true;
            dejaCorrerEventos();
            reloj.start();
        }
        if (f4 - c4 != buscado.size() ||
            (conLetras ? qstrnicmp(c4, buscado.constData(), size_t(buscado.size())) != 0
                       : std::memcmp(c4, buscado.constData(), size_t(buscado.size())) != 0))
            continue;

        if (!mostrado) muestraUltimo();
        // Field 5, kept before anything reads on.
        const std::optional<QByteArray> campo5 =
            separadores < 4 ? std::nullopt
                            : std::optional<QByteArray>(QByteArray(campos[4], (separadores >= 5 ? campos[5] - 1 : fin) -
                                                                                  campos[4]));
        // The last line without its end and with fewer fields than the line before it: a copy cut
        // short, maybe inside its rate ("…;3" of "…;35;"), asked about before it is believed.
        if (todos < anteriores) {
            const QByteArray linea(inicio, n);
            const char* otra = nullptr;
            qint64 largo = 0;
            const bool hayOtra = lineas.siguiente(otra, largo);
            const qint64 leido = f.pos();
            char final = 0;
            if (!hayOtra && leido > 0 && ::pread(f.handle(), &final, 1, leido - 1) == 1 && final != '\r' &&
                final != '\n') {
                const int r = pregunta(62,
                                       QStringLiteral("La entrada pasa del final del archivo: la línea %1 del archivo "
                                                      "%2, la última, no termina en su fin de línea y tiene menos "
                                                      "campos que la anterior: %3. Puede ser una copia cortada; "
                                                      "Reintentar lo lee de nuevo, Ignorar toma la línea como está.")
                                           .arg(numeroLinea)
                                           .arg(ruta, TextoLeido(platform::fromCp1252(linea))),
                                       kRutina);
                if (r == platform::mb::Retry) return std::nullopt;
                if (r != platform::mb::Ignore) return Currency{};
            }
        }
        Currency alicuota;
        if (!campo5) {
            const int r = lineaCorta("el campo de la alícuota");
            if (r != platform::mb::Ignore) return Currency{};
        } else {
            // The field holds tenths of a point; one that is no number is asked about, never 0.
            const QString texto = platform::fromCp1252(*campo5);
            const auto leida = LeeAlicuota(texto);
            if (!leida) {
                pregunta(13,
                         QStringLiteral("No coinciden los tipos: la alícuota de la línea %1 del archivo %2 es %3, "
                                        "que no es un número. Revise el archivo o pida uno nuevo.")
                             .arg(numeroLinea)
                             .arg(ruta, TextoLeido(texto)),
                         kRutina);
                return Currency{};
            }
            alicuota = *leida / Currency::fromInt(10);
        }
        avisa(QStringLiteral("Archivo leido: ") + ruta + QLatin1Char(' '));
        return alicuota;
    }
    if (!mostrado) muestraUltimo();
    // A UTF-16 file is no list of lines in this code page: refused naming it, never read as empty.
    if (!lineas.rechazo().isEmpty())
        pregunta(75,
                 QStringLiteral("Error de acceso a la ruta o el archivo: %1 %2. Guárdelo como texto Windows-1252 "
                                "(ANSI) o pida uno nuevo.")
                     .arg(ruta, lineas.rechazo()),
                 kRutina);
    return Currency{};
}

} // namespace

Currency LeeAlicuotaArchivo(const QString& ruta, const QString& cuit, const Mensaje& mensaje) {
    auto avisa = [&](const QString& t) {
        if (mensaje) mensaje(t);
    };
    const QString real = rutaLocal(ruta);
    // A name that is there but no plain file (a folder, a pipe, a device, a link that leads
    // nowhere) is named for what it is; a pipe is never opened, it would wait for a writer.
    if (const QString motivo = platform::files::motivoNoComun(real, false); !motivo.isEmpty()) {
        platform::MsgBox(QStringLiteral("El archivo ") + ruta + QLatin1Char(' ') + motivo +
                             QStringLiteral(": se abortara el proceso"),
                         platform::mb::OkOnly);
        return {};
    }
    if (!ModGlobal::ExisteArchivo(real)) {
        platform::MsgBox(QStringLiteral("No se encuentra el archivo ") + ruta +
                             QStringLiteral(" se abortara el proceso"),
                         platform::mb::OkOnly);
        return {};
    }
    // Retry on a cut last line reads the file again from its start (the copy may have ended).
    for (;;) {
        if (const std::optional<Currency> r = leeAlicuota(real, ruta, cuit, avisa)) return *r;
    }
}

Currency AlicuotaArchivoRetencion(const QString& codigo, const QString& cuenta, const Mensaje& mensaje) {
    const QString codigoLimpio = codigo.trimmed();
    if (codigoLimpio.isEmpty() || cuenta.isEmpty()) return {};
    const QString ruta = ModGlobal::Cfg(QStringLiteral("ARCH_RET_") + codigoLimpio).trimmed();
    if (ruta.isEmpty()) return {};
    QString cuit = gFunciones()
                       .CampoATexto(gDB().DatosTabla(QStringLiteral("MA_CUENTASADIC"), cuenta,
                                                     QStringLiteral("NUMERO_DOCUMENTO"),
                                                     QStringLiteral("Codigo"), 8, QString(), true, true))
                       .trimmed();
    if (cuit.isEmpty()) return {};
    cuit.remove(u'-');
    return LeeAlicuotaArchivo(ruta, cuit, mensaje);
}

QString NombreArchivoPadron(const QString& carpeta, const QDate& fecha) {
    return carpeta + QStringLiteral("PadronRGSRet") + fecha.toString(QStringLiteral("MMyyyy")) +
           QStringLiteral(".txt");
}

int lecturasUltimaBusqueda() {
    return gLecturas;
}

int32_t BuscaCuitPadronIIBBPciaBsAs(QString& carpeta, QString& cuit, QString& fechaEmision,
                                    QString& vigenciaDesde, QString& vigenciaHasta,
                                    Currency& alicuotaPercepcion, Currency& alicuotaRetencion,
                                    const QDate& fecha) {
    static const QString kRutina = QStringLiteral("BuscaCuitPadronIIBBPciaBsAs");
    gLecturas = 0;
    const QString nombre = NombreArchivoPadron(carpeta, fecha);
    carpeta = nombre;
    const QString real = rutaLocal(nombre);
    if (const QString motivo = platform::files::motivoNoComun(real, false); !motivo.isEmpty()) {
        platform::MsgBox(QStringLiteral("El archivo ") + nombre + QLatin1Char(' ') + motivo + QLatin1Char('.'),
                         platform::mb::Information, QStringLiteral("Atencion"));
        return 0;
    }
    if (!QFileInfo(real).isFile()) {
        platform::MsgBox(QStringLiteral("No existe el archivo ") + nombre, platform::mb::Information,
                         QStringLiteral("Atencion"));
        return 0;
    }
    QFile f(real);
    // Unbuffered: each probe reads its 56 bytes, not a buffer's worth around them, straight from
    // the file's descriptor.
    if (!abre(f, kRutina, QIODevice::ReadOnly | QIODevice::Unbuffered)) return 0;

    // Records: the length / 56 rounded half-to-even, so a last record without its CR LF counts.
    const qint64 largo = f.size();
    qint64 registros = largo / kLargoRegistro;
    const qint64 resto = largo % kLargoRegistro;
    if (resto * 2 > kLargoRegistro || (resto * 2 == kLargoRegistro && registros % 2 == 1)) ++registros;

    QByteArray registro;
    // A record read at its computed place must end in CR LF (the last one may lack it): with other
    // line ends or a record cut short every later column is misplaced and the rate read would be
    // anybody's. Why it is not so, empty when it is.
    auto defecto = [&](qint64 k) -> QString {
        const bool ultimo = k == registros;
        const qsizetype n = registro.size();
        // A mark of another encoding moves every record: named as what it is.
        if (k == 1 && (registro.startsWith("\xFF\xFE") || registro.startsWith("\xFE\xFF")))
            return QStringLiteral("está en UTF-16 (empieza con su marca), no en Windows-1252; guárdelo de nuevo "
                                  "como texto Windows-1252");
        if (k == 1 && registro.startsWith("\xEF\xBB\xBF"))
            return QStringLiteral("empieza con la marca de UTF-8 (BOM), que corre cada registro 3 bytes; guárdelo "
                                  "de nuevo como texto Windows-1252, sin marca");
        if (registro.contains('\0'))
            return QStringLiteral("el registro %1 lleva un byte nulo (el carácter 0), que no es texto; el archivo "
                                  "puede estar dañado o en UTF-16")
                .arg(k);
        if (n == kLargoRegistro && registro.endsWith("\r\n")) return {};
        const qsizetype lf = registro.indexOf('\n');
        if (lf >= 0 && (lf == 0 || registro.at(lf - 1) != '\r'))
            return QStringLiteral("sus líneas terminan en LF solo, no en CR LF (el registro %1 no termina en su "
                                  "lugar)")
                .arg(k);
        // Its CR LF before its end: shorter; its CR at its end with the LF beyond it: longer.
        if (const qsizetype cr = registro.indexOf('\r'); lf >= 0 || (cr >= 0 && cr + 1 < n))
            return QStringLiteral("el registro %1 tiene menos de %2 bytes").arg(k).arg(kLargoRegistro);
        if (registro.indexOf('\r') >= 0)
            return QString::fromUtf8(n == kLargoRegistro ? "el registro %1 tiene más de %2 bytes"
                                                         : "el registro %1 tiene menos de %2 bytes")
                .arg(k)
                .arg(kLargoRegistro);
        if (ultimo && n == kLargoRegistro - 2) return {};
        if (n < kLargoRegistro) return QStringLiteral("el archivo está cortado dentro del registro %1").arg(k);
        return QStringLiteral("el registro %1 no termina en CR LF").arg(k);
    };
    bool rechazado = false;
    auto rechaza = [&](const QString& porque) {
        rechazado = true;
        platform::MsgBox(QStringLiteral("No se puede leer el padrón %1: %2; cada registro debe tener %3 bytes y "
                                        "terminar en CR LF.")
                             .arg(nombre, porque)
                             .arg(kLargoRegistro),
                         platform::mb::Critical, QStringLiteral("Atencion"));
    };
    // Record k (from 1), a short one completed with blanks; its CUIT. A record that is not one
    // refuses the file.
    auto lee = [&](qint64 k) -> QString {
        for (;;) {
            ++gLecturas;
            const qint64 desde = (k - 1) * kLargoRegistro;
            const qint64 cuantos = std::min<qint64>(kLargoRegistro, largo - desde);
            // One positioned read into the same buffer: a search is a few dozen of them.
            registro.resize(std::max<qint64>(cuantos, 0));
            const qint64 leidos =
                cuantos > 0 ? qint64(::pread(f.handle(), registro.data(), size_t(cuantos), desde)) : 0;
            if (leidos == registro.size()) break;
            if (pregunta(62, QStringLiteral("La entrada pasa del final del archivo"), kRutina) !=
                platform::mb::Retry) {
                registro.clear();
                break;
            }
        }
        if (!registro.isEmpty() && !rechazado) {
            if (const QString porque = defecto(k); !porque.isEmpty()) rechaza(porque);
        }
        if (registro.size() < kLargoRegistro) registro.append(kLargoRegistro - registro.size(), ' ');
        return QString::fromLatin1(registro.constData() + 29, 11);
    };
    auto igual = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };

    cuit = gFunciones().QuitaCaracteres(cuit, QStringLiteral("-"), QStringLiteral("/"), QStringLiteral("."));
    // The record found (from 1), 0 when none or when the file was refused.
    auto busca = [&]() -> qint64 {
        const QString primero = lee(1);
        // The length tells a cut file before any search: only whole records, the last one
        // perhaps without its CR LF.
        if (!rechazado && resto != 0 && resto != kLargoRegistro - 2)
            rechaza(QStringLiteral("el archivo está cortado: sus %1 bytes no son registros enteros de %2")
                        .arg(largo)
                        .arg(kLargoRegistro));
        if (rechazado) return 0;
        if (igual(cuit, QStringLiteral("ELPRIMERO")) || igual(cuit, primero)) return 1;
        if (registros == 1) return 0;
        const QString ultimo = lee(registros);
        if (rechazado) return 0;
        if (igual(cuit, ultimo)) return registros;
        qint64 bajo = 1, alto = registros;
        bool primeraPasada = true;
        for (int sondeos = 1; sondeos <= kMaxSondeos; ++sondeos) {
            const double medio = primeraPasada ? bajo + (alto - bajo + 1) / 2.0 : bajo + (alto - bajo) / 2.0;
            primeraPasada = false;
            const qint64 k = qint64(std::nearbyint(medio)); // half to even
            const QString leido = lee(k);
            if (rechazado) return 0;
            if (igual(cuit, leido)) return k;
            if (leido.compare(cuit, Qt::CaseInsensitive) < 0)
                bajo = k;
            else
                alto = k;
        }
        return 0;
    };
    // No record at all: an empty file is told (it lists nobody, unlike a padron without the
    // supplier); a few bytes short of half a record are a cut one.
    if (largo == 0)
        platform::MsgBox(QStringLiteral("El padrón %1 está vacío (0 bytes): no tiene ningún registro. Pida el "
                                        "padrón del mes de nuevo.")
                             .arg(nombre),
                         platform::mb::Information, QStringLiteral("Atencion"));
    else if (registros == 0)
        rechaza(QStringLiteral("el archivo está cortado: sus %1 bytes no son registros enteros de %2")
                    .arg(largo)
                    .arg(kLargoRegistro));
    const qint64 encontrado = registros > 0 ? busca() : 0;
    f.close();

    if (encontrado == 0 || rechazado) {
        fechaEmision.clear();
        vigenciaDesde.clear();
        vigenciaHasta.clear();
        alicuotaPercepcion = {};
        alicuotaRetencion = {};
        return rechazado ? -1 : 0;
    }
    fechaEmision = QString::fromLatin1(registro.constData() + 2, 8);
    vigenciaDesde = QString::fromLatin1(registro.constData() + 11, 8);
    vigenciaHasta = QString::fromLatin1(registro.constData() + 20, 8);
    const QString tasa = QString::fromLatin1(registro.constData() + 47, 4);
    const auto leida = LeeAlicuota(tasa);
    if (!leida) {
        // A rate that is no number is no rate of 0: the file is refused as any damaged record is.
        platform::MsgBox(QStringLiteral("No se puede leer el padrón %1: la alícuota del registro %2 (columnas 48 a "
                                        "51) es %3, que no es un número. Pida un padrón nuevo.")
                             .arg(nombre)
                             .arg(encontrado)
                             .arg(TextoLeido(tasa)),
                         platform::mb::Critical, QStringLiteral("Atencion"));
        fechaEmision.clear();
        vigenciaDesde.clear();
        vigenciaHasta.clear();
        alicuotaPercepcion = {};
        alicuotaRetencion = {};
        return -1;
    }
    alicuotaRetencion = *leida;
    return int32_t(encontrado);
}

} // namespace retenciones
