#pragma once
// The paged grid's query state and the texts it sends: alias table, WHERE of the page, the paged
// FROM for each dialect, the select list with aliases, the count text, the ORDER BY of the header
// sort and the column list built from the query's fields. No widgets, no database: the control
// feeds it what it read and sends what it composes.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace datagrid {

enum class Dialecto { SqlServer, Oracle, Sqlite };

// One field of the query as the column list needs it.
struct CampoConsulta {
    QString nombre;
    int tipo = 0; // ADO type code
};

// The column list and what goes with it, from the query's fields.
struct ListaCampos {
    QString Campos;
    QString ColumnasFecha;
    QString ColumnasNumericas;
    // Quick-search entries after "Todos": field name and its ordinal.
    std::vector<std::pair<QString, int>> entradasBusqueda;
    // Every field name by ordinal (the grid finds a column's ordinal by its header).
    QStringList nombres;
};

class ConsultaGrilla {
public:
    // --- state (names as the control's members)
    QString sql;
    QString PrimaryKey = QStringLiteral("ID");
    QString ClavesFila; // columns that make a row unique; empty: PrimaryKey
    QString Campos;
    QString CamposSel;
    int FormatDate = 103;
    long PageSize = 5;
    int Find = 2;
    QString OrderBy;
    int OrdenSent = 0;
    int Order = 1;
    int ColumnaOrden = 0;
    int PaginaActual = 1;
    int UltimaPagina = 0;
    long TotalRegistros = 0;
    // Set by ArmarConsultaPagina: the text reads the page from the end of the list (the order
    // turned), so its rows come last first and are shown the other way round.
    bool PaginaAlReves = false;
    // Set by ArmarConsultaPagina (SQLite) for a page deep in a list read straight, sorted on a
    // column no index holds, whose order places every row (the key closes it): the page is then
    // read in two statements, the list's row ids in order stepped past the rows before the page
    // (`Ids`, without LIMIT, so SQLite's merge sorter sorts them, a fraction of the cost of
    // keeping every row before the page in order) and the page's rows by those ids (`Filas`).
    // The text ArmarConsultaPagina returns reads the same rows.
    struct LecturaPorIds {
        QString Ids;
        qint64 Saltar = 0;
        qint64 Tomar = 0;
        QString antes, despues; // the rows' text around their ids
        QString Filas(const QStringList& ids) const { return antes + ids.join(u',') + despues; }
    };
    std::optional<LecturaPorIds> PaginaPorIds;
    // Set by ArmarConsultaPagina (SQLite) when its text ends with the page's LIMIT and OFFSET:
    // what PaginaLigada finds in that text (the text with "?" in their place, kept for the list,
    // and their values), without looking for it page after page.
    struct Ligada {
        QString texto;
        qint64 limite = 0;
        qint64 desde = 0;
    };
    std::optional<Ligada> PaginaLigadaSqlite;
    QString FiltroBusqueda;
    QString WherePagina;
    std::vector<std::pair<QString, QString>> Equivalencias{{}};
    QString ColumnasFecha;
    QString ColumnasNumericas;
    // The amount columns the page's list brings at money's four decimals for the grid to show them
    // at two (their names as the page gives them); empty for a query read whole.
    QStringList ColumnasDosDecimales;
    QStringList NombresCampos;
    QString SqlConteo;
    // The columns of the source (ColumnasDe) where the grid read them: the SQLite page order
    // takes only the keys it holds (a name it lacks is refused, as on the server).
    QString ColumnasDe;
    QStringList ColumnasOrigen;
    // The source is a view: nothing tells which of its columns make a row unique.
    bool OrigenVista = false;
    // Its text columns (upper-case names): on SQLite the search reads them without a conversion
    // per row.
    QSet<QString> TextosOrigen;
    // The columns some index of the source holds (upper case), and its rows as far as its largest
    // rowid tells them (0 when it has none): on SQLite a page sorted where no index helps reads
    // the table straight when the filter keeps a good part of it.
    QStringList ColumnasIndice;
    qint64 FilasOrigen = 0;
    bool LeerSinIndice(const QString& orden) const;
    // A SQLite page's text with its LIMIT and OFFSET as "?" markers, and their values: every page
    // of a list is then one text, prepared once and bound. False when the text is not such a page.
    static bool PaginaLigada(const QString& texto, QString& conMarcas, qint64& limite, qint64& desde);
    // The search's condition on one column as the grid writes it: "CONVERT(NVARCHAR(4000), col)
    // LIKE 'text'", the whole text of the column (with no length CONVERT would cut it at 30
    // characters). On SQLite a text column of the source is looked at as it is first.
    QString CondicionBusqueda(Dialecto dialecto, const QString& nombre, const QString& patron) const;

    // --- alias table
    // Rebuilds Equivalencias from sql. Always ends.
    void Equias();
    QString EquiCampo(const QString& texto, bool Equivalencia) const;

