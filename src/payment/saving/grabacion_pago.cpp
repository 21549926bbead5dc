// The save of the payment order: checks and questions first, then one transaction that draws
// the numbers under a lock, writes applications, entry, header and audit row, advances the book
// and commits; then the cost centres, the settlement of the payment's own balance, printing and
// sending.
#include "payment/saving/grabacion_pago.h"

#include "payment/saving/cabecera_pago.h"
#include "payment/saving/configuracion_pago.h"
#include "payment/saving/grabacion.h"
#include "payment/saving/numeracion.h"
#include "payment/saving/numeracion_comun.h"

#include "payment/accounts/centros_costo.h"
#include "payment/modelo/formulario_pago.h"
#include "payment/modelo/servicios_formulario.h"

#include "core/config_preload.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/schema/base_local.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/lectura_texto.h"
#include "platform/paths.h"
#include "platform/numbers.h"
#include "platform/safe_files.h"
#include "platform/senales_fin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QSet>
#include <QStringDecoder>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb = platform::mb;

namespace pago {

namespace {

const long kDuplicado = 2627;
const long kSinTransaccion = 3903;
const long kBloqueo = 1222;

db::Connection& cnn() {
    return gDB().gCnn;
}

} // namespace

int EsperaNumeracionMs() {
    bool ok = false;
    const int segundos = ModGlobal::Cfg(QStringLiteral("SegundosEsperaNumeracion")).trimmed().toInt(&ok);
    return (ok && segundos > 0 ? segundos : kEsperaNumeracionSegundos) * 1000;
}

QString MensajeSinCentrosCosto(const QString& orden) {
    return QStringLiteral("La orden ") + orden + QStringLiteral(" se grabó sin distribución de centros de costo.");
}

namespace {

const char kSinCentros[] = "CentrosCostoPendientes.txt";

// How long the list's lock is waited for: never (inside a transaction), a few seconds that a
// signal or a close asked for cuts short, or those seconds even then (a committed order's note).
enum class Espera { Nunca, Acotada, AunAlCerrar };

// The list, locked against another program appending or taking from it meanwhile (flock: the
// database's own locks are POSIX ones and stay apart), waited for as `espera` says. -1 when it
// cannot be had: why goes into `aviso`, or without one is told once.
int abreSinCentros(int modo, QString* aviso, Espera espera = Espera::Acotada) {
    // The rule of the program's own files: no pipe waited on, no link written through, a bounded
    // plain file; anything else is named once and left as it is.
    const QString ruta = platform::paths::dataFile(QLatin1String(kSinCentros));
    QString porque;
    int fd = platform::files::abreArchivoPropio(ruta, modo, platform::kLimiteArchivoTexto, &porque);
    const bool bloqueada =
        fd < 0 ? false
        : espera == Espera::Nunca
            ? ::flock(fd, LOCK_EX | LOCK_NB) == 0
            : platform::files::bloqueaArchivoPropio(fd, ruta, &porque, espera == Espera::AunAlCerrar);
    if (fd >= 0 && !bloqueada) {
        ::close(fd);
        fd = -1;
        if (espera == Espera::Nunca) return fd;
    }
    if (fd < 0) {
        if (aviso)
            *aviso = porque;
        else if (platform::SenalFin() != 0 || platform::CierrePedido())
            // The program is ending: no box waits for a click.
            platform::RegistraEnLog(QStringLiteral("centrosCosto"), porque);
        else if (!porque.isEmpty())
            platform::files::avisaUnaVez(ruta, porque);
    }
    return fd;
}

QByteArray leeTodo(int fd) {
    QByteArray datos;
    char bloque[4096];
    // Bounded as the file was when opened: one growing meanwhile is read no further.
    while (datos.size() < platform::kLimiteArchivoTexto) {
        const ssize_t n = ::read(fd, bloque, sizeof bloque);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        datos.append(bloque, n);
    }
    return datos;
}

} // namespace

namespace {

// This program as the writer of a note: machine, boot, process and the process's start, so a
// number the system gives again to another process is not taken for ours.
QString leeProc(const char* ruta) {
    QFile f(QString::fromLatin1(ruta));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

// The start of a process, in clock ticks since the boot, and its state ('R', 'S', 'Z'...); an
// empty start when there is no such process.
struct Proceso {
    QString inicio;
    QChar estado;
    // A zombie has ended: only its parent has not collected it yet.
    bool enMarcha() const { return !inicio.isEmpty() && estado != u'Z' && estado != u'X'; }
};
Proceso proceso(qint64 pid) {
    const QString stat = leeProc(QStringLiteral("/proc/%1/stat").arg(pid).toLatin1().constData());
    // The name (second field) may hold blanks and parentheses: the fields after it count from its end.
    const qsizetype cierre = stat.lastIndexOf(u')');
    if (cierre < 0) return {};
    const QStringList campos = stat.mid(cierre + 2).split(u' ');
    const QString estado = campos.value(0);
    return {campos.value(19), estado.isEmpty() ? QChar() : estado.front()};
}

struct Escritor {
    QString equipo, arranque, inicio;
    qint64 pid = 0;
    QString texto() const {
        return equipo + u':' + arranque + u':' + QString::number(pid) + u':' + inicio;
    }
    static Escritor de(const QString& texto) {
        const QStringList p = texto.split(u':');
        Escritor e;
        if (p.size() != 4) return e;
        e.equipo = p[0];
        e.arranque = p[1];
        e.pid = p[2].toLongLong();
        e.inicio = p[3];
        return e;
    }
};

const Escritor& escritorPropio() {
    static const Escritor e = [] {
        Escritor r;
        r.equipo = QSysInfo::machineHostName().remove(u':').remove(u'\t');
        r.arranque = leeProc("/proc/sys/kernel/random/boot_id");
        r.pid = ::getpid();
        r.inicio = proceso(r.pid).inicio;
        return r;
    }();
    return e;
}

// The orders of this program whose window is under way: their notes are not told yet.
QSet<QString>& pendientesPropias() {
    static QSet<QString> p;
    return p;
}

// One line of the list: the database, the order and, while its window is under way, the program
// that noted it. A line of two fields is one written before the writer was noted, under the
// database's name as typed.
struct Nota {
    QString base, orden, escritor;
    bool antigua = false;
    static std::optional<Nota> de(const QString& linea) {
        const QStringList p = linea.split(u'\t');
        if (p.size() < 2 || p[0].isEmpty()) return std::nullopt;
        Nota n{p[0], p[1], p.value(2), p.size() == 2};
        return n;
    }
    QString linea() const { return base + u'\t' + orden + u'\t' + escritor; }
};

// The database by what it is, not by how it was typed: the embedded engine's file by its canonical
// path, a server's database by server and name.
QString identidadBase() {
    const DB_Dll& db = gDB();
    if (db::local::EsServidorLocal(db.gServidor)) {
        const QFileInfo archivo(db::local::RutaBaseLocal(db.gDBName));
        const QString canonica = archivo.canonicalFilePath();
        return canonica.isEmpty() ? QDir::cleanPath(archivo.absoluteFilePath()) : canonica;
    }
    return db.gServidor.trimmed().toLower() + u'/' + db.gDBName.trimmed().toLower();
}

bool deEstaBase(const Nota& n, const QString& identidad) {
    if (n.base == identidad) return true;
    if (!n.antigua) return false;
    // Written under the name as typed: any spelling of the same file finds it.
    if (n.base == gDB().gDBName) return true;
    if (!db::local::EsServidorLocal(gDB().gServidor)) return false;
    const QString canonica = QFileInfo(db::local::RutaBaseLocal(n.base)).canonicalFilePath();
    return !canonica.isEmpty() && canonica == identidad;
}

// True while the program that noted the order still has its window under way: another program on
// the same folder leaves its note alone. A writer of another machine or boot cannot be asked, and
// its note is told.
bool escritorEnCurso(const Nota& n) {
    if (n.escritor.isEmpty()) return false;
    const Escritor e = Escritor::de(n.escritor);
    const Escritor& propio = escritorPropio();
    if (e.texto() == propio.texto()) return pendientesPropias().contains(n.orden);
    if (e.pid <= 0 || e.equipo != propio.equipo || e.arranque != propio.arranque) return false;
    const Proceso p = proceso(e.pid);
    if (e.inicio.isEmpty())
        return p.inicio.isEmpty() ? ::kill(pid_t(e.pid), 0) == 0 || errno == EPERM : p.enMarcha();
    return p.enMarcha() && p.inicio == e.inicio;
}

// The list opened and locked as it stands under its name: a list removed and made again by
// another program while this one waited for its lock is opened again.
int abreVigente(int modo, QString* aviso = nullptr, Espera espera = Espera::Acotada) {
    for (int intento = 0; intento < 100; ++intento) {
        const int fd = abreSinCentros(modo, aviso, espera);
        if (fd < 0) return fd;
        const auto abierto = platform::files::IdDeDescriptor(fd);
        if (abierto &&
            abierto == platform::files::IdDeRuta(platform::paths::dataFile(QLatin1String(kSinCentros))))
            return fd;
        ::close(fd);
    }
    return -1;
}

// One line of the list as it is in the file: LF, CR LF or CR alone end it. The text of a note, or
// why it cannot be read (a NUL, bytes that are not UTF-8, a line cut short, fields missing).
struct LineaLista {
    QByteArray bytes;
    int numero = 0;
    std::optional<Nota> nota;
    QString motivo;
};

QList<LineaLista> lineasLista(const QByteArray& datos) {
    QList<LineaLista> lineas;
    int numero = 0;
    const auto agrega = [&](QByteArrayView bytes, bool cortada) {
        ++numero;
        LineaLista l{bytes.toByteArray(), numero, std::nullopt, QString()};
        // Nothing to tell: an empty line, or the NUL a UTF-16 line end leaves after its LF.
        if (l.bytes.count('\0') == l.bytes.size()) return;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = utf8.decode(l.bytes);
        if (l.bytes.contains('\0'))
            l.motivo = QStringLiteral("lleva bytes nulos; el archivo puede estar en UTF-16");
        else if (utf8.hasError())
            l.motivo = QStringLiteral("no es texto UTF-8");
        else if (cortada)
            l.motivo = QStringLiteral("está cortada: no termina en un fin de línea");
        else if (!(l.nota = Nota::de(texto)) || l.nota->orden.trimmed().isEmpty())
            l.motivo = QStringLiteral("no tiene la base y la orden separadas por una tabulación");
        if (!l.motivo.isEmpty()) l.nota.reset();
        lineas << l;
    };
    // Cut by the one rule of the program's text files; each line then judged on its own.
    for (const platform::texto::LineaCruda& l : platform::texto::LineasCrudas(datos)) agrega(l.bytes, l.fin.isEmpty());
    return lineas;
}

QList<Nota> leeNotas(int fd, QList<LineaIlegible>* ilegibles = nullptr) {
    QList<Nota> notas;
    for (const LineaLista& l : lineasLista(leeTodo(fd))) {
        if (l.nota)
            notas << *l.nota;
        else if (ilegibles)
            *ilegibles << LineaIlegible{l.numero, l.bytes, l.motivo};
    }
    return notas;
}

// The list, open and locked on `fd`, rewritten: `cambia` edits each line (false drops it); an
// empty list is removed. Lines it cannot read stay as they were, but for those `quita` names.
void reescribeEn(int fd, const std::function<bool(Nota&)>& cambia, const QList<QByteArray>& quita = {}) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return;
    QList<QByteArray> quedan;
    QList<QByteArray> quitar = quita;
    bool cambio = false;
    for (const LineaLista& l : lineasLista(leeTodo(fd))) {
        if (!l.nota) {
            // Each line told is taken out once: another just like it, written since, stays.
            if (quitar.removeOne(l.bytes)) {
                cambio = true;
                continue;
            }
            quedan << l.bytes;
            continue;
        }
        Nota n = *l.nota;
        const QString antes = n.linea();
        if (!cambia(n)) {
            cambio = true;
            continue;
        }
        if (n.linea() != antes) cambio = true;
        quedan << (n.linea() == antes ? l.bytes : n.linea().toUtf8());
    }
    if (cambio) {
        if (quedan.isEmpty()) {
            ::unlink(QFile::encodeName(platform::paths::dataFile(QLatin1String(kSinCentros))).constData());
        } else {
            const QByteArray resto = quedan.join('\n') + '\n';
            // Rewritten in place under the lock; a failed write keeps what it could not rewrite.
            if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0) platform::files::escribeTodo(fd, resto);
        }
    }
}

bool reescribe(const std::function<bool(Nota&)>& cambia, Espera espera = Espera::Acotada) {
    const int fd = abreVigente(O_RDWR, nullptr, espera);
    if (fd < 0) return false;
    reescribeEn(fd, cambia);
    ::close(fd);
    return true;
}

void agregaEn(int fd, const Nota& n) {
    const off_t fin = ::lseek(fd, 0, SEEK_END);
    if (fin < 0) return;
    // A last line cut short is ended first: the note is never glued to it.
    char ultimo = '\n';
    if (fin > 0 && ::pread(fd, &ultimo, 1, fin - 1) != 1) ultimo = '\n';
    const QByteArray linea = (n.linea() + u'\n').toUtf8();
    platform::files::escribeTodo(fd, ultimo == '\n' || ultimo == '\r' ? linea : '\n' + linea);
}

void agrega(const Nota& n, Espera espera = Espera::Acotada) {
    // Read too: a last line cut short is ended before the note.
    const int fd = abreVigente(O_RDWR | O_APPEND | O_CREAT, nullptr, espera);
    if (fd < 0) return;
    agregaEn(fd, n);
    ::close(fd);
}

} // namespace

