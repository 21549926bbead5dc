/*
 * Builds SQL Server text from a stored view definition. SondearColumnas has to run first: it
 * yields the column list against which the WHERE, ORDER BY and SELECT builders check names, so a
 * name the source lacks throws ErrorVista instead of reaching the SQL. ObtieneWhere turns the
 * criteria into name, operator and literal, or into a date range for RELATIVO, and CreaSQL places
 * that clause after the columns and the table. ObtieneOrderBy works apart from CreaSQL, and
 * ArmarSqlVista appends its result to a SELECT made without its own ordering. Nothing is
 * remembered between calls.
 */
#include "controls/datagrid/filters/filtro_sql.h"

#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

namespace datagrid::filtros {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Doubles single quotes so the value can stand inside a '...' literal: l'eau becomes l''eau. It
// works on its own copy, so the caller's text stays as it was.
QString dobla(QString v) {
    return v.replace(u'\'', QStringLiteral("''"));
}
} // namespace

// Blanks around the name and letter case are ignored, and the first match wins. The -1 for an
// unknown column is in neither type list below, so LiteralCriterio would treat its value as quoted
// text.
int TiposColumnas::tipo(const QString& n) const {
    const QString t = n.trimmed();
    for (const auto& [c, k] : columnas)
        if (c.compare(t, Qt::CaseInsensitive) == 0) return k;
    return -1;
}

// A criterion, order or column name is taken only as one of the source's own columns.
QString TiposColumnas::nombre(const QString& n) const {
    const QString t = n.trimmed();
    for (const auto& c : columnas)
        if (c.first.compare(t, Qt::CaseInsensitive) == 0) return c.first;
    throw ErrorVista(QStringLiteral("El campo ") + t + QStringLiteral(" no existe en ") + tabla + u'.');
}

TiposColumnas SondearColumnas(const QString& tabla) {
    TiposColumnas r;
    r.tabla = QString(tabla).remove(kCrLf).trimmed();
    // A blank source gives an empty column list without touching the database; nombre() then
    // throws for whatever name is asked of it.
    if (r.tabla.isEmpty()) return r;
    QString nombre;
    try {
        // Whatever NombreSeguro throws is turned into ErrorVista, so callers have one error type
        // to handle for a bad source name.
        nombre = DB_Dll::NombreSeguro(r.tabla);
    } catch (...) {
        throw ErrorVista(QStringLiteral("Nombre de tabla no valido: ") + r.tabla);
    }
    db::Recordset rs;
    db::Connection& cnn = gDB().gCnn;
    if (!cnn.tryExecute(QStringLiteral("SELECT TOP 1 * FROM ") + nombre, &rs)) {
        // The description has to be read before Clear empties the list. Clearing keeps this
        // failure from staying behind in the connection's error list.
        const QString d = cnn.errors().Count() > 0 ? cnn.errors().Item(0).description : QString();
        cnn.errors().Clear();
        throw ErrorVista(QStringLiteral("No se pudo leer ") + r.tabla + QStringLiteral(": ") + d);
    }
    for (int i = 0; i < rs.fieldCount(); ++i)
        r.columnas.emplace_back(rs.Fields(i).Name(), rs.Fields(i).Type());
    return r;
}

// Decides whether LiteralCriterio writes the value bare. A code in neither this list nor the one
// of EsTipoFecha ends up as quoted text.
bool EsTipoNumerico(int tipo) {
    static const int t[] = {2, 3, 4, 5, 6, 14, 16, 17, 18, 19, 20, 21, 131};
    return std::find(std::begin(t), std::end(t), tipo) != std::end(t);
}

bool EsTipoFecha(int tipo) {
    static const int t[] = {7, 64, 133, 134, 135, 137};
    return std::find(std::begin(t), std::end(t), tipo) != std::end(t);
}

// A closing bracket inside the name is doubled so it cannot end the quoted name early: a]b becomes
// [a]]b].
QString EntreCorchetes(const QString& nombre) {
    return u'[' + QString(nombre).replace(u']', QStringLiteral("]]")) + u']';
}

