/*
 * Gathers the addresses from ma_contactos, one ";" after each, and turns to the account's row in
 * ma_cuentasadic only when no contact gave one. The voucher's type decides nothing but the flag
 * column to filter by.
 */
#include "printing/correos_comprobante.h"

#include "db/dbdll.h"
#include "ext/ext_funciones.h"

namespace ModGlobal {

QString ObtieneEmailsComprobante(const QString& tipo, const QString& cuenta) {
    auto& f = gFunciones();
    // Each kind reads the contacts flagged for it: work orders and purchase orders have flags of
    // their own, every other voucher goes to the payments-and-receipts contacts.
    const QString t = tipo.trimmed();
    QString marca = QStringLiteral("mailPGCB");
    if (t.compare(QStringLiteral("OT"), Qt::CaseInsensitive) == 0)
        marca = QStringLiteral("MAILOT");
    else if (t.compare(QStringLiteral("OC"), Qt::CaseInsensitive) == 0)
        marca = QStringLiteral("MAILOC");

    QString lista;
    db::Recordset rs;
    // The flag is a column name, so it is joined into the text; it can only be one of the literals
    // above, while the account goes through SQLValue.
    gDB().AbrirRecordset(QStringLiteral("Select * from ma_contactos where ") + marca +
                             QStringLiteral(" = 1 and CuentaRel = ") +
                             gDB().SQLValue(cuenta, QStringLiteral("'")).toString() +
                             QStringLiteral(" and email <> ''"),
                         rs);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString email = f.CampoATexto(rs[QStringLiteral("EMail")].Value());
        if (!email.trimmed().isEmpty()) lista += email + u';';
    }
    gDB().CierraRecordset(rs);

    if (lista.trimmed().isEmpty())
        lista =
            f.CampoATexto(gDB().DatosTabla(QStringLiteral("ma_cuentasadic"), cuenta, QStringLiteral("mail"),
                                           QStringLiteral("Codigo"), 8, QString(), false, false));
    const QString recortada = lista.trimmed();
    // Contacts "uno;dos;" come back as "uno;dos". The account's own address, when it has no final
    // ";", is returned below as read, outer blanks included.
    if (!recortada.isEmpty() && recortada.endsWith(u';')) return recortada.left(recortada.size() - 1);
    return lista;
}

} // namespace ModGlobal