NotaGrabacion::Resultado NotaGrabacion::anota(const QString& orden) {
    m_motivo.clear();
    const int fd = abreVigente(O_RDWR | O_CREAT, &m_motivo);
    if (fd < 0) {
        if (platform::SenalFin() != 0 || platform::CierrePedido()) return Resultado::Interrumpida;
        if (m_motivo.isEmpty())
            m_motivo = QStringLiteral("No se pudo abrir el archivo %1.")
                           .arg(QDir::toNativeSeparators(platform::paths::dataFile(QLatin1String(kSinCentros))));
        return Resultado::SinLista;
    }
    cambiaEn(fd, orden);
    ::close(fd);
    return Resultado::Anotada;
}

bool NotaGrabacion::cambiaSinEsperar(const QString& orden) {
    return cambia(orden, false, true);
}

bool NotaGrabacion::cambia(const QString& orden, bool aunAlCerrar, bool sinEsperar) {
    if (orden == m_anotada) return true;
    QString porque;
    const int fd = abreVigente(orden.isEmpty() ? O_RDWR : O_RDWR | O_CREAT, &porque,
                               sinEsperar ? Espera::Nunca : aunAlCerrar ? Espera::AunAlCerrar : Espera::Acotada);
    if (fd < 0) {
        // No list at all under the name: nothing of this save is in it.
        if (orden.isEmpty() && !platform::files::existeNombre(platform::paths::dataFile(QLatin1String(kSinCentros)))) {
            pendientesPropias().remove(m_anotada);
            m_anotada.clear();
            return true;
        }
        if (sinEsperar) return false;
        m_motivo = porque.isEmpty() ? QStringLiteral("No se pudo abrir el archivo %1.")
                                          .arg(QDir::toNativeSeparators(
                                              platform::paths::dataFile(QLatin1String(kSinCentros))))
                                    : porque;
        return false;
    }
    cambiaEn(fd, orden);
    ::close(fd);
    return true;
}

