/*
 * Generates the SQL for a small purchasing ledger: settings, cash boxes, accounts, voucher types,
 * retentions, vouchers with their entries, cheques and the cases that payment checks run into.
 * Each function returns a list of statements and runs nothing; fillPaymentDemo joins the lists in
 * a fixed order and executes them together. Vouchers pass through comprobante, which writes a
 * header and a balanced two-line entry and advances an entry counter shared by the whole run.
 * Dates are relative to today, while account codes, numbers and totals are literals that several
 * functions repeat and that must agree.
 */
#include "db/demo/pagos_demo.h"
#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"

#include "db/engine/connection.h"

#include <QDate>
#include <QStringList>

namespace db::demo {

namespace {

// Codes are held right-aligned in four characters: 1 becomes three blanks and "1", 23 becomes two
// blanks and "23". A longer number is not cut. SQL written by hand in these functions spells out
// the same blanks, so both forms must keep the same width.
QString code4(int n) {
    return QString::number(n).rightJustified(4, QLatin1Char(' '));
}

// Filled by position in the tables further down, so a new member in the middle would shift the
// values after it. The texts must outlive the object, which string literals do.
struct Voucher {
    const char* tc;
    const char* sucursal;
    const char* numero;
    const char* letra;
    int daysAgo;
    // Counted from the voucher's date, not from today: 40 days ago with 30 days to pay fell due 10
    // days ago.
    int dueInDays;
    const char* importe; // amount text, point as separator
    const char* neto;    // VAT-book net amount of an invoice ("" for none)
    const char* moneda;
    // Goes as it is into the header's Estado; the blocked invoice is the one with "1".
    const char* estado;
    int unidad;
};

// Begins with the prefix that TituloProveedores sets in configuracion. The settlement demo repeats
// this code and name for its order.
const char* kProveedor = "2.1.01.101";
const char* kNombre = "Ferreteria Industrial del Norte S.A.";

QStringList configuracion() {
    QStringList s;
    const struct {
        const char* key;
        const char* value;
    } config[] = {
        {"TituloProveedores", "2.1.01."},
        {"UsaFacturaProforma", "SI"},
        {"TituloAnticipoClientes", "1.1.05."},
        {"TituloBancos", "1.1.02."},
        {"CONDIVA", "1"},
        {"AGENTEDERETENCION", "SI"},
        {"AGENTEDERETENCIONGAN", "SI"},
        {"MezclarProformas", "NO"},
        {"PagosAplicacionAuto", "NO"},
        {"chequesxunegocio", "NO"},
        {"CalculaRetencionSobreImpInt", "NO"},
        {"ProgramaCtaCteProveedores", "BXCTACTEPROV.EXE"},
    };
    for (const auto& c : config)
        s << claveDatos(c.key, c.value);
    return s;
}

QStringList usuariosYCajas() {
    QStringList s;
    // Without a WHERE this puts each existing user in unit 1 with cash box 1; the marker serves
    // both columns because the two codes are equal.
    s << QStringLiteral("UPDATE TA_USUARIOS SET UNegocio = %1, IDCAJA = %1").arg(q(code4(1)));
    s << QStringLiteral("UPDATE TA_USUARIOS SET verproforma = 1 WHERE NOMBRE = 'admin'");
    // Box and unit share a number here, so one value is both the new unit and the search key.
    // Boxes 1 and 2 must exist already, or these updates change nothing.
    s << QStringLiteral("UPDATE V_TA_Cajas SET UNIDADNEGOCIO = %1 WHERE IdCajas = %1").arg(q(code4(1)));
    s << QStringLiteral("UPDATE V_TA_Cajas SET UNIDADNEGOCIO = %1 WHERE IdCajas = %1").arg(q(code4(2)));
    // A box with no unit, beside those that belong to one.
    s << QStringLiteral(
             "INSERT INTO V_TA_Cajas (IdCajas, Descripcion, UNIDADNEGOCIO) VALUES (%1, 'CAJA GENERAL', "
             "NULL)")
             .arg(q(code4(3)));
    // Gives unit 2 a second box, so box number and unit number are no longer the same.
    s << QStringLiteral(
             "INSERT INTO V_TA_Cajas (IdCajas, Descripcion, UNIDADNEGOCIO) VALUES (%1, 'CAJA NORTE 2', "
             "%2)")
             .arg(q(code4(4)), q(code4(2)));
    return s;
}

QStringList cuentas() {
    QStringList s;
    // Banco Nacion is a bank account that draws cheques; the portfolio holds received cheques.
    s << QStringLiteral(
        "UPDATE MA_CUENTAS SET TIPOVISTA = 'BC' WHERE CODIGO IN ('1.1.02.001', '1.1.02.002')");
    s << QStringLiteral("UPDATE MA_CUENTAS SET MedioDePago = 'CH' WHERE CODIGO = '1.1.03.001'");
    // Makes the account a heading that takes no entries; the suppliers used in vouchers are the
    // accounts numbered from 101.
    s << QStringLiteral("UPDATE MA_CUENTAS SET TITULO = 1, Imputable = 'N' WHERE CODIGO = '2.1.01.001'");
    const struct {
        const char* code;
        const char* name;
    } more[] = {
        {"2.1.01.101", "Ferreteria Industrial del Norte S.A."},
        {"2.1.01.102", "Distribuidora O'Higgins SRL"},
        {"1.1.04.101", "Constructora del Valle S.A."},
        {"4.1.01.001", "Compras de mercaderia"},
        {"1.1.06.001", "IVA credito fiscal"},
        // The advances account TituloAnticipoClientes names: it describes the advances' lines.
        {"1.1.05.", "Anticipos a proveedores"},
    };
    // Inserts only the codes that are missing. An account that is already there keeps its own name
    // and means of payment, so the names in this table are not certain to be the stored ones.
    for (const auto& a : more)
        s << QStringLiteral(
                 "INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) "
                 "SELECT %1, NULL, %2, NULL WHERE NOT EXISTS (SELECT 1 FROM MA_CUENTAS WHERE CODIGO = %1)")
                 .arg(q(a.code), q(a.name));

    // An update, so the supplier's row must be there before; the retentions it names are numbers 1
    // and 2 of the list in retenciones.
    s << QStringLiteral("UPDATE MA_PROVEEDORES SET Calle = 'Av. Belgrano', Numero = '1450', Localidad = 'San "
                        "Miguel de Tucuman', "
                        "CPostal = '4000', Provincia = '  23', Telefono = '381-4301234', documento_tipo = '  "
                        "80', iva = '   1', "
                        "IdMotivoCpra = '   1', RETGAN_IdRetencion = '   1', RETIBR_IdRetencion = '   2', "
                        "RETIVA_IdRetencion = '', RETSUSS_IdRetencion = '' WHERE CODIGO = '2.1.01.101'");
    // In SQL typed by hand an apostrophe has to be doubled, or it would end the literal; names
    // that go through q() are written plainly.
    s << QStringLiteral(
        "UPDATE MA_PROVEEDORES SET Calle = 'O''Higgins', Numero = '77', Localidad = 'Yerba Buena', "
        "CPostal = '4107', Provincia = '  23', Telefono = '381-4255555', documento_tipo = '  80', iva = '   "
        "5', "
        "IdMotivoCpra = '   2' WHERE CODIGO = '2.1.01.102'");
    // Repeats the address, VAT condition and retentions just set in MA_PROVEEDORES. A change to
    // one of the two copies needs the same change in the other.
    s << QStringLiteral(
        "INSERT INTO MA_CUENTASADIC (CODIGO, RAZON_SOCIAL, Calle, Numero, Localidad, CPostal, Provincia, "
        "Telefono, documento_tipo, NUMERO_DOCUMENTO, IVA, IdMotivoCpra, RETGAN_IdRetencion, "
        "RETIBR_IdRetencion) "
        "VALUES ('2.1.01.101', 'Ferreteria Industrial del Norte S.A.', 'Av. Belgrano', '1450', "
        "'San Miguel de Tucuman', '4000', '  23', '381-4301234', '  80', '30-71234567-8', '   1', '   1', "
        "'   1', '   2')");
    s << QStringLiteral(
        "INSERT INTO MA_CUENTASADIC (CODIGO, RAZON_SOCIAL, Calle, Numero, Localidad, CPostal, Provincia, "
        "Telefono, documento_tipo, NUMERO_DOCUMENTO, IVA, IdMotivoCpra) VALUES ('2.1.01.102', "
        "'Distribuidora O''Higgins SRL', 'O''Higgins', '77', 'Yerba Buena', '4107', '  23', '381-4255555', "
        "'  80', '30-70987654-3', '   5', '   2')");
    s << QStringLiteral("INSERT INTO MV_ALERTA (CUENTA, ACTIVO, mensaje) VALUES ('2.1.01.101', 1, "
                        "'Solicitar constancia de inscripcion actualizada.')");
    return s;
}

QStringList tiposYTalonarios() {
    QStringList s;
    const struct {
        const char* code;
        const char* name;
        // Side of the supplier's line: "H" for FCC, FPC and NDC, which raise the debt, and "D" for
        // the rest. comprobante decides the side again from the type code, so a new debt type must
        // be added there too.
        const char* side;
        const char* letters;
        // Zero makes the book external ("SI" in EXTERNO); those same types also let the number be
        // edited. With another value the book is internal and starts at that branch.
        int branch;
        int last;
        const char* editable;
    } types[] = {
        {"PG", "PAGO A PROVEEDORES", "D", "X", 1, 12, "NO"},
        {"PGFP", "PAGO PROFORMA", "D", "X", 1, 1, "NO"},
        {"OPG", "ORDEN DE PAGO", "D", "X", 1, 1, "NO"},
        {"FCC", "FACTURA DE COMPRA", "H", "ABC", 0, 0, "SI"},
        {"FPC", "FACTURA PROFORMA DE COMPRA", "H", "X", 0, 0, "SI"},
        {"NDC", "NOTA DE DEBITO DE COMPRA", "H", "ABC", 0, 0, "SI"},
        {"NCC", "NOTA DE CREDITO DE COMPRA", "D", "ABC", 0, 0, "SI"},
        {"NCCP", "NOTA DE CREDITO PROFORMA DE COMPRA", "D", "X", 0, 0, "SI"},
        {"ND", "NOTA DE DEBITO AL PROVEEDOR", "D", "X", 1, 5, "NO"},
        {"NCPE", "NOTA DE CREDITO PENDIENTE", "D", "X", 1, 1, "NO"},
    };
    for (const auto& t : types) {
        s << QStringLiteral("INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, Sistema, [Debe-Haber], ES, "
                            "ModificaNumeracion) VALUES (%1, %2, 'COMPRAS', %3, 'E', %4)")
                 .arg(q(t.code), q(t.name), q(t.side), q(t.editable));
        // The first call fills markers 1 to 6, the next puts the branch in all four places of
        // marker 7, and the last fills marker 8. PG therefore gets branch 1 for X, A, B and C, and
        // 12 as the last number of X.
        s << QStringLiteral(
                 "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, DebeHaber, ES, EXTERNO, "
                 "Modificanumeracion, UNEGOCIO, Letras, X_SUC_DEFAULT, X_ULTIMO_NRO, X_NRO_DESDE, "
                 "X_NRO_HASTA, "
                 "A_SUC_DEFAULT, B_SUC_DEFAULT, C_SUC_DEFAULT) VALUES (%1, 1, %2, 'COMPRAS', %3, 'E', %4, "
                 "%5, "
                 "NULL, %6, %7, %8, 1, 99999999, %7, %7, %7)")
                 .arg(q(t.code), q(t.name), q(t.side), q(t.branch ? "NO" : "SI"), q(t.editable), q(t.letters))
                 .arg(t.branch)
                 .arg(t.last);
    }
    // The second unit numbers its payments from its own book.
    s << QStringLiteral(
             "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, DebeHaber, ES, EXTERNO, "
             "Modificanumeracion, UNEGOCIO, Letras, X_SUC_DEFAULT, X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) "
             "VALUES ('PG', 2, 'PAGO A PROVEEDORES NORTE', 'COMPRAS', 'D', 'E', 'NO', 'NO', %1, 'X', 2, 1, "
             "1, "
             "99999999)")
             .arg(q(code4(2)));

    const char* monedas[] = {"PESOS", "DOLARES ESTADOUNIDENSES", "EUROS"};
    // The position gives the code, so PESOS is 1 and DOLARES ESTADOUNIDENSES is 2, the value the
    // dollar invoice carries. The limit of 3 has to follow the length of the array.
    for (int i = 0; i < 3; ++i)
        s << QStringLiteral("INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES (%1, %2)")
                 .arg(q(code4(i + 1)), q(monedas[i]));
    return s;
}

QStringList retenciones() {
    QStringList s;
    s << QStringLiteral(
             "INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, Tipo, MINIMONOIMPONIBLE, "
             "Porcentaje, MinimoExcluido, Cuenta) VALUES (%1, 'GANANCIAS - BIENES DE CAMBIO', 'GAN', "
             "224000, 2, 240, '2.1.03.001')")
             .arg(q(code4(1)));
    s << QStringLiteral("INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, Tipo, MINIMONOIMPONIBLE, "
                        "Porcentaje, MinimoExcluido, Cuenta) VALUES (%1, 'INGRESOS BRUTOS TUCUMAN', 'IB', 0, "
                        "2.5, 0, '2.1.03.002')")
             .arg(q(code4(2)));
    // Has a percentage of 0 because its rates are in the scale inserted below under the same
    // number 3.
    s << QStringLiteral("INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, Tipo, MINIMONOIMPONIBLE, "
                        "Porcentaje, MinimoExcluido, Cuenta) VALUES (%1, 'GANANCIAS - HONORARIOS', 'GAN', "
                        "67170, 0, 240, '2.1.03.001')")
             .arg(q(code4(3)));
    s << QStringLiteral(
             "INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, Tipo, MINIMONOIMPONIBLE, "
             "Porcentaje, MinimoExcluido, Cuenta) VALUES (%1, 'IVA - RESOLUCION GENERAL', 'IVA', 0, "
             "50, 0, '2.1.03.003')")
             .arg(q(code4(4)));
    // Each band's fixed amount is the retention accumulated up to its start: 5 percent of 8000 is
    // 400, and 400 plus 9 percent of the next 8000 is 1120. A base of 20000 would thus give 1120 +
    // 12 percent of 4000 = 1600. Changing a limit or a rate means working out the later fixed
    // amounts again. Bands start one cent above the previous end, so they do not overlap.
    const struct {
        const char* desde;
        const char* hasta;
        const char* importe;
        const char* excedente;
        const char* porcentaje;
    } escala[] = {
        {"0", "8000", "0", "0", "5"},
        {"8000.01", "16000", "400", "8000", "9"},
        {"16000.01", "99999999", "1120", "16000", "12"},
    };
    for (const auto& e : escala)
        s << QStringLiteral("INSERT INTO V_TA_ESCALARETENCIONES (IDRETENCION, Desde, Hasta, Importe, "
                            "sobreExcedente, Porcentaje) VALUES (%1, %2, %3, %4, %5, %6)")
                 .arg(q(code4(3)), QLatin1String(e.desde), QLatin1String(e.hasta), QLatin1String(e.importe),
                      QLatin1String(e.excedente), QLatin1String(e.porcentaje));
    // The three PG_RET accounts are the same ones the retentions above carry in Cuenta. The
    // numbering demo later completes this row with an update.
    s << QStringLiteral(
        "INSERT INTO TA_CUENTASIVA (CFI_IVARI, PG_DESCUENTO, CB_DESCUENTO, PG_RETGAN, PG_RETIB, "
        "PG_RETIVA) VALUES ('1.1.06.001', '4.1.01.001', '4.1.01.001', '2.1.03.001', "
        "'2.1.03.002', '2.1.03.003')");
    return s;
}

// One voucher header and its two entry lines: the supplier's line (with the VAT book of an
// invoice) and the counter line.
void comprobante(QStringList& s, const Voucher& v, const QString& cuenta, const QString& nombre,
                 int& asiento) {
    const QDate today = QDate::currentDate();
    const QDate fecha = today.addDays(-v.daysAgo);
    // Four digits of branch, eight of number and the letter: 000100001234A. Application rows refer
    // to a voucher by this same text, so the parts must keep their leading zeros.
    const QString id =
        QString::fromUtf8(v.sucursal) + QString::fromUtf8(v.numero) + QString::fromUtf8(v.letra);
    const QString unidad = q(code4(v.unidad));
    // The first call fills markers 1 to 9 and the second 10 to 14; a text put in by the first must
    // not contain a percent sign with a digit, since the second would take it for a marker. A
    // voucher without a net amount repeats its total in IMPORTE_S_IVA.
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
             "CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, UNEGOCIO_DESTINO, "
             "Usuario, "
             "Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %2, %3, %4, 0, %5, %6, '   1', %7, %8, %9, "
             "%10, "
             "%11, %12, %12, 'admin', %13, %14, 0, 0)")
             .arg(iso(fecha), iso(fecha.addDays(v.dueInDays)), q(v.tc), q(id), q(cuenta), q(nombre),
                  QLatin1String(v.importe), QLatin1String(*v.neto ? v.neto : v.importe), q(v.sucursal))
             .arg(q(v.numero), q(v.letra), unidad, q(v.moneda), q(v.estado));
    // The pointers are wrapped in QByteArray to compare the characters; comparing them bare would
    // compare addresses. A debt is credited to the supplier and its counter line debited, and the
    // other types go the opposite way.
    const bool deuda = QByteArray(v.tc) == "FCC" || QByteArray(v.tc) == "FPC" || QByteArray(v.tc) == "NDC";
    const QString lado = deuda ? QStringLiteral("H") : QStringLiteral("D");
    const QString contra = deuda ? QStringLiteral("D") : QStringLiteral("H");
    // Gives 2 for this year and 1 for the previous one. In January a voucher of 40 days ago falls
    // in the previous year and gets 1.
    const QString periodo = QString::number(fecha.year() - today.year() + 2);
    // Raised before use, so the first entry is number 1, and both lines of the voucher share the
    // number. The caller's variable is changed, which keeps numbers from repeating between calls.
    ++asiento;
    // These are the values of the first ten columns named in columnas, and resto holds the last
    // six; order and count must match, as the lists are joined only as text.
    const QString comun = QStringLiteral("%1, %1, %2, %3, %4, %5, %6, %7, %8, %9")
                              .arg(iso(fecha), unidad)
                              .arg(fecha.month())
                              .arg(asiento)
                              .arg(q(periodo), q(v.tc), q(v.sucursal), q(v.numero), q(v.letra));
    const QString columnas =
        QStringLiteral("Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero asiento], "
                       "Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Detalle, Moneda, "
                       "Cotizacion, IDCAJAS, USUARIO_LOGEADO");
    const QString resto =
        QStringLiteral("'CO', %1, %2, 1, %3, 'admin'").arg(q(nombre), q(code4(1)), q(code4(1)));
    // A voucher with a net amount also fills the VAT-book columns on the supplier's line: a net of
    // 100000 at 21 percent makes the total of 121000. The net in the table has to be worked out to
    // fit, because nothing here calculates it.
    if (*v.neto) {
        s << QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta, "
                 "CabNombre, CabCondIVA, liva_impnetograv, Liva_Exento, LIVA_ImpNetoNGrav, LIVA_TOTAL, "
                 "liva_aliciva) VALUES (%2, %3, 1, %4, %5, %3, %6, '   1', %7, 0, 0, %5, 21)")
                 .arg(columnas, comun + QStringLiteral(", ") + resto, q(cuenta), q(lado),
                      QLatin1String(v.importe), q(nombre), QLatin1String(v.neto));
    } else {
        s << QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta, "
                 "CabNombre) VALUES (%2, %3, 1, %4, %5, %3, %6)")
                 .arg(columnas, comun + QStringLiteral(", ") + resto, q(cuenta), q(lado),
                      QLatin1String(v.importe), q(nombre));
    }
    s << QStringLiteral(
             "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe) VALUES (%2, %3, 2, "
             "%4, %5)")
             .arg(columnas, comun + QStringLiteral(", ") + resto,
                  q(deuda ? QStringLiteral("4.1.01.001") : QStringLiteral("1.1.01.001")), q(contra),
                  QLatin1String(v.importe));
}

