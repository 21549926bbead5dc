-- Voucher types, number books, currencies and the movement tables of the payments: voucher
-- headers, accounting-entry lines and applications. Text columns compare as SQL Server's
-- default collation does (COLLATE TSQL); amounts are money; dates are stored as ISO text.

-- General voucher types; "Debe-Haber" is the side of the type.
CREATE TABLE TA_COMPROBANTES (
    CODIGO varchar(4) COLLATE TSQL NOT NULL PRIMARY KEY,
    DESCRIPCION varchar(50) COLLATE TSQL,
    Sistema varchar(20) COLLATE TSQL,
    [Debe-Haber] varchar(1) COLLATE TSQL,
    ES varchar(2) COLLATE TSQL,
    ModificaNumeracion varchar(5) COLLATE TSQL,
    TCNumeracion varchar(4) COLLATE TSQL,
    -- Letter groups of a book kept on the type itself (types without books in V_TA_CPTE).
    Letras varchar(10) COLLATE TSQL,
    A_SUC_DEFAULT int NOT NULL DEFAULT 0, A_ULTIMO_NRO int NOT NULL DEFAULT 0,
    A_NRO_DESDE int NOT NULL DEFAULT 0, A_NRO_HASTA int NOT NULL DEFAULT 0, VenceA datetime,
    B_SUC_DEFAULT int NOT NULL DEFAULT 0, B_ULTIMO_NRO int NOT NULL DEFAULT 0,
    B_NRO_DESDE int NOT NULL DEFAULT 0, B_NRO_HASTA int NOT NULL DEFAULT 0, VenceB datetime,
    C_SUC_DEFAULT int NOT NULL DEFAULT 0, C_ULTIMO_NRO int NOT NULL DEFAULT 0,
    C_NRO_DESDE int NOT NULL DEFAULT 0, C_NRO_HASTA int NOT NULL DEFAULT 0, VenceC datetime,
    E_SUC_DEFAULT int NOT NULL DEFAULT 0, E_ULTIMO_NRO int NOT NULL DEFAULT 0,
    E_NRO_DESDE int NOT NULL DEFAULT 0, E_NRO_HASTA int NOT NULL DEFAULT 0, VenceE datetime,
    R_SUC_DEFAULT int NOT NULL DEFAULT 0, R_ULTIMO_NRO int NOT NULL DEFAULT 0,
    R_NRO_DESDE int NOT NULL DEFAULT 0, R_NRO_HASTA int NOT NULL DEFAULT 0, VenceR datetime,
    X_SUC_DEFAULT int NOT NULL DEFAULT 0, X_ULTIMO_NRO int NOT NULL DEFAULT 0,
    X_NRO_DESDE int NOT NULL DEFAULT 0, X_NRO_HASTA int NOT NULL DEFAULT 0, VenceX datetime,
    M_SUC_DEFAULT int NOT NULL DEFAULT 0, M_ULTIMO_NRO int NOT NULL DEFAULT 0,
    M_NRO_DESDE int NOT NULL DEFAULT 0, M_NRO_HASTA int NOT NULL DEFAULT 0, VenceM datetime
);

