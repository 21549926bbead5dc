#include "app/startup.h"
#include "core/decimales.h"
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/excel/modexportarexcel.h"
#include "controls/datagrid/excel/ui/cartel_exportacion.h"
#include "controls/datagrid/frm_planilla_datos.h"
#include "controls/datagrid/filters/ui/frm_filtro.h"
#include "controls/datagrid/filters/ui/prompt_filtro.h"
#include "db/engine/connection_text.h"
#include "db/ui/frm_reconectar.h"
#include "payment/form/servicios_pago.h"
#include "payment/withholdings/instalacion.h"
#include "payment/withholdings/ui/frm_status_peticion_rentas.h"
#include "printing/auxiliar_recibo.h"
#include "printing/correos_comprobante.h"
#include "printing/data/generador_comprobantes.h"
#include "printing/engine/db/connection_report_source.h"
#include "printing/engine/ext_reportes.h"
#include "printing/engine/ui/report_preview.h"
#include "printing/imprimir_comprobante.h"
#include "printing/imprimir_generico.h"
#include "payment/form/servicios_pago.h"
#include "sending/exporta_comprobante.h"
#include "sending/ui/frm_enviar.h"
#include "sending/ui/instala_ventanas.h"

#include "app/base_local.h"
#include "app/frm_acceso.h"
#include "app/user_check.h"
#include "core/config_preload.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "core/modglobal_errors.h"
#include "core/modquorincore.h"
#include "formkit/dll_display.h"
#include "formkit/form_theme.h"
#include "formkit/mensajes_ventana.h"

#include "db/dbdll.h"
#include "db/session.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "ext/ext_ini.h"
#include "ext/ext_sistema.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lookup_services.h"
#include "lookup/mask_files.h"

#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/ini.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/workstation.h"
#include "printing/comandera/imprime_en_comandera.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace ModGlobal {

namespace {

QString& lineaComando() {
    static QString texto;
    return texto;
}

bool& ingresoRegistrado() {
    static bool registrado = false;
    return registrado;
}

QString nombreEjecutable() {
    const QString nombre = db::session::nombreEjecutable();
    if (!nombre.isEmpty()) return nombre;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

const char* const kClavesParametro[] = {"@ParametroAdicional", "@Menu",     "@Server", "@DbName", "@Usuario",
                                        "@UsuarioLogeado",     "@Password", "@Caja"};

// A key matches whole: "@Usuario" is not the start of "@UsuarioLogeado".
int BuscaClave(const QString& texto, QLatin1String clave, int desde) {
    for (int pos = texto.indexOf(clave, desde, Qt::CaseInsensitive); pos >= 0;
         pos = texto.indexOf(clave, pos + 1, Qt::CaseInsensitive)) {
        const int tras = pos + int(clave.size());
        if (tras >= texto.size()) return pos;
        const QChar c = texto.at(tras);
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) return pos;
    }
    return -1;
}

QString sinSignoIgual(const QString& valor) {
    QString v = valor;
    v.remove(QLatin1Char('='));
    return v.trimmed();
}

} // namespace

ValorParametro LeeParametro(const QString& texto, const QString& clave) {
    ValorParametro r;
    const QByteArray claveLatin1 = clave.toLatin1();
    const int pos = BuscaClave(texto, QLatin1String(claveLatin1), 0);
    if (pos < 0) return r;
    r.encontrada = true;
    const int inicio = pos + int(clave.size());
    int fin = texto.indexOf(QLatin1Char(';'), pos);
    if (fin < 0) {
        // The last value of a hand-typed text often lacks its ";": it runs to the next key or
        // to the end.
        fin = int(texto.size());
        for (const char* otra : kClavesParametro) {
            const int siguiente = BuscaClave(texto, QLatin1String(otra), inicio);
            if (siguiente >= 0 && siguiente < fin) fin = siguiente;
        }
    }
    r.valor = sinSignoIgual(texto.mid(inicio, fin - inicio));
    return r;
}