// Gives a half-open range, >= start AND < end, so times on the last day count and midnight of the
// next day does not. The limits stay GETDATE() expressions, which the server works out at each
// run. Blanks in the token become underscores, so "mes actual" is read as MES_ACTUAL. An unknown
// token returns an empty text, which ObtieneWhere takes as a reason to skip the criterion.
QString ResolverFechaRelativa(const QString& Campo, const QString& token) {
    const QString t = token.trimmed().replace(u' ', u'_').toUpper();
    static const QString hoy = QStringLiteral("CONVERT(date, GETDATE())");
    static const QString manana = QStringLiteral("DATEADD(day, 1, CONVERT(date, GETDATE()))");
    // Monday-based weeks: day 0 is a Monday, so whole days / 7 * 7 lands on this week's Monday.
    static const QString lunes = QStringLiteral("DATEADD(day, DATEDIFF(day, 0, GETDATE()) / 7 * 7, 0)");
    // Shifts this week's Monday by d days. The integer division must come before the shift: day 9
    // (Wednesday 10 January 1900) gives 9 / 7 * 7 = 7, Monday 8 January, and with d = -7 it gives
    // day 0, the Monday before.
    auto lunesMas = [](int d) {
        return QStringLiteral("DATEADD(day, DATEDIFF(day, 0, GETDATE()) / 7 * 7 %1 %2, 0)")
            .arg(QChar(d < 0 ? u'-' : u'+'))
            .arg(std::abs(d));
    };
    // First day of the month or year d periods away. DATEDIFF counts the periods since 1 January
    // 1900 and DATEADD puts them back on that date, which drops day and time. In May 2024 the
    // month count is 124 * 12 + 4 = 1492, giving 1 May; d = -1 gives 1491, 1 April.
    auto periodo = [](const char* p, int d) {
        const QString base = QStringLiteral("DATEDIFF(%1, 0, GETDATE())").arg(QLatin1String(p));
        return QStringLiteral("DATEADD(%1, %2, 0)")
            .arg(QLatin1String(p), d == 0 ? base
                                          : base + (d < 0 ? QStringLiteral(" - ") : QStringLiteral(" + ")) +
                                                QString::number(std::abs(d)));
    };
    QString desde, hasta;
    if (t == u"HOY")
        desde = hoy, hasta = manana;
    else if (t == u"AYER")
        desde = QStringLiteral("DATEADD(day, -1, CONVERT(date, GETDATE()))"), hasta = hoy;
    else if (t == u"SEMANA_ACTUAL")
        desde = lunes, hasta = lunesMas(7);
    else if (t == u"SEMANA_ANTERIOR")
        desde = lunesMas(-7), hasta = lunesMas(0);
    else if (t == u"MES_ACTUAL")
        desde = periodo("month", 0), hasta = periodo("month", 1);
    else if (t == u"MES_ANTERIOR")
        desde = periodo("month", -1), hasta = periodo("month", 0);
    else if (t == u"ANO_ACTUAL")
        desde = periodo("year", 0), hasta = periodo("year", 1);
    else if (t == u"ANO_ANTERIOR")
        desde = periodo("year", -1), hasta = periodo("year", 0);
    else if (t == u"ULTIMOS_7_DIAS")
        desde = QStringLiteral("DATEADD(day, -7, CONVERT(date, GETDATE()))"), hasta = manana;
    else if (t == u"ULTIMOS_30_DIAS")
        desde = QStringLiteral("DATEADD(day, -30, CONVERT(date, GETDATE()))"), hasta = manana;
    else if (t == u"ULTIMOS_90_DIAS")
        desde = QStringLiteral("DATEADD(day, -90, CONVERT(date, GETDATE()))"), hasta = manana;
    else
        return {};
    return Campo + QStringLiteral(" >= ") + desde + QStringLiteral(" AND ") + Campo + QStringLiteral(" < ") +
           hasta;
}

// Strips at most one trailing AND or OR, with the blanks around it. That is enough for
// ObtieneWhere, where a skipped criterion adds no connector of its own. The blank before the word
// is part of the match, so a text ending in BRAND is left whole.
QString QuitarConectorFinal(const QString& texto) {
    auto rtrim = [](QString s) {
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    };
    QString t = rtrim(texto);
    if (t.endsWith(QStringLiteral(" AND"), Qt::CaseInsensitive))
        t.chop(4);
    else if (t.endsWith(QStringLiteral(" OR"), Qt::CaseInsensitive))
        t.chop(3);
    return rtrim(t);
}