-- Number books: one row per book of a voucher type (CODIGO in the four-character lookup form).
-- A book serves the letters of Letras (the first is its default); per letter L it has its
-- point of sale L_SUC_DEFAULT, the next number L_ULTIMO_NRO, the range L_NRO_DESDE..L_NRO_HASTA
-- and the range's expiry VenceL. An empty UNEGOCIO serves every unit. Sistema/DebeHaber/ES give
-- the side of the type ("COMPRAS": "H" a debt of the company, "D" a credit).
CREATE TABLE V_TA_CPTE (
    CODIGO varchar(4) COLLATE TSQL NOT NULL,
    TALONARIO int NOT NULL DEFAULT 1,
    DESCRIPCION varchar(50) COLLATE TSQL,
    SISTEMA varchar(20) COLLATE TSQL,
    DebeHaber varchar(1) COLLATE TSQL,
    ES varchar(2) COLLATE TSQL,
    EXTERNO varchar(5) COLLATE TSQL,
    Modificanumeracion varchar(5) COLLATE TSQL,
    UNEGOCIO varchar(4) COLLATE TSQL,
    Letras varchar(10) COLLATE TSQL,
    A_SUC_DEFAULT int NOT NULL DEFAULT 0, A_ULTIMO_NRO int NOT NULL DEFAULT 0,
    A_NRO_DESDE int NOT NULL DEFAULT 0, A_NRO_HASTA int NOT NULL DEFAULT 0, VenceA datetime,
    B_SUC_DEFAULT int NOT NULL DEFAULT 0, B_ULTIMO_NRO int NOT NULL DEFAULT 0,
    B_NRO_DESDE int NOT NULL DEFAULT 0, B_NRO_HASTA int NOT NULL DEFAULT 0, VenceB datetime,
    C_SUC_DEFAULT int NOT NULL DEFAULT 0, C_ULTIMO_NRO int NOT NULL DEFAULT 0,
    C_NRO_DESDE int NOT NULL DEFAULT 0, C_NRO_HASTA int NOT NULL DEFAULT 0, VenceC datetime,
    E_SUC_DEFAULT int NOT NULL DEFAULT 0, E_ULTIMO_NRO int NOT NULL DEFAULT 0,
    E_NRO_DESDE int NOT NULL DEFAULT 0, E_NRO_HASTA int NOT NULL DEFAULT 0, VenceE datetime,
    R_SUC_DEFAULT int NOT NULL DEFAULT 0, R_ULTIMO_NRO int NOT NULL DEFAULT 0,
    R_NRO_DESDE int NOT NULL DEFAULT 0, R_NRO_HASTA int NOT NULL DEFAULT 0, VenceR datetime,
    X_SUC_DEFAULT int NOT NULL DEFAULT 0, X_ULTIMO_NRO int NOT NULL DEFAULT 0,
    X_NRO_DESDE int NOT NULL DEFAULT 0, X_NRO_HASTA int NOT NULL DEFAULT 0, VenceX datetime,
    M_SUC_DEFAULT int NOT NULL DEFAULT 0, M_ULTIMO_NRO int NOT NULL DEFAULT 0,
    M_NRO_DESDE int NOT NULL DEFAULT 0, M_NRO_HASTA int NOT NULL DEFAULT 0, VenceM datetime,
    CONSTRAINT PK_V_TA_CPTE PRIMARY KEY (CODIGO, TALONARIO)
);

-- Numbers taken and not yet used by a saved voucher.
CREATE TABLE V_MV_CTROL_CPTE (
    Id integer PRIMARY KEY AUTOINCREMENT,
    TC varchar(4) COLLATE TSQL NOT NULL,
    SUCURSAL varchar(4) COLLATE TSQL NOT NULL,
    NUMERO varchar(8) COLLATE TSQL NOT NULL,
    LETRA varchar(1) COLLATE TSQL NOT NULL,
    FECHAHORA datetime,
    PC varchar(50) COLLATE TSQL,
    Usuario varchar(50) COLLATE TSQL
);
CREATE INDEX IX_V_MV_CTROL_CPTE ON V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA);

-- Currencies; the local one is "   1".
CREATE TABLE TA_MONEDAS (
    CODIGO varchar(4) COLLATE TSQL NOT NULL PRIMARY KEY,
    DESCRIPCION varchar(50) COLLATE TSQL NOT NULL,
    Simbolo varchar(5) COLLATE TSQL
);

