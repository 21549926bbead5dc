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

-- The article lines of a voucher (V_MV_CpteInsumos) come with the voucher print data tables.
