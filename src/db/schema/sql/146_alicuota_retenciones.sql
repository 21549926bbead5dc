-- The rate each withholding of a payment was computed with, kept in the payment's own rows of
-- MV_CPTE_RETENCIONES: the suite's database has no room for it in V_MV_CPTE (a view of the suite
-- there). The header's four rate columns stay for the files that hold them; the certificates read
-- the rate from here and, where a payment has no row, work it out from the header's base and amount.
ALTER TABLE MV_CPTE_RETENCIONES ADD COLUMN Alicuota decimal(9,4);

-- Payments saved before: each row takes the rate its header kept for the same tax.
UPDATE MV_CPTE_RETENCIONES SET Alicuota = (
    SELECT MAX(CASE MV_CPTE_RETENCIONES.Impuesto WHEN 'RETGAN' THEN v.RETGAN_Alicuota
                                                 WHEN 'RETIBR' THEN v.RETIBR_Alicuota
                                                 WHEN 'RETIVA' THEN v.RETIVA_Alicuota
                                                 WHEN 'RETSUSS' THEN v.RETSUSS_Alicuota END)
    FROM V_MV_CPTE v
    WHERE v.TC = MV_CPTE_RETENCIONES.TC AND v.IdComprobante = MV_CPTE_RETENCIONES.IdComprobante);

-- Payments saved before their figures were kept have no row: one with the rate alone (the other
-- figures unknown, so the certificate leaves them out).
INSERT INTO MV_CPTE_RETENCIONES (TC, IdComprobante, Impuesto, Alicuota)
SELECT v.TC, v.IdComprobante, i.Impuesto,
       MAX(CASE i.Impuesto WHEN 'RETGAN' THEN v.RETGAN_Alicuota WHEN 'RETIBR' THEN v.RETIBR_Alicuota
                           WHEN 'RETIVA' THEN v.RETIVA_Alicuota ELSE v.RETSUSS_Alicuota END)
FROM V_MV_CPTE v
CROSS JOIN (SELECT 'RETGAN' AS Impuesto UNION ALL SELECT 'RETIBR' UNION ALL SELECT 'RETIVA'
            UNION ALL SELECT 'RETSUSS') i
WHERE CASE i.Impuesto WHEN 'RETGAN' THEN v.RETGAN_Alicuota WHEN 'RETIBR' THEN v.RETIBR_Alicuota
                      WHEN 'RETIVA' THEN v.RETIVA_Alicuota ELSE v.RETSUSS_Alicuota END IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM MV_CPTE_RETENCIONES f
                  WHERE f.TC = v.TC AND f.IdComprobante = v.IdComprobante AND f.Impuesto = i.Impuesto)
GROUP BY v.TC, v.IdComprobante, i.Impuesto;
