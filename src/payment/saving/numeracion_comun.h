#pragma once
// Small helpers the numbering routines share: literals, code fill, null-safe field text, numbers
// read from texts and written zero-filled.
#include "payment/saving/numeracion.h"

#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <QString>
#include <cmath>
#include <initializer_list>

namespace ast::detalle {

inline QString lit(const QString& valor) {
    return gDB().SQLValue(valor, QStringLiteral("'")).toString();
}

// A voucher type or business unit in the stored four-character form.
inline QString codigo4(const QString& codigo) {
    return gFunciones().FormatoCodigo(codigo.trimmed(), 4);
}

inline QString texto(const db::Recordset& rs, const QString& columna) {
    return gFunciones().CampoATexto(rs.Fields(columna).Value());
}

// The number at the start of the text, 0 when it does not start with one.
inline qint64 numero(const QString& t) {
    return qint64(std::floor(platform::Val(t)));
}

inline QString ceros(qint64 n, int ancho) {
    QString s = QString::number(n < 0 ? -n : n).rightJustified(ancho, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + s : s;
}

// A column of the letter ("A_ULTIMO_NRO"); the letter must be one of the list, else the column
// cannot exist and the read fails as a missing item would.
inline QString columnaLetra(const QString& letra, const char* sufijo) {
    const QString l = LetraDeColumna(letra);
    if (l.isEmpty())
        throw platform::VbError(3265,
                                QStringLiteral("No se encontró el elemento en la colección que corresponde "
                                               "al nombre solicitado: letra ") +
                                    letra.trimmed());
    return l + QString::fromLatin1(sufijo);
}

// The expiry column of the letter ("VenceA").
inline QString columnaVence(const QString& letra) {
    const QString l = LetraDeColumna(letra);
    if (l.isEmpty())
        throw platform::VbError(3265,
                                QStringLiteral("No se encontró el elemento en la colección que corresponde "
                                               "al nombre solicitado: letra ") +
                                    letra.trimmed());
    return QStringLiteral("Vence") + l;
}

// The type (trimmed, any case) is one of `tipos`.
inline bool tipoEn(const QString& tc, std::initializer_list<const char*> tipos) {
    const QString t = tc.trimmed().toUpper();
    for (const char* x : tipos)
        if (t == QLatin1String(x)) return true;
    return false;
}

inline void cierra(db::Recordset& rs) {
    gDB().CierraRecordset(rs);
}

// The walk of the type's books at the point of sale for the letter: each book whose range holds
// `numero` becomes gTalonario (the last wins), up to an external book or a free-numbering one
// (Modificanumeracion with both bounds 0), which ends the walk.
struct Recorrido {
    bool huboFilas = false;
    bool ultimaExterna = false;
};
// The highest NUMERO of MV_ASIENTOS for the type, branch and letter plus one ("00000001" for none).
QString siguienteNumeroAsientos(const QString& tc, const QString& suc, const QString& let);

Recorrido TalonarioQueContiene(const QString& codigo, const QString& sucursal, const QString& letra,
                               qint64 numero);

} // namespace ast::detalle
