-- Access, configuration, audit and lookup tables of the database layer and the start-up.
-- Text columns compare as SQL Server's default collation does (COLLATE TSQL).

CREATE TABLE TA_CONFIGURACION (
    CLAVE varchar(100) COLLATE TSQL NOT NULL,
    GRUPO varchar(50) COLLATE TSQL NOT NULL DEFAULT 'DATOS',
    VALOR text COLLATE TSQL,
    VALORAUX text COLLATE TSQL,
    PoliticaNegocio bit NOT NULL DEFAULT 0,
    CONSTRAINT PK_TA_CONFIGURACION PRIMARY KEY (GRUPO, CLAVE)
);

-- Password holds a salted hash ("pbkdf2-sha256$iterations$salt$hash"), never the password.
CREATE TABLE TA_USUARIOS (
    NOMBRE varchar(50) COLLATE TSQL NOT NULL PRIMARY KEY,
    SISTEMA varchar(20) COLLATE TSQL NOT NULL,
    Password varchar(255) COLLATE TSQL,
    Administrador smallint NOT NULL DEFAULT 0,
    ADMINCENTRAL smallint NOT NULL DEFAULT 0,
    Grupo varchar(20) COLLATE TSQL,
    NombreCompleto varchar(100) COLLATE TSQL,
    UnidadNegocio varchar(4) COLLATE TSQL,
    Caja varchar(4) COLLATE TSQL,
    verproforma smallint NOT NULL DEFAULT 0
);

CREATE TABLE TA_MENU (
    Clave varchar(20) COLLATE TSQL NOT NULL PRIMARY KEY,
    Proceso varchar(100) COLLATE TSQL,
    Nombre varchar(100) COLLATE TSQL
);

CREATE TABLE TA_TAREAS (
    USUARIO varchar(50) COLLATE TSQL NOT NULL,
    TAREA varchar(20) COLLATE TSQL NOT NULL,
    CONSTRAINT PK_TA_TAREAS PRIMARY KEY (USUARIO, TAREA)
);

-- One row per program entry; the six values are written as text.
CREATE TABLE Control_Acceso (
    Id integer PRIMARY KEY AUTOINCREMENT,
    Maquina varchar(50) COLLATE TSQL,
    Usuario varchar(50) COLLATE TSQL,
    Formulario varchar(100) COLLATE TSQL,
    Tarea varchar(100) COLLATE TSQL,
    Ingreso varchar(30) COLLATE TSQL,
    NombreUsuario varchar(100) COLLATE TSQL
);

-- Who did what to a voucher, when and from which workstation.
CREATE TABLE V_MV_CPTEACCIONES (
    Id integer PRIMARY KEY AUTOINCREMENT,
    TC varchar(4) COLLATE TSQL,
    IdComprobante varchar(50) COLLATE TSQL,
    IdComplemento int,
    Tipo_accion varchar(2) COLLATE TSQL,
    FECHAHORA datetime,
    Usuario varchar(50) COLLATE TSQL,
    PC varchar(50) COLLATE TSQL,
    SYSTEMUSER varchar(255) COLLATE TSQL,
    Proceso varchar(255) COLLATE TSQL,
    ProcesoLote varchar(25) COLLATE TSQL,
    Cuenta varchar(15) COLLATE TSQL
);

-- Statement batches that failed and were rolled back.
CREATE TABLE AUX_ERR (
    Id integer PRIMARY KEY AUTOINCREMENT,
    Proceso varchar(255) COLLATE TSQL,
    fecha varchar(20) COLLATE TSQL,
    Error int,
    Descripcion varchar(250) COLLATE TSQL,
    sql text COLLATE TSQL,
    PC varchar(50) COLLATE TSQL,
    Usuario varchar(50) COLLATE TSQL
);

-- Exchange rates by moment; Moneda1 is the local currency.
CREATE TABLE ta_Cotizacion (
    fecha_hora datetime NOT NULL PRIMARY KEY,
    Moneda1 decimal(18,4) NOT NULL DEFAULT 1,
    Moneda2 decimal(18,4),
    moneda3 decimal(18,4),
    moneda4 decimal(18,4),
    moneda5 decimal(18,4)
);

CREATE TABLE MA_CUENTAS (
    CODIGO varchar(15) COLLATE TSQL NOT NULL PRIMARY KEY,
    CodigoOpcional varchar(15) COLLATE TSQL,
    DESCRIPCION varchar(100) COLLATE TSQL NOT NULL,
    MedioDePago varchar(2) COLLATE TSQL,
    Imputable varchar(1) COLLATE TSQL NOT NULL DEFAULT 'S',
    Moneda smallint NOT NULL DEFAULT 1,
    Inhabilitada bit NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UQ_MA_CUENTAS_OPCIONAL ON MA_CUENTAS (CodigoOpcional) WHERE CodigoOpcional IS NOT NULL AND CodigoOpcional <> '';

-- Accounts a group of users may use; an account that no row mentions is free for everybody.
CREATE TABLE MA_CUENTAS_USUARIOS (
    Cuenta varchar(15) COLLATE TSQL NOT NULL REFERENCES MA_CUENTAS (CODIGO),
    GrupoUser varchar(20) COLLATE TSQL NOT NULL,
    CONSTRAINT PK_MA_CUENTAS_USUARIOS PRIMARY KEY (Cuenta, GrupoUser)
);

-- Accounting periods.
CREATE TABLE MV_EJERCICIOS (
    Periodo smallint NOT NULL PRIMARY KEY,
    DESCRIPCION varchar(50) COLLATE TSQL,
    [FECHA DESDE] datetime NOT NULL,
    [FECHA HASTA] datetime NOT NULL
);

-- Business units; codigo in its four-character stored form, right-aligned.
CREATE TABLE V_TA_UnidadNegocio (
    codigo varchar(4) COLLATE TSQL NOT NULL PRIMARY KEY,
    DESCRIPCION varchar(50) COLLATE TSQL,
    razon_social varchar(100) COLLATE TSQL,
    Cuit varchar(13) COLLATE TSQL,
    PDV varchar(5) COLLATE TSQL
);

-- Cash boxes; IdCajas in its four-character stored form, right-aligned.
CREATE TABLE V_TA_Cajas (
    IdCajas varchar(4) COLLATE TSQL NOT NULL PRIMARY KEY,
    Descripcion varchar(50) COLLATE TSQL
);

-- Security synonyms: what a user who is not an administrator reads. The script runner
-- replaces SS_MA_CUENTAS with the confidential form when that setting is on.
CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS;
CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM V_TA_Cajas;
