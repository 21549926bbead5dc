/*
 * Turns a view name and a typed text into a SELECT, runs it and hands the chosen value back to the
 * caller. SubConsultaLike repeats consultaLike while the answer to an error is Retry; consultaLike
 * picks a branch by view, takes the columns from the mask file and writes the SQL. The object
 * behind gConsultas() is shared state: it gives the mask path, receives the name of the returned
 * field before ConsultaSearch runs and holds the result afterwards. Article searches by stock take
 * another road, where the query is put together from rewritten columns and a condition split in
 * two.
 */
#include "lookup/consultas_like.h"

#include "db/dbdll.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lookup_services.h"
#include "lookup/mask_files.h"
#include "platform/dialogs.h"
#include "platform/safe_files.h"

#include <QDir>

namespace ModGlobal {

namespace {

bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
bool contiene(const QString& a, const QString& b) {
    return a.contains(b, Qt::CaseInsensitive);
}

// A blank condition adds nothing, so callers can append the result without testing it. The
// condition goes in without parentheses: one that holds an OR must bring its own.
QString colaAnd(const QString& w) {
    return w.trimmed().isEmpty() ? QString() : QStringLiteral(" AND ") + w;
}
QString colaWhere(const QString& w) {
    return w.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + w;
}

// The LIKE patterns always go through the literal function: the typed text cannot close them.
QString contiene_(const QString& t) {
    // With a percent sign on both sides the text matches anywhere in the column: 12 finds 3128.
    return db::sqlLiteral(QLatin1Char('%') + t + QLatin1Char('%'));
}
// With only the closing percent sign the column must begin with the text: 12 finds 1204 but not
// 3128.
QString empieza(const QString& t) {
    return db::sqlLiteral(t + QLatin1Char('%'));
}

void avisoSinCampos(const QString& que) {
    // A mask file that cannot be read was named already: the box would blame its content.
    if (lookup::archivoRehusado(gConsultas().gRutaMascaraConsultas)) return;
    // The suite's sentence, then the file it looked in and what to do about it.
    const QString ruta = QDir::toNativeSeparators(lookup::sinComillas(gConsultas().gRutaMascaraConsultas));
    // The advice depends on whether the file is there: an existing one lacks fields for this
    // query, a missing one has to be made again.
    const QString remedio =
        platform::files::existeNombre(lookup::sinComillas(gConsultas().gRutaMascaraConsultas))
            ? QStringLiteral("El archivo de máscaras de consulta %1 no tiene campos elegidos para esta consulta. "
                             "Para volver a las consultas de fábrica, cierre el programa y cambie el nombre de ese "
                             "archivo: al iniciar se hace de nuevo.")
                  .arg(ruta)
            : QStringLiteral("No existe el archivo de máscaras de consulta %1; el programa lo hace con las "
                             "consultas de fábrica al iniciar: cierre el programa y vuelva a abrirlo.")
                  .arg(ruta);
    platform::MsgBox(QStringLiteral("No hay seleccionados campos personalizados para la consulta de ") + que +
                         QStringLiteral("\r\n") + remedio,
                     platform::mb::OkOnly | platform::mb::Critical, QStringLiteral("Aviso al Operador"));
}

// The groups of views that build their SQL differently. Otra takes every name that ramaDe does not
// list.
enum class Rama {
    Clientes,
    Proveedores,
    Articulos,
    Contactos,
    Cuentas,
    Calles,
    Localidades,
    Destinatarios,
    Email,
    Tropa,
    Tecnicos,
    Otra
};

// Compares whole names without regard to case and without trimming. STK_MA_ARTICULOS is not listed
// because consultaLike has already turned it into V_MA_ARTICULOS; given directly, it would end in
// Otra.
Rama ramaDe(const QString& vn) {
    if (igual(vn, QStringLiteral("VT_CLIENTES")) || igual(vn, QStringLiteral("VT_CLIENTESvs")))
        return Rama::Clientes;
    if (igual(vn, QStringLiteral("VT_PROVEEDORES"))) return Rama::Proveedores;
    if (igual(vn, QStringLiteral("V_MA_ARTICULOS"))) return Rama::Articulos;
    if (igual(vn, QStringLiteral("MA_CONTACTOS"))) return Rama::Contactos;
    if (igual(vn, QStringLiteral("MA_CUENTAS"))) return Rama::Cuentas;
    if (igual(vn, QStringLiteral("VT_MAPINFO_CALLES"))) return Rama::Calles;
    if (igual(vn, QStringLiteral("MAPINFO_LOCALIDADES"))) return Rama::Localidades;
    if (igual(vn, QStringLiteral("MA_DESTINATARIOS"))) return Rama::Destinatarios;
    if (igual(vn, QStringLiteral("V_MA_EMAIL"))) return Rama::Email;
    if (igual(vn, QStringLiteral("V_MV_TROPA"))) return Rama::Tropa;
    if (igual(vn, QStringLiteral("V_TA_TECNICOS"))) return Rama::Tecnicos;
    return Rama::Otra;
}

// The stock query knows the article view only by its alias A, and SQL Server rejects the full name
// once a table has an alias. V_MA_ARTICULOS.Descripcion becomes A.Descripcion; other prefixes
// stay.
QString sacaPrefijos(QString texto) {
    texto.replace(QStringLiteral("STK_MA_ARTICULOS."), QStringLiteral("A."), Qt::CaseInsensitive);
    texto.replace(QStringLiteral("V_MA_ARTICULOS."), QStringLiteral("A."), Qt::CaseInsensitive);
    return texto;
}

// Borrowed pointers to the caller's strings. They are written through without a null test, so all
// four must point to live strings.
struct Salida {
    QString* valor;
    QString* aux1;
    QString* aux2;
    QString* aux3;
};

// Runs one search. A return before ConsultaSearch leaves the outputs in s as the caller passed
// them. Texto belongs to the caller and may be changed here: a default title is cleared, and one
// article search replaces its spaces.
void consultaLike(const QString& V, QString& Texto, const QString& Where, bool PorCodigo, Salida s,
                  bool primeraVuelta) {
    Lib_ClsCons3& cons = gConsultas();
    const bool conImagen = lookup::CfgSi(QStringLiteral("ConsultaArticuloConImagen"));
    const int n = lookup::limiteFilas();
    const QString top = QString::number(n);
    QString W = Where;
    // Both article views share one mask filter and one branch through Vn, while V keeps the name
    // given by the caller and is what the article branch puts after FROM.
    const QString Vn =
        igual(V.trimmed(), QStringLiteral("STK_MA_ARTICULOS")) ? QStringLiteral("V_MA_ARTICULOS") : V;

    // A box still showing its default client or supplier title counts as empty, so the search
    // lists rows instead of looking for that title.
    const lookup::ValoresInicio& inicio = lookup::valoresInicio();
    if ((!inicio.tituloClientes.isEmpty() && igual(Texto, inicio.tituloClientes)) ||
        (!inicio.tituloProveedores.isEmpty() && igual(Texto, inicio.tituloProveedores)))
        Texto.clear();

    // The mask's own filter goes ahead of the caller's condition: a filter Tipo = 1 with a
    // condition Zona = 2 gives Tipo = 1 and Zona = 2.
    if (const auto mascara = lookup::buscaMascara(cons.gRutaMascaraConsultas, Vn)) {
        if (W.isEmpty())
            W = mascara->filtro;
        else if (!mascara->filtro.isEmpty())
            W = mascara->filtro + QStringLiteral(" and ") + W;
    } else if (primeraVuelta && lookup::existeArchivo(cons.gRutaMascaraConsultas)) {
        // The livestock views get their masks the first time they are searched.
        ModGlobal::CrearMascarasTropa(Vn);
        // The false allows a single repetition: a view that still has no mask goes on without one
        // instead of calling itself forever.
        consultaLike(V, Texto, Where, PorCodigo, s, false);
        return;
    }

    const QString T = Texto.trimmed();
    const Rama rama = ramaDe(Vn);
    QString C, S, sql;
    std::optional<QStringList>* coleccion = nullptr;
    QString campoDevuelto;

    // The star is left out because LIKE needs the name of a column. A mask with the single field
    // Nombre gives C and S the same value.
    auto columnas = [&](const QString& de) {
        ObtieneCamposMascara(de, C, S);
        // A single-column mask has no search column of its own: search that column.
        if (S.isEmpty() && !C.contains(QLatin1Char(',')) && C.trimmed() != QLatin1String("*"))
            S = C.trimmed();
    };
    // The star is what ObtieneCamposMascara leaves in C when the mask yields no fields. C is read
    // at the time of the call, so a branch that puts its own columns in C first makes this false.
    auto sinCampos = [&] { return C.trimmed() == QLatin1String("*"); };

    switch (rama) {
    case Rama::Clientes:
        campoDevuelto = QStringLiteral("CODIGO");
        W = W.trimmed().isEmpty() ? QStringLiteral("Dada_De_Baja = 0")
                                  : W + QStringLiteral(" and Dada_De_Baja = 0");
        columnas(QStringLiteral("VT_CLIENTES"));
        // Unlike the other branches that warn, this one goes on after the notice and lists every
        // column, without the typed text or the condition.
        if (sinCampos()) {
            avisoSinCampos(QStringLiteral("Clientes"));
            sql = QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C +
                  QStringLiteral(" FROM VT_CLIENTES  with(nolock) ");
        } else if (!Texto.isEmpty()) {
            // The parentheses keep the two LIKE tests together. Without them AND would bind first,
            // and a match on the search column would skip the condition, bringing back clients
            // with Dada_De_Baja set.
            sql = QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(" FROM ") + V +
                  QStringLiteral(" with(nolock)  WHERE (") + S + QStringLiteral(" LIKE ") + contiene_(T) +
                  QStringLiteral(" OR NUMERO_DOCUMENTO LIKE ") + contiene_(T) + QStringLiteral(") ") +
                  colaAnd(W);
        } else {
            sql = QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(" FROM ") + V +
                  QStringLiteral(" with(nolock)  ") + colaWhere(W);
        }
        break;
    case Rama::Proveedores:
    case Rama::Contactos:
    case Rama::Email: {
        QString vista;
        if (rama == Rama::Proveedores) {
            campoDevuelto = QStringLiteral("CODIGO");
            // The caller's condition narrows the active suppliers; it never brings back the removed ones.
            W = W.trimmed().isEmpty() ? QStringLiteral("Dada_De_Baja = 0")
                                      : W + QStringLiteral(" and Dada_De_Baja = 0");
            vista = QStringLiteral("VT_PROVEEDORES");
        } else if (rama == Rama::Contactos) {
            campoDevuelto = QStringLiteral("idContacto");
            vista = QStringLiteral("MA_CONTACTOS");
        } else {
            campoDevuelto = QStringLiteral("EVENTO");
            vista = QStringLiteral("V_MA_EMAIL");
        }
        columnas(vista);
        // The mail view can do without a mask: Evento then serves as both the listed and the
        // searched column. This has to come before the test for missing fields, which would
        // otherwise stop the search.
        if (rama == Rama::Email) {
            if (sinCampos()) C = QStringLiteral("Evento");
            if (S.isEmpty()) S = QStringLiteral("Evento");
        }
        if (sinCampos()) {
            avisoSinCampos(rama == Rama::Proveedores ? QStringLiteral("Proveedores")
                           : rama == Rama::Contactos ? QStringLiteral("Articulos")
                                                     : QStringLiteral("E-MAIL"));
            return;
        }
        const QString base = QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C +
                             QStringLiteral(" FROM ") + vista + QStringLiteral("  with(nolock) ");
        // The test looks at Texto but the pattern uses the trimmed T. A text of spaces alone
        // therefore searches with two percent signs, which match every value that is not null.
        sql = !Texto.isEmpty()
                  ? base + QStringLiteral("WHERE ") + S + QStringLiteral(" LIKE ") + contiene_(T) + colaAnd(W)
                  : base + colaWhere(W);
        break;
    }
    case Rama::Cuentas:
    case Rama::Calles:
    case Rama::Localidades:
        columnas(V);
        if (rama == Rama::Cuentas) {
            campoDevuelto = QStringLiteral("CODIGO");
            if (sinCampos()) {
                avisoSinCampos(QStringLiteral("Proveedores"));
                return;
            }
        } else if (rama == Rama::Calles) {
            // Streets and localities have built-in columns, so a missing mask leads to a plain
            // search instead of a notice.
            campoDevuelto = QStringLiteral("STREET");
            if (S.isEmpty()) S = QStringLiteral(" STREET ");
            if (C.isEmpty() || C == QLatin1String("*")) C = QStringLiteral(" STREET ");
        } else {
            campoDevuelto = QStringLiteral("LOCALIDAD");
            if (S.isEmpty()) S = QStringLiteral(" LOCALIDAD ");
            if (C.isEmpty() || C == QLatin1String("*")) C = QStringLiteral(" LOCALIDAD,PARTIDO,Cod_postal");
        }
        sql = QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(" FROM ") + V +
              (!Texto.isEmpty() ? QStringLiteral("  with(nolock)   WHERE ") + S + QStringLiteral(" LIKE ") +
                                      contiene_(T) + colaAnd(W)
                                : QStringLiteral("  with(nolock) ") + colaWhere(W));
        break;
    case Rama::Tecnicos:
    case Rama::Otra:
        campoDevuelto = rama == Rama::Tecnicos ? QStringLiteral("IDTECNICO") : QString();
        columnas(V);
        if (sinCampos()) {
            avisoSinCampos(QStringLiteral("Proveedores"));
            return;
        }
        sql = QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(" FROM ") + V +
              (!Texto.isEmpty() ? QStringLiteral(" with(nolock)    WHERE ") + S + QStringLiteral(" LIKE ") +
                                      contiene_(T) + colaAnd(W)
                                : QStringLiteral(" with(nolock)  ") + colaWhere(W));
        break;
    case Rama::Tropa:
        campoDevuelto = QStringLiteral("DTE");
        columnas(QStringLiteral("V_MV_TROPA"));
        // The search column is fixed here, whatever the first field of the mask is.
        S = QStringLiteral("DTe");
        if (sinCampos()) {
            avisoSinCampos(QStringLiteral("E-MAIL"));
            return;
        }
        // The id is added to the SELECT list as well as to the returned fields, since the second
        // entry of Valores is passed to the caller as the first auxiliary value. Keep id in second
        // place.
        cons.CmpsDevueltos = QStringList{QStringLiteral("DTE"), QStringLiteral("id")};
        coleccion = &cons.CmpsDevueltos;
        sql = !Texto.isEmpty()
                  ? QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C +
                        QStringLiteral(", id FROM ") + V + QStringLiteral("  with(nolock) WHERE ") + S +
                        QStringLiteral(" LIKE ") + contiene_(T) + colaAnd(W)
                  : QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(",id FROM ") +
                        V + QStringLiteral("  with(nolock) ") + colaWhere(W);
        break;
    case Rama::Destinatarios:
        campoDevuelto = QStringLiteral("ID");
        // A list that is already there is kept; only an absent one is created, so that the search
        // gets a real list.
        if (!cons.CmpsDevueltos) cons.CmpsDevueltos = QStringList{};
        coleccion = &cons.CmpsDevueltos;
        // The columns are fixed, so the mask contributes only its filter. Id joins three columns
        // in one string, which is cut up again by position after the search; changing their order
        // here means changing that cut too.
        sql = QStringLiteral(
                  "SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios ") +
              (!Texto.isEmpty()
                   ? QStringLiteral("WHERE Nombre LIKE ") + contiene_(T) + QStringLiteral("  ") + colaAnd(W)
                   : colaWhere(W));
        break;
    case Rama::Articulos: {
        // T is trimmed, so spaces alone do not count as part of the key. The return comes before
        // any search, and the outputs keep their values.
        if (T.isEmpty() && inicio.exigeClaveArticulos) {
            platform::MsgBox(
                QStringLiteral("Atencion, por la gran cantidad de Articulos existentes al consultar se debe "
                               "ingresar al menos parte de la clave..."),
                platform::mb::OkOnly | platform::mb::Question, QStringLiteral("Aviso al Operador"));
            return;
        }
        campoDevuelto = QStringLiteral("IDARTICULO");
        if (!cons.CmpsDevueltos) cons.CmpsDevueltos = QStringList{};
        coleccion = &cons.CmpsDevueltos;
        const bool usaLike = lookup::CfgSi(QStringLiteral("UsaConsultaLIKE"));
        const bool conLista = contiene(W, QStringLiteral("idlista"));
        // A condition on idlista refers to the price view, so that view has to be joined for the
        // query to be valid. It is a left join, which by itself drops no article lacking a price.
        const QString J = conLista ? QStringLiteral(" LEFT OUTER JOIN V_MA_Precios ON ") + V +
                                         QStringLiteral(".IdArticulo = V_MA_Precios.IdArticulo ")
                                   : QString();
        // Gets the columns and adapts them to the search: the picture path is added at the end
        // when pictures are on, and with an idlista condition the price is read from the joined
        // price view instead of the article. It looks at W when called, so W must have its final
        // value by then.
        auto prepara = [&] {
            ObtieneCamposMascara(V, C, S);
            if (conImagen)
                C += contiene(C, QStringLiteral("STK_MA_ARTICULOS"))
                         ? QStringLiteral(",STK_MA_ARTICULOS.RutaImagen ")
                         : QStringLiteral(",RutaImagen ");
            if (contiene(W, QStringLiteral("idlista"))) {
                C.replace(QStringLiteral("STK_MA_ARTICULOS.PRECIO"), QStringLiteral("V_MA_PRECIOS.PRECIO"),
                          Qt::CaseInsensitive);
                C.replace(QStringLiteral("V_MA_ARTICULOS.PRECIO"), QStringLiteral("V_MA_PRECIOS.PRECIO"),
                          Qt::CaseInsensitive);
                C = C.trimmed();
            }
        };
        if (!Texto.isEmpty() && PorCodigo) {
            // A search by code replaces the condition instead of extending it: neither the mask's
            // filter nor the caller's condition applies, and only articles with SUSPENDIDO = 0 are
            // found.
            W = QStringLiteral("SUSPENDIDO = 0");
            prepara();
            S = QStringLiteral("IdArticulo");
            sql =
                usaLike
                    ? QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(" FROM ") +
                          V + QStringLiteral(" with(nolock)  ") + J + QStringLiteral(" WHERE ") + S +
                          QStringLiteral(" LIKE ") + contiene_(T) + QLatin1Char(' ') + colaAnd(W)
                    : QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(" FROM ") +
                          V + QStringLiteral("  with(nolock) ") + J + QStringLiteral(" WHERE ") + S +
                          QStringLiteral(" LIKE ") + empieza(T) + QLatin1Char(' ') + colaAnd(W);
        } else if (!Texto.isEmpty()) {
            prepara();
            // Without a mask there is no search column, and the LIKE below cannot be written. The
            // branch for an empty text needs none, so it has no such test.
            if (S.isEmpty()) {
                avisoSinCampos(QStringLiteral("Articulos"));
                return;
            }
            if (UsaStockPorDeposito(V, C)) {
                // SET options last for the session, so they must run before the stock query, whose
                // NOEXPAND hint depends on them.
                gDB().EjecutaConsultaSQL(OpcionesSetNoExpand());
                sql = ArmaConsultaArticuloStock(n, C, J, S, Texto, W, usaLike);
            } else if (usaLike) {
                // Each space becomes a wildcard, so "tornillo 5" searches %tornillo%5% and finds
                // both pieces in that order with anything between them. The caller's text itself
                // changes; a retry starts from tornillo%5 and arrives at the same pattern.
                Texto.replace(QLatin1Char(' '), QLatin1Char('%'));
                sql = QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(" FROM ") +
                      V + QStringLiteral(" with(nolock)  ") + J + QStringLiteral(" WHERE ") + S +
                      QStringLiteral(" LIKE ") + contiene_(Texto.trimmed()) + QLatin1Char(' ') + colaAnd(W);
            } else {
                sql = QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(" FROM ") +
                      V + QStringLiteral("  with(nolock) ") + J + QStringLiteral(" WHERE ") + S +
                      QStringLiteral(" LIKE ") + empieza(T) + QLatin1Char(' ') + colaAnd(W);
            }
        } else {
            // With no text the articles are listed up to the row limit, narrowed only by the
            // condition, if there is one.
            prepara();
            sql = QStringLiteral("SELECT top ") + top + QLatin1Char(' ') + C + QStringLiteral(" FROM ") + V +
                  QStringLiteral("  with(nolock) ") + J;
            if (!W.trimmed().isEmpty()) sql += QStringLiteral(" where ") + W;
        }
        break;
    }
    }

    // The field name is set before the search, and ValorDevuelto is read only after it. The list
    // pointer stays null except for articles, recipients and V_MV_TROPA.
    cons.CampoDevuelto = campoDevuelto;
    cons.ConsultaSearch(sql, coleccion);
    // Clients without mask columns: the list of every column is only there to be looked at.
    if (rama == Rama::Clientes && sinCampos()) return;
    *s.valor = cons.ValorDevuelto.toString().trimmed();
    if (rama == Rama::Destinatarios && !s.valor->isEmpty()) {
        // Copied first, because the next assignment overwrites the string being cut. Characters 0
        // to 3 go to aux3, 4 to 19 to the value and 20 to 25 to aux1; a shorter id leaves the
        // later parts empty.
        const QString id = *s.valor;
        *s.valor = id.mid(4, 16).trimmed();
        *s.aux1 = id.mid(20, 6).trimmed();
        s.aux2->clear();
        *s.aux3 = id.left(4).trimmed();
    } else if (rama == Rama::Tropa && !s.valor->isEmpty() && cons.Valores && cons.Valores->size() >= 2) {
        *s.aux1 = cons.Valores->at(1).toString();
    }
}

} // namespace

// Catches only VbError; any other exception reaches the caller. Each retry starts again from the
// mask lookup, so a mask file corrected meanwhile is taken into account if the lookup reads it
// anew.
void SubConsultaLike(const QString& Vista, QString& Texto, QString& Valor, int16_t Opcion, bool PorCodigo,
                     const QString& Where, QString& ValorAux1, QString& ValorAux2, QString& ValorAux3) {
    while (true) {
        try {
            consultaLike(Vista, Texto, Where, PorCodigo, Salida{&Valor, &ValorAux1, &ValorAux2, &ValorAux3},
                         true);
            return;
        } catch (const platform::VbError& e) {
            // Retry runs the search again; any other answer leaves with the outputs as they stand.
            if (lookup::trataError(e, QStringLiteral("SubConsultaLike")) != platform::mb::Retry) return;
        }
    }
}

// For callers that need only the main value: the auxiliary results go to local strings and are
// dropped.
void SubConsultaLike(const QString& Vista, QString& Texto, QString& Valor, int16_t Opcion, bool PorCodigo,
                     const QString& Where) {
    QString a1, a2, a3;
    SubConsultaLike(Vista, Texto, Valor, Opcion, PorCodigo, Where, a1, a2, a3);
}

// Turns the mask's fields, separated by bars, into a SELECT list and takes the first as search
// column. For a plain view, Codigo|Nombre| gives Campos as Codigo,Nombre and CampoBusqueda as
// Codigo. With a single field CampoBusqueda stays empty, and with no fields Campos is a star.
void ObtieneCamposMascara(const QString& Vista, QString& Campos, QString& CampoBusqueda) {
    CampoBusqueda.clear();
    Campos.clear();
    const QString ruta = gConsultas().gRutaMascaraConsultas;
    const bool stock = igual(Vista.trimmed(), QStringLiteral("STK_MA_ARTICULOS"));
    std::optional<lookup::MascaraConsulta> mascara = lookup::buscaMascara(ruta, Vista);
    bool agregaStock = false;
    if (!mascara && stock) {
        // The stock view borrows the article mask when it has none of its own. Only then are the
        // deposit columns added below; a mask of its own is taken as it stands.
        mascara = lookup::buscaMascara(ruta, QStringLiteral("V_MA_ARTICULOS"));
        agregaStock = mascara.has_value();
    }
    if (mascara) {
        QString lista = mascara->campos;
        const bool articulos = stock || igual(Vista.trimmed(), QStringLiteral("V_MA_ARTICULOS"));
        if (articulos) {
            const QString prefijo =
                stock ? QStringLiteral("STK_MA_ARTICULOS.") : QStringLiteral("V_MA_ARTICULOS.");
            // The last bar must go before the replacement, which would otherwise leave a prefix
            // with no column after it. From |Codigo|Nombre| each field gets its prefix, and the
            // comma left at the front is removed below. A first field without a bar before it gets
            // no prefix.
            if (lista.endsWith(QLatin1Char('|'))) lista.chop(1);
            lista.replace(QLatin1Char('|'), QLatin1Char(',') + prefijo);
            lista = lista.trimmed();
        } else {
            lista = lista.replace(QLatin1Char('|'), QLatin1Char(',')).trimmed();
        }
        if (lista.startsWith(QLatin1Char(','))) lista.remove(0, 1);
        if (lista.endsWith(QLatin1Char(','))) lista.chop(1);
        const qsizetype coma = lista.indexOf(QLatin1Char(','));
        // Taken before the deposit columns are added, so those never decide which column is
        // searched.
        CampoBusqueda = coma < 0 ? QString() : lista.left(coma);
        if (agregaStock)
            lista += lookup::valoresInicio().mostrarStock ? QStringLiteral(",Deposito,Stock,PuntoPedido")
                                                          : QStringLiteral(",Deposito");
        Campos = lista;
    }
    // Callers recognise this star as the sign that no fields were chosen.
    if (Campos.trimmed().isEmpty()) Campos = QStringLiteral("*");
}

// True only for the stock view, and only while the column list holds none of the four description
// names, in any case and with or without a prefix. Otherwise the caller queries the view itself.
bool UsaStockPorDeposito(const QString& Vista, const QString& Campos) {
    if (Vista.trimmed().toUpper() != QLatin1String("STK_MA_ARTICULOS")) return false;
    for (const char* c : {"DescFamilia", "DescRubro", "DescMarca", "DescProveedor"})
        if (contiene(Campos, QLatin1String(c))) return false;
    return true;
}

// Rewrites the column list for the stock query, where A is the article and S its stock.
// STK_MA_ARTICULOS.Codigo becomes A.Codigo, a bare Nombre becomes A.Nombre, and Stock shows 0 for
// an article with no stock row. The list is split at every comma, so no item may contain one;
// empty items are dropped.
QString CamposArticuloStock(const QString& Campos) {
    QStringList salida;
    for (const QString& crudo : Campos.split(QLatin1Char(','))) {
        const QString item = sacaPrefijos(crudo.trimmed());
        if (item.isEmpty()) continue;
        const QString mayus = item.toUpper();
        if (mayus == QLatin1String("DEPOSITO"))
            salida << QStringLiteral("S.IdDeposito AS Deposito");
        else if (mayus == QLatin1String("STOCK"))
            salida << QStringLiteral("ISNULL(CAST(S.CantidadUD AS decimal(15,2)),0) AS Stock");
        else if (mayus == QLatin1String("PUNTOPEDIDO"))
            salida << QStringLiteral("A.PuntoPedido AS PuntoPedido");
        else if (!item.contains(QLatin1Char('(')) && !item.contains(QLatin1Char('.')))
            salida << QStringLiteral("A.") + item;
        else
            salida << item;
    }
    return salida.join(QLatin1Char(','));
}

// Takes the deposit group out of the condition and aims it at the stock alias: "(Deposito = 2) AND
// Activo = 1" gives "(S.IdDeposito = 2) AND ", ready to stand before another test. The group ends
// at the first closing parenthesis, so it must hold none inside. With no group, or an unclosed
// one, the result is empty.
QString FiltroDeposito(const QString& Condicion) {
    const qsizetype inicio = Condicion.indexOf(QStringLiteral("(DEPOSITO"), 0, Qt::CaseInsensitive);
    if (inicio < 0) return {};
    const qsizetype fin = Condicion.indexOf(QLatin1Char(')'), inicio);
    if (fin < 0) return {};
    QString grupo = Condicion.mid(inicio, fin - inicio + 1);
    grupo.replace(QStringLiteral("Deposito"), QStringLiteral("S.IdDeposito"), Qt::CaseInsensitive);
    return grupo + QStringLiteral(" AND ");
}

// The counterpart of FiltroDeposito: it finds the group in the same way and returns what remains,
// so that each part enters the query once. "(Deposito = 2) AND Activo = 1" leaves "Activo = 1", as
// an AND left at either end is removed. Change both functions together.
QString FiltroSinDeposito(const QString& Condicion) {
    QString resto = Condicion;
    const qsizetype inicio = resto.indexOf(QStringLiteral("(DEPOSITO"), 0, Qt::CaseInsensitive);
    if (inicio >= 0) {
        const qsizetype fin = resto.indexOf(QLatin1Char(')'), inicio);
        if (fin >= 0) resto = (resto.left(inicio) + resto.mid(fin + 1)).trimmed();
        if (resto.startsWith(QLatin1String("AND "), Qt::CaseInsensitive)) resto = resto.mid(4).trimmed();
        if (resto.endsWith(QLatin1String(" AND"), Qt::CaseInsensitive))
            resto = resto.left(resto.size() - 4).trimmed();
    }
    return sacaPrefijos(resto);
}

QString AliasArticulo(const QString& Texto) {
    return sacaPrefijos(Texto);
}

// Works on a copy and doubles each quote, so O'Higgins becomes O''Higgins and stays inside a
// quoted SQL literal.
QString DuplicaComillas(const QString& Texto) {
    return QString(Texto).replace(QLatin1Char('\''), QStringLiteral("''"));
}

// SQL Server requires exactly these settings to use an index on a view; with one of them
// different, a query with NOEXPAND fails.
QString OpcionesSetNoExpand() {
    return QStringLiteral(
        "SET QUOTED_IDENTIFIER ON; SET ANSI_NULLS ON; SET ANSI_PADDING ON; SET ANSI_WARNINGS ON; "
        "SET ARITHABORT ON; SET CONCAT_NULL_YIELDS_NULL ON; SET NUMERIC_ROUNDABORT OFF; ");
}

// With UsaLike, "llave 10" searches '%llave%10%'; without it, 'llave 10%'. CampoBusqueda must not
// be empty, which the caller checks beforehand, and Texto comes in raw because its quotes are
// doubled here.
QString ArmaConsultaArticuloStock(int32_t Top, const QString& Campos, const QString& Join,
                                  const QString& CampoBusqueda, const QString& Texto, const QString& Where,
                                  bool UsaLike) {
    QString columna = sacaPrefijos(CampoBusqueda);
    if (!columna.contains(QLatin1Char('.'))) columna = QStringLiteral("A.") + columna;
    const QString texto = DuplicaComillas(Texto.trimmed());
    const QString condicion = UsaLike ? columna + QStringLiteral(" LIKE '%") +
                                            QString(texto).replace(QLatin1Char(' '), QLatin1Char('%')) +
                                            QStringLiteral("%'")
                                      : columna + QStringLiteral(" LIKE '") + texto + QStringLiteral("%'");
    const QString resto = FiltroSinDeposito(Where);
    // The left join keeps articles with no stock row, but a deposit test on S in the WHERE drops
    // them again, as their S columns are null. An article appears once for each stock row it
    // matches. FiltroDeposito brings its own closing AND, so it can stand directly before the text
    // test.
    QString sql =
        QStringLiteral("SELECT TOP ") + QString::number(Top) + QLatin1Char(' ') +
        CamposArticuloStock(Campos) + QStringLiteral(" FROM V_MA_ARTICULOS A WITH(NOLOCK) ") +
        AliasArticulo(Join) +
        QStringLiteral(" LEFT JOIN Stk_Stock_UDKG S WITH(NOEXPAND) ON A.IDARTICULO = S.IDArticulo") +
        QStringLiteral(" WHERE ") + FiltroDeposito(Where) + condicion;
    if (!resto.trimmed().isEmpty()) sql += QStringLiteral(" AND ") + resto;
    return sql;
}

} // namespace ModGlobal
