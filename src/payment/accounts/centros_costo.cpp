/*
 * Finds the entry lines booked to cost-centre accounts and writes the MV_ASIENTOSCCOSTO rows that
 * distribute them, working on statement text throughout. Lines enter LineasCCosto from INSERT
 * statements (HayCuentasCC), from a text separated by bars (HayCuentasCC2) or from stored rows
 * (LeeCCosto); each of these empties the list first. SCriptCCosto then asks the confirmation model
 * for each line's statements, while SCriptCCosto2 writes those of lines that already carry a
 * centre. Rows made before the entry number is known hold placeholders, which
 * ActualizaHayCuentasCC2 fills in later from its argument and gSecuenciaCCosto.
 */
#include "payment/accounts/centros_costo.h"

#include "core/config_preload.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "db/tsql/datetext.h"
#include "ext/ext_funciones.h"
#include "payment/accounts/confirma_ccosto.h"
#include "platform/errors.h"

#include <QHash>
#include <QRegularExpression>
#include <optional>

int gSecuenciaCCosto = 0;

namespace ccosto {

namespace {

// Lets "[Debe-Haber]" and "Debe-Haber" compare as the same name; spaces are dropped both outside
// and inside the brackets.
QString sinCorchetes(QString nombre) {
    nombre = nombre.trimmed();
    if (nombre.startsWith(u'[') && nombre.endsWith(u']')) nombre = nombre.mid(1, nombre.size() - 2).trimmed();
    return nombre;
}

// Splits at commas outside apostrophes.
QStringList partes(const QString& texto) {
    QStringList salida;
    QString actual;
    bool comillas = false;
    for (const QChar c : texto) {
        // A doubled apostrophe inside a text flips the flag twice and so leaves it as it was:
        // 'O''Hara, J',5 gives two parts.
        if (c == u'\'') comillas = !comillas;
        if (c == u',' && !comillas) {
            salida << actual.trimmed();
            actual.clear();
        } else {
            actual += c;
        }
    }
    // The last part has no comma after it, so it is added here; an empty text therefore gives one
    // empty part.
    salida << actual.trimmed();
    return salida;
}

// Being noreturn, it lets callers use the value they checked, or end without a return, right after
// calling it.
[[noreturn]] void errorTipos(const QString& origen) {
    throw platform::VbError(13, QStringLiteral("No coinciden los tipos"), origen);
}

} // namespace

// A column that is present but has no value at its position gives an empty text, not nullopt, so
// callers can tell it from a missing column.
std::optional<QString> SentenciaInsert::literal(const QString& columna) const {
    const QString buscada = sinCorchetes(columna);
    for (int i = 0; i < columnas.size(); ++i)
        if (sinCorchetes(columnas[i]).compare(buscada, Qt::CaseInsensitive) == 0)
            return i < valores.size() ? valores[i] : QString();
    return std::nullopt;
}

QString SentenciaInsert::valor(const QString& columna) const {
    const QString v = literal(columna).value_or(QString()).trimmed();
    // The length test keeps a lone apostrophe from counting as both quotes. Spaces inside the
    // quotes survive, which matters for padded codes: '   1' gives three spaces and the 1.
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\''))
        return v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return v;
}

bool SentenciaInsert::primeroTexto() const {
    return !valores.isEmpty() && valores.first().startsWith(u'\'');
}

