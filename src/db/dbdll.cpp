// The database object: connection, reads and writes, reconnection.
#include "db/dbdll.h"
#include "db/callar_errores.h"
#include "db/engine/connection_text.h"

#include "platform/archivo_danado.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <array>

namespace {

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
constexpr long kSinConexion = -2147221503; // 80040001: first application-defined error

db::PideConexion& pideConexion() {
    static db::PideConexion pide;
    return pide;
}

db::FabricaDialogoReconectar& fabricaDialogo() {
    static db::FabricaDialogoReconectar fabrica;
    return fabrica;
}

int& pausaReintento() {
    static int ms = 500;
    return ms;
}

// Without a window library: one series of tries, then the program gives up.
class DialogoSilencioso : public db::DialogoReconectar {
public:
    void mostrar(const QString&) override {}
    void setProgreso(int) override {}
    void setReintentarHabilitado(bool habilitado) override {
        if (habilitado) m_cancelar = true;
    }
    bool cancelar() const override { return m_cancelar; }
    bool reintentar() const override { return m_reintentar; }
    void setCancelar(bool v) override { m_cancelar = v; }
    void setReintentar(bool v) override { m_reintentar = v; }
    void procesarEventos() override { QCoreApplication::processEvents(); }
    void cerrar() override {}

private:
    bool m_cancelar = false;
    bool m_reintentar = false;
};

// When the main thread's event loop last ran, the application's or a nested one. A save started
// by a key press has just left the loop, which painted what was there to paint.
QElapsedTimer& cicloDeEventos() {
    static QElapsedTimer ciclo;
    static bool vigilado = false;
    if (!vigilado && QCoreApplication::instance())
        if (auto* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
            QObject::connect(d, &QAbstractEventDispatcher::awake, d, [] { ciclo.start(); });
            vigilado = true;
        }
    return ciclo;
}

// The window's events after a recordset opens, as the old program let them run: once 50 ms have
// passed since the event loop last ran, so a save or a load of hundreds of reads does not repaint
// the window after each one, and a save that ends within 50 ms of the key that started it paints
// once, when it is done.
void cedeEventos() {
    const bool principal =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    static QElapsedTimer otroHilo;
    QElapsedTimer& ultimo = principal ? cicloDeEventos() : otroHilo;
    if (ultimo.isValid() && !ultimo.hasExpired(50)) return;
    // Painting and timers only: a key or click the clerk made meanwhile waits for the handler
    // that is reading, so keys land in the order typed and where the cursor then is.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ultimo.start();
}

void esperaConEventos(int ms) {
    QDeadlineTimer limite(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!limite.hasExpired()) QThread::msleep(std::min<qint64>(10, limite.remainingTime()));
    } while (!limite.hasExpired());
}

// Case-insensitive, as QString::contains. Every statement is searched several times: an ASCII word
// in an ASCII text is compared folding only A-Z (what Qt's folding does there), without Qt's
// per-character folding; a text with other characters goes to Qt.
bool contiene(const QString& texto, const QString& buscado) {
    const qsizetype n = texto.size(), m = buscado.size();
    if (m == 0) return true;
    const char16_t* t = reinterpret_cast<const char16_t*>(texto.constData());
    const char16_t* w = reinterpret_cast<const char16_t*>(buscado.constData());
    const auto baja = [](char16_t c) { return char16_t(c >= u'A' && c <= u'Z' ? c + 32 : c); };
    for (qsizetype k = 0; k < m; ++k)
        if (w[k] >= 0x80) return texto.contains(buscado, Qt::CaseInsensitive);
    const char16_t primera = baja(w[0]);
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i];
        if (c >= 0x80) {
            ascii = false;
            continue;
        }
        if (baja(c) != primera || n - i < m) continue;
        qsizetype k = 1;
        while (k < m && t[i + k] < 0x80 && baja(t[i + k]) == baja(w[k]))
            ++k;
        if (k == m) return true;
    }
    return !ascii && texto.contains(buscado, Qt::CaseInsensitive);
}

