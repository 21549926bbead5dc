/*
 * Turns the bytes of a text file into lines and back, along two paths. Lee loads a whole file, and
 * Lineas checks its marks, notes its form, cuts it with LineasCrudas and decodes line by line;
 * Compone uses that form to build the bytes again. LineasEnBloques instead walks a device through
 * one fixed buffer and hands out raw bytes, leaving the decoding to its caller. Both paths refuse
 * UTF-16 and UTF-32 marks, step over a UTF-8 BOM and end a line at LF, CR or CR LF.
 */
#include "platform/lectura_texto.h"
#include "platform/encoding.h"
#include "platform/safe_files.h"

#include <QDir>
#include <QIODevice>
#include <QStringDecoder>

#include <cstring>

namespace platform::texto {

qsizetype LargoBom(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView("\xEF\xBB\xBF", 3)) ? 3 : 0;
}

QString MarcaAjena(QByteArrayView inicio) {
    const auto empieza = [&](const char* marca, qsizetype n) { return inicio.startsWith(QByteArrayView(marca, n)); };
    // UTF-32's little-endian mark begins like UTF-16's: asked first.
    if (empieza("\xFF\xFE\0\0", 4) || empieza("\0\0\xFE\xFF", 4))
        return QStringLiteral("está en UTF-32 (empieza con su marca de orden de bytes)");
    if (empieza("\xFF\xFE", 2) || empieza("\xFE\xFF", 2))
        return QStringLiteral("está en UTF-16 (empieza con su marca de orden de bytes)");
    return {};
}

// Empty means no objection, which is what the callers test for.
QString MotivoCodificacion(QByteArrayView inicio) {
    const QString marca = MarcaAjena(inicio);
    return marca.isEmpty() ? marca : marca + QStringLiteral(", no en texto Windows-1252");
}

Forma FormaDe(QByteArrayView bytes) {
    Forma forma;
    forma.bom = LargoBom(bytes) > 0;
    // The first line end found decides for the whole file: "a\r\nb\n" gives CR LF. With none, fin
    // keeps its default.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\n') {
            forma.fin = QByteArrayLiteral("\n");
            break;
        }
        if (c == '\r') {
            forma.fin = i + 1 < bytes.size() && bytes.at(i + 1) == '\n' ? QByteArrayLiteral("\r\n")
                                                                       : QByteArrayLiteral("\r");
            break;
        }
    }
    // A file that is empty or holds only its BOM counts as ended, so lines later added to it are
    // each closed with fin.
    const qsizetype cuerpo = bytes.size() - LargoBom(bytes);
    forma.finalConFin = cuerpo == 0 || bytes.endsWith('\n') || bytes.endsWith('\r');
    return forma;
}

// On a refusal the result is nullopt, but forma may already be filled and finales may hold the
// ends of the lines accepted before the bad one.
std::optional<QStringList> Lineas(QByteArrayView bytes, const Opciones& op, Forma* forma, QString* porque,
                                  QByteArrayList* finales) {
    auto rechaza = [&](const QString& motivo) -> std::optional<QStringList> {
        if (porque) *porque = motivo;
        return std::nullopt;
    };
    if (const QString motivo = MotivoCodificacion(bytes); !motivo.isEmpty()) return rechaza(motivo);
    if (forma) *forma = FormaDe(bytes);
    const QByteArrayView cuerpo = bytes.sliced(LargoBom(bytes));
    // A UTF-8 BOM says the file is UTF-8, whatever the reader expects: a line that is not is refused.
    Codigo codigo = LargoBom(bytes) > 0 ? Codigo::Utf8 : op.codigo;
    if (codigo == Codigo::Utf8OCp1252) {
        // The whole body is tried at once, so one encoding holds for every line: a lone F1 byte
        // before a line end makes it all Windows-1252, while C3 B1 passes as UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)utf8.decode(cuerpo);
        codigo = utf8.hasError() ? Codigo::Cp1252 : Codigo::Utf8;
    }
    QStringList lineas;
    qsizetype inicio = 0;
    QString motivo;
    auto agrega = [&](qsizetype fin) -> bool {
        const QByteArrayView linea = cuerpo.sliced(inicio, fin - inicio);
        const qsizetype numero = lineas.size() + 1;
        if (op.nuloEsDefecto && linea.contains('\0')) {
            motivo = QStringLiteral("tiene un byte nulo en la línea %1: no es un archivo de texto").arg(numero);
            return false;
        }
        if (codigo == Codigo::Utf8) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString texto = utf8.decode(linea);
            if (utf8.hasError()) {
                motivo = QStringLiteral("la línea %1 no es texto UTF-8").arg(numero);
                return false;
            }
            lineas.append(std::move(texto));
        } else {
            lineas.append(fromCp1252(linea.toByteArray()));
        }
        return true;
    };
    // Cutting before decoding is sound in UTF-8 too, as CR and LF bytes never occur inside a
    // multibyte character. It also lets a refusal name its line, counted from 1.
    for (const LineaCruda& l : LineasCrudas(cuerpo)) {
        inicio = l.bytes.data() - cuerpo.data();
        if (!agrega(inicio + l.bytes.size())) return rechaza(motivo);
        if (finales) finales->append(l.fin.toByteArray());
    }
    return lineas;
}

