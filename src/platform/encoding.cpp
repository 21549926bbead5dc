#include "platform/encoding.h"
#include "platform/lectura_texto.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace platform {

namespace {

// The 256 characters of the code page, taken once from the ICU converter.
const QString& cp1252Table() {
    static const QString table = [] {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        QStringDecoder decoder("windows-1252");
        QString s = decoder.isValid() ? decoder.decode(all) : QString();
        if (s.size() != 256) s = QString::fromLatin1(all); // never expected with Debian's Qt
        return s;
    }();
    return table;
}

const QHash<char16_t, uchar>& reverseTable() {
    static const QHash<char16_t, uchar> reverse = [] {
        QHash<char16_t, uchar> r;
        const QString& t = cp1252Table();
        for (int i = 0; i < 256; ++i)
            r.insert(t.at(i).unicode(), static_cast<uchar>(i));
        return r;
    }();
    return reverse;
}

} // namespace

QString fromCp1252(const QByteArray& bytes) {
    const QString& t = cp1252Table();
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(t.at(static_cast<uchar>(b)));
    return out;
}

QByteArray toCp1252(const QString& text) {
    const auto& r = reverseTable();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        auto it = r.constFind(c.unicode());
        out.append(it == r.constEnd() ? '?' : static_cast<char>(it.value()));
    }
    return out;
}

QStringList readCp1252Lines(const QString& path, bool* ok, QString* motivo) {
    // A path from a setting may name a device or a pipe: checked before anything is read.
    texto::Opciones op;
    op.nuloEsDefecto = false;
    texto::Archivo a = texto::Lee(path, op, kLimiteArchivoTexto);
    if (ok) *ok = a.ok;
    if (!a.ok && motivo)
        *motivo = a.contenido ? a.aviso : QStringLiteral("No se puede leer el archivo %1: %2.").arg(path, a.porque);
    return a.lineas;
}

QStringList splitCp1252Lines(const QByteArray& bytes) {
    texto::Opciones op;
    op.nuloEsDefecto = false;
    return texto::Lineas(bytes, op).value_or(QStringList());
}

bool writeCp1252Lines(const QString& path, const QStringList& lines, QString* aviso) {
    // The form of the file the site keeps: its BOM, its line end (CR LF unless it has another), a
    // last line without its end.
    texto::Forma forma;
    if (files::motivoNoGrabable(path).isEmpty() && files::existeNombre(path)) {
        if (const auto viejo = files::leeArchivoLimitado(path, kLimiteArchivoTexto); viejo && !viejo->isEmpty())
            forma = texto::FormaDe(*viejo);
    }
    return writeCp1252Lines(path, lines, forma, aviso);
}

bool writeCp1252Lines(const QString& path, const QStringList& lines, const texto::Forma& forma, QString* aviso) {
    if (!paths::ensureFolderOf(path)) {
        if (aviso) *aviso = files::avisoEscritura(path, QStringLiteral("no se pudo crear su carpeta"));
        return false;
    }
    return files::grabaArchivoPropio(path, texto::Compone(lines, forma), aviso);
}

} // namespace platform
