-- A payment order without means that a payment liquidated (TC 'OPG', Finalizada 1, TCOrigen '0',
-- its applications moved to the payment) is settled: it is no credit of the supplier, so it
-- leaves CO_creditos_saldos and with it the pending credits and the negative balances of
-- CO_cptes_impagos. Otherwise the same rows: the balances of a supplier's credits (side "D"),
-- Saldo = Importe - what the credit applied + what was applied to it.
DROP VIEW IF EXISTS CO_creditos_saldos;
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
  AND NOT (c.TC = 'OPG' AND c.Finalizada = 1 AND COALESCE(c.TCOrigen, '') = '0')
  AND EXISTS (SELECT 1 FROM V_TA_CPTE t WHERE t.CODIGO = c.TC AND t.SISTEMA = 'COMPRAS' AND t.DebeHaber = 'D');
