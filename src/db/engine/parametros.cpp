/*
 * Turns a statement with "?" markers and a list of values into one finished SQL text.
 * componeSentencia takes the marker positions from marcasDeParametros, then copies the text piece
 * by piece with each value's literal() in between. A value of an unsupported type is accepted by
 * deVariant and raises its error only when literal() runs.
 */
#include "db/engine/parametros.h"
#include "db/engine/connection.h"

#include "platform/errors.h"

#include <QLocale>

namespace db {

namespace {
const QString kFuente = QStringLiteral("ADODB.Command");
}

Valor Valor::deVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return Valor(v.toString());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Valor(v.toLongLong());
    case QMetaType::Bool:
        return Valor(v.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return Valor(v.toDouble());
    case QMetaType::QDate:
        return Valor(v.toDate());
    case QMetaType::QDateTime:
        return Valor(v.toDateTime());
    default:
        break;
    }
    // Currency has no built-in type id that could be a case label, so it is compared here.
    if (v.metaType() == QMetaType::fromType<platform::Currency>()) return Valor(v.value<platform::Currency>());
    // x stays Nulo, so esNulo() is true for it as well; only the flag tells it from a real NULL.
    Valor x;
    x.m_desconocido = true;
    return x;
}

QString Valor::literal() const {
    switch (m_tipo) {
    case Tipo::Nulo:
        if (m_desconocido)
            throw platform::VbError(13, QStringLiteral("No coinciden los tipos: un valor de la sentencia no es "
                                                       "texto, número, importe ni fecha."),
                                    kFuente);
        return QStringLiteral("NULL");
    case Tipo::Texto:
        return sqlLiteral(m_texto);
    case Tipo::Entero:
    case Tipo::Logico:
        return QString::number(m_entero);
    case Tipo::Real:
        // The shortest digits that read back as the same double: 0.1 gives 0.1, while 1e20 gives
        // 1e+20.
        return QString::number(m_real, 'g', QLocale::FloatingPointShortest);
    case Tipo::Importe:
        return importe().toSqlString();
    case Tipo::Fecha:
        return sqlDateLiteral(m_fecha);
    }
    return QStringLiteral("NULL");
}

std::vector<int> marcasDeParametros(QStringView s) {
    std::vector<int> marcas;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar cierre = c == u'[' ? QChar(u']') : c;
            for (++i; i < n; ++i) {
                if (s[i] != cierre) continue;
                if (i + 1 < n && s[i + 1] == cierre) { // doubled: one of them, inside
                    ++i;
                    continue;
                }
                break;
            }
            // Steps past the closing mark; if there was none, i ends beyond n and the scan stops.
            ++i;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(s[i] == u'*' && s[i + 1] == u'/'))
                ++i;
            i += 2;
        } else {
            if (c == u'?') marcas.push_back(int(i));
            ++i;
        }
    }
    return marcas;
}

QString componeSentencia(const QString& texto, const Parametros& valores) {
    const std::vector<int> marcas = marcasDeParametros(texto);
    // The loop below indexes valores by marker, so the counts must match first.
    if (marcas.size() != valores.size())
        throw platform::VbError(
            3265,
            QStringLiteral("La sentencia tiene %1 marcas de valor y recibió %2 valores.").arg(marcas.size()).arg(valores.size()),
            kFuente);
    QString out;
    out.reserve(texto.size() + qsizetype(valores.size()) * 12);
    int desde = 0;
    // For "a=? AND b=?" the markers are 2 and 10; values 5 and x give "a=5 AND b='x'". Positions
    // refer to the original text, so a "?" inside a value is never replaced.
    for (size_t k = 0; k < marcas.size(); ++k) {
        out += QStringView(texto).mid(desde, marcas[k] - desde);
        out += valores[k].literal();
        desde = marcas[k] + 1;
    }
    out += QStringView(texto).mid(desde);
    return out;
}

} // namespace db
