/*
 * Finds the stretches of a line to colour and paints them through a highlighter attached to the
 * document; separately, it brings mixed line breaks to one form.
 */
#include "controls/datagrid/filters/editor_sql.h"

#include <QTextDocument>

namespace datagrid::filtros {

QString NormalizarSaltosDeLinea(QString& texto) {
    static const QString marca = QStringLiteral("[SALTO]");
    // The pair goes first: if lone CRs were replaced before it, "a\r\nb" would end up with two
    // breaks instead of one. Passing through the mark also keeps the CR LF written at the end from
    // being matched again.
    texto.replace(QStringLiteral("\r\n"), marca);
    texto.replace(u'\r', marca);
    texto.replace(u'\n', marca);
    texto.replace(marca, QStringLiteral("\r\n"), Qt::CaseInsensitive);
    return texto;
}

const QStringList& PalabrasClaveSql() {
    static const QStringList p = {
        QStringLiteral("SELECT"),  QStringLiteral("FROM"),   QStringLiteral("WHERE"),
        QStringLiteral("INSERT"),  QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
        QStringLiteral("JOIN"),    QStringLiteral("INNER"),  QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),   QStringLiteral("ON"),     QStringLiteral("AS"),
        QStringLiteral("Declare"), QStringLiteral("SET")};
    return p;
}

// "SELECT a -- on" gives {0, 6, Clave}, {12, 2, Clave} and {9, 5, Comentario}, in that order.
std::vector<TramoSql> TramosLineaSql(const QString& linea) {
    std::vector<TramoSql> r;
    for (const QString& k : PalabrasClaveSql()) {
        // Searched on the line itself: upper-casing could change its length.
        for (int p = int(linea.indexOf(k, 0, Qt::CaseInsensitive)); p >= 0;
             p = int(linea.indexOf(k, p + 1, Qt::CaseInsensitive)))
            r.push_back({p, int(k.size()), ClaseSql::Clave});
    }
    if (const int q = int(linea.indexOf(QStringLiteral("--"))); q >= 0)
        r.push_back({q, int(linea.size()) - q, ClaseSql::Comentario});
    return r;
}

QColor ColorSql(ClaseSql clase) {
    return clase == ClaseSql::Clave ? QColor(0, 0, 255) : QColor(0, 255, 0);
}

ResaltadorSql::ResaltadorSql(QTextDocument* documento) : QSyntaxHighlighter(documento) {}

ResaltadorSql* ResaltadorSql::De(QTextDocument* documento) {
    if (!documento) return nullptr;
    // The highlighter is a child of its document, which owns it; finding it here keeps a second
    // call from installing another.
    if (auto* r = documento->findChild<ResaltadorSql*>(QString(), Qt::FindDirectChildrenOnly)) return r;
    return new ResaltadorSql(documento);
}

void ResaltadorSql::highlightBlock(const QString& texto) {
    // The plain colour goes on first because later setFormat calls override earlier ones.
    setFormat(0, int(texto.size()), ColorTextoSql());
    for (const TramoSql& t : TramosLineaSql(texto))
        setFormat(t.inicio, t.largo, ColorSql(t.clase));
}

} // namespace datagrid::filtros
