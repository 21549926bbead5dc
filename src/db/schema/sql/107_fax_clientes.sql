-- The account's WhatsApp number the send form offers is kept as its fax in the additional data;
-- the clients' view carries it (clients without additional data read NULL).
ALTER TABLE MA_CUENTASADIC ADD COLUMN fax varchar(50) COLLATE TSQL;

DROP VIEW VT_CLIENTES;
CREATE VIEW VT_CLIENTES AS
SELECT c.*, a.fax AS fax
FROM MA_CLIENTES c
LEFT JOIN MA_CUENTASADIC a ON a.CODIGO = c.CODIGO;
