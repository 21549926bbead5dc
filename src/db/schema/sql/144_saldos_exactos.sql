-- The balance views compute and compare their amounts exactly, as the adapter does for every
-- statement: SQLite's own minus and comparison read an amount past 15 digits as a double, so two
-- such amounts a cent apart made a zero balance and the voucher left the unpaid list. Same rows
-- and columns as before (035, 119).
DROP VIEW IF EXISTS CO_cptes_creditos_pendientes;
DROP VIEW IF EXISTS CO_cptes_impagos;
DROP VIEW IF EXISTS CO_creditos_saldos;

CREATE VIEW CO_creditos_saldos AS
SELECT c.Cuenta AS cuenta, c.unegocio AS UNEGOCIO, c.TC AS TC, c.sucursal AS Sucursal, c.Numero AS Numero,
       c.Letra AS Letra, c.IdComprobante AS IdComprobante, c.Nombre AS Nombre, c.Importe AS Importe,
       tsql_add(tsql_sub(c.Importe,
                         COALESCE((SELECT SUM(a.Importe) FROM MV_APLICACION a
                                   WHERE a.Cuenta = c.Cuenta AND a.TC = c.TC AND a.Sucursal = c.sucursal
                                     AND a.Numero = c.Numero AND a.Letra = c.Letra), 0)),
                COALESCE((SELECT SUM(a.Importe) FROM MV_APLICACION a
                          WHERE a.Cuenta = c.Cuenta AND a.Tco_Origen = c.TC AND a.Sucursal_Origen = c.sucursal
                            AND a.numero_Origen = c.Numero AND a.Letra_Origen = c.Letra), 0)) AS Saldo,
       c.Fecha AS fecha, c.Vencimiento AS vencimiento, c.Moneda AS Moneda, c.Estado AS Estado
FROM V_MV_CPTE c
WHERE c.ANULADA = 0
  AND NOT (c.TC = 'OPG' AND c.Finalizada = 1 AND COALESCE(c.TCOrigen, '') = '0')
  AND EXISTS (SELECT 1 FROM V_TA_CPTE t WHERE t.CODIGO = c.TC AND t.SISTEMA = 'COMPRAS' AND t.DebeHaber = 'D');

CREATE VIEW CO_cptes_impagos AS
SELECT cuenta, UNEGOCIO, TC, Sucursal, Numero, Letra, IdComprobante, Nombre, Importe, PAGO,
       tsql_sub(Importe, PAGO) AS Saldo, fecha, vencimiento, Moneda, Estado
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
WHERE tsql_key(tsql_sub(Importe, PAGO)) > tsql_key(0)
UNION ALL
SELECT cuenta, UNEGOCIO, TC, Sucursal, Numero, Letra, IdComprobante, Nombre, tsql_sub(0, Saldo) AS Importe,
       0 AS PAGO, tsql_sub(0, Saldo) AS Saldo, fecha, vencimiento, Moneda, Estado
FROM CO_creditos_saldos
WHERE tsql_key(Saldo) < tsql_key(0);

CREATE VIEW CO_cptes_creditos_pendientes AS
SELECT cuenta, UNEGOCIO, TC, Sucursal, Numero, Letra, IdComprobante, Nombre, Importe, Saldo, fecha, vencimiento,
       Moneda, Estado
FROM CO_creditos_saldos
WHERE tsql_key(Saldo) > tsql_key(0);
