-- Lookups of one voucher of one account. VE_SALDOAPLICACION finds its voucher by the parts of
-- IdComprobante (branch, number, letter), which no index held: each balance read walked every
-- voucher of the account and type, once per applied voucher of a printed receipt. A voucher read
-- by type, identifier and account walked the same list, because the unique index of the voucher
-- matched fewer of its conditions than the account's. Both now go straight to the voucher.
CREATE INDEX IX_V_MV_CPTE_PARTES ON V_MV_CPTE (Cuenta, TC, substr(IdComprobante, 1, 4) COLLATE TSQL,
    substr(IdComprobante, 5, 8) COLLATE TSQL, substr(IdComprobante, 13, 1) COLLATE TSQL);
CREATE INDEX IX_V_MV_CPTE_CPTE_CUENTA ON V_MV_CPTE (TC, IdComprobante, Cuenta);
