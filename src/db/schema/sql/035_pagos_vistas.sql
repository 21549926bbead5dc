-- Our definitions of the suite's balance and cheque views, computed from the movement tables.

-- The balances of a supplier's credits (side "D"): Saldo = Importe - what the credit applied
-- + what was applied to it.
CREATE VIEW CO_creditos_saldos AS
SELECT c.Cuenta AS cuenta, c.unegocio AS UNEGOCIO, c.TC AS TC, c.sucursal AS Sucursal, c.Numero AS Numero,
       c.Letra AS Letra, c.IdComprobante AS IdComprobante, c.Nombre AS Nombre, c.Importe AS Importe,
       c.Importe
         - COALESCE((SELECT SUM(a.Importe) FROM MV_APLICACION a
                     WHERE a.Cuenta = c.Cuenta AND a.TC = c.TC AND a.Sucursal = c.sucursal
                       AND a.Numero = c.Numero AND a.Letra = c.Letra), 0)
         + COALESCE((SELECT SUM(a.Importe) FROM MV_APLICACION a
                     WHERE a.Cuenta = c.Cuenta AND a.Tco_Origen = c.TC AND a.Sucursal_Origen = c.sucursal
                       AND a.numero_Origen = c.Numero AND a.Letra_Origen = c.Letra), 0) AS Saldo,
       c.Fecha AS fecha, c.Vencimiento AS vencimiento, c.Moneda AS Moneda, c.Estado AS Estado
FROM V_MV_CPTE c
WHERE c.ANULADA = 0
  AND EXISTS (SELECT 1 FROM V_TA_CPTE t WHERE t.CODIGO = c.TC AND t.SISTEMA = 'COMPRAS' AND t.DebeHaber = 'D');

-- CO_cptes_impagos: a supplier's unpaid vouchers. The vouchers of V_MV_CPTE that are not
-- annulled and whose type is a debt of the purchases system (side "H" in V_TA_CPTE), with
-- PAGO the sum of the applications that cover them and Saldo = Importe - PAGO, while it is
-- above zero; plus the credits whose balance went below zero (a payment with negative means),
-- shown as a debt of that amount.
CREATE VIEW CO_cptes_impagos AS
SELECT cuenta, UNEGOCIO, TC, Sucursal, Numero, Letra, IdComprobante, Nombre, Importe, PAGO,
       Importe - PAGO AS Saldo, fecha, vencimiento, Moneda, Estado
FROM (
    SELECT c.Cuenta AS cuenta, c.unegocio AS UNEGOCIO, c.TC AS TC, c.sucursal AS Sucursal, c.Numero AS Numero,
           c.Letra AS Letra, c.IdComprobante AS IdComprobante, c.Nombre AS Nombre, c.Importe AS Importe,
           COALESCE((SELECT SUM(a.Importe) FROM MV_APLICACION a
                     WHERE a.Cuenta = c.Cuenta AND a.Tco_Origen = c.TC AND a.Sucursal_Origen = c.sucursal
                       AND a.numero_Origen = c.Numero AND a.Letra_Origen = c.Letra), 0) AS PAGO,
           c.Fecha AS fecha, c.Vencimiento AS vencimiento, c.Moneda AS Moneda, c.Estado AS Estado
    FROM V_MV_CPTE c
    WHERE c.ANULADA = 0
      AND EXISTS (SELECT 1 FROM V_TA_CPTE t WHERE t.CODIGO = c.TC AND t.SISTEMA = 'COMPRAS' AND t.DebeHaber = 'H')
)
WHERE Importe - PAGO > 0
UNION ALL
SELECT cuenta, UNEGOCIO, TC, Sucursal, Numero, Letra, IdComprobante, Nombre, -Saldo AS Importe, 0 AS PAGO,
       -Saldo AS Saldo, fecha, vencimiento, Moneda, Estado
FROM CO_creditos_saldos
WHERE Saldo < 0;

-- CO_cptes_creditos_pendientes: a supplier's credits (credit notes, advances, earlier payments)
-- that are not annulled and keep a balance above zero.
CREATE VIEW CO_cptes_creditos_pendientes AS
SELECT cuenta, UNEGOCIO, TC, Sucursal, Numero, Letra, IdComprobante, Nombre, Importe, Saldo, fecha, vencimiento,
       Moneda, Estado
FROM CO_creditos_saldos
WHERE Saldo > 0;

-- V_ChequesEnCartera: cheques received from others that are still in the portfolio: debit
-- lines of a cheque account that is not a bank account, with a bank and a number, for which no
-- credit line of the same account, bank, number and amount took them out.
CREATE VIEW V_ChequesEnCartera AS
SELECT e.IdBanco AS IdBanco, e.NroComprobanteBancario AS NroComprobanteBancario, e.Importe AS Importe,
       e.Vencimiento AS vencimiento, e.Clearing AS Clearing, e.CuentaOrigen AS CuentaOrigen, e.Cuenta AS Cuenta,
       e.UNegocio AS UNegocio, e.Fecha AS Fecha, e.TC AS TC, e.Sucursal AS Sucursal, e.Numero AS Numero,
       e.Letra AS Letra, b.DESCRIPCION AS Banco
FROM MV_ASIENTOS e
JOIN MA_CUENTAS m ON m.CODIGO = e.Cuenta
LEFT JOIN V_TA_Bancos b ON b.IDBanco = e.IdBanco
WHERE e.[DEBE-HABER] = 'D' AND m.MedioDePago = 'CH' AND COALESCE(m.TIPOVISTA, '') <> 'BC'
  AND COALESCE(e.IdBanco, '') <> '' AND COALESCE(e.NroComprobanteBancario, '') NOT IN ('', '-')
  AND NOT EXISTS (SELECT 1 FROM MV_ASIENTOS s
                  WHERE s.Cuenta = e.Cuenta AND s.[DEBE-HABER] = 'H' AND s.IdBanco = e.IdBanco
                    AND s.NroComprobanteBancario = e.NroComprobanteBancario AND s.Importe = e.Importe);

-- V_ChequesFirmados: own cheques already issued: credit lines with a cheque number on a bank
-- cheque account (or marked as own cheques), by account.
CREATE VIEW V_ChequesFirmados AS
SELECT e.Cuenta AS CUENTA, e.NroComprobanteBancario AS NroComprobanteBancario, e.IdBanco AS IdBanco,
       e.Importe AS Importe, e.Vencimiento AS Vencimiento, e.Fecha AS Fecha, e.TC AS TC, e.Sucursal AS Sucursal,
       e.Numero AS Numero, e.Letra AS Letra
FROM MV_ASIENTOS e
JOIN MA_CUENTAS m ON m.CODIGO = e.Cuenta
WHERE e.[DEBE-HABER] = 'H' AND COALESCE(e.NroComprobanteBancario, '') NOT IN ('', '-')
  AND ((m.MedioDePago = 'CH' AND m.TIPOVISTA = 'BC') OR e.ChPropio = 1);
