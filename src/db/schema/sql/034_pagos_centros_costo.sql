-- Cost centres: the centres, the accounts that are distributed (per unit), the distribution
-- tables, the cost-centre rows of entry lines and the subdiary of a voucher type.

CREATE TABLE TA_CCOSTO (
    CODIGO varchar(4) COLLATE TSQL NOT NULL PRIMARY KEY,
    DESCRIPCION varchar(50) COLLATE TSQL NOT NULL,
    Titulo bit NOT NULL DEFAULT 0
);

CREATE TABLE MA_CUENTASCCOSTO (
    CUENTA varchar(15) COLLATE TSQL NOT NULL,
    CCOSTO varchar(4) COLLATE TSQL NOT NULL,
    PORCENTAJE decimal(9,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_MA_CUENTASCCOSTO PRIMARY KEY (CUENTA, CCOSTO)
);

CREATE TABLE MA_CUENTASCCOSTO_UNEG (
    CUENTA varchar(15) COLLATE TSQL NOT NULL,
    UNEGOCIO varchar(4) COLLATE TSQL NOT NULL,
    CCOSTO varchar(4) COLLATE TSQL NOT NULL,
    PORCENTAJE decimal(9,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_MA_CUENTASCCOSTO_UNEG PRIMARY KEY (CUENTA, UNEGOCIO, CCOSTO)
);

-- Distribution tables: a named set of centres and percentages.
CREATE TABLE MA_CUENTAS_CCDIST (
    CODIGO varchar(10) COLLATE TSQL NOT NULL,
    DESCRIPCION varchar(50) COLLATE TSQL,
    CCOSTO varchar(4) COLLATE TSQL NOT NULL,
    PORCENTAJE decimal(9,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_MA_CUENTAS_CCDIST PRIMARY KEY (CODIGO, CCOSTO)
);

CREATE TABLE MV_ASIENTOSCCOSTO (
    Id integer PRIMARY KEY AUTOINCREMENT,
    Fecha datetime,
    Cuenta varchar(15) COLLATE TSQL NOT NULL,
    CCosto varchar(4) COLLATE TSQL NOT NULL,
    Porcentaje decimal(9,4),
    Importe money NOT NULL DEFAULT 0,
    [Debe-Haber] varchar(1) COLLATE TSQL,
    Moneda varchar(4) COLLATE TSQL,
    [numero asiento] int,
    MES_OPERATIVO smallint,
    Periodo varchar(4) COLLATE TSQL,
    Tipo_Reg varchar(4) COLLATE TSQL,
    TC varchar(4) COLLATE TSQL,
    Sucursal varchar(4) COLLATE TSQL,
    Numero varchar(8) COLLATE TSQL,
    Letra varchar(1) COLLATE TSQL,
    Secuencia int,
    UNegocio varchar(4) COLLATE TSQL
);
CREATE INDEX IX_MV_ASIENTOSCCOSTO ON MV_ASIENTOSCCOSTO (Periodo, MES_OPERATIVO, Tipo_Reg, [numero asiento]);

CREATE TABLE MA_SUBDIARIOSCOMPROBANTES (
    TC varchar(4) COLLATE TSQL NOT NULL PRIMARY KEY,
    SUBDIARIO varchar(4) COLLATE TSQL NOT NULL
);