void NotaGrabacion::cambiaEn(int fd, const QString& orden) {
    const QString identidad = identidadBase(), propio = escritorPropio().texto();
    bool escrita = orden.isEmpty();
    if (!m_anotada.isEmpty() || !orden.isEmpty())
        reescribeEn(fd, [&](Nota& n) {
            if (m_anotada.isEmpty() || n.orden != m_anotada || n.escritor != propio || n.base != identidad)
                return true;
            if (orden.isEmpty() || escrita) return false;
            n.orden = orden;
            escrita = true;
            return true;
        });
    if (!escrita) agregaEn(fd, Nota{identidad, orden, propio});
    pendientesPropias().remove(m_anotada);
    if (!orden.isEmpty()) pendientesPropias().insert(orden);
    m_anotada = orden;
    // Made only to be held: an empty list goes, as an emptied one does.
    struct stat abierto {};
    const QByteArray ruta = QFile::encodeName(platform::paths::dataFile(QLatin1String(kSinCentros)));
    if (::fstat(fd, &abierto) == 0 && abierto.st_size == 0 &&
        platform::files::IdDeRuta(ruta) == platform::files::IdDeStat(abierto))
        ::unlink(ruta.constData());
}

void AnotaPendienteCentrosCosto(const QString& orden) {
    if (pendientesPropias().contains(orden)) return;
    pendientesPropias().insert(orden);
    agrega(Nota{identidadBase(), orden, escritorPropio().texto()});
}

void QuitaPendienteCentrosCosto(const QString& orden) {
    if (!pendientesPropias().remove(orden)) return;
    const QString identidad = identidadBase(), propio = escritorPropio().texto();
    reescribe([&](Nota& n) { return !(n.orden == orden && n.escritor == propio && n.base == identidad); });
}

void AnotaSinCentrosCosto(const QString& orden) {
    platform::RegistraEnLog(QStringLiteral("centrosCosto"), MensajeSinCentrosCosto(orden));
    const QString identidad = identidadBase(), propio = escritorPropio().texto();
    // The order is committed: a note is what the next start tells, so a list that holds none of it
    // is waited for its few seconds even while the program is ending. One that holds it already
    // tells it as it stands once this program has ended.
    if (!pendientesPropias().remove(orden)) {
        agrega(Nota{identidad, orden, QString()}, Espera::AunAlCerrar);
        return;
    }
    // Its window ended: the note is anyone's to tell now (noted again if the list lost it).
    bool estaba = false;
    const bool tenida = reescribe(
        [&](Nota& n) {
            if (n.orden == orden && n.escritor == propio && n.base == identidad) {
                n.escritor.clear();
                estaba = true;
            }
            return true;
        });
    if (tenida && !estaba) agrega(Nota{identidad, orden, QString()}, Espera::AunAlCerrar);
}

namespace {

enum class EstadoOrden { Falta, SinCentros, ConCentros, SinCuentasCentros, Desconocido };

// Whether the order reached the database and has cost-centre rows; unknown when it cannot be read.
EstadoOrden estadoOrden(const QString& orden) {
    const QStringList partes = orden.split(u' ', Qt::SkipEmptyParts);
    const QStringList numero = partes.value(1).split(u'-');
    if (partes.size() != 3 || numero.size() != 2 || !gDB().gOpenFlag) return EstadoOrden::Desconocido;
    const QString tc = db::sqlLiteral(partes[0]), suc = db::sqlLiteral(numero[0]), nro = db::sqlLiteral(numero[1]),
                  letra = db::sqlLiteral(partes[2]);
    try {
        const auto cuenta = [](const QString& sql) {
            db::Recordset rs;
            rs.Open(sql, gDB().gCnn);
            const qint64 n = rs.Eof() ? -1 : rs.Fields(0).Value().toLongLong();
            rs.Close();
            return n;
        };
        const qint64 ordenes = cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = %1 AND IdComprobante = %2")
                                          .arg(tc, db::sqlLiteral(numero[0] + numero[1] + partes[2])));
        if (ordenes < 0) return EstadoOrden::Desconocido;
        if (ordenes == 0) return EstadoOrden::Falta;
        const qint64 filas = cuenta(
            QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO c INNER JOIN MV_ASIENTOS a ON a.PERIODO = c.PERIODO "
                           "AND a.[NUMERO ASIENTO] = c.[NUMERO ASIENTO] AND a.Tipo_Reg = c.Tipo_Reg WHERE a.TC = %1 "
                           "AND a.Sucursal = %2 AND a.Numero = %3 AND a.Letra = %4")
                .arg(tc, suc, nro, letra));
        if (filas < 0) return EstadoOrden::Desconocido;
        if (filas > 0) return EstadoOrden::ConCentros;
        // Every save is noted before its transaction: one whose entry has no cost-centre account
        // has nothing to complete.
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT DISTINCT Cuenta FROM MV_ASIENTOS WHERE TC = %1 AND Sucursal = %2 AND Numero = "
                               "%3 AND Letra = %4")
                    .arg(tc, suc, nro, letra),
                gDB().gCnn);
        bool conCuentas = false;
        for (; !rs.Eof() && !conCuentas; rs.MoveNext())
            conCuentas = EsCuentaCCosto(rs.Fields(0).Value().toString().trimmed(), false);
        rs.Close();
        return conCuentas ? EstadoOrden::SinCentros : EstadoOrden::SinCuentasCentros;
    } catch (const platform::VbError&) {
        return EstadoOrden::Desconocido;
    }
}

} // namespace

namespace {

// The numbers of this database that a program under way has noted: another note of the same
// number, left by a program that ended, may be of the same order, and waits without a word.
QSet<QString> numerosEnCurso(const QList<Nota>& notas, const QString& identidad) {
    QSet<QString> vivos;
    for (const Nota& n : notas)
        if (deEstaBase(n, identidad) && escritorEnCurso(n)) vivos.insert(n.orden);
    return vivos;
}

// The list rewritten as `cambia` says, with the numbers under way at that moment.
void reescribeConVivos(const std::function<bool(Nota&, const QSet<QString>&)>& cambia) {
    const int fd = abreVigente(O_RDWR);
    if (fd < 0) return;
    const QSet<QString> vivos = numerosEnCurso(leeNotas(fd), identidadBase());
    reescribeEn(fd, [&](Nota& n) { return cambia(n, vivos); });
    ::close(fd);
}

} // namespace

