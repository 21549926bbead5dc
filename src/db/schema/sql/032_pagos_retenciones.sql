-- Withholding codes and their scales, and the company's tax accounts (one row).

CREATE TABLE V_TA_RETENCIONES (
    IDRETENCION varchar(4) COLLATE TSQL NOT NULL PRIMARY KEY,
    DESCRIPCION varchar(50) COLLATE TSQL NOT NULL,
    Tipo varchar(10) COLLATE TSQL,
    MINIMONOIMPONIBLE money NOT NULL DEFAULT 0,
    Porcentaje decimal(9,4) NOT NULL DEFAULT 0,
    MinimoExcluido money NOT NULL DEFAULT 0,
    NoAcumulativa bit NOT NULL DEFAULT 0,
    Cuenta varchar(15) COLLATE TSQL
);

-- Scale of a code: for a base between Desde and Hasta, Importe plus Porcentaje of the excess
-- over sobreExcedente.
CREATE TABLE V_TA_ESCALARETENCIONES (
    Id integer PRIMARY KEY AUTOINCREMENT,
    IDRETENCION varchar(4) COLLATE TSQL NOT NULL REFERENCES V_TA_RETENCIONES (IDRETENCION),
    Desde money NOT NULL DEFAULT 0,
    Hasta money NOT NULL DEFAULT 0,
    Importe money NOT NULL DEFAULT 0,
    sobreExcedente money NOT NULL DEFAULT 0,
    Porcentaje decimal(9,4) NOT NULL DEFAULT 0
);
CREATE INDEX IX_V_TA_ESCALARETENCIONES ON V_TA_ESCALARETENCIONES (IDRETENCION);

CREATE TABLE TA_CUENTASIVA (
    Id integer PRIMARY KEY AUTOINCREMENT,
    CFI_IVARI varchar(15) COLLATE TSQL,
    CFI_IVARNI varchar(15) COLLATE TSQL,
    DFI_IVARI varchar(15) COLLATE TSQL,
    DFI_IVARNI varchar(15) COLLATE TSQL,
    PG_DESCUENTO varchar(15) COLLATE TSQL,
    CB_DESCUENTO varchar(15) COLLATE TSQL,
    PG_RETGAN varchar(15) COLLATE TSQL,
    PG_RETIB varchar(15) COLLATE TSQL,
    PG_RETIVA varchar(15) COLLATE TSQL,
    PG_RETSUSS varchar(15) COLLATE TSQL,
    PG_ANTICIPOS varchar(15) COLLATE TSQL
);
