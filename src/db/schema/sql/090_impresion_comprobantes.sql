-- What the voucher print routine reads besides the vouchers: the report file of each report name
-- (a workstation's own rows are named "<computer>|<user>|<name>"), the printer, copies and
-- default destination of each voucher type and letter (USUARIO NULL serves every workstation),
-- the IVA conditions, the electronic vouchers and each business unit's electronic forms folder.

CREATE TABLE TA_REPORTES (
    NOMBRE varchar(255) COLLATE TSQL NOT NULL PRIMARY KEY,
    Archivo varchar(255) COLLATE TSQL,
    Archivo2 varchar(255) COLLATE TSQL,
    Archivo3 varchar(255) COLLATE TSQL,
    Archivo4 varchar(255) COLLATE TSQL
);

CREATE TABLE TA_CONFIG_IMP_CPTE (
    TC varchar(4) COLLATE TSQL NOT NULL,
    LETRA varchar(1) COLLATE TSQL NOT NULL,
    USUARIO varchar(255) COLLATE TSQL NULL,
    impresora varchar(255) COLLATE TSQL,
    CantCopias varchar(20) COLLATE TSQL,
    CantLineas varchar(20) COLLATE TSQL,
    DestinoDefault varchar(50) COLLATE TSQL
);
CREATE UNIQUE INDEX UQ_TA_CONFIG_IMP_CPTE ON TA_CONFIG_IMP_CPTE (TC, LETRA, IFNULL(USUARIO, ''));

CREATE TABLE TA_CONDIVA (
    Codigo int NOT NULL PRIMARY KEY,
    DESCRIPCION varchar(50) COLLATE TSQL
);

CREATE TABLE V_MV_CPTE_ELECTRONICOS (
    TC varchar(4) COLLATE TSQL NOT NULL,
    IDCOMPROBANTE varchar(13) COLLATE TSQL NOT NULL,
    IDCOMPLEMENTO int NOT NULL DEFAULT 0,
    Fecha_CPTE datetime
);
CREATE INDEX IX_V_MV_CPTE_ELECTRONICOS ON V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE);

-- usaefc: the unit issues electronic vouchers; ruta_reporte: the folder of its own forms.
ALTER TABLE V_TA_UnidadNegocio ADD COLUMN usaefc bit NOT NULL DEFAULT 0;
ALTER TABLE V_TA_UnidadNegocio ADD COLUMN ruta_reporte varchar(255) COLLATE TSQL;
