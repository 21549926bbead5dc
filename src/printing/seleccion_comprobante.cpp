/*
 * Turns a voucher's type, letter and identifiers into the record selection, first sort field and
 * report files of its printout. An optional stock step runs first, then at most one branch of a
 * chain on the trimmed type. Branches add conditions to sel or rebuild it, with values from
 * outside quoted through LiteralFormula or numeroFormula, and get the file from the busca
 * callback, which also receives the copies list. A type that no branch knows leaves the results as
 * the stock step or the caller left them.
 */
#include "printing/seleccion_comprobante.h"

#include "core/login_context.h"
#include "ext/ext_funciones.h"
#include "printing/engine/ext_reportes.h"
#include "printing/impresoras.h"

#include <QRegularExpression>

namespace printing {
namespace {

// Compares whole words without regard to case but does not trim, so a value that may carry blanks
// has to be trimmed by the caller.
bool es(const QString& valor, std::initializer_list<const char*> lista) {
    for (const char* v : lista)
        if (valor.compare(QLatin1String(v), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A whole number as it stands; anything else as a text, so it cannot add conditions.
QString numeroFormula(const QString& valor) {
    static const QRegularExpression entero(QStringLiteral("^-?\\d+$"));
    // " -3 " gives -3 without quotes, while "3 OR 4" gives '3 OR 4' and an empty value gives ''.
    return entero.match(valor.trimmed()).hasMatch() ? valor.trimmed() : LiteralFormula(valor);
}

// Joins text only and adds no brackets, so a clause holding an OR must bring its own. A blank
// selection takes the clause without a leading AND.
void uneConAnd(QString& seleccion, const QString& clausula) {
    seleccion += (seleccion.trimmed().isEmpty() ? QString() : QStringLiteral(" AND ")) + clausula;
}

// Sets the first sort field and keeps the later ones; an empty list first gets an entry, since
// index 0 would not exist.
void ponOrden(QStringList& campos, const QString& valor) {
    if (campos.isEmpty()) campos.append(QString());
    campos[0] = valor;
}

} // namespace

// Doubles each quote inside the value so that it cannot end the literal early: A'B becomes 'A''B'.
QString LiteralFormula(const QString& valor) {
    QString v = valor;
    return u'\'' + v.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// nombre enters as the requested report name and leaves as what busca returned, so a test on the
// requested name must come before the lookup that replaces it. sel, copias and camposOrden are
// likewise changed in place.
void SeleccionPorTipo(const DatosSeleccion& d, QString& nombre, ListaCopias& copias, QStringList& camposOrden,
                      QString& sel, int16_t& destino, const BuscaReporte& busca) {
    auto& f = gFunciones();
    const QString id = d.idComprobante.trimmed();
    const QString pad = f.FormatoCodigo(d.tc, 4);
    const QString identidad = ModGlobal::gPuestoTrabajo;
    // Both workstation values are compared with a USUARIO column: estacion in the sales group and
    // AutOt, identidad in OPG, PG and CB. Moving a type between branches can therefore change
    // which auxiliary rows it prints.
    const QString estacion = ModGlobal::ClavePuesto();
    const QString tipoLetra = d.tc + u'-' + d.letra;
    const QString complemento = numeroFormula(d.idComplemento);
    auto lookup = [&](const QString& n, const QString& usuario, const QString& conId) {
        nombre = busca(n, usuario, copias, conId);
    };

    // Runs ahead of the chain, not instead of it: a branch below can still extend or rebuild sel
    // and replace the name found here.
    if (d.stock) {
        uneConAnd(sel, QStringLiteral(" {V_MV_STOCK.TC} = ") + LiteralFormula(d.tc));
        // When the caller supplied a selection, only the type condition is added here. The flag
        // guards the identifier in several branches below too, but not in the PEC group, LQ, CB or
        // the purchase group.
        if (!d.seleccionDada)
            uneConAnd(sel, QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = ") + LiteralFormula(id) + u' ');
        ponOrden(camposOrden, QString());
        lookup(QStringLiteral("STK5"), QString(), QString());
    }

    const QString tc = d.tc.trimmed();
    const bool certificado = es(nombre, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS"});
    if (es(tc, {"OT", "PR", "RM", "FC", "FCE", "NC", "NCFP", "ND", "NDFP", "FP", "NP", "GF", "TK", "TKFC",
                "REC", "EEFC", "EENC", "EEND"})) {
        uneConAnd(sel, QStringLiteral(" {V_MV_CPTE.TC} = ") + LiteralFormula(pad));
        if (!d.seleccionDada)
            uneConAnd(sel, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) +
                               QStringLiteral(" AND {V_MV_CPTE.IDCOMPLEMENTO} = ") + complemento +
                               QStringLiteral(" AND {Aux_MV_CPte.USUARIO} = ") + LiteralFormula(estacion));
        // Read before the lookup, which overwrites nombre.
        const bool ot2 = es(nombre.trimmed(), {"OT2"});
        lookup(tipoLetra, QString(), id);
        if (ot2) {
            auto segunda = [](const QString& r) {
                // Swaps the four-character extension for the second form's ending: OT-A.rpt
                // becomes OT-A2.rpt. The max matters for names under four characters, because
                // left() returns the whole string when given a negative length.
                return r.left(std::max<qsizetype>(0, r.size() - 4)) + QStringLiteral("2.rpt");
            };
            nombre = segunda(nombre);
            for (QString& c : copias)
                c = segunda(c);
        }
    } else if (es(tc, {"OP"})) {
        uneConAnd(sel, QStringLiteral(" {V_MV_CPTE.TC} = ") + LiteralFormula(pad));
        if (!d.seleccionDada)
            uneConAnd(sel, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) + u' ');
        lookup(tipoLetra, QString(), QString());
        ponOrden(camposOrden, QStringLiteral("+{V_Mv_CpteInsumos.Id}"));
    } else if (es(tc, {"PE"})) {
        // Adds no condition of its own, so the records depend on the selection already in sel.
        lookup(QStringLiteral("ParteConsumoPE"), QString(), QString());
        ponOrden(camposOrden, QString());
    } else if (es(tc, {"IR"})) {
        uneConAnd(sel, QStringLiteral(" {V_MV_STOCK.TC} = 'IR'"));
        if (!d.seleccionDada)
            uneConAnd(sel, QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = ") + LiteralFormula(id) + u' ');
        lookup(QStringLiteral("IR-OC"), QString(), QString());
        ponOrden(camposOrden, QString());
    } else if (es(tc, {"PEC", "PECO", "PEBA", "PEBR"})) {
        // The four codes select the same 'PE' records; the code only decides which order form is
        // looked up.
        uneConAnd(sel, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) +
                           QStringLiteral(" AND {V_MV_CPTE.TC} = 'PE'"));
        if (es(tc, {"PEC"})) {
            auto& reportes = engine::gReportes();
            if (d.destinoTexto.trimmed().compare(QStringLiteral("Impresora"), Qt::CaseInsensitive) == 0) {
                destino = reportes.DestinoImpresora();
                reportes.AsignarDestino(destino);
            } else {
                // Switches the report object to the screen while destino keeps the value it came
                // with.
                reportes.AsignarDestino(reportes.DestinoPantalla());
            }
            lookup(QStringLiteral("COMANDA"), QString(), QString());
        } else if (es(tc, {"PECO"})) {
            lookup(QStringLiteral("COMANDA_COCINA"), QString(), QString());
        } else if (es(tc, {"PEBA"})) {
            lookup(QStringLiteral("COMANDA_BAR"), QString(), QString());
        } else {
            lookup(QStringLiteral("COMANDA_BAR2"), QString(), QString());
        }
    } else if (es(tc, {"T3"})) {
        if (!d.seleccionDada) {
            // Replaces sel instead of adding to it. Identifier 15 ends as ({v_mv_cpte.tc} = 'OT')
            // and ({V_MV_CPTE.IDCOMPROBANTE} = '15' ).
            sel = QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) + u' ';
            sel = QStringLiteral("({v_mv_cpte.tc} = 'OT') and (") + sel + u')';
        }
        lookup(QStringLiteral("RP_MV_3ros"), identidad, QString());
    } else if (es(tc, {"LQ"})) {
        // A plain assignment: whatever selection had been built or given before is dropped.
        sel = QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) +
              QStringLiteral(" AND {V_MV_CPTE.TC} = 'OT'");
        lookup(QStringLiteral("RP_Liq_Com"), identidad, QString());
    } else if (es(tc, {"STK5", "STK7"})) {
        // For STK5CLIENTE the name and the copies stay as they are.
        if (!es(nombre, {"STK5CLIENTE"})) lookup(tipoLetra, QString(), QString());
    } else if (es(tc, {"OPG"})) {
        sel.clear();
        uneConAnd(sel, QStringLiteral("{V_MV_CPTE.TC} = ") + LiteralFormula(pad));
        if (!d.seleccionDada) {
            // A certificate is found by its identifier alone; another payment order must also
            // match this workstation's rows in the auxiliary table.
            if (certificado)
                uneConAnd(sel, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id));
            else
                uneConAnd(sel, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) +
                                   QStringLiteral(" and {AUX_MV_CPTE.USUARIO} = ") +
                                   LiteralFormula(identidad));
        }
        // A certificate of an order is looked up as for the other payment orders: without its
        // files no copy of it could be printed.
        lookup(certificado ? nombre : tipoLetra, QString(), QString());
    } else if (es(tc, {"PG", "PGFP"})) {
        sel.clear();
        if (certificado) {
            uneConAnd(sel, QStringLiteral("{V_MV_CPTE.TC} = ") + LiteralFormula(pad));
            if (!d.seleccionDada)
                uneConAnd(sel, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id));
            lookup(nombre, QString(), QString());
        } else {
            // Outside certificates the conditions are on AUX_MV_CPTE rather than V_MV_CPTE, and
            // the form is LiqOPG whatever the letter.
            uneConAnd(sel, QStringLiteral("{AUX_MV_CPTE.TC} = ") + LiteralFormula(pad));
            uneConAnd(sel, QStringLiteral("{AUX_MV_CPTE.USUARIO} = ") + LiteralFormula(identidad));
            if (!d.seleccionDada)
                uneConAnd(sel, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) +
                                   QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") + complemento);
            lookup(QStringLiteral("LiqOPG"), QString(), QString());
        }
    } else if (es(tc, {"CB", "CBCT", "CBFP"})) {
        uneConAnd(sel, QStringLiteral(" {AUX_MV_CPTE.TC} = ") + LiteralFormula(pad));
        uneConAnd(sel, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) +
                           QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") + complemento);
        uneConAnd(sel, QStringLiteral(" {AUX_MV_CPTE.USUARIO} = ") + LiteralFormula(identidad));
        lookup(tipoLetra, QString(), QString());
        // Replaces the whole list with one blank entry, where ponOrden would keep any further sort
        // fields.
        camposOrden = QStringList{QString()};
    } else if (es(tc, {"AutOt"})) {
        // Filters on the formatted code OT, not on d.tc, since AutOt names the form and not the
        // type of the records.
        uneConAnd(sel, QStringLiteral(" {V_MV_CPTE.TC} = ") +
                           LiteralFormula(f.FormatoCodigo(QStringLiteral("OT"), 4)));
        if (!d.seleccionDada)
            uneConAnd(sel, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) +
                               QStringLiteral(" AND {V_MV_CPTE.IDCOMPLEMENTO} = ") + complemento +
                               QStringLiteral(" AND {Aux_MV_CPte.USUARIO} = ") + LiteralFormula(estacion));
        lookup(QStringLiteral("AutOT"), QString(), QString());
        // Must follow the lookup: it overwrites the four copy files with the main one, so every
        // copy uses the same form.
        copias.fill(nombre);
        ponOrden(camposOrden, QStringLiteral("+{Aux_Mv_Cpte.ID}"));
    } else if (es(tc, {"RMC", "OC", "FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "FPC", "LQCO"})) {
        // Purchases are read from C_MV_CPTE and compared with the trimmed type, not with the
        // formatted pad used for sales.
        uneConAnd(sel, QStringLiteral("{C_MV_CPTE.IDCOMPROBANTE} = ") + LiteralFormula(id) +
                           QStringLiteral(" AND {C_MV_CPTE.TC} = ") + LiteralFormula(tc));
        lookup(tipoLetra, QString(), QString());
    }
}

} // namespace printing