-- Voucher headers of every system. IdComprobante is branch (4) + number (8) + letter (1).
-- Moneda "1" is the local currency; Estado "1" blocks the voucher for payment.
CREATE TABLE V_MV_CPTE (
    Id integer PRIMARY KEY AUTOINCREMENT,
    Fecha datetime,
    FechaEstInicio datetime,
    Vencimiento datetime,
    TC varchar(4) COLLATE TSQL NOT NULL,
    IdComprobante varchar(13) COLLATE TSQL NOT NULL,
    IdComplemento int NOT NULL DEFAULT 0,
    Cuenta varchar(15) COLLATE TSQL NOT NULL,
    Nombre varchar(100) COLLATE TSQL,
    DOMICILIO varchar(50) COLLATE TSQL,
    Localidad varchar(50) COLLATE TSQL,
    CodigoPostal varchar(8) COLLATE TSQL,
    IDPROVINCIA varchar(4) COLLATE TSQL,
    TELEFONO varchar(50) COLLATE TSQL,
    DOCUMENTOTIPO varchar(4) COLLATE TSQL,
    DOCUMENTONUMERO varchar(13) COLLATE TSQL,
    CondicionIva varchar(4) COLLATE TSQL,
    IDMOTIVOCPRAVTA varchar(4) COLLATE TSQL,
    RETGAN_IdRetencion varchar(4) COLLATE TSQL, RETGAN_BaseImponible money, RETGAN_Importe money, RETGAN_NRO int,
    RETIBR_IdRetencion varchar(4) COLLATE TSQL, RETIBR_BaseImponible money, RETIBR_Importe money, RETIBR_NRO int,
    RETIVA_IdRetencion varchar(4) COLLATE TSQL, RETIVA_BaseImponible money, RETIVA_Importe money, RETIVA_NRO int,
    RETSUSS_IdRetencion varchar(4) COLLATE TSQL, RETSUSS_BaseImponible money, RETSUSS_Importe money, RETSUSS_NRO int,
    COMENTARIOS varchar(100) COLLATE TSQL,
    TCOrigen varchar(4) COLLATE TSQL,
    ComprobanteOrigen varchar(13) COLLATE TSQL,
    Finalizada bit NOT NULL DEFAULT 0,
    FechaFinalizacion datetime,
    Importe money NOT NULL DEFAULT 0,
    IMPORTE_S_IVA money NOT NULL DEFAULT 0,
    ImpDescuento1 money NOT NULL DEFAULT 0,
    idreparto int NOT NULL DEFAULT 0,
    sucursal varchar(4) COLLATE TSQL,
    Numero varchar(8) COLLATE TSQL,
    Letra varchar(1) COLLATE TSQL,
    unegocio varchar(4) COLLATE TSQL,
    UNEGOCIO_DESTINO varchar(4) COLLATE TSQL,
    Usuario varchar(50) COLLATE TSQL,
    Moneda varchar(4) COLLATE TSQL NOT NULL DEFAULT '1',
    Estado varchar(2) COLLATE TSQL NOT NULL DEFAULT '0',
    ANULADA bit NOT NULL DEFAULT 0
);
-- The program numbers its own types: a number taken twice fails with a duplicate key (2627).
CREATE UNIQUE INDEX UQ_V_MV_CPTE_PROPIOS ON V_MV_CPTE (TC, IdComprobante, IdComplemento)
    WHERE TC IN ('PG', 'PGFP', 'OPG', 'REC', 'CB', 'CBFP', 'OT', 'FC', 'NC', 'ND', 'NCFP', 'NDFP', 'RET');
-- Vouchers numbered by the supplier are unique per supplier.
CREATE UNIQUE INDEX UQ_V_MV_CPTE_CUENTA ON V_MV_CPTE (TC, IdComprobante, IdComplemento, Cuenta);
CREATE INDEX IX_V_MV_CPTE_CUENTA ON V_MV_CPTE (Cuenta, TC);
CREATE INDEX IX_V_MV_CPTE_COMPROBANTE ON V_MV_CPTE (TC, sucursal, Numero, Letra);