// A statement that only reads can run again after a lost connection.
bool soloLectura(const QString& sql) {
    const QString t = sql.trimmed().toUpper();
    if (!t.startsWith(QLatin1String("SELECT"))) return false;
    for (const char* w : {"INSERT", "UPDATE", "DELETE", "INTO", "EXEC", "CREATE", "DROP", "ALTER", "MERGE"})
        if (t.contains(QLatin1String(w))) return false;
    return true;
}

// The statement never reached the server (no connection was there to send it).
bool noEnviada(const db::ProviderError& e) {
    return e.sqlState == QLatin1String("08001") || e.sqlState == QLatin1String("08003") ||
           e.sqlState == QLatin1String("08004");
}

// The connection failure on the embedded engine: the file, the folder it was looked for in, and
// the engine's own words.
QString textoFallaArchivo(const QString& base, const QString& descripcion) {
    const QString nombre = QDir::fromNativeSeparators(base.trimmed());
    const QString ruta = QFileInfo(nombre).isRelative() ? platform::paths::dataFile(nombre) : nombre;
    return QStringLiteral("No se pudo abrir la base de datos local \"") + nombre + QStringLiteral("\".") +
           CRLF + QStringLiteral("Se busco en la carpeta ") + QFileInfo(ruta).absolutePath() + CRLF +
           QStringLiteral("Descripcion: ") + descripcion + CRLF + CRLF +
           QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
}

} // namespace

DB_Dll::DB_Dll() = default;
DB_Dll::~DB_Dll() = default;

DB_Dll& gDB() {
    static DB_Dll* instancia = [] {
        auto* db = new DB_Dll;
        platform::ExitHook::addCleanup(QStringLiteral("gDB"), [db] {
            try {
                if (db->gCnn.State() != db::adStateClosed) db->gCnn.Close();
            } catch (...) {
            }
        });
        return db;
    }();
    return *instancia;
}

void DB_Dll::setPideConexion(db::PideConexion pide) {
    pideConexion() = std::move(pide);
}
void DB_Dll::setFabricaDialogoReconectar(db::FabricaDialogoReconectar fabrica) {
    fabricaDialogo() = std::move(fabrica);
}
void DB_Dll::setPausaReintentoMs(int ms) {
    pausaReintento() = std::max(0, ms);
}

ExtFunciones& DB_Dll::funciones() {
    if (!m_funciones) m_funciones = std::make_unique<ExtFunciones>();
    return *m_funciones;
}

// ---------------------------------------------------------------- connection