ParametrosSesion LeeParametrosSesion(const QString& texto, const ParametrosSesion& anterior) {
    ParametrosSesion p = anterior;
    auto lee = [&](const char* clave, QString& destino, const QString& siFalta) {
        const ValorParametro v = LeeParametro(texto, QString::fromLatin1(clave));
        if (!v.encontrada)
            destino = siFalta;
        else if (v.valor)
            destino = *v.valor;
    };
    lee("@ParametroAdicional", p.parametroAdicional, QString());
    lee("@Menu", p.menu, QString());
    lee("@Server", p.server, QString());
    lee("@DbName", p.dbName, QString());
    lee("@Usuario", p.usuario, QString());
    lee("@UsuarioLogeado", p.usuarioLogeado, p.usuario.trimmed());
    if (p.usuarioLogeado.trimmed().isEmpty()) p.usuarioLogeado = p.usuario.trimmed();
    const ValorParametro clave = LeeParametro(texto, QStringLiteral("@Password"));
    if (clave.encontrada && clave.valor)
        p.password = *clave.valor;
    else if (!clave.encontrada)
        p.password.reset();
    lee("@Caja", p.caja, QStringLiteral("1"));
    return p;
}

QString ObtieneIP(const QString& servidor) {
    QString host = servidor;
    const int barra = host.indexOf(QLatin1Char('/'));
    if (barra >= 0) host = host.mid(barra + 1);
    const int dosPuntos = host.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) host = host.left(dosPuntos);
    return host;
}

QString IdentidadPuesto(bool completa) {
    const QString id =
        gSistema().NombreEquipo().toUpper() + QLatin1Char('|') + gSistema().NombreUsuario().toUpper();
    if (completa) return id;
    const QString recortada = id.trimmed();
    return recortada.size() > 50 ? recortada.left(50) : recortada;
}

void EstableceLineaComando(const QString& texto) {
    lineaComando() = texto;
}
QString LineaComando() {
    return lineaComando();
}

QString CarpetaProgramaConBarra() {
    return gFunciones().Carpeta(platform::paths::programFolder());
}

void SincronizaSesion() {
    db::session::gUsuarioSistema = gUsuarioSistema;
    db::session::gPasswordSistema = gPasswordSistema;
    db::contexto::setParametroAdicional(gParametroAdicional);
}

void ReiniciaRegistroIngreso() {
    ingresoRegistrado() = false;
}

void VerificaConexionBX() {
    gTimeOut = 45;
    DB_Dll& e = gDBEstadisticas();
    const AjustesInicio& a = ajustesInicio();
    try {
        if (e.gOpenFlag) e.gCnn.Close();
    } catch (const platform::VbError&) {
    }
    e.gProveedor = gDB().pSQLOLEDB();
    e.gServidor = gDB().gServidor;
    e.gDBName = a.baseEstadisticas;
    e.gUsuario = a.usuarioEstadisticas;
    e.gUserPassWord = a.passwordEstadisticas;
    try {
        e.OpenServerADODB(false, 3, QString(), true, false);
    } catch (const platform::VbError&) {
        e.gOpenFlag = false;
    }
    if (e.gOpenFlag) {
        try {
            e.gCnn.setDefaultDatabase(a.baseEstadisticas);
        } catch (const platform::VbError&) {
        }
        try {
            const double valor = platform::Val(CfgBX(QStringLiteral("TimeOut")));
            const double redondeado = std::nearbyint(valor); // halves to even
            gTimeOut = redondeado > 32767 || redondeado < -32768 ? 0 : int16_t(redondeado);
            if (gTimeOut == 0)
                GrabaCfgBX(QStringLiteral("TimeOut"), 0, QString(), false, QStringLiteral("BaseDeDatos"));
        } catch (const platform::VbError&) {
        }
    }
    if (gTimeOut <= 0) gTimeOut = 45;
}