QStringList comprobantes() {
    QStringList s;
    // One counter for the three groups: the six debts take 1 to 6, the five credits 7 to 11 and
    // the other supplier's invoice 12, well below the fixed 100 of the cheque receipt.
    int asiento = 0;
    const QString cuenta = QString::fromUtf8(kProveedor);
    const QString nombre = QString::fromUtf8(kNombre);
    const Voucher deudas[] = {
        {"FCC", "0001", "00001234", "A", 40, 30, "121000", "100000", "1", "0", 1}, // plain
        {"FCC", "0001", "00001240", "A", 35, 30, "60500", "50000", "1", "0", 1},   // partly paid
        {"FCC", "0001", "00001250", "A", 30, 30, "24200", "20000", "1", "1", 1},   // blocked
        {"FCC", "0002", "00000077", "A", 25, 30, "1500", "1239.67", "2", "0", 1},  // in dollars
        {"FPC", "0001", "00000015", "X", 20, 15, "30000", "30000", "1", "0", 1},   // proforma
        {"FCC", "0003", "00000500", "A", 15, 30, "48400", "40000", "1", "0", 2},   // second unit
    };
    for (const Voucher& v : deudas)
        comprobante(s, v, cuenta, nombre, asiento);
    const Voucher creditos[] = {
        {"NCC", "0001", "00000321", "A", 12, 0, "12100", "10000", "1", "0", 1},
        {"ND", "0001", "00000005", "X", 10, 0, "5000", "", "1", "0", 1},
        {"PG", "0001", "00000010", "X", 33, 0, "20000", "", "1", "0", 1}, // paid part of 1240
        {"PG", "0001", "00000011", "X", 8, 0, "15000", "", "1", "0", 1},  // advance
        {"NCPE", "0001", "00000001", "X", 5, 0, "3000", "", "1", "0", 1},
    };
    for (const Voucher& v : creditos)
        comprobante(s, v, cuenta, nombre, asiento);
    // Links payment 10 to invoice 1240, which leaves 60500 - 20000 = 40500 open. The amount, the
    // identifiers and the 33 days repeat the payment's line in the table above and must change
    // with it.
    s << QStringLiteral(
             "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, Sucursal_Origen, "
             "numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, Importe, TC_PRINT, IdComprobante_PRINT, "
             "Fecha) "
             "VALUES (%1, 'PG', '0001', '00000010', 'X', 'FCC', '0001', '00001240', 'A', '000100001240A', "
             "20000, "
             "'PG', '000100000010X', %2)")
             .arg(q(cuenta), iso(QDate::currentDate().addDays(-33)));

    // A debt of a different supplier, so that a list limited to one supplier has something to
    // leave out.
    const Voucher otro = {"FCC", "0005", "00000099", "B", 18, 30, "9680", "8000", "1", "0", 1};
    comprobante(s, otro, QStringLiteral("2.1.01.102"), QStringLiteral("Distribuidora O'Higgins SRL"),
                asiento);
    return s;
}

