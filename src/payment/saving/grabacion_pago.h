#pragma once
// One save of the payment order: the working state of the attempt and its steps. Everything
// here starts empty with each attempt, so a retry after a duplicate number applies the same
// amounts as the first one.
#include "platform/currency.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include "db/engine/parametros.h"
#include "db/statements.h"
#include "payment/saving/grabacion.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class FormularioPago;
struct EstadoPago;

namespace pago {

struct LineaAsiento {
    QString Cuenta;
    QString DebeHaber;
    platform::Currency Importe;
    QString Moneda;
    platform::Currency Cotizacion;
    QString IdBanco;
    QString NroComprobanteBancario;
    int16_t Clearing = 0;
    bool ChPropio = false;
    // Empty when the cheque's due date was no valid date: no Vencimiento is written.
    std::optional<QDate> Vencimiento;
    QString CuentaOrigen;
    QString Tj_Observaciones;

    // A line starts with none of a bank means' data: nothing an earlier line left is written on it.
    void sinDatosBancarios() {
        IdBanco.clear();
        NroComprobanteBancario.clear();
        Clearing = 0;
        ChPropio = false;
        Vencimiento.reset();
        CuentaOrigen.clear();
        Tj_Observaciones.clear();
    }
    bool conBanco() const { return !IdBanco.trimmed().isEmpty(); }
    // A series or number to keep: "-" alone is a cheque's empty pair.
    bool conNumero() const {
        const QString n = NroComprobanteBancario.trimmed();
        return !n.isEmpty() && n != QLatin1String("-");
    }
};

struct DatosAsiento {
    QString Fecha;
    QString TC;
    QString Periodo;
    QString Tipo_Reg;
    int32_t NumeroAsiento = 0;
    QString CuentaProveedor;
    QString CondIvaProveedor;
    int Secuencia = 0;
    bool CabeceraEscrita = false;
    platform::Currency TotalDebe, TotalHaber;
};

// What a means code is, as the save reads it from the accounts.
struct ClaseMedio {
    bool efectivo = false, dc = false, cheque = false;
    bool chPropio = false;
    QString propia; // the own bank account of a cheque
    QString cuenta; // the account whose optional code it is
};

// The header's values every line of the save repeats, read once when the statements are built.
struct CabeceraFija {
    QString cuenta, sucursal, numero, letra, concepto, nombre; // trimmed
    QDateTime fecha;                                           // the entry's date, at midnight
    int mes = 0;                                               // of the entry's date
};

// An INSERT of the save's list built from its values: a "?" for each value, or a literal that
// stays in the text as the statement always wrote it; each value is written in by the one
// literal rule of the layer (db::componeSentencia).
struct InsertConValores {
    QString columnas, marcas;
    db::Parametros valores;
    void valor(const char* columna, db::Valor v);
    void literal(const char* columna, const QString& texto);
    // A text value; the word NULL in any case is the bare word Null, as the header writes it.
    void textoONulo(const char* columna, const QString& texto);
};

// Thrown to leave the save once its end was handled (rollback, flags, message).
struct SalidaGrabacion {};

class GrabacionPago {
public:
    explicit GrabacionPago(FormularioPago& f);
    ~GrabacionPago();
    void ActualizarDatos();

    // Values of the attempt, read by tests.
    const DatosAsiento& datosAsiento() const { return m_asiento; }
    const QStringList& sentencias() const { return m_sentencias; }

private:
    enum class Fase { Verificando, Abierta, Grabada };

    // ---- sequence and transaction ----
    void preparacion();
    void controlesLiquidacion();
    // The withholding boxes as the clerk saw them, and the notice when the save computed others.
    std::array<QString, 4> retencionesEnPantalla();
    void avisaRetencionesRecalculadas(const std::array<QString, 4>& vistas);
    void abreTransaccion();
    // The numbered transaction opened with the window alive while another station holds the lock.
    AperturaTransaccion abreNumerada(long& numero, QString& descripcion, QString& sql);
    // The voucher number drawn again under the numbering lock when the one shown was taken.
    void numeroBajoBloqueo();
    bool numeroTomado(const QString& id);
    void numerosCertificado();
    // Credits, own cheque numbers and portfolio cheques read again under the lock: one another
    // station took meanwhile ends the save before anything is written.
    void verificaExistencias();
    void registroAuditoria();
    void ejecutaLote();
    void avanzaTalonario();
    void confirma();
    // The order as the pending cost-centre list names it ("PG 0001-00000125 A").
    QString ordenCentros() const;
    // Before the transaction: the order noted as pending under the number shown; a signal or a
    // close asked for while the list is waited for ends the save there, nothing written.
    void anotaAntes();
    // Before the commit: the note made to follow the number drawn and whether the order has
    // cost-centre accounts, only when the list is free at that instant.
    void notaCentrosCosto();
    // After the commit: what could not be done inside it, waiting for the list; an order with
    // cost-centre accounts that could not be noted says so.
    void ajustaNota();
    void avisaSinNota();
    void centrosCosto();
    // One step under the routine's error question; Retry repeats it; Ignore goes on only while
    // no transaction is open (inside it Ignore rolls back as Abort does).
    void paso(const std::function<void()>& sentencia);
    // Runs one statement at once on the main connection; an error ends the save.
    void ejecuta(const QString& sql);
    // The same with the values of the text's "?" markers beside it.
    void ejecuta(const QString& sql, const db::Parametros& valores);
    // Ends the save: rollback when open, then the message (none when empty).
    [[noreturn]] void falla(const QString& mensaje, int icono, const QString& titulo);
    // Ends the save after a database error of `sql`.
    [[noreturn]] void fallaBase(const QString& sql, long numero, const QString& descripcion, bool mostrar);
    void deshace();
    // While the transaction is open every error question is watched: an answer that goes on
    // past a failed statement (Ignore, or Abort of a routine that returns) rolls the save back.
    void vigilaPreguntas(bool activa);
    // The first error of the main connection (cleared); false when none.
    bool errorConexion(long& numero, QString& descripcion);

