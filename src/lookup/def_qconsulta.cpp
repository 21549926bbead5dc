/*
 * Turns a table or view name into a lookup: a chain of name rules picks the display, key and item
 * columns, then the shared object from gConsultas() shows the window, and the choice comes back
 * through the same reference parameters that carried the column names. Whether the mask file
 * exists decides which query is requested. The shared object keeps its fields between calls, so
 * they are set just before ConsultaSearch and read right after it. A separate routine opens a
 * document with the desktop's program once a series of checks on the file has passed.
 */
#include "lookup/def_qconsulta.h"

#include "lookup/lib_clscons3.h"
#include "lookup/lookup_services.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace Def_QConsulta {

namespace {

bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool enLista(const QString& nombre, std::initializer_list<const char*> lista) {
    for (const char* n : lista)
        if (igual(nombre, QLatin1String(n))) return true;
    return false;
}

// Builds the key column from the part of the name after its prefix: Bancos with quitaS gives
// IDBancos and then IDBanco. One final S at most is dropped, in either case, and a name without
// it, such as MotivoStock, gives IDMotivoStock either way.
QString derivada(const QString& parte, bool quitaS) {
    QString clave = QStringLiteral("ID") + parte;
    if (quitaS && clave.endsWith(QLatin1Char('S'), Qt::CaseInsensitive)) clave.chop(1);
    return clave;
}

} // namespace