// The column group stops at the first closing parenthesis followed by VALUES, while the value
// group runs to the last one in the text, so parentheses inside values stay in it. Line breaks may
// occur anywhere between the words. The table name may hold no space, even in brackets.
std::optional<SentenciaInsert> LeeSentenciaInsert(const QString& sentencia) {
    static const QRegularExpression forma(
        QStringLiteral(R"(^\s*INSERT\s+INTO\s+([^\s(]+)\s*\((.*?)\)\s*VALUES\s*\((.*)\)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = forma.match(sentencia);
    if (!m.hasMatch()) return std::nullopt;
    SentenciaInsert s;
    s.tabla = sinCorchetes(m.captured(1));
    for (const QString& c : m.captured(2).split(u','))
        s.columnas << c.trimmed();
    s.valores = partes(m.captured(3));
    return s;
}

platform::Currency NumeroSql(const QString& literal) {
    const QString t = literal.trimmed();
    // SentenciaInsert::valor gives "" for a missing column, so a statement without an amount
    // counts as 0.
    if (t.isEmpty()) return {};
    const auto n = platform::Currency::parseInvariant(t);
    if (!n) errorTipos(QStringLiteral("ClsCCosto"));
    return *n;
}

// Works by cutting items off the front of its own copy of the list. With "A,B,C", B gives 2, and
// both C and an unknown Z give 3. A closing separator adds no item: "A,B," gives 2 for Z. An empty
// separator makes the whole list one item.
int PosicionEnLista(QString lista, const QString& nombre, const QString& separador) {
    lista = lista.trimmed();
    int n = 0;
    while (true) {
        const int p = separador.isEmpty() ? -1 : int(lista.indexOf(separador, 0, Qt::CaseInsensitive));
        if (p >= 0) {
            ++n;
            const QString item = lista.left(p).trimmed();
            const QString resto = lista.mid(p + separador.size()).trimmed();
            if (item.compare(nombre, Qt::CaseInsensitive) == 0) return n;
            lista = resto;
            if (lista.isEmpty()) return n;
        } else {
            return lista.isEmpty() ? n : n + 1;
        }
    }
}

// These values go into the statement without quotes, so this check is what keeps other text out of
// it. Up to 18 digits are taken, which still fit a 64-bit integer; an empty text raises the error
// too. The result comes back trimmed.
QString NumeroSeguro(const QString& valor) {
    static const QRegularExpression entero(QStringLiteral(R"(^-?\d{1,18}$)"));
    const QString t = valor.trimmed();
    if (t == kPlaceholderAsiento || t == kPlaceholderSecuencia || entero.match(t).hasMatch()) return t;
    errorTipos(QStringLiteral("SCriptCCosto"));
}

int MesOperativo(const QString& fecha) {
    // Day first settles the ambiguous case: 04/03 is in month 3, not 4.
    const auto d = db::tsql::parseDateText(fecha.trimmed(), db::tsql::DateOrder::Dmy);
    if (!d) errorTipos(QStringLiteral("SCriptCCosto"));
    return d->date().month();
}

// The values are joined by position, so their order must stay that of the column list below,
// twelve of each. MES_OPERATIVO is not given by the caller but taken from the date, so a row with
// an unreadable date raises error 13 instead of being written.
QString SentenciaCCosto(const FilaSentencia& f) {
    const DB_Dll& base = gDB();
    const QString numero = QStringLiteral("@");
    QStringList v;
    v << db::sqlLiteral(f.periodo) << NumeroSeguro(f.numeroAsiento) << db::sqlLiteral(f.debeHaber)
      << db::sqlLiteral(f.tipoReg) << db::sqlLiteral(f.moneda) << db::sqlLiteral(f.fecha)
      << QString::number(MesOperativo(f.fecha)) << db::sqlLiteral(f.cuenta) << NumeroSeguro(f.secuencia)
      << db::sqlLiteral(f.ccosto.trimmed()) << base.SQLValue(f.porcentaje, numero).toString()
      << base.SQLValue(f.importe, numero).toString();
    return QStringLiteral(
               "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO],[DEBE-HABER],Tipo_Reg,Moneda,"
               "Fecha,MES_OPERATIVO,CUENTA,SECUENCIA,CCosto,Porcentaje,Importe) VALUES (") +
           v.join(u',') + u')';
}

} // namespace ccosto

// The account's own rows are looked for first, and MA_CUENTAS is asked only when there are none. A
// CC_DIST holding just spaces counts as no distribution. sinTop picks the lookup function and its
// last argument; the tables and the condition are the same either way.
bool EsCuentaCCosto(const QString& cuenta, bool sinTop) {
    DB_Dll& base = gDB();
    const QString condicion = QStringLiteral("CODIGO=") + db::sqlLiteral(cuenta) +
                              QStringLiteral(" AND CC_DIST IS NOT NULL AND LTRIM(RTRIM(CC_DIST)) <> ''");
    if (sinTop)
        return base.ExisteEnTablaST(QStringLiteral("MA_CUENTASCCOSTO"), cuenta, QStringLiteral("CODIGO"),
                                    nullptr, 8, {}, false) ||
               base.ExisteEnTablaST(QStringLiteral("MA_CUENTAS"), cuenta, QStringLiteral("CODIGO"), nullptr,
                                    8, condicion, false);
    return base.ExisteEnTabla(QStringLiteral("MA_CUENTASCCOSTO"), cuenta, QStringLiteral("CODIGO"), nullptr,
                              8, {}, true) ||
           base.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), cuenta, QStringLiteral("CODIGO"), nullptr, 8,
                              condicion, true);
}

