/*
 * Turns a view definition into a text of "@"-keyed items and back again. CrearValorAux checks the
 * values, completes the column list and writes the items; LeerItems cuts such a text into key and
 * value, and LeerVista and PideFiltrosTexto work from those pieces. The format has no escapes, so
 * a value holding a reserved character is refused before anything is written. Favorito is not part
 * of the text, so a definition read back has it at its default.
 */
#include "controls/datagrid/filters/definicion_vista.h"

#include "controls/datagrid/consulta/totales_grilla.h"
#include "controls/datagrid/filters/escaner_sql.h"

#include <QRegularExpression>

namespace datagrid::filtros {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Both forms of the separator count, because CamposItem splits at either one.
bool reservado(const QString& v) {
    return v.contains(u'@') || v.contains(kSeparador) || v.contains(kSeparadorMayuscula);
}

QString sinCrLf(QString t) {
    return t.remove(kCrLf);
}

} // namespace

void DefinicionVista::VaciarOrdenGrupoTotales() {
    CampoOrden.clear();
    DireccionOrden = QStringLiteral("asc");
    CampoGrupo.clear();
    Totales.clear();
}

// Whole names: a substring search over the text would take CUENTA for present beside SUBCUENTA
// (or inside the source's name) and leave the required, criterion or order column out of the view.
bool ContieneNombre(const QStringList& lista, const QString& nombre) {
    const QString n = nombre.trimmed();
    for (const QString& e : lista)
        if (e.trimmed().compare(n, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The first spelling of a repeated name is kept: "ID, id,,Nombre" gives ID and Nombre.
QStringList ListaObligatorios(const QString& campos) {
    QStringList r;
    static const QRegularExpression sep(QStringLiteral("[,\u00FE\u00DE]"));
    for (const QString& p : campos.split(sep)) {
        const QString t = p.trimmed();
        if (!t.isEmpty() && !ContieneNombre(r, t)) r << t;
    }
    return r;
}

// The reserved-character checks come before any change, so a refusal by them leaves def as it was.
// After them, missing columns are appended to def.Columnas as their items are written, which keeps
// the caller's list and the text in step.
ResultadoEscritura CrearValorAux(DefinicionVista& def, const ContextoEscritura& ctx) {
    ResultadoEscritura res;
    // "@" starts an item and the separator splits fields: a value holding either cannot be kept.
    auto revisa = [&](const QString& item, const QString& valor) {
        if (!reservado(valor)) return true;
        res.rechazada = true;
        res.mensaje = QStringLiteral("La vista contiene un caracter reservado (@ o \u00FE) en: ") + item;
        return false;
    };
    // Once ok is false the && chain skips the remaining checks, so the message names the first
    // offending value.
    bool ok = revisa(QStringLiteral("origen ") + def.Tabla, def.Tabla);
    for (const QString& c : def.Columnas)
        ok = ok && revisa(QStringLiteral("columna ") + c, c);
    for (const Criterio& f : def.Criterios)
        for (const QString& v : {f.Campo, f.Operador, f.Valor, f.Conector})
            ok = ok && revisa(QStringLiteral("criterio ") + f.Campo + u' ' + v, v);
    ok = ok && revisa(QStringLiteral("orden ") + def.CampoOrden, def.CampoOrden);
    ok = ok && revisa(QStringLiteral("grupo ") + def.CampoGrupo, def.CampoGrupo);
    for (const TotalVista& t : def.Totales)
        ok = ok && revisa(QStringLiteral("total ") + t.Campo, t.Campo);
    ok = ok && revisa(QStringLiteral("comentario ") + def.Comentario, def.Comentario);
    // The query is checked only for an advanced view, the one case in which it is written as "@Z".
    if (def.Avanzada) ok = ok && revisa(QStringLiteral("consulta"), def.Consulta);
    if (!ok) return res;

    QString t = QStringLiteral("@A") + sinCrLf(def.Tabla.trimmed()) + kCrLf;
    for (const QString& c : def.Columnas)
        t += QStringLiteral("@C") + c + kCrLf;
    auto agrega = [&](const QString& nombre) {
        def.Columnas << nombre;
        res.agregadas << nombre;
    };
    for (const QString& p : ListaObligatorios(ctx.CamposObligatorios)) {
        if (ContieneNombre(def.Columnas, p)) continue;
        t += QStringLiteral("@C") + p + kCrLf;
        agrega(p);
    }
    // Criteria and order are collected apart because each may still add a "@C" item to t; joined
    // on afterwards, they follow all the columns.
    QString criterios, orden;
    for (const Criterio& f : def.Criterios) {
        // ContieneNombre sees the columns added so far, so two criteria on the same missing field
        // add it once.
        if (!f.Campo.trimmed().isEmpty() && !ContieneNombre(def.Columnas, f.Campo)) {
            // No line break is needed here: the "@" of the next item ends this one, and a "@D"
            // item follows in any case.
            t += QStringLiteral("@C") + f.Campo.trimmed();
            agrega(f.Campo.trimmed());
        }
        // A criterion EDAD > 18 joined by Y is written as "@FEDADþ>þ18þY" and a line break, the
        // field order LeerVista expects.
        criterios += QStringLiteral("@F") + f.Campo + kSeparador + f.Operador + kSeparador + f.Valor +
                     kSeparador + f.Conector + kCrLf;
    }
    if (!def.CampoOrden.trimmed().isEmpty()) {
        const QString o = def.CampoOrden.trimmed();
        if (!ContieneNombre(def.Columnas, o)) {
            t += QStringLiteral("@C") + o;
            agrega(o);
        }
        // Only "desc", in any case, gives a descending order; an empty or unknown direction is
        // written as "asc".
        orden += QStringLiteral("@O") + o + kSeparador +
                 (def.DireccionOrden.trimmed().compare(u"desc", Qt::CaseInsensitive) == 0
                      ? QStringLiteral("desc")
                      : QStringLiteral("asc")) +
                 kCrLf;
    }
    t += criterios + orden;
    t += QStringLiteral("@D") + (def.PideFiltros ? QStringLiteral("SI") : QStringLiteral("NO")) + kCrLf;
    if (!def.CampoGrupo.trimmed().isEmpty()) t += QStringLiteral("@G") + def.CampoGrupo.trimmed();
    // The function is written by name, and LeerVista turns the name back into its index.
    for (const TotalVista& x : def.Totales)
        t += QStringLiteral("@T") + x.Campo + kSeparador + datagrid::NombreFuncionTotal(x.Funcion) + kCrLf;
    // The user name is ours, not typed into the view: its "@" must not end the item.
    QString usuario = ctx.Usuario;
    usuario.replace(u'@', QStringLiteral("(at)"));
    // The note is made anew at each write from the context's time and user; def.Nota is not
    // consulted. Its second line belongs to the same "@I" item.
    t += QStringLiteral("@IUltimo cambio: ") + ctx.Momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
         kCrLf + QStringLiteral("usuario: ") + usuario + kCrLf;
    t += QStringLiteral("@Y") + sinCrLf(def.Comentario.trimmed()) + kCrLf;
    if (!def.Avanzada) {
        res.texto = t;
        return res;
    }
    t += QStringLiteral("@XAvanzado") + kCrLf;
    // res.texto is assigned only on the paths that succeed, so a refusal here still returns an
    // empty text.
    if (ConsultaProhibida(def.Consulta)) {
        res.rechazada = true;
        res.mensaje = QStringLiteral("No se puede ejecutar esta consulta");
        return res;
    }
    t += QStringLiteral("@Z") + def.Consulta.trimmed() + kCrLf;
    res.texto = t;
    return res;
}

// For "@AVentas\r\n@DSI\r\n" the split gives an empty piece, which is skipped, then {A, "Ventas"}
// and {D, "SI"}. Blanks are trimmed before line breaks, so a blank standing just ahead of the
// break stays in the value.
std::vector<ItemVista> LeerItems(const QString& texto) {
    std::vector<ItemVista> r;
    for (const QString& p : texto.split(u'@')) {
        QString pieza = p;
        // Blanks only, as the old Trim.
        while (!pieza.isEmpty() && pieza.front() == u' ')
            pieza.remove(0, 1);
        while (!pieza.isEmpty() && pieza.back() == u' ')
            pieza.chop(1);
        if (pieza.isEmpty()) continue;
        QString valor = pieza.mid(1);
        while (!valor.isEmpty() && (valor.back() == u'\r' || valor.back() == u'\n'))
            valor.chop(1);
        r.push_back({pieza.front().toUpper(), valor});
    }
    return r;
}

// Empty fields are kept so that positions hold: "EDADþ=þþY" gives four fields, the third one
// empty.
QStringList CamposItem(const QString& valor) {
    static const QRegularExpression sep(QStringLiteral("[\u00FE\u00DE]"));
    QStringList r;
    for (const QString& c : valor.split(sep))
        r << c.trimmed();
    return r;
}

bool PideFiltrosTexto(const QString& texto) {
    bool pide = false;
    for (const ItemVista& it : LeerItems(texto))
        if (it.clave == u'D') pide = it.valor.trimmed().toUpper() == u"SI";
    return pide;
}

LecturaVista LeerVista(const QString& texto) {
    LecturaVista r;
    DefinicionVista& d = r.def;
    // An empty text passes this test and comes out as a default definition with sinItems false.
    if (!texto.isEmpty() && !texto.contains(u'@')) {
        r.sinItems = true;
        d.Avanzada = true;
        return r;
    }
    // "@C", "@F" and "@T" items accumulate in the order read; for the other single-value keys a
    // repeated item replaces the earlier value. Unknown keys are ignored.
    for (const ItemVista& it : LeerItems(texto)) {
        const QString& v = it.valor;
        switch (it.clave.unicode()) {
        case u'A':
            d.Tabla = v;
            break;
        case u'C':
            d.Columnas << sinCrLf(v).trimmed();
            break;
        case u'F': {
            const QStringList c = CamposItem(v);
            // A criterion needs field, operator and value; with fewer it is dropped, and with
            // exactly three the connector is taken as "Y".
            if (c.size() < 3) break;
            d.Criterios.push_back({c[0], c[1], c[2], c.size() > 3 ? c[3] : QStringLiteral("Y")});
            break;
        }
        case u'O': {
            const QStringList c = CamposItem(v);
            d.CampoOrden = c.value(0);
            d.DireccionOrden = c.size() > 1 && c[1].compare(u"desc", Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("desc")
                                   : QStringLiteral("asc");
            break;
        }
        case u'D':
            d.PideFiltros = v.trimmed().toUpper() == u"SI";
            break;
        case u'G':
            d.CampoGrupo = v.trimmed();
            break;
        case u'I':
            d.Nota = v;
            break;
        case u'X':
            // Another word after "@X" leaves Avanzada unchanged.
            if (sinCrLf(v).trimmed().compare(u"Avanzado", Qt::CaseInsensitive) == 0) d.Avanzada = true;
            break;
        case u'Y':
            d.Comentario = v;
            break;
        case u'Z':
            d.Consulta = v;
            break;
        case u'T': {
            const QStringList c = CamposItem(v);
            // value() gives an empty string for a field that is absent, so a "@T" item without a
            // function does not read past the list.
            d.Totales.push_back({c.value(0), datagrid::IndiceFuncionTotal(c.value(1))});
            break;
        }
        default:
            break;
        }
    }
    return r;
}

} // namespace datagrid::filtros