namespace {

// Takes either the symbol or the Spanish label, in any letter case. The results carry their own
// blanks, and LiteralCriterio compares with " like " exactly, so the spacing must change in both
// places or in neither.
QString operadorSql(const QString& op) {
    const QString o = op.trimmed();
    auto es = [&](const char* a, const char* b) {
        return o.compare(QLatin1String(a), Qt::CaseInsensitive) == 0 ||
               o.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    if (es("=", "Igual a")) return QStringLiteral(" = ");
    if (es("<>", "Es distinto a")) return QStringLiteral(" <> ");
    if (es(">", "Es mayor que")) return QStringLiteral(" > ");
    if (es(">=", "Es mayor o igual a")) return QStringLiteral(" >= ");
    if (es("<", "Es menor que")) return QStringLiteral(" < ");
    if (es("<=", "Es menor o igual a")) return QStringLiteral(" <= ");
    if (es("Like", "Contiene")) return QStringLiteral(" like ");
    // The operator comes from the stored view text: anything else would go into the SQL as typed.
    throw ErrorVista(QStringLiteral("Operador no valido: ") + o);
}

// Only the first word counts: Y gives AND, O gives OR.
QString conector(const QString& c) {
    QString t = c.trimmed();
    if (t.contains(u' '))
        t = t.section(u' ', 0, 0);
    else if (t.endsWith(kCrLf))
        t = t.left(1);
    if (t.compare(u"Y", Qt::CaseInsensitive) == 0) return QStringLiteral(" AND ");
    if (t.compare(u"O", Qt::CaseInsensitive) == 0) return QStringLiteral(" OR ");
    return QStringLiteral("  ");
}

} // namespace

QString LiteralCriterio(const QString& campo, const QString& operador, const QString& valor, int tipo) {
    // Contiene is settled before the column type is looked at, so it makes a text pattern for
    // number and date columns too. An unknown operator already throws here, before the value is
    // checked.
    if (operadorSql(operador) == u" like ") return QStringLiteral("'%") + dobla(valor) + QStringLiteral("%'");
    auto rechazo = [&] {
        return ErrorVista(QStringLiteral("El valor ") + valor +
                          QStringLiteral(" no es valido para el campo ") + campo.trimmed() + u'.');
    };
    // Numbers and dates go in bare or rebuilt, so only a plain number or a real date is accepted:
    // a typed value can never change the statement beyond its comparison.
    if (EsTipoNumerico(tipo)) {
        // One decimal mark is allowed, comma or point, and no thousands marks: "1,5" goes in as
        // 1.5 and ",5" as .5, while "1.234,5" is refused. The comma must become a point, because
        // in SQL it would separate two items.
        static const QRegularExpression num(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
        const QString v = valor.trimmed();
        if (!num.match(v).hasMatch()) throw rechazo();
        return QString(v).replace(u',', u'.');
    }
    if (EsTipoFecha(tipo)) {
        // Day comes before month, and the time and its seconds are optional: "5/3/2024 14:30"
        // becomes '20240305 14:30:00'. Missing seconds are captured as empty text, which toInt
        // turns into 0.
        static const QRegularExpression fecha(
            QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
        const auto m = fecha.match(valor.trimmed());
        if (!m.hasMatch()) throw rechazo();
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        // The pattern checks only the number of digits; QDate refuses days such as 31/2/2024, and
        // QTime below does the same for hours such as 25:00.
        if (!d.isValid()) throw rechazo();
        // SQL Server reads yyyyMMdd without separators the same way whatever the session's
        // language or date order.
        QString r = d.toString(QStringLiteral("yyyyMMdd"));
        if (!m.captured(4).isEmpty()) {
            const QTime h(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
            if (!h.isValid()) throw rechazo();
            r += u' ' + h.toString(QStringLiteral("HH:mm:ss"));
        }
        return u'\'' + r + u'\'';
    }
    return u'\'' + dobla(valor) + u'\'';
}

// Criteria are joined in list order without parentheses, so AND binds tighter than OR as usual in
// SQL. A criterion with a blank value or an unknown period is skipped along with its connector,
// and the one before it does the joining: A (Y), a blank B (O) and C give A AND C. When nothing is
// left, the result is only blanks, with no "where".
QString ObtieneWhere(const DefinicionVista& def, const TiposColumnas& tipos, bool IncluyeWhere) {
    QString t = QStringLiteral(" ");
    if (!def.Criterios.empty() && IncluyeWhere) {
        const size_t n = def.Criterios.size();
        for (size_t i = 0; i < n; ++i) {
            const Criterio& f = def.Criterios[i];
            bool agregado = false;
            if (f.Operador.trimmed().compare(u"RELATIVO", Qt::CaseInsensitive) == 0) {
                // The trial call with a dummy name only asks whether the period is known. An
                // unknown one is skipped before tipos.nombre can throw over its field.
                if (ResolverFechaRelativa(QStringLiteral("x"), f.Valor).isEmpty()) continue;
                const QString c = ResolverFechaRelativa(EntreCorchetes(tipos.nombre(f.Campo)), f.Valor);
                t += u' ' + c;
                agregado = true;
            } else if (f.Valor.trimmed().isEmpty()) {
                continue;
            } else {
                const QString nombre = tipos.nombre(f.Campo);
                const QString op = operadorSql(f.Operador);
                t += u' ' + EntreCorchetes(nombre) + op +
                     LiteralCriterio(f.Campo, f.Operador, f.Valor, tipos.tipo(nombre));
                agregado = true;
            }
            if (agregado && i + 1 < n) t += conector(f.Conector);
        }
        // If the last criteria were skipped, the text still ends in the connector of the last one
        // used, and that would break the SQL.
        const QString sinConector = QuitarConectorFinal(t);
        if (!sinConector.trimmed().isEmpty()) t = QStringLiteral(" where ") + sinConector;
    }
    return t + u' ';
}

// With a group Ciudad and an order field Fecha descending, the result is " ORDER BY [Ciudad] ASC,
// [Fecha] DESC". Any direction other than "desc" counts as ascending.
QString ObtieneOrderBy(const DefinicionVista& def, const TiposColumnas& tipos,
                       const ExpresionOrdenFn& expresion, bool UsarCampoBase) {
    const QString campo = def.CampoOrden.trimmed();
    const QString grupo = def.CampoGrupo.trimmed();
    if (campo.isEmpty() && grupo.isEmpty()) return {};
    // The name is checked against the source first, so an unknown field throws even when the
    // callback would supply an expression.
    auto termino = [&](const QString& c) {
        const QString nombre = EntreCorchetes(tipos.nombre(c));
        QString e = expresion ? expresion(nombre, UsarCampoBase).trimmed() : QString();
        return e.isEmpty() ? nombre : e;
    };
    const QString dir = def.DireccionOrden.trimmed().compare(u"desc", Qt::CaseInsensitive) == 0
                            ? QStringLiteral("DESC")
                            : QStringLiteral("ASC");
    // The group's rows come together first, so each group gets one subtotal.
    if (grupo.isEmpty()) return QStringLiteral(" ORDER BY ") + termino(campo) + u' ' + dir;
    // Grouping and ordering by the same field must give a single term, since SQL Server refuses a
    // column listed twice in ORDER BY; the chosen direction then applies to the group.
    if (campo.isEmpty() || campo.compare(grupo, Qt::CaseInsensitive) == 0)
        return QStringLiteral(" ORDER BY ") + termino(grupo) + u' ' + (campo.isEmpty() ? QStringLiteral("ASC") : dir);
    return QStringLiteral(" ORDER BY ") + termino(grupo) + QStringLiteral(" ASC, ") + termino(campo) + u' ' + dir;
}

// Blank column names are dropped and the others take the source's own spelling. The ordering added
// here covers only the group field, so a caller that appends ObtieneOrderBy must pass
// IncluyeOrderBy as false or the text would carry two ORDER BY clauses.
QString CreaSQL(const DefinicionVista& def, const TiposColumnas& tipos, bool IncluyeWhere,
                bool IncluyeOrderBy) {
    DefinicionVista d = def;
    if (!d.Criterios.empty()) d.Criterios.back().Conector.clear();
    QStringList cols;
    for (const QString& c : d.Columnas)
        if (!c.trimmed().isEmpty()) cols << EntreCorchetes(tipos.nombre(c));
    QString t = QStringLiteral("SELECT ") + kCrLf;
    for (int i = 0; i < cols.size(); ++i)
        t += cols[i] + (i + 1 < cols.size() ? QStringLiteral(" , ") : QStringLiteral(" ")) + kCrLf;
    QString tabla = QString(d.Tabla).remove(kCrLf).trimmed();
    if (!tabla.isEmpty()) tabla = DB_Dll::NombreSeguro(tabla);
    t += QStringLiteral(" from ") + tabla + u' ';
    t += kCrLf + ObtieneWhere(d, tipos, IncluyeWhere) + kCrLf;
    if (IncluyeOrderBy && !d.CampoGrupo.trimmed().isEmpty() &&
        !t.contains(QStringLiteral("ORDER BY"), Qt::CaseInsensitive))
        t += QStringLiteral(" ORDER BY ") + EntreCorchetes(tipos.nombre(d.CampoGrupo)) + kCrLf;
    return t;
}

// The first match in each list wins. A blank field matches a blank list entry if there is one;
// otherwise its index stays -1.
Seleccion VerSeleccionados(const DefinicionVista& def, const QStringList& listaOrden,
                           const QStringList& listaGrupo) {
    Seleccion s;
    for (int i = 0; i < listaOrden.size() && s.orden < 0; ++i)
        if (listaOrden[i].trimmed().compare(def.CampoOrden.trimmed(), Qt::CaseInsensitive) == 0) s.orden = i;
    for (int i = 0; i < listaGrupo.size() && s.grupo < 0; ++i)
        if (listaGrupo[i].trimmed().compare(def.CampoGrupo.trimmed(), Qt::CaseInsensitive) == 0) s.grupo = i;
    s.descendente = def.DireccionOrden.trimmed().toLower() == u"desc";
    return s;
}

// Changes def itself: missing names go at the end of Columnas, in the order of the required list,
// and each test sees the names added before it.
QStringList VerObligatorios(DefinicionVista& def, const QString& CamposObligatorios) {
    QStringList agregadas;
    for (const QString& n : ListaObligatorios(CamposObligatorios)) {
        if (ContieneNombre(def.Columnas, n)) continue;
        def.Columnas << n;
        agregadas << n;
    }
    return agregadas;
}

} // namespace datagrid::filtros