namespace {

// The values of the parameter text live through the returns to the connection step.
struct EstadoInicio {
    ParametrosSesion p;
    QString connString;
    long cursor = 3;
};

// The start-up's own error messages leave their line in the error log as the central
// treatment's do.
void anotaError(long numero, const QString& descripcion, int respuesta) {
    const QString mensaje =
        QStringLiteral("Ha ocurrido el Siguiente Error (%1) %2").arg(numero).arg(descripcion.simplified());
    platform::AgregaAlLog(ArchivoLogErrores(),
                          LineaLogErrores(platform::Now(), QStringLiteral("VerificaConexion"), mensaje, respuesta, false));
}

// A local file is looked at before anything opens it for writing: one that is not one of ours
// ends the start-up with one message, untouched.
void revisaBaseLocal(DB_Dll& db) {
    if (!app::EsServidorLocal(db.gServidor)) return;
    db.gDBName = app::NombreBaseLocal(db.gDBName);
    QString mensaje;
    if (app::PreparaBaseLocal(db.gDBName, &mensaje)) return;
    gDisplay().CartelCerrar();
    const int respuesta = platform::MsgBox(mensaje, platform::mb::Critical, QStringLiteral("Atencion!"));
    // File not found, else invalid file format, as the old runtime numbered them.
    anotaError(QFileInfo::exists(app::RutaBaseLocal(db.gDBName)) ? 321 : 53, mensaje, respuesta);
    platform::ExitHook::exitProgram(1);
}

void conecta(EstadoInicio& s, bool primeraVez) {
    DB_Dll& db = gDB();
    if (primeraVez) {
        if (app::EsServidorLocal(ObtieneIP(s.p.server))) s.p.dbName = app::NombreBaseLocal(s.p.dbName);
        db.gUsuario = s.p.dbName;
        db.gDBName = s.p.dbName;
        db.gUserPassWord = s.p.dbName;
        db.gServidor = ObtieneIP(s.p.server);
    }
    SincronizaSesion();
    const bool pide = s.p.server.trimmed().isEmpty() || s.p.usuario.trimmed().isEmpty();
    if (!pide) revisaBaseLocal(db);
    db.OpenServerADODB(pide, s.cursor, s.connString, true, true);
    // The login form may have changed who signs in.
    gUsuarioSistema = db::session::gUsuarioSistema;
    gPasswordSistema = db::session::gPasswordSistema;
    if (!db.gOpenFlag) platform::ExitHook::exitProgram(1);
    // Only a checked password makes an administrator.
    db.gEsAdmin = false;
    VerificaConexionBX();
    db.gCnn.setCommandTimeout(gTimeOut);
    // Lists and lookups do not wait behind another station's open save; the save itself reads
    // committed data (pago::LecturaConfirmada).
    db.gCnn.setIsolationLevel(db::adXactReadUncommitted);
}

void preparaConexion() {
    DB_Dll& db = gDB();
    if (db.gDBName.isEmpty()) return;
    gConexionReporte = QStringLiteral("DSN=") + db::odbcValue(db.gDBName) + QStringLiteral("; UID=") +
                       db::odbcValue(db.gUsuario) + QStringLiteral("; PWD=") +
                       db::odbcValue(db.gUserPassWord);
    // Call point: the report engine gets the program folder here once it exists.
    try {
        db.gCnn.setDefaultDatabase(db.gDBName);
    } catch (const platform::VbError&) {
    }
    Lib_ClsCons3& consultas = gConsultas();
    consultas.gConnString = db.gConnString;
    consultas.gUsarMascarasConsultas = true;
    consultas.gRutaMascaraConsultas = lookup::rutaMascaras();
    // Made only where no name is, or over an empty plain file (one left by a full disk holds no
    // mask, and every lookup would say so): a link (even one leading nowhere) or a pipe there
    // stays, and is named when a lookup reads it.
    if (!platform::files::existeNombre(consultas.gRutaMascaraConsultas) ||
        lookup::archivoComunVacio(consultas.gRutaMascaraConsultas))
        CrearMascarasConsultas();
    CfgMasUsadas(CarpetaProgramaConBarra());
    lookup::cargarValoresInicio();
}

// While start-up runs, the banner steps aside for every dialog, and "Anular" at an error
// question ends the start-up: the questions that would follow are answered alike, unseen.
class DialogosInicio final : public platform::DialogService {
public:
    void setReal(std::shared_ptr<platform::DialogService> real) { m_real = std::move(real); }