bool ClsCCosto::HayCuentasCC(const QStringList& ListaDeSentencias) {
    // The list is emptied before anything is read, so a second call never adds to the lines of the
    // first.
    vaciaLista();
    // An entry's lines repeat their accounts: each is looked up once.
    QHash<QString, bool> conCentros;
    for (const QString& texto : ListaDeSentencias) {
        // A plain text search spares the pattern match for statements that cannot concern entries.
        if (!texto.contains(QLatin1String("MV_ASIENTOS"), Qt::CaseInsensitive)) continue;
        const auto s = ccosto::LeeSentenciaInsert(texto);
        // Only the entry lines themselves: a cost-centre row is no line to distribute again.
        if (!s || s->tabla.compare(QStringLiteral("MV_ASIENTOS"), Qt::CaseInsensitive) != 0) continue;
        if (!s->literal(QStringLiteral("CUENTA")) || !s->primeroTexto()) continue;
        const QString cuenta = s->valor(QStringLiteral("CUENTA")).remove(u'\'').trimmed();
        // The amount is read before the account is looked up, so one that is no number raises
        // error 13 even on an account without cost centres.
        const platform::Currency importe = ccosto::NumeroSql(s->valor(QStringLiteral("IMPORTE")));
        auto es = conCentros.constFind(cuenta);
        if (es == conCentros.constEnd()) es = conCentros.insert(cuenta, EsCuentaCCosto(cuenta, false));
        if (!*es) continue;
        LineaCCosto l;
        auto v = [&](const char* columna) {
            return s->valor(QString::fromLatin1(columna)).remove(u'\'').trimmed();
        };
        l.Cuenta = cuenta;
        l.Importe = importe;
        l.DebeHaber = v("[Debe-Haber]");
        l.Fecha = v("Fecha");
        // Moneda and Tipo_Reg are not trimmed as the other fields are, because their codes may be
        // padded with leading spaces that belong to the value.
        l.Moneda = s->valor(QStringLiteral("Moneda")).remove(u'\'');
        l.NumeroAsiento = v("[NUMERO ASIENTO]");
        l.Periodo = v("Periodo");
        l.TipoReg = s->valor(QStringLiteral("Tipo_Reg")).remove(u'\'');
        l.TC = v("TC");
        l.Sucursal = v("Sucursal");
        l.Numero = v("Numero");
        l.Letra = v("Letra");
        l.Secuencia = v("Secuencia");
        LineasCCosto.push_back(l);
    }
    return cantidadLineas() > 0;
}

// Goes through the lines in order and joins their statements, each preceded by a line break. One
// cancelled window ends the whole run: the statements gathered so far are replaced by "CANCELADO",
// so a distribution is never returned in part. With no line to distribute the result is empty.
QString ClsCCosto::SCriptCCosto(bool NumerarSecuencia, const QString& CCostoActual) {
    gSecuenciaCCosto = NumerarSecuencia ? 0 : -1;
    QString resultado;
    const int n = cantidadLineas();
    std::optional<QStringList> tablasDist; // the same for every line: read once, when needed
    for (int i = 1; i <= n; ++i) {
        const LineaCCosto& l = LineasCCosto[size_t(i)];
        // The distribution is read without a window first: an order has many entry lines and
        // most ask nothing, so the (styled) window is built only for one the clerk must confirm.
        ccosto::ConfirmaCCosto leida;
        if (!tablasDist) tablasDist = ccosto::ConfirmaCCosto::LeeTablasDist();
        leida.Cargar(*tablasDist);
        leida.CargarCcostos(l.Cuenta, l.Importe, QString(), CCostoActual);
        // A line for which no centres were loaded adds no statement and opens no window.
        if (!leida.gHayCCostos) continue;
        ccosto::ConfirmaCCosto* m = &leida;
        std::unique_ptr<ccosto::VentanaCCosto> ventana;
        if (leida.Pideconfirmacion()) {
            ventana = ccosto::crearVentanaCCosto();
            // The loaded model moves into the window, so m must point at the window's copy from
            // here on. The window is declared outside this block to keep that model alive until
            // its statements are read below.
            ventana->modelo() = std::move(leida);
            m = &ventana->modelo();
            ventana->setTitulo(l.TC + u' ' + l.Sucursal + u'-' + l.Numero + u' ' + l.Letra);
            ventana->mostrarModal();
        } else {
            // No window means nobody could cancel, so the flag is set before it is tested.
            m->gCancelar = false;
        }
        if (m->gCancelar) {
            resultado = QStringLiteral("CANCELADO");
            break;
        }
        resultado += QStringLiteral("\r\n") + m->SCriptCCosto(l.Periodo, l.NumeroAsiento, l.DebeHaber,
                                                              l.TipoReg, l.Moneda, l.Fecha, l.Secuencia);
    }
    // The counter goes back to 0 after a cancelled run as well as a finished one.
    gSecuenciaCCosto = 0;
    return resultado;
}

