#pragma once
// What the lookup request needs of the list and tree lookup windows. The windows are widgets
// of their own; the request drives them only through these members, so tests can fake them.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace lookup {

// The list window (one choice or a check list).
class VentanaLista {
public:
    virtual ~VentanaLista() = default;

    // Public variables, set before the window is shown.
    QString sql;
    QString gConnString;
    bool CheckBoxes = false;
    QString CampoDevuelto;
    std::optional<QStringList> CmpsDevueltos; // nullopt: nothing
    bool UsaCantidades = false;
    QString FiltroInicial;
    bool OrdenarPorLwv = true;
    bool CfgUsaConsultaLIKE = false;
    QString ValoresDefault;
    QString MuestraStock;
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;
    QString CampoBusqueda;

    // Results.
    std::optional<QVariantList> Valores;
    std::optional<QVariantList> Cantidades;
    QVariant ValorDevuelto;

    // Load step: runs sql (when not blank) and fills the list; later calls do nothing.
    virtual void cargar() = 0;
    // Takes every check mark off the list's rows (loads the window first).
    virtual void desmarcarFilas() = 0;
    // Shown modally; returns when the user accepted or cancelled.
    virtual void mostrarModal() = 0;

    // What the option lists use: a window without a query and one column.
    virtual void setTitulo(const QString& titulo) = 0;
    virtual void ocultarNuevaBusqueda() = 0;
    virtual void prepararColumnaUnica(const QString& titulo, bool casillas) = 0;
    virtual void agregarFila(const QString& texto, bool marcada) = 0;
    virtual void setAnchoTwips(int twips) = 0;
    virtual int anchoPantallaTwips() const = 0;
};

// The tree window.
class VentanaArbol {
public:
    virtual ~VentanaArbol() = default;
    QString sql;
    QString CampoDevuelto;
    bool CheckBoxes = false;
    QVariant ValorDevuelto;
    std::optional<QVariantList> Valores;
    virtual void mostrarModal() = 0;
};

using FabricaVentanaLista = std::function<std::unique_ptr<VentanaLista>()>;
using FabricaVentanaArbol = std::function<std::unique_ptr<VentanaArbol>()>;

// The windows register their factories at start-up; tests register fakes. Without one, a
// lookup shows nothing and comes back as cancelled.
void setFabricaVentanaLista(FabricaVentanaLista fabrica);
void setFabricaVentanaArbol(FabricaVentanaArbol fabrica);
std::unique_ptr<VentanaLista> crearVentanaLista();
std::unique_ptr<VentanaArbol> crearVentanaArbol();

} // namespace lookup