    int msgBox(const QString& text, int style, const QString& title) override {
        const bool pregunta = platform::mb::buttonsOf(style) == platform::mb::AbortRetryIgnore;
        if (pregunta && m_anulado) return platform::mb::Abort;
        CartelAparte aparte;
        const int r = m_real->msgBox(text, style, title);
        if (pregunta && r == platform::mb::Abort) m_anulado = true;
        return r;
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        CartelAparte aparte;
        return m_real->inputBox(prompt, title, defaultText);
    }
    void timedNotice(const QString& text, const QString& title, int milliseconds) override {
        CartelAparte aparte;
        m_real->timedNotice(text, title, milliseconds);
    }
    QString fileDialog(const platform::FileDialogRequest& request) override {
        CartelAparte aparte;
        return m_real->fileDialog(request);
    }
    std::optional<QDate> dateDialog(const platform::DateDialogRequest& request) override {
        CartelAparte aparte;
        return m_real->dateDialog(request);
    }
    bool anulado() const { return m_anulado; }

private:
    std::shared_ptr<platform::DialogService> m_real;
    bool m_anulado = false;
};

// Installs the start-up's dialogs and puts the previous ones back on every way out.
class DialogosDuranteInicio {
public:
    DialogosDuranteInicio() {
        auto propio = std::make_shared<DialogosInicio>();
        m_propio = propio.get();
        m_previo = platform::DialogService::install(propio);
        m_propio->setReal(m_previo);
    }
    ~DialogosDuranteInicio() { platform::DialogService::install(m_previo); }
    DialogosDuranteInicio(const DialogosDuranteInicio&) = delete;
    DialogosDuranteInicio& operator=(const DialogosDuranteInicio&) = delete;
    bool anulado() const { return m_propio->anulado(); }

private:
    DialogosInicio* m_propio = nullptr;
    std::shared_ptr<platform::DialogService> m_previo;
};

} // namespace