-- Accounting-entry lines. The supplier's line of a purchase voucher carries the VAT-book
-- figures (liva_ columns); cheque lines carry bank, number, due date and clearing.
CREATE TABLE MV_ASIENTOS (
    Id integer PRIMARY KEY AUTOINCREMENT,
    Fecha datetime,
    FechaSubdiario datetime,
    UNegocio varchar(4) COLLATE TSQL,
    MES_OPERATIVO smallint,
    [numero asiento] int,
    Cuenta varchar(15) COLLATE TSQL NOT NULL,
    Secuencia int,
    CABImporte money,
    [DEBE-HABER] varchar(1) COLLATE TSQL,
    Importe money NOT NULL DEFAULT 0,
    Periodo varchar(4) COLLATE TSQL,
    TC varchar(4) COLLATE TSQL,
    Sucursal varchar(4) COLLATE TSQL,
    Numero varchar(8) COLLATE TSQL,
    Letra varchar(1) COLLATE TSQL,
    Tipo_Reg varchar(4) COLLATE TSQL,
    Detalle varchar(100) COLLATE TSQL,
    Moneda varchar(4) COLLATE TSQL,
    Cotizacion decimal(18,4),
    IDCAJAS varchar(4) COLLATE TSQL,
    cabcuenta varchar(15) COLLATE TSQL,
    CabNombre varchar(100) COLLATE TSQL,
    CabCUIT varchar(13) COLLATE TSQL,
    CabCondIVA varchar(4) COLLATE TSQL,
    LIVA_Ret_Perc money,
    LIVA_Ret_IBtos money,
    LIVA_Ret_Ganancias money,
    IdBanco varchar(4) COLLATE TSQL,
    NroComprobanteBancario varchar(30) COLLATE TSQL,
    Clearing smallint,
    ChPropio bit,
    Vencimiento datetime,
    CuentaOrigen varchar(15) COLLATE TSQL,
    CuentaDestino varchar(15) COLLATE TSQL,
    Tj_Observaciones varchar(255) COLLATE TSQL,
    USUARIO_LOGEADO varchar(50) COLLATE TSQL,
    Fechahora_Grabacion datetime,
    liva_impnetograv money,
    Liva_Exento money,
    LIVA_ImpNetoNGrav money,
    LIVA_TOTAL money,
    liva_aliciva decimal(9,4),
    liva_alicivarec decimal(9,4),
    liva_aliciva2 decimal(9,4),
    liva_aliciva3 decimal(9,4),
    liva_aliciva4 decimal(9,4)
);
CREATE INDEX IX_MV_ASIENTOS_CPTE ON MV_ASIENTOS (TC, Sucursal, Numero, Letra);
CREATE INDEX IX_MV_ASIENTOS_CUENTA ON MV_ASIENTOS (Cuenta);
CREATE INDEX IX_MV_ASIENTOS_NUMERO ON MV_ASIENTOS (Periodo, MES_OPERATIVO, Tipo_Reg, [numero asiento]);
CREATE INDEX IX_MV_ASIENTOS_CHEQUE ON MV_ASIENTOS (IdBanco, NroComprobanteBancario);

-- What a user who is not an administrator reads of the entries.
CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS;

-- Applications: the voucher TC/Sucursal/Numero/Letra applies Importe to the voucher
-- Tco_Origen/Sucursal_Origen/numero_Origen/Letra_Origen, written under the payment
-- TC_PRINT/IdComprobante_PRINT.
CREATE TABLE MV_APLICACION (
    Id integer PRIMARY KEY AUTOINCREMENT,
    Cuenta varchar(15) COLLATE TSQL NOT NULL,
    TC varchar(4) COLLATE TSQL NOT NULL,
    Sucursal varchar(4) COLLATE TSQL,
    Numero varchar(8) COLLATE TSQL,
    Letra varchar(1) COLLATE TSQL,
    Tco_Origen varchar(4) COLLATE TSQL,
    Sucursal_Origen varchar(4) COLLATE TSQL,
    numero_Origen varchar(8) COLLATE TSQL,
    Letra_Origen varchar(1) COLLATE TSQL,
    IDCOMPROBANTE_ORIGEN varchar(13) COLLATE TSQL,
    Importe money NOT NULL DEFAULT 0,
    TC_PRINT varchar(4) COLLATE TSQL,
    IdComprobante_PRINT varchar(13) COLLATE TSQL,
    Fecha datetime
);
CREATE INDEX IX_MV_APLICACION_APLICA ON MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra);
CREATE INDEX IX_MV_APLICACION_CUBRE ON MV_APLICACION (Cuenta, Tco_Origen, Sucursal_Origen, numero_Origen, Letra_Origen);
CREATE INDEX IX_MV_APLICACION_PRINT ON MV_APLICACION (TC_PRINT, IdComprobante_PRINT);

-- Alerts shown when an account is chosen.
CREATE TABLE MV_ALERTA (
    Id integer PRIMARY KEY AUTOINCREMENT,
    CUENTA varchar(15) COLLATE TSQL NOT NULL,
    ACTIVO bit NOT NULL DEFAULT 1,
    mensaje varchar(500) COLLATE TSQL
);
CREATE INDEX IX_MV_ALERTA ON MV_ALERTA (CUENTA);