QStringList cheques() {
    QStringList s;
    // The deferred account starts out equal to the bank account; the means demo changes it later
    // and adds a book that goes on from 501.
    s << QStringLiteral(
             "INSERT INTO V_TA_CTRL_CHEQUERAS (IDBANCO, SERIE, Numero_Desde, Numero_Hasta, CuentaBanco, "
             "CuentaBancoDiferido) VALUES (%1, 'A', 1, 500, '1.1.02.001', '1.1.02.001')")
             .arg(q(code4(1)));
    // A receipt of a client brought two cheques into the portfolio.
    const QDate today = QDate::currentDate();
    const QString fecha = iso(today.addDays(-3));
    const QString comunes = QStringLiteral(
        "Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero asiento], Periodo, TC, Sucursal, "
        "Numero, Letra, Tipo_Reg, Detalle, Moneda, Cotizacion, IDCAJAS, USUARIO_LOGEADO");
    // Unit, currency and cash box all have code 1, so marker 2 stands for the three. The order
    // follows the columns above.
    const QString valores = QStringLiteral("%1, %1, %2, %3, 100, '2', 'REC', '0001', '00000456', 'X', 'CB', "
                                           "'Cobranza Constructora del Valle', %2, 1, %2, 'admin'")
                                .arg(fecha, q(code4(1)))
                                .arg(today.addDays(-3).month());
    const struct {
        int banco;
        const char* numero;
        const char* importe;
        int dias;
        int clearing;
    } recibidos[] = {
        {1, "0001-00012345", "35000", 20, 48},
        {2, "0002-00054321", "18500.50", 45, 24},
    };
    int secuencia = 0;
    for (const auto& c : recibidos)
        s << QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe, IdBanco, "
                 "NroComprobanteBancario, Clearing, ChPropio, Vencimiento, CuentaOrigen) VALUES (%2, "
                 "'1.1.03.001', %3, 'D', %4, %5, %6, %7, 0, %8, '1.1.04.101')")
                 .arg(comunes, valores)
                 .arg(++secuencia)
                 .arg(QLatin1String(c.importe), q(code4(c.banco)), q(c.numero))
                 .arg(c.clearing)
                 .arg(iso(today.addDays(c.dias)));
    // Credits the client with the sum of the two cheques, 35000 + 18500.50 = 53500.50, to balance
    // the entry.
    s << QStringLiteral("INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe) VALUES (%2, "
                        "'1.1.04.101', 3, 'H', 53500.50)")
             .arg(comunes, valores);
    return s;
}

