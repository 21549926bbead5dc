#pragma once
// The one way the program reads its text files. CR LF, LF and CR alone end a line; a UTF-8 BOM
// means UTF-8 (whatever the reader expects) and is skipped and remembered; a UTF-16 or UTF-32 file
// (its BOM) is refused, naming the file, and left as it is. The suite's files are Windows-1252; the
// program's own may be UTF-8. A file rewritten whole goes back in the form it was read in: its BOM
// (and so UTF-8), its line end, its last line's end.
// Record formats with their own rule (the padron's fixed records, fixed-record query masks) read
// their bytes themselves.
#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace platform::texto {

// Utf8OCp1252: a file that is valid UTF-8 read as such, any other as Windows-1252 (lists that a
// user may have saved either way).
enum class Codigo { Cp1252, Utf8, Utf8OCp1252 };

// How a file was written.
struct Forma {
    bool bom = false;
    // The first line end met; CR LF when the file has none.
    QByteArray fin = QByteArrayLiteral("\r\n");
    // The last line had its end (so has an empty file).
    bool finalConFin = true;
    bool operator==(const Forma&) const = default;
};

struct Opciones {
    Codigo codigo = Codigo::Cp1252;
    // A NUL byte makes the file no text: refused naming its line. Off for readers that take NULs
    // as they come (scripts whose runner names the line itself).
    bool nuloEsDefecto = true;
};

// Bytes 0xEF 0xBB 0xBF at the start: 3, else 0.
qsizetype LargoBom(QByteArrayView bytes);
// "está en UTF-16 (...)" or UTF-32 when the bytes start with that BOM; empty otherwise.
QString MarcaAjena(QByteArrayView inicio);
// Why bytes starting so are no text this reader takes (a UTF-16 or UTF-32 BOM), in Spanish and
// without the file's name; empty otherwise.
QString MotivoCodificacion(QByteArrayView inicio);
// The form of a file's bytes.
Forma FormaDe(QByteArrayView bytes);

// A line as the one rule cuts it: its bytes without its end, and the end ("\r\n", "\n", "\r"; empty
// for a last line without one). For readers that judge each line on its own (a list whose damaged
// lines are told one by one); the BOM is not skipped here.
struct LineaCruda {
    QByteArrayView bytes;
    QByteArrayView fin;
};
QList<LineaCruda> LineasCrudas(QByteArrayView bytes);

// The lines of `bytes`, without their ends; nullopt and `porque` (Spanish, no file name) when
// refused: a UTF-16/32 BOM, a NUL (with nuloEsDefecto), bytes that are no UTF-8 for Codigo::Utf8 or
// after a UTF-8 BOM.
// `finales` receives each line's own end as read ("\r\n", "\n", "\r"; empty for a last line without
// one), for a file rewritten line for line.
std::optional<QStringList> Lineas(QByteArrayView bytes, const Opciones& op = {}, Forma* forma = nullptr,
                                  QString* porque = nullptr, QByteArrayList* finales = nullptr);

struct Archivo {
    bool ok = false;
    QStringList lineas;
    Forma forma;
    QByteArrayList finales;
    // When not ok: why, without the name, and the whole sentence naming the file and the remedy.
    QString porque, aviso;
    // Refused for what it holds (encoding, NUL), not for what is under the name or its size.
    bool contenido = false;
};
// A whole file: a plain file of at most `limite` bytes, opened without blocking (a pipe or a
// device is named for what it is).
Archivo Lee(const QString& ruta, const Opciones& op = {}, qint64 limite = 16 * 1024 * 1024);

// `lineas` as bytes in `forma`: UTF-8 when it has the BOM, else in `codigo`.
QByteArray Compone(const QStringList& lineas, const Forma& forma, Codigo codigo = Codigo::Cp1252);

// The lines of a file too large to read whole, a block at a time: each line is handed as a view
// into the block, without its end; a line longer than the block is handed cut at the block's end
// and the rest skipped. A CR at a block's end followed by LF in the next is one line end. A UTF-8
// BOM at the start is skipped; a UTF-16/32 one ends the reading with `rechazo()` saying why.
class LineasEnBloques {
public:
    explicit LineasEnBloques(QIODevice& f, qsizetype bloque = 1 << 20);
    // A view into the block that must outlive it: copied to `copia` before the block moves.
    void conserva(QByteArrayView* vista, QByteArray* copia) {
        m_vista = vista;
        m_copia = copia;
    }
    bool siguiente(const char*& linea, qint64& n);
    // Spanish, no file name; empty unless the file was refused.
    const QString& rechazo() const { return m_rechazo; }

private:
    void llena();
    const char* finDeLinea(const char* p, const char* fin);

    QIODevice& m_f;
    QByteArray m_bloque;
    qint64 m_pos = 0, m_fin = 0;
    // Where the next LF lies in the block (m_fin when none); below m_pos when not known.
    qint64 m_lf = -1;
    bool m_empezado = false;
    bool m_finArchivo = false;
    bool m_saltando = false;
    // The last line ended in a CR at the block's end: an LF starting the next block is its.
    bool m_trasCr = false;
    QString m_rechazo;
    QByteArrayView* m_vista = nullptr;
    QByteArray* m_copia = nullptr;
};

} // namespace platform::texto
