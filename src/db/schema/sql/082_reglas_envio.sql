-- Sending rules: a voucher kind found in codigoactivador is mailed with this sender, fallback
-- recipient, subject prefix and message; SinConfirmacion sends without showing the form. A view
-- of the suite on the server; a table here.
CREATE TABLE v_ma_email (
    IdRegla integer PRIMARY KEY AUTOINCREMENT,
    codigoactivador varchar(250) COLLATE TSQL,
    baja smallint NOT NULL DEFAULT 0,
    SinConfirmacion bit,
    De varchar(500) COLLATE TSQL,
    Para varchar(500) COLLATE TSQL,
    Asunto varchar(250) COLLATE TSQL,
    mensaje text COLLATE TSQL
);
