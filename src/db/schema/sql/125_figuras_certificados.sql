-- MV_CPTE_RETENCIONES: the figures each withholding of a payment was computed from, one row per
-- order and tax (Impuesto: RETGAN, RETIBR, RETIVA, RETSUSS), written by the save beside the
-- header's base, rate and amount, so the certificate shows how the amount came about and prints
-- the same when reprinted later. BaseAnterior: the month's earlier base; MinimoNoImponible: the
-- non-taxable minimum; MontoImponible: the month's base less the minimum; ImporteEscala: the scale
-- row's amount (fixed amount plus its rate over the excess), 0 without a scale;
-- RetencionCalculada: the month's withholding before what was withheld earlier; RetAnteriores:
-- withheld earlier in the month. (A table of its own: the header has no room for more checked
-- columns.)
CREATE TABLE MV_CPTE_RETENCIONES (
    TC varchar(4) COLLATE TSQL NOT NULL,
    IdComprobante varchar(13) COLLATE TSQL NOT NULL,
    Impuesto varchar(7) COLLATE TSQL NOT NULL,
    BaseAnterior money,
    MinimoNoImponible money,
    MontoImponible money,
    ImporteEscala money,
    RetencionCalculada money,
    RetAnteriores money,
    CONSTRAINT PK_MV_CPTE_RETENCIONES PRIMARY KEY (TC, IdComprobante, Impuesto)
);
