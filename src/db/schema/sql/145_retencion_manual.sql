-- Manual: 1 when the clerk typed the withholding's amount (the manual switch), so its
-- certificate prints the amount as informed and not the computed figures beside it, which stay
-- stored for the month's next order. NULL on a row saved before the column: reprinted as computed.
ALTER TABLE MV_CPTE_RETENCIONES ADD COLUMN Manual bit;
