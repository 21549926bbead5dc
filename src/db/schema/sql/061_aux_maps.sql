-- The map export of the data grid: the ticked suppliers' addresses for the map tool, one batch
-- per export and user (the user's earlier rows are deleted by the next export).
CREATE TABLE aux_Maps (
    Id integer PRIMARY KEY AUTOINCREMENT,
    RAZON_SOCIAL varchar(100) COLLATE TSQL,
    Contenido varchar(400) COLLATE TSQL,
    USUARIO varchar(50) COLLATE TSQL,
    Nombre varchar(30) COLLATE TSQL
);

-- The address columns the map reads on the suppliers' view (provincia refers to TA_ESTADOS).
ALTER TABLE MA_PROVEEDORES ADD COLUMN CALLE varchar(100) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN localidad varchar(60) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN CPOSTAL varchar(10) COLLATE TSQL;
ALTER TABLE MA_PROVEEDORES ADD COLUMN provincia varchar(10) COLLATE TSQL;
