-- Cost-centre distribution of entry lines: the names the distribution reads and writes.
-- The accounts' own distribution is keyed by CODIGO (the account); VARIABLEPORUD sends it to
-- the per-unit rows; Pideconfirmacion set means the stored split is taken without asking.
ALTER TABLE MA_CUENTASCCOSTO RENAME COLUMN CUENTA TO CODIGO;
ALTER TABLE MA_CUENTASCCOSTO ADD COLUMN VARIABLEPORUD bit;
ALTER TABLE MA_CUENTASCCOSTO ADD COLUMN Pideconfirmacion bit;

ALTER TABLE MA_CUENTASCCOSTO_UNEG RENAME COLUMN CUENTA TO CODIGO;

-- Distribution tables: CODIGO in its four-character stored form, one row per centre;
-- PIDECONFIRMACION set means the table is applied without asking.
ALTER TABLE MA_CUENTAS_CCDIST RENAME COLUMN DESCRIPCION TO NOMBRE;
ALTER TABLE MA_CUENTAS_CCDIST ADD COLUMN CONCEPTO varchar(50) COLLATE TSQL;
ALTER TABLE MA_CUENTAS_CCDIST ADD COLUMN PIDECONFIRMACION bit;

-- One row per centre of an entry line.
CREATE UNIQUE INDEX UQ_MV_ASIENTOSCCOSTO ON MV_ASIENTOSCCOSTO
    (Periodo, MES_OPERATIVO, Tipo_Reg, [numero asiento], Cuenta, Secuencia, CCosto);