QString MensajeLineaIlegible(const LineaIlegible& l) {
    // Shown as far as it can be: a UTF-16 line without its NULs, other bytes in the code page.
    QByteArray bytes = l.bytes;
    for (const QByteArray& marca : {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")})
        if (l.numero == 1 && bytes.startsWith(marca)) bytes.remove(0, marca.size());
    bytes.replace('\0', QByteArray());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError()) texto = platform::fromCp1252(bytes);
    texto.replace(u'\t', u' ');
    if (texto.size() > 120) texto = texto.left(120) + QStringLiteral("…");
    return QStringLiteral("La línea %1 del archivo %2 no se puede leer (%3): puede ser una orden grabada sin "
                          "distribución de centros de costo. Dice: \"%4\".")
        .arg(l.numero)
        .arg(QDir::toNativeSeparators(platform::paths::dataFile(QLatin1String(kSinCentros))), l.motivo,
             texto.simplified());
}

QStringList LeeSinCentrosCosto(QList<LineaIlegible>* ilegibles) {
    const int fd = abreVigente(O_RDONLY);
    if (fd < 0) return {};
    const QList<Nota> notas = leeNotas(fd, ilegibles);
    ::close(fd);
    const QString identidad = identidadBase();
    const QSet<QString> vivos = numerosEnCurso(notas, identidad);
    QStringList propias, sueltas;
    for (const Nota& n : notas) {
        if (!deEstaBase(n, identidad) || vivos.contains(n.orden)) continue;
        // Noted before its commit by a program that ended: an order that never reached the database
        // is no order, one whose rows were committed is settled, and one without cost-centre
        // accounts has none to complete; those notes go without a word.
        if (!n.escritor.isEmpty()) {
            const EstadoOrden estado = estadoOrden(n.orden);
            if (estado == EstadoOrden::Falta || estado == EstadoOrden::ConCentros ||
                estado == EstadoOrden::SinCuentasCentros) {
                sueltas << n.orden;
                continue;
            }
        }
        if (!propias.contains(n.orden)) propias << n.orden;
    }
    if (!sueltas.isEmpty())
        reescribeConVivos([&](Nota& n, const QSet<QString>& ahora) {
            return !(sueltas.contains(n.orden) && !n.escritor.isEmpty() && deEstaBase(n, identidad) &&
                     !ahora.contains(n.orden));
        });
    return propias;
}

void QuitaSinCentrosCosto(const QStringList& ordenes, const QList<LineaIlegible>& ilegibles) {
    if (ordenes.isEmpty() && ilegibles.isEmpty()) return;
    const QString identidad = identidadBase();
    // A line that could not be read leaves the list once told, and stays in the error log.
    QList<QByteArray> quita;
    for (const LineaIlegible& l : ilegibles) {
        quita << l.bytes;
        platform::AgregaAlLog(platform::paths::dataFile(QStringLiteral("BXERR.LOG")),
                              QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) +
                                  QStringLiteral(" Rutina: centrosCosto Mensaje Aviso aceptado: ") +
                                  MensajeLineaIlegible(l));
    }
    // Read again under the lock: a line added since the notice stays for the next start, and so
    // does any of a number whose window is under way; those of other databases wait for their own start.
    const int fd = abreVigente(O_RDWR);
    if (fd < 0) return;
    const QSet<QString> vivos = numerosEnCurso(leeNotas(fd), identidad);
    reescribeEn(
        fd,
        [&](Nota& n) { return !(ordenes.contains(n.orden) && deEstaBase(n, identidad) && !vivos.contains(n.orden)); },
        quita);
    ::close(fd);
}

std::function<void()>& TrasConfirmarGrabacion() {
    static std::function<void()> f;
    return f;
}

QString MensajeOtraTerminal() {
    return QStringLiteral("Otra terminal esta grabando un comprobante, intente nuevamente.");
}

QString MensajeNadaGrabado() {
    return QStringLiteral("La grabación se interrumpió por el error informado: no se grabó nada. La orden sigue "
                          "en pantalla para corregirla y volver a grabar.");
}

