#include "db/engine/plan_parametros.h"

#include "db/tsql/shape.h"

#include <QSet>
#include <array>
#include <cmath>
#include <sqlite3.h>

namespace db::detail {

namespace {

using Tipo = Valor::Tipo;

// How a value becomes a SQLite parameter:
//   t  its text as UTF-8
//   i  the whole number (n: negated, where the statement keeps the minus sign)
//   c  an amount's whole units (C: negated); d its decimal value as a double (D: negated)
//   w  a real's whole value (W: negated); r the real itself (R: negated)
//   f  a date as 'yyyy-MM-ddTHH:mm:ss', g as 'yyyy-MM-dd HH:mm:ss', h as 'yyyy-MM-dd'
constexpr char kConversiones[] = "tincCdDwWrRfgh";

bool convierte(const Valor& v, char c, LiftedLiteral& out) {
    out = LiftedLiteral();
    switch (v.tipo()) {
    case Tipo::Texto:
        if (c != 't') return false;
        out.isText = true;
        out.text = v.texto().toUtf8();
        return true;
    case Tipo::Entero:
    case Tipo::Logico:
        if (c != 'i' && c != 'n') return false;
        out.whole = c == 'i' ? v.entero() : -v.entero();
        return true;
    case Tipo::Importe: {
        const qint64 raw = v.entero();
        const bool entero = raw % platform::Currency::kScale == 0;
        if (entero && (c == 'c' || c == 'C')) {
            out.whole = (c == 'c' ? raw : -raw) / platform::Currency::kScale;
            return true;
        }
        if (!entero && (c == 'd' || c == 'D')) {
            out.isReal = true;
            // both exact doubles: the quotient is the double nearest the decimal, as read from its text
            out.real = double(c == 'd' ? raw : -raw) / double(platform::Currency::kScale);
            return true;
        }
        return false;
    }
    case Tipo::Real: {
        const double r = v.real();
        const bool entero = std::trunc(r) == r && std::fabs(r) < 1e15;
        if (entero && (c == 'w' || c == 'W')) {
            out.whole = static_cast<long long>(c == 'w' ? r : -r);
            return true;
        }
        if (!entero && (c == 'r' || c == 'R')) {
            out.isReal = true;
            out.real = c == 'r' ? r : -r;
            return true;
        }
        return false;
    }
    case Tipo::Fecha: {
        if (!v.fecha().isValid()) return false;
        const char* formato = c == 'f' ? "yyyy-MM-ddTHH:mm:ss" : c == 'g' ? "yyyy-MM-dd HH:mm:ss" : c == 'h' ? "yyyy-MM-dd" : nullptr;
        if (!formato) return false;
        out.isText = true;
        out.text = v.fecha().toString(QLatin1String(formato)).toUtf8();
        return true;
    }
    case Tipo::Nulo:
        return false;
    }
    return false;
}

// The class of a number literal: "k<text>;" for one of one or two digits (a flag, a style, a
// position: its value is part of the key), the sign and digits on each side of the point
// otherwise; false for an exponent or more than 15 digits.
bool claseNumero(const QString& s, QByteArray& firma) {
    int antes = 0, despues = 0;
    bool punto = false, ceroEntero = false;
    qsizetype i = s.startsWith(u'-') ? 1 : 0;
    if (i < s.size() && s[i] == u'0' && i + 1 < s.size() && s[i + 1] == u'.') ceroEntero = true;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'.' && !punto)
            punto = true;
        else if (c.isDigit())
            ++(punto ? despues : antes);
        else
            return false;
    }
    if (antes + despues > 15 || antes + despues == 0) return false;
    if (!punto && antes <= 2) {
        firma += 'k';
        firma += s.toLatin1();
        firma += ';';
        return true;
    }
    firma += s.startsWith(u'-') ? '-' : '+';
    firma += punto ? 'M' : 'I';
    firma += char('0' + antes);
    firma += char('0' + despues);
    firma += ceroEntero ? 'z' : '_';
    return true;
}

// Whether a value's kind is part of the key (its value does not vary within a plan).
bool fijo(const Valor& v) {
    switch (v.tipo()) {
    case Tipo::Nulo:
        return true;
    case Tipo::Texto:
        return v.texto().isEmpty();
    case Tipo::Fecha:
        return !v.fecha().isValid();
    default: {
        const QString s = v.literal();
        int digitos = 0;
        for (QChar c : s)
            digitos += c.isDigit() ? 1 : 0;
        return !s.contains(u'.') && digitos <= 2;
    }
    }
}

} // namespace

