-- From this version on every table checks what is written to it as SQL Server does and keeps one
-- stored form: dates as 'yyyy-mm-dd' (midnight) or 'yyyy-mm-dd hh:mm:ss[.fff]', decimal and money
-- amounts at their column's scale, text without blanks past its size. The program installs the
-- checks of each table when it applies this file, and rewrites the dates stored before in that
-- form (amounts and texts stored before are left as they were, so they read the same).
SELECT 1;
