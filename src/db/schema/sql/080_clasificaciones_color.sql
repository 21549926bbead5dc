-- Row colour of each classification (a colour number, red in the low byte), for the style sheet
-- that goes beside HTML reports.
ALTER TABLE TA_CLASIFICACIONES ADD COLUMN Color varchar(20) COLLATE TSQL;