    // ---- entry (statement building) ----
    void verificacionesAsiento();
    void construyeSentencias();
    void lineaProveedor();
    void lineasMedios();
    // The means line `fila`'s texts as its entry line writes them, each within its column; the save
    // ends with a message when one is not.
    void textosCaben(int fila);
    void lineasRetenciones();
    void pasadaComprobantes();
    void cierreLiquidacion();
    void lineaAsiento();
    QString cuentaDelCodigo(const QString& codigo);
    // What a means code is, read once per save.
    const ClaseMedio& claseMedio(const QString& codigo);

    // Appends the INSERT to the save's list, its values written in as SQL Server is sent them.
    void agregaInsert(const QString& tabla, InsertConValores& insert);

    // ---- header ----
    void cabecera();

    // ---- applications ----
    void escribeAplicacion(const QString& tc, const QString& suc, const QString& nro, const QString& let,
                           const QString& tco, const QString& sucO, const QString& nroO, const QString& letO,
                           platform::Currency importe);
    // The open balance of a voucher the order pays (a documents line).
    platform::Currency saldoAPagar(const QString& tc, const QString& suc, const QString& nro,
                                   const QString& let);
    void aplicaComprobante(int fila, const QString& tc, const QString& suc, const QString& nro,
                           const QString& let, platform::Currency& importe);
    void aplicaCredito(int filaMedio, const QString& tc, const QString& suc, const QString& nro,
                       const QString& let, platform::Currency importe);
    void aplicacionesPosteriores();
    void abreTransaccionPosterior();

    // ---- after the save ----
    void imprimeYEnvia();

    // ---- helpers ----
    QString campo(const char* dataField);
    // A totals box's amount: the paid total, the credits and the debits to the ten-thousandth as
    // summed, the other boxes as they show.
    platform::Currency total(int cual);
    // P, the paid total, to the ten-thousandth; CCur of the box when it was written otherwise.
    platform::Currency pagado();
    // Two amount readers that differ on a lone point: aImporte reads as the clerk types
    // (platform::LeeImporte: "1.5" is one and a half, a text that is no amount is 0); aMoneda
    // reads as the old runtime's CCur ("." always groups thousands, so "1.5" is fifteen, and a text
    // that is no amount raises the error the save's step handler reports). The save's grid cells
    // hold amounts the program wrote in the regional form, on which both agree; aMoneda stays
    // where a bad cell must stop the save rather than count as 0.
    platform::Currency aImporte(const QString& texto);
    platform::Currency aMoneda(const QString& texto);
    QDateTime fechaCampo(const char* dataField);

    FormularioPago& m_f;
    EstadoPago& m_e;
    Fase m_fase = Fase::Verificando;

    QString m_id;
    // The form's own type (proforma, order or payment), before its number series is applied.
    QString m_tipoFormulario;
    QString m_letra;
    DatosAsiento m_asiento;
    CabeceraFija m_fija;
    LineaAsiento m_linea;
    std::array<int64_t, 4> m_certificados{}; // Ganancias, IVA, IIBB, SUSS
    QStringList m_sentencias;
    QString m_advertencias;
    QString m_cuentaIVA, m_cuentaIIBB, m_cuentaGan, m_cuentaDesc, m_cuentaSUSS;
    platform::Currency m_pagado; // P, the paid total
    // Means beyond the debits by less than one shown unit, taken off the peso cash line
    // `m_filaSobrante` (and off P): no advance is made of it.
    platform::Currency m_sobrante;
    int m_filaSobrante = 0;
    // Credited so far per documents line (column 8 of the grid keeps the same amounts).
    platform::Currency m_creditosAplicados;
    int m_filaInicioCredito = 0;
    // Each voucher type's side, read once per save for the balances read again.
    QHash<QString, QString> m_ladosTipo;
    QHash<QString, ClaseMedio> m_clasesMedio;
    QString m_lote;
    // The step that failed after the commit, for the message that the voucher stays saved.
    QString m_descripcionPosterior;
    // No book holds the voucher type: told after the commit.
    bool m_libroFaltante = false;
    // This save's note on the pending list, written before the transaction.
    NotaGrabacion m_nota;
    // The order has cost-centre accounts; noted as pending before the commit.
    bool m_hayCentros = false;
    bool m_notadaCentros = false;
    QString m_motivoSinNota; // why the list could not be had, told after the commit
    // The settlement's own transaction is open.
    bool m_transaccionPosterior = false;
    std::shared_ptr<platform::DialogService> m_dialogosPrevios;
    bool m_preguntaRespondida = false;
    // A step of the save ended on the clerk's answer to its error question (Anular, or Omitir
    // inside the transaction).
    bool m_errorRespondido = false;
};

// What the clerk is told when the save ended on an answer to an error question.
QString MensajeNadaGrabado();

// A number as the statement builder writes it: point as decimal separator, no trailing zeros.
QString numeroSql(platform::Currency importe);

} // namespace pago
