-- V_ChequesEnCartera also names the entry line each cheque came in with (entry number, sequence,
-- operating month), the bank's name and the own-cheque mark, so a lookup can join the cheque back
-- to its entry line and offer only the cheques of one business unit. Same rows as before: cheques
-- received from others still in the portfolio (debit lines of a cheque account that is not a bank
-- account, with a bank and a number, not taken out by a credit line of the same account, bank,
-- number and amount).
DROP VIEW IF EXISTS V_ChequesEnCartera;
CREATE VIEW V_ChequesEnCartera AS
SELECT e.IdBanco AS IdBanco, e.NroComprobanteBancario AS NroComprobanteBancario, e.Importe AS Importe,
       e.Vencimiento AS vencimiento, e.Clearing AS Clearing, e.CuentaOrigen AS CuentaOrigen, e.Cuenta AS Cuenta,
       e.UNegocio AS UNegocio, e.Fecha AS Fecha, e.TC AS TC, e.Sucursal AS Sucursal, e.Numero AS Numero,
       e.Letra AS Letra, b.DESCRIPCION AS Banco, b.DESCRIPCION AS BANCO_DESCRIPCION, e.ChPropio AS ChPropio,
       e.[numero asiento] AS [NUMERO ASIENTO], e.Secuencia AS SECUENCIA, e.MES_OPERATIVO AS MES_OPERATIVO
FROM MV_ASIENTOS e
JOIN MA_CUENTAS m ON m.CODIGO = e.Cuenta
LEFT JOIN V_TA_Bancos b ON b.IDBanco = e.IdBanco
WHERE e.[DEBE-HABER] = 'D' AND m.MedioDePago = 'CH' AND COALESCE(m.TIPOVISTA, '') <> 'BC'
  AND COALESCE(e.IdBanco, '') <> '' AND COALESCE(e.NroComprobanteBancario, '') NOT IN ('', '-')
  AND NOT EXISTS (SELECT 1 FROM MV_ASIENTOS s
                  WHERE s.Cuenta = e.Cuenta AND s.[DEBE-HABER] = 'H' AND s.IdBanco = e.IdBanco
                    AND s.NroComprobanteBancario = e.NroComprobanteBancario AND s.Importe = e.Importe);
