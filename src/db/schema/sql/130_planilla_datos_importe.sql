-- CO_CPTES_IMPAGOS_2026 with IMPORTE declared as an amount, as the server's view gives it. SQLite
-- gives a computed view column no declared type, so the grid formatted the balance as a plain
-- number and the Excel export wrote it without the amount format. A compound view reports the
-- declared types of its last SELECT: that arm reads the same columns, IMPORTE from an empty
-- table that declares it decimal(18,2), and never yields a row. Rows are those of 115.
DROP VIEW IF EXISTS CO_CPTES_IMPAGOS_2026;

CREATE TABLE TIPOS_CPTES_IMPAGOS_2026 (IMPORTE decimal(18,2));

CREATE VIEW CO_CPTES_IMPAGOS_2026 AS
SELECT IdComprobante AS IDCOMPROBANTE, vencimiento AS VENCIMIENTO, TC AS TC, cuenta AS CUENTA,
       Nombre AS NOMBRE, fecha AS FECHA, Saldo AS IMPORTE
FROM CO_cptes_impagos
UNION ALL
SELECT c.IdComprobante, c.vencimiento, c.TC, c.cuenta, c.Nombre, c.fecha, t.IMPORTE
FROM CO_cptes_impagos c CROSS JOIN TIPOS_CPTES_IMPAGOS_2026 t
WHERE 0;
