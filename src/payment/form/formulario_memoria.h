/*
 * Answers the form interface from plain members, so the logic in the base class and in the free
 * functions runs without widgets. Controls looked up by name ignore case, and a name that was not
 * set before reads as unchecked, visible and enabled. The public fields stand for what a window or
 * the command line would supply, so they are set before the operation that reads them. The log in
 * `llamadas` keeps the order of the recorded calls and is read afterwards.
 */
#pragma once
// The payment form without a window: its state, 13 header fields bound as the form binds them,
// the editors, totals boxes, both grids, both lists, the drop-down lists, labels, check boxes
// and toolbar flags, all in memory. The shell's operations run on it as on the form; the
// operations of later parts of the form are recorded in `llamadas`.
#include "payment/form/formulario_comun.h"

#include <QMap>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class ServiciosPago;

class FormularioMemoria : public FormularioPagoComun {
public:
    // `servicios` null: the program-wide ones.
    explicit FormularioMemoria(ServiciosPago* servicios = nullptr);

    EstadoPago& estado() override { return m_estado; }
    int txtfieldsCount() const override { return int(m_campos.size()); }
    // The index is checked: outside 0 to 12 at() throws std::out_of_range, and a negative one
    // becomes a huge unsigned value and throws too.
    CajaTexto& txtfields(int indice) override { return *m_campos.at(size_t(indice)); }
    CajaTexto& TxtEdit() override { return m_txtEdit; }
    CajaTexto& txtEdit2() override { return m_txtEdit2; }
    // This index is not checked, so the enum value must lie between 0 and 8.
    CajaTexto& Total(TotalPago cual) override { return m_totales[size_t(cual)]; }
    GrillaPago& MSFlexGrid1() override { return m_grid1; }
    GrillaPago& MSFlexGrid2() override { return m_grid2; }
    // The same grid as MSFlexGrid1(), under its concrete type, for callers that need what
    // GrillaMemoria adds to the interface.
    GrillaMemoria& grilla1() { return m_grid1; }
    GrillaMemoria& grilla2() { return m_grid2; }
    ListaPago& LvwPendientes() override { return m_pendientes; }
    ListaPago& LvwCreditos() override { return m_creditos; }
    // Creates the list on first use. The reference stays good while other names are added, because
    // the map holds pointers and not the lists themselves.
    ListaDesplegable& Desplegable(const QString& nombre) override;
    // The index is part of the label's key: text stored under index 0 is not found through the
    // default of -1.
    QString Etiqueta(const QString& nombre, int indice = -1) const override;
    void setEtiqueta(const QString& nombre, const QString& texto, int indice = -1) override;
    bool Marcado(const QString& nombre) const override { return m_marcas.value(nombre.toLower()); }
    void setMarcado(const QString& nombre, bool on) override { m_marcas[nombre.toLower()] = on; }
    bool Visible(const QString& nombre) const override { return m_visibles.value(nombre.toLower(), true); }
    void setVisible(const QString& nombre, bool on) override { m_visibles[nombre.toLower()] = on; }
    bool Habilitado(const QString& nombre) const override {
        return m_habilitados.value(nombre.toLower(), true);
    }
    void setHabilitado(const QString& nombre, bool on) override { m_habilitados[nombre.toLower()] = on; }
    QString TagReimprimir() const override { return m_tagReimprimir; }
    void setTagReimprimir(const QString& tag) override { m_tagReimprimir = tag; }
    int Tab() const override { return m_tab; }
    void setTab(int tab) override { m_tab = tab; }
    // Toolbar keys are folded to upper case here and in BotonHabilitado, so both must keep the
    // same folding; a key not set counts as enabled.
    void setBotonHabilitado(const QString& clave, bool on) override { m_botones[clave.toUpper()] = on; }
    bool BotonHabilitado(const QString& clave) const override {
        return m_botones.value(clave.toUpper(), true);
    }
    bool ImpresoraChecked() const override { return impresora; }
    bool CompartirChecked() const override { return compartir; }
    // One "X" is 120 twips, a fixed stand-in for a font.
    int TextWidth(const QString& texto) const override { return int(texto.size()) * 120; }

    void InicializaGrids() override;
    void DetalleOn(bool on) override;
    void Inicializa() override;
    void ObtieneTotales(platform::Currency& importeEnMediosDePago) override;
    // The name is logged before the base class runs, so the entry is there even if the load
    // throws.
    void CargaLvwPendientes() override {
        llamadas << QStringLiteral("CargaLvwPendientes");
        FormularioPagoComun::CargaLvwPendientes();
    }
    void CargaLvwCreditos() override {
        llamadas << QStringLiteral("CargaLvwCreditos");
        FormularioPagoComun::CargaLvwCreditos();
    }
    // Sends the base class to the service object given to this form; the base version would return
    // the program-wide one.
    ServiciosPago& serviciosPago() override { return servicios(); }
    void CartelInicio(const QString& titulo) override { llamadas << QStringLiteral("CartelInicio ") + titulo; }
    // Both texts go into one log entry, parted by a bar: "CartelMostrar a|b".
    void CartelMostrar(const QString& l1, const QString& l2) override {
        llamadas << QStringLiteral("CartelMostrar ") + l1 + QLatin1Char('|') + l2;
    }
    void CartelCerrar() override { llamadas << QStringLiteral("CartelCerrar"); }

    void setColoresTotal(TotalPago cual, const QColor& fondo, const QColor& letra) override {
        m_colores[size_t(cual)] = {fondo, letra};
    }
    QColor FondoTotal(TotalPago cual) const override { return m_colores[size_t(cual)].first; }
    QColor LetraTotal(TotalPago cual) const override { return m_colores[size_t(cual)].second; }

    bool impresora = false;
    bool compartir = false;
    // What the reset reads beyond the form.
    QString lineaComando;
    QString parametroAdicional;
    bool verProforma = false;
    QStringList llamadas;

private:
    ServiciosPago& servicios();
    // Not owned: the caller keeps the object alive as long as the form. Null is resolved at each
    // call of servicios(), not once in the constructor.
    ServiciosPago* m_servicios;
    EstadoPago m_estado;
    // Boxes are held by pointer, so a reference obtained from txtfields() does not depend on where
    // the vector keeps its elements.
    std::vector<std::unique_ptr<CajaMemoria>> m_campos;
    CajaMemoria m_txtEdit{QStringLiteral("TxtEdit")};
    CajaMemoria m_txtEdit2{QStringLiteral("txtEdit2")};
    std::array<CajaMemoria, 9> m_totales;
    // Background first, letter second, in the same TotalPago order as m_totales; the two sizes
    // must change together.
    std::array<std::pair<QColor, QColor>, 9> m_colores;
    GrillaMemoria m_grid1{QStringLiteral("MSFlexGrid1"), 6000};
    GrillaMemoria m_grid2{QStringLiteral("MSFlexGrid2"), 12000};
    ListaMemoria m_pendientes{QStringLiteral("LvwPendientes")};
    ListaMemoria m_creditos{QStringLiteral("LvwCreditos")};
    // Shared pointers because QMap needs values it can copy, which a unique_ptr is not.
    QMap<QString, std::shared_ptr<DesplegableMemoria>> m_desplegables;
    QMap<QString, QString> m_etiquetas;
    QMap<QString, bool> m_marcas, m_visibles, m_habilitados, m_botones;
    QString m_tagReimprimir;
    int m_tab = 0;
};

// The header fields of the form: column and Tag of each index, and the designed maximum length.
struct CampoCabecera {
    const char* dataField;
    const char* tag;
    int maxLength;
};
const std::array<CampoCabecera, 13>& CamposCabecera();
