#pragma once
// Print data of payment orders and receipts: the workstation's rows of AUX_MV_CPTE (paid
// vouchers beside the means of payment, credits, blank rows, copies) and the report formulas of
// the printout's totals. No widgets; errors go to the central error question.
#include "db/engine/recordset.h"
#include "payment/accounts/cuentas_medios.h"
#include "platform/currency.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace IMP_Recibos {

// Writes the printout of the voucher TC Sucursal+Numero+Letra under ModGlobal::gPuestoTrabajo
// and sets Formulas[1..12]. Cuenta: the party account (may be empty). Copias: copies the table
// holds (1 adds none); LineasMinimas: minimum rows, -1 none.
void GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal, const QString& Numero,
                                       const QString& Letra, const QString& Cuenta, QStringList& Formulas,
                                       int32_t Copias, int32_t LineasMinimas);

// The account when MA_CUENTAS holds it with that withholding code, else "".
QString CuentaRetencionIVA(const QString& cuenta);       // "RI"
QString CuentaRetencionGanancias(const QString& cuenta); // "RG"
QString CuentaRetencionIIBB(const QString& cuenta);      // "RB"
QString CuentaRetencionOtra(const QString& cuenta);      // "RO"

} // namespace IMP_Recibos

namespace ast {

// The discount account: TA_CUENTASIVA.CB_DESCUENTO (receipts) or PG_DESCUENTO (payments),
// trimmed; when blank or without a row, the key CuentaDesCuentosOtorgados / ...Obtenidos as
// stored (one blank when missing). Errors go to the database object's question.
void CuentaIVADF(QString& CuentaDescuento, bool EsRecibo);

} // namespace ast

namespace printing {

// One call's working state; the sections of the printout are its members.
class AuxiliarRecibo {
public:
    struct Pedido {
        QString tc, sucursal, numero, letra, cuenta;
        int32_t copias = 1;
        int32_t lineasMinimas = -1;
    };
    explicit AuxiliarRecibo(Pedido pedido);

    // True when every section ran; false when the operator left at an error question (the rows
    // written so far stay, the formula list is as it was then).
    bool genera(QStringList& formulas);

    // Every statement this routine sends itself, in order (measurements).
    static void EstableceRegistroSentencias(std::function<void(const QString&)> registro);

private:
    // A row of the printout: COLUMNA1..COLUMNA13, unset ones stay Null.
    struct Fila {
        std::array<std::optional<QString>, 14> col;
        std::optional<QString>& operator[](int n) { return col[size_t(n)]; }
    };
    // An account of MA_CUENTAS as the kind tests read it.
    struct Cuenta {
        bool hallada = false;
        QString descripcion, medio, tipoVista;
    };

    // Sections.
    void recorrido();
    void columnasAplicacion(Fila& fila);
    void bloqueLinea(Fila& fila);
    void filaEfectivo(Fila& fila, const QString& descripcion);
    void filaCheque(Fila& fila, const QString& descripcion);
    // The bank column ("code-name") of a line that carries a bank.
    void filaBanco(Fila& fila);
    void filaTarjeta(Fila& fila, const QString& descripcion);
    void creditos();
    void filasEnBlanco();
    void copias();
    void retencionesCabecera();
    void formulasReporte(QStringList& formulas);

    // Helpers.
    void paso(const std::function<void()>& sentencia);
    // The values go beside the statement ("?" markers): a value never changes it.
    db::Recordset consulta(const QString& sql, const db::Parametros& valores = {});
    db::Recordset abre(const QString& sql, const db::Parametros& valores = {});
    void ejecuta(const QString& sql, const db::Parametros& valores = {});
    void grabaFila(const Fila& fila);
    Cuenta buscaCuenta(const QString& codigo);
    // The account is held with that withholding code: the answer of the code's
    // IMP_Recibos::CuentaRetencion... member, asked once per account.
    // `respuesta`: the account's remembered answer for this kind (0 not asked yet, 1 yes, 2 no).
    static bool esCuentaRetencion(char& respuesta, const QString& cuenta, QString (*busca)(const QString&));
    // ModMediosDePago::EsCuentaTarjeta, asked once per account.
    bool esTarjeta(const QString& cuenta);
    bool esDeCompras(const QString& tipo);
    // " AND CUENTA = ? " when the printout is one account's, with its value added to `valores`.
    QString filtroCuenta(db::Parametros& valores) const;
    bool esOrden() const;
    platform::Currency importeSigno(const platform::Currency& importe, const QString& debeHaber) const;

    Pedido m_p;
    QString m_tc;      // TC fitted to the stored form of type codes
    QString m_id;      // Sucursal + Numero + Letra
    QString m_usuario; // the workstation identity
    bool m_esRecibo = false;
    bool m_incluirCuitLibrador = false;
    QString m_cuentaDescuento;
    QString m_concepto;
    long m_cantAplicaciones = 0, m_cantLineas = 0;
    bool m_aplicacionesMandan = true;
    db::Recordset m_aplicaciones, m_lineas, m_aux;
    // What one printout asks again and again (the same type of every paid invoice, the same cash
    // account on every line) is read once: the routine writes none of it.
    QHash<QString, bool> m_deCompras, m_tarjetas;
    QHash<QString, QString> m_bancos; // a bank's description by its code, looked up once per printout
    // Per account, each withholding kind's answer: 0 not asked yet, 1 it is, 2 it is not.
    QHash<QString, std::array<char, 4>> m_retenciones;
    QHash<QString, Cuenta> m_cuentas;
    // m_totalCpte, m_aplicado and m_saldo add the printed rows, so the columns add up on paper;
    // m_aplicadoExacto adds what was applied as stored.
    platform::Currency m_totalCpte, m_aplicado, m_saldo, m_mediosPago, m_retGanancias, m_retIVA, m_retOtras,
        m_retIIBB, m_retSUSS, m_descuentos, m_aplicadoExacto;
};

} // namespace printing