void VerificaConexion(bool UltimoValor, QString& Parametros, QString& ConnString, long CursorLocation) {
    Dll_Display& cartel = gDisplay();
    static EstadoInicio s; // survives later calls, as the routine's values did
    s.cursor = CursorLocation;
    s.connString = ConnString;
    QString texto;

    DialogosDuranteInicio dialogos;
    auto tratamiento = [&](const platform::VbError& e) -> int {
        if (dialogos.anulado()) return platform::mb::Abort; // the user already chose to stop
        if (e.number() == platform::err::InvalidProcedureCall) return platform::mb::Ignore;
        // The program ends, but never without a word: the clerk is told why.
        cartel.CartelCerrar();
        const int respuesta =
            platform::MsgBox(QStringLiteral("No se pudo iniciar el programa:") + QStringLiteral("\r\n") +
                                 gFunciones().OcultaClaves(e.description()),
                             platform::mb::Critical, QStringLiteral("Atencion!"));
        anotaError(e.number(), e.description(), respuesta);
        return platform::mb::Abort;
    };
    std::vector<platform::StepRunner::Step> lista = {
        [&] {
            cartel.CartelInicio(QStringLiteral("Conectando Base de Datos"), false);
            bool cancelado = false;
            cartel.CartelMostrar(cancelado, QStringLiteral("Iniciando Aplicacion"), nombreEjecutable(),
                                 QStringLiteral("Espere por favor"));
        },
        [&] {
            gCLetra = 0;
            gCFondo = 0xFFFFFF;
        },
        [&] { texto = Parametros.isEmpty() ? LineaComando() : Parametros; },
        [&] {
            if (!texto.trimmed().isEmpty() || !UltimoValor) return;
            const AjustesInicio& a = ajustesInicio();
            const QString seccion = IdentidadPuesto(true) + QStringLiteral("BaseDeDatos");
            auto lee = [&](const char* clave, const QString& defecto) {
                return gIni().LeerClave(a.archivoIni, seccion, QString::fromLatin1(clave), defecto);
            };
            const QString servidor = lee("Servidor", QString()).remove(QLatin1Char('|'));
            const QString base = lee("DbName", QString()).remove(QLatin1Char('|'));
            const QString usuario = gFunciones()
                                        .Descifra(lee("Usuario", gFunciones().Cifra(a.iniUsuarioPorDefecto)))
                                        .remove(QLatin1Char('|'));
            const QString clave =
                gFunciones()
                    .Descifra(lee("UserPassWord", gFunciones().Cifra(a.iniPasswordPorDefecto)))
                    .remove(QLatin1Char('|'));
            texto = QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + base +
                    QStringLiteral("; @usuario= ") + usuario + QStringLiteral("; @Password= ") + clave +
                    QStringLiteral("; @ParametroAdicional=; @Caja=1; pagos@");
        },
        [&] {
            gPuestoTrabajo = IdentidadPuesto(false);
            gFlatToolbars =
                platform::Val(gIni().LeerClave(ajustesInicio().archivoIni, IdentidadPuesto(false),
                                               QStringLiteral("FlatToolbars"), QStringLiteral("1")));
        },
        [&] {
            if (gDB().gOpenFlag) return;
            s.p = LeeParametrosSesion(texto, s.p);
            gParametroAdicional = s.p.parametroAdicional;
            gMenu = s.p.menu;
            gUsuarioSistema = s.p.usuarioLogeado;
            // A password equal to the database name is checked like any other: it never stands for
            // the stored one, which is kept only as a hash and would let anyone who knows the
            // database name in as any user.
            if (s.p.password) {
                gPasswordSistema = *s.p.password;
            } else if (qEnvironmentVariableIsSet(kVariableClave)) {
                // Handed over by the program that started this one; not passed on further.
                gPasswordSistema = qEnvironmentVariable(kVariableClave);
                qunsetenv(kVariableClave);
            }
            gCaja = s.p.caja;
            if (s.p.server.startsWith(QLatin1Char('#')) && s.connString.isEmpty()) {
                s.connString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") +
                               db::odbcValue(s.p.dbName) + QStringLiteral(";User Id=") +
                               db::odbcValue(s.p.usuario) + QStringLiteral(";Password=") +
                               db::odbcValue(s.p.password.value_or(QString())) + QStringLiteral(";");
                ConnString = s.connString;
            }
            if (s.p.server.startsWith(QLatin1Char('#'))) s.p.server = s.p.server.mid(1);
            conecta(s, true);
        },
        [&] {
            for (;;) {
                preparaConexion();
                if (dialogos.anulado()) return; // no login form after "Anular"
                SincronizaSesion();
                if (UsuarioValido(gUsuarioSistema, gPasswordSistema)) break;
                // Without a password (the desktop shortcut writes "@Password=;") the form simply
                // asks for it: no "incorrecto" notice.
                if (IntentosInicioSesion(!gPasswordSistema.isEmpty()) == ResultadoIntentos::Aceptado) break;
                conecta(s, false);
            }
        },
        [&] {
            // The grid control runs start-up again: one entry row per program run is enough.
            if (ingresoRegistrado()) return;
            ingresoRegistrado() = true;
            RegistraIngresoTarea(QString());
        },
        [&] { cartel.CartelCerrar(); },
    };
    // "Anular" inside a step ends the road once that step gives control back.
    for (auto& paso : lista)
        paso = [paso, &dialogos] {
            paso();
            if (dialogos.anulado())
                throw platform::VbError(platform::err::UserDefined, QStringLiteral("Inicio anulado"));
        };
    platform::StepRunner pasos(tratamiento);
    const bool completo = pasos.run(lista);
    if (!completo) {
        cartel.CartelCerrar();
        platform::ExitHook::exitProgram(1);
    }
}

namespace {

// The data sheet's vouchers open in the payment window or go to the reprint dispatcher.
class AnfitrionPlanillaPagos : public AnfitrionPlanilla {
public:
    explicit AnfitrionPlanillaPagos(FormularioPago& f) : m_f(f) {}
    void AbrirComprobanteDesdePlanilla(const QString& tc, const QString& cuenta, const QString& id) override {
        m_f.AbrirComprobanteDesdePlanilla(tc, cuenta, id);
    }
    void ImprimeComprobanteSegunTipo(const QString& tc, const QString& id, const QString& cuenta,
                                     const QString&) override {
        ModImprimirGenerico::ImprimeComprobanteDesdeComando(tc, id, cuenta,
                                                            QStringLiteral("AbrirComprobanteSeleccionado"));
    }

private:
    FormularioPago& m_f;
};

} // namespace