// Walks the rules from exact names to prefixes and stops at the first that fits, so a new exact
// rule must stand above the TA_, MA_ and MV_ prefix branches or those may take its table. When
// nothing fits, the four arguments are left untouched.
bool ColumnasDeTabla(QString& Tabla, QString& Display, QString& Clave, QString& Item) {
    // The tests work on a copy, because Tabla itself may be replaced by VT_TA_Cpte while the last
    // test still needs the name as given.
    const QString t = Tabla;
    auto pone = [&](const QString& d, const QString& k, const QString& i) {
        Display = d;
        Clave = k;
        Item = i;
    };
    const QString prefijo3 = t.left(3).toUpper();
    const QString prefijo6 = t.left(6).toUpper();

    if (enLista(t, {"vt_proveedores", "vt_clientes"})) {
        pone(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), {});
    } else if (enLista(t, {"TA_COMPROBANTES", "V_TA_Cpte"})) {
        Tabla = QStringLiteral("VT_TA_Cpte");
        pone(QStringLiteral("Descripcion"), QStringLiteral("Codigo"), {});
    } else if (igual(t, QStringLiteral("V_TA_PERCEPCION"))) {
        pone(QStringLiteral("DESCRIPCION"), QStringLiteral("IDPERCEPCION"), {});
    } else if (igual(t, QStringLiteral("V_TA_RETENCIONES"))) {
        pone(QStringLiteral("DESCRIPCION"), QStringLiteral("IDRETENCION"), {});
    } else if (igual(t, QStringLiteral("V_TA_UNIDADNEGOCIO"))) {
        pone(QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), {});
    } else if (igual(t, QStringLiteral("V_ta_PoliticaPrecios"))) {
        pone(QStringLiteral("Descripcion"), QStringLiteral("codigo"), {});
    } else if (igual(t, QStringLiteral("V_TA_CATEGORIAARTICULO"))) {
        pone(QStringLiteral("DESCRIPCION"), QStringLiteral("idcategoria"), {});
    } else if (enLista(t, {"V_TA_Cajas", "V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra", "V_TA_Deposito",
                           "V_TA_Tecnicos", "V_TA_Tareas", "V_TA_Unidad", "V_TA_TipoArticulo", "V_TA_Rubros",
                           "V_TA_MotivoStock", "V_TA_CPRA_VTA", "V_TA_CATEGORIA", "V_TA_DESTINO",
                           "V_TA_ORIGEN"})) {
        // The five characters of V_TA_ are cut off first: V_TA_Rubros gives IDRubro. The three
        // tables tested below don't follow that pattern and overwrite the derived key.
        QString clave = derivada(t.mid(5), true);
        if (igual(t, QStringLiteral("V_TA_CPRA_VTA"))) clave = QStringLiteral("IDCOND_CPRA_VTA");
        if (igual(t, QStringLiteral("V_TA_TipoArticulo"))) clave = QStringLiteral("IDTIPO");
        if (igual(t, QStringLiteral("V_TA_Cajas"))) clave = QStringLiteral("IDCajas");
        pone(igual(t, QStringLiteral("V_TA_Tecnicos")) ? QStringLiteral("NOMBRE")
                                                       : QStringLiteral("DESCRIPCION"),
             clave, {});
    } else if (enLista(t, {"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion",
                           "P_TA_CentroMedico", "P_TA_FormasDePago", "P_MA_Empresas", "P_TA_ZONARESIDENCIA",
                           "P_TA_ObraSocial", "P_TA_MotivoEgreso", "P_TA_Grupos", "P_TA_EstadoBusqueda",
                           "P_TA_Areas", "P_TA_IDIOMAS", "P_TA_TITULOs", "P_TA_ESTADOPOSTULANTE",
                           "P_TA_Parentesco", "P_TA_EstadoCivil"})) {
        // The prefix is again five characters, for P_MA_ as well as P_TA_: P_MA_Empresas gives
        // IDEmpresa. In this group P_TA_Areas alone keeps its S and gives IDAreas.
        pone(igual(t, QStringLiteral("P_MA_Empresas")) ? QStringLiteral("NombreEmpresa")
                                                       : QStringLiteral("Descripcion"),
             derivada(t.mid(5), !igual(t, QStringLiteral("P_TA_Areas"))), {});
    } else if (igual(t, QStringLiteral("P_SINDICATOS"))) {
        pone(QStringLiteral("Descripcion"), QStringLiteral("IdSindicato"), {});
    } else if (igual(t, QStringLiteral("P_TA_Funciones"))) {
        pone(QStringLiteral("DESCRIPCION"), derivada(t.mid(5), false), {});
    } else if (enLista(t,
                       {"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_TipoArticulo", "TA_Rubros"})) {
        // Here the prefix is three characters, so TA_Rubros gives IDRubro. These names must be
        // tested before the general TA_ rule, which would answer CODIGO as the key.
        pone(QStringLiteral("DESCRIPCION"),
             igual(t, QStringLiteral("TA_TipoArticulo")) ? QStringLiteral("IDTIPO")
                                                         : derivada(t.mid(3), true),
             {});
    } else if (igual(t, QStringLiteral("P_MA_Clientes"))) {
        pone(QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"), {});
    } else if (igual(t, QStringLiteral("TA_Cpte"))) {
        pone(QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
    } else if (igual(t, QStringLiteral("V_TA_VENDEDORES"))) {
        pone(QStringLiteral("NOMBRE"), QStringLiteral("idvendedor"), QStringLiteral("NOMBRE"));
    } else if (igual(t, QStringLiteral("V_MA_ARTICULOS"))) {
        pone(QStringLiteral("DESCRIPCION"), derivada(t.mid(5), true), QStringLiteral("DESCRIPCION"));
    } else if (igual(t, QStringLiteral("V_MV_COTIZAR"))) {
        pone(QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("IDARTICULO"),
             QStringLiteral("COT_OBSERVACIONES"));
    } else if (igual(t, QStringLiteral("MA_ARTICULOS"))) {
        pone(QStringLiteral("DESCRIPCION"), derivada(t.mid(3), true), QStringLiteral("DESCRIPCION"));
    } else if (igual(t, QStringLiteral("MA_MODELOS"))) {
        pone(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    } else if (igual(t, QStringLiteral("MA_CHOFERES"))) {
        // Display may hold several columns separated by commas, since ConsultarTabla pastes it as
        // it stands into a select list.
        pone(QStringLiteral("APELLIDO, NOMBRES"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRES"));
    } else if (igual(t, QStringLiteral("MA_DESTINATARIOS"))) {
        pone(QStringLiteral("NOMBRE"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
    } else if (igual(t, QStringLiteral("MA_VEHICULOS"))) {
        pone(QStringLiteral("PATENTE,TIPO_VEHICULO,MODELO,TIPO"), QStringLiteral("PATENTE"),
             QStringLiteral("MODELO"));
    } else if (igual(t, QStringLiteral("MV_EJERCICIOS"))) {
        pone(QStringLiteral("DESCRIPCION"), QStringLiteral("PERIODO"), QStringLiteral("DESCRIPCION"));
    } else if (igual(t, QStringLiteral("TA_USUARIOS"))) {
        pone(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), {});
    } else if (prefijo3 == QLatin1String("TA_")) {
        pone(QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
    } else if (prefijo3 == QLatin1String("MA_")) {
        // MA_ names are told apart by their first six characters, so whatever starts with MA_PRO
        // is shown by Razon_Social. contains compares case, which works because prefijo6 is
        // already upper case.
        if (QStringList{QStringLiteral("MA_PRO"), QStringLiteral("MA_VEN"), QStringLiteral("MA_TRA"),
                        QStringLiteral("MA_CON"), QStringLiteral("MA_AGE")}
                .contains(prefijo6))
            pone(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), QStringLiteral("Razon_Social"));
        else if (prefijo6 == QLatin1String("MA_CLI"))
            pone(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), QStringLiteral("Codigo_sucursal"));
        else
            pone(QStringLiteral("Descripcion"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"));
    } else if (prefijo3 == QLatin1String("[MA") && prefijo6 == QLatin1String("[MA_CA")) {
        pone(QStringLiteral("nombre"), QStringLiteral("Codigo"), QStringLiteral("nombre"));
    } else if (prefijo3 == QLatin1String("MV_") && prefijo6 == QLatin1String("MV_PRO")) {
        pone(QStringLiteral("ASUNTO"), QStringLiteral("ID"), QStringLiteral("ASUNTO"));
    } else {
        return false;
    }
    // Runs after the chain because the TA_ rule has already accepted this name with DESCRIPCION
    // and CODIGO; the three values are simply overwritten.
    if (igual(t, QStringLiteral("ta_codigospostales")))
        pone(QStringLiteral("LOCALIDAD"), QStringLiteral("cp"), QStringLiteral("LOCALIDAD"));
    return true;
}

void ConsultarTabla(QString& Tabla, QString& Display, QString& Clave, QString& Item, bool ConsultaSimple,
                    QString& Condicion) {
    ColumnasDeTabla(Tabla, Display, Clave, Item);
    Lib_ClsCons3& cons = gConsultas();

    // With a mask file the search goes by table name, so a mask can supply the columns and the
    // filter. The query built here is handed over as the fallback for when ConsultaSearch takes
    // its default path.
    if (lookup::existeArchivo(cons.gRutaMascaraConsultas)) {
        if (igual(Tabla, QStringLiteral("VT_CLIENTES")) || igual(Tabla, QStringLiteral("VT_PROVEEDORES")))
            Clave = QStringLiteral("CODIGO");
        // Built before the call because ConsultaSearch may rewrite Condicion through its
        // reference; this text keeps the condition as the caller wrote it.
        QString alternativa = QStringLiteral("select ") + Display + QLatin1Char(',') + Clave +
                              QStringLiteral(" from ") + Tabla + QLatin1Char(' ') + Condicion;
        cons.CampoDevuelto = Clave;
        // The list is optional and must exist before the item column is appended. ConsultaSearch
        // empties it after the window stage, so columns don't pile up from one lookup to the next.
        if (!cons.CmpsDevueltos) cons.CmpsDevueltos = QStringList{};
        if (!Item.isEmpty()) cons.CmpsDevueltos->append(Item);
        QString clave, campo, defecto;
        cons.ConsultaSearch(Tabla, &cons.CmpsDevueltos, clave, campo, Condicion, alternativa, false, defecto);
        const QString elegido = cons.ValorDevuelto.toString();
        if (!elegido.isEmpty()) {
            Clave = elegido;
            if (cons.Valores && !cons.Valores->isEmpty()) Item = cons.Valores->first().toString();
        } else {
            Clave.clear();
            Item.clear();
        }
        return;
    }
    // Without a mask file a window opens only if the caller asked for the plain query; otherwise
    // the arguments go back as the column rules left them.
    if (!ConsultaSimple) return;
    if (Display.trimmed().isEmpty()) Display = QStringLiteral(" * ");
    cons.CampoDevuelto = Clave;
    // This text contains select, so ConsultaSearch runs it as a finished query instead of looking
    // for a mask. Condicion is part of the text and must bring its own WHERE.
    cons.ConsultaSearch(QStringLiteral("select ") + Display + QLatin1Char(',') + Clave +
                        QStringLiteral(" from ") + Tabla + QLatin1Char(' ') + Condicion);
    Clave = cons.ValorDevuelto.toString();
}

} // namespace Def_QConsulta

namespace Def_QConsulta {

// The window number is accepted but not used. The order of the checks matters: a path must name an
// existing file before its content can be examined, and the file must be readable before its type
// can be judged.
void AbrirDocumento(long, const QString& Archivo) {
    const QString crlf = QStringLiteral("\r\n");
    const QString ruta = Archivo.trimmed();
    try {
        if (ruta.isEmpty()) {
            platform::MsgBox(QStringLiteral("No hay ningon archivo seleccionado."),
                             platform::mb::Exclamation);
            return;
        }
        const QString local = platform::paths::fromWindowsPath(ruta);
        const QFileInfo info(local);
        if (!info.exists() || !info.isFile()) {
            platform::MsgBox(QStringLiteral("El archivo no existe:") + crlf + ruta,
                             platform::mb::Exclamation);
            return;
        }
        // Its type is read from its content: the database in use would lose the program's locks.
        if (platform::files::esBaseAbierta(local)) {
            platform::MsgBox(QStringLiteral("El archivo es la base de datos en uso y no se abre:") + crlf + ruta,
                             platform::mb::Exclamation);
            return;
        }
        // MatchContent has to read the file. For one it can't open, Qt falls back to a generic
        // type, which would not be in the list below.
        if (!info.isReadable()) {
            platform::MsgBox(QStringLiteral("Acceso denegado al abrir el archivo.") + crlf + ruta,
                             platform::mb::Critical);
            return;
        }
        // The desktop's open could run a program a row names: judged by its content, not its
        // execute bit (shares show every file executable).
        static const QStringList programas = {QStringLiteral("application/x-executable"),
                                              QStringLiteral("application/x-pie-executable"),
                                              QStringLiteral("application/x-sharedlib"),
                                              QStringLiteral("application/x-shellscript"),
                                              QStringLiteral("application/x-desktop"),
                                              QStringLiteral("application/x-ms-dos-executable"),
                                              QStringLiteral("application/x-msdownload"),
                                              QStringLiteral("application/vnd.microsoft.portable-executable"),
                                              QStringLiteral("application/x-ms-shortcut"),
                                              QStringLiteral("application/x-perl"),
                                              QStringLiteral("text/x-python"),
                                              QStringLiteral("text/x-python3"),
                                              QStringLiteral("application/x-executable-script")};
        // Two verdicts are taken because each can miss cases: a binary renamed to foto.jpg shows
        // up by content, a script without an interpreter line shows up by its .sh name.
        const QMimeType tipo = QMimeDatabase().mimeTypeForFile(local, QMimeDatabase::MatchContent);
        const QMimeType porNombre = QMimeDatabase().mimeTypeForFile(local, QMimeDatabase::MatchExtension);
        // inherits also follows parent types, so a type derived from one in the list is refused
        // along with it.
        auto esPrograma = [&](const QMimeType& t) {
            for (const QString& p : programas)
                if (t.inherits(p)) return true;
            return false;
        };
        if (esPrograma(tipo) || esPrograma(porNombre)) {
            platform::MsgBox(QStringLiteral("El archivo es un programa y no se abre:") + crlf + ruta,
                             platform::mb::Critical);
            return;
        }
        // A false result is reported as a missing association; errors raised as VbError go to the
        // catch below instead, and other exception types aren't caught here.
        if (!platform::OpenFile(local))
            platform::MsgBox(QStringLiteral("No hay ninguna aplicacion asociada para este tipo de archivo.") +
                                 crlf + ruta,
                             platform::mb::Critical);
    } catch (const platform::VbError& e) {
        platform::MsgBox(QStringLiteral("Error al intentar abrir el archivo:") + crlf + ruta + crlf +
                             QStringLiteral("Detalle: ") + QString::number(e.number()) +
                             QStringLiteral(" - ") + e.description(),
                         platform::mb::Critical);
    }
}

} // namespace Def_QConsulta
