-- What saving a payment order relies on: one accounting line per month, period, entry type,
-- entry number and sequence (two stations never write the same entry), and the lookups of the
-- applications that the save runs for every pair.

-- Lines that already share a key get numbers above every entry of their month, period and type.
UPDATE MV_ASIENTOS
SET [numero asiento] = (SELECT MAX(b.[numero asiento]) FROM MV_ASIENTOS b
                        WHERE b.MES_OPERATIVO IS MV_ASIENTOS.MES_OPERATIVO AND b.Periodo IS MV_ASIENTOS.Periodo
                          AND b.Tipo_Reg IS MV_ASIENTOS.Tipo_Reg) + Id
WHERE EXISTS (SELECT 1 FROM MV_ASIENTOS b
              WHERE b.Id < MV_ASIENTOS.Id AND b.MES_OPERATIVO IS MV_ASIENTOS.MES_OPERATIVO
                AND b.Periodo IS MV_ASIENTOS.Periodo AND b.Tipo_Reg IS MV_ASIENTOS.Tipo_Reg
                AND b.[numero asiento] IS MV_ASIENTOS.[numero asiento] AND b.Secuencia IS MV_ASIENTOS.Secuencia);
CREATE UNIQUE INDEX UQ_MV_ASIENTOS_LINEA ON MV_ASIENTOS (MES_OPERATIVO, Periodo, Tipo_Reg, [numero asiento], Secuencia);

-- The already-applied check of a credit against a voucher.
CREATE INDEX IX_MV_APLICACION_PAR ON MV_APLICACION (TC, Sucursal, Numero, Letra, Tco_Origen, Sucursal_Origen,
                                                    numero_Origen, Letra_Origen);
