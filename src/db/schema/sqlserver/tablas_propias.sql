-- The program's own table on a SQL Server database of the suite. A site's administrator may run
-- it once (sqlcmd -S servidor -d base -i tablas_propias.sql); running it again changes nothing.
-- It creates and completes only our own table: the suite's objects (V_MV_CPTE and the rest) are
-- left as they are. Without it the program saves the suite's columns alone and the withholding
-- certificates print no rate, and an amount typed by hand without saying so.
--
-- MV_CPTE_RETENCIONES: one row per payment order and tax (Impuesto: RETGAN, RETIBR, RETIVA,
-- RETSUSS) with the figures the withholding was computed from, so its certificate shows how the
-- amount came about and prints the same when reprinted: the month's earlier base, the
-- non-taxable minimum, the month's base less the minimum, the scale's amount, the month's
-- withholding before what was withheld earlier, what was withheld earlier, the rate (per cent)
-- and whether the clerk typed the amount.
IF OBJECT_ID(N'dbo.MV_CPTE_RETENCIONES', N'U') IS NULL
    CREATE TABLE dbo.MV_CPTE_RETENCIONES (
        TC varchar(4) NOT NULL,
        IdComprobante varchar(13) NOT NULL,
        Impuesto varchar(7) NOT NULL,
        BaseAnterior money NULL,
        MinimoNoImponible money NULL,
        MontoImponible money NULL,
        ImporteEscala money NULL,
        RetencionCalculada money NULL,
        RetAnteriores money NULL,
        Alicuota decimal(9,4) NULL,
        Manual bit NULL,
        CONSTRAINT PK_MV_CPTE_RETENCIONES PRIMARY KEY (TC, IdComprobante, Impuesto)
    );
GO
-- A table made by an earlier copy of this script gets the columns added since.
IF COL_LENGTH(N'dbo.MV_CPTE_RETENCIONES', N'Alicuota') IS NULL
    ALTER TABLE dbo.MV_CPTE_RETENCIONES ADD Alicuota decimal(9,4) NULL;
GO
IF COL_LENGTH(N'dbo.MV_CPTE_RETENCIONES', N'Manual') IS NULL
    ALTER TABLE dbo.MV_CPTE_RETENCIONES ADD Manual bit NULL;
GO
