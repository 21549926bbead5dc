/*
 * Checks cheque numbers against the books in V_TA_CTRL_CHEQUERAS, looks for cheques already issued
 * or held, and converts between bank codes and ledger accounts. Numbers typed by the clerk are
 * compared as digit texts through LeeNumeroCheque, so leading zeros do not matter and length is no
 * limit. ExisteChequeEmitido builds on that: the query narrows by series and MismoCheque decides.
 * The functions keep no state between calls and close the recordsets they open, except
 * BuscaChequeEnCartera, which hands its own to the caller.
 */
#include "payment/accounts/chequeras.h"

#include "payment/accounts/plan_cuentas.h"

#include "core/config_store.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace ast {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString texto(const db::Recordset& rs, const char* campo) {
    return gFunciones().CampoATexto(rs[QString::fromLatin1(campo)].Value());
}

// Bank codes are brought to width 4 before they are compared with the IdBanco column, so a code
// typed short can still match.
QString bancoFijo(const QString& banco) {
    return gFunciones().FormatoCodigo(banco.trimmed(), 4);
}

QString lineaChequera(const QString& serie, const db::Recordset& rs) {
    return QStringLiteral("Serie: ") + serie + QStringLiteral(" Desde: ") + texto(rs, "Numero_Desde") +
           QStringLiteral(" Hasta: ") + texto(rs, "Numero_Hasta");
}

bool tieneFilas(const QString& sql) {
    db::Recordset rs;
    gDB().AbrirRecordset(sql, rs);
    const bool hay = !rs.Eof();
    gDB().CierraRecordset(rs);
    return hay;
}

// A book matches through either of its accounts, current or deferred. Both texts select the same
// rows; they differ in the lock hint.
QString sqlChequerasDeCuenta(const QString& cuenta, bool conNolock) {
    if (conNolock)
        return QStringLiteral("Select * from V_TA_CTRL_CHEQUERAS  with(nolock)  Where CuentaBanco  = ") +
               db::sqlLiteral(cuenta) + QStringLiteral(" or CuentaBancoDiferido  = ") +
               db::sqlLiteral(cuenta) + QStringLiteral(" ");
    return QStringLiteral("Select * from V_TA_CTRL_CHEQUERAS Where CuentaBanco = ") + db::sqlLiteral(cuenta) +
           QStringLiteral(" or CuentaBancoDiferido =  ") + db::sqlLiteral(cuenta);
}

} // namespace

// True when one of the series' ranges holds the number, both ends included: with books 1 to 100
// and 500 to 600, 100 passes and 300 does not. mostrarMensaje silences only the message about
// ranges; a bank without books of that series is reported either way.
bool ValidaNumeroChequera(const QString& banco, const QString& serie, double numero, bool mostrarMensaje) {
    const QString b = bancoFijo(banco);
    const QString base = QStringLiteral("SELECT * FROM V_TA_CTRL_CHEQUERAS  with(nolock)  Where IDBANCO = ") +
                         db::sqlLiteral(b);
    db::Recordset rs;
    gDB().AbrirRecordset(base + QStringLiteral(" and SERIE = ") + db::sqlLiteral(serie.trimmed()), rs);
    if (rs.Eof()) {
        gDB().CierraRecordset(rs);
        // The first query found nothing for the series, so the bank's books are read again without
        // it, to tell the clerk which ones exist.
        gDB().AbrirRecordset(base, rs);
        QString mensaje;
        if (rs.Eof()) {
            mensaje = QStringLiteral("No hay Chequeras Habilitadas ");
        } else {
            QString lineas;
            // Each book goes in front of those read before it.
            for (; !rs.Eof(); rs.MoveNext())
                lineas = lineaChequera(texto(rs, "Serie"), rs) + kCrLf + lineas;
            mensaje = QStringLiteral("Chequeras Habilitadas:") + kCrLf + lineas;
        }
        gDB().CierraRecordset(rs);
        platform::MsgBox(mensaje, platform::mb::Information, QStringLiteral("Atencion!"));
        return false;
    }
    QStringList rangos;
    for (; !rs.Eof(); rs.MoveNext()) {
        const double desde = rs[QStringLiteral("Numero_Desde")].toDouble();
        const double hasta = rs[QStringLiteral("Numero_Hasta")].toDouble();
        if (desde <= numero && numero <= hasta) {
            gDB().CierraRecordset(rs);
            return true;
        }
        rangos << lineaChequera(serie, rs);
    }
    gDB().CierraRecordset(rs);
    // Every book of the series is listed, so the clerk sees all the ranges it may use.
    if (mostrarMensaje)
        platform::MsgBox(QStringLiteral("Rangos Habilitados: ") + kCrLf + rangos.join(kCrLf),
                         platform::mb::Information, QStringLiteral("Atencion!"));
    return false;
}

