-- CO_CPTES_IMPAGOS_2026: what the data sheet browses. One row per unpaid voucher of
-- CO_cptes_impagos: its 13-character identifier, due date, pending amount (the balance), type,
-- supplier account and name, and the voucher's date.
CREATE VIEW CO_CPTES_IMPAGOS_2026 AS
SELECT IdComprobante AS IDCOMPROBANTE, vencimiento AS VENCIMIENTO, TC AS TC, cuenta AS CUENTA,
       Nombre AS NOMBRE, fecha AS FECHA, Saldo AS IMPORTE
FROM CO_cptes_impagos;

-- IA_Compras_CAB: purchase vouchers read from suppliers' documents by the reading program,
-- waiting for review before they are entered as purchases. Estado "PROCESADO", "APROBADO" or
-- "ELIMINADO" ends the wait; anything else is pending. Archivo_NombreRenombrado names the
-- documents (one name, a list, or a bracketed array of quoted names).
CREATE TABLE IA_Compras_CAB (
    ID integer PRIMARY KEY AUTOINCREMENT,
    Estado varchar(20) COLLATE TSQL,
    Lector_Observaciones varchar(1000) COLLATE TSQL,
    Archivo_NombreRenombrado varchar(2000) COLLATE TSQL,
    Proveedor_Nombre varchar(100) COLLATE TSQL,
    Cuenta_Contable varchar(15) COLLATE TSQL,
    TipoComprobante varchar(60) COLLATE TSQL,
    PuntoVenta varchar(10) COLLATE TSQL,
    Numero varchar(20) COLLATE TSQL,
    Letra varchar(5) COLLATE TSQL,
    FechaHora_Proceso datetime,
    FechaHora_Modificacion datetime,
    Usuario_Proceso varchar(50) COLLATE TSQL
);
