// The address and contact lookups of the sending form.
#include "db/dbdll.h"
#include "lookup/lib_clscons3.h"
#include "sending/frm_enviar_web.h"

namespace {

// Runs the query through the shared lookup object, so its options are set anew before each search.
// Several chosen rows come back in `Valores`; when that gives none, the single `ValorDevuelto` is
// used. If both are empty the result is nullopt, which callers treat as nothing chosen.
std::optional<QStringList> consultaPorBiblioteca(const QString& sql, const QString& campo, bool varios) {
    Lib_ClsCons3& c = gConsultas();
    c.Checks = varios;
    c.CampoDevuelto = campo;
    std::optional<QStringList> devueltos;
    if (!varios) devueltos = QStringList{QStringLiteral("celular"), QStringLiteral("telefono")};
    c.ConsultaSearch(sql, &devueltos);
    QStringList r;
    if (c.Valores)
        for (const QVariant& v : *c.Valores)
            r << v.toString();
    if (r.isEmpty() && !c.ValorDevuelto.toString().isEmpty()) r << c.ValorDevuelto.toString();
    if (r.isEmpty()) return std::nullopt;
    return r;
}

} // namespace

void FrmEnviarWeb::CmdConsultar_Click() {
    const auto elegidas = (Consulta ? Consulta : consultaPorBiblioteca)(
        QStringLiteral("Select * from vt_e_mail order by razonsocial"), QStringLiteral("email"), true);
    if (!elegidas || elegidas->isEmpty()) {
        // Nothing chosen: the addresses chosen before stay, the box is emptied.
        Para.clear();
        return;
    }
    // The list is static and outlives this call. With one address the box shows it; with several
    // it shows only the marker text, which UsaElegidas later recognises to bring the real
    // addresses back.
    DireccionesElegidas = *elegidas;
    Para = elegidas->size() == 1 ? elegidas->first() : QStringLiteral("Seleccion Multiple");
}

// The values come as mobile, then telephone: a blank mobile followed by "4444" leaves "4444" in
// the box.
void FrmEnviarWeb::cmdConsultarContacto_Click() {
    const auto valores = (Consulta ? Consulta : consultaPorBiblioteca)(
        QStringLiteral(
            "select nombre_y_apellido,celular,telefono From vt_ma_cuentas_contactos where cuenta=") +
            gDB().SQLValue(Cuenta, QStringLiteral("'")).toString() +
            QStringLiteral(" order by nombre_y_apellido "),
        QStringLiteral("celular"), false);
    // Nothing chosen empties the box.
    if (!valores || valores->isEmpty()) {
        ParaWhatsapp.clear();
        return;
    }
    // The mobile number, else the telephone.
    ParaWhatsapp =
        valores->first().trimmed().isEmpty() && valores->size() > 1 ? valores->at(1) : valores->first();
}
