/*
 * Turns a request, either a SELECT or the name of a view, into one SQL text, shows it in a list or
 * tree window and leaves the chosen row in ValorDevuelto and Valores. Names are resolved through
 * the mask file or, failing that, by probing the view's columns. Callers set CampoDevuelto, Checks
 * and similar fields before the call and read the answers after it; gConsultas() hands out a
 * single shared object, so the next lookup overwrites them. The same list window also serves
 * menus, check lists and the lines of a text file, without any SQL.
 */
#include "lookup/lib_clscons3.h"

#include "db/dbdll.h"
#include "lookup/lookup_services.h"
#include "lookup/lookup_window.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/lectura_texto.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

bool contiene(const QString& texto, const QString& buscado) {
    return texto.contains(buscado, Qt::CaseInsensitive);
}
bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString reemplaza(QString texto, const QString& buscado, const QString& poner) {
    return texto.replace(buscado, poner, Qt::CaseInsensitive);
}

// Where the caller's condition goes in a SELECT: before its ORDER BY or GROUP BY, else at the end.
qsizetype posicionCondicion(const QString& consulta) {
    // The first match counts, so with both clauses present the condition lands before GROUP BY, as
    // SQL requires. For "select a from T order by a" the position is 16, the start of order.
    static const QRegularExpression clausula(QStringLiteral("\\b(ORDER|GROUP)\\s+BY\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = clausula.match(consulta);
    return m.hasMatch() ? m.capturedStart() : consulta.size();
}

// The lines inside one step stand or fall together: what follows the failing line in p is skipped.
// Only VbError is swallowed; other exceptions pass through to the caller.
template <typename Paso> void paso(Paso&& p) {
    // The request goes on with the next step when one fails; the database layer has already
    // told the user about its own errors.
    try {
        p();
    } catch (const platform::VbError&) {
    }
}

} // namespace

// Built on first use and kept until the program ends, so the constructor reads the settings once
// for this instance and its fields survive from call to call.
Lib_ClsCons3& gConsultas() {
    static Lib_ClsCons3 instancia;
    return instancia;
}

Lib_ClsCons3::Lib_ClsCons3() {
    using lookup::Cfg;
    paso([&] { MuestraStock = Cfg(QStringLiteral("MostrarStockenConsultas")); });
    QVariant* niveles[] = {&StkNivel1, &StkNivel2, &StkNivel3, &StkNivel4};
    for (int i = 0; i < 4; ++i) {
        // Each level is read in a step of its own, so one failing setting leaves the others
        // intact. i = 0 reads Stk_Nivel1, and an empty setting is stored as 0.
        paso([&] {
            const QString valor = Cfg(QStringLiteral("Stk_Nivel%1").arg(i + 1));
            *niveles[i] = valor.isEmpty() ? QVariant(0) : QVariant(valor);
        });
    }
    paso([&] { m_usaConsultaLike = lookup::CfgSi(QStringLiteral("UsaConsultaLike")); });
}

// For callers that don't want their arguments changed: the other overload writes to its
// references, so it gets copies, and the search column it settles on is lost with them.
bool Lib_ClsCons3::ConsultaSearch(const QString& sqlPedido, std::optional<QStringList>* CmpsDevueltosArg,
                                  const QString& Clave, const QString& CampoBusqueda, const QString& Where,
                                  const QString& SentenciaOpcional, bool TreeView) {
    QString clave = Clave, campo = CampoBusqueda, where = Where, opcional = SentenciaOpcional, defecto;
    return ConsultaSearch(sqlPedido, CmpsDevueltosArg, clave, campo, where, opcional, TreeView, defecto);
}

// Where and CampoBusqueda may come back rewritten. The request takes one of four routes: SELECT
// text, mask, plain SELECT * when the mask file is missing, or default query. They meet again at
// the window code, except for a mask without enough columns, which returns early.
bool Lib_ClsCons3::ConsultaSearch(const QString& sqlPedido, std::optional<QStringList>* CmpsDevueltosArg,
                                  QString& Clave, QString& CampoBusqueda, QString& Where,
                                  QString& SentenciaOpcional, bool TreeView, QString& ValoresDefault) {
    QString consulta = sqlPedido;

    // The parentheses hold an OR together once the condition becomes part of a larger query: a = 1
    // OR b = 2 becomes (a = 1 OR b = 2).
    if (Where.trimmed().size() > 1 && !Where.startsWith(QLatin1Char('(')))
        Where = QStringLiteral(" (") + Where + QStringLiteral(") ");

    int n = 1000;
    paso([&] { n = lookup::limiteFilas(); });
    const QString top = QString::number(n);

    bool porDefecto = false;
    if (contiene(consulta, QStringLiteral("SELECT"))) {
        if (contiene(consulta, QStringLiteral("V_MA_ARTICULOS")) &&
            !contiene(consulta, QStringLiteral("Stk_Stock_UDKG")))
            consulta =
                reemplaza(consulta, QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS"));
        // The condition goes in as a full WHERE clause, so a query passed along with one must not
        // have a WHERE of its own. With (x) as condition, "select a from T order by a" becomes
        // "select a from T WHERE (x) order by a".
        if (!Where.trimmed().isEmpty()) {
            if (!contiene(Where, QStringLiteral("WHERE"))) Where = QStringLiteral(" WHERE ") + Where;
            consulta.insert(posicionCondicion(consulta), Where);
        }
    } else if (gUsarMascarasConsultas) {
        if (!lookup::existeArchivo(gRutaMascaraConsultas)) {
            // Without the mask file the windows still need a query, not a bare name.
            consulta = QStringLiteral("SELECT * FROM ") + sqlPedido.trimmed();
        } else {
            std::optional<lookup::MascaraConsulta> mascara;
            try {
                mascara = lookup::buscaMascara(gRutaMascaraConsultas, sqlPedido);
            } catch (const platform::VbError&) {
                mascara.reset(); // an unusable mask is as good as none
            }
            if (!mascara) {
                porDefecto = true;
            } else {
                QString tabla = mascara->tabla;
                QString columnas = lookup::listaCampos(mascara->campos);
                if (columnas.trimmed().isEmpty()) columnas = QStringLiteral("*");
                // Without a search column from the caller the first of the mask's columns is
                // taken: Descripcion,Codigo gives Descripcion. A list without a comma, * included,
                // offers no such choice and ends the lookup.
                if (CampoBusqueda.isEmpty()) {
                    if (!columnas.contains(QLatin1Char(','))) {
                        platform::MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"),
                                         platform::mb::OkOnly | platform::mb::Information,
                                         QStringLiteral("Aviso al operador"));
                        ValorDevuelto = QString(); // nothing chosen, not the last lookup's value
                        return false;
                    }
                    CampoBusqueda = columnas.left(columnas.indexOf(QLatin1Char(',')));
                }
                // The mask's own filter wins; the caller's Where is used only when the mask has
                // none, and the two are not combined.
                QString condicion = mascara->filtro;
                if (condicion.isEmpty() && !Where.trimmed().isEmpty()) condicion = Where;
                // The default filters come last, only when neither mask nor caller gave a
                // condition; a caller who passes one and wants the default too must include it.
                if (igual(tabla, QStringLiteral("VT_PROVEEDORES")) ||
                    igual(tabla, QStringLiteral("VT_CLIENTES"))) {
                    if (condicion.trimmed().isEmpty()) condicion = QStringLiteral("Dada_De_Baja = 0");
                } else if (igual(tabla, QStringLiteral("V_MA_ARTICULOS"))) {
                    tabla = QStringLiteral("VT_MA_ARTICULOS");
                    if (condicion.trimmed().isEmpty()) condicion = QStringLiteral("SUSPENDIDO = 0");
                }
                // With a limit of 1000, VT_CLIENTES, columns Descripcion,Codigo and no condition
                // this gives SELECT TOP 1000 Descripcion,Codigo FROM VT_CLIENTES with(nolock)
                // WHERE Dada_De_Baja = 0 ORDER BY Descripcion. Because of nolock the list doesn't
                // wait for writers and may show uncommitted rows.
                consulta = QStringLiteral("SELECT TOP ") + top + QLatin1Char(' ') + columnas +
                           QStringLiteral(" FROM ") + tabla;
                consulta += CampoBusqueda.isEmpty() ? QStringLiteral(" with(nolock) ")
                                                    : QStringLiteral("  with(nolock) ");
                if (!condicion.trimmed().isEmpty()) consulta += QStringLiteral(" WHERE ") + condicion;
                if (!CampoBusqueda.isEmpty()) consulta += QStringLiteral(" ORDER BY ") + CampoBusqueda;
            }
        }
    } else {
        porDefecto = true;
    }
    if (porDefecto) consulta = caminoPorDefecto(sqlPedido, CampoBusqueda, Where, SentenciaOpcional, n);

    m_ultimaConsulta = consulta;
    if (TreeView) {
        std::unique_ptr<lookup::VentanaArbol> arbol = lookup::crearVentanaArbol();
        Valores.reset();
        if (arbol) {
            arbol->sql = consulta;
            arbol->CampoDevuelto = CampoDevuelto;
            arbol->CheckBoxes = Checks;
            paso([&] { arbol->mostrarModal(); });
            ValorDevuelto = arbol->ValorDevuelto;
            Valores = arbol->Valores;
        } else {
            ValorDevuelto = QString();
        }
        Checks = false;
    } else {
        std::unique_ptr<lookup::VentanaLista> lista = lookup::crearVentanaLista();
        Valores.reset();
        Cantidades.reset();
        if (gConnString.isEmpty()) gConnString = gDB().gConnString;
        if (lista) {
            lista->StkNivel1 = StkNivel1;
            lista->StkNivel2 = StkNivel2;
            lista->StkNivel3 = StkNivel3;
            lista->StkNivel4 = StkNivel4;
            lista->MuestraStock = MuestraStock;
            lista->CfgUsaConsultaLIKE = m_usaConsultaLike;
            lista->OrdenarPorLwv = !contiene(consulta, QStringLiteral("ORDER BY"));
            lista->FiltroInicial = Clave;
            lista->CampoBusqueda = CampoBusqueda;
            lista->sql = consulta;
            lista->gConnString = gConnString;
            lista->CampoDevuelto = CampoDevuelto;
            lista->CheckBoxes = Checks;
            lista->UsaCantidades = UsaCantidades;
            lista->ValoresDefault = ValoresDefault;
            lista->CmpsDevueltos = CmpsDevueltosArg ? *CmpsDevueltosArg : std::nullopt;
            lista->Valores = QVariantList{};
            lista->Cantidades = QVariantList{};
            if (Checks) paso([&] { lista->desmarcarFilas(); });
            paso([&] {
                lista->cargar();
                lista->mostrarModal();
            });
            Valores = lista->Valores;
            Cantidades = lista->Cantidades;
            ValorDevuelto = lista->ValorDevuelto;
        } else {
            ValorDevuelto = QString();
        }
        Checks = false;
    }
    // The request is used up here: CampoDevuelto and the column list must be set again for the
    // next lookup, just as Checks was switched off above.
    CampoDevuelto.clear();
    if (CmpsDevueltosArg && *CmpsDevueltosArg) CmpsDevueltosArg->reset();
    // True says that the window stage was reached, not that a row was chosen; for that, look at
    // ValorDevuelto.
    return true;
}

QString Lib_ClsCons3::caminoPorDefecto(const QString& pedido, QString& CampoBusqueda, const QString& Where,
                                       const QString& SentenciaOpcional, int n) {
    // The caller's own sentence is returned untouched: the row limit, Where and the search column
    // are not applied to it.
    if (!SentenciaOpcional.isEmpty()) return SentenciaOpcional;
    QString columnas;
    if (igual(pedido, QStringLiteral("V_TA_Unidad"))) {
        columnas = QStringLiteral("Descripcion,IdUnidad");
        CampoBusqueda = QStringLiteral("IdUnidad");
    } else if (igual(pedido, QStringLiteral("V_TA_DEPOSITO"))) {
        columnas = QStringLiteral("Descripcion,Unidad,IdDeposito");
        CampoBusqueda = QStringLiteral("IdDeposito");
    } else if (igual(pedido, QStringLiteral("V_TA_STATUS"))) {
        columnas = QStringLiteral("Descripcion,Tipo,CodigoEstado");
        CampoBusqueda = QStringLiteral("CodigoEstado");
    } else {
        // Opening one row is enough to learn the column names. If the view can't be opened,
        // columnas stays empty and the query falls back to *.
        paso([&] {
            DB_Dll& base = gDB();
            db::Recordset sonda;
            base.AbrirRecordset(QStringLiteral("select top 1 * from ") + pedido, sonda, nullptr,
                                db::adOpenForwardOnly, db::adLockReadOnly, -1, true);
            if (sonda.State() != db::adStateOpen) return;
            const bool conId = igual(pedido, QStringLiteral("v_mv_mutuales")) ||
                               igual(pedido, QStringLiteral("V_MV_TROPA_STOCK"));
            // With the columns ID, Codigo and Descripcion, ID is skipped, Codigo becomes the
            // search column because the list is still empty, and Descripcion then replaces it. The
            // query ends up with Descripcion,Codigo ordered by Descripcion. Among several
            // descriptive columns the last one wins, and a search column given by the caller is
            // overwritten.
            for (int i = 0; i < sonda.fieldCount(); ++i) {
                const QString nombre = sonda.Fields(i).Name();
                const QString mayus = nombre.toUpper();
                if (mayus == QLatin1String("ID") || mayus == QLatin1String("FECHAHORA_MODIFICACION") ||
                    mayus == QLatin1String("FECHAHORA_GRABACION")) {
                    if (!conId) continue;
                    CampoBusqueda = nombre;
                } else if (mayus == QLatin1String("DESCRIPCION") || mayus == QLatin1String("NOMBRE") ||
                           mayus == QLatin1String("DETALLE")) {
                    CampoBusqueda = nombre;
                } else if (columnas.isEmpty()) {
                    CampoBusqueda = nombre;
                }
                // Each column goes in front: the list ends up in the reverse of the view's order.
                columnas = nombre + QLatin1Char(',') + columnas;
            }
            base.CierraRecordset(sonda);
        });
    }
    if (columnas.trimmed().isEmpty())
        columnas = QStringLiteral(" * ");
    else if (columnas.endsWith(QLatin1Char(',')))
        columnas.chop(1);
    QString consulta = QStringLiteral("SELECT TOP ") + QString::number(n) + QLatin1Char(' ') + columnas +
                       QStringLiteral(" FROM ") + pedido;
    if (!(QLatin1Char(' ') + Where).trimmed().isEmpty()) consulta += QStringLiteral(" WHERE ");
    consulta += QLatin1Char(' ') + Where;
    // Without a search column an ORDER BY would leave the query unusable.
    if (!CampoBusqueda.isEmpty()) consulta += QStringLiteral(" ORDER BY ") + CampoBusqueda;
    return consulta;
}

// Borrows the list window for fixed texts. With casillas the answer goes to Valores and the return
// value is empty; without it the chosen text is returned. With conMarca the first character of
// each option is a mark, not text.
QString Lib_ClsCons3::opciones(const QString& Titulo, const QStringList& Opc, bool casillas, bool conMarca) {
    std::unique_ptr<lookup::VentanaLista> lista = lookup::crearVentanaLista();
    if (!lista) {
        if (casillas) Valores.reset();
        return {};
    }
    QString resultado;
    paso([&] {
        lista->sql.clear();
        lista->gConnString.clear();
        lista->cargar();
        lista->setTitulo(Titulo);
        lista->ocultarNuevaBusqueda();
        lista->OrdenarPorLwv = true;
        lista->CampoDevuelto = Titulo;
        lista->CheckBoxes = casillas;
        lista->prepararColumnaUnica(Titulo, casillas);
        qsizetype largo = Titulo.size();
        // Every option is listed, a single one too.
        for (const QString& opcion : Opc) {
            largo = std::max(largo, opcion.size());
            // 1Norte adds Norte checked, 0Sur adds Sur unchecked; the first character is dropped
            // whatever it is.
            if (conMarca)
                lista->agregarFila(opcion.mid(1), opcion.startsWith(QLatin1Char('1')));
            else
                lista->agregarFila(opcion, false);
        }
        // 120 twips are allowed for each character of the longest text, title included: 20
        // characters give 2400. The screen width is the upper limit.
        const int ancho = static_cast<int>(largo) * 120;
        const int pantalla = lista->anchoPantallaTwips();
        lista->setAnchoTwips(ancho < pantalla ? ancho : pantalla);
        lista->mostrarModal();
        if (casillas)
            Valores = lista->Valores;
        else
            resultado = lista->ValorDevuelto.toString();
    });
    return resultado;
}

QString Lib_ClsCons3::CheckOpciones(const QString& Titulo, const QStringList& Opc) {
    opciones(Titulo, Opc, true, true);
    return {};
}

QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const QStringList& Opc) {
    return opciones(Titulo, Opc, false, false);
}

// The third argument is ignored. A missing or unreadable file is told in a box and gives an empty
// string, so callers can't learn the cause from the result.
QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QString&) {
    if (!lookup::existeArchivo(QueArchivo)) {
        platform::MsgBox(QStringLiteral("No existe el archivo ") + QueArchivo +
                             QStringLiteral(" que desea consultar consulta "),
                         platform::mb::OkOnly, QCoreApplication::applicationName());
        return {};
    }
    QString ruta = QueArchivo;
    ruta.remove(QLatin1Char('"'));
    // A file that cannot be read as text (UTF-16, a NUL, no plain file) is named, not shown empty.
    const platform::texto::Archivo leido = platform::texto::Lee(ruta, {}, platform::kLimiteArchivoTexto);
    if (!leido.ok) {
        platform::MsgBox(leido.aviso, platform::mb::Exclamation, QCoreApplication::applicationName());
        return {};
    }
    const QStringList& lineas = leido.lineas;
    // The file's lines are listed like a menu of options.
    return opciones(Titulo, lineas, false, false);
}
