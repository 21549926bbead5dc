#pragma once
// Statement lists built from (field, value) pairs and run as one transaction, the audit and
// error rows, the lookups of the suite's tables and the engine adaptation of SQL fragments.
#include "db/engine/recordset.h"

#include "platform/currency.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class DB_Dll;

namespace db::contexto {

// Login-context values of start-up that the database layer reads (start-up fills them).
QString parametroAdicional();
void setParametroAdicional(const QString& valor);
// SS_BloqueoActivo of DATOS reads "SI": accounts are restricted by user group.
bool bloqueoCuentas();
void setBloqueoCuentas(bool activo);
// UTILIZARFECHADIA of DATOS reads "SI": without a server date, FECHAOPERHASTA is the date.
bool utilizarFechaDia();
void setUtilizarFechaDia(bool activo);

// Reading a configuration value (clave, grupo); a missing key reads as one blank " ". This is the
// one reader of the program: start-up installs the configuration store (with its cache and error
// treatment); without it, TA_CONFIGURACION is read on the main connection by the same rules.
using LectorCfg = std::function<QString(const QString& clave, const QString& grupo)>;
void setLectorCfg(LectorCfg lector);
bool hayLectorCfg();
QString Cfg(const QString& clave, const QString& grupo = QStringLiteral("DATOS"));

// The rules of one read: "SELECT VALOR, valoraux FROM <tabla> with(nolock)  WHERE CLAVE = <clave>",
// with " AND GRUPO =<grupo>" unless the group is DATOS (which reads any group).
QString SentenciaCfg(const QString& tabla, const QString& clave, const QString& grupo);
struct LecturaCfg {
    QString valor;
    QString valorAux;
    bool completa = false; // false: the read ended early (its result is empty text)
};
// Runs the query (upper-cased for the date keys "[FECHA DESDE]" and "[FECHA HASTA]") in steps with
// the given treatment: a row gives its texts, no row " " (and " " as auxiliary when `soloAux`).
LecturaCfg LeeFilaCfg(DB_Dll& base, QString sql, const QString& clave,
                      platform::StepRunner::Treatment tratamiento, bool soloAux);
// THEME reads "1" when blank.
QString ReglaThemeCfg(const QString& clave, const QString& valor);

} // namespace db::contexto

namespace ModGlobal {

// One (field, value) pair: the value already in SQL form (a literal or the bare word Null).
struct CampoValor {
    QString campo;
    QString valor;
};
using ListaCampos = std::vector<CampoValor>;

// The program-wide pair list that statements are built on.
extern ListaCampos gCamposValores;

// Adds a pair; the new-list flag starts a new statement. The value goes through the literal
// function with the given quote mode ("'" text, "@" number); "NULL" in any case gives Null.
void AgregaCampo(const QString& Campo, QString& Valor, const QString& Comilla, bool NuevaLista);
// The pairs as an INSERT (or an UPDATE with the condition) appended to the statement list
// behind its last item, followed by one empty item.
void ArmaSentencia(ListaCampos& Campos, QStringList& Sentencias, const QString& Tabla, bool Actualiza,
                   QString& Condicion, bool MantieneLista = false);
// Appends "(fields) VALUES (values)" to the text; the erase flag leaves the pair list empty.
void ArmaListaValores(QString& Texto, ListaCampos& Campos, bool Borra);

// Runs the non-blank items of the list as one transaction: committed all together or not at
// all. On failure: rollback, an AUX_ERR row and (unless silenced or not allowed) a message.
void GActualizarDatoScript(const QStringList& Sentencias, bool& HayError, long& NumeroError,
                           bool SilenciaDuplicado, bool SilenciaConflicto, QString& Lote, QString& TextoError,
                           bool MuestraMensaje);
// Closes the transactions left open on the main connection. A save commits them; when a form
// closes (CierreFormulario) they are rolled back with a message, since nothing confirmed them.
void ConfirmaTransacciones(bool CierreFormulario = false);
void DeshaceTransacciones();

// Audit row of V_MV_CPTEACCIONES; never fails towards the caller.
void RegistraAccionComprobante(const QString& TipoComprobante, const QString& IdComprobante,
                               QString& IdComplemento, bool Nuevo, bool Modificado,
                               const QString& Observacion, const QString& Cuenta, bool Error);
// The pattern of a date and time written as text in audit and error rows: "dd/mm/yy hh:mm".
QString ObtieneFormatoFechaHora();
// Error row of AUX_ERR for a failed batch; never fails towards the caller.
void RegistraErrorSQL(const QString& Lote, QString& Proceso, long NumeroError, const QString& Descripcion);

// Lookups of the suite's tables.
// Exchange rate of the currency at the moment (today when empty). Empty code: 1. A code with
// no rate column gives nothing (nullopt), so the caller can say so.
std::optional<platform::Currency> ObtieneCotizacion(QString& Moneda, QString& Momento);
bool BuscaRegistro(const QString& Tabla, const QString& Valor, const QString& Campo, db::Recordset* LRCS,
                   int Tipo, const QString& Condicion, bool SoloLectura);
bool ExisteCuenta(QString& Cuenta, db::Recordset* LRCS, bool SoloLectura, bool& PorCodigoOpcional);
int16_t ObtienePeriodo(const QString& Fecha);
bool ValidaCuentaUsuario(const QString& Usuario, const QString& Cuenta);
QDateTime ObtieneFechaServidor();

// LEN and SELECT TOP n in their Oracle forms when the main connection goes to Oracle.
QString AdaptaSQLMotor(const QString& Texto);
// Loads a file's bytes into a binary field of the current record; a file that cannot be read
// is reported in the error log and leaves the field untouched. False when it could not be read.
bool GrabaArchivoEnCampo(db::Field Campo, const QString& Ruta);
bool GrabaArchivoEnCampoPorPartes(db::Field Campo, const QString& Ruta);

} // namespace ModGlobal
