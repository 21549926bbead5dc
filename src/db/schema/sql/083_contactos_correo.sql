-- Every e-mail address the suite knows, with its contact's name, position and phone (the mobile
-- number when there is one) and the name of an account it belongs to. Reads MA_CONTACTOS.EMail,
-- which the contacts of the accounts bring.
CREATE VIEW vt_e_mail AS
SELECT c.Nombre_y_Apellido AS Contacto, c.Cargo AS Cargo,
       CASE WHEN c.CELULAR IS NULL OR c.CELULAR = '' THEN c.Telefono ELSE c.CELULAR END AS Telefono,
       c.EMail AS email, COALESCE(cu.DESCRIPCION, c.Nombre_y_Apellido) AS razonsocial, c.idContacto AS IdContacto
FROM MA_CONTACTOS c
LEFT JOIN MA_CONTACTOS_CUENTAS cc ON cc.IDCONTACTO = c.idContacto
LEFT JOIN MA_CUENTAS cu ON cu.CODIGO = cc.CUENTA
WHERE c.EMail IS NOT NULL AND c.EMail <> '';

-- The contacts of each account with their phones (the WhatsApp contact lookup).
CREATE VIEW vt_ma_cuentas_contactos AS
SELECT cc.CUENTA AS cuenta, c.Nombre_y_Apellido AS nombre_y_apellido, c.CELULAR AS celular, c.Telefono AS telefono,
       c.idContacto AS IdContacto
FROM MA_CONTACTOS_CUENTAS cc JOIN MA_CONTACTOS c ON c.idContacto = cc.IDCONTACTO;