// The sequence is an argument, and l.Secuencia is not used, because the callers number
// differently: SCriptCCosto2 passes the line's position and LeeCCosto the placeholder.
QString ClsCCosto::sentenciaLinea(const LineaCCosto& l, const QString& secuencia) const {
    ccosto::FilaSentencia f;
    f.periodo = l.Periodo;
    f.numeroAsiento = l.NumeroAsiento;
    f.debeHaber = l.DebeHaber;
    f.tipoReg = l.TipoReg;
    f.moneda = l.Moneda;
    f.fecha = l.Fecha;
    f.cuenta = l.Cuenta;
    f.secuencia = secuencia;
    f.ccosto = l.CCosto;
    f.porcentaje = l.Porcentaje.toString(4, false);
    f.importe = l.Importe.toString(4, false);
    return ccosto::SentenciaCCosto(f);
}

QString ClsCCosto::SCriptCCosto2() {
    QString resultado;
    for (int i = 1; i <= cantidadLineas(); ++i) {
        LineaCCosto& l = LineasCCosto[size_t(i)];
        l.CCosto = l.CCosto.trimmed();
        if (l.Porcentaje > platform::Currency() && !l.CCosto.isEmpty())
            resultado.prepend(sentenciaLinea(l, QString::number(i)) + QStringLiteral("\r\n"));
    }
    return resultado;
}

QString ClsCCosto::ActualizaHayCuentasCC2(QString& sTmp, const QString& Asiento) {
    // The number is checked before anything is replaced, so an invalid one raises the error with
    // sTmp unchanged.
    const QString numero = ccosto::NumeroSeguro(Asiento);
    QString s = sTmp;
    s.replace(ccosto::kPlaceholderAsiento, numero);
    // All sequence placeholders in the text get the same number, the counter's value at the time
    // of this call.
    s.replace(ccosto::kPlaceholderSecuencia, QString::number(gSecuenciaCCosto));
    sTmp = s;
    return s;
}

// Reads the fields from the front of LineaVariables and removes them from the caller's text as it
// goes. An account without cost centres ends the call after the first field, leaving the other
// eight in place.
bool ClsCCosto::HayCuentasCC2(QString& LineaVariables, const void* /*Frm*/, const QString& CCostoActual) {
    vaciaLista();
    if (LineaVariables.trimmed().isEmpty()) return false;
    auto campo = [&] {
        const int p = int(LineaVariables.indexOf(u'|'));
        // Every field needs its closing bar, the last one too; a text that runs out early raises
        // error 5.
        if (p < 0)
            throw platform::VbError(5, QStringLiteral("Llamada a procedimiento o argumento no válido"),
                                    QStringLiteral("HayCuentasCC2"));
        const QString v = LineaVariables.left(p);
        LineaVariables = LineaVariables.mid(p + 1);
        return v;
    };
    const QString cuenta = campo().trimmed();
    if (!EsCuentaCCosto(cuenta, true)) return false;
    QStringList f;
    // Eight fields follow the account, so f[0] is the amount, f[4] the voucher type and f[7] the
    // letter.
    for (int i = 2; i <= 9; ++i)
        f << campo();
    const ExtFunciones& fn = gFunciones();
    const QString tipoReg =
        gDB()
            .DatosTabla(QStringLiteral("MA_SUBDIARIOSCOMPROBANTES"), f[4], QStringLiteral("SUBDIARIO"),
                        QStringLiteral("TC"), 8, {}, true, false)
            .toString();
    LineaCCosto l;
    l.Cuenta = cuenta;
    l.Importe = fn.TextoANumero(f[0]);
    l.DebeHaber = f[1];
    l.Moneda = f[2].trimmed().isEmpty() ? QStringLiteral("   1") : fn.FormatoCodigo(f[2].trimmed(), 4);
    l.Fecha = f[3];
    if (CCostoActual.isEmpty()) {
        l.NumeroAsiento = ccosto::kPlaceholderAsiento;
    } else {
        // The search starts at the second character because the script may open with a line break:
        // in LeeCCosto's text the first \r precedes the statement and the next one ends it. When
        // no statement can be read there, the entry number stays empty.
        const int cr = int(CCostoActual.indexOf(u'\r', 1));
        if (cr >= 0) {
            const auto s = ccosto::LeeSentenciaInsert(CCostoActual.left(cr));
            if (s) l.NumeroAsiento = s->valor(QStringLiteral("[numero asiento]")).remove(u'\'').trimmed();
        }
    }
    l.Secuencia = ccosto::kPlaceholderSecuencia;
    l.Periodo = QString::number(ModGlobal::gPeriodo);
    // A voucher type without a subledger gives four spaces, the width of a padded code.
    l.TipoReg = tipoReg.trimmed().isEmpty() ? QStringLiteral("    ") : tipoReg;
    l.TC = f[4];
    l.Sucursal = f[5];
    l.Numero = f[6];
    l.Letra = f[7];
    LineasCCosto.push_back(l);
    return true;
}

