-- What the print data of invoices, notes, delivery notes, orders, budgets and work orders read:
-- the lines, observations, tasks and diary entries of each voucher, the pending order lines, the
-- customs dispatches of batches, and the work table of the QR and logo pictures.

-- The tax agency's voucher code of a voucher (201.. are credit invoices).
ALTER TABLE V_MV_CPTE ADD COLUMN CodCpteAfip varchar(4) COLLATE TSQL;
-- The authorisation code (CAE) of an electronic voucher.
ALTER TABLE V_MV_CPTE_ELECTRONICOS ADD COLUMN CAE varchar(20) COLLATE TSQL;
-- The supplier's code of an article.
ALTER TABLE MA_ARTICULOS ADD COLUMN CodigoArtProveedor varchar(25) COLLATE TSQL;
-- The print work table again (it only holds printouts being built): Seccion unlimited, as it
-- carries section titles and batch lists; CANTIDAD_ORIGEN the quantity of the line of origin.
DROP TABLE AUX_MV_CPTE;
CREATE TABLE AUX_MV_CPTE (
    ID integer PRIMARY KEY AUTOINCREMENT,
    USUARIO varchar(255) COLLATE TSQL,
    TC varchar(4) COLLATE TSQL,
    IDCOMPROBANTE varchar(13) COLLATE TSQL,
    IDCOMPLEMENTO int,
    TIPO varchar(10) COLLATE TSQL,
    Seccion text COLLATE TSQL,
    COLUMNA1 varchar(255) COLLATE TSQL,
    COLUMNA2 varchar(4000) COLLATE TSQL,
    COLUMNA3 varchar(255) COLLATE TSQL,
    COLUMNA4 varchar(255) COLLATE TSQL,
    COLUMNA5 varchar(255) COLLATE TSQL,
    COLUMNA6 varchar(255) COLLATE TSQL,
    COLUMNA7 varchar(255) COLLATE TSQL,
    COLUMNA8 varchar(255) COLLATE TSQL,
    COLUMNA9 varchar(255) COLLATE TSQL,
    COLUMNA10 varchar(255) COLLATE TSQL,
    COLUMNA11 varchar(255) COLLATE TSQL,
    COLUMNA12 varchar(255) COLLATE TSQL,
    COLUMNA13 varchar(255) COLLATE TSQL,
    COLUMNA14 varchar(255) COLLATE TSQL,
    COLUMNA15 varchar(255) COLLATE TSQL,
    COLUMNA16 varchar(255) COLLATE TSQL,
    COLUMNA17 varchar(255) COLLATE TSQL,
    Encabezado varchar(2000) COLLATE TSQL,
    PieDePagina varchar(2000) COLLATE TSQL,
    FormaDePago varchar(255) COLLATE TSQL,
    IMPORTEENLETRAS varchar(500) COLLATE TSQL,
    IDARTICULO varchar(50) COLLATE TSQL,
    CANTIDAD_ORIGEN decimal(18,4)
);
CREATE INDEX IX_AUX_MV_CPTE ON AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE);

-- One row per line of a voucher (articles, supplies, products). Importe is the unit price as
-- stored, importe_s_iva without VAT, AlicIVA the VAT rate in percent; Nro_Lote and Nro_Serie
-- are "|" lists (serial entry i goes with batch i).
CREATE TABLE V_MV_CPTEINSUMOS (
    ID integer PRIMARY KEY AUTOINCREMENT,
    TC varchar(4) COLLATE TSQL NOT NULL,
    IdComprobante varchar(13) COLLATE TSQL NOT NULL,
    IdComplemento int NOT NULL DEFAULT 0,
    IdArticulo varchar(25) COLLATE TSQL,
    Descripcion varchar(255) COLLATE TSQL,
    IdUnidad varchar(10) COLLATE TSQL,
    Cantidad decimal(18,4),
    Importe decimal(18,4),
    importe_s_iva decimal(18,4),
    AlicIVA decimal(18,4),
    Total decimal(18,4),
    Nro_Lote varchar(2000) COLLATE TSQL,
    Nro_Serie varchar(2000) COLLATE TSQL,
    PorcDto decimal(18,4),
    Impuestos decimal(18,4),
    ControladoPor varchar(20) COLLATE TSQL,
    CantidadUd decimal(18,4),
    IdUnidadBase varchar(10) COLLATE TSQL,
    Equiv_UDBase decimal(18,4),
    CANTIDAD_ORIGEN decimal(18,4),
    EntregadoMOstrador decimal(18,4),
    Ud_Pr varchar(10) COLLATE TSQL,
    Importe_Ud decimal(18,4),
    -- kitchen and bar tickets: what is already prepared and what is still to invoice
    Cantidadpreparada decimal(18,4) NOT NULL DEFAULT 0,
    CANTIDADAFACTURAR decimal(18,4) NOT NULL DEFAULT 0
);
CREATE INDEX IX_V_MV_CPTEINSUMOS ON V_MV_CPTEINSUMOS (TC, IdComprobante, IdComplemento);

