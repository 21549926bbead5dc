#pragma once
// Values passed beside a statement instead of written into its text, as ADO's Command parameters:
// the text carries a "?" for each value (outside quotes, brackets and comments), the values go
// in order. SQL Server is sent the text with each value written in exactly as the routines
// composed it by hand (db::sqlLiteral, db::sqlDateLiteral, the plain number texts), so what it
// runs is the same; the embedded engine binds the values to a statement prepared once for the
// text, so nothing is composed, scanned or translated again per run, and no value can change the
// statement.
#include "platform/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <vector>

namespace db {

class Valor {
public:
    enum class Tipo : unsigned char { Nulo, Texto, Entero, Logico, Real, Importe, Fecha };

    Valor() = default; // NULL
    Valor(std::nullptr_t) {}
    Valor(const QString& texto) : m_tipo(Tipo::Texto), m_texto(texto) {}
    Valor(QString&& texto) : m_tipo(Tipo::Texto), m_texto(std::move(texto)) {}
    Valor(QLatin1String texto) : m_tipo(Tipo::Texto), m_texto(texto) {}
    Valor(const char* texto) : m_tipo(Tipo::Texto), m_texto(QString::fromUtf8(texto)) {}
    Valor(const char16_t* texto) : m_tipo(Tipo::Texto), m_texto(QString::fromUtf16(texto)) {}
    Valor(int v) : m_tipo(Tipo::Entero), m_entero(v) {}
    Valor(long v) : m_tipo(Tipo::Entero), m_entero(v) {}
    Valor(long long v) : m_tipo(Tipo::Entero), m_entero(v) {}
    Valor(unsigned v) : m_tipo(Tipo::Entero), m_entero(v) {}
    Valor(bool v) : m_tipo(Tipo::Logico), m_entero(v ? 1 : 0) {}
    Valor(double v) : m_tipo(Tipo::Real), m_real(v) {}
    Valor(platform::Currency v) : m_tipo(Tipo::Importe), m_entero(v.raw()) {}
    // A date alone is midnight of that day.
    Valor(const QDate& v) : m_tipo(Tipo::Fecha), m_fecha(v, QTime(0, 0)) {}
    Valor(const QDateTime& v) : m_tipo(Tipo::Fecha), m_fecha(v) {}
    // A field's value by its type: Null (or an empty variant) is NULL; a type this class does
    // not take raises error 13 (type mismatch) when the statement runs.
    static Valor deVariant(const QVariant& v);

    Tipo tipo() const { return m_tipo; }
    bool esNulo() const { return m_tipo == Tipo::Nulo; }
    const QString& texto() const { return m_texto; }
    qint64 entero() const { return m_entero; } // Entero, Logico; Importe's ten-thousandths
    double real() const { return m_real; }
    platform::Currency importe() const { return platform::Currency::fromRaw(m_entero); }
    const QDateTime& fecha() const { return m_fecha; }
    bool tipoDesconocido() const { return m_desconocido; }

    // The value as SQL Server's text: 'text' (apostrophes doubled), NULL, 12, 1/0, 12.5, '2024-03-15T10:00:00'.
    QString literal() const;

private:
    Tipo m_tipo = Tipo::Nulo;
    bool m_desconocido = false;
    qint64 m_entero = 0;
    double m_real = 0;
    QString m_texto;
    QDateTime m_fecha;
};

using Parametros = std::vector<Valor>;

// Where the "?" markers of a statement are (outside '...', [...], "..." and comments).
std::vector<int> marcasDeParametros(QStringView texto);

// The text with each marker replaced by its value's literal: what SQL Server is sent. Raises
// platform::VbError when the markers and the values are not as many, or a value's type is unknown.
QString componeSentencia(const QString& texto, const Parametros& valores);

} // namespace db
