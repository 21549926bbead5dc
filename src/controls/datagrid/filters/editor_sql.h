#pragma once
// The colouring shared by the query panel and the advanced editor, and the line-break rule it
// leans on. Keywords are plain substrings in any case (CONVERT's ON counts); "--" runs to the
// end of its line and wins over keywords. Colouring works per line, so the caret and the
// selection are never touched.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <vector>

class QTextDocument;

namespace datagrid::filtros {

// Every CR LF, lone CR, lone LF and "[SALTO]" (any case) becomes CR LF; `texto` takes the
// result, which is also returned.
QString NormalizarSaltosDeLinea(QString& texto);

// The fourteen words coloured as keywords, in their order.
const QStringList& PalabrasClaveSql();

enum class ClaseSql { Clave, Comentario };
struct TramoSql {
    int inicio = 0;
    int largo = 0;
    ClaseSql clase = ClaseSql::Clave;
    bool operator==(const TramoSql&) const = default;
};
// The coloured stretches of one line, keywords first and then its comment (applied in order,
// so a keyword inside the comment ends up in the comment's colour).
std::vector<TramoSql> TramosLineaSql(const QString& linea);

QColor ColorSql(ClaseSql clase);
inline QColor ColorTextoSql() {
    return QColor(0, 0, 0);
}

class ResaltadorSql : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit ResaltadorSql(QTextDocument* documento);
    // The highlighter of `documento`, installed on first use.
    static ResaltadorSql* De(QTextDocument* documento);

protected:
    void highlightBlock(const QString& texto) override;
};

} // namespace datagrid::filtros