bool firmaDeValores(const Parametros& valores, QByteArray& firma) {
    firma.resize(0); // keeps its room
    for (const Valor& v : valores) {
        switch (v.tipo()) {
        case Tipo::Nulo:
            if (v.tipoDesconocido()) return false;
            firma += 'N';
            break;
        case Tipo::Texto:
            if (v.texto().isEmpty()) {
                firma += 'E';
                break;
            }
            if (db::tsql::stringReadByTranslation(v.texto())) return false;
            firma += v.texto().contains(u'\'') ? 'Q' : 'T';
            break;
        case Tipo::Fecha:
            if (!v.fecha().isValid()) {
                firma += 'E';
                break;
            }
            firma += 'F';
            firma += v.fecha().time() == QTime(0, 0) ? '0' : '1';
            break;
        case Tipo::Real:
            if (!std::isfinite(v.real())) return false;
            firma += 'R';
            if (!claseNumero(v.literal(), firma)) return false;
            break;
        case Tipo::Importe:
            firma += 'C';
            if (!claseNumero(v.literal(), firma)) return false;
            break;
        case Tipo::Entero:
        case Tipo::Logico:
            firma += 'I';
            if (!claseNumero(v.literal(), firma)) return false;
            break;
        }
    }
    return true;
}

Parametros valoresDeSondeo(const Parametros& valores) {
    Parametros sondeo;
    sondeo.reserve(valores.size());
    QSet<QString> usados;
    for (const Valor& v : valores)
        usados.insert(v.literal());
    uint32_t estado = 0x2545F491u;
    const auto siguiente = [&](uint64_t cota) {
        estado ^= estado << 13;
        estado ^= estado >> 17;
        estado ^= estado << 5;
        return uint64_t(estado) % cota;
    };
    const auto potencia = [](int n) {
        uint64_t p = 1;
        while (n-- > 0)
            p *= 10;
        return p;
    };
    for (size_t k = 0; k < valores.size(); ++k) {
        const Valor& v = valores[k];
        if (fijo(v)) {
            sondeo.push_back(v);
            continue;
        }
        Valor otro;
        for (int intento = 0; intento < 200; ++intento) {
            switch (v.tipo()) {
            case Tipo::Texto:
                otro = Valor(QStringLiteral("Pz%1%2q").arg(v.texto().contains(u'\'') ? QStringLiteral("'") : QString()).arg(k * 200 + size_t(intento)));
                break;
            case Tipo::Fecha: {
                const QDate dia = QDate(1987, 1, 1).addDays(qint64(siguiente(9000)));
                otro = Valor(QDateTime(dia, v.fecha().time() == QTime(0, 0)
                                                ? QTime(0, 0)
                                                : QTime(int(siguiente(23)) + 1, int(siguiente(60)), int(siguiente(60)))));
                break;
            }
            default: {
                // the same layout: sign, digits before and after the point, a zero whole part
                const QString s = v.literal();
                const bool negativo = s.startsWith(u'-');
                const qsizetype punto = s.indexOf(u'.');
                const int antes = int((punto < 0 ? s.size() : punto) - (negativo ? 1 : 0));
                const int despues = punto < 0 ? 0 : int(s.size() - punto - 1);
                const bool ceroEntero = punto >= 0 && s.mid(negativo ? 1 : 0, antes) == QLatin1String("0");
                const uint64_t entero = ceroEntero ? 0 : potencia(antes - 1) + siguiente(9 * potencia(antes - 1));
                QString t = (negativo ? QStringLiteral("-") : QString()) + QString::number(entero);
                if (despues > 0) {
                    QString fraccion = QString::number(siguiente(potencia(despues - 1)) * 10 + 1 + siguiente(9));
                    t += u'.' + fraccion.rightJustified(despues, u'0');
                }
                if (v.tipo() == Tipo::Importe)
                    otro = Valor(platform::Currency::parseInvariant(t).value_or(platform::Currency{}));
                else if (v.tipo() == Tipo::Real)
                    otro = Valor(t.toDouble());
                else
                    otro = Valor(t.toLongLong());
                break;
            }
            }
            const QString lit = otro.literal();
            if (!usados.contains(lit)) {
                usados.insert(lit);
                break;
            }
        }
        sondeo.push_back(otro);
    }
    return sondeo;
}