QString numeroSql(platform::Currency importe) {
    QString s = importe.toSqlString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

namespace {

// Passes every dialog on and notes an error question answered with anything but Retry.
class VigilanciaPreguntas : public platform::DialogService {
public:
    VigilanciaPreguntas(std::shared_ptr<platform::DialogService> previo, bool& respondida)
        : m_previo(std::move(previo)), m_respondida(respondida) {}
    int msgBox(const QString& text, int style, const QString& title) override {
        const int r = m_previo->msgBox(text, style, title);
        if (mb::buttonsOf(style) == mb::AbortRetryIgnore && r != mb::Retry) m_respondida = true;
        return r;
    }
    std::optional<QString> inputBox(const QString& p, const QString& t, const QString& d) override {
        return m_previo->inputBox(p, t, d);
    }
    void timedNotice(const QString& text, const QString& title, int ms) override {
        m_previo->timedNotice(text, title, ms);
    }
    QString fileDialog(const platform::FileDialogRequest& r) override { return m_previo->fileDialog(r); }

private:
    std::shared_ptr<platform::DialogService> m_previo;
    bool& m_respondida;
};

} // namespace

GrabacionPago::GrabacionPago(FormularioPago& f) : m_f(f), m_e(f.estado()) {}

GrabacionPago::~GrabacionPago() {
    vigilaPreguntas(false);
}

void GrabacionPago::vigilaPreguntas(bool activa) {
    if (activa && !m_dialogosPrevios) {
        m_preguntaRespondida = false;
        (void)platform::DialogService::instance();
        auto previo = platform::DialogService::install(nullptr);
        platform::DialogService::install(std::make_shared<VigilanciaPreguntas>(previo, m_preguntaRespondida));
        m_dialogosPrevios = std::move(previo);
    } else if (!activa && m_dialogosPrevios) {
        platform::DialogService::install(std::move(m_dialogosPrevios));
        m_dialogosPrevios.reset();
    }
}

// ---- helpers ----

QString GrabacionPago::campo(const char* dataField) {
    return detalle::textoCabecera(m_f, QString::fromLatin1(dataField));
}

platform::Currency GrabacionPago::total(int cual) {
    // The sums themselves where the computation left them: its boxes show them rounded.
    if (const auto sumado = TotalSumado(m_f, TotalPago(cual))) return *sumado;
    return aImporte(m_f.Total(TotalPago(cual)).Text());
}

platform::Currency GrabacionPago::pagado() {
    if (const auto sumado = TotalSumado(m_f, TotalPago::Cobrado)) return *sumado;
    return aMoneda(m_f.Total(TotalPago::Cobrado).Text());
}

platform::Currency GrabacionPago::aImporte(const QString& texto) {
    return gFunciones().TextoAImporte(texto);
}

platform::Currency GrabacionPago::aMoneda(const QString& texto) {
    return platform::CCur(texto);
}

QDateTime GrabacionPago::fechaCampo(const char* dataField) {
    return QDateTime(platform::FechaTecleadaOError(campo(dataField)), QTime(0, 0));
}

// ---- error handling ----

void GrabacionPago::paso(const std::function<void()>& sentencia) {
    platform::StepRunner runner([](const platform::VbError& e) {
        return gFunciones().PreguntaError(e, std::nullopt, QStringLiteral("ACTUALIZAR DATOS"));
    });
    runner.setTransactionOpen(m_fase == Fase::Abierta);
    if (runner.run({sentencia})) {
        // A routine of the step answered an error question and went on: nothing is skipped
        // inside the transaction.
        if (m_fase == Fase::Abierta && m_preguntaRespondida) falla(QString(), 0, QString());
        return;
    }
    m_errorRespondido = true;
    const platform::VbError* e = runner.lastError();
    if (m_fase == Fase::Grabada) {
        m_descripcionPosterior = e ? e->description() : QString();
        fallaBase(QString(), e ? e->number() : 0, m_descripcionPosterior, true);
    }
    falla(QString(), 0, QString());
}

void GrabacionPago::deshace() {
    vigilaPreguntas(false);
    if (m_fase == Fase::Abierta) {
        cnn().errors().Clear();
        try {
            cnn().tryExecute(QStringLiteral("ROLLBACK TRANSACTION"));
        } catch (...) {
        }
        cnn().errors().Clear();
        m_fase = Fase::Verificando;
    }
    // The note goes with the order not saved, once the transaction is over and before any box of
    // the failure.
    if (m_fase != Fase::Grabada && !m_nota.anotada().isEmpty()) {
        m_nota.cambia(QString());
        m_notadaCentros = false;
    }
}

void GrabacionPago::falla(const QString& mensaje, int icono, const QString& titulo) {
    deshace();
    m_e.mErrorValidacion = true;
    ModGlobal::DeshaceTransacciones();
    if (!mensaje.isEmpty())
        platform::MsgBox(mensaje, icono, titulo);
    else if (m_errorRespondido || m_preguntaRespondida)
        // The clerk answered an error question with Omitir or Anular: the save never ends in
        // silence, the order on screen looking as if it could have been saved.
        platform::MsgBox(MensajeNadaGrabado(), mb::Exclamation, QStringLiteral("Aviso al operador"));
    throw SalidaGrabacion{};
}

bool GrabacionPago::errorConexion(long& numero, QString& descripcion) {
    auto& errores = cnn().errors();
    if (errores.isEmpty()) return false;
    const db::ProviderError& e = errores.Item(0);
    numero = e.nativeError != 0 ? e.nativeError : e.number;
    descripcion = e.description;
    errores.Clear();
    return true;
}

void GrabacionPago::fallaBase(const QString& sql, long numero, const QString& descripcion, bool mostrar) {
    const bool grabada = m_fase == Fase::Grabada;
    deshace();
    if (grabada && m_transaccionPosterior) {
        try {
            cnn().tryExecute(QStringLiteral("ROLLBACK TRANSACTION"));
        } catch (...) {
        }
        cnn().errors().Clear();
        m_transaccionPosterior = false;
    }
    if (numero == kBloqueo && sql.startsWith(QLatin1String("BEGIN"))) {
        // Another station holds the whole file: the error row would wait for it again, and fail.
        platform::RegistraEnLog(QStringLiteral("ActualizarDatos"), descripcion);
    } else if (!sql.isEmpty()) {
        QString proceso;
        ModGlobal::RegistraErrorSQL(sql, proceso, numero, descripcion);
    }
    ModGlobal::DeshaceTransacciones();
    if (grabada) {
        // The order is committed: the caller must not save it again under a new number.
        m_e.mErrorValidacion = false;
        m_e.mNumeracionDuplicada = false;
        platform::MsgBox(QStringLiteral("El comprobante ") + m_e.mTC.trimmed() + QLatin1Char(' ') + m_id +
                             QStringLiteral(" quedo grabado, pero fallo un paso posterior: ") + descripcion,
                         mb::Exclamation, QStringLiteral("Atencion"));
        throw SalidaGrabacion{};
    }
    m_e.mErrorValidacion = true;
    if (numero == kDuplicado)
        m_e.mNumeracionDuplicada = true;
    else if (numero == kBloqueo)
        platform::MsgBox(MensajeOtraTerminal(), mb::Exclamation, QStringLiteral("Atencion"));
    else if (mostrar && numero != kSinTransaccion)
        platform::MsgBox(descripcion, mb::Critical, QStringLiteral("Aviso al operador"));
    throw SalidaGrabacion{};
}

void GrabacionPago::ejecuta(const QString& sql) {
    m_e.mErrorValidacion = false;
    if (sql.isEmpty()) return;
    cnn().errors().Clear();
    try {
        cnn().tryExecute(sql);
    } catch (const platform::VbError& e) {
        fallaBase(sql, e.number(), e.description(), true);
    }
    long numero = 0;
    QString descripcion;
    if (errorConexion(numero, descripcion)) fallaBase(sql, numero, descripcion, true);
}

void GrabacionPago::ejecuta(const QString& sql, const db::Parametros& valores) {
    m_e.mErrorValidacion = false;
    cnn().errors().Clear();
    // The error row keeps the statement as the server would have read it.
    auto compuesta = [&] {
        try {
            return db::componeSentencia(sql, valores);
        } catch (const platform::VbError&) {
            return sql;
        }
    };
    try {
        cnn().tryExecute(sql, valores, nullptr);
    } catch (const platform::VbError& e) {
        fallaBase(compuesta(), e.number(), e.description(), true);
    }
    long numero = 0;
    QString descripcion;
    if (errorConexion(numero, descripcion)) fallaBase(compuesta(), numero, descripcion, true);
}

void InsertConValores::valor(const char* columna, db::Valor v) {
    if (!columnas.isEmpty()) {
        columnas += u',';
        marcas += u',';
    }
    columnas += QLatin1String(columna);
    marcas += u'?';
    valores.push_back(std::move(v));
}

void InsertConValores::literal(const char* columna, const QString& texto) {
    if (!columnas.isEmpty()) {
        columnas += u',';
        marcas += u',';
    }
    columnas += QLatin1String(columna);
    marcas += texto;
}

void InsertConValores::textoONulo(const char* columna, const QString& texto) {
    if (texto.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        literal(columna, QStringLiteral("Null"));
    else
        valor(columna, texto);
}

void GrabacionPago::agregaInsert(const QString& tabla, InsertConValores& insert) {
    const QString texto = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + insert.columnas +
                          QStringLiteral(") VALUES (") + insert.marcas + u')';
    m_sentencias << db::componeSentencia(texto, insert.valores) << QString();
    insert = InsertConValores{};
}

// ---- the sequence ----

void GrabacionPago::preparacion() {
    m_sentencias = QStringList{QString()};
    m_asiento = DatosAsiento{};
    m_fija = CabeceraFija{};
    m_linea = LineaAsiento{};
    m_certificados = {};
    m_advertencias.clear();
    m_creditosAplicados = {};
    m_filaInicioCredito = 0;
    m_ladosTipo.clear();
    m_clasesMedio.clear();
    m_e.mErrorValidacion = false;
    paso([&] {
        GrillaPago& g = m_f.MSFlexGrid1();
        if (g.Cols() > 8)
            for (int i = 1; i < g.Rows(); ++i)
                g.setTextMatrix(i, 8, QString());
    });
    paso([&] {
        if (!m_e.mUNegocio.trimmed().isEmpty()) ModGlobal::gUNegocio = ast::detalle::codigo4(m_e.mUNegocio);
    });
    paso([&] {
        m_id = (campo("SUCURSAL") + campo("NUMERO") + campo("LETRA")).trimmed();
        m_e.mTC = m_f.serviciosPago().FNTC(m_f);
        m_tipoFormulario = m_e.mTC;
    });
    paso([&] {
        m_asiento.CuentaProveedor = campo("CABCUENTA").trimmed();
        m_asiento.CondIvaProveedor = ast::detalle::codigo4(gFunciones().CampoATexto(
            gDB().DatosTabla(QStringLiteral("MA_CUENTASADIC"), m_asiento.CuentaProveedor,
                             QStringLiteral("IVA"), QStringLiteral("Codigo"), 8, QString(), true, false)));
    });
    paso([&] { ModGlobal::gPeriodo = ModGlobal::ObtienePeriodo(campo("fecha")); });
}

void GrabacionPago::controlesLiquidacion() {
    platform::Currency medios;
    paso([&] { m_f.ObtieneTotales(medios); });
    paso([&] { m_e.TotalCobrado = pagado(); });
    const platform::Currency creditos = total(int(TotalPago::Creditos));
    const platform::Currency debitos = total(int(TotalPago::Debitos));
    if (m_e.TotalCobrado + creditos == debitos) return;
    if (medios > debitos)
        falla(QStringLiteral("El total de la liquidacion no puede superar la Orden de Pago, Verifique los "
                             "datos ingresados!!!!"),
              mb::Information, QStringLiteral("Atencion"));
    if (m_e.TotalCobrado + creditos < debitos)
        falla(QStringLiteral("Atencion el Total de Debitos y Creditos son Diferentes, El total de la "
                             "liquidacion debe ser igual a la Orden de Pago, Verifique los datos "
                             "ingresados!!!!"),
              mb::Information, QStringLiteral("Atencion"));
}

AperturaTransaccion AbreTransaccionNumerada(db::Connection& c, long& numero, QString& descripcion,
                                            QString& sql, const std::function<bool()>& mientrasEspera) {
    auto error = [&](const platform::VbError* e) {
        if (e) {
            numero = e->number();
            descripcion = e->description();
        }
        if (!c.errors().isEmpty()) {
            const db::ProviderError& p = c.errors().Item(0);
            numero = p.nativeError != 0 ? p.nativeError : p.number;
            descripcion = p.description;
            c.errors().Clear();
        }
    };
    sql = QStringLiteral("BEGIN TRANSACTION");
    const int espera = EsperaNumeracionMs();
    QElapsedTimer reloj;
    reloj.start();
    // The embedded engine waits its busy time-out at each BEGIN: another station saving is
    // waited for, try after try, for the whole of the numbering wait. With someone to tell, each
    // try is short, and the watcher runs between them.
    struct Tramo {
        db::Connection& c;
        int antes;
        ~Tramo() {
            if (antes >= 0) c.setEsperaOcupado(antes);
        }
    } tramo{c, mientrasEspera ? c.setEsperaOcupado(100) : -1};
    for (;;) {
        c.errors().Clear();
        numero = 0;
        descripcion.clear();
        try {
            if (c.tryExecute(sql)) break;
            error(nullptr);
        } catch (const platform::VbError& e) {
            error(&e);
        }
        if (numero != kBloqueo || reloj.elapsed() >= espera) return AperturaTransaccion::FallaInicio;
        if (mientrasEspera && !mientrasEspera()) {
            numero = kBloqueo;
            descripcion = MensajeOtraTerminal();
            return AperturaTransaccion::FallaInicio;
        }
    }
    const bool sqlServer = c.engine() == db::Connection::Engine::SqlServer ||
                           (c.engine() == db::Connection::Engine::Odbc && !gDB().gServidor.contains(u'#'));
    if (!sqlServer) return AperturaTransaccion::Abierta;
    // The adapter has no DECLARE: the text goes to the server as it stands.
    sql = QStringLiteral(
        "DECLARE @r int EXEC @r = sp_getapplock @Resource = 'PAGOS_NUMERACION_COMPROBANTES', "
        "@LockMode = 'Exclusive', @LockOwner = 'Transaction', @LockTimeout = %1 SELECT @r AS r")
              .arg(espera);
    db::Recordset rs;
    bool concedido = false;
    try {
        concedido = c.tryExecute(sql, &rs) && !rs.Eof() && rs.Fields(0).Value().toInt() >= 0;
    } catch (const platform::VbError& e) {
        error(&e);
        return AperturaTransaccion::FallaBloqueo;
    }
    if (!c.errors().isEmpty()) {
        error(nullptr);
        return AperturaTransaccion::FallaBloqueo;
    }
    if (!concedido) {
        numero = kBloqueo;
        descripcion = MensajeOtraTerminal();
        sql.clear();
        return AperturaTransaccion::FallaBloqueo;
    }
    return AperturaTransaccion::Abierta;
}

LecturaConfirmada::LecturaConfirmada(db::Connection& c) : m_c(c), m_antes(c.IsolationLevel()) {
    if (m_antes != db::adXactReadCommitted) m_c.setIsolationLevel(db::adXactReadCommitted);
}

LecturaConfirmada::~LecturaConfirmada() {
    if (m_antes == db::adXactReadCommitted) return;
    try {
        m_c.setIsolationLevel(m_antes);
    } catch (...) {
    }
}

AperturaTransaccion GrabacionPago::abreNumerada(long& numero, QString& descripcion, QString& sql) {
    struct Fin {
        FormularioPago& f;
        ~Fin() { f.FinEsperaOtraTerminal(); }
    } fin{m_f};
    return AbreTransaccionNumerada(cnn(), numero, descripcion, sql, [this] { return m_f.EsperandoOtraTerminal(); });
}

void GrabacionPago::abreTransaccion() {
    long numero = 0;
    QString descripcion, sql;
    const AperturaTransaccion r = abreNumerada(numero, descripcion, sql);
    if (r == AperturaTransaccion::FallaInicio) fallaBase(sql, numero, descripcion, true);
    m_fase = Fase::Abierta;
    if (r == AperturaTransaccion::FallaBloqueo) fallaBase(sql, numero, descripcion, true);
    vigilaPreguntas(true);
}

bool GrabacionPago::numeroTomado(const QString& id) {
    bool tomado = false;
    paso([&] {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = ") + ast::detalle::lit(m_e.mTC) +
                    QStringLiteral(" AND IdComprobante = ") + ast::detalle::lit(id) +
                    QStringLiteral(" AND IdComplemento = 0"),
                cnn());
        tomado = !rs.Eof() && rs.Fields(0).Value().toLongLong() > 0;
        rs.Close();
    });
    return tomado;
}

void GrabacionPago::numeroBajoBloqueo() {
    // The number shown was drawn before the lock: another station may have saved it since. Drawn
    // again here, no other station can take it before the commit.
    if (!numeroTomado(m_id)) return;
    QString suc = m_id.mid(0, 4), nro = m_id.mid(4, 8), let = m_id.mid(12, 1);
    paso([&] { ast::Obtener_Nro_Comprobante(m_f.serviciosPago().FNTC(m_f), suc, nro, let, QString()); });
    ExtFunciones& fn = gFunciones();
    suc = ast::detalle::ceros(fn.TextoAEntero(suc), 4);
    nro = ast::detalle::ceros(fn.TextoAEntero(nro), 8);
    let = let.trimmed();
    if (numeroTomado(suc + nro + let))
        // A book behind the vouchers saved: past the highest number of its branch and letter.
        paso([&] {
            db::Recordset rs;
            rs.Open(QStringLiteral("SELECT MAX(CAST(Numero AS int)) FROM V_MV_CPTE WHERE TC = ") +
                        ast::detalle::lit(m_e.mTC) + QStringLiteral(" AND sucursal = ") +
                        ast::detalle::lit(suc) + QStringLiteral(" AND Letra = ") + ast::detalle::lit(let),
                    cnn());
            if (!rs.Eof() && !rs.Fields(0).isNull())
                nro = ast::detalle::ceros(rs.Fields(0).Value().toLongLong() + 1, 8);
            rs.Close();
        });
    paso([&] {
        detalle::setTextoCabecera(m_f, QStringLiteral("SUCURSAL"), suc);
        detalle::setTextoCabecera(m_f, QStringLiteral("NUMERO"), nro);
        detalle::setTextoCabecera(m_f, QStringLiteral("LETRA"), let);
    });
    m_id = (suc + nro + let).trimmed();
}

void GrabacionPago::numerosCertificado() {
    // A proforma withholds nothing, also when it is numbered in another type's series.
    if (!m_e.mAgenteRetencion ||
        m_tipoFormulario.trimmed().compare(QLatin1String("PGFP"), Qt::CaseInsensitive) == 0)
        return;
    const struct {
        TotalPago caja;
        const char* tipo;
        size_t indice;
    } impuestos[] = {
        {TotalPago::RetGan, "GAN", 0},
        {TotalPago::RetIVA, "IVA", 1},
        {TotalPago::RetIB, "IBR", 2},
        {TotalPago::RetSUSS, "SUSS", 3},
    };
    // Only a tax that withheld something has a certificate: the series counts no other order, so a
    // number drawn for nothing would be drawn again by the next order.
    for (const auto& i : impuestos)
        if (total(int(i.caja)) > platform::Currency())
            paso([&] { m_certificados[i.indice] = UltimoNroRet(QString::fromLatin1(i.tipo)); });
}

void GrabacionPago::registroAuditoria() {
    paso([&] {
        InsertConValores l;
        l.valor("TC", m_e.mTC);
        l.valor("IdComprobante", m_id);
        l.literal("IdComplemento", QStringLiteral("0"));
        l.valor("Tipo_accion", QStringLiteral("A"));
        // To the minute, as the audit's date format keeps it; written in the form every engine reads
        // as that date and time (rows are told apart by their Id).
        QDateTime ahora = platform::Now();
        ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute()));
        l.valor("FECHAHORA", ahora);
        l.valor("Usuario", ModGlobal::gUsuarioSistema);
        l.valor("PC", gSistema().NombreEquipo());
        l.valor("SYSTEMUSER", ModGlobal::gPuestoTrabajo);
        agregaInsert(QStringLiteral("V_MV_CpteAcciones"), l);
    });
}

