#pragma once
// Cost-centre distribution of the entry lines of a saved payment: ClsCCosto finds the lines on
// cost-centre accounts, runs the confirmation dialog (confirma_ccosto.h) for each and returns the
// MV_ASIENTOSCCOSTO statements. No widgets here.
#include "platform/currency.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ccosto {

// One "INSERT INTO t (cols) VALUES (vals)" read back: names as written, values as SQL literals.
struct SentenciaInsert {
    QString tabla; // without brackets
    QStringList columnas;
    QStringList valores;
    // The literal of a column (names compared ignoring case and brackets); nullopt when missing.
    std::optional<QString> literal(const QString& columna) const;
    // The value of a column: a quoted text without its quotes ('' is one apostrophe), a bare
    // literal as written; "" when the column is missing.
    QString valor(const QString& columna) const;
    // The first value is a quoted text.
    bool primeroTexto() const;
};
// nullopt when the text is not an INSERT of that shape. Values are split at commas outside quotes.
std::optional<SentenciaInsert> LeeSentenciaInsert(const QString& sentencia);

// A bare SQL number ("1.125", "-3") as an amount; "" reads 0, anything else raises error 13.
platform::Currency NumeroSql(const QString& literal);

// Position (from 1) of a name among the items of a separated list; the last item is never
// compared, so a missing name gives the position of the last item; an empty list gives 0.
int PosicionEnLista(QString lista, const QString& nombre, const QString& separador);

// A value written bare into a statement: a whole number or one of the two placeholders, else
// error 13.
QString NumeroSeguro(const QString& valor);
// Month (1-12) of a date text (dd/mm/yyyy first, ISO too); error 13 when it is no date.
int MesOperativo(const QString& fecha);

inline const QString kPlaceholderAsiento = QStringLiteral("@@@@9999");
inline const QString kPlaceholderSecuencia = QStringLiteral("@@@@8888");

// The values of one MV_ASIENTOSCCOSTO row statement, as they go into the text.
struct FilaSentencia {
    QString periodo, numeroAsiento, debeHaber, tipoReg, moneda, fecha, cuenta, secuencia, ccosto;
    QString porcentaje, importe; // amount texts (regional), made SQL numbers
};
// "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,...,Importe) VALUES (...)"; texts through the literal
// function, numbers checked.
QString SentenciaCCosto(const FilaSentencia& f);

} // namespace ccosto

// Row counter of one distribution: 0 at the start of ClsCCosto::SCriptCCosto, -1 when rows are not
// counted; the dialog advances it per row written.
extern int gSecuenciaCCosto;

struct LineaCCosto {
    QString Cuenta;
    QString CCosto;
    platform::Currency Porcentaje;
    platform::Currency Importe;
    QString Periodo;
    QString NumeroAsiento;
    QString DebeHaber;
    QString TipoReg;
    QString Moneda;
    QString Fecha;
    QString TC;
    QString Sucursal;
    QString Numero;
    QString Letra;
    QString Secuencia;
};

class ClsCCosto {
public:
    // Element 0 exists and is never used; kept lines are 1..n.
    std::vector<LineaCCosto> LineasCCosto{1};

    // Keeps the MV_ASIENTOS lines of the list whose account is distributed.
    bool HayCuentasCC(const QStringList& ListaDeSentencias);
    // Runs the dialog over the kept lines: the statements, "" or "CANCELADO".
    QString SCriptCCosto(bool NumerarSecuencia, const QString& CCostoActual);
    // Statements of the lines that carry a centre and a percentage (no dialog).
    QString SCriptCCosto2();
    // Puts the entry number and gSecuenciaCCosto into the placeholders of the script.
    QString ActualizaHayCuentasCC2(QString& sTmp, const QString& Asiento);
    // One line from "cuenta|importe|D/H|moneda|fecha|tc|suc|numero|letra|".
    bool HayCuentasCC2(QString& LineaVariables, const void* Frm, const QString& CCostoActual);
    // The stored rows of an entry line, rebuilt for a new entry.
    QString LeeCCosto(const QString& Periodo, const QString& Mes, const QString& Asiento,
                      const QString& Cuenta, const QString& Secuencia, const QString& TipoReg,
                      const QString& TC, const QString& Suc, const QString& Nro, const QString& Letra,
                      const QString& NewNroAsiento, const QString& NewPeriodo, bool BuscaSinSecuencia);

    int cantidadLineas() const { return int(LineasCCosto.size()) - 1; }

private:
    void vaciaLista() { LineasCCosto.resize(1); }
    QString sentenciaLinea(const LineaCCosto& l, const QString& secuencia) const;
};

// The account is distributed: own rows in MA_CUENTASCCOSTO or a distribution table in CC_DIST.
bool EsCuentaCCosto(const QString& cuenta, bool sinTop);
