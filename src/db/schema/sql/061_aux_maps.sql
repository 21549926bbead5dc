-- The map export of the data grid: the ticked suppliers' addresses for the map tool, one batch
-- per export and user (the user's earlier rows are deleted by the next export).
CREATE TABLE aux_Maps (
    Id integer PRIMARY KEY AUTOINCREMENT,
    RAZON_SOCIAL varchar(100) COLLATE TSQL,
    Contenido varchar(400) COLLATE TSQL,
    USUARIO varchar(50) COLLATE TSQL,
    Nombre varchar(30) COLLATE TSQL
);

-- The address columns the map reads on the suppliers' view (Calle, Localidad, CPostal,
-- Provincia) come with the suppliers' table.