std::optional<QString> LeeNumeroCheque(const QString& texto) {
    const QString t = texto.trimmed();
    // Signs, separators and inner spaces give nullopt, as does an empty text. The test is on 0 to
    // 9 themselves, so digits of other scripts are refused too.
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // Leading zeros apart, the digits themselves: no number is too long to compare.
    qsizetype i = 0;
    // Stops before the last digit, so "000" gives "0" and not an empty text; "00123" gives "123".
    while (i + 1 < t.size() && t[i] == u'0')
        ++i;
    return t.mid(i);
}

QString MensajeNumeroCheque() {
    return QStringLiteral("Numero de Cheque: Se admiten solo digitos (sin signo, puntos, comas ni espacios)");
}

std::optional<int16_t> LeeClearing(const QString& texto) {
    if (texto.trimmed().isEmpty()) return int16_t(0);
    const std::optional<QString> digitos = LeeNumeroCheque(texto);
    // Leading zeros are already gone, so "0000012" passes as 12. Five digits at most keep toInt
    // from overflowing; the next test then refuses 32768 to 99999.
    if (!digitos || digitos->size() > 5) return std::nullopt;
    const int valor = digitos->toInt();
    if (valor > std::numeric_limits<int16_t>::max()) return std::nullopt;
    return int16_t(valor);
}

QString MensajeClearing() {
    return QStringLiteral("Campo Clearing: se admite un número entero de 0 a 32767, solo dígitos (sin signo, "
                          "puntos, comas ni espacios)");
}

QString CuentaOrigenRecibido(const QString& serie, const QString& origen) {
    return serie.trimmed() + QLatin1Char('-') + origen.trimmed();
}

// An empty result means the text fits. The dash counts: a series of 1 and an account of 13 make
// exactly 15, and one character more is refused.
QString RechazoCuentaOrigen(const QString& serie, const QString& origen) {
    constexpr int kLargo = 15; // CuentaOrigen varchar(15)
    const QString texto = CuentaOrigenRecibido(serie, origen);
    if (texto.size() <= kLargo) return {};
    return QStringLiteral("Cheque en cartera: la serie y la cuenta de origen (") + texto +
           QStringLiteral(") admiten hasta ") + QString::number(kLargo) +
           QStringLiteral(" caracteres y no pueden grabarse.");
}

bool MismoNumeroCheque(const QString& a, const QString& b) {
    const std::optional<QString> x = LeeNumeroCheque(a), y = LeeNumeroCheque(b);
    // When either side is not all digits both are compared as text, where zeros do count: "0012"
    // equals "12", but "012A" differs from "12A".
    if (!x || !y) return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    return *x == *y;
}

bool MismoCheque(const QString& a, const QString& b) {
    const QString x = a.trimmed(), y = b.trimmed();
    // The last dash separates the number, so a series may hold dashes itself. "A-0012" and "a-12"
    // are the same cheque; if either text has no dash, the whole texts are compared.
    const qsizetype i = x.lastIndexOf(u'-'), j = y.lastIndexOf(u'-');
    if (i < 0 || j < 0) return x.compare(y, Qt::CaseInsensitive) == 0;
    return x.left(i).trimmed().compare(y.left(j).trimmed(), Qt::CaseInsensitive) == 0 &&
           MismoNumeroCheque(x.mid(i + 1), y.mid(j + 1));
}

bool ExisteChequeEmitido(const QString& cuenta, const QString& identificador, QString* emitidoEn) {
    // One number of one book is issued once, whichever of the book's accounts the entry credited
    // (a cheque is booked to its means account, current or deferred alike): the cheque is looked
    // for on the account asked, on both accounts of every book that names it, and under the
    // bank of those books.
    const QString c = db::sqlLiteral(cuenta.trimmed());
    const QString libros = QStringLiteral(" FROM V_TA_CTRL_CHEQUERAS with(nolock) Where CuentaBanco = ") + c +
                           QStringLiteral(" or CuentaBancoDiferido = ") + c;
    const QString id = identificador.trimmed();
    const qsizetype guion = id.lastIndexOf(u'-');
    // The cheques of the series, whatever zeros their numbers were typed with; the number is
    // compared here by its value.
    QString serie;
    // Characters that LIKE reads as wildcards go in brackets so they match themselves: series A_1
    // becomes "A[_]1-%". The dash stays in the pattern, which keeps series A from matching AB.
    for (QChar ch : guion < 0 ? id : id.left(guion + 1))
        serie += (ch == u'%' || ch == u'_' || ch == u'[') ? QStringLiteral("[") + ch + u']' : QString(ch);
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT NroComprobanteBancario, TC, Sucursal, Numero, Letra FROM "
                                        "V_ChequesFirmados  with(nolock)  Where NroComprobanteBancario LIKE ") +
                             db::sqlLiteral(guion < 0 ? serie : serie + u'%') + QStringLiteral(" and (CUENTA = ") +
                             c + QStringLiteral(" or CUENTA IN (SELECT CuentaBanco") + libros +
                             QStringLiteral(") or CUENTA IN (SELECT CuentaBancoDiferido") + libros +
                             QStringLiteral(") or LTRIM(IdBanco) IN (SELECT LTRIM(IdBanco)") + libros +
                             QStringLiteral("))"),
                         rs);
    bool hay = false;
    for (; !hay && !rs.Eof(); rs.MoveNext()) {
        // emitidoEn is filled while the recordset is still on the matching row, and is left
        // untouched when no cheque is found.
        hay = MismoCheque(texto(rs, "NroComprobanteBancario"), id);
        if (hay && emitidoEn)
            *emitidoEn = texto(rs, "TC").trimmed() + u' ' + texto(rs, "Sucursal").trimmed() + u'-' +
                         texto(rs, "Numero").trimmed() + u' ' + texto(rs, "Letra").trimmed();
    }
    gDB().CierraRecordset(rs);
    return hay;
}

