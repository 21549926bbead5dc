/*
 * Writes the statements that store, read and list views as configuration rows, and assembles the
 * final query of a view. A stored text passes through LeerEstadoTexto, whose flags then steer
 * ArmarSqlVista together with the loaded definition. ArmarSqlVista picks one of three routes,
 * general, asking for parameters or saved, and the last two split again into advanced and visual.
 * Advanced queries get their order through UnirConsulta, while visual ones are built by CreaSQL
 * with the order appended.
 */
#include "controls/datagrid/filters/sql_vista.h"

#include "controls/datagrid/filters/escaner_sql.h"
#include "db/dbdll.h"

namespace datagrid::filtros {

namespace {
QString nombreTabla(const QString& t) {
    return DB_Dll::NombreSeguro(t.trimmed());
}
} // namespace

// Updates the row of this key and process, or inserts it. An empty valorAux leaves the column out
// of both branches, so an update keeps the text already stored. The process goes into VALOR and
// GRUPO alike, because SentenciaListaVistas filters on both.
QString SentenciaGrabaCfg(const QString& tabla, const QString& clave, const QString& proceso,
                          const QString& valorAux) {
    const QString t = nombreTabla(tabla);
    const QString donde = QStringLiteral(" WHERE CLAVE = ") + db::sqlLiteral(clave) +
                          QStringLiteral(" AND GRUPO = ") + db::sqlLiteral(proceso);
    const bool conTexto = !valorAux.isEmpty();
    return QStringLiteral("IF EXISTS (SELECT 1 FROM ") + t + donde + QStringLiteral(") UPDATE ") + t +
           QStringLiteral(" SET VALOR = ") + db::sqlLiteral(proceso) +
           (conTexto ? QStringLiteral(", VALORAUX = ") + db::sqlLiteral(valorAux) : QString()) + donde +
           QStringLiteral(" ELSE INSERT INTO ") + t + QStringLiteral(" (CLAVE,VALOR,POLITICANEGOCIO,GRUPO") +
           (conTexto ? QStringLiteral(",VALORAUX") : QString()) + QStringLiteral(") VALUES(") +
           db::sqlLiteral(clave) + u',' + db::sqlLiteral(proceso) + QStringLiteral(",0,") +
           db::sqlLiteral(proceso) + (conTexto ? u',' + db::sqlLiteral(valorAux) : QString()) + u')';
}

QString SentenciaBorraCfg(const QString& tabla, const QString& clave, const QString& proceso) {
    return QStringLiteral("DELETE FROM ") + nombreTabla(tabla) + QStringLiteral(" WHERE CLAVE = ") +
           db::sqlLiteral(clave) + QStringLiteral(" AND GRUPO = ") + db::sqlLiteral(proceso);
}

QString SentenciaLeeCfg(const QString& tabla, const QString& clave, bool conValor, const QString& valor,
                        const QString& grupo) {
    QString s = QStringLiteral("SELECT VALOR, VALORAUX FROM ") + nombreTabla(tabla) +
                QStringLiteral(" WITH (NOLOCK) WHERE CLAVE = ") + db::sqlLiteral(clave.trimmed());
    // The separate flag lets a caller filter on an empty VALOR; an empty grupo, in contrast, means
    // no filter.
    if (conValor) s += QStringLiteral(" AND VALOR = ") + db::sqlLiteral(valor);
    if (!grupo.isEmpty()) s += QStringLiteral(" AND GRUPO = ") + db::sqlLiteral(grupo);
    return s;
}

QString SentenciaListaVistas(const QString& proceso) {
    return QStringLiteral("SELECT CLAVE FROM TA_CONFIGURACION WHERE CLAVE LIKE 'CC[_]%' AND VALOR = ") +
           db::sqlLiteral(proceso) + QStringLiteral(" AND GRUPO = ") + db::sqlLiteral(proceso);
}

ListaVistas ListarVistas(const QStringList& claves) {
    ListaVistas r;
    for (const QString& k : claves) {
        const QString c = k.trimmed();
        if (!c.startsWith(QStringLiteral("CC_"), Qt::CaseInsensitive)) continue;
        // Must come before the general case, because favourite keys also start with CC_.
        // "CC_FAV_Ventas" gives the favourite "Ventas" and no view name; with several such keys
        // the last one wins.
        if (c.startsWith(QStringLiteral("CC_FAV_"), Qt::CaseInsensitive)) {
            r.favorito = c.mid(7);
            continue;
        }
        const QString nombre = c.mid(3);
        if (nombre.toUpper() != u"GENERAL" && !nombre.isEmpty()) r.nombres << nombre;
    }
    return r;
}

EstadoTexto LeerEstadoTexto(const QString& texto) {
    EstadoTexto e;
    // Looks through the whole text, not one item, so the word counts wherever it appears. In the
    // loop below, a later item with the same key replaces the earlier one.
    e.editable = texto.contains(QStringLiteral("EDITABLE"), Qt::CaseInsensitive);
    for (const ItemVista& it : LeerItems(texto)) {
        if (it.clave == u'D')
            e.pide = it.valor.trimmed().toUpper() == u"SI";
        else if (it.clave == u'X')
            e.avanzada = QString(it.valor).remove(QStringLiteral("\r\n")).trimmed().compare(u"Avanzado", Qt::CaseInsensitive) == 0;
        else if (it.clave == u'Z')
            e.consulta = it.valor;
    }
    return e;
}

QString TextoEditable(const QString& texto) {
    const int z = texto.indexOf(QStringLiteral("@Z"), 0, Qt::CaseInsensitive);
    QString resto = z >= 0 ? texto.mid(z + 2) : QString();
    const int m = resto.indexOf(QStringLiteral("EDITABLE"), 0, Qt::CaseInsensitive);
    // Also drops the one character before the word; max covers a word at the very start. From
    // @ZSELECT "a"@EDITABLE this leaves SELECT "a", and the quotes then become single ones.
    if (m >= 0) resto = resto.left(std::max(0, m - 1));
    return resto.replace(u'"', u'\'');
}

// The general route wins over the flags, and asking for parameters wins over a plain saved view.
// r.where is filled only when the view asks for parameters.
SqlVista ArmarSqlVista(bool general, const EstadoTexto& estado, const DefinicionVista& def,
                       const std::function<const TiposColumnas&()>& tipos, const ExpresionOrdenFn& expresion,
                       const QString& base) {
    SqlVista r;
    // tipos is called only when a field needs checking, so a general view without order or group
    // never asks for the source's columns.
    auto orden = [&] {
        return def.CampoOrden.trimmed().isEmpty() && def.CampoGrupo.trimmed().isEmpty()
                   ? QString()
                   : ObtieneOrderBy(def, tipos(), expresion, true);
    };
    if (general) {
        r.orderBy = orden();
        // The host's query keeps its own ORDER BY unless the order list names a field.
        r.sql =
            r.orderBy.isEmpty() ? base.trimmed() + u' ' : UnirConsulta(base.trimmed(), QString(), r.orderBy);
        r.etiqueta = QStringLiteral("VTP_Sql.General");
        return r;
    }
    r.orderBy = orden();
    if (estado.pide) {
        r.where = ObtieneWhere(def, tipos(), true);
        if (def.Avanzada || estado.avanzada) {
            // The definition's query comes first, then the one in the stored text, and a SELECT
            // built from the columns is the last resort.
            QString consulta = def.Consulta.trimmed();
            if (consulta.isEmpty()) consulta = estado.consulta.trimmed();
            if (consulta.isEmpty()) consulta = CreaSQL(def, tipos(), true, false);
            // UnirConsulta expects bare conditions, so the leading "where" from ObtieneWhere has
            // to go first.
            r.sql = UnirConsulta(consulta, SinPalabraWhere(r.where), r.orderBy);
            r.etiqueta = QStringLiteral("VTP_Sql.Parametros.Avanzada");
        } else {
            r.sql = CreaSQL(def, tipos(), true, false) + r.orderBy;
            r.etiqueta = QStringLiteral("VTP_Sql.Parametros.Visual");
        }
        return r;
    }
    if (def.Avanzada) {
        // No conditions are passed: a saved advanced query runs with its own WHERE, and only its
        // order can be replaced.
        r.sql = UnirConsulta(def.Consulta.trimmed(), QString(), r.orderBy);
        r.etiqueta = QStringLiteral("VTP_Sql.Guardada.Avanzada");
    } else {
        // CreaSQL is told to leave out its group ordering because r.orderBy already covers the
        // group.
        r.sql = CreaSQL(def, tipos(), true, false) + r.orderBy;
        r.etiqueta = QStringLiteral("VTP_Sql.Guardada.Visual");
    }
    return r;
}

} // namespace datagrid::filtros
