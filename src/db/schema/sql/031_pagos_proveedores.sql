-- Supplier data the payment reads: address, tax data, withholding codes and the block flag on
-- the suppliers (VT_PROVEEDORES shows them), the accounts' additional data, the cash box of
-- the user and the unit of a cash box, and the means-of-payment accounts of the code search.

ALTER TABLE MA_PROVEEDORES ADD COLUMN Calle varchar(50) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN Numero varchar(10) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN Localidad varchar(50) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN CPostal varchar(8) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN Provincia varchar(4) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN Telefono varchar(50) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN documento_tipo varchar(4) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN iva varchar(4) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN IdMotivoCpra varchar(10) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN BLOQUEO bit NOT NULL DEFAULT 0;
ALTER TABLE MA_PROVEEDORES ADD COLUMN RETGAN_IdRetencion varchar(4) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN RETIBR_IdRetencion varchar(4) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN RETIVA_IdRetencion varchar(4) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN RETSUSS_IdRetencion varchar(4) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN Email varchar(100) COLLATE TSQL;

-- Additional data of any account (suppliers that are not in the suppliers' view included).
CREATE TABLE MA_CUENTASADIC (
    CODIGO varchar(15) COLLATE TSQL NOT NULL PRIMARY KEY,
    RAZON_SOCIAL varchar(100) COLLATE TSQL,
    Calle varchar(50) COLLATE TSQL,
    Numero varchar(10) COLLATE TSQL,
    Localidad varchar(50) COLLATE TSQL,
    CPostal varchar(8) COLLATE TSQL,
    Provincia varchar(4) COLLATE TSQL,
    Telefono varchar(50) COLLATE TSQL,
    documento_tipo varchar(4) COLLATE TSQL,
    NUMERO_DOCUMENTO varchar(13) COLLATE TSQL,
    IVA varchar(4) COLLATE TSQL,
    IdMotivoCpra varchar(10) COLLATE TSQL,
    BLOQUEO bit NOT NULL DEFAULT 0,
    RETGAN_IdRetencion varchar(4) COLLATE TSQL,
    RETIBR_IdRetencion varchar(4) COLLATE TSQL,
    RETIVA_IdRetencion varchar(4) COLLATE TSQL,
    RETSUSS_IdRetencion varchar(4) COLLATE TSQL,
    FHVTOEXENTO datetime,
    Email varchar(100) COLLATE TSQL
);

-- Accounts: cost-centre use of an account and its distribution table.
ALTER TABLE MA_CUENTAS ADD COLUMN USACCOSTOS bit NOT NULL DEFAULT 0;
ALTER TABLE MA_CUENTAS ADD COLUMN CC_DIST varchar(10) COLLATE TSQL;

-- The user's cash box and the unit a cash box belongs to (empty: every unit).
ALTER TABLE TA_USUARIOS ADD COLUMN IDCAJA varchar(4) COLLATE TSQL;
ALTER TABLE V_TA_Cajas ADD COLUMN UNIDADNEGOCIO varchar(4) COLLATE TSQL;

-- The means-of-payment accounts, as the code search lists them.
CREATE VIEW VT_MP_PAGOS AS
    SELECT CODIGO, CodigoOpcional, DESCRIPCION AS Descripcion, MedioDePago, TIPOVISTA, Moneda
    FROM MA_CUENTAS
    WHERE MedioDePago IS NOT NULL AND MedioDePago <> '' AND Inhabilitada = 0;