void GrabacionPago::ejecutaLote() {
    QString unido;
    for (const QString& s : m_sentencias)
        if (!s.trimmed().isEmpty()) unido += QLatin1Char('\r') + s;
    QString mensajeConc;
    bool pasa = true;
    paso([&] { pasa = ModConciliaciones::ValidaCuentasConc(m_sentencias, &mensajeConc); });
    if (!pasa) falla(mensajeConc, mb::Information, QStringLiteral("Aviso al Usuario"));
    m_lote = QStringLiteral("\r\r") + unido + QStringLiteral("\r\r");
    m_e.mErrorValidacion = false;
    // One batch on every engine. Run statement by statement with their values bound, the entry
    // lines would each keep a statement of their own on the embedded engine (a short number such
    // as the line's sequence stays in a statement's text there), each prepared with the table's
    // triggers: dearer than the batch's translation.
    cnn().errors().Clear();
    try {
        gDB().EjecutaConsultaSQL(m_lote);
    } catch (const platform::VbError& e) {
        fallaBase(m_lote, e.number(), e.description(), true);
    }
    long numero = 0;
    QString descripcion;
    if (errorConexion(numero, descripcion)) fallaBase(m_lote, numero, descripcion, true);
}

void GrabacionPago::avanzaTalonario() {
    // A missing book is told after the commit; the book of a saved number never stays behind.
    bool hayLibro = true;
    paso([&] {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) FROM V_TA_CPTE WHERE CODIGO = ") +
                    ast::detalle::lit(ast::detalle::codigo4(ast::ObtieneTipoNumeracion(m_e.mTC))),
                cnn());
        hayLibro = !rs.Eof() && rs.Fields(0).Value().toLongLong() > 0;
        rs.Close();
    });
    if (!hayLibro) {
        m_libroFaltante = true;
        return;
    }
    bool ok = true;
    paso([&] {
        ok = ast::ConsultaComprobante(m_e.mTC, QStringLiteral("COMPRAS"), m_id.mid(0, 4),
                                      QString::number(qint64(platform::Val(m_id.mid(4, 8))) + 1),
                                      m_id.mid(12, 1), true);
    });
    if (!ok) falla(QString(), 0, QString());
}

