-- What the start-up reads of the user's row besides the login: the business unit the user
-- works in (four-character stored form) and the product classes the user may use.
ALTER TABLE TA_USUARIOS ADD COLUMN UNegocio varchar(4) COLLATE TSQL;
ALTER TABLE TA_USUARIOS ADD COLUMN CLASEPUSA varchar(255) COLLATE TSQL;
