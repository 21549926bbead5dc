-- The rate each withholding of a payment was computed with, as the certificates print it (a
-- non-taxable minimum or earlier payments of the month keep it from being amount / base).
ALTER TABLE V_MV_CPTE ADD COLUMN RETGAN_Alicuota decimal(9,4);
ALTER TABLE V_MV_CPTE ADD COLUMN RETIBR_Alicuota decimal(9,4);
ALTER TABLE V_MV_CPTE ADD COLUMN RETIVA_Alicuota decimal(9,4);
ALTER TABLE V_MV_CPTE ADD COLUMN RETSUSS_Alicuota decimal(9,4);
