// The e-mail road through the external sending program.
#include "core/modglobal_files.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "sending/emailaux.h"
#include "sending/frm_enviar_web.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Commas and semicolons both separate; each piece is trimmed but empty ones are kept, so "a.css,
// b.pdf;" gives "a.css", "b.pdf" and "".
QStringList piezas(const QString& lista) {
    QStringList r;
    for (const QString& p :
         QString(lista).replace(QLatin1Char(','), QLatin1Char(';')).split(QLatin1Char(';')))
        r << p.trimmed();
    return r;
}

// Whatever goes wrong here is raised as a FileNotFound VbError carrying the reason. When InlineCss
// calls it during a send, the catch at the end of EnviarPorProgramaExterno logs that reason and
// asks the operator what to do.
QString ReadUtf8(const QString& ruta) {
    // This comes before the read because opening and closing the database in use would be enough
    // to lose the program's locks on it.
    if (const QString rechazo = platform::files::rechazoBaseEnUso(ruta); !rechazo.isEmpty())
        throw platform::VbError(platform::err::FileNotFound, rechazo);
    QString motivo;
    std::optional<QByteArray> leido =
        platform::files::leeArchivoLimitado(ruta, platform::kLimiteArchivoTexto, &motivo);
    if (!leido) throw platform::VbError(platform::err::FileNotFound, motivo);
    QByteArray b = std::move(*leido);
    // The three bytes of a UTF-8 byte order mark are cut before decoding, so the style sheet
    // starts at its first real character once it is pasted into the page.
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    return QString::fromUtf8(b);
}

void reemplazaSinCaso(QString& texto, const QString& buscar, const QString& poner) {
    texto.replace(buscar, poner, Qt::CaseInsensitive);
}

} // namespace