void ConectaServiciosInicio() {
    // The settings of pagos.ini reach the database login and the web-module launcher; the
    // configuration store becomes the program's one reader; the widgets answer window messages.
    InstalaAjustesInicio();
    InstalaLectorConfiguracion();
    formkit::InstalaManejadorMensajes();
    // The utility library's error question leaves its line in the same log as TrataErrorGeneral.
    ExtFunciones::EstableceRegistroPreguntas([](const QString& rutina, const QString& mensaje,
                                                int respuesta) {
        DB_Dll::AgregaLineaLogErrores(ArchivoLogErrores(),
                                      LineaLogErrores(platform::Now(), rutina, mensaje, respuesta, false));
    });

    DB_Dll::setPideConexion([](db::PedidoConexion& pedido) { return PideConexionAcceso(pedido); });
    dbui::RegistraFrmReconectar();
    ModExportarExcel::RegistraCartelExportacion();
    ModIIBBRetPercOnLine::RegistraFrmStatusPeticionRentas();
    retenciones::InstalaCalculoRetenciones();

    // The data grid's Excel button and its lost-connection check reach the shared routines.
    BxDbGridCFiltros::setExportadorExcel([](QString& sql, bool mostrar, const QString& titulo,
                                            const QString& subtitulo, const QString& archivo, QImage*,
                                            int16_t valor, const QString& camposSuma) {
        ModExportarExcel::ExportarExcelPorRS(sql, mostrar ? -1 : 0, titulo, subtitulo, archivo, nullptr,
                                             valor, camposSuma);
    });
    // Every data grid gets its filter dialog.
    frmFiltro::Registrar();
    // A view that asks for its filters answers them in that dialog.
    PromptFiltro::Registrar();
    BxDbGridCFiltros::setVerificaConexion([] {
        QString parametros, conexion;
        VerificaConexion(false, parametros, conexion, 3);
    });
    // PLANILLA shows the data sheet as a window of the payment window that asked.
    instalaPlanillaDatos([](FormularioPago& f) {
        frmPlanillaDatos::Mostrar(std::make_shared<AnfitrionPlanillaPagos>(f), dynamic_cast<QWidget*>(&f));
    });

    // Reports read through the program's own connection, so they see the rows just written; a
    // form that reads our own tables learns from the database object whether they are there.
    printing::engine::ui::installReportPreview();
    printing::engine::gReportes().AsignarOrigenDatos(std::make_shared<printing::engine::ConnectionReportSource>(
        gDB().gCnn, [](const QString& tabla, const QString& campo) {
            return campo.isEmpty() ? gDB().TieneTablaPropia(tabla) : gDB().TieneCampoPropio(tabla, campo);
        }));
    printing::engine::gReportes().CarpetaSistema(platform::paths::programFolder() + QLatin1Char('/'));
    // Amounts on paper with the decimals the company configures, as they were computed.
    printing::engine::setAmountDecimals([] { return ModGlobal::DecimalesConfigurados(); });
    // Vouchers whose print settings name a ticket printer go to the serial line.
    ModImprimeEnComandera::InstalaComandera();
    // Reprints of other voucher kinds build their print data with the general builder.
    printing::EstableceGeneradorComprobantes([](QString& TC, const printing::ArgumentosComprobantes& a) {
        QList<printing::FallaComprobantes> fallas;
        for (const QString& f : ModGlobal::GeneraAuxiliarComprobantes(
                 TC, a.SucursalDesde, a.NumeroDesde, a.LetraDesde, a.IdComplementoDesde, a.LineasSeccion,
                 a.SucursalHasta, a.NumeroHasta, a.LetraHasta, a.IdComplementoHasta, a.ListaId,
                 a.ListaIdComprobante, a.IdTarea, a.ConservarFilas))
            fallas.append({QStringLiteral("GeneraAuxiliarComprobantes"), f});
        return fallas;
    });
    FrmEnviar::ObtieneEmailsComprobante = ModGlobal::ObtieneEmailsComprobante;
    // Vouchers exported for sending: print data first, then the print routine writes the file
    // the send form named on the report object.
    ExportaEnvio::Servicios envio;
    envio.ImprimirComprobante = [](const ExportaEnvio::PedidoImpresion& p) {
        QStringList campos;
        QString formula = p.formulaSeleccion;
        int16_t destino = p.destino;
        bool esAsiento = false;
        ModGlobal::ImprimirComprobante(p.tc, p.idComprobante, p.complemento, p.reporte, campos, formula,
                                       p.formulas, destino, false, QString(), p.texto11, esAsiento, true);
    };
    envio.GeneraAuxiliarRecibo = [](const QString& tc, const QString& sucursal, const QString& numero,
                                    const QString& letra, const QString& cuenta, int32_t copias,
                                    int32_t items) {
        QStringList formulas;
        IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(tc, sucursal, numero, letra, cuenta, formulas, copias,
                                                       items);
        return formulas;
    };
    envio.GeneraAuxiliarComprobantes = [](const QString& tc, const QString& sucursal, const QString& numero,
                                          const QString& letra) {
        // Failed steps are logged by the builder; the voucher is exported with what was built.
        QString tipo = tc;
        ModGlobal::GeneraAuxiliarComprobantes(tipo, sucursal, numero, letra, QStringLiteral("0"), 3,
                                              QString(), QString(), QString(), QString(), QString(),
                                              QString(), QString(), false);
    };
    ExportaEnvio::InstalaServicios(std::move(envio));
    // A saved payment is handed to the send form (not on screen, sending forced).
    instalaEnvioComprobante([](const QString& cuenta, const QString& tc, const QString& id) {
        QString c = cuenta, t = tc;
        bool porPantalla = false, forzar = true;
        FrmEnviar::VerificaeMail(c, t, id, porPantalla, forzar, QString());
    });

    FuenteEstilo& estilo = fuenteEstilo();
    estilo.leerIni = [](const QString& seccion, const QString& clave, const QString& defecto) {
        return gIni().LeerClave(ajustesInicio().archivoIni, seccion, clave, defecto);
    };
    estilo.archivoIni = [] { return ajustesInicio().archivoIni; };
    // A file where it would be written stands before the one read elsewhere.
    estilo.rutaIni = [](const QString& archivo) {
        const QString lectura = ExtIni::RutaLectura(archivo), escritura = ExtIni::RutaEscritura(archivo);
        return lectura == escritura ? QStringList{lectura} : QStringList{lectura, escritura};
    };
    estilo.usuario = [] { return gSistema().NombreUsuario(); };
    estilo.baseDeDatos = [] { return gDB().gDBName; };
    estilo.flatToolbars = [] { return int(gFlatToolbars); };

    // FTP transfers show their notification, server-reply and interactive windows.
    sending::ui::InstalaVentanasEnvio();

    lookup::setTratamientoErrores([](const platform::VbError& e, const QString& rutina) {
        return TrataErrorGeneral(e, std::nullopt, rutina);
    });

    ModQuorinCore::fuenteCredenciales() = [] {
        ModQuorinCore::Credenciales c;
        c.servidor = gDB().gServidor;
        c.baseDatos = gDB().gDBName;
        c.usuarioSql = gDB().gUsuario;
        c.passwordSql = gDB().gUserPassWord;
        c.usuarioSistema = gUsuarioSistema;
        c.passwordSistema = gPasswordSistema;
        return c;
    };
    ModQuorinCore::ejecutorSql() = [](const QString& sql) {
        DB_Dll& db = gDB();
        db.gCnn.errors().Clear();
        db.EjecutaConsultaSQL(sql);
        if (!db.gCnn.errors().isEmpty()) {
            const db::ProviderError& e = db.gCnn.errors().Item(0);
            throw platform::VbError(e.number, e.description, QStringLiteral("ejecutorSql"));
        }
    };
}

} // namespace ModGlobal
