-- Contacts of an account by e-mail: the account a contact belongs to, its address and the kinds of
-- voucher it receives (payments and receipts, work orders, purchase orders).
ALTER TABLE MA_CONTACTOS ADD COLUMN CuentaRel varchar(15) COLLATE TSQL;
ALTER TABLE MA_CONTACTOS ADD COLUMN EMail varchar(100) COLLATE TSQL;
ALTER TABLE MA_CONTACTOS ADD COLUMN MAILPGCB bit NOT NULL DEFAULT 0;
ALTER TABLE MA_CONTACTOS ADD COLUMN MAILOT bit NOT NULL DEFAULT 0;
ALTER TABLE MA_CONTACTOS ADD COLUMN MAILOC bit NOT NULL DEFAULT 0;
CREATE INDEX IX_MA_CONTACTOS_CuentaRel ON MA_CONTACTOS (CuentaRel);

-- The account's own e-mail text: one or more addresses separated by ";".
ALTER TABLE MA_CUENTASADIC ADD COLUMN mail varchar(255) COLLATE TSQL;

-- Article group, for the printing of order notes by group.
ALTER TABLE MA_ARTICULOS ADD COLUMN IDRUBRO varchar(4) COLLATE TSQL;

-- Article lines of a voucher (order notes, production orders), written by other programs.
CREATE TABLE V_MV_CpteInsumos (
    Id integer PRIMARY KEY AUTOINCREMENT,
    TC varchar(4) COLLATE TSQL NOT NULL,
    IDCOMPROBANTE varchar(13) COLLATE TSQL NOT NULL,
    IDCOMPLEMENTO int NOT NULL DEFAULT 0,
    IDARTICULO varchar(25) COLLATE TSQL,
    DESCRIPCION varchar(100) COLLATE TSQL,
    CANTIDAD decimal(18,4) NOT NULL DEFAULT 0
);
CREATE INDEX IX_V_MV_CpteInsumos ON V_MV_CpteInsumos (TC, IDCOMPROBANTE, IDCOMPLEMENTO);