namespace {

// The places of one statement that take the values: its SQLite text with the values (`sql1`) and
// with the probe's (`sql2`). False when a literal that differs is none of the values.
bool mapea(const QByteArray& sql1, const QByteArray& sql2, const Parametros& valores, const Parametros& sondeo,
           std::vector<char>& tomado, PlanParametros::Parte& parte) {
    QByteArray shape1, shape2;
    std::vector<LiftedLiteral> l1, l2;
    if (!liftLiterals(sql1, shape1, l1, true) || !liftLiterals(sql2, shape2, l2, true) || shape1 != shape2 ||
        l1.size() != l2.size())
        return false;
    QByteArray shape;
    shape.reserve(sql1.size());
    size_t j = 0;
    for (const char ch : shape1) {
        if (ch != '?') {
            shape += ch;
            continue;
        }
        const LiftedLiteral& a = l1[j];
        const LiftedLiteral& b = l2[j];
        ++j;
        if (a.sameValue(b)) { // a constant of the statement: it stays in the text as written
            shape += sql1.mid(a.pos, a.len);
            continue;
        }
        int hallado = -1;
        char como = 0;
        for (size_t k = 0; k < valores.size(); ++k) {
            for (const char* c = kConversiones; *c; ++c) {
                LiftedLiteral x, y;
                if (convierte(valores[k], *c, x) && convierte(sondeo[k], *c, y) && x.sameValue(a) && y.sameValue(b)) {
                    if (hallado >= 0 && hallado != int(k)) return false; // two values could be it
                    hallado = int(k);
                    como = *c;
                    break;
                }
            }
        }
        if (hallado < 0) return false; // the translation wrote the value some other way
        tomado[size_t(hallado)] = 1;
        parte.enlaces.push_back({hallado, como});
        shape += '?';
    }
    parte.shape = std::move(shape);
    return true;
}

} // namespace

PlanParametros aprendePlan(const QString& texto, const Parametros& valores,
                           const std::function<std::vector<QByteArray>(const QString&)>& traduce) {
    PlanParametros plan;
    const Parametros sondeo = valoresDeSondeo(valores);
    QByteArray f1, f2;
    if (!firmaDeValores(valores, f1) || !firmaDeValores(sondeo, f2) || f1 != f2) return plan;
    const std::vector<QByteArray> sql1 = traduce(componeSentencia(texto, valores));
    const std::vector<QByteArray> sql2 = traduce(componeSentencia(texto, sondeo));
    if (sql1.empty() || sql1.size() > 2 || sql1.size() != sql2.size()) return plan;
    std::vector<char> tomado(valores.size(), 0);
    plan.condicional = sql1.size() == 2;
    if (plan.condicional && !mapea(sql1[0], sql2[0], valores, sondeo, tomado, plan.verdad)) return plan;
    if (!mapea(sql1.back(), sql2.back(), valores, sondeo, tomado, plan.sentencia)) return plan;
    for (size_t k = 0; k < valores.size(); ++k)
        if (!tomado[k] && !fijo(valores[k])) return plan; // a value that changed nothing: not understood
    plan.usable = true;
    return plan;
}

namespace {
// A lifted value written back as SQLite reads it.
QByteArray comoLiteral(const LiftedLiteral& l) {
    if (l.isText) return '\'' + QByteArray(l.text).replace('\'', "''") + '\'';
    return l.isReal ? QByteArray::number(l.real, 'g', 17) : QByteArray::number(l.whole);
}
} // namespace