    // --- page query
    void ArmarWherePagina();
    // The source table: the word after the first "FROM ".
    QString TablaOrigen() const;
    // The key columns of a row (ClavesFila, else PrimaryKey), without brackets.
    QStringList ClavesOrden() const;
    // Dates are listed as dd/mm/yyyy text under their own names, so an order that names such a
    // column would sort that text: the column is named at its source instead (prefijo + [name]).
    // Expressions (a header sort's CONVERT) are left alone.
    QString OrdenSobreFechasOrigen(const QString& orden, const QString& prefijo) const;
    // " join ", " group by ", "exec " or a leading WITH: opened whole.
    bool ConsultaEntera() const;
    // The paged FROM text for the page `pagina` (empty for a whole query). Sets an empty
    // PrimaryKey to "ID".
    QString ArmarSqlPaginado(Dialecto dialecto, int pagina);
    // The whole text of page `pagina` (the host's sql for whole queries). `adaptarOrden` rewrites
    // the outer ORDER BY for the derived table.
    QString ArmarConsultaPagina(Dialecto dialecto, int pagina,
                                const std::function<QString(const QString&)>& adaptarOrden = {});
    // The same ORDER BY read from its end: each term's direction turned (" ORDER BY a DESC, b ASC ").
    // Empty when it cannot be turned exactly (no terms, or a term that places its nulls).
    static QString OrdenInverso(const QString& orden);
    // Expands aliases of a select list: items equal to an alias, or the bracketed alias, become
    // "expression as alias". The argument receives the same text.
    QString ArmarCamposSelect(QString& lista) const;
    // The select list of the page query, with "|" back to "," (the list only).
    QString ListaSelect();
    // The names a select list gives its CONVERT(Decimal(19,4), ...) items, in order.
    static QStringList ConvertidasADecimal194(const QString& lista);

    // --- count
    // The unpaged text the count opens (sql, or the search's text).
    QString TextoConteo() const;
    // COUNT(*) over the count text, its final ORDER BY dropped unless it holds TOP.
    static QString TextoCuenta(const QString& textoConteo);
    // SqlConteo in the order the pages show: a header sort takes the place of the query's own
    // order, closed by the row's key where the query lists it. SqlConteo as it stands when the
    // pages keep the query's order (no header sort, a query read whole, a TOP).
    // On SQLite, the order the pages follow whether or not a header sort is on (a saved view's
    // rows tied on its ORDER BY, or without one, closed as the pages close them).
    QString TextoEnOrden(Dialecto dialecto) const;
    // What an export reads: SqlConteo, or with a search the query's own columns under its condition.
    QString TextoExportable() const;
    // The ORDER BY of SQLite's pages for the current state; `claves` leaves with the keys the
    // source holds.
    QString OrdenPaginasSqlite(QStringList& claves) const;
    static bool SeCuentaAbriendo(const QString& textoConteo);
    static int Paginas(long registros, long porPagina);

    // --- header sort
    // The query's own ORDER BY (" Order by" to the end) or "".
    QString OrdenNatural() const;
    // Rebuilds OrderBy for the header text of the current column `columna`; `expresion` is the
    // ORDER BY expression of that header.
    void ArmarOrderByGrilla(int columna, const QString& encabezado, const QString& expresion);

    // --- column list
    // The text opened to read the fields: one row when it can be asked for.
    QString TextoCampos() const;
    // Builds Campos (extended when CamposSel is set), ColumnasFecha, ColumnasNumericas.
    ListaCampos CargarCamposConsulta(const std::vector<CampoConsulta>& campos, const QString& textoAbierto);

    // Grid column `col` (from 1) with header `encabezado` is numeric when its field is listed.
    bool ColumnaNumerica(const QString& encabezado) const;
    int OrdinalCampo(const QString& encabezado) const;

    // Resets paging and search for a new query.
    void Reiniciar();

private:
    static QString conOrden(const QString& orden, const QStringList& claves, const QString& prefijo);

    // The SQLite page text less its LIMIT and OFFSET, kept from the last page composed: paging
    // through a list composes the same text again for every page. Valid while the state it was
    // made from stays as it was.
    struct TextoPaginaSqlite {
        QString sql, FiltroBusqueda, Campos, CamposSel, OrderBy, PrimaryKey, ClavesFila;
        std::vector<std::pair<QString, QString>> Equivalencias;
        QString WherePagina, cuerpo, orden;
        std::optional<QString> inverso; // made when a page past the middle first asks for it
        bool valido = false;
        bool sinIndice = false;
        long total = 0; // the count and the source's size the choice was made with
        qint64 filas = 0;
        QString lista, origen;
        bool unico = false; // the order ends with the row's key: no two rows share a place
        QString ordenLigado, ligado; // the bound text of the last order asked for ("" when not bound)
    };
    TextoPaginaSqlite m_textoSqlite;
    bool textoSqliteVigente() const;
    QString textoPaginaSqlite(const QString& orden, qint64 limite, qint64 desde);
    static bool OrdenSinAlias(const QString& orden, const QString& lista);
};

// "CONVERT(datetime, e, 103)" rule of a header; `tipoCampo` gives the ADO type of a field of the
// source table by its upper-case name, or -1 when unknown.
QString ExpresionOrden(const QString& texto, bool alias, const ConsultaGrilla& consulta,
                       const std::function<int(const QString&)>& tipoCampo);
// Bracketed names among `nombres` get "Paginacion." in front.
QString AdaptarOrdenPaginacion(const QString& orden, const QStringList& nombres);

// Layout of the control, in twips.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};
struct DisposicionGrilla {
    Rect grilla, filtros, comandos, cancelar, picMsg, pbar;
};
DisposicionGrilla CalcularDisposicion(int anchoControl, int altoControl, int altoStatus, int AlignCommandBar,
                                      int AlignFilterBar, DisposicionGrilla actual);

} // namespace datagrid
