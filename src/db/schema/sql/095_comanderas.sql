-- What the kitchen and bar tickets read: the table (transporte) and the waiter of an order, its
-- item lines with the quantities already prepared (kitchen) and already billed (bar), and the
-- article's weighed flag and routing letters (TalleDefault: "C" kitchen, "B" bar).
ALTER TABLE V_MV_CPTE ADD COLUMN transporte varchar(50) COLLATE TSQL;
ALTER TABLE V_MV_CPTE ADD COLUMN IdVendedor varchar(10) COLLATE TSQL;

ALTER TABLE MA_ARTICULOS ADD COLUMN Pesable bit NOT NULL DEFAULT 0;
ALTER TABLE MA_ARTICULOS ADD COLUMN TalleDefault varchar(10) COLLATE TSQL;

CREATE TABLE IF NOT EXISTS V_MV_CpteInsumos (
    ID integer PRIMARY KEY AUTOINCREMENT,
    TC varchar(4) COLLATE TSQL NOT NULL,
    IDCOMPROBANTE varchar(13) COLLATE TSQL NOT NULL,
    IDCOMPLEMENTO int NOT NULL DEFAULT 0,
    IDARTICULO varchar(25) COLLATE TSQL,
    DESCRIPCION varchar(255) COLLATE TSQL,
    CANTIDAD decimal(18,4) NOT NULL DEFAULT 0,
    Cantidadpreparada decimal(18,4) NOT NULL DEFAULT 0,
    CANTIDADAFACTURAR decimal(18,4) NOT NULL DEFAULT 0,
    IMPORTE_S_IVA money NOT NULL DEFAULT 0,
    IMPORTE money NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_V_MV_CpteInsumos ON V_MV_CpteInsumos (TC, IDCOMPROBANTE);