void GrabacionPago::confirma() {
    vigilaPreguntas(false);
    const QString sql = QStringLiteral("COMMIT TRANSACTION");
    cnn().errors().Clear();
    long numero = 0;
    QString descripcion;
    // A loss of this commit under the station (its -wal removed, the file emptied) names the order.
    cnn().rotulaConfirmacion(QStringLiteral("la orden ") + ordenCentros());
    try {
        gDB().EjecutaConsultaSQL(sql);
    } catch (const platform::VbError& e) {
        numero = e.number();
        descripcion = e.description();
    }
    cnn().rotulaConfirmacion({});
    if (errorConexion(numero, descripcion) || numero != 0 || !descripcion.isEmpty()) {
        // Told like any failed statement of the save: the clerk must know the order was not saved.
        deshace();
        m_e.mErrorValidacion = true;
        QString proceso;
        ModGlobal::RegistraErrorSQL(sql, proceso, numero, descripcion);
        ModGlobal::DeshaceTransacciones();
        platform::MsgBox(descripcion, mb::Critical, QStringLiteral("Aviso al operador"));
        throw SalidaGrabacion{};
    }
    m_fase = Fase::Grabada;
}

QString GrabacionPago::ordenCentros() const {
    return m_e.mTC.trimmed() + u' ' + m_id.mid(0, 4) + u'-' + m_id.mid(4, 8) + u' ' + m_id.mid(12).trimmed();
}

void GrabacionPago::anotaAntes() {
    const bool cerrando = platform::SenalFin() != 0 || platform::CierrePedido();
    const NotaGrabacion::Resultado r = cerrando ? NotaGrabacion::Resultado::Interrumpida : m_nota.anota(ordenCentros());
    if (r == NotaGrabacion::Resultado::SinLista) m_motivoSinNota = m_nota.motivo();
    if (r != NotaGrabacion::Resultado::Interrumpida) return;
    // The program is ending before anything was written: the order stays as the clerk left it.
    platform::RegistraEnLog(QStringLiteral("ActualizarDatos"),
                            QStringLiteral("No se grabó la orden ") + ordenCentros() +
                                QStringLiteral(": el programa se cerró antes de empezar a grabarla."));
    falla(QString(), 0, QString());
}

void GrabacionPago::notaCentrosCosto() {
    if (!m_e.mCCosto) m_e.mCCosto = std::make_shared<ClsCCosto>();
    auto* cc = static_cast<ClsCCosto*>(m_e.mCCosto.get());
    bool hay = false;
    paso([&] { hay = cc->HayCuentasCC(m_sentencias); });
    m_hayCentros = hay;
    // Nothing here waits: what the list does not take at once is done after the commit.
    m_nota.cambiaSinEsperar(hay ? ordenCentros() : QString());
    m_notadaCentros = hay && m_nota.anotada() == ordenCentros();
}

void GrabacionPago::ajustaNota() {
    const QString debe = m_hayCentros ? ordenCentros() : QString();
    if (m_nota.anotada() == debe) return;
    // Noted under another number, or never: a list never had before the transaction is not waited
    // for again here (why is told now), only at an end without the rows.
    if (m_hayCentros && m_nota.anotada().isEmpty() && !m_motivoSinNota.isEmpty()) return;
    if (m_nota.cambia(debe, m_hayCentros))
        m_notadaCentros = m_hayCentros;
    else if (m_hayCentros)
        m_motivoSinNota = m_nota.motivo();
}

void GrabacionPago::avisaSinNota() {
    if (!m_hayCentros || m_notadaCentros) return;
    const QString& motivo = m_motivoSinNota;
    platform::MsgBox((motivo.isEmpty() ? QString() : motivo + QStringLiteral("\r\n\r\n")) + QStringLiteral("La orden ") +
                         ordenCentros() +
                         QStringLiteral(" quedó grabada, pero no se pudo anotar como pendiente de su distribución "
                                        "de centros de costo: si el programa termina antes de grabarla, el próximo "
                                        "inicio no lo avisará."),
                     mb::Exclamation, QStringLiteral("Atencion"));
}

