-- Cheque books, closed bank reconciliations, cash-box closings and the day's tickets.

-- One row per enabled cheque book: bank (four-character form), series, number range, the bank
-- account drawn on and the account of cheques issued with a deferred date.
CREATE TABLE V_TA_CTRL_CHEQUERAS (
    Id integer PRIMARY KEY AUTOINCREMENT,
    IDBANCO varchar(4) COLLATE TSQL NOT NULL,
    SERIE varchar(8) COLLATE TSQL NOT NULL,
    Numero_Desde int NOT NULL DEFAULT 0,
    Numero_Hasta int NOT NULL DEFAULT 0,
    CuentaBanco varchar(15) COLLATE TSQL,
    CuentaBancoDiferido varchar(15) COLLATE TSQL,
    Habilitada bit NOT NULL DEFAULT 1
);
CREATE INDEX IX_V_TA_CTRL_CHEQUERAS ON V_TA_CTRL_CHEQUERAS (IDBANCO, SERIE);

-- Closed reconciliations of an account: no line may be added between FECHAD and FECHAH.
CREATE TABLE VT_CUENTAS_CONC (
    IDCONCILIACION int NOT NULL PRIMARY KEY,
    CUENTA varchar(15) COLLATE TSQL NOT NULL,
    FECHAD datetime NOT NULL,
    FECHAH datetime NOT NULL
);

-- Openings and closings of the cash boxes by operating day; fechacierre is null while open.
CREATE TABLE V_Mv_CierreCaja (
    Id integer PRIMARY KEY AUTOINCREMENT,
    idCaja varchar(4) COLLATE TSQL NOT NULL,
    FechaOperativa datetime NOT NULL,
    fechaapertura datetime,
    fechacierre datetime
);
CREATE INDEX IX_V_Mv_CierreCaja ON V_Mv_CierreCaja (idCaja, FechaOperativa);

-- Headers of the day's kitchen and bar tickets; CERRADA "1" once closed.
CREATE TABLE V_Mv_ComandaCab (
    Id integer PRIMARY KEY AUTOINCREMENT,
    Fecha datetime NOT NULL,
    CERRADA varchar(1) COLLATE TSQL NOT NULL DEFAULT '0'
);