bool planCoincide(const PlanParametros::Parte& plan, const Parametros& valores, const QByteArray& sqlite,
                  QString* diferencia) {
    QByteArray shape;
    std::vector<LiftedLiteral> lits;
    if (!liftLiterals(sqlite, shape, lits, true)) {
        if (diferencia) *diferencia = QStringLiteral("the statement's own translation is no single plain statement");
        return false;
    }
    // put the plan's bound values where its text has "?", and compare with the text's own
    QByteArray propio, delPlan;
    {
        size_t j = 0;
        for (const char ch : shape) {
            if (ch != '?') {
                propio += ch;
                continue;
            }
            const LiftedLiteral& l = lits[j++];
            propio += comoLiteral(l);
        }
    }
    {
        size_t j = 0;
        for (const char ch : plan.shape) {
            if (ch != '?') {
                delPlan += ch;
                continue;
            }
            if (j >= plan.enlaces.size()) break;
            LiftedLiteral l;
            convierte(valores[size_t(plan.enlaces[j].valor)], plan.enlaces[j].conversion, l);
            ++j;
            delPlan += comoLiteral(l);
        }
    }
    // the plan keeps its constants as written: lift them the same way before comparing
    QByteArray s2;
    std::vector<LiftedLiteral> l2;
    if (!liftLiterals(delPlan, s2, l2, true)) {
        if (diferencia) *diferencia = QStringLiteral("the plan's text does not lift");
        return false;
    }
    QByteArray s1;
    std::vector<LiftedLiteral> l1;
    liftLiterals(propio, s1, l1, true);
    bool igual = s1 == s2 && l1.size() == l2.size();
    for (size_t k = 0; igual && k < l1.size(); ++k)
        igual = l1[k].sameValue(l2[k]);
    if (!igual && diferencia)
        *diferencia = QStringLiteral("own:\n%1\nby the plan:\n%2").arg(QString::fromUtf8(sqlite), QString::fromUtf8(delPlan));
    return igual;
}

namespace {
// `t` as UTF-8 at the end of `out`.
void agregaUtf8(std::string& out, const QString& t) {
    const char16_t* p = reinterpret_cast<const char16_t*>(t.constData());
    const qsizetype n = t.size();
    qsizetype k = 0;
    while (k < n && p[k] < 0x80)
        ++k;
    if (k == n) { // the usual text: plain ASCII, copied as it is
        const size_t at = out.size();
        out.resize(at + size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            out[at + size_t(i)] = char(p[i]);
        return;
    }
    const QByteArray u = t.toUtf8();
    out.append(u.constData(), size_t(u.size()));
}
} // namespace

void enlazaValores(sqlite3_stmt* st, const PlanParametros::Parte& plan, const Parametros& valores,
                   std::string& textos, bool copia) {
    // Every text of the run into one buffer first, then bound where it lies (the buffer no longer
    // grows once they are bound).
    textos.clear();
    std::array<std::pair<size_t, size_t>, 64> lugares{};
    const size_t n = plan.enlaces.size();
    std::vector<std::pair<size_t, size_t>> muchos;
    std::pair<size_t, size_t>* lugar = lugares.data();
    if (n > lugares.size()) {
        muchos.resize(n);
        lugar = muchos.data();
    }
    for (size_t k = 0; k < n; ++k) {
        const PlanParametros::Parte::Enlace& e = plan.enlaces[k];
        const Valor& v = valores[size_t(e.valor)];
        const size_t desde = textos.size();
        if (e.conversion == 't') {
            agregaUtf8(textos, v.texto());
        } else if (e.conversion == 'f' || e.conversion == 'g' || e.conversion == 'h') {
            LiftedLiteral l;
            convierte(v, e.conversion, l);
            textos.append(l.text.constData(), size_t(l.text.size()));
        }
        lugar[k] = {desde, textos.size() - desde};
    }
    for (size_t k = 0; k < n; ++k) {
        const PlanParametros::Parte::Enlace& e = plan.enlaces[k];
        const Valor& v = valores[size_t(e.valor)];
        const int at = int(k) + 1;
        switch (e.conversion) {
        case 'i':
            sqlite3_bind_int64(st, at, v.entero());
            break;
        case 'n':
            sqlite3_bind_int64(st, at, -v.entero());
            break;
        case 'c':
            sqlite3_bind_int64(st, at, v.entero() / platform::Currency::kScale);
            break;
        case 'C':
            sqlite3_bind_int64(st, at, -v.entero() / platform::Currency::kScale);
            break;
        case 'd':
            sqlite3_bind_double(st, at, double(v.entero()) / double(platform::Currency::kScale));
            break;
        case 'D':
            sqlite3_bind_double(st, at, double(-v.entero()) / double(platform::Currency::kScale));
            break;
        case 'w':
            sqlite3_bind_int64(st, at, static_cast<long long>(v.real()));
            break;
        case 'W':
            sqlite3_bind_int64(st, at, static_cast<long long>(-v.real()));
            break;
        case 'r':
            sqlite3_bind_double(st, at, v.real());
            break;
        case 'R':
            sqlite3_bind_double(st, at, -v.real());
            break;
        default: // the texts and the dates
            sqlite3_bind_text(st, at, textos.data() + lugar[k].first, int(lugar[k].second),
                              copia ? SQLITE_TRANSIENT : SQLITE_STATIC);
            break;
        }
    }
}

} // namespace db::detail