QString DB_Dll::textoConexion() {
    // Every value is quoted by the ODBC rules: a name holding ';' or '=' cannot add items.
    const auto v = [](const QString& valor) { return db::odbcValue(valor); };
    if (contiene(gServidor, QStringLiteral("#"))) {
        gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + v(gDBName) +
                      QStringLiteral(";User Id=") + v(gUsuario) + QStringLiteral(";Password=") +
                      v(gUserPassWord) + QStringLiteral(";");
        return gConnString;
    }
    gConnString = QStringLiteral("PROVIDER=") + v(pSQLOLEDB()) + QStringLiteral(";") +
                  QStringLiteral("Server=") + v(gServidor) + QStringLiteral(";") +
                  QStringLiteral("Database =") + v(gDBName) + QStringLiteral(";") + QStringLiteral("UId=") +
                  v(gUsuario) + QStringLiteral(";") + QStringLiteral("Pwd=") + v(gUserPassWord) +
                  QStringLiteral(";");
    if (!contiene(gConnString, QStringLiteral("Connect Timeout=")))
        gConnString += QStringLiteral("Connect Timeout=5;");
    gConnString += gExtended;
    return gConnString;
}

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString,
                             bool ValidaAdmin, bool MuestraError) {
    // The login form: false when the user cancelled.
    auto pide = [&]() -> bool {
        db::PedidoConexion pedido;
        pedido.baseDatos = gDBName;
        pedido.servidor = gServidor;
        pedido.usuario = db::session::gUsuarioSistema;
        pedido.password = db::session::gPasswordSistema;
        pedido.plataforma = 0;
        const bool acepto = pideConexion() && pideConexion()(pedido);
        if (acepto) {
            gOpenFlag = true;
            gDBName = pedido.baseDatos;
            gServidor = pedido.servidor;
            // The database login: a setting, by default the database name as the suite does.
            gUsuario = db::session::gUsuarioBasePorDefecto.isEmpty() ? pedido.baseDatos
                                                                     : db::session::gUsuarioBasePorDefecto;
            gUserPassWord = db::session::gPasswordBasePorDefecto.isEmpty()
                                ? pedido.baseDatos
                                : db::session::gPasswordBasePorDefecto;
            if (pedido.plataforma > 0) {
                gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
                if (!gServidor.contains(QLatin1Char('#'))) gServidor = QLatin1Char('#') + gServidor;
            } else {
                gProveedor = gDB().pSQLOLEDB();
            }
        } else {
            gOpenFlag = false;
        }
        return gOpenFlag;
    };

    int marca = 0;
    gOpenFlag = true;
    if (gProveedor.trimmed().isEmpty()) gProveedor = QStringLiteral("SQLOLEDB");
    if (ConnString.trimmed().isEmpty())
        textoConexion();
    else
        gConnString = ConnString;
    if (PideParametrosSQL) {
        if (!pide()) return;
        textoConexion();
    }

    gCnn.errors().Clear(); // what is shown below belongs to this opening
    int paso = 4;
    for (;;) {
        try {
            if (paso == 4) {
                gCnn.setConnectionTimeout(3);
                gCnn.setCursorLocation(int(lCursor));
                gCnn.Open(gConnString);
                // The embedded file this opening took: a reconnection opens no other by its name.
                m_archivoAceptado = gCnn.archivoLocal();
                paso = 5;
            }
            if (paso == 5) {
                if (!ValidaAdmin) {
                    gEsAdmin = true;
                    return;
                }
                paso = 6;
            }
            if (!gDBName.trimmed().isEmpty()) {
                gCnn.setDefaultDatabase(gDBName);
                if (gDB().ExisteTablaDB(QStringLiteral("TA_USUARIOS"))) {
                    if (!MuestraError) {
                        gEsAdmin = true;
                    } else {
                        QVariant tipo = 8;
                        const QVariant admin =
                            DatosTabla(QStringLiteral("ta_usuarios"), db::session::gUsuarioSistema,
                                       QStringLiteral("Administrador"), QStringLiteral("nombre"), tipo,
                                       QString(), true, false);
                        gEsAdmin = platform::Val(admin.toString()) == 1;
                    }
                }
            }
            return;
        } catch (const platform::VbError& e) {
            if (e.number() == db::adoerr::AlreadyOpen && marca == 0 &&
                (!MuestraError || gCnn.errors().isEmpty())) {
                marca = 1;
                try {
                    gCnn.Close();
                } catch (...) {
                }
                continue;
            }
            if (!MuestraError) {
                gOpenFlag = false;
                return;
            }
            if (!gCnn.errors().isEmpty()) {
                const db::ProviderError primero = gCnn.errors().Item(0);
                DB_Dll& g = gDB();
                QString texto =
                    QStringLiteral(" Estado de Sql: ") + primero.sqlState + CR +
                    QStringLiteral("Numero de Error: ") + QString::number(primero.number) + CR +
                    QStringLiteral("Descripcion: ") + funciones().OcultaClaves(primero.description) + CR +
                    QStringLiteral("Codigo Nativo: ") + QString::number(primero.nativeError) + CR + CRLF +
                    QStringLiteral("Nombre de Proceso: ") + db::session::nombreEjecutable() + CR + CRLF +
                    CRLF + QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + CRLF +
                    QStringLiteral(
                        "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
                        "instancia, por ejemplo : ") +
                    g.gServidor + QStringLiteral("\\QUORINBRIX") + CRLF +
                    QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") + g.gUsuario +
                    QStringLiteral(" existe") + CRLF + CRLF + CRLF +
                    QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
                // The embedded engine has no server, login or instance to check: the file is named.
                if (gServidor.trimmed().compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0)
                    texto = textoFallaArchivo(gDBName, funciones().OcultaClaves(primero.description));
                const int r = platform::MsgBox(texto, platform::mb::YesNo + platform::mb::Critical,
                                               QStringLiteral(" Error de Conexion a Base de Datos"));
                if (r == platform::mb::Yes) {
                    gCnn.errors().Clear();
                    if (!pide()) return;
                    textoConexion();
                    continue;
                }
                gOpenFlag = false;
                return;
            }
            platform::MsgBox(funciones().OcultaClaves(e.description()), platform::mb::OkOnly,
                             QCoreApplication::applicationName());
            return;
        }
    }
}

