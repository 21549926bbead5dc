/*
 * Builds the in-memory form and supplies the members that take more than a plain field access. The
 * constructor makes one text box per entry of the header table, in table order, so a position in
 * that table is the index txtfields() expects. Drop-down lists and labels live in maps keyed by
 * lower-cased name, while reset, grid set-up and totals are handed to free functions or to the
 * service object, with this form as their argument.
 */
#include "payment/form/formulario_memoria.h"

#include "payment/form/servicios_pago.h"
#include "payment/form/shell_pago.h"

#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"

const std::array<CampoCabecera, 13>& CamposCabecera() {
    // The order is a contract with txtfields(): CABCUENTA is index 0 and Total is index 7, so
    // moving an entry renumbers the fields after it.
    static const std::array<CampoCabecera, 13> campos = {{
        {"CABCUENTA", "VT_PROVEEDORES", 15},
        {"CABNOMBRE", "", 8},
        {"SUCURSAL", "", 4},
        {"NUMERO", "", 8},
        {"LETRA", "", 1},
        {"Fecha", "fecha", 10},
        {"Concepto", "", 100},
        {"Total", "", 0},
        {"Vencimiento", "fecha", 10},
        {"RETGAN_IdRetencion", "V_TA_RETENCIONES", 4},
        {"RETIBR_IdRetencion", "V_TA_RETENCIONES", 4},
        {"RETIVA_IdRetencion", "V_TA_RETENCIONES", 4},
        {"RETSUSS_IdRetencion", "V_TA_RETENCIONES", 4},
    }};
    return campos;
}

FormularioMemoria::FormularioMemoria(ServiciosPago* servicios) : m_servicios(servicios) {
    int i = 0;
    for (const CampoCabecera& c : CamposCabecera()) {
        auto caja = std::make_unique<CajaMemoria>(
            QStringLiteral("txtfields"), i++, QString::fromLatin1(c.dataField), QString::fromLatin1(c.tag));
        caja->setMaxLength(c.maxLength);
        m_campos.push_back(std::move(caja));
    }
    static const char* totales[] = {"TxtTot_Cobrado", "TxtTot_Creditos",   "TxtTot_RetIB",
                                    "TxtTot_RetIVA",  "TxtTot_RetGan",     "TxtTot_RetSUSS",
                                    "TxtTot_Debitos", "TxtTot_Descuentos", "TxtAnticipo"};
    // Total() indexes this array with the numeric value of TotalPago, so the names must stay in
    // the order of that enum.
    for (size_t t = 0; t < m_totales.size(); ++t)
        m_totales[t] = CajaMemoria(QString::fromLatin1(totales[t]));
    m_colores.fill({QColor(Qt::white), QColor(Qt::black)});
}

ServiciosPago& FormularioMemoria::servicios() {
    return m_servicios ? *m_servicios : gServiciosPago();
}

ListaDesplegable& FormularioMemoria::Desplegable(const QString& nombre) {
    // For a new name operator[] inserts a null pointer, and since d is a reference the list
    // created next is stored in the map.
    auto& d = m_desplegables[nombre.toLower()];
    if (!d) d = std::make_shared<DesplegableMemoria>();
    return *d;
}

QString FormularioMemoria::Etiqueta(const QString& nombre, int indice) const {
    // Name and index form one key, so LblSaldo with the default index is stored as "lblsaldo#-1";
    // a label not yet set reads as an empty string.
    return m_etiquetas.value(nombre.toLower() + QLatin1Char('#') + QString::number(indice));
}

void FormularioMemoria::setEtiqueta(const QString& nombre, const QString& texto, int indice) {
    m_etiquetas[nombre.toLower() + QLatin1Char('#') + QString::number(indice)] = texto;
}

void FormularioMemoria::InicializaGrids() {
    InicializaGridsPago(*this);
}

void FormularioMemoria::DetalleOn(bool on) {
    DetalleOnPago(*this, on);
}

void FormularioMemoria::Inicializa() {
    ContextoReset c;
    c.lineaComando = lineaComando;
    c.parametroAdicional = parametroAdicional;
    c.verProforma = verProforma;
    // The field sizes come from the form's table, as on the window.
    db::Recordset tabla;
    // Without an open database the recordset is passed on unopened. It is a local that the context
    // points to, so it is closed after the reset has run.
    if (gDB().gOpenFlag) servicios().AbreTablaFormulario(m_estado.mTabla, tabla);
    c.tabla = &tabla;
    InicializaPago(*this, servicios(), c);
    if (tabla.State() != db::adStateClosed) tabla.Close();
}

void FormularioMemoria::ObtieneTotales(platform::Currency& importeEnMediosDePago) {
    servicios().ObtieneTotales(*this, importeEnMediosDePago);
}
