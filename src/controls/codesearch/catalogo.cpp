/*
 * Turns a table name into what a code search needs (description column, code column, source and
 * extra filter) and builds the SQL texts for searching and quick adds, besides some calendar
 * arithmetic. Nothing here runs a query: functions return text, and the caller executes it and
 * feeds the results back. The shared state is the Catalogo's four fields. primeraPasada fills the
 * columns and may rewrite Tabla, segundaPasada reads that Tabla to set the filter, aplicaVendedor
 * may replace the filter, and consultaBusqueda joins it all, so they have to run in that order. A
 * quick add goes from consultaCodigos through siguienteCodigo to insertAlta, with template rows
 * added for the two motive tables.
 */
#include "controls/codesearch/catalogo.h"

#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/numbers.h"

#include <algorithm>
#include <QDate>
#include <QRegularExpression>

namespace codesearch {

namespace {

QString lit(const QString& v) {
    return db::sqlLiteral(v);
}

// Table names arrive in mixed spellings (V_Ta_Cajas, vt_clientes), so names are compared without
// regard to case here and in empiezaCon.
bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool empiezaCon(const QString& a, const QString& b) {
    return a.startsWith(b, Qt::CaseInsensitive);
}

// "ID" and the rest of the name, a final S dropped.
QString idSinS(const QString& resto, bool quitaS = true) {
    // "Rubros" gives "IDRubro", while with quitaS false "Areas" stays "IDAreas". Only one final
    // letter is dropped, in either case.
    QString r = resto;
    if (quitaS && r.endsWith(QLatin1Char('S'), Qt::CaseInsensitive)) r.chop(1);
    return QStringLiteral("ID") + r;
}

// How a row gets its code column: Fijo takes the text in the row, the others derive it from the
// table name by cutting a prefix and putting "ID" in front. The variants differ in the length of
// the prefix and in whether a final S is dropped.
enum class Regla { Fijo, Vista, Personal, PersonalConS, SextoSinS, Tabla };
enum class Efecto { Ninguno, Telefono, Fecha };

// One known table. `nombre` is matched whole and `codigo` is null for each rule except Fijo, so a
// new Fijo row must bring its code column. `descripcion` may be an SQL expression instead of a
// column, as for the vehicles.
struct Fila {
    const char* nombre;
    const char* descripcion;
    Regla regla;
    const char* codigo;
    Efecto efecto = Efecto::Ninguno;
};

// Vehicles show their make, model and kind; the Part's column list is not a column.
const char* const kDescripcionVehiculo =
    "ISNULL(MARCA,'') + ' ' + ISNULL(MODELO,'') + ' ' + ISNULL(TIPO_VEHICULO,'')";

// Built once, on the first call, and searched from the top, so the first match wins. A table needs
// a Fijo row when its code column does not follow the naming rule: V_TA_Cajas would derive
// "IDCaja", but its column is IDCajas, and V_TA_TipoArticulo would derive "IDTipoArticulo" instead
// of IDTIPO.
const std::vector<Fila>& filas() {
    static const std::vector<Fila> f = {
        {"vt_clientes", "Razon_Social", Regla::Fijo, "Codigo"},
        {"vt_proveedores", "Razon_Social", Regla::Fijo, "Codigo"},
        {"VT_CLIENTES_TEL", "TELEFONO", Regla::Fijo, "CODIGO", Efecto::Telefono},
        {"V_TA_Cpte", "Descripcion", Regla::Fijo, "Codigo"},
        {"TA_COMPROBANTES", "Descripcion", Regla::Fijo, "Codigo"},
        {"V_TA_PERCEPCION", "DESCRIPCION", Regla::Fijo, "IDPERCEPCION"},
        {"V_TA_RETENCIONES", "DESCRIPCION", Regla::Fijo, "IDRETENCION"},
        {"V_TA_UNIDADNEGOCIO", "DESCRIPCION", Regla::Fijo, "CODIGO"},
        {"V_ta_PoliticaPrecios", "Descripcion", Regla::Fijo, "codigo"},
        {"V_TA_CATEGORIAARTICULO", "DESCRIPCION", Regla::Fijo, "idcategoria"},
        {"V_TA_ORIGEN", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_DESTINO", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_CATEGORIA", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_CPRA_VTA", "DESCRIPCION", Regla::Fijo, "IDCOND_CPRA_VTA"},
        {"V_TA_MotivoStock", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_Rubros", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_TipoArticulo", "DESCRIPCION", Regla::Fijo, "IDTIPO"},
        {"V_TA_Unidad", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_Tareas", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_Tecnicos", "NOMBRE", Regla::Vista, nullptr},
        {"V_TA_Deposito", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_MotivoCpra", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_MotivoVta", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_Bancos", "DESCRIPCION", Regla::Vista, nullptr},
        {"V_TA_Cajas", "DESCRIPCION", Regla::Fijo, "IDCajas"},
        {"P_TA_EstadoCivil", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_Parentesco", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_ESTADOPOSTULANTE", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_TITULOs", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_IDIOMAS", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_Areas", "Descripcion", Regla::PersonalConS, nullptr},
        {"P_TA_EstadoBusqueda", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_Grupos", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_MotivoEgreso", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_ObraSocial", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_ZONARESIDENCIA", "Descripcion", Regla::Personal, nullptr},
        {"P_MA_Empresas", "NombreEmpresa", Regla::Personal, nullptr},
        {"P_TA_FormasDePago", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_CentroMedico", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_Categorizacion", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_CONOCIMIENTOS", "Descripcion", Regla::Personal, nullptr},
        {"P_TA_NIVELESTUDIO", "Descripcion", Regla::Personal, nullptr},
        {"P_SINDICATOS", "Descripcion", Regla::Fijo, "IdSindicato"},
        {"P_TA_Funciones", "DESCRIPCION", Regla::SextoSinS, nullptr},
        {"TA_Rubros", "DESCRIPCION", Regla::Tabla, nullptr},
        {"TA_TipoArticulo", "DESCRIPCION", Regla::Fijo, "IDTIPO"},
        {"TA_MotivoStock", "DESCRIPCION", Regla::Tabla, nullptr},
        {"TA_Deposito", "DESCRIPCION", Regla::Tabla, nullptr},
        {"TA_Categoria", "DESCRIPCION", Regla::Tabla, nullptr},
        {"P_MA_Clientes", "RAZON_SOCIAL", Regla::Fijo, "IDCLIENTE"},
        {"TA_Cpte", "DESCRIPCION", Regla::Fijo, "CODIGO"},
        {"V_MA_MANTENIMIENTOS", "DESCRIPCION", Regla::Fijo, "CODIGO"},
        {"V_TA_VENDEDORES", "NOMBRE", Regla::Fijo, "idvendedor"},
        {"V_MA_ARTICULOS", "DESCRIPCION", Regla::Fijo, "IDARTICULO"},
        // The article view of the lookups searches like its sibling.
        {"VT_MA_ARTICULOS", "DESCRIPCION", Regla::Fijo, "IDARTICULO"},
        {"V_MV_COTIZAR", "COT_OBSERVACIONES", Regla::Fijo, "IDARTICULO"},
        {"MA_ARTICULOS", "DESCRIPCION", Regla::Fijo, "IDARTICULO"},
        {"MA_MODELOS", "NOMBRE", Regla::Fijo, "NOMBRE"},
        {"MA_CHOFERES", "APELLIDO", Regla::Fijo, "CODIGO"},
        {"MA_DESTINATARIOS", "NOMBRE", Regla::Fijo, "CODIGO"},
        {"MA_VEHICULOS", kDescripcionVehiculo, Regla::Fijo, "PATENTE"},
        {"MV_EJERCICIOS", "DESCRIPCION", Regla::Fijo, "PERIODO"},
        {"TA_USUARIOS", "NOMBRE", Regla::Fijo, "NOMBRE"},
    };
    return f;
}

// The derived names come from the caller's spelling in `nombre`, not from the row's. Five
// characters are cut for prefixes such as "V_TA_" or "P_MA_" and three for "TA_", so
// "P_MA_Empresas" gives "IDEmpresa" and "TA_Deposito" gives "IDDeposito".
QString codigoDe(const Fila& f, const QString& nombre) {
    switch (f.regla) {
    case Regla::Fijo:
        return QString::fromUtf8(f.codigo);
    case Regla::Vista:
        return idSinS(nombre.mid(5));
    case Regla::Personal:
        return idSinS(nombre.mid(5));
    case Regla::PersonalConS:
        return idSinS(nombre.mid(5), false);
    case Regla::SextoSinS:
        return idSinS(nombre.mid(5), false);
    case Regla::Tabla:
        return idSinS(nombre.mid(3));
    }
    return {};
}

bool nombreValido(const QString& n) {
    return DB_Dll::NombreValido(n);
}

} // namespace

// Tries the exact rows first, then the name families by prefix, then a few whole names. The exact
// rows have to win: MA_CHOFERES would otherwise fall into the MA_ family and get "Descripcion" in
// place of APELLIDO. Tabla is changed only where the name is an alias or needs another source;
// elsewhere it stays as the host set it. On false, the column fields keep their earlier values.
bool Catalogo::primeraPasada(const QString& nombre, const QString& cuenta, bool* esFecha) {
    if (esFecha) *esFecha = false;
    for (const Fila& f : filas()) {
        if (!igual(nombre, QString::fromUtf8(f.nombre))) continue;
        CampoDescripcion = QString::fromUtf8(f.descripcion);
        CampoCodigo = codigoDe(f, nombre);
        // The phone search has no table of its own: Tabla becomes a whole subselect that exposes
        // TELEFONO and CODIGO, the two columns this row names, so consultaBusqueda can treat it
        // like any table.
        if (f.efecto == Efecto::Telefono) Tabla = origenTelefonos(cuenta);
        return true;
    }
    // Upper case is needed because the family checks below compare these six characters exactly.
    const QString seis = nombre.left(6).toUpper();
    // The second test looks for "TA_" after a prefix of four characters, as in "FIS_TA_X". It does
    // not catch the "V_TA_" names, where "TA_" starts at the third character; those need a row
    // above or a branch of their own.
    if (igual(nombre.mid(0, 3), QStringLiteral("TA_")) || igual(nombre.mid(4, 3), QStringLiteral("TA_"))) {
        CampoDescripcion = QStringLiteral("DESCRIPCION");
        CampoCodigo = QStringLiteral("CODIGO");
        // The "FIS_" prefix is not part of the table's name in the query: "FIS_TA_X" is searched
        // in "TA_X". The next line looks at Tabla, so it also works on the name just shortened.
        if (empiezaCon(nombre, QStringLiteral("FIS_"))) Tabla = nombre.trimmed().mid(4);
        if (igual(Tabla, QStringLiteral("TA_COMPROBANTES_1"))) Tabla = QStringLiteral("TA_COMPROBANTES");
        return true;
    }
    if (empiezaCon(nombre, QStringLiteral("MA_"))) {
        static const QStringList razon = {QStringLiteral("MA_PRO"), QStringLiteral("MA_VEN"),
                                          QStringLiteral("MA_TRA"), QStringLiteral("MA_CON"),
                                          QStringLiteral("MA_AGE"), QStringLiteral("MA_CLI")};
        // Masters of the listed families hold a company name: "MA_CLIENTES" begins with "MA_CLI"
        // and gets Razon_Social, while "MA_CUENTAS" gets Descripcion. MA_CONTACTOS also passes
        // here, but segundaPasada then replaces both of its columns.
        CampoDescripcion =
            razon.contains(seis) ? QStringLiteral("Razon_Social") : QStringLiteral("Descripcion");
        CampoCodigo = QStringLiteral("Codigo");
        return true;
    }
    if (empiezaCon(nombre, QStringLiteral("[MA"))) {
        // Other bracketed masters: the usual description and code.
        const bool cajas = seis == QStringLiteral("[MA_CA");
        CampoDescripcion = cajas ? QStringLiteral("nombre") : QStringLiteral("Descripcion");
        CampoCodigo = QStringLiteral("Codigo");
        return true;
    }
    if (empiezaCon(nombre, QStringLiteral("MV_"))) {
        const bool proyectos = seis == QStringLiteral("MV_PRO");
        CampoDescripcion = proyectos ? QStringLiteral("ASUNTO") : QStringLiteral("DESCRIPCION");
        CampoCodigo = proyectos ? QStringLiteral("ID") : QStringLiteral("CODIGO");
        return true;
    }
    // SERIE and MPAGO are field names, not tables; both search the means of payment. Setting Tabla
    // here is what lets segundaPasada find its VT_MP_PAGOS branch and demand an optional code.
    if (igual(nombre, QStringLiteral("SERIE")) || igual(nombre, QStringLiteral("MPAGO"))) {
        CampoDescripcion = QStringLiteral("Descripcion");
        CampoCodigo = QStringLiteral("CodigoOpcional");
        Tabla = QStringLiteral("VT_MP_PAGOS");
        return true;
    }
    if (igual(nombre, QStringLiteral("TC"))) {
        CampoDescripcion = QStringLiteral("DESCRIPCION");
        CampoCodigo = QStringLiteral("CODIGO");
        Tabla = QStringLiteral("TA_COMPROBANTES");
        return true;
    }
    if (igual(nombre, QStringLiteral("V_TA_MOTIVOS"))) {
        CampoDescripcion = QStringLiteral("DESCRIPCION");
        CampoCodigo = QStringLiteral("CODIGO");
        return true;
    }
    // A date field has no table to search. The name counts as available, but no columns are set,
    // so the caller must look at esFecha before it builds a query.
    if (igual(nombre, QStringLiteral("FECHA"))) {
        if (esFecha) *esFecha = true;
        return true;
    }
    return false;
}

// Chooses the extra filter by Tabla, not by `nombre`, so that the rewrites of primeraPasada count.
// Filters start with "and" because consultaBusqueda appends them after its bracketed condition.
// Two of the names are not real tables and are exchanged for MA_CUENTAS; a second call on the same
// object would then take the plain MA_CUENTAS branch and lose the narrower filter. False means
// that no branch matched, with the filter left as it was.
bool Catalogo::segundaPasada(const QString& nombre, bool* pideVendedor) {
    if (pideVendedor) *pideVendedor = false;
    const QString t = Tabla.trimmed();
    // A pseudo table: the accounts that take postings (titulo = 0), are cash or bank, and have no
    // means of payment. The real table name has to go into Tabla, since that text becomes the FROM
    // clause.
    if (igual(t, QStringLiteral("MA_CUENTAS_CAJAYBANCO"))) {
        FiltroAdicional =
            QStringLiteral("and (MEDIODEPAGO='' or MEDIODEPAGO IS NULL) and titulo = 0 AND CAJAYBANCO = 1");
        Tabla = QStringLiteral("MA_CUENTAS");
        return true;
    }
    if (igual(t, QStringLiteral("MA_CUENTAS"))) {
        FiltroAdicional = QStringLiteral(" and Dada_De_Baja = 0 ");
        return true;
    }
    if (igual(t, QStringLiteral("VT_MP_PAGOS"))) {
        // The means box takes an account by its optional code alone: one without it could be
        // picked but never written, as the F5 list of means already knows.
        FiltroAdicional = QStringLiteral(" and LTRIM(RTRIM(ISNULL(CodigoOpcional, ''))) <> '' ");
        return true;
    }
    if (igual(t, QStringLiteral("MA_CUENTAS/SOLOIMPUTABLES"))) {
        FiltroAdicional = QStringLiteral(
            " and (TIPOVISTA IS NULL OR TIPOVISTA = '') AND (MEDIODEPAGO IS NULL OR MEDIODEPAGO = '' OR "
            "MEDIODEPAGO = "
            "'RI' OR MEDIODEPAGO = 'RG' OR MEDIODEPAGO = 'RB')  AND TITULO = 0 AND Dada_De_Baja = 0 ");
        Tabla = QStringLiteral("MA_CUENTAS");
        return true;
    }
    // The seller limit depends on the user, which this class does not know, so it only raises the
    // flag. The caller finds the seller and hands it to aplicaVendedor.
    if (igual(t, QStringLiteral("VT_PROVEEDORES")) || igual(t, QStringLiteral("VT_CLIENTES"))) {
        FiltroAdicional = QStringLiteral("and Dada_De_Baja = 0");
        if (pideVendedor) *pideVendedor = true;
        return true;
    }
    if (igual(t, QStringLiteral("V_MA_ARTICULOS")) || igual(t, QStringLiteral("VT_MA_ARTICULOS"))) {
        FiltroAdicional = QStringLiteral("and SUSPENDIDO = 0");
        return true;
    }
    if (igual(t, QStringLiteral("MA_CONTACTOS"))) {
        FiltroAdicional.clear();
        CampoDescripcion = QStringLiteral("Nombre_y_Apellido");
        CampoCodigo = QStringLiteral("IdContacto");
        return true;
    }
    // primeraPasada knows no row or family for this name and returns false for it, so the columns
    // are first set here.
    if (igual(t, QStringLiteral("V_TA_FAMILIAS"))) {
        FiltroAdicional.clear();
        CampoDescripcion = QStringLiteral("DESCRIPCION");
        CampoCodigo = QStringLiteral("IDFAMILIA");
        Tabla = nombre;
        return true;
    }
    return false;
}

// Replaces the whole filter instead of adding to it, so repeated calls do not pile up conditions.
// With an empty seller, only the rows not marked as withdrawn are asked for and no seller limit
// applies.
void Catalogo::aplicaVendedor(const QString& idVendedor) {
    FiltroAdicional = QStringLiteral("and Dada_De_Baja = 0");
    if (!idVendedor.isEmpty()) FiltroAdicional += QStringLiteral(" and IDVENDEDOR = ") + lit(idVendedor);
}

// Table and column names cannot be passed as quoted literals, so they are checked before they are
// joined into the query. Two texts that are not plain names are let through: the vehicle
// expression, compared whole, and the phone subselect, known by its opening words. That opening
// must stay identical to the start of what origenTelefonos returns, or phone searches would yield
// no query.
bool Catalogo::origenSeguro() const {
    if (!nombreValido(CampoCodigo)) return false;
    if (CampoDescripcion != QLatin1String(kDescripcionVehiculo) && !nombreValido(CampoDescripcion))
        return false;
    return nombreValido(Tabla) || Tabla.startsWith(QStringLiteral("(SELECT CODIGO, (TELEFONO"));
}

bool Catalogo::esArticulo() const {
    const QString t = Tabla.trimmed();
    return igual(t, QStringLiteral("V_MA_ARTICULOS")) || igual(t, QStringLiteral("VT_MA_ARTICULOS")) ||
           igual(t, QStringLiteral("MA_ARTICULOS"));
}

QString origenTelefonos(const QString& cuenta) {
    // A value counts as a phone when it has no letters and at least six digits. The digits are
    // counted as the length lost when they are all removed: "15-4321" has length 7, leaves "-" of
    // length 1, and 7 - 1 = 6 passes; "4-321" gives 4 and is left out.
    const QString f = QStringLiteral(
        "TELEFONO IS NOT NULL AND TELEFONO NOT LIKE '%[a-zA-Z]%' AND "
        "(LEN(TELEFONO) - "
        "LEN(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE("
        "TELEFONO,'0',''),'1',''),'2',''),'3',''),'4',''),'5',''),'6',''),'7',''),'8',''),'9',''))) >= 6");
    // Joins the customers' phones with those written on the vouchers of this one account. NULLIF
    // turns a blank name into NULL, which makes the joined " - " NULL as well, so ISNULL leaves
    // the bare number without a dangling dash. SQL Server requires the closing alias for a
    // subselect used as a table.
    return QStringLiteral(
               "(SELECT CODIGO, (TELEFONO + ISNULL(' - ' + NULLIF(LTRIM(RTRIM(RAZON_SOCIAL)), ''), '')) AS "
               "TELEFONO FROM VT_CLIENTES WHERE ") +
           f + QStringLiteral(" ") +
           QStringLiteral(
               "UNION SELECT DISTINCT IDCOMPROBANTE AS CODIGO, (TELEFONO + ISNULL(' - ' + "
               "NULLIF(LTRIM(RTRIM(NOMBRE)), ''), '')) AS TELEFONO FROM V_MV_CPTE WHERE CUENTA = ") +
           lit(cuenta.trimmed()) + QStringLiteral(" AND ") + f + QStringLiteral(") AS X");
}

// Returns empty text when there is nothing to run: no search text, no table, or names that
// origenSeguro turns down. The general and price list queries give the description first and the
// code second; the MA_MODELOS query gives a single column.
QString consultaBusqueda(const Catalogo& c, const QString& buscar, const QString& idLista) {
    if (buscar.isEmpty() || c.Tabla.isEmpty()) return {};
    QString b = buscar;
    // Blanks become wildcards, so the words must appear in the typed order but may have other text
    // between them: "juan perez" searches '%juan%perez%'.
    b.replace(QLatin1Char(' '), QLatin1Char('%'));
    const QString patron = lit(QStringLiteral("%") + b + QStringLiteral("%"));
    // A price list narrows article searches only: a host that set one still finds its other
    // fields' codes (banks, suppliers) and never an article in their place.
    if (!idLista.trimmed().isEmpty() && c.esArticulo()) {
        // Source and columns are fixed text here, so origenSeguro is not asked; only the filter
        // comes from the Catalogo. The inner join drops articles without a price in the list, and
        // the list's code is brought to width 4 by FmtLeerCodigo to compare with the stored one.
        return QStringLiteral(
                   "select top 100 DESCRIPCION, v_ma_articulos.IDarticulo from v_ma_articulos inner join "
                   "v_ma_precios on v_ma_articulos.idarticulo = v_ma_precios.idarticulo and idlista = ") +
               lit(FmtLeerCodigo(idLista, 4)) + QStringLiteral("   where (v_ma_articulos.idarticulo like ") +
               patron + QStringLiteral(" or Descripcion like ") + patron + QStringLiteral(")  ") +
               c.FiltroAdicional + QStringLiteral(" order by DESCRIPCION ");
    }
    // The name serves as both code and description here, and the same model name may be on several
    // rows; GROUP BY leaves one line for each name.
    if (igual(c.Tabla, QStringLiteral("MA_MODELOS")))
        return QStringLiteral("select top 100 NOMBRE from MA_MODELOS where NOMBRE like ") + patron +
               QStringLiteral("  GROUP BY NOMBRE ");
    if (!c.origenSeguro()) return {};
    const QString& d = c.CampoDescripcion;
    const QString& k = c.CampoCodigo;
    return QStringLiteral("select top 100 ") + d + QLatin1Char(',') + k + QStringLiteral(" from ") + c.Tabla +
           QStringLiteral(" where (") + d + QStringLiteral(" like ") + patron + QStringLiteral(" or ") + k +
           QStringLiteral(" like ") + patron + QStringLiteral(" )  ") + c.FiltroAdicional +
           QStringLiteral(" order by ") + d;
}

QString consultaVendedor(const QString& usuario) {
    return QStringLiteral("SELECT * FROM ta_USUARIOS where LTRIM(RTRIM(NOMBRE)) = ") + lit(usuario.trimmed());
}

// Numeric codes are aligned to the right, other codes are only trimmed and ignore `largo`. A
// `largo` of zero or less means the code's own length, counted before trimming.
QString FmtLeerCodigo(const QString& codigo, int largo) {
    const int ancho = largo > 0 ? largo : int(codigo.size());
    if (platform::IsNumeric(codigo)) return gFunciones().AjustaDerecha(codigo.trimmed(), ancho);
    return codigo.trimmed();
}

// The tables that admit a quick add, each with the permission code it asks for and the width of
// its new codes. No value means that the table has no quick add at all, which is different from a
// user who lacks the permission.
std::optional<PermisoAlta> permisoAlta(const QString& tabla) {
    static const QStringList generales = {
        QStringLiteral("TA_ESTADOS"),         QStringLiteral("TA_CCOSTO"),
        QStringLiteral("TA_CLASIFICACIONES"), QStringLiteral("TA_TIPOVEHICULO"),
        QStringLiteral("TA_MARCAVEHICULO"),   QStringLiteral("TA_PAISES"),
        QStringLiteral("TA_TIPICOS"),         QStringLiteral("TA_TIPODOCUMENTO"),
        QStringLiteral("V_TA_Bancos"),        QStringLiteral("V_Ta_Cajas"),
        QStringLiteral("V_TA_Categoria"),     QStringLiteral("V_TA_Cpra_Vta"),
        QStringLiteral("V_TA_DEPOSITO"),      QStringLiteral("V_TA_DESTINO"),
        QStringLiteral("V_TA_MotivoCpra"),    QStringLiteral("V_TA_MotivoStock"),
        QStringLiteral("V_TA_MotivoVta"),     QStringLiteral("V_TA_Origen"),
        QStringLiteral("V_TA_Rubros"),        QStringLiteral("V_TA_STATUS"),
        QStringLiteral("V_TA_Tecnicos"),      QStringLiteral("V_TA_TIPOACEITES"),
        QStringLiteral("V_TA_TipoArticulo"),  QStringLiteral("V_TA_Unidad"),
        QStringLiteral("V_TA_UnidadNegocio")};
    const QString t = tabla.trimmed();
    if (generales.contains(t, Qt::CaseInsensitive)) return PermisoAlta{QStringLiteral("D010301"), 4};
    if (igual(t, QStringLiteral("V_MA_MANTENIMIENTOS"))) return PermisoAlta{QStringLiteral("D010180"), 25};
    if (igual(t, QStringLiteral("V_TA_VENDEDORES"))) return PermisoAlta{QStringLiteral("D010160"), 4};
    return std::nullopt;
}

QString consultaTarea(const QString& tarea, const QString& usuario) {
    return QStringLiteral("SELECT tarea FROM ta_tareas where tarea = ") + lit(tarea) +
           QStringLiteral(" and usuario = ") + lit(usuario);
}

// Compares the whole description, trimmed on both sides, not a part of it: "Caja" does not collide
// with "Caja chica".
QString consultaDuplicado(const Catalogo& c, const QString& descripcion) {
    return QStringLiteral("SELECT ") + c.CampoDescripcion + QStringLiteral(" FROM ") + c.Tabla +
           QStringLiteral(" where ltrim(rtrim(") + c.CampoDescripcion + QStringLiteral(")) = ") +
           lit(descripcion.trimmed()) + QStringLiteral(" ");
}

// FiltroAdicional is left out so that the codes of rows hidden from the search still count when
// siguienteCodigo looks for the highest.
QString consultaCodigos(const Catalogo& c) {
    return QStringLiteral("SELECT ") + c.CampoCodigo + QStringLiteral(" FROM ") + c.Tabla;
}

// The highest number among all the codes, whatever their first character: a maximum taken only
// over codes that start with a blank or "9" stays at 999 once "1000" exists and would hand the
// same code out again.
QString siguienteCodigo(const QStringList& codigos, int ancho) {
    // Eighteen digits always fit in a qulonglong, with room for the + 1. Longer numbers, blanks
    // and codes with letters do not take part.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,18}$"));
    qulonglong maximo = 0;
    for (const QString& c : codigos) {
        const QString t = c.trimmed();
        if (digitos.match(t).hasMatch()) maximo = std::max(maximo, t.toULongLong());
    }
    // With codes "  12", "   9" and "A5" and width 4 the result is "  13"; with no numeric code it
    // is "   1". The padding only fills: after 9999 the next code is "10000", one character wider
    // than asked.
    return QString::number(maximo + 1).rightJustified(ancho, QLatin1Char(' '));
}

QString descripcionAlmacenada(const QString& texto) {
    const ExtFunciones& f = gFunciones();
    // The width of 50 is applied before the commas are taken out, so commas count towards it.
    return f.QuitaCaracteres(f.AjustaIzquierda(texto.trimmed(), 50), QStringLiteral(","));
}

// Most tables take just code and description; two need more columns. `codigo` goes in untrimmed
// because its left padding is part of the stored code. `cuenta` is used only for the maintenance
// table and `hoy` only for the purchase and sale conditions. The date is written year first with
// style 120, so the server reads it the same under any language setting.
QString insertAlta(const Catalogo& c, const QString& codigo, const QString& descripcion,
                   const QString& cuenta, const QDate& hoy) {
    const QString inicio = QStringLiteral("INSERT INTO ") + c.Tabla + QLatin1Char('(') + c.CampoCodigo +
                           QLatin1Char(',') + c.CampoDescripcion;
    if (igual(c.Tabla, QStringLiteral("V_TA_Cpra_Vta")))
        return inicio +
               QStringLiteral(",CantidadDias,HabilitadoPara,DtoMaximo,FechaHora_Grabacion) VALUES (") +
               lit(codigo) + QLatin1Char(',') + lit(descripcion) +
               QStringLiteral(",1,'VC',100,CONVERT(DATETIME, '") +
               hoy.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00', 120))");
    if (igual(c.Tabla, QStringLiteral("V_MA_MANTENIMIENTOS")))
        return inicio + QStringLiteral(", CUENTA) VALUES (") + lit(codigo) + QLatin1Char(',') +
               lit(descripcion) + QLatin1Char(',') + lit(cuenta.trimmed()) + QLatin1Char(')');
    return inicio + QStringLiteral(") VALUES (") + lit(codigo) + QLatin1Char(',') + lit(descripcion) +
           QLatin1Char(')');
}

// The two tables whose new entries also get template rows. Ask this first: the template functions
// below treat each table other than V_TA_MotivoVta as the purchases one.
bool esMotivo(const QString& tabla) {
    return igual(tabla.trimmed(), QStringLiteral("V_TA_MotivoCpra")) ||
           igual(tabla.trimmed(), QStringLiteral("V_TA_MotivoVta"));
}

// The row with the lowest motive id serves as the model whose values a new motive copies.
QString consultaPlantilla(const QString& tabla) {
    return igual(tabla.trimmed(), QStringLiteral("V_TA_MotivoVta"))
               ? QStringLiteral("SELECT top 1 * FROM V_TA_Input_Ventas order by idMotivoVta asc")
               : QStringLiteral("SELECT top 1 * FROM V_TA_Input_compras order by idMotivoCpra asc");
}

// The columns to copy from the model row. Their order is a contract: insertsPlantilla pairs them
// with its values by position, so the caller must read the values in this same order. Sales have
// 29 columns and purchases 30.
QStringList columnasPlantilla(const QString& tabla) {
    QStringList comunes = {
        QStringLiteral("Repuestos"),     QStringLiteral("Servicios"),     QStringLiteral("Otros"),
        QStringLiteral("V_DFI_CTAVTA"),  QStringLiteral("V_DFI_IMPINT"),  QStringLiteral("V_DFI_PERCIB"),
        QStringLiteral("V_DFI_PERCIVA"), QStringLiteral("V_DFI_PERCGAN"), QStringLiteral("V_DFI_DESCUENTO"),
        QStringLiteral("C_CFI_CTACPRA"), QStringLiteral("C_CFI_IMPINT"),  QStringLiteral("C_CFI_PERCIB"),
        QStringLiteral("C_CFI_PERCIVA"), QStringLiteral("C_CFI_PERCGAN"), QStringLiteral("C_CFI_DESCUENTO"),
        QStringLiteral("PG_DESCUENTO"),  QStringLiteral("PG_RETGAN"),     QStringLiteral("PG_RETIB"),
        QStringLiteral("PG_RETIVA"),     QStringLiteral("PG_ANTICIPOS"),  QStringLiteral("CB_DESCUENTO"),
        QStringLiteral("CB_RETGAN"),     QStringLiteral("CB_RETIB"),      QStringLiteral("CB_RETIVA"),
        QStringLiteral("CB_ANTICIPOS")};
    if (igual(tabla.trimmed(), QStringLiteral("V_TA_MotivoVta")))
        comunes << QStringLiteral("DFI_IVARI") << QStringLiteral("DFI_IVARNI")
                << QStringLiteral("COSTO_MERCADERIA") << QStringLiteral("V_DFI_IMPITC");
    else
        comunes << QStringLiteral("CFI_IVARI") << QStringLiteral("CFI_IVARNI")
                << QStringLiteral("C_CFI_IMPITC") << QStringLiteral("CFI_IVARI1")
                << QStringLiteral("CFI_IVARI2");
    return comunes;
}

// Builds eight inserts, one for each CondIva from "   1" to "   8", which differ in that value
// alone. `valores` must hold exactly one entry for each column of columnasPlantilla; with one too
// many or too few the column and value lists differ in length and the server rejects the insert.
QStringList insertsPlantilla(const QString& tabla, const QString& codigo, const QStringList& valores) {
    const bool ventas = igual(tabla.trimmed(), QStringLiteral("V_TA_MotivoVta"));
    QStringList columnas = columnasPlantilla(tabla);
    columnas.prepend(QStringLiteral("CondIva"));
    // Prepended last, so the motive id ends up before CondIva, matching the order in which `v`
    // starts below.
    columnas.prepend(ventas ? QStringLiteral("IdMotivoVta") : QStringLiteral("IdMotivoCpra"));
    QStringList nombres;
    for (const QString& c : columnas)
        nombres << QLatin1Char('[') + c + QLatin1Char(']');
    QStringList salida;
    for (int cond = 1; cond <= 8; ++cond) {
        QStringList v = {lit(codigo), lit(QString::number(cond).rightJustified(4, QLatin1Char(' ')))};
        for (const QString& x : valores)
            v << lit(x);
        const QString lista = nombres.join(QLatin1Char(','));
        if (ventas)
            salida << QStringLiteral("INSERT INTO [dbo].[V_TA_Input_Ventas](") + lista +
                          QStringLiteral(") Values  (") + v.join(QLatin1Char(',')) + QLatin1Char(')');
        else
            salida << QStringLiteral("INSERT INTO V_TA_Input_Compras (") + lista +
                          QStringLiteral(") vALUES           (") + v.join(QLatin1Char(',')) +
                          QStringLiteral("  )");
    }
    return salida;
}

QString nombreTablaPregunta(const QString& tabla) {
    QString t = tabla;
    // The longer prefixes have to go first: removing "ta_" before "v_ta_" would leave "V_Rubros"
    // from "V_TA_Rubros" instead of "Rubros". The text is removed wherever it appears, not only at
    // the start.
    for (const char* p : {"v_ta_", "v_ma_", "ta_", "ma_"})
        t.remove(QLatin1String(p), Qt::CaseInsensitive);
    return t;
}

QString NombreMes(int mes) {
    static const char* const nombres[] = {"Enero",      "Febrero", "Marzo",     "Abril",
                                          "Mayo",       "Junio",   "Julio",     "Agosto",
                                          "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(nombres[mes - 1]) : QString();
}

// The inverse of NombreMes, ignoring case and outer blanks; 0 stands for a text that is no month,
// which the functions below answer with their own empty result.
int Nromes(const QString& nombre) {
    for (int m = 1; m <= 12; ++m)
        if (igual(nombre.trimmed(), NombreMes(m))) return m;
    return 0;
}

// QDate accounts for leap years: February gives 29 in 2024 and 28 in 2023. A month outside 1 to 12
// makes the date invalid and gives 0.
int CantidadDeDiasDelmes(int mes, int anio) {
    const QDate d(anio, mes, 1);
    return d.isValid() ? d.daysInMonth() : 0;
}

// The number of empty cells before day 1 in the month grid, so a month that starts in the first
// column gives 0. An invalid month also gives 0.
int desplazamientoMes(int mes, int anio) {
    const QDate d(anio, mes, 1);
    return d.isValid() ? platform::Weekday(d) - 1 : 0;
}

// Uses Qt's own day numbering, so it does not depend on which weekday the grid starts with. A day
// the month lacks, such as 31 February, is no weekend.
bool esFinDeSemana(int dia, int mes, int anio) {
    const QDate d(anio, mes, dia);
    return d.isValid() && (d.dayOfWeek() == Qt::Saturday || d.dayOfWeek() == Qt::Sunday);
}

QString textoFecha(int dia, int mes, const QString& anio) {
    // The month goes without a leading zero (05/3/2024); dates are read day first either way.
    return QStringLiteral("%1/%2/%3").arg(dia, 2, 10, QLatin1Char('0')).arg(mes).arg(anio.trimmed());
}

QString fechaEnMascara(const QString& texto) {
    // Only a whole date: a year of two digits may be one still being typed into the frame.
    const QString t = texto.trimmed();
    const std::optional<QDate> fecha = platform::FechaTecleada(t);
    // Everything after the second slash must be four characters long. "5/3/24" comes back
    // untouched, as does a date without slashes; "05/3/2024", the form textoFecha writes, becomes
    // "05/03/2024" once it is read as a date. The untouched text is the original, with its outer
    // blanks.
    if (!fecha || t.section(u'/', 2).size() != 4) return texto;
    return fecha->toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace codesearch