void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD) {
    // Jet has no place here: a local SQLite file opens in its place.
    auto pideArchivo = [&]() -> bool {
        CmdDlg.Titulo = QStringLiteral("Buscar Base de Datos");
        CmdDlg.Filtro = QStringLiteral("Base de Datos local |*.db;*.sqlite;*.MDB");
        const bool elegido = CmdDlg.MostrarAbrir();
        if (!elegido || CmdDlg.Cancelado()) return false;
        gDBName = CmdDlg.NombreArchivo();
        return true;
    };
    for (;;) {
        if (gDBName.trimmed().isEmpty() && !pideArchivo()) return;
        QString texto = ConnString;
        if (texto.trimmed().isEmpty()) texto = db::sqliteConnectionText(gDBName);
        try {
            gCnn.Open(texto);
            gConnString = texto;
            return;
        } catch (const platform::VbError& e) {
            if (!gCnn.errors().isEmpty() && gCnn.errors().Item(0).sqlState.startsWith(QLatin1String("08"))) {
                // The file is not there or cannot be opened: ask for another.
                gCnn.errors().Clear();
                gDBName.clear();
                continue;
            }
            platform::MsgBox(QString::number(e.number()) + QStringLiteral("  ") +
                                 funciones().OcultaClaves(e.description()),
                             platform::mb::Critical);
            return;
        }
    }
    Q_UNUSED(CadenaID);
    Q_UNUSED(CadenaPWD);
}

bool DB_Dll::AsegurarConexion() {
    for (;;) {
        try {
            if (gCnn.State() != db::adStateOpen) gCnn.Open(gConnString);
            gOpenFlag = gCnn.State() == db::adStateOpen;
            return gOpenFlag;
        } catch (const platform::VbError& e) {
            const long r =
                EvaluaConexionPerdida(e.number(), IntentosAsegurar, QStringLiteral("AsegurarConexion"));
            if (r == 1) continue;
            if (r == 2) {
                platform::ExitHook::exitProgram(0);
                return false;
            }
            if (funciones().PreguntaError(e, std::nullopt, QStringLiteral("AsegurarConexion")) ==
                platform::mb::Retry)
                continue;
            gOpenFlag = gCnn.State() == db::adStateOpen;
            return false;
        }
    }
}

// ---------------------------------------------------------------- reconnection

