-- The print work table: each workstation's printout of one voucher, rebuilt before every print.
-- USUARIO is the workstation identity (receipts and payment orders) or key (other vouchers);
-- TIPO the copy number, "1" for the printout itself; COLUMNA1..COLUMNA17 the printed values.
CREATE TABLE AUX_MV_CPTE (
    ID integer PRIMARY KEY AUTOINCREMENT,
    USUARIO varchar(255) COLLATE TSQL,
    TC varchar(4) COLLATE TSQL,
    IDCOMPROBANTE varchar(13) COLLATE TSQL,
    IDCOMPLEMENTO int,
    TIPO varchar(10) COLLATE TSQL,
    Seccion varchar(50) COLLATE TSQL,
    COLUMNA1 varchar(255) COLLATE TSQL,
    COLUMNA2 varchar(255) COLLATE TSQL,
    COLUMNA3 varchar(255) COLLATE TSQL,
    COLUMNA4 varchar(255) COLLATE TSQL,
    COLUMNA5 varchar(255) COLLATE TSQL,
    COLUMNA6 varchar(255) COLLATE TSQL,
    COLUMNA7 varchar(255) COLLATE TSQL,
    COLUMNA8 varchar(255) COLLATE TSQL,
    COLUMNA9 varchar(255) COLLATE TSQL,
    COLUMNA10 varchar(255) COLLATE TSQL,
    COLUMNA11 varchar(255) COLLATE TSQL,
    COLUMNA12 varchar(255) COLLATE TSQL,
    COLUMNA13 varchar(255) COLLATE TSQL,
    COLUMNA14 varchar(255) COLLATE TSQL,
    COLUMNA15 varchar(255) COLLATE TSQL,
    COLUMNA16 varchar(255) COLLATE TSQL,
    COLUMNA17 varchar(255) COLLATE TSQL,
    Encabezado varchar(2000) COLLATE TSQL,
    PieDePagina varchar(2000) COLLATE TSQL,
    FormaDePago varchar(255) COLLATE TSQL,
    IMPORTEENLETRAS varchar(500) COLLATE TSQL,
    IDARTICULO varchar(50) COLLATE TSQL
);
CREATE INDEX IX_AUX_MV_CPTE ON AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE);

-- What a printed line of an entry shows besides the cheque columns: the card's coupon, member
-- and instalments.
ALTER TABLE MV_ASIENTOS ADD COLUMN TJ_NroCupon varchar(30) COLLATE TSQL;
ALTER TABLE MV_ASIENTOS ADD COLUMN TJ_NroSocio varchar(30) COLLATE TSQL;
ALTER TABLE MV_ASIENTOS ADD COLUMN TJ_cuotas int;

-- The applying voucher's identifier (branch + number + letter), as the save writes it.
ALTER TABLE MV_APLICACION ADD COLUMN IdComprobante varchar(13) COLLATE TSQL;

-- VE_SALDOAPLICACION: per origin voucher and account, the voucher's total (V_MV_CPTE.Importe)
-- less everything MV_APLICACION applies to it, as SALDO.
CREATE VIEW VE_SALDOAPLICACION AS
SELECT c.Cuenta AS CUENTA, c.TC AS TCO_ORIGEN, substr(c.IdComprobante, 1, 4) AS SUCURSAL_ORIGEN,
       substr(c.IdComprobante, 5, 8) AS NUMERO_ORIGEN, substr(c.IdComprobante, 13, 1) AS LETRA_ORIGEN,
       c.IdComprobante AS IDCOMPROBANTE_ORIGEN, c.Importe AS IMPORTE,
       c.Importe
         - COALESCE((SELECT SUM(a.Importe) FROM MV_APLICACION a
                     WHERE a.Cuenta = c.Cuenta AND a.Tco_Origen = c.TC
                       AND a.Sucursal_Origen = substr(c.IdComprobante, 1, 4)
                       AND a.numero_Origen = substr(c.IdComprobante, 5, 8)
                       AND a.Letra_Origen = substr(c.IdComprobante, 13, 1)), 0) AS SALDO
FROM V_MV_CPTE c
WHERE c.IdComplemento = 0;

-- C_MV_CPTE: the voucher headers of the purchase types (system "COMPRAS").
CREATE VIEW C_MV_CPTE AS
SELECT c.* FROM V_MV_CPTE c
WHERE EXISTS (SELECT 1 FROM V_TA_CPTE t WHERE t.CODIGO = c.TC AND t.SISTEMA = 'COMPRAS');
