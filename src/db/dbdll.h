#pragma once
// The program-wide database object: one connection, reads that ask the operator, writes that
// fail silently into the error collection, security synonyms, reconnection and the error log.
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/session.h"

#include "ext/ext_dialogo.h"
#include "ext/ext_funciones.h"
#include "platform/errors.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {

// What the login form is asked to show and what it gives back (ask step of the connection).
struct PedidoConexion {
    QString servidor;
    QString baseDatos;
    QString usuario;
    QString password;
    int plataforma = 0; // 0 SQL Server, above 0 Oracle
};

// Shows the login form prefilled with `pedido`; true when the user accepted (the form's Aceptar),
// with the edited values in `pedido`. Registered by the program.
using PideConexion = std::function<bool(PedidoConexion& pedido)>;

// The reconnection dialog (frmReconectar) as the database object drives it. The widget lives in
// the db_ui library; a program without one gets a silent stand-in.
class DialogoReconectar {
public:
    virtual ~DialogoReconectar() = default;
    // Start of a series: Cancelar and Reintentar cleared, label set, progress 0, shown modeless.
    virtual void mostrar(const QString& mensaje) = 0;
    virtual void setProgreso(int valor) = 0;
    virtual void setReintentarHabilitado(bool habilitado) = 0;
    virtual bool cancelar() const = 0;
    virtual bool reintentar() const = 0;
    virtual void setCancelar(bool valor) = 0;
    virtual void setReintentar(bool valor) = 0;
    virtual void procesarEventos() = 0;
    virtual void cerrar() = 0;
};
using FabricaDialogoReconectar = std::function<std::unique_ptr<DialogoReconectar>()>;

} // namespace db

class DB_Dll {
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // Public state, in the order of the old class.
    ExtDialogo CmdDlg;
    bool gOpenFlag = false;
    QVariant gIgnoraPassWord; // Null: the Access password is gUserPassWord, without asking
    db::Connection gCnn;
    db::Recordset glrcs;
    QVariant gCursorLocation;
    QString gProveedor;
    QString gDsn;
    QString gServidor; // a "#" anywhere marks an Oracle server
    QString gDBName;
    QString gUsuario;
    bool gEsAdmin = false;
    QString gUserPassWord;
    QString gConnString;
    QString gExtended;
    QString gLogErr;

