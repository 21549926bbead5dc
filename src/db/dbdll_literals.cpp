// Literals of values and the handling of object names.
#include "db/dbdll.h"

#include "platform/numbers.h"

#include <QRegularExpression>

namespace {
bool enLista(int n, std::initializer_list<int> lista) {
    for (int x : lista)
        if (x == n) return true;
    return false;
}
} // namespace

QVariant DB_Dll::SQLValue2(const QVariant& valor, const QString& Tipo) const {
    return SQLValue(valor, Tipo);
}

// The type mark picks the form: "@" gives a plain number, "'" a quoted literal, and other marks
// the bare text. The "@" case comes before the test for null, so a null number is written as 0,
// while a null under another mark becomes NULL.
QVariant DB_Dll::SQLValue(const QVariant& valor, const QString& Tipo) const {
    const bool nulo = !valor.isValid() || valor.isNull();
    if (Tipo == QLatin1String("@")) {
        const QString texto = nulo ? QStringLiteral("0") : platform::CStr(valor);
        const platform::Currency numero = const_cast<DB_Dll*>(this)->funciones().TextoANumero(texto);
        // The number's plain text with "." as decimal point, as the old conversion gave it.
        QString salida = numero.toSqlString();
        // Zeros are cut only behind a decimal point, so "100" keeps its zeros. "12.5000" becomes
        // "12.5", and "3.0000" first becomes "3." and then loses the point too.
        if (salida.contains(QLatin1Char('.'))) {
            while (salida.endsWith(QLatin1Char('0')))
                salida.chop(1);
            if (salida.endsWith(QLatin1Char('.'))) salida.chop(1);
        }
        return salida;
    }
    if (nulo) return QStringLiteral("NULL");
    const QString texto = platform::CStr(valor);
    if (Tipo == QLatin1String("'")) return db::sqlLiteral(texto);
    return texto;
}

bool DB_Dll::adodate(int Qtype) const {
    return enLista(Qtype, {7, 64, 133, 134, 135, 137});
}

bool DB_Dll::ADOText(int Qtype) const {
    return enLista(Qtype, {8, 129, 130, 200, 201, 202, 203});
}

// The two tests are joined before the choice is made, so a date code or a text code gives the
// quote. A code in neither list gives an empty string, and the value is then written without
// quotes.
QString DB_Dll::ADOComilla(int Qtype) const {
    return adodate(Qtype) || ADOText(Qtype) ? QStringLiteral("'") : QString();
}

bool DB_Dll::ADONumeric(int Qtype) const {
    // Codes 6 and 11 are left out because ADOCurrency and ADOBoolean answer for them; a caller
    // that wants every number must ask those as well.
    return enLista(Qtype, {2, 3, 4, 5, 14, 16, 17, 18, 19, 20, 21, 131});
}

bool DB_Dll::ADOCurrency(int Qtype) const {
    return Qtype == 6;
}

bool DB_Dll::ADOBoolean(int Qtype) const {
    return Qtype == 11;
}

void DB_Dll::QConsulta(const QString&, const QString&, const QString&, const QString&, const QString&,
                       const QString&) {}

void DB_Dll::QGridConsulta(const QString&, const QString&, const QString&, const QString&, const QString&) {}

QString DB_Dll::AddBrackets(const QString& rObjName) const {
    if (!rObjName.startsWith(QLatin1Char('[')) && rObjName.contains(QLatin1Char(' ')))
        return QLatin1Char('[') + rObjName + QLatin1Char(']');
    return rObjName;
}

QString DB_Dll::StripBrackets(const QString& rsObjName) const {
    if (rsObjName.startsWith(QLatin1Char('['))) return rsObjName.mid(1, rsObjName.size() - 2);
    return rsObjName;
}

// Changes the caller's string as well as returning it. The cut is at the first point only: "dbo.T"
// becomes "T", but "db.dbo.T" becomes "dbo.T".
QString DB_Dll::StripOwner(QString& rsTblName) const {
    const qsizetype punto = rsTblName.indexOf(QLatin1Char('.'));
    if (punto >= 0) rsTblName = rsTblName.mid(punto + 1);
    return rsTblName;
}

// For one point, rnPart picks the side: "dbo.T" gives "dbo" with 0 and "T" with any other value. A
// name without a point comes back whole. With two points or more rnPart is not used, and
// StripOwner shortens the caller's own string.
QString DB_Dll::stSTF(QString& rsName, int rnPart) {
    const qsizetype punto = rsName.indexOf(QLatin1Char('.'));
    if (punto < 0) return rsName;
    if (rsName.indexOf(QLatin1Char('.'), punto + 1) >= 0) return StripOwner(rsName);
    return rnPart != 0 ? rsName.mid(punto + 1) : rsName.left(punto);
}

// The character just before the arrow is dropped too, as it is taken for a blank: in "T1 -> X" the
// arrow is at 3 and left(2) gives "T1". An arrow at 0 must raise, since left(-1) would return the
// whole text.
QString DB_Dll::StripConnect(const QString& rsTblName) const {
    const qsizetype flecha = rsTblName.indexOf(QLatin1String("->"));
    if (flecha < 0) return rsTblName;
    if (flecha == 0)
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("Llamada a procedimiento o argumento no válido"));
    return rsTblName.left(flecha - 1);
}

QString DB_Dll::StripFileName(const QString& rsFileName) const {
    const qsizetype barra = rsFileName.lastIndexOf(QLatin1Char('\\'));
    return barra < 0 ? QString() : rsFileName.left(barra);
}

// The split on points comes before the pattern, so a point inside brackets is refused: "[a.b]" is
// tested as "[a" and "b]". Blanks are accepted only inside brackets.
bool DB_Dll::NombreValido(const QString& nombre) {
    // table, owner.table, db.owner.table, [name with blanks], #temp; nothing that ends a name.
    static const QRegularExpression parte(
        QStringLiteral(R"(^(\[[^\[\]';]+\]|[A-Za-z_#@][A-Za-z0-9_#@$]*)$)"));
    const QString recortado = nombre.trimmed();
    if (recortado.isEmpty() || recortado.size() > 400) return false;
    const QStringList partes = recortado.split(QLatin1Char('.'));
    if (partes.size() > 4) return false;
    // An empty part passes only between two others: "db..T" is accepted, ".T" and "T." are not.
    for (qsizetype i = 0; i < partes.size(); ++i) {
        // "db..table" leaves the owner empty.
        if (partes[i].isEmpty() && i > 0 && i < partes.size() - 1) continue;
        if (!parte.match(partes[i]).hasMatch()) return false;
    }
    return true;
}

// Gives the name back unchanged, outer blanks included, so that a query can be built around the
// call. A refused name raises before any text reaches the engine.
QString DB_Dll::NombreSeguro(const QString& nombre) {
    if (!NombreValido(nombre))
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("El nombre \"%1\" no es un nombre válido de tabla o columna.")
                                    .arg(nombre.left(60)),
                                QStringLiteral("DB_Dll"));
    return nombre;
}
