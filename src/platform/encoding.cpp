#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    const std::optional<QByteArray> bytes = files::leeArchivoLimitado(path, kLimiteArchivoTexto, motivo);
    if (!bytes) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    return splitCp1252Lines(*bytes);
}

QStringList splitCp1252Lines(const QByteArray& bytes) {
    const QString text = fromCp1252(bytes);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

bool writeCp1252Lines(const QString& path, const QStringList& lines, QString* aviso) {
    if (!paths::ensureFolderOf(path)) {
        if (aviso) *aviso = files::avisoEscritura(path, QStringLiteral("no se pudo crear su carpeta"));
        return false;
    }
    // The line ends of the file the site keeps: CR LF unless it has LF alone; a last line without
    // its end stays so.
    QByteArray fin = "\r\n";
    bool finalConFin = true;
    if (files::motivoNoGrabable(path).isEmpty() && files::existeNombre(path)) {
        if (const auto viejo = files::leeArchivoLimitado(path, kLimiteArchivoTexto); viejo && !viejo->isEmpty()) {
            const qsizetype lf = viejo->indexOf('\n');
            if (lf >= 0 && (lf == 0 || viejo->at(lf - 1) != '\r')) fin = "\n";
            finalConFin = viejo->endsWith('\n') || viejo->endsWith('\r');
        }
    }
    QByteArray data;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        data += toCp1252(lines.at(i));
        if (finalConFin || i + 1 < lines.size()) data += fin;
    }
    return files::grabaArchivoPropio(path, data, aviso);
}

} // namespace platform