// Wraps the text in quotes and doubles the ones inside: say "hi" becomes "say ""hi""".
// EnviarPorProgramaExterno uses it just for the command line it logs; the process itself receives
// its arguments as a list.
QString FrmEnviarWeb::QuoteArg(const QString& texto) {
    return QLatin1Char('"') + QString(texto).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Puts the text of an attached style sheet inside the page. The place depends on what the body
// already has: before </head>, in a new head before <body, or in a whole page built around a
// fragment. Without a style sheet the body comes back untouched.
QString FrmEnviarWeb::InlineCss(const QString& cuerpo, const QString& adjuntos) {
    QString css;
    bool hay = false;
    for (const QString& p : piezas(adjuntos)) {
        // The file must exist as well as end in .css, in upper or lower case; a listed name that
        // is not on disk is passed over and the search goes on to the next piece.
        if (p.right(4).toLower() == QLatin1String(".css") && ModGlobal::ExisteArchivo(p)) {
            css = ReadUtf8(p);
            hay = true;
            // The first style sheet found is the one used; later ones in the list are not read.
            break;
        }
    }
    // The flag is kept apart from the text, so a style sheet that exists but is empty still counts
    // as found.
    if (!hay) return cuerpo;
    QString r = cuerpo;
    if (r.contains(QLatin1String("</head>"), Qt::CaseInsensitive)) {
        reemplazaSinCaso(r, QStringLiteral("</head>"),
                         QStringLiteral("<style type=\"text/css\">\r\n") + css +
                             QStringLiteral("\r\n</style>\r\n</head>"));
    } else if (r.contains(QLatin1String("<html"), Qt::CaseInsensitive)) {
        // The page has <html but no </head>, so a complete head goes in just before <body. If
        // there is no <body either, nothing matches and the page stays as it was.
        reemplazaSinCaso(r, QStringLiteral("<body"),
                         QStringLiteral("<head><style type=\"text/css\">\r\n") + css +
                             QStringLiteral("\r\n</style></head><body"));
    } else {
        r = QStringLiteral("<html><head><style type=\"text/css\">") + css +
            QStringLiteral("</style></head><body>") + r + QStringLiteral("</body></html>");
    }
    return r;
}

// Swaps class=Name for a style attribute with the same look, so the tables no longer depend on a
// style sheet. Just the unquoted form is matched, in any letter case; class="TableRow" with quotes
// is left alone.
QString FrmEnviarWeb::InlineTableStyles(const QString& cuerpo) {
    // The order matters, because the search also matches the beginning of a longer name. A name
    // that starts with another must come before it: with TableTitulo first,
    // class=TableTituloPrincipal would turn into a style attribute followed by a stray
    // "Principal". The same holds for TableRowOtrosNegativo before TableRowOtros, and for the
    // TableRow... names before TableRow.
    static const std::pair<const char*, const char*> clases[] = {
        {"TableTituloPrincipal",
         "background:#FF3300;font-size:12px;font-family:Verdana;color:#FFFFFF;font-weight:bold;"},
        {"TableTitulo",
         "background:#000066;font-size:11px;font-family:Verdana;color:#FFFFFF;font-weight:bold;"},
        {"TableCaption", "background:#3333FF;font-size:10px;font-family:Verdana;color:#FFFFFF;"},
        {"TableSubcaption",
         "background:#003366;font-size:12px;font-family:Verdana;color:#FFFFFF;font-weight:bold;"},
        {"TableRowTotal",
         "background:#CCCCFF;font-size:10px;font-family:Verdana;color:#000000;font-weight:bold;"},
        {"TableRowPar", "background:#E6E6E6;font-size:10px;font-family:Verdana;color:#000000;"},
        {"TableRowImpar", "background:#FFFFFF;font-size:10px;font-family:Verdana;color:#000000;"},
        {"TableRowOtrosNegativo",
         "background:#CCCCFF;font-size:11px;font-family:Verdana;color:#FF0000;font-weight:bold;"},
        {"TableRowOtros",
         "background:#CCCCFF;font-size:11px;font-family:Verdana;color:#000000;font-weight:bold;"},
        {"TableRowDetalle", "font-size:10px;font-family:Verdana;color:#000000;font-style:italic;"},
        {"TableRow", "background:#CCCCCC;font-size:10px;font-family:Verdana;color:#000000;"},
        {"TableCABDetalle", "font-size:10px;font-family:Verdana;color:#000000;font-weight:bold;"},
        {"TableCabeceraCaption", "font-size:11px;font-family:Arial;color:#000000;font-weight:bold;"},
        {"TableCabeceraValor", "font-size:10px;font-family:Arial;color:#000000;font-weight:bold;"}};
    QString r = cuerpo;
    for (const auto& [clase, estilo] : clases)
        reemplazaSinCaso(r, QStringLiteral("class=") + QLatin1String(clase),
                         QStringLiteral("style=\"") + QLatin1String(estilo) + QLatin1Char('"'));
    // These three replacements add the missing semicolon to a &nbsp followed by a blank, a line
    // end or a tag. A correct "&nbsp;" does not match, so running them again changes nothing.
    reemplazaSinCaso(r, QStringLiteral("&nbsp "), QStringLiteral("&nbsp; "));
    reemplazaSinCaso(r, QStringLiteral("&nbsp\r\n"), QStringLiteral("&nbsp;\r\n"));
    reemplazaSinCaso(r, QStringLiteral("&nbsp<"), QStringLiteral("&nbsp;<"));
    return r;
}

// The order counts: plain text must be HTML before InlineCss looks for a head or body, and the
// table classes are replaced last over the finished page.
QString FrmEnviarWeb::HtmlOutlook(const QString& mensaje, const QString& adjuntos) {
    QString cuerpo = mensaje;
    if (!cuerpo.toLower().contains(QLatin1String("<html"))) cuerpo = eMailAux::TextoAHtml(cuerpo);
    return InlineTableStyles(InlineCss(cuerpo, adjuntos));
}

// Returns the full path of the program, or an empty string when it cannot be used. The program's
// own folder is tried first, without regard to letter case, and then the system's search path.
QString FrmEnviarWeb::ProgramaExterno(const ModCorreo::AjustesCorreo& a) {
    const QString nombre = a.programaExterno.trimmed();
    // The setting must be a bare file name. One with a slash or backslash, such as "tools/send",
    // is treated like an empty one, so the settings cannot point to another folder.
    if (nombre.isEmpty() || nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\')))
        return {};
    const QString local = platform::paths::findCaseInsensitive(gFunciones().CarpetaPrograma() + nombre);
    if (QFileInfo(local).isFile() && QFileInfo(local).isExecutable()) return local;
    return QStandardPaths::findExecutable(nombre);
}

// Returns true when the program ends with code 0 and false when the operator gives up or the
// program is not found. A time-out is thrown to the caller instead. Each pass of the loop is one
// whole attempt, with a body file of its own and one log shared by them all.
bool FrmEnviarWeb::EnviarPorProgramaExterno() {
    const ModCorreo::AjustesCorreo a = ModCorreo::LeeAjustes();
    const QString programa = ProgramaExterno(a);
    if (programa.isEmpty()) {
        const QString esperado = gFunciones().CarpetaPrograma() + a.programaExterno;
        platform::DialogService::instance().timedNotice(
            QStringLiteral("NO SE ENCUENTRA EL ARCHIVO:\r\n") + esperado +
                QStringLiteral("\r\nNECESARIO PARA EL ENVIO DE EMAIL POR OUTLOOK"),
            QStringLiteral("AVISO AL OPERADOR"), 5000);
        EnvioMensajes::RegistrarEnvio(DatosEnvio(), true,
                                      QStringLiteral("NO SE ENCUENTRA EL ARCHIVO:") + esperado, {}, false);
        return false;
    }
    const QString para = ParaEnvio();
    // The subject gets a capital first letter and the rest in lower case: "PAGO DE Marzo" goes out
    // as "Pago de marzo".
    const QString asunto = (Asunto.left(1).toUpper() + Asunto.mid(1).toLower()).trimmed();
    QString adjuntos = Adjunto.trimmed();
    // The log is made new before anything is appended to it: a name planted in the temporary
    // folder is never written to.
    QString log = TempFilePath(QStringLiteral("quorinbrix_outlook_send"), QStringLiteral("log"));
    {
        QFile nuevo;
        // createNew may settle on another name than the one asked for, so the name it returns is
        // the one used from here on, both for the lines written here and for --log-file.
        if (const QString creado = platform::files::createNew(log, nuevo); !creado.isEmpty()) log = creado;
    }
    QString cuerpoArchivo;
    auto limpia = [&] {
        if (!cuerpoArchivo.isEmpty()) QFile::remove(cuerpoArchivo);
    };

    for (;;) {
        try {
            // Raised inside the try so that an empty recipient follows the same path as other
            // failures: logged, shown, and open to a retry.
            if (para.isEmpty())
                throw platform::VbError(-2147221494, QStringLiteral("Destinatario vacío (--to)."));
            const QString cuerpo = HtmlOutlook(Mensaje, adjuntos);
            const QString baja = adjuntos.toLower();
            // The whole list is tested at once. If a page or style sheet appears anywhere in it,
            // no --attach is passed: "informe.pdf;estilo.css" gives an empty adjuntar.
            const QString adjuntar = baja.contains(QLatin1String(".html")) ||
                                             baja.contains(QLatin1String(".htm")) ||
                                             baja.contains(QLatin1String(".css"))
                                         ? QString()
                                         : adjuntos;
            cuerpoArchivo = SaveUtf8(TempFilePath(QStringLiteral("quorinbrix_mail_body"), QStringLiteral("html")), cuerpo);
            AppendLogFile(log, QStringLiteral("INICIO - bodyFile=") + cuerpoArchivo);
            // Each value is its own list element and no shell is involved, so blanks and quotes in
            // the subject or the paths need no escaping.
            QStringList args{QStringLiteral("--to"),
                             para,
                             QStringLiteral("--subject"),
                             asunto,
                             QStringLiteral("--log-file"),
                             log,
                             QStringLiteral("--html"),
                             QStringLiteral("--body-file"),
                             cuerpoArchivo};
            if (!adjuntar.isEmpty()) args << QStringLiteral("--attach") << adjuntar;
            // Built for the log alone. Elements that start with "--" are written bare and the
            // others quoted, which lets the line be read as a command.
            QString linea = QuoteArg(programa) + QLatin1Char(' ');
            for (int i = 0; i < args.size(); ++i)
                linea += args[i].startsWith(QLatin1String("--")) ? QLatin1Char(' ') + args[i]
                                                                 : QLatin1Char(' ') + QuoteArg(args[i]);
            AppendLogFile(log, QStringLiteral("CMD=") + linea);

            QProcess proceso;
            // Its own process group, so a time-out ends it and its children, and nothing else.
            proceso.setChildProcessModifier([] { ::setpgid(0, 0); });
            proceso.start(programa, args);
            if (!proceso.waitForStarted(10000))
                throw platform::VbError(53, QStringLiteral("No se pudo iniciar ") + programa);
            // The wait below processes events, so the window could otherwise start another send
            // meanwhile. The hook is optional and is switched back after the loop, on a normal end
            // and on a time-out alike.
            if (ventana.habilitaEnviar) ventana.habilitaEnviar(false);
            QElapsedTimer reloj;
            reloj.start();
            QString salida, errores;
            bool vencido = false;
            // Each turn lets the window breathe, drains the output so that a full pipe cannot
            // stall the program, and waits up to 50 ms for the end. The limit is in milliseconds
            // and is tested after that wait.
            while (proceso.state() != QProcess::NotRunning) {
                if (QCoreApplication::instance()) QCoreApplication::processEvents();
                ReadProcessOutput(proceso, salida, errores);
                if (proceso.waitForFinished(50)) break;
                if (reloj.elapsed() > a.esperaProgramaMs) {
                    vencido = true;
                    break;
                }
            }
            if (ventana.habilitaEnviar) ventana.habilitaEnviar(true);
            if (vencido) {
                AppendLogFile(log, QStringLiteral("TIMEOUT esperando EXE. Se intenta taskkill."));
                const qint64 pid = proceso.processId();
                // The negative number addresses the process group, whose id is the child's pid
                // because of the setpgid above. The pid must be above zero: with 0 the signal
                // would go to this program's own group.
                if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
                // Gives the killed process time to be collected before the QProcess object is
                // destroyed.
                proceso.waitForFinished(5000);
                const QString texto =
                    QStringLiteral(
                        "Timeout esperando envío por Outlook. Revisá Outlook (alertas / modal). Log: ") +
                    log;
                // Logged like every send that did not go: a silent send shows no message.
                EnvioMensajes::RegistrarEnvio(DatosEnvio(), true, texto, {}, false);
                // This number marks the time-out. The catch below recognises it and passes it on,
                // so it is not offered for a retry.
                throw platform::VbError(-2147221405, texto, QStringLiteral("EnviarDesdeOutLook"));
            }
            // With the process ended, this last read also takes a final line that has no line end,
            // which the reads in the loop leave waiting.
            ReadProcessOutput(proceso, salida, errores);
            // After a crash the exit code means nothing, so -1 stands in for it and cannot be
            // mistaken for the 0 of success.
            const int codigo = proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
            AppendLogFile(log, QStringLiteral("ExitCode=") + QString::number(codigo));
            if (!salida.isEmpty()) AppendLogFile(log, QStringLiteral("STDOUT:\r\n") + salida);
            if (!errores.isEmpty()) AppendLogFile(log, QStringLiteral("STDERR:\r\n") + errores);
            if (codigo == 0) {
                MensajeEnviado();
                AppendLogFile(log, QStringLiteral("OK - enviado."));
                limpia();
                return true;
            } else {
                MensajeNoEnviado();
                // The error is built but not thrown: it is logged and asked about here, and the
                // catch below does not handle it a second time.
                const platform::VbError e(-2147221501,
                                          QStringLiteral("EXE devolvió código ") + QString::number(codigo) +
                                              QStringLiteral("\r\nLog: ") + log + QStringLiteral("\r\n") +
                                              errores,
                                          QStringLiteral("EnviarDesdeOutLook"));
                AppendLogFile(log, QStringLiteral("ERROR VB: ") + QString::number(e.number()) +
                                       QStringLiteral(" - ") + e.description());
                const int r =
                    gFunciones().PreguntaError(e, std::nullopt, QStringLiteral("EnviarDesdeOutLook"));
                // Answer 4 means another attempt. The body file goes first because the next pass
                // writes a new one.
                if (r == 4) {
                    limpia();
                    continue;
                }
                if (r == 5)
                    EnvioMensajes::RegistrarEnvio(
                        DatosEnvio(), true, {},
                        QStringLiteral("EXE devolvió código ") + QString::number(codigo), false);
                // Ignored or abandoned, the mail did not go.
                limpia();
                return false;
            }
        } catch (const platform::VbError& e) {
            if (e.number() == -2147221405) throw;
            AppendLogFile(log, QStringLiteral("ERROR VB: ") + QString::number(e.number()) +
                                   QStringLiteral(" - ") + e.description());
            // Harmless when no body file was written yet, or when it is already gone.
            limpia();
            const int r = gFunciones().PreguntaError(e, std::nullopt, QStringLiteral("EnviarDesdeOutLook"));
            if (r == 4) continue;
            return false;
        }
    }
}