// The pieces are views into the given bytes, which must outlive them. "a\r\nb\rc" gives a, b and c
// with ends CR LF, CR and none; an end at the very last byte adds no empty line after it.
QList<LineaCruda> LineasCrudas(QByteArrayView bytes) {
    QList<LineaCruda> lineas;
    qsizetype inicio = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') continue;
        const bool crLf = c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n';
        lineas.append({bytes.sliced(inicio, i - inicio), bytes.sliced(i, crLf ? 2 : 1)});
        if (crLf) ++i;
        inicio = i + 1;
    }
    if (inicio < n) lineas.append({bytes.sliced(inicio), QByteArrayView()});
    return lineas;
}

Archivo Lee(const QString& ruta, const Opciones& op, qint64 limite) {
    Archivo a;
    const auto bytes = files::leeArchivoPorque(ruta, limite, a.porque);
    if (!bytes) {
        a.aviso = files::avisoLectura(ruta, a.porque);
        return a;
    }
    auto lineas = Lineas(*bytes, op, &a.forma, &a.porque, &a.finales);
    if (!lineas) {
        // Tells a file that was read but whose content was refused from one that could not be read
        // at all.
        a.contenido = true;
        a.aviso = QStringLiteral("No se puede leer el archivo %1: %2. Se deja como está; guárdelo como texto %3 "
                                 "para que el programa lo use.")
                      .arg(QDir::toNativeSeparators(ruta), a.porque,
                           op.codigo == Codigo::Utf8 || a.forma.bom ? QStringLiteral("UTF-8")
                                                                    : QStringLiteral("Windows-1252 (ANSI)"));
        return a;
    }
    a.ok = true;
    a.lineas = std::move(*lineas);
    return a;
}

// Every line gets the same end, so a file with mixed ends comes out uniform. With fin LF and
// finalConFin false, the lines a and b give "a\nb".
QByteArray Compone(const QStringList& lineas, const Forma& forma, Codigo codigo) {
    QByteArray datos;
    if (forma.bom) datos += "\xEF\xBB\xBF";
    const bool utf8 = forma.bom || codigo == Codigo::Utf8;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        datos += utf8 ? lineas.at(i).toUtf8() : toCp1252(lineas.at(i));
        if (forma.finalConFin || i + 1 < lineas.size()) datos += forma.fin;
    }
    return datos;
}

// The device is used by reference and must outlive the reader. The block's size is also the
// longest piece of a line that can be handed out.
LineasEnBloques::LineasEnBloques(QIODevice& f, qsizetype bloque) : m_f(f), m_bloque(bloque, Qt::Uninitialized) {}

