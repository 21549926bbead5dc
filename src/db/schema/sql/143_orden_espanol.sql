-- Text is ordered as the server's Spanish collation orders it: the letter ñ between n and o, an
-- accent telling apart only texts whose letters are alike. Indexes built in the earlier order
-- (every letter that is not ASCII after z) are built again in this one.
REINDEX TSQL;