// Loads the stored rows into LineasCCosto and returns their statements for another entry. Empty
// NewNroAsiento or NewPeriodo keep the stored values, and the voucher fields come from the
// arguments, not from the rows. Mes, Asiento and Secuencia are checked before the query opens, so
// a bad one raises error 13 with no recordset left open.
QString ClsCCosto::LeeCCosto(const QString& Periodo, const QString& Mes, const QString& Asiento,
                             const QString& Cuenta, const QString& Secuencia, const QString& TipoReg,
                             const QString& TC, const QString& Suc, const QString& Nro, const QString& Letra,
                             const QString& NewNroAsiento, const QString& NewPeriodo,
                             bool BuscaSinSecuencia) {
    vaciaLista();
    // The query's bare values must be numbers; the placeholders have no place in a search.
    auto entero = [](const QString& v) {
        const QString t = ccosto::NumeroSeguro(v);
        if (t.startsWith(u'@')) ccosto::errorTipos(QStringLiteral("LeeCCosto"));
        return t;
    };
    const QString base = QStringLiteral("Select * from MV_ASIENTOSCCOSTO  with(nolock)  WHERE  PERIODO = ") +
                         db::sqlLiteral(Periodo) + QStringLiteral(" AND  MES_OPERATIVO = ") + entero(Mes) +
                         QStringLiteral(" AND  [NUMERO ASIENTO] = ") + entero(Asiento) +
                         QStringLiteral(" AND  CUENTA = ") + db::sqlLiteral(Cuenta) +
                         QStringLiteral(" AND  TIPO_REG = ") + db::sqlLiteral(TipoReg);
    DB_Dll& db = gDB();
    db::Recordset rs;
    db.AbrirRecordset(base + QStringLiteral(" and Secuencia = ") + entero(Secuencia), rs);
    // No row with that sequence: either the result is empty, or the search is repeated without the
    // sequence, which may bring back all the account's rows in that entry.
    if (rs.Eof()) {
        db.CierraRecordset(rs);
        if (!BuscaSinSecuencia) return {};
        db.AbrirRecordset(base, rs);
    }
    const ExtFunciones& fn = gFunciones();
    QString resultado;
    while (!rs.Eof()) {
        LineaCCosto l;
        l.Cuenta = Cuenta.trimmed();
        l.Importe = rs.Fields(QStringLiteral("Importe")).toCurrency();
        l.DebeHaber = fn.CampoATexto(rs.Fields(QStringLiteral("Debe-Haber")).Value());
        const QVariant fecha = rs.Fields(QStringLiteral("fecha")).Value();
        // Date values are written day first because the statement takes its month from this text
        // in that order.
        l.Fecha = fecha.typeId() == QMetaType::QDateTime || fecha.typeId() == QMetaType::QDate
                      ? fecha.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                      : fn.CampoATexto(fecha);
        l.Moneda = fn.FormatoCodigo(fn.CampoATexto(rs.Fields(QStringLiteral("Moneda")).Value()).trimmed(), 4);
        l.NumeroAsiento = NewNroAsiento.isEmpty()
                              ? fn.CampoATexto(rs.Fields(QStringLiteral("numero asiento")).Value())
                              : NewNroAsiento;
        l.Periodo =
            NewPeriodo.isEmpty() ? fn.CampoATexto(rs.Fields(QStringLiteral("Periodo")).Value()) : NewPeriodo;
        l.TipoReg = fn.CampoATexto(rs.Fields(QStringLiteral("Tipo_Reg")).Value());
        l.TC = TC;
        l.Sucursal = Suc;
        l.Numero = Nro;
        l.Letra = Letra;
        l.CCosto = fn.AjustaIzquierda(fn.CampoATexto(rs.Fields(QStringLiteral("CCosto")).Value()), 4);
        l.Porcentaje = rs.Fields(QStringLiteral("Porcentaje")).toCurrency();
        LineasCCosto.push_back(l);
        // The sequence is left as a placeholder for ActualizaHayCuentasCC2. The \r on both sides
        // is what lets HayCuentasCC2 cut out the first statement.
        resultado += u'\r' + sentenciaLinea(l, ccosto::kPlaceholderSecuencia) + u'\r';
        rs.MoveNext();
    }
    db.CierraRecordset(rs);
    return resultado;
}
