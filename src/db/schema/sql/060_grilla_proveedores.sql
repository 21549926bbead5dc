-- Suppliers' registration date and credit limit: the data sheet's paged grid shows and sorts
-- them (dates converted, amounts formatted).
ALTER TABLE MA_PROVEEDORES ADD COLUMN FECHA_ALTA datetime;
ALTER TABLE MA_PROVEEDORES ADD COLUMN LIMITE_CREDITO decimal(18,2) NOT NULL DEFAULT 0;