bool DB_Dll::ReintentaConectar() {
    gOpenFlag = false;
    QString texto = gConnString;
    try {
        if (gCnn.State() != db::adStateClosed) gCnn.Close();
    } catch (...) {
    }
    try {
        if (texto.isEmpty()) texto = gCnn.ConnectionString();
        if (texto.isEmpty()) return false;
        if (!contiene(texto, QStringLiteral("Connect Timeout=")))
            texto += QStringLiteral(";Connect Timeout=5");
        // Reopened by name: an embedded file renamed, replaced or removed since it was accepted is
        // not the one to write, whatever now lies under that name.
        if (m_archivoAceptado != std::pair<quint64, quint64>{}) {
            const QString ruta = db::resolveConnectionText(texto).sqlitePath;
            if (platform::files::IdDeRuta(ruta) != m_archivoAceptado) {
                gCnn.errors().replaceWith({db::ErrorArchivoCambiado(ruta)});
                return false;
            }
        }
        gCnn.setConnectionTimeout(5);
        gCnn.setCommandTimeout(10);
        gCnn.Open(texto);
        gOpenFlag = gCnn.State() == db::adStateOpen;
    } catch (...) {
        gOpenFlag = false;
    }
    return gOpenFlag;
}

long DB_Dll::EvaluaConexionPerdida(long NumeroError, int& Intentos, const QString& Rutina) {
    // 80004005 is also the number of many ordinary provider errors: only a connection that is
    // gone (the engine says so, or it is not open) counts, or a healthy reconnection would run
    // the same failing step for ever.
    const bool perdida = NumeroError == db::adoerr::ConnectionUnusable ||
                         NumeroError == db::adoerr::ConnectionClosed ||
                         (NumeroError == db::adoerr::Unspecified &&
                          (gCnn.errors().connectionLost() || gCnn.State() != db::adStateOpen));
    if (!perdida) return 0;
    if (Intentos < 2) {
        ++Intentos;
        if (ReintentaConectar()) {
            Intentos = 0;
            return 1;
        }
    }
    if (DialogoAbierto) return 0;
    DialogoAbierto = true;
    const int r = platform::MsgBox(
        QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (") + gDB().gServidor + QStringLiteral(") ") +
            CRLF + CRLF + QStringLiteral("¿Querés que intentemos reconectar (Sí) ") + CRLF +
            QStringLiteral("o cerrar la aplicación (No)?"),
        platform::mb::YesNo + platform::mb::Critical, QStringLiteral("Conexión a la base de datos"));
    DialogoAbierto = false;
    if (r != platform::mb::Yes) return 2;
    if (DialogoReconexion(10, Rutina)) {
        Intentos = 0;
        return 1;
    }
    return 2;
}

bool DB_Dll::DialogoReconexion(int Intentos, const QString& Rutina) {
    std::unique_ptr<db::DialogoReconectar> dlg;
    try {
        if (fabricaDialogo()) dlg = fabricaDialogo()();
    } catch (...) {
    }
    if (!dlg) dlg = std::make_unique<DialogoSilencioso>();
    bool exito = false;
    int n = std::max(1, Intentos);
    for (;;) {
        dlg->setCancelar(false);
        dlg->setReintentar(false);
        dlg->mostrar(QStringLiteral("Intentando reconectar con el servidor...") + CRLF + Rutina);
        dlg->setProgreso(0);
        dlg->procesarEventos();
        for (int i = 1; i <= n; ++i) {
            if (dlg->cancelar() || dlg->reintentar()) break;
            dlg->setProgreso(int(platform::Round(double(i) * 100.0 / double(n))));
            dlg->setReintentarHabilitado(i == n);
            dlg->procesarEventos();
            if (ReintentaConectar()) {
                exito = true;
                break;
            }
            esperaConEventos(pausaReintento());
            dlg->procesarEventos();
        }
        if (dlg->cancelar()) break;
        if (!gOpenFlag) {
            n = 10;
            continue;
        }
        break;
    }
    dlg->cerrar();
    return exito;
}

int DB_Dll::preguntaConexionPerdida() {
    DB_Dll& g = gDB();
    return platform::MsgBox(
        CRLF + CRLF + CRLF + QStringLiteral("Se perdio la conexion con la base de datos ") + g.gDBName +
            CRLF + QStringLiteral(" Servidor ") + g.gServidor + CRLF + CRLF +
            QStringLiteral("Elija SI para reintentar conectarse") + CRLF +
            QStringLiteral("Elija NO para cerrar la aplicacion") + CRLF + CRLF + CRLF,
        platform::mb::YesNo + platform::mb::Critical, QStringLiteral("AVISO AL OPERADOR"));
}