// What the payment checks meet: a supplier with two alerts, a blocked one, the operating window
// around the demo periods and cash box 1 closed yesterday.
QStringList validacion() {
    QStringList s;
    // Adds to the alert that cuentas already inserted for this supplier, which makes two active
    // ones.
    s << QStringLiteral("INSERT INTO MV_ALERTA (CUENTA, ACTIVO, mensaje) VALUES ('2.1.01.101', 1, "
                        "'Retener cheques hasta nuevo aviso.')");
    // An inactive alert of the same supplier, to tell apart a reader that respects ACTIVO from one
    // that does not.
    s << QStringLiteral("INSERT INTO MV_ALERTA (CUENTA, ACTIVO, mensaje) VALUES ('2.1.01.101', 0, "
                        "'Alerta ya resuelta.')");
    s << QStringLiteral(
        "INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) SELECT '2.1.01.103', "
        "NULL, 'Transportes Bloqueados SRL', NULL WHERE NOT EXISTS (SELECT 1 FROM MA_CUENTAS WHERE CODIGO = "
        "'2.1.01.103')");
    s << QStringLiteral(
        "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL) SELECT '2.1.01.103', "
        "'Transportes Bloqueados SRL' WHERE NOT EXISTS (SELECT 1 FROM MA_PROVEEDORES WHERE CODIGO "
        "= '2.1.01.103')");
    // A separate update, so that the supplier ends up blocked also when its row existed and the
    // insert above was skipped.
    s << QStringLiteral("UPDATE MA_PROVEEDORES SET BLOQUEO = 1 WHERE CODIGO = '2.1.01.103'");
    const QDate today = QDate::currentDate();
    // The window runs from 1 January of last year to 31 December of next year, stored as
    // day/month/year text. The oldest demo voucher is 40 days old, so it falls inside even in
    // January.
    const struct {
        const char* key;
        QString value;
    } config[] = {
        {"FECHAOPERDESDE", QDate(today.year() - 1, 1, 1).toString(QStringLiteral("dd/MM/yyyy"))},
        {"FECHAOPERHASTA", QDate(today.year() + 1, 12, 31).toString(QStringLiteral("dd/MM/yyyy"))},
    };
    for (const auto& c : config)
        s << claveDatos(QString::fromLatin1(c.key), c.value);
    // Opening, closing and operating date are all yesterday; only box 1 gets such a row.
    s << QStringLiteral("INSERT INTO V_Mv_CierreCaja (idCaja, FechaOperativa, fechaapertura, fechacierre) "
                        "VALUES (%1, %2, %2, %2)")
             .arg(q(code4(1)), iso(today.addDays(-1)));
    return s;
}

} // namespace

bool fillPaymentDemo(db::Connection& connection, QString* error) {
    QStringList s;
    // The order matters for rows that build on others: accounts and voucher types go in before the
    // vouchers and cheques that use them, and validacion adds its alerts last. The error text is
    // left to runDemoStatements.
    s << configuracion() << usuariosYCajas() << cuentas() << tiposYTalonarios() << retenciones()
      << comprobantes() << cheques() << validacion();
    return runDemoStatements(connection, s, QStringLiteral("los datos de pagos de demostración"), error);
}

} // namespace db::demo