const char* LineasEnBloques::finDeLinea(const char* p, const char* fin) {
    // The next LF is looked for once per block, not once per line: a file of CRs alone would
    // otherwise scan the rest of its block at every line.
    const char* base = m_bloque.constData();
    // m_lf is the offset of the next LF, or m_fin when the block has none; once behind m_pos it is
    // stale and searched again.
    if (m_lf < m_pos) {
        const auto* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(fin - p)));
        m_lf = nl ? nl - base : m_fin;
    }
    const char* lf = base + m_lf;
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(lf - p)));
    return cr ? cr : lf;
}

// The line is a pointer into the block, without its end, and a later call may refill the block and
// overwrite it.
bool LineasEnBloques::siguiente(const char*& linea, qint64& n) {
    for (;;) {
        if (!m_rechazo.isEmpty()) return false;
        const char* base = m_bloque.constData();
        const char* p = base + m_pos;
        const char* fin = base + m_fin;
        // The previous line ended in a CR that was the block's last byte; an LF opening the next
        // block belongs to that same end and must not yield an empty line.
        if (p < fin && m_trasCr) {
            m_trasCr = false;
            if (*p == '\n') {
                ++m_pos;
                continue;
            }
        }
        if (p < fin) {
            const char* e = finDeLinea(p, fin);
            if (e < fin) {
                linea = p;
                n = e - p;
                m_pos = e + 1 - base;
                if (*e == '\r') {
                    if (e + 1 < fin) {
                        if (e[1] == '\n') ++m_pos;
                    } else {
                        m_trasCr = true;
                    }
                }
                return true;
            }
            // Either the last line has no end, or a line fills the whole block. With a block of 8
            // bytes, a line of 20 is handed out as its first 8 and llena drops the other 12.
            if (m_finArchivo || (m_pos == 0 && m_fin == m_bloque.size())) {
                linea = p;
                n = fin - p;
                m_saltando = !m_finArchivo;
                m_pos = m_fin;
                return true;
            }
        } else if (m_finArchivo) {
            return false;
        }
        llena();
    }
}

void LineasEnBloques::llena() {
    const char* base = m_bloque.constData();
    // A view still pointing into the block is moved to its own copy first, since the memmove and
    // the read below would change the bytes under it.
    if (m_vista && m_vista->data() >= base && m_vista->data() < base + m_bloque.size()) {
        *m_copia = m_vista->toByteArray();
        *m_vista = QByteArrayView(*m_copia);
    }
    const qint64 quedan = m_fin - m_pos;
    // The unfinished line moves to the front to free room for the read. siguiente never calls this
    // with a full block still unconsumed: a read of 0 bytes would be taken for the end of the
    // file.
    std::memmove(m_bloque.data(), base + m_pos, size_t(quedan));
    m_pos = 0;
    m_fin = quedan;
    m_lf = -1;
    const qint64 leidos = m_f.read(m_bloque.data() + m_fin, m_bloque.size() - m_fin);
    if (leidos <= 0)
        m_finArchivo = true;
    else
        m_fin += leidos;
    // Marks count only at the start of the file, so they are looked for on the first fill alone. A
    // refusal set here stops siguiente before it hands out any line.
    if (!m_empezado) {
        m_empezado = true;
        const QByteArrayView inicio(m_bloque.constData(), m_fin);
        m_rechazo = MotivoCodificacion(inicio);
        m_pos = LargoBom(inicio);
    }
    if (!m_saltando) return;
    // The rest of a line longer than the block: up to its end.
    const char* p = m_bloque.constData();
    const char* e = finDeLinea(p, p + m_fin);
    if (e < p + m_fin) {
        m_pos = e + 1 - p;
        m_saltando = false;
        if (*e == '\r') {
            if (e + 1 < p + m_fin) {
                if (e[1] == '\n') ++m_pos;
            } else {
                m_trasCr = true;
            }
        }
    } else {
        // No end in this block either: all of it is dropped, and the skipping goes on with the
        // next fill unless the file is over.
        m_pos = m_fin;
        m_saltando = !m_finArchivo;
    }
}

} // namespace platform::texto