// ---------------------------------------------------------------- reads and writes

void DB_Dll::CierraRecordset(db::Recordset& LrcsTemp) {
    for (;;) {
        try {
            if (LrcsTemp.State() != db::adStateClosed) LrcsTemp.Close();
            return;
        } catch (const platform::VbError& e) {
            if (e.number() == db::adoerr::EditInProgress) {
                try {
                    LrcsTemp.CancelUpdate();
                } catch (...) {
                }
                try {
                    if (LrcsTemp.State() != db::adStateClosed) LrcsTemp.Close();
                } catch (...) {
                }
                return;
            }
            const int r = gDB().TratamientoErrores(e, std::nullopt, QStringLiteral("CierraRecordset"));
            if (r == platform::mb::Retry) continue;
            return;
        }
    }
}

bool DB_Dll::esOracle() const {
    return contiene(gCnn.ConnectionString(), QStringLiteral("ORACLE"));
}

void DB_Dll::preparaMarcas(QString& s) const {
    const QString marca = QStringLiteral("@Admin_");
    // Every statement passes here: a text without "@" (most) holds no mark, found in one plain pass.
    if (s.contains(u'@') && contiene(s, marca))
        s.remove(marca, Qt::CaseInsensitive);
    else if (contiene(s, QStringLiteral("CREATE")) && contiene(s, QStringLiteral("DROP")) &&
             !contiene(s, QStringLiteral("DELETE")))
        s = SS_TSinonimos(s); // a script without marks takes the synonyms
}

QString DB_Dll::FiltraSentencia(QString& Sentencia) const {
    if (contiene(Sentencia, QStringLiteral("SET NOCOUNT")) ||
        contiene(Sentencia, QStringLiteral("IF NOT EXIST")))
        Sentencia.clear();
    return Sentencia;
}

void DB_Dll::EjecutaConsultaSQL(const QString& SentenciaSQL, long* RecordsAffected, db::Recordset* LRCS) {
    QString copia = SentenciaSQL;
    EjecutaConsultaSQL(copia, RecordsAffected, LRCS);
}

void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected, db::Recordset* LRCS) {
    ejecutaConsulta(SentenciaSQL, nullptr, RecordsAffected, LRCS);
}

void DB_Dll::EjecutaConsultaSQL(const QString& SentenciaSQL, const db::Parametros& Valores, long* RecordsAffected,
                                db::Recordset* LRCS) {
    QString copia = SentenciaSQL;
    ejecutaConsulta(copia, &Valores, RecordsAffected, LRCS);
}

