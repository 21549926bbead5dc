-- Suppliers, clients, articles, stock and contacts as the lookups read them.
-- Text columns compare as SQL Server's default collation does (COLLATE TSQL).

-- Suppliers and clients: CODIGO is the account; a removed one keeps its row with Dada_De_Baja = 1.
CREATE TABLE MA_PROVEEDORES (
    CODIGO varchar(15) COLLATE TSQL NOT NULL PRIMARY KEY,
    RAZON_SOCIAL varchar(100) COLLATE TSQL NOT NULL,
    NUMERO_DOCUMENTO varchar(13) COLLATE TSQL,
    CONTACTO varchar(100) COLLATE TSQL,
    CtaCodigo varchar(15) COLLATE TSQL,
    Dada_De_Baja bit NOT NULL DEFAULT 0
);

CREATE TABLE MA_CLIENTES (
    CODIGO varchar(15) COLLATE TSQL NOT NULL PRIMARY KEY,
    RAZON_SOCIAL varchar(100) COLLATE TSQL NOT NULL,
    NUMERO_DOCUMENTO varchar(13) COLLATE TSQL,
    CONTACTO varchar(100) COLLATE TSQL,
    CtaCodigo varchar(15) COLLATE TSQL,
    Dada_De_Baja bit NOT NULL DEFAULT 0
);

-- The suppliers' and clients' views: one row per account, removed ones included.
CREATE VIEW VT_PROVEEDORES AS SELECT * FROM MA_PROVEEDORES;
CREATE VIEW VT_CLIENTES AS SELECT * FROM MA_CLIENTES;

CREATE TABLE MA_ARTICULOS (
    IDARTICULO varchar(25) COLLATE TSQL NOT NULL PRIMARY KEY,
    DESCRIPCION varchar(100) COLLATE TSQL NOT NULL,
    PRECIO decimal(18,4) NOT NULL DEFAULT 0,
    PuntoPedido decimal(18,2) NOT NULL DEFAULT 0,
    RutaImagen varchar(255) COLLATE TSQL,
    Activo bit NOT NULL DEFAULT 1,
    SUSPENDIDO bit NOT NULL DEFAULT 0
);

-- Every article (V_), the ones the lookups offer (VT_, same rows: the lookups filter
-- SUSPENDIDO themselves) and the articles as the stock search names them (STK_).
CREATE VIEW V_MA_ARTICULOS AS SELECT * FROM MA_ARTICULOS;
CREATE VIEW VT_MA_ARTICULOS AS SELECT * FROM MA_ARTICULOS;
CREATE VIEW STK_MA_ARTICULOS AS SELECT * FROM MA_ARTICULOS;

-- Stock per article and deposit (an indexed view on the server; kept as a table here).
CREATE TABLE Stk_Stock_UDKG (
    IDArticulo varchar(25) COLLATE TSQL NOT NULL,
    IdDeposito int NOT NULL,
    CantidadUD decimal(18,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_Stk_Stock_UDKG PRIMARY KEY (IDArticulo, IdDeposito)
);

-- Prices per price list.
CREATE TABLE V_MA_Precios (
    IdArticulo varchar(25) COLLATE TSQL NOT NULL,
    IdLista int NOT NULL,
    PRECIO decimal(18,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_V_MA_Precios PRIMARY KEY (IdArticulo, IdLista)
);

CREATE TABLE MA_CONTACTOS (
    idContacto integer PRIMARY KEY AUTOINCREMENT,
    Nombre_y_Apellido varchar(100) COLLATE TSQL,
    Domicilio varchar(100) COLLATE TSQL,
    Localidad varchar(100) COLLATE TSQL,
    Telefono varchar(50) COLLATE TSQL
);

CREATE TABLE ta_codigospostales (
    cp varchar(8) COLLATE TSQL NOT NULL PRIMARY KEY,
    LOCALIDAD varchar(100) COLLATE TSQL NOT NULL,
    PARTIDO varchar(100) COLLATE TSQL,
    DESCRIPCION varchar(100) COLLATE TSQL
);
