#pragma once
// What the code search knows of the suite's lookup tables, and the SQL it writes for them.
// No widget and no connection here: the control feeds these with what it reads.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace codesearch {

// Columns, filter and row source of the table being searched. They stay from one preparation
// to the next unless a catalogue row sets them again.
struct Catalogo {
    QString Tabla;
    QString CampoDescripcion;
    QString CampoCodigo;
    QString FiltroAdicional;

    // First pass on the name as the host spelled it. False when no row matched (the columns
    // are then left as they were). `esFecha` is set for the calendar table.
    bool primeraPasada(const QString& nombre, const QString& cuenta, bool* esFecha = nullptr);
    // Second pass on `Tabla`: filters. True when a row matched. `pideVendedor` is set for the
    // client and supplier views, whose filter the vendor restriction may extend.
    bool segundaPasada(const QString& nombre, bool* pideVendedor = nullptr);
    // The client and supplier filter with the user's vendor (empty: without it).
    void aplicaVendedor(const QString& idVendedor);

    // The row source is one of ours (a checked name or the telephone source).
    bool origenSeguro() const;
    bool esArticulo() const;
};

// The telephone row source of the client-telephone search, with the account quoted.
QString origenTelefonos(const QString& cuenta);

// The search query for `buscar` (blanks match anything); empty when nothing is to be searched.
QString consultaBusqueda(const Catalogo& c, const QString& buscar, const QString& idLista);
// The user row read for the vendor restriction.
QString consultaVendedor(const QString& usuario);

// A numeric code right-aligned in `largo` blanks (its leftmost characters when longer),
// any other text trimmed; `largo` 0 takes the code's own length.
QString FmtLeerCodigo(const QString& codigo, int largo = 0);

// Quick add.
struct PermisoAlta {
    QString tarea;
    int anchoCodigo = 4;
};
// The task that allows the quick add in `tabla`; nullopt for a table without quick add.
std::optional<PermisoAlta> permisoAlta(const QString& tabla);
QString consultaTarea(const QString& tarea, const QString& usuario);
QString consultaDuplicado(const Catalogo& c, const QString& descripcion);
// Every code of the table, to find the highest numeric one.
QString consultaCodigos(const Catalogo& c);
// One more than the highest code that is a number (1 when there is none), right-aligned in
// `ancho` blanks; a longer number is written whole.
QString siguienteCodigo(const QStringList& codigos, int ancho);
// The description as it is stored: 50 characters, commas taken out.
QString descripcionAlmacenada(const QString& texto);
// Today's date goes in as an unambiguous literal.
QString insertAlta(const Catalogo& c, const QString& codigo, const QString& descripcion,
                   const QString& cuenta, const QDate& hoy);
bool esMotivo(const QString& tabla);
QString consultaPlantilla(const QString& tabla);
// The template columns of the reason's accounting table, in order (after code and VAT condition).
QStringList columnasPlantilla(const QString& tabla);
// Eight rows, one per VAT condition, with the template values.
QStringList insertsPlantilla(const QString& tabla, const QString& codigo, const QStringList& valores);
// The table as the quick-add question names it.
QString nombreTablaPregunta(const QString& tabla);

// Calendar.
QString NombreMes(int mes);
int Nromes(const QString& nombre);
int CantidadDeDiasDelmes(int mes, int anio);
// Buttons before day 1 (Sunday first).
int desplazamientoMes(int mes, int anio);
bool esFinDeSemana(int dia, int mes, int anio);
// The date handed back: dd/mm/yyyy.
QString textoFecha(int dia, int mes, const QString& anio);
// A date as a masked date box holds it (dd/mm/yyyy): a date typed day first (platform::FechaTecleada)
// with its four-digit year, "17/1/2027" becomes "17/01/2027"; any other text, an impossible day or
// month or a two-digit year included, is given back as it is.
QString fechaEnMascara(const QString& texto);

} // namespace codesearch