// The recordset stays open whatever the result, so closing it is up to the caller. On true it
// stands on the chosen row.
bool BuscaChequeEnCartera(const QString& banco, const QString& identificador, db::Recordset& rs,
                          platform::Currency importe) {
    gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_ChequesEnCartera Where IdBanco = ") +
                             db::sqlLiteral(bancoFijo(banco)) +
                             QStringLiteral(" and NroComprobanteBancario = ") +
                             db::sqlLiteral(identificador.trimmed()),
                         rs);
    if (rs.Eof()) return false;
    // The amount only chooses among several cheques with the same number. If none has it, the
    // first row is taken and the result is still true.
    if (importe > platform::Currency() && rs.RecordCount() > 1) {
        while (!rs.Eof() && rs[QStringLiteral("Importe")].toCurrency() != importe)
            rs.MoveNext();
        if (rs.Eof()) rs.MoveFirst();
    }
    return true;
}

// Pads with zeros to the given width: "7" with 4 digits gives "0007", and an empty code gives
// "0000". A code that is longer or not all digits goes through the zero mask of Format instead.
QString RellenaCodigoBanco(const QString& codigo, int digitos) {
    const QString t = codigo.trimmed();
    const int n = std::max(digitos, 0);
    const bool soloDigitos = std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (soloDigitos && t.size() <= n) return platform::Right(QString(n, u'0') + t, n);
    return platform::Format(codigo, QString(n, u'0'));
}

QString ObtieneBancoDeCuenta(const QString& cuenta, const QString& /*auxiliar1*/,
                             const QString& /*auxiliar2*/) {
    // The width of a bank's code in the account is that of the lowest level under the configured
    // title. An account shorter than that is returned as it came.
    const int n = DigitosNivelInferior(ModGlobal::Cfg(QStringLiteral("TituloBancos")));
    if (cuenta.trimmed().size() < n) return cuenta;
    QString c = platform::Right(cuenta, n);
    // One character is always left, so "007" becomes "7" and "000" becomes "0".
    while (c.size() > 1 && c.startsWith(u'0'))
        c.remove(0, 1);
    db::Recordset rs;
    gDB().AbrirRecordset(sqlChequerasDeCuenta(cuenta, false), rs);
    // A cheque book that names the account knows its bank, so its code replaces the one cut from
    // the account's digits.
    if (!rs.Eof()) c = texto(rs, "IdBanco");
    gDB().CierraRecordset(rs);
    return c;
}

QString ObtieneCuentaBancoCheque(const QString& codigo, bool diferido, bool esCuenta) {
    QString titulo = ModGlobal::Cfg(QStringLiteral("TituloBancos"));
    // A code longer than the title is taken for a full account, which must belong to a book or the
    // result is empty. The comparison uses the current-account title even for a deferred cheque,
    // since titulo changes only afterwards.
    if (esCuenta || codigo.trimmed().size() > titulo.trimmed().size())
        return tieneFilas(sqlChequerasDeCuenta(codigo, true)) ? codigo : QString();
    if (diferido) titulo = ModGlobal::Cfg(QStringLiteral("TITULOBANCOSDIFERIDO"));
    const QString relleno = RellenaCodigoBanco(codigo, DigitosNivelInferior(titulo));
    db::Recordset rs;
    gDB().AbrirRecordset(
        QStringLiteral("Select * from V_TA_CTRL_CHEQUERAS  with(nolock)  Where IdBanco  = ") +
            db::sqlLiteral(bancoFijo(codigo)),
        rs);
    // Without a book for the bank the account is composed: the title followed by the padded code,
    // so bank 7 with three digits ends in "007".
    const QString cuenta =
        rs.Eof() ? titulo + relleno : texto(rs, diferido ? "CuentaBancoDiferido" : "CuentaBanco");
    gDB().CierraRecordset(rs);
    return cuenta;
}

} // namespace ast
