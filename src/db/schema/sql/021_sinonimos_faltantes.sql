-- Security synonyms over the lookup tables that exist by now: a user who is not an administrator
-- reads these views (the database object rewrites the names), so they must exist on SQLite too.
-- On the suite's server they belong to the database; here they show every row.
CREATE VIEW SS_V_TA_DEPOSITO AS SELECT * FROM V_TA_DEPOSITO;
CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS;

-- Articles reported missing from the list lookup window.
CREATE TABLE V_MV_FALTANTES (
    Id integer PRIMARY KEY AUTOINCREMENT,
    FechaHora datetime,
    IdArticulo varchar(25) COLLATE TSQL,
    Descripcion varchar(200) COLLATE TSQL,
    Usuario varchar(50) COLLATE TSQL
);
