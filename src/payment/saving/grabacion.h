#pragma once
// Saving the payment order: header, balanced entry, applications, audit row and book advance in
// one transaction; then cost centres, the settlement of the payment's own balance, printing and
// sending. The closed bank-reconciliation check of a statement list. No widgets; the form is
// reached through its interface.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class FormularioPago;
namespace db {
class Connection;
}

namespace pago {

// Saves the order on the form. Results in the form's flags: mErrorValidacion when the save did
// not reach its end, mNumeracionDuplicada when the voucher number was taken (the caller
// renumbers and calls again). Once committed the order is never reported as a duplicate.
void ActualizarDatos(FormularioPago& f);

// The message the numbering lock gives when another station holds it.
QString MensajeOtraTerminal();

// How long a save waits for the numbering lock that another station holds before it is refused:
// the configuration key "SegundosEsperaNumeracion" (seconds), else the default below, measured so
// that eight stations saving at once on one embedded file are all served.
inline constexpr int kEsperaNumeracionSegundos = 30;
int EsperaNumeracionMs();

// Opens the save's transaction holding the numbering lock, so the numbers drawn inside it are
// this station's until it ends: on the embedded engine the transaction itself takes the write
// lock; on SQL Server a transaction-owned application lock follows BEGIN at once. On a failure
// `numero`/`descripcion` tell it (1222 when the lock was not granted) and `sql` the statement.
// While another station holds the embedded engine's lock, `mientrasEspera` runs between short
// tries (the window stays alive); when it gives false the wait ends as if its time were out.
enum class AperturaTransaccion { Abierta, FallaInicio, FallaBloqueo };
AperturaTransaccion AbreTransaccionNumerada(db::Connection& cnn, long& numero, QString& descripcion,
                                            QString& sql, const std::function<bool()>& mientrasEspera = {});

// While it lives the connection reads committed data, whatever level its lists read at: the save's
// reads under the numbering lock see only what other stations committed. On SQL Server; the level
// before is given back at its end.
class LecturaConfirmada {
public:
    explicit LecturaConfirmada(db::Connection& c);
    ~LecturaConfirmada();
    LecturaConfirmada(const LecturaConfirmada&) = delete;
    LecturaConfirmada& operator=(const LecturaConfirmada&) = delete;

private:
    db::Connection& m_c;
    int m_antes;
};

// An order whose cost-centre distribution is pending, kept in the data folder under the identity
// of its database (the embedded engine's file by its canonical path, a server's database by server
// and name): noted before its window opens, so that any end of the program meanwhile, a kill
// included, leaves it told at the next start of the program on that database, whatever spelling of
// the file that start was given. While the window of the program that noted it is under way,
// another program leaves the note alone.
void AnotaPendienteCentrosCosto(const QString& orden);
// Its rows committed, or the clerk declined them: this program's note goes.
void QuitaPendienteCentrosCosto(const QString& orden);
// The order ended without its distribution: told in the error log, and its note (made now when
// there was none) is the next start's to tell.
QString MensajeSinCentrosCosto(const QString& orden);
void AnotaSinCentrosCosto(const QString& orden);
// A line of the list that cannot be read (bytes nulos, not UTF-8, cut short, fields missing): it
// may be an order saved without its cost-centre rows, of any database.
struct LineaIlegible {
    int numero = 0;   // from 1
    QByteArray bytes; // as in the file, without its line end
    QString motivo;
};
QString MensajeLineaIlegible(const LineaIlegible& linea);
// The orders kept for this database whose window is no longer under way, and in `ilegibles` the
// lines that cannot be read; the list is left as it is.
QStringList LeeSinCentrosCosto(QList<LineaIlegible>* ilegibles = nullptr);
// Drops those orders of this database from the list, and those unreadable lines (noted in the
// error log), once the clerk accepted the notice that named them; the lines of other databases stay.
void QuitaSinCentrosCosto(const QStringList& ordenes, const QList<LineaIlegible>& ilegibles = {});
// A save's own note on the pending list. The list is held only while a line is written, changed
// or taken out, never across the transaction nor a wait for the database: the order is noted under
// the number shown before the transaction begins (the list waited for a few seconds at most);
// inside the transaction the note follows the number drawn under the lock and whether the order
// has cost-centre accounts only when the list is free at that instant; what is left is done after
// the transaction's end, waiting again.
class NotaGrabacion {
public:
    enum class Resultado { Anotada, SinLista, Interrumpida };
    // Before the transaction: Interrumpida when a signal or a close asked for ended the wait;
    // SinLista when it cannot be had (`motivo` says why: a link or special file under its name,
    // another program holding it past the bound).
    Resultado anota(const QString& orden);
    // The note made to name `orden`, or taken out when `orden` is empty: inside the transaction
    // without waiting (false when the list is not free at once), or after it, waiting (`aunAlCerrar`:
    // its bound runs even while the program is ending, for a committed order; false, with `motivo`,
    // when not done).
    bool cambiaSinEsperar(const QString& orden);
    bool cambia(const QString& orden, bool aunAlCerrar = false, bool sinEsperar = false);
    // The order the list holds for this save; empty when none.
    const QString& anotada() const { return m_anotada; }
    const QString& motivo() const { return m_motivo; }

private:
    void cambiaEn(int fd, const QString& orden);
    QString m_anotada;
    QString m_motivo;
};
// Tests: runs right after a save's commit, before anything else of the save.
std::function<void()>& TrasConfirmarGrabacion();

} // namespace pago

namespace ModConciliaciones {

// False (after its box) when an entry-line insert of the list falls inside a closed bank
// reconciliation of its account; an error that ends the check refuses too.
bool ValidaCuentasConc(const QStringList& sentencias);
// The same check for a caller that shows the refusal itself (after its rollback): the message
// goes to `mensaje` instead of a box.
bool ValidaCuentasConc(const QStringList& sentencias, QString* mensaje);

} // namespace ModConciliaciones
