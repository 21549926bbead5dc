-- v_ta_configuracion: the configuration rows as the grid's saved views write them. A plain view
-- over TA_CONFIGURACION that accepts INSERT, UPDATE and DELETE through INSTEAD OF triggers, so
-- both names show and change the same rows.
CREATE VIEW v_ta_configuracion AS
SELECT CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio AS POLITICANEGOCIO FROM TA_CONFIGURACION;

CREATE TRIGGER v_ta_configuracion_ins INSTEAD OF INSERT ON v_ta_configuracion
BEGIN
    INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio)
    VALUES (NEW.CLAVE, COALESCE(NEW.GRUPO, 'DATOS'), NEW.VALOR, NEW.VALORAUX, COALESCE(NEW.POLITICANEGOCIO, 0));
END;

CREATE TRIGGER v_ta_configuracion_upd INSTEAD OF UPDATE ON v_ta_configuracion
BEGIN
    UPDATE TA_CONFIGURACION
       SET CLAVE = NEW.CLAVE, GRUPO = NEW.GRUPO, VALOR = NEW.VALOR, VALORAUX = NEW.VALORAUX,
           PoliticaNegocio = COALESCE(NEW.POLITICANEGOCIO, 0)
     WHERE CLAVE = OLD.CLAVE AND GRUPO = OLD.GRUPO;
END;

CREATE TRIGGER v_ta_configuracion_del INSTEAD OF DELETE ON v_ta_configuracion
BEGIN
    DELETE FROM TA_CONFIGURACION WHERE CLAVE = OLD.CLAVE AND GRUPO = OLD.GRUPO;
END;
