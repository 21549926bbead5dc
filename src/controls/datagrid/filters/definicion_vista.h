#pragma once
// What a saved view holds (the filter dialog's working state, kept without widgets), the one
// writer of its text and the one reader every user of that text goes through.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace datagrid::filtros {

// Field separator of the "@F", "@O" and "@T" items.
inline constexpr char16_t kSeparador = u'\u00FE';
inline constexpr char16_t kSeparadorMayuscula = u'\u00DE';

struct Criterio {
    QString Campo, Operador, Valor, Conector;
    bool operator==(const Criterio&) const = default;
};

struct TotalVista {
    QString Campo;
    int Funcion = 1; // 1 SUMA, 2 COUNT, 3 AVG, 4 MAX, 5 MIN
    bool operator==(const TotalVista&) const = default;
};

struct DefinicionVista {
    QString Tabla;                   // @A
    QStringList Columnas;            // @C, display order
    std::vector<Criterio> Criterios; // @F
    QString CampoOrden;              // @O (the order list allows one field)
    QString DireccionOrden = QStringLiteral("asc");
    QString CampoGrupo;              // @G
    std::vector<TotalVista> Totales; // @T
    bool PideFiltros = false;        // @D
    bool Avanzada = false;           // @X
    QString Consulta;                // @Z
    QString Comentario;              // @Y
    QString Nota;                    // @I, as read
    bool Favorito = false;
    bool operator==(const DefinicionVista&) const = default;

    // Empties what a loaded view sets: order, direction, group and totals (and its criteria).
    void VaciarOrdenGrupoTotales();
};

// A refusal the user must read; nothing runs after it.
class ErrorVista : public std::runtime_error {
public:
    explicit ErrorVista(const QString& mensaje)
        : std::runtime_error(mensaje.toStdString()), m_mensaje(mensaje) {}
    const QString& mensaje() const { return m_mensaje; }

private:
    QString m_mensaje;
};

struct ContextoEscritura {
    QString CamposObligatorios;
    QDateTime Momento; // the server's clock
    QString Usuario;
};

struct ResultadoEscritura {
    QString texto;          // "" when refused
    bool rechazada = false; // ConsultaRechazada
    QString mensaje;        // what to show when refused
    QStringList agregadas;  // columns appended to the selected list
};

// The view text of `def`; columns named by criteria, order or the required list that were
// missing are appended to def.Columnas.
ResultadoEscritura CrearValorAux(DefinicionVista& def, const ContextoEscritura& ctx);

// One item of a view text: upper-cased key and value (trailing line breaks dropped).
struct ItemVista {
    QChar clave;
    QString valor;
};
std::vector<ItemVista> LeerItems(const QString& texto);
// Fields of an "@F", "@O" or "@T" value, trimmed.
QStringList CamposItem(const QString& valor);
// "@D" reads "SI" (the last one wins).
bool PideFiltrosTexto(const QString& texto);

// What a load puts into the dialog. A non-empty text without any "@" sets `sinItems`:
// the loader opens it as an advanced view over the grid's present query.
struct LecturaVista {
    DefinicionVista def;
    bool sinItems = false;
};
LecturaVista LeerVista(const QString& texto);

// Required columns: split at "," and the field separator, trimmed, blanks dropped.
QStringList ListaObligatorios(const QString& campos);

// Whole-name presence, ignoring case.
bool ContieneNombre(const QStringList& lista, const QString& nombre);

} // namespace datagrid::filtros
