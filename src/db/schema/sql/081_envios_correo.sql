-- Mail account of each user (the sending form reads these before the DATOS keys).
ALTER TABLE TA_USUARIOS ADD COLUMN eMail_Server varchar(50) COLLATE TSQL;
ALTER TABLE TA_USUARIOS ADD COLUMN email_usuario varchar(100) COLLATE TSQL;
ALTER TABLE TA_USUARIOS ADD COLUMN email_Password varchar(255) COLLATE TSQL;
ALTER TABLE TA_USUARIOS ADD COLUMN email_ServerOtro varchar(100) COLLATE TSQL;
ALTER TABLE TA_USUARIOS ADD COLUMN email_de varchar(100) COLLATE TSQL;

-- The send log: one row per mail or WhatsApp message sent from the sending form. A view of the
-- suite on the server; a table here.
CREATE TABLE v_ma_emailmov (
    IdEmail integer PRIMARY KEY AUTOINCREMENT,
    De varchar(500) COLLATE TSQL,
    Para varchar(500) COLLATE TSQL,
    Asunto varchar(250) COLLATE TSQL,
    mensaje text COLLATE TSQL,
    Adjunto varchar(2000) COLLATE TSQL,
    CodigoActivador varchar(250) COLLATE TSQL,
    FechaHora datetime,
    Usuario varchar(50) COLLATE TSQL,
    TC varchar(10) COLLATE TSQL,
    IdComprobante varchar(13) COLLATE TSQL,
    status varchar(250) COLLATE TSQL,
    Cuenta varchar(15) COLLATE TSQL,
    CuentaEmail varchar(100) COLLATE TSQL,
    Tipo varchar(1) COLLATE TSQL,
    contestadopor varchar(50) COLLATE TSQL,
    uidl varchar(250) COLLATE TSQL
);

-- Contacts: position and mobile number, and the accounts they belong to.
ALTER TABLE MA_CONTACTOS ADD COLUMN Cargo varchar(100) COLLATE TSQL;
ALTER TABLE MA_CONTACTOS ADD COLUMN CELULAR varchar(50) COLLATE TSQL;
CREATE TABLE MA_CONTACTOS_CUENTAS (
    IDCONTACTO integer NOT NULL,
    CUENTA varchar(15) COLLATE TSQL NOT NULL,
    PRIMARY KEY (IDCONTACTO, CUENTA)
);