// Every entry line, discount and withholding lines too, is spread here, read back from the
// statements after the commit: no dialog waits inside the save's transaction, none is spread twice.
void GrabacionPago::centrosCosto() {
    if (!m_e.mCCosto) m_e.mCCosto = std::make_shared<ClsCCosto>();
    auto* cc = static_cast<ClsCCosto*>(m_e.mCCosto.get());
    // From before its window opens until its rows are committed or the clerk declines them, the
    // order is noted as pending: any end meanwhile, a kill included, leaves it told at the next
    // start. Ended here without them (a signal, a failed step), the log says so.
    // A list that could not be had before the commit is not waited for again here (that was
    // told); only an end without the rows tries it once more.
    struct Pendiente {
        QString orden;
        bool anotada;
        bool sinLista;
        void anota() {
            if (!anotada && !sinLista) AnotaPendienteCentrosCosto(orden);
            anotada = !sinLista;
        }
        void resuelta() {
            if (anotada) QuitaPendienteCentrosCosto(orden);
            anotada = sinLista = false;
        }
        ~Pendiente() {
            try {
                if (anotada || sinLista) AnotaSinCentrosCosto(orden);
            } catch (...) {
            }
        }
    } pendiente{ordenCentros(), m_notadaCentros, m_hayCentros && !m_notadaCentros};
    m_notadaCentros = false;
    for (;;) {
        QString script;
        bool hay = false;
        paso([&] { hay = cc->HayCuentasCC(m_sentencias); });
        if (!hay) break;
        pendiente.anota();
        // The program is being ended: the window is answered as its Esc, without the question,
        // and the order is told as saved without its distribution.
        if (!platform::CierrePedido()) paso([&] { script = cc->SCriptCCosto(true, QString()); });
        if (platform::CierrePedido()) break;
        if (script.trimmed().compare(QLatin1String("CANCELADO"), Qt::CaseInsensitive) == 0) {
            const int r = platform::MsgBox(
                QStringLiteral("Si cancela no se asignara ningun centro de Costo!\r\n-Desea cancelar la "
                               "asignacion de Centros de Costos???"),
                mb::YesNo + mb::Information + mb::DefaultButton2, QStringLiteral("Atencion"));
            // An answer a signal forced is no answer of the clerk's.
            if (platform::CierrePedido()) break;
            if (r == mb::No) continue;
            script.clear();
        }
        if (script.trimmed().isEmpty()) {
            pendiente.resuelta();
        } else {
            bool hayError = false;
            long numero = 0;
            QString lote, texto;
            // A loss of this commit under the station names what it held; a failure names nothing later.
            struct Rotulo {
                ~Rotulo() { cnn().rotulaConfirmacion({}); }
            } rotulo;
            cnn().rotulaConfirmacion(QStringLiteral("los centros de costo de la orden ") + ordenCentros());
            ModGlobal::GActualizarDatoScript(QStringList{script}, hayError, numero, false, false, lote, texto,
                                             true);
            if (!hayError) pendiente.resuelta();
        }
        break;
    }
    m_e.mErrorValidacion = false;
}

namespace {
struct Retencion {
    TotalPago caja;
    const char* nombre;
};
constexpr Retencion kRetenciones[] = {{TotalPago::RetGan, "Ganancias"},
                                      {TotalPago::RetIB, "Ingresos Brutos"},
                                      {TotalPago::RetIVA, "IVA"},
                                      {TotalPago::RetSUSS, "SUSS"}};
} // namespace

std::array<QString, 4> GrabacionPago::retencionesEnPantalla() {
    std::array<QString, 4> t;
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = m_f.Total(kRetenciones[i].caja).Text().trimmed();
    return t;
}

void GrabacionPago::avisaRetencionesRecalculadas(const std::array<QString, 4>& vistas) {
    // The save computes the withholdings again on the month's figures as they are now (another
    // station may have saved meanwhile): a figure that changed from what the clerk saw is told.
    QString cambios;
    for (size_t i = 0; i < vistas.size(); ++i) {
        const QString ahora = m_f.Total(kRetenciones[i].caja).Text().trimmed();
        if (aImporte(ahora) == aImporte(vistas[i])) continue;
        cambios += QStringLiteral("\r\n") + QLatin1String(kRetenciones[i].nombre) + QStringLiteral(": ") +
                   vistas[i] + QStringLiteral(" pasa a ") + ahora;
    }
    if (!cambios.isEmpty())
        platform::MsgBox(QStringLiteral("Al grabar se recalcularon las retenciones:") + cambios,
                         mb::Information, QStringLiteral("Atencion"));
}

void GrabacionPago::ActualizarDatos() {
    // The clerk's answer on the paid total holds only for the renumbered attempts of this save.
    struct Fin {
        EstadoPago& e;
        ~Fin() {
            if (!e.mNumeracionDuplicada) e.mDiferenciaConfirmada = false;
        }
    } fin{m_e};
    const LecturaConfirmada confirmada(cnn());
    try {
        preparacion();
        if (m_e.mLiquidacion) controlesLiquidacion();
        const std::array<QString, 4> vistas = retencionesEnPantalla();
        paso([&] {
            platform::Currency medios;
            m_f.ObtieneTotales(medios);
        });
        avisaRetencionesRecalculadas(vistas);
        paso([&] { m_e.mTC = NumerarEnBaseA(m_e.mTC); });
        verificacionesAsiento();

        // The order is noted on the pending cost-centre list before the transaction begins (the
        // list waited for a few seconds at most, and let go at once): inside it nothing waits for
        // the list.
        anotaAntes();
        abreTransaccion();
        numeroBajoBloqueo();
        numerosCertificado();
        if (!m_e.mIdOrdenALiquidar.trimmed().isEmpty())
            ejecuta(QStringLiteral(
                        "Delete  from mv_aplicacion where tc_PRINT = 'OPG' AND IDCOMPROBANTE_PRINT = ") +
                    ast::detalle::lit(m_e.mIdOrdenALiquidar));
        verificaExistencias();
        m_sentencias << QString();
        construyeSentencias();
        registroAuditoria();
        if (!m_e.mSinMedios && m_asiento.TotalDebe != m_asiento.TotalHaber)
            falla(QStringLiteral("Atencion el asiento no Balancea Verifique los datos ingresados!!!!"),
                  mb::Critical, QStringLiteral("Atencion!!!"));
        ejecutaLote();
        avanzaTalonario();
        // Noted before the commit: an end at any instant after it leaves the order told at the
        // next start, which drops a note whose order never reached the database.
        notaCentrosCosto();
        confirma();
    } catch (const SalidaGrabacion&) {
        deshace();
        return;
    }
    if (TrasConfirmarGrabacion()) TrasConfirmarGrabacion()();
    try {
        ajustaNota();
        avisaSinNota();
        if (m_libroFaltante)
            platform::MsgBox(QStringLiteral("Error en grabacion del Comprobante, no se ha encontrado el "
                                            "comprobante configurado"),
                             mb::Critical, QStringLiteral("ATENCION"));
        centrosCosto();
        paso([&] { ModGlobal::ConfirmaTransacciones(false); });
        aplicacionesPosteriores();
        imprimeYEnvia();
        m_e.mErrorValidacion = false;
    } catch (const SalidaGrabacion&) {
    }
}

void ActualizarDatos(FormularioPago& f) {
    GrabacionPago(f).ActualizarDatos();
}

} // namespace pago