    // Maximum, minimum and last code.
    QVariant BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = {},
                         QString* Condicion = nullptr);
    QVariant BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                         const QString& Condicion);
    QVariant BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = {},
                         const std::optional<QString>& Condicion = std::nullopt);

    // Connection.
    void OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString, bool ValidaAdmin,
                         bool MuestraError);
    void OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD);

    // Table lookups. Tipodato: 8 text, 7 date, 3/4/5 numbers, anything else inserted unchanged.
    bool ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                         db::Recordset* LRCS, const QVariant& Tipodato, const QString& Condicion,
                         bool SoloLectura);
    bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                       db::Recordset* LRCS, const QVariant& Tipodato, const QString& Condicion,
                       bool SoloLectura);
    // Text of CampoDevuelto of the first row, "" when no row, Null when the connection is unusable.
    // A Tipodato holding "'" becomes 8 (also in the caller's variable).
    QVariant DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                        const QString& Campo, QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                        bool IgnoraError);
    QVariant DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                        const QString& Campo, int Tipodato, const QString& Condicion, bool UsaTrim,
                        bool IgnoraError);

    // ADO field type tests.
    bool adodate(int Qtype) const;
    QString ADOComilla(int Qtype) const;
    bool ADOText(int Qtype) const;
    bool ADONumeric(int Qtype) const;
    bool ADOCurrency(int Qtype) const;
    bool ADOBoolean(int Qtype) const;

    void CierraRecordset(db::Recordset& LrcsTemp);

    // Public members that never did anything.
    void QConsulta(const QString& TB, const QString& Rsp, const QString& Cl1, const QString& Cl2,
                   const QString& CmpDisplay, const QString& SQLWHERE);
    void QGridConsulta(const QString& Sentencia, const QString& CampoDevuelto1, const QString& gCnnString,
                       const QString& CampoDevuelto2, const QString& CampoDevuelto3);

    // Object names.
    QString stSTF(QString& rsName, int rnPart);
    QString AddBrackets(const QString& rObjName) const;
    QString StripConnect(const QString& rsTblName) const;
    QString StripBrackets(const QString& rsObjName) const;
    QString StripOwner(QString& rsTblName) const;
    QString StripFileName(const QString& rsFileName) const;

    // Writes: nothing is shown or raised; the provider's errors stay in gCnn.errors().
    // The prepared text (markers removed) is written back into a non-const SentenciaSQL.
    void EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                            db::Recordset* LRCS = nullptr);
    void EjecutaConsultaSQL(const QString& SentenciaSQL, long* RecordsAffected = nullptr,
                            db::Recordset* LRCS = nullptr);
    void EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                             db::Recordset* LRCS = nullptr);
    // The same with the values of the text's "?" markers, in order (db/engine/parametros.h): SQL
    // Server is sent the text with each value written in, the embedded engine binds them, and no
    // value can change the statement.
    void EjecutaConsultaSQL(const QString& SentenciaSQL, const db::Parametros& Valores,
                            long* RecordsAffected = nullptr, db::Recordset* LRCS = nullptr);

    // Reads: a failure repairs a lost connection or asks the operator; LRCS is left closed when
    // the operator ignores or cancels.
    void AbrirRecordset(QString& SentenciaSQL, db::Recordset& LRCS, db::Connection* Conexionactiva = nullptr,
                        int CursorType = db::adOpenForwardOnly, int LockType = db::adLockReadOnly,
                        int Options = -1, bool ConvOracle = true);
    void AbrirRecordset(const QString& SentenciaSQL, db::Recordset& LRCS,
                        db::Connection* Conexionactiva = nullptr, int CursorType = db::adOpenForwardOnly,
                        int LockType = db::adLockReadOnly, int Options = -1, bool ConvOracle = true);
    // The same with the values of the text's "?" markers (as EjecutaConsultaSQL with values).
    void AbrirRecordset(const QString& SentenciaSQL, const db::Parametros& Valores, db::Recordset& LRCS,
                        db::Connection* Conexionactiva = nullptr, int CursorType = db::adOpenForwardOnly,
                        int LockType = db::adLockReadOnly);

    // Oracle dialect: implemented with the Oracle statement execution (oracle*.cpp).
    QString ORACLE_Dicc(const QString& Sentencia);

    QVariant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                               const QString& Condicion);

    QString pJETOLEDB40() const { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    QString pJETOLEDB35() const { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    QString pSQLOLEDB() const { return QStringLiteral("SQLOLEDB"); }

    // Literal of a value: Tipo "'" quoted (apostrophes doubled), "@" a number with a decimal
    // point, anything else the value's text. Null gives NULL (0 in "@" mode).
    QVariant SQLValue2(const QVariant& valor, const QString& Tipo) const;
    QVariant SQLValue(const QVariant& valor, const QString& Tipo) const;

    // Schema tests and column addition.
    void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                  const std::optional<QString>& ValorDefault = std::nullopt);
    bool ExisteTablaDB(const QString& Tabla);
    bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
    bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                    bool PermiteNulos, const std::optional<QString>& ValorDefault = std::nullopt);
    // A table, or a column of it, that only the program's own schema creates: the suite's database
    // may lack it. Asked through ExisteTablaDB / ExisteCampoDB once per opening of gCnn, the answer
    // kept until the connection opens again.
    bool TieneTablaPropia(const QString& Tabla);
    bool TieneCampoPropio(const QString& Tabla, const QString& Campo);

    // Security synonyms for a user who is not an administrator.
    QString SS_TSinonimos(const QString& Sentencia) const;

    // Error log path (blank: "BXERR.LOG" in the program folder).
    QString ArchivoErrores() const { return gLogErr; }
    void setArchivoErrores(const QVariant& vNewValue) { gLogErr = vNewValue.toString(); }

    // Abort/Retry/Ignore (or Botones) question with one log line per answer; 0 for error 0.
    int TratamientoErrores(const platform::VbError& CodErr, std::optional<int> Botones = std::nullopt,
                           const QString& Rutina = {});

    bool AsegurarConexion();
    bool ReintentaConectar();

    // --- Beyond the old class: hooks the program registers, and helpers the statement layer uses.
    static void setPideConexion(db::PideConexion pide);
    static void setFabricaDialogoReconectar(db::FabricaDialogoReconectar fabrica);
    // Pause between reconnection tries (500 ms; tests shorten it).
    static void setPausaReintentoMs(int ms);
    // The log line of one answered error (date mm-dd-yyyy hh:mm:ss).
    // The word the error logs write for an answer: "Sí" in this object's log, "Si" in the general one.
    static QString PalabraRespuesta(int respuesta, bool conAcento);
    static QString LineaLogErrores(const QDateTime& momento, const QString& rutina, long numero,
                                   const QString& descripcion, int respuesta);
    // The one writer of the error log: appends the line and CR LF in Windows-1252, as the suite's
    // files are, opening and closing the file for each line. A null line only creates the file.
    // False when the file could not be written (the line is lost without notice).
    static bool AgregaLineaLogErrores(const QString& ruta, const QString& linea);
    // True when the text may stand as a table or column name (letters, digits, _ . [ ] # $ @ blank
    // inside brackets).
    static bool NombreValido(const QString& nombre);
    // The name, or throws error 5 with a Spanish description when it cannot be a name.
    static QString NombreSeguro(const QString& nombre);

    // Builds gConnString from the provider, server, database and login (every value quoted by
    // the ODBC rules, so that none can add items) and returns it.
    QString textoConexion();