// The marks and synonyms are put into the statement's own text, never into its values.
void DB_Dll::ejecutaConsulta(QString& SentenciaSQL, const db::Parametros* Valores, long* RecordsAffected,
                             db::Recordset* LRCS) {
    if (Valores && esOracle()) { // its script runner reads the text
        SentenciaSQL = db::componeSentencia(SentenciaSQL, *Valores);
        Valores = nullptr;
    }
    // A statement with values runs the same text object again and again (a printout's lines): the
    // look for marks and for a transaction is made once for it while it is held here (no other
    // text can take its buffer meanwhile). A text the marks change is looked at every time.
    struct Visto {
        QString texto;
        bool transaccion = false;
    };
    static thread_local std::array<Visto, 16> vistos;
    Visto* visto = Valores ? &vistos[(quintptr(SentenciaSQL.constData()) >> 4) % vistos.size()] : nullptr;
    bool transaccion = false;
    if (visto && visto->texto.constData() == SentenciaSQL.constData() && visto->texto.size() == SentenciaSQL.size()) {
        transaccion = visto->transaccion;
    } else {
        const QString original = SentenciaSQL;
        preparaMarcas(SentenciaSQL);
        transaccion = contiene(SentenciaSQL, QStringLiteral("TRANS"));
        if (visto && SentenciaSQL.constData() == original.constData() && !SentenciaSQL.contains(u'@') &&
            !(contiene(SentenciaSQL, QStringLiteral("CREATE")) && contiene(SentenciaSQL, QStringLiteral("DROP"))))
            *visto = {SentenciaSQL, transaccion};
    }
    int intentos = 0;
    for (;;) {
        try {
            gCnn.errors().Clear();
            if (esOracle()) {
                EjecutaScriptOracle(SentenciaSQL, RecordsAffected);
            } else {
                db::Recordset rs = Valores ? gCnn.Execute(SentenciaSQL, *Valores, RecordsAffected)
                                           : gCnn.Execute(SentenciaSQL, RecordsAffected, -1);
                if (LRCS) *LRCS = rs;
            }
            // A truncation warning is a failed write on this engine: it is never cleared here.
            return;
        } catch (const platform::VbError& e) {
            // The collection of the connection that ran the text (also on the statistics instance).
            db::Errors& errores = gCnn.errors();
            // A connection that was not there: the caller must still see a failed write.
            if (errores.isEmpty()) {
                db::ProviderError pe;
                pe.number = e.number();
                pe.description = e.description();
                pe.source = e.source();
                if (e.number() == db::adoerr::ConnectionUnusable ||
                    e.number() == db::adoerr::ConnectionClosed) {
                    pe.sqlState = QStringLiteral("08003");
                    pe.nativeError = db::native::NetworkError;
                    pe.connectionLost = true;
                }
                errores.add(pe);
            }
            if (errores.isEmpty() || transaccion || errores.Item(0).nativeError != db::native::NetworkError)
                return;

            // Lost connection. A write runs again only when it is certain it did not reach the server.
            const bool repetible = soloLectura(SentenciaSQL) || noEnviada(errores.Item(0));
            const std::vector<db::ProviderError> guardados(errores.begin(), errores.end());
            auto dejaErrores = [&] { gCnn.errors().replaceWith(guardados); };
            if (ReintentaConectar()) {
                ++intentos;
                if (repetible && intentos < 3) continue;
                dejaErrores();
                return;
            }
            bool reconectado = false;
            for (;;) {
                if (ReintentaConectar()) {
                    reconectado = true;
                    break;
                }
                ++intentos;
                if (intentos < 3) continue;
                if (preguntaConexionPerdida() != platform::mb::Yes) {
                    platform::ExitHook::exitProgram(0);
                    return;
                }
                if (ReintentaConectar()) {
                    reconectado = true;
                    break;
                }
            }
            if (reconectado && repetible) continue;
            dejaErrores();
            return;
        }
    }
}

void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected, db::Recordset* LRCS) {
    preparaMarcas(SentenciaSQL);
    try {
        if (esOracle()) {
            EjecutaScriptOracle(SentenciaSQL, RecordsAffected);
            return;
        }
        if (!AsegurarConexion()) {
            platform::MsgBox(
                QStringLiteral("No hay conexión con el servidor. Intentá de nuevo en unos segundos."),
                platform::mb::Exclamation);
            return;
        }
        gCnn.errors().Clear();
        db::Recordset rs = gCnn.Execute(SentenciaSQL, RecordsAffected, -1);
        if (LRCS) *LRCS = rs;
    } catch (const platform::VbError& e) {
        const long n = e.number();
        if (n == db::adoerr::Unspecified || n == db::adoerr::IntegrityViolation ||
            n == db::adoerr::ObjectNotFound || n == db::adoerr::SyntaxOrAccess ||
            contiene(SentenciaSQL, QStringLiteral("TRANS")))
            return;
        platform::MsgBox(funciones().OcultaClaves(e.description()), platform::mb::Critical,
                         QStringLiteral("Aviso al operador!!!"));
    }
}