-- Observations of a voucher: Tipo_Obs "EN" heading, "PP" footer, "OC" other-concept lines.
CREATE TABLE V_MV_CPTE_Observ (
    ID integer PRIMARY KEY AUTOINCREMENT,
    TC varchar(4) COLLATE TSQL NOT NULL,
    IDCOMPROBANTE varchar(13) COLLATE TSQL NOT NULL,
    IDCOMPLEMENTO int NOT NULL DEFAULT 0,
    Tipo_Obs varchar(2) COLLATE TSQL NOT NULL,
    Observacion varchar(2000) COLLATE TSQL,
    Importe decimal(18,4),
    importe_s_iva decimal(18,4),
    fechavj varchar(20) COLLATE TSQL,
    NroViaje varchar(20) COLLATE TSQL
);
CREATE INDEX IX_V_MV_CPTE_Observ ON V_MV_CPTE_Observ (TC, IDCOMPROBANTE, IDCOMPLEMENTO);

-- Tasks of a voucher; Horas is the task's time in minutes; descripcionadicional plain or RTF.
CREATE TABLE V_MV_CPTETAREAS (
    ID integer PRIMARY KEY AUTOINCREMENT,
    TC varchar(4) COLLATE TSQL NOT NULL,
    IDCOMPROBANTE varchar(13) COLLATE TSQL NOT NULL,
    IDCOMPLEMENTO int NOT NULL DEFAULT 0,
    IDTAREA varchar(20) COLLATE TSQL NOT NULL,
    Descripcion varchar(255) COLLATE TSQL,
    Horas decimal(18,4),
    ValorHora decimal(18,4),
    Total decimal(18,4),
    valorHora_S_Iva decimal(18,4),
    descripcionadicional text COLLATE TSQL
);

-- Diary entries of the tasks of a voucher; Minutos is the time worked.
CREATE TABLE V_MV_DIARIOS (
    ID integer PRIMARY KEY AUTOINCREMENT,
    TC varchar(4) COLLATE TSQL NOT NULL,
    IDCOMPROBANTE varchar(13) COLLATE TSQL NOT NULL,
    IDCOMPLEMENTO int NOT NULL DEFAULT 0,
    IDTAREA varchar(20) COLLATE TSQL NOT NULL,
    Descripcion varchar(255) COLLATE TSQL,
    Observaciones varchar(2000) COLLATE TSQL,
    Minutos decimal(18,4)
);

-- Order lines still pending delivery: the "NP" lines whose quantity exceeds what the delivery
-- notes made from that order ("RM" with ComprobanteOrigen the order) delivered of the article.
CREATE VIEW VT_V_MV_Insumos_NPPendiente AS
SELECT i.ID, i.TC, i.IdComprobante AS IDCOMPROBANTE, i.IdArticulo AS IDARTICULO, i.Cantidad,
       i.Cantidad - COALESCE((SELECT SUM(r.Cantidad) FROM V_MV_CPTEINSUMOS r
                              JOIN V_MV_CPTE c ON c.TC = r.TC AND c.IdComprobante = r.IdComprobante
                                              AND c.IdComplemento = r.IdComplemento
                              WHERE r.TC = 'RM' AND c.TCOrigen = 'NP' AND c.ComprobanteOrigen = i.IdComprobante
                                AND r.IdArticulo = i.IdArticulo), 0) AS Pendiente
FROM V_MV_CPTEINSUMOS i
WHERE i.TC = 'NP'
  AND i.Cantidad > COALESCE((SELECT SUM(r.Cantidad) FROM V_MV_CPTEINSUMOS r
                             JOIN V_MV_CPTE c ON c.TC = r.TC AND c.IdComprobante = r.IdComprobante
                                             AND c.IdComplemento = r.IdComplemento
                             WHERE r.TC = 'RM' AND c.TCOrigen = 'NP' AND c.ComprobanteOrigen = i.IdComprobante
                               AND r.IdArticulo = i.IdArticulo), 0);

-- Customs dispatches: a batch number that is a dispatch, its control text and its origin.
CREATE TABLE stk_despachos (
    NroLote varchar(50) COLLATE TSQL NOT NULL PRIMARY KEY,
    ControladoPor varchar(50) COLLATE TSQL,
    Descripcion varchar(100) COLLATE TSQL
);

-- The pictures of an electronic voucher's printout, one row per workstation and voucher.
CREATE TABLE AUX_MV_CPTEQR (
    ID integer PRIMARY KEY AUTOINCREMENT,
    Usuario varchar(50) COLLATE TSQL,
    TC varchar(4) COLLATE TSQL,
    IdComprobante varchar(13) COLLATE TSQL,
    muestra_logo varchar(2) COLLATE TSQL,
    QR_AFIP blob,
    IMG_AFIP blob,
    LOGO_EMPRESA blob
);
CREATE INDEX IX_AUX_MV_CPTEQR ON AUX_MV_CPTEQR (Usuario, TC, IdComprobante);

-- Rates get an identity: the last row entered on a day is the one with the highest ID. Old
-- rows are numbered in the order of their moment.
ALTER TABLE ta_Cotizacion ADD COLUMN ID int;
UPDATE ta_Cotizacion SET ID = (SELECT COUNT(*) FROM ta_Cotizacion c WHERE c.fecha_hora <= ta_Cotizacion.fecha_hora);
CREATE TRIGGER TR_ta_Cotizacion_ID AFTER INSERT ON ta_Cotizacion WHEN NEW.ID IS NULL
BEGIN
    UPDATE ta_Cotizacion SET ID = (SELECT COALESCE(MAX(ID), 0) + 1 FROM ta_Cotizacion)
    WHERE fecha_hora = NEW.fecha_hora;
END;
