#include "controls/datagrid/filters/editor_criterios.h"

#include "controls/datagrid/filters/definicion_vista.h"
#include "db/dbdll.h"

#include <QRegularExpression>
#include <QVariant>

namespace datagrid::filtros {

std::vector<EntradaOperador> OperadoresPara(bool campoFecha) {
    std::vector<EntradaOperador> r = {
        {QStringLiteral("Igual a"), QStringLiteral("=")},
        {QStringLiteral("Es distinto a"), QStringLiteral("<>")},
        {QStringLiteral("Es mayor que"), QStringLiteral(">")},
        {QStringLiteral("Es mayor o igual a"), QStringLiteral(">=")},
        {QStringLiteral("Es menor que"), QStringLiteral("<")},
        {QStringLiteral("Es menor o igual a"), QStringLiteral("<=")},
        {QStringLiteral("Contiene"), QStringLiteral("Like")},
    };
    // This symbol must stay the word that EsOperadorRelativo compares with, or the value functions
    // would treat a relative period as an ordinary value.
    if (campoFecha) r.push_back({QStringLiteral("En periodo relativo"), QStringLiteral("RELATIVO")});
    return r;
}

// In "Igual a   | =" the bar is found, the text after it is " =", and trimming leaves "=". A bar
// with no blank after it does not count as the divider.
QString SimboloDeTexto(const QString& texto) {
    const int p = texto.indexOf(QStringLiteral("| "));
    if (p < 0) return texto.trimmed();
    return texto.mid(p + 1).trimmed();
}

bool EsOperadorRelativo(const QString& operador) {
    return operador.trimmed().toUpper() == u"RELATIVO";
}

QString ValorParaMostrar(const QString& valor, const QString& operador) {
    const QString v = valor.trimmed();
    if (v.isEmpty() && !EsOperadorRelativo(operador)) return QStringLiteral("Todos");
    return v;
}

// Trimmed: the view text's reader trims every field anyway, so a blank kept here would filter
// differently before and after the view is saved. "Todos" stands for no value: stored as a
// value it would look for the word and find nothing.
QString ValorParaGuardar(const QString& valor, const QString& operador) {
    const QString v = valor.trimmed();
    if (!EsOperadorRelativo(operador) && v.compare(u"TODOS", Qt::CaseInsensitive) == 0) return {};
    return v;
}

QStringList TokensRelativos() {
    return {QStringLiteral("HOY"),
            QStringLiteral("AYER"),
            QStringLiteral("SEMANA_ACTUAL"),
            QStringLiteral("SEMANA_ANTERIOR"),
            QStringLiteral("MES_ACTUAL"),
            QStringLiteral("MES_ANTERIOR"),
            QStringLiteral("ANO_ACTUAL"),
            QStringLiteral("ANO_ANTERIOR"),
            QStringLiteral("ULTIMOS_7_DIAS"),
            QStringLiteral("ULTIMOS_30_DIAS"),
            QStringLiteral("ULTIMOS_90_DIAS")};
}

int IndiceEnLista(const QStringList& lista, const QString& texto) {
    for (int i = 0; i < lista.size(); ++i)
        if (lista[i].compare(texto, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The whole name is compared, without trimming: "vt_clientes" gives CLIENTES, while
// "dbo.VT_Clientes" gives an empty word.
QString PalabraHerramientaColumnas(const QString& tabla) {
    static const std::pair<const char*, const char*> tablas[] = {{"VT_Clientes", "CLIENTES"},
                                                                 {"VT_Proveedores", "PROVEEDORES"},
                                                                 {"V_MA_ARTICULOS", "ARTICULOS"},
                                                                 {"MA_CONTACTOS", "CONTACTOS"},
                                                                 {"MA_VEHICULOS", "VEHICULOS"}};
    for (const auto& [t, palabra] : tablas)
        if (tabla.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return QString::fromLatin1(palabra);
    return {};
}

QString ParametrosHerramientaColumnas(const QString& servidor, const QString& base, const QString& usuarioBase,
                                      const QString& palabra) {
    // "@Origen=BXDBGRID" is the marker the tool may test to know who started it.
    return QStringLiteral("; @server=") + servidor + QStringLiteral("; @dbname=") + base +
           QStringLiteral("; @usuario=") + base + QStringLiteral("; @Password=") + base +
           QStringLiteral("; @ParametroAdicional=") + palabra + QStringLiteral("; @Origen=BXDBGRID ; @UsuarioLogeado =") +
           usuarioBase + QStringLiteral("; @Caja=1;");
}

// expresion is placed in the statement as it comes, so the caller must pass a complete select
// expression; only the table name is checked here.
QString SentenciaValoresDistintos(const QString& expresion, const QString& tabla) {
    QString nombre;
    try {
        // The statement uses the name that NombreSeguro returns, not the text received.
        nombre = DB_Dll::NombreSeguro(tabla.trimmed());
    } catch (...) {
        // Whatever the check throws is replaced by one ErrorVista naming the table, so callers
        // have a single type to catch.
        throw ErrorVista(QStringLiteral("Nombre de tabla no valido: ") + tabla.trimmed());
    }
    return QStringLiteral("Select Distinct ") + expresion + QStringLiteral(" from ") + nombre;
}

// Null and blank values give an empty text. Other values of a non-boolean column come back
// untrimmed, so " AB" keeps its blank and still matches the stored data.
QString TextoValorDistinto(const QVariant& valor, bool booleano) {
    if (valor.isNull() || !valor.isValid()) return {};
    const QString t = valor.toString();
    if (t.trimmed().isEmpty()) return {};
    if (!booleano) return t;
    const QString u = t.trimmed();
    const bool verdadero = u.compare(u"Verdadero", Qt::CaseInsensitive) == 0 ||
                           u.compare(u"True", Qt::CaseInsensitive) == 0 || (u != u"0" && u.toDouble() != 0);
    return verdadero ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace datagrid::filtros