int& db::callarErroresRecordset() {
    static int n = 0;
    return n;
}

void DB_Dll::AbrirRecordset(const QString& SentenciaSQL, db::Recordset& LRCS, db::Connection* Conexionactiva,
                            int CursorType, int LockType, int Options, bool ConvOracle) {
    QString copia = SentenciaSQL;
    AbrirRecordset(copia, LRCS, Conexionactiva, CursorType, LockType, Options, ConvOracle);
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, db::Recordset& LRCS, db::Connection* Conexionactiva,
                            int CursorType, int LockType, int Options, bool ConvOracle) {
    abreRecordset(SentenciaSQL, nullptr, LRCS, Conexionactiva, CursorType, LockType, Options, ConvOracle);
}

void DB_Dll::AbrirRecordset(const QString& SentenciaSQL, const db::Parametros& Valores, db::Recordset& LRCS,
                            db::Connection* Conexionactiva, int CursorType, int LockType) {
    QString copia = SentenciaSQL;
    abreRecordset(copia, &Valores, LRCS, Conexionactiva, CursorType, LockType, -1, true);
}

void DB_Dll::abreRecordset(QString& SentenciaSQL, const db::Parametros* Valores, db::Recordset& LRCS,
                           db::Connection* Conexionactiva, int CursorType, int LockType, int Options,
                           bool ConvOracle) {
    CierraRecordset(LRCS);
    SentenciaSQL = SS_TSinonimos(SentenciaSQL);
    // The order under way met a damaged file: nothing more is read from it for that order.
    if (platform::danos::Calla()) return;
    int paso = 3;
    int repeticiones = 0; // silent repairs within this call
    for (;;) {
        try {
            if (paso == 3) {
                if (!AsegurarConexion())
                    throw platform::VbError(kSinConexion,
                                            QStringLiteral("No hay conexión con la base de datos."),
                                            QStringLiteral("DB_Dll"));
                paso = 4;
            }
            if (paso == 4) {
                db::Connection& cnn = Conexionactiva ? *Conexionactiva : gCnn;
                const QString cs = gCnn.ConnectionString();
                const bool oracle = cs.indexOf(QLatin1String("ORACLE"), 1, Qt::CaseInsensitive) > 0;
                if (Valores && !(oracle && ConvOracle)) {
                    LRCS.Open(SentenciaSQL, *Valores, cnn, CursorType, LockType);
                } else {
                    const QString compuesta = Valores ? db::componeSentencia(SentenciaSQL, *Valores) : SentenciaSQL;
                    const QString texto = oracle && ConvOracle ? ORACLE_Dicc(compuesta) : compuesta;
                    LRCS.Open(texto, cnn, CursorType, LockType, Options);
                }
                paso = 5;
            }
            cedeEventos();
            return;
        } catch (const platform::VbError& e) {
            // A damaged file is told once, in Spanish: no retry, no reconnection, no further read.
            if (platform::danos::Calla()) {
                CierraRecordset(LRCS);
                return;
            }
            long r = EvaluaConexionPerdida(e.number(), IntentosAbrir, QStringLiteral("AbrirRecordset"));
            if (r == 1 && ++repeticiones > 3) r = 0; // the same step keeps failing on a sound connection
            if (r == 1) continue;
            if (r == 2) {
                platform::ExitHook::exitProgram(0);
                return;
            }
            if (db::callarErroresRecordset() > 0) {
                CierraRecordset(LRCS);
                if (gCnn.errors().isEmpty()) {
                    db::ProviderError pe;
                    pe.number = e.number();
                    pe.description = e.description();
                    pe.source = e.source();
                    gCnn.errors().add(pe);
                }
                return;
            }
            const int a = funciones().PreguntaError(e, std::nullopt, QStringLiteral("AbrirRecordset"));
            if (a == platform::mb::Retry) continue;
            if (a == platform::mb::Ignore) {
                ++paso;
                continue;
            }
            return;
        }
    }
}