private:
    QString FiltraSentencia(QString& Sentencia) const;
    void EjecutaScriptOracle(QString& Sentencia, long* RecordsAffected);
    bool DialogoReconexion(int Intentos, const QString& Rutina);
    long EvaluaConexionPerdida(long NumeroError, int& Intentos, const QString& Rutina);

    ExtFunciones& funciones();
    void preparaMarcas(QString& sentencia) const;
    void ejecutaConsulta(QString& SentenciaSQL, const db::Parametros* Valores, long* RecordsAffected,
                         db::Recordset* LRCS);
    void abreRecordset(QString& SentenciaSQL, const db::Parametros* Valores, db::Recordset& LRCS,
                       db::Connection* Conexionactiva, int CursorType, int LockType, int Options, bool ConvOracle);
    bool esOracle() const;
    int preguntaConexionPerdida();
    // After a lookup lost its connection: reconnects, asking the operator after each three failed
    // tries ("No" ends the program). Repite: run the step again (at most three times per lookup);
    // Pregunta: the error goes to the general question; Fin: the program was ended.
    enum class TrasPerdida { Repite, Pregunta, Fin };
    TrasPerdida recuperaConexion(int& contador);
    // How a run of lookup steps ended.
    enum class FinPasos { Completo, PasoFalso, ErrorIgnorado, Abandonado };
    // Runs the steps in order: a lost connection is recovered and the step repeated, any other
    // error asks Abort/Retry/Ignore (Ignore goes on with the next step). A step returning false
    // stops the run; with ignoraError the first error ends it silently.
    FinPasos correPasos(const std::vector<std::function<bool()>>& pasos, bool ignoraError);
    QString literalBusqueda(const QString& valor, int tipo, bool recorta) const;
    bool abreBusqueda(const QString& sql, db::Recordset* LRCS, bool SoloLectura, db::Connection& cnn,
                      bool traduce);
    QVariant buscaAgregado(const QString& sql, const QString& columna, bool comoTexto);

    std::unique_ptr<ExtFunciones> m_funciones;
    // What TieneTablaPropia / TieneCampoPropio learnt, by upper-cased "TABLA" or "TABLA.CAMPO", and
    // the opening of gCnn it belongs to.
    QHash<QString, bool> m_esquemaPropio;
    quint64 m_aperturaEsquema = 0;
    // The device and inode of the embedded file the last opening took (zeros for a server).
    std::pair<quint64, quint64> m_archivoAceptado{};
    int IntentosAbrir = 0;
    int IntentosAsegurar = 0;
    bool DialogoAbierto = false;
};

// The program-wide database object.
DB_Dll& gDB();
