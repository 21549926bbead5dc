/*
 * Keeps a row or column of keyed buttons in vectors that run side by side: the item, its
 * placement, the look it shows and its built-in picture, all reached by the same slot number.
 * Public calls name a button by its text key, while the private helpers work largely on slot
 * numbers, with FindItem leading from one to the other. Layout settings sit together in m_layout,
 * and several properties are second names for the same stored value. Mouse and key handlers bring
 * input in; signals carry commands and property changes out to the host.
 */
#pragma once
// UtilBrix: the owner-drawn command bar of the forms. Buttons are identified by a text key; a press
// (or a function key forwarded by the host) hands the upper-cased key to the host through click().
#include "controls/toolbar/toolbar_model.h"
#include "platform/ui/themed_toolbar.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <vector>

// QWidget has to stay the first base, because moc requires the QObject-derived class to come
// before any plain interface. Listing the interface as a base is not enough for qobject_cast to
// find it; the Q_INTERFACES entry does that, so the two must be kept together.
class UtilBrix : public QWidget, public platform::ThemedToolbar {
    Q_OBJECT
    Q_INTERFACES(platform::ThemedToolbar)
    Q_PROPERTY(bool NuevoEnabled READ NuevoEnabled WRITE setNuevoEnabled)
    Q_PROPERTY(bool NuevoVisible READ NuevoVisible WRITE setNuevoVisible)
    Q_PROPERTY(bool BorrarEnabled READ BorrarEnabled WRITE setBorrarEnabled)
    Q_PROPERTY(bool BorrarVisible READ BorrarVisible WRITE setBorrarVisible)
    Q_PROPERTY(bool ReporteEnabled READ ReporteEnabled WRITE setReporteEnabled)
    Q_PROPERTY(bool ReporteVisible READ ReporteVisible WRITE setReporteVisible)
    Q_PROPERTY(bool ConsultaEnabled READ ConsultaEnabled WRITE setConsultaEnabled)
    Q_PROPERTY(bool ConsultaVisible READ ConsultaVisible WRITE setConsultaVisible)
    Q_PROPERTY(bool consultarEnabled READ consultarEnabled WRITE setconsultarEnabled)
    Q_PROPERTY(bool consultarVisible READ consultarVisible WRITE setconsultarVisible)
    Q_PROPERTY(bool PlanillaEnabled READ PlanillaEnabled WRITE setPlanillaEnabled)
    Q_PROPERTY(bool PlanillaVisible READ PlanillaVisible WRITE setPlanillaVisible)
    Q_PROPERTY(bool CancelarEnabled READ CancelarEnabled WRITE setCancelarEnabled)
    Q_PROPERTY(bool CancelarVisible READ CancelarVisible WRITE setCancelarVisible)
    Q_PROPERTY(bool GrabarEnabled READ GrabarEnabled WRITE setGrabarEnabled)
    Q_PROPERTY(bool GrabarVisible READ GrabarVisible WRITE setGrabarVisible)
    Q_PROPERTY(bool CerrarEnabled READ CerrarEnabled WRITE setCerrarEnabled)
    Q_PROPERTY(bool CerrarVisible READ CerrarVisible WRITE setCerrarVisible)
    Q_PROPERTY(bool ClienteEnabled READ ClienteEnabled WRITE setClienteEnabled)
    Q_PROPERTY(bool ClienteVisible READ ClienteVisible WRITE setClienteVisible)
    Q_PROPERTY(bool PedidoEnabled READ PedidoEnabled WRITE setPedidoEnabled)
    Q_PROPERTY(bool PedidoVisible READ PedidoVisible WRITE setPedidoVisible)
    Q_PROPERTY(bool RemitoEnabled READ RemitoEnabled WRITE setRemitoEnabled)
    Q_PROPERTY(bool RemitoVisible READ RemitoVisible WRITE setRemitoVisible)
    Q_PROPERTY(bool CajeroEnabled READ CajeroEnabled WRITE setCajeroEnabled)
    Q_PROPERTY(bool CajeroVisible READ CajeroVisible WRITE setCajeroVisible)
    Q_PROPERTY(bool CajaEnabled READ CajaEnabled WRITE setCajaEnabled)
    Q_PROPERTY(bool CajaVisible READ CajaVisible WRITE setCajaVisible)
    Q_PROPERTY(bool UnidadNegocioEnabled READ UnidadNegocioEnabled WRITE setUnidadNegocioEnabled)
    Q_PROPERTY(bool UnidadNegocioVisible READ UnidadNegocioVisible WRITE setUnidadNegocioVisible)
    Q_PROPERTY(bool ImportarEnabled READ ImportarEnabled WRITE setImportarEnabled)
    Q_PROPERTY(bool ImportarVisible READ ImportarVisible WRITE setImportarVisible)
    Q_PROPERTY(bool ProcesarIAEnabled READ ProcesarIAEnabled WRITE setProcesarIAEnabled)
    Q_PROPERTY(bool ProcesarIAVisible READ ProcesarIAVisible WRITE setProcesarIAVisible)
    Q_PROPERTY(bool PantallaEnabled READ PantallaEnabled WRITE setPantallaEnabled)
    Q_PROPERTY(bool PantallaVisible READ PantallaVisible WRITE setPantallaVisible)
    Q_PROPERTY(bool ImpresoraEnabled READ ImpresoraEnabled WRITE setImpresoraEnabled)
    Q_PROPERTY(bool ImpresoraVisible READ ImpresoraVisible WRITE setImpresoraVisible)
    Q_PROPERTY(bool CompartirEnabled READ CompartirEnabled WRITE setCompartirEnabled)
    Q_PROPERTY(bool CompartirVisible READ CompartirVisible WRITE setCompartirVisible)
    Q_PROPERTY(bool AjustesEnabled READ AjustesEnabled WRITE setAjustesEnabled)
    Q_PROPERTY(bool AjustesVisible READ AjustesVisible WRITE setAjustesVisible)
    Q_PROPERTY(bool CambiarEnabled READ CambiarEnabled WRITE setCambiarEnabled)
    Q_PROPERTY(bool CambiarVisible READ CambiarVisible WRITE setCambiarVisible)
    Q_PROPERTY(bool ChangeEnabled READ ChangeEnabled WRITE setChangeEnabled)
    Q_PROPERTY(bool ChangeVisible READ ChangeVisible WRITE setChangeVisible)
    Q_PROPERTY(bool CausEnabled READ CausEnabled WRITE setCausEnabled)
    Q_PROPERTY(bool CausVisible READ CausVisible WRITE setCausVisible)
    Q_PROPERTY(bool ImpresoraCheckable READ ImpresoraCheckable WRITE setImpresoraCheckable)
    Q_PROPERTY(bool ImpresoraChecked READ ImpresoraChecked WRITE setImpresoraChecked)
    Q_PROPERTY(bool CompartirCheckable READ CompartirCheckable WRITE setCompartirCheckable)
    Q_PROPERTY(bool CompartirChecked READ CompartirChecked WRITE setCompartirChecked)
    Q_PROPERTY(double GroupGap READ GroupGap WRITE setGroupGap)
    Q_PROPERTY(QString GroupBreakAfterTag READ GroupBreakAfterTag WRITE setGroupBreakAfterTag)
    Q_PROPERTY(QString GroupBreakTag READ GroupBreakAfterTag WRITE setGroupBreakTag)
    Q_PROPERTY(bool SoloTitulo READ SoloTitulo WRITE setSoloTitulo)
    Q_PROPERTY(bool ShowCaptions READ ShowCaptions WRITE setShowCaptions)
    Q_PROPERTY(bool MostrarTitulo READ ShowCaptions WRITE setMostrarTitulo)
    Q_PROPERTY(bool ConTitulo READ ShowCaptions WRITE setConTitulo)
    Q_PROPERTY(bool Horizontal READ Horizontal WRITE setHorizontal)
    Q_PROPERTY(bool ModoHorizontal READ Horizontal WRITE setModoHorizontal)
    Q_PROPERTY(bool AutoOrientacion READ AutoOrientacion WRITE setAutoOrientacion)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setCtlEnabled)
    Q_PROPERTY(double ItemHeight READ ItemHeight WRITE setItemHeight)
    Q_PROPERTY(double ItemGap READ ItemGap WRITE setItemGap)
    Q_PROPERTY(double TopOffset READ TopOffset WRITE setTopOffset)
    Q_PROPERTY(double TopBotones READ TopOffset WRITE setTopBotones)
    Q_PROPERTY(double ButtonGap READ ItemGap WRITE setButtonGap)
    Q_PROPERTY(double HorizontalStartPad READ HorizontalStartPad WRITE setHorizontalStartPad)
    Q_PROPERTY(double HorizontalGap READ HorizontalGap WRITE setHorizontalGap)
    Q_PROPERTY(double SeparacionBotones READ ItemGap WRITE setSeparacionBotones)
    Q_PROPERTY(double IconSize READ IconSize WRITE setIconSize)
    Q_PROPERTY(int IconPx READ IconPx WRITE setIconPx)
    Q_PROPERTY(int TamanoIcono READ IconPx WRITE setTamanoIcono)
    Q_PROPERTY(QString ImageFolder READ ImageFolder WRITE setImageFolder)
    Q_PROPERTY(bool DebugMode READ DebugMode WRITE setDebugMode)
    Q_PROPERTY(QString ContextUserName READ ContextUserName WRITE setContextUserName)
    Q_PROPERTY(QString ContextDbName READ ContextDbName WRITE setContextDbName)
    Q_PROPERTY(bool EstiloVSCode READ EstiloVSCode WRITE setEstiloVSCode)
    Q_PROPERTY(int Estilo READ Estilo WRITE setEstilo)
    Q_PROPERTY(int Theme READ Estilo WRITE setThemeProperty)
    Q_PROPERTY(uint NormalBackColor READ NormalBackColor WRITE setNormalBackColor)
    Q_PROPERTY(uint ActiveBackColor READ ActiveBackColor WRITE setActiveBackColor)
    Q_PROPERTY(uint ActiveBarColor READ ActiveBarColor WRITE setActiveBarColor)

public:
    using Colour = utilbrix::Colour;

    // With a parent, Qt deletes the bar when the parent goes; with a null parent it is a top-level
    // widget and whoever created it must delete it.
    explicit UtilBrix(QWidget* parent = nullptr);
    // A control restored from stored settings (the form's saved properties) instead of the defaults.
    UtilBrix(const QVariantMap& stored, QWidget* parent = nullptr);
    ~UtilBrix() override;

    // platform::ThemedToolbar
    QString toolbarTypeName() const override { return QStringLiteral("UtilBrix"); }
    // This is the interface's entry point and takes 16 bits. The Theme property does not come
    // through here: its writer is setThemeProperty, which takes a full int.
    void setTheme(int16_t value) override;
    // The style narrows to 16 bits on the way in, so a larger int is cut down rather than refused:
    // 65538 would arrive as 2. Keep style numbers within -32768 to 32767.
    void ApplyColorStyle(int16_t style) override;

    // Item table and commands.
    void LoadDefaultItems();
    void LoadDefaultItemsReportes();
    void ClearItems();
    // Only the key and caption are required. Without the last two arguments the button gets an
    // empty tooltip and is added as not checkable. The result is a bool, so a caller building a
    // bar step by step can test each addition.
    bool AddItem(const QString& BTag, const QString& BCaption, const QString& BToolTip = {},
                 bool bCheckable = false);
    bool SetItemIcon(const QString& BTag, const QString& zFile);
    void SetItemBadge(const QString& BTag, int32_t nCount);
    void SetItemAttention(const QString& BTag, bool bAttention, int32_t nColor = -1);
    bool ItemAttention(const QString& BTag) const;
    // A second name for SetItemAttention that writes the same state. Anything set here is read
    // back by ItemAttention as well as ItemAviso, and the -1 default for the colour has to stay
    // equal in both declarations or the two names would behave differently.
    void SetItemAviso(const QString& BTag, bool bAviso, int32_t nColor = -1) {
        SetItemAttention(BTag, bAviso, nColor);
    }
    bool ItemAviso(const QString& BTag) const { return ItemAttention(BTag); }
    void SetItemVisible(const QString& BTag, bool bVisible);
    // Const and addressed by key, so it also works through a const reference to the bar, where the
    // per-button getters such as NuevoVisible cannot be called.
    bool ItemVisible(const QString& BTag) const;
    void SetItemEnabled(const QString& BTag, bool bEnabled);
    bool ItemEnabled(const QString& BTag) const;
    void SetActive(const QString& BTag);
    // The code is a 16-bit value, so a Qt key constant cannot be passed as it is: Qt::Key_F1 is
    // 0x01000030, which would be cut to 0x0030, the code of the digit 0. The caller must translate
    // Qt keys to a 16-bit code first.
    void KeyAnalisis(int16_t KeyCode);
    void LoadVSCodeSample();
    void SetItemCheckable(const QString& BTag, bool bCheckable);
    bool ItemCheckable(const QString& BTag) const;
    void SetItemChecked(const QString& BTag, bool bChecked);
    bool ItemChecked(const QString& BTag) const;

    // Painting and icons.
    void AplicarEstiloVSCode(bool MostrarTitulos = true, int16_t TamIconoPx = 32);
    void LoadIconsFromFolder(const QString& zFolder);
    void RefreshIcons();
    void ActualizarBotones();

    // The function keys of the host window reach KeyAnalisis (the host's key preview).
    void installKeyFilter(QWidget* host);

    // Stored settings: what the form keeps of the control, keys as the designer wrote them.
    QVariantMap WriteProperties() const;

    // Per-button properties.
    bool NuevoEnabled() { return buttonFlag("NUEVO", false); }
    // Pattern for all the pairs below: the key picks the button, the first bool picks the enabled
    // (false) or visible (true) flag, and the last argument is the property's own name. That name
    // must match the Q_PROPERTY spelling exactly, since Qt looks properties up case-sensitively.
    void setNuevoEnabled(bool value) { setButtonFlag("NUEVO", false, value, "NuevoEnabled"); }
    bool NuevoVisible() { return buttonFlag("NUEVO", true); }
    void setNuevoVisible(bool value) { setButtonFlag("NUEVO", true, value, "NuevoVisible"); }
    bool BorrarEnabled() { return buttonFlag("BORRAR", false); }
    void setBorrarEnabled(bool value) { setButtonFlag("BORRAR", false, value, "BorrarEnabled"); }
    bool BorrarVisible() { return buttonFlag("BORRAR", true); }
    void setBorrarVisible(bool value) { setButtonFlag("BORRAR", true, value, "BorrarVisible"); }
    bool ReporteEnabled() { return buttonFlag("REPORTE", false); }
    void setReporteEnabled(bool value) { setButtonFlag("REPORTE", false, value, "ReporteEnabled"); }
    bool ReporteVisible() { return buttonFlag("REPORTE", true); }
    void setReporteVisible(bool value) { setButtonFlag("REPORTE", true, value, "ReporteVisible"); }
    // The key is CONSULTAR although the property says Consulta. The consultar properties below use
    // the same key, so both spellings describe a single button, and disabling it through one is a
    // change to the other too.
    bool ConsultaEnabled() { return buttonFlag("CONSULTAR", false); }
    void setConsultaEnabled(bool value) { setButtonFlag("CONSULTAR", false, value, "ConsultaEnabled"); }
    bool ConsultaVisible() { return buttonFlag("CONSULTAR", true); }
    void setConsultaVisible(bool value) { setButtonFlag("CONSULTAR", true, value, "ConsultaVisible"); }
    bool consultarEnabled() { return buttonFlag("CONSULTAR", false); }
    // Differs from setConsultaEnabled only in the name passed on, which lets a property change be
    // told apart by the spelling that was written.
    void setconsultarEnabled(bool value) { setButtonFlag("CONSULTAR", false, value, "consultarEnabled"); }
    bool consultarVisible() { return buttonFlag("CONSULTAR", true); }
    void setconsultarVisible(bool value) { setButtonFlag("CONSULTAR", true, value, "consultarVisible"); }
    bool PlanillaEnabled() { return buttonFlag("PLANILLA", false); }
    void setPlanillaEnabled(bool value) { setButtonFlag("PLANILLA", false, value, "PlanillaEnabled"); }
    bool PlanillaVisible() { return buttonFlag("PLANILLA", true); }
    void setPlanillaVisible(bool value) { setButtonFlag("PLANILLA", true, value, "PlanillaVisible"); }
    bool CancelarEnabled() { return buttonFlag("CANCELAR", false); }
    void setCancelarEnabled(bool value) { setButtonFlag("CANCELAR", false, value, "CancelarEnabled"); }
    bool CancelarVisible() { return buttonFlag("CANCELAR", true); }
    void setCancelarVisible(bool value) { setButtonFlag("CANCELAR", true, value, "CancelarVisible"); }
    bool GrabarEnabled() { return buttonFlag("GRABAR", false); }
    void setGrabarEnabled(bool value) { setButtonFlag("GRABAR", false, value, "GrabarEnabled"); }
    bool GrabarVisible() { return buttonFlag("GRABAR", true); }
    void setGrabarVisible(bool value) { setButtonFlag("GRABAR", true, value, "GrabarVisible"); }
    bool CerrarEnabled() { return buttonFlag("CERRAR", false); }
    void setCerrarEnabled(bool value) { setButtonFlag("CERRAR", false, value, "CerrarEnabled"); }
    bool CerrarVisible() { return buttonFlag("CERRAR", true); }
    void setCerrarVisible(bool value) { setButtonFlag("CERRAR", true, value, "CerrarVisible"); }
    bool ClienteEnabled() { return buttonFlag("CLIENTE", false); }
    void setClienteEnabled(bool value) { setButtonFlag("CLIENTE", false, value, "ClienteEnabled"); }
    bool ClienteVisible() { return buttonFlag("CLIENTE", true); }
    void setClienteVisible(bool value) { setButtonFlag("CLIENTE", true, value, "ClienteVisible"); }
    bool PedidoEnabled() { return buttonFlag("PEDIDO", false); }
    void setPedidoEnabled(bool value) { setButtonFlag("PEDIDO", false, value, "PedidoEnabled"); }
    bool PedidoVisible() { return buttonFlag("PEDIDO", true); }
    void setPedidoVisible(bool value) { setButtonFlag("PEDIDO", true, value, "PedidoVisible"); }
    bool RemitoEnabled() { return buttonFlag("REMITO", false); }
    void setRemitoEnabled(bool value) { setButtonFlag("REMITO", false, value, "RemitoEnabled"); }
    bool RemitoVisible() { return buttonFlag("REMITO", true); }
    void setRemitoVisible(bool value) { setButtonFlag("REMITO", true, value, "RemitoVisible"); }
    bool CajeroEnabled() { return buttonFlag("CAJERO", false); }
    void setCajeroEnabled(bool value) { setButtonFlag("CAJERO", false, value, "CajeroEnabled"); }
    bool CajeroVisible() { return buttonFlag("CAJERO", true); }
    void setCajeroVisible(bool value) { setButtonFlag("CAJERO", true, value, "CajeroVisible"); }
    bool CajaEnabled() { return buttonFlag("CAJA", false); }
    void setCajaEnabled(bool value) { setButtonFlag("CAJA", false, value, "CajaEnabled"); }
    bool CajaVisible() { return buttonFlag("CAJA", true); }
    void setCajaVisible(bool value) { setButtonFlag("CAJA", true, value, "CajaVisible"); }
    bool UnidadNegocioEnabled() { return buttonFlag("UNIDADNEGOCIO", false); }
    void setUnidadNegocioEnabled(bool value) {
        // Keys are single upper-case words even where the property name joins several, so
        // UnidadNegocio becomes UNIDADNEGOCIO. A separator added here would name a different
        // button.
        setButtonFlag("UNIDADNEGOCIO", false, value, "UnidadNegocioEnabled");
    }
    bool UnidadNegocioVisible() { return buttonFlag("UNIDADNEGOCIO", true); }
    void setUnidadNegocioVisible(bool value) {
        setButtonFlag("UNIDADNEGOCIO", true, value, "UnidadNegocioVisible");
    }
    bool ImportarEnabled() { return buttonFlag("IMPORTAR", false); }
    void setImportarEnabled(bool value) { setButtonFlag("IMPORTAR", false, value, "ImportarEnabled"); }
    bool ImportarVisible() { return buttonFlag("IMPORTAR", true); }
    void setImportarVisible(bool value) { setButtonFlag("IMPORTAR", true, value, "ImportarVisible"); }
    bool ProcesarIAEnabled() { return buttonFlag("PROCESARIA", false); }
    // As with UNIDADNEGOCIO, the joined name is folded to one upper-case key, PROCESARIA, while
    // the property name keeps its mixed case.
    void setProcesarIAEnabled(bool value) { setButtonFlag("PROCESARIA", false, value, "ProcesarIAEnabled"); }
    bool ProcesarIAVisible() { return buttonFlag("PROCESARIA", true); }
    void setProcesarIAVisible(bool value) { setButtonFlag("PROCESARIA", true, value, "ProcesarIAVisible"); }
    bool PantallaEnabled() { return buttonFlag("PANTALLA", false); }
    void setPantallaEnabled(bool value) { setButtonFlag("PANTALLA", false, value, "PantallaEnabled"); }
    bool PantallaVisible() { return buttonFlag("PANTALLA", true); }
    void setPantallaVisible(bool value) { setButtonFlag("PANTALLA", true, value, "PantallaVisible"); }
    bool ImpresoraEnabled() { return buttonFlag("IMPRESORA", false); }
    void setImpresoraEnabled(bool value) { setButtonFlag("IMPRESORA", false, value, "ImpresoraEnabled"); }
    bool ImpresoraVisible() { return buttonFlag("IMPRESORA", true); }
    void setImpresoraVisible(bool value) { setButtonFlag("IMPRESORA", true, value, "ImpresoraVisible"); }
    bool CompartirEnabled() { return buttonFlag("COMPARTIR", false); }
    void setCompartirEnabled(bool value) { setButtonFlag("COMPARTIR", false, value, "CompartirEnabled"); }
    bool CompartirVisible() { return buttonFlag("COMPARTIR", true); }
    void setCompartirVisible(bool value) { setButtonFlag("COMPARTIR", true, value, "CompartirVisible"); }
    bool AjustesEnabled() { return buttonFlag("AJUSTES", false); }
    void setAjustesEnabled(bool value) { setButtonFlag("AJUSTES", false, value, "AjustesEnabled"); }
    bool AjustesVisible() { return buttonFlag("AJUSTES", true); }
    void setAjustesVisible(bool value) { setButtonFlag("AJUSTES", true, value, "AjustesVisible"); }
    bool CambiarEnabled() { return buttonFlag("CAMBIAR", false); }
    void setCambiarEnabled(bool value) { setButtonFlag("CAMBIAR", false, value, "CambiarEnabled"); }
    bool CambiarVisible() { return buttonFlag("CAMBIAR", true); }
    void setCambiarVisible(bool value) { setButtonFlag("CAMBIAR", true, value, "CambiarVisible"); }
    // CHANGE and CAMBIAR are separate keys with separate flags, unlike the two spellings of
    // CONSULTAR. Hiding one leaves the flag of the other alone.
    bool ChangeEnabled() { return buttonFlag("CHANGE", false); }
    void setChangeEnabled(bool value) { setButtonFlag("CHANGE", false, value, "ChangeEnabled"); }
    bool ChangeVisible() { return buttonFlag("CHANGE", true); }
    void setChangeVisible(bool value) { setButtonFlag("CHANGE", true, value, "ChangeVisible"); }
    bool CausEnabled() { return buttonFlag("CAUS", false); }
    void setCausEnabled(bool value) { setButtonFlag("CAUS", false, value, "CausEnabled"); }
    bool CausVisible() { return buttonFlag("CAUS", true); }
    void setCausVisible(bool value) { setButtonFlag("CAUS", true, value, "CausVisible"); }
    // Properties.
    bool ImpresoraCheckable() const { return m_impresoraCheckable; }
    // IMPRESORA and COMPARTIR have bar-level fields for checkable and checked, next to the
    // key-based SetItemCheckable and SetItemChecked. When changing how checking works, follow both
    // routes, because these getters read only the fields.
    void setImpresoraCheckable(bool v);
    bool ImpresoraChecked() const { return m_impresoraChecked; }
    void setImpresoraChecked(bool v);
    bool CompartirCheckable() const { return m_compartirCheckable; }
    void setCompartirCheckable(bool v);
    bool CompartirChecked() const { return m_compartirChecked; }
    void setCompartirChecked(bool v);
    double GroupGap() const { return m_layout.groupGap; }
    void setGroupGap(double v);
    // Also the read side of GroupBreakTag. Both properties therefore report
    // m_layout.groupBreakAfterTag, whichever of them was written.
    QString GroupBreakAfterTag() const { return m_layout.groupBreakAfterTag; }
    void setGroupBreakAfterTag(const QString& v);
    void setGroupBreakTag(const QString& v);
    // Held apart from showCaptions, so the two can be combined in four ways; reading one tells
    // nothing about the other.
    bool SoloTitulo() const { return m_layout.soloTitulo; }
    void setSoloTitulo(bool v);
    bool ShowCaptions() const { return m_layout.showCaptions; }
    void setShowCaptions(bool v);
    // MostrarTitulo and ConTitulo have no getter of their own and read through ShowCaptions. Their
    // setters have to end up in m_layout.showCaptions, otherwise a value written under one of
    // these names would not be the value read back.
    void setMostrarTitulo(bool v);
    void setConTitulo(bool v);
    // Reports the stored setting, shared with ModoHorizontal. For the direction the bar was
    // arranged in, use layoutHorizontal(), which reads another field.
    bool Horizontal() const { return m_layout.horizontal; }
    void setHorizontal(bool v);
    void setModoHorizontal(bool v);
    bool AutoOrientacion() const { return m_layout.autoOrientacion; }
    void setAutoOrientacion(bool v);
    // Independent of QWidget::isEnabled(). Property names are case-sensitive, so
    // setProperty("Enabled", false) reaches setCtlEnabled while setProperty("enabled", false)
    // reaches QWidget's own switch. Code that asks whether the bar is usable must know which of
    // the two it means.
    bool Enabled() const { return m_ctlEnabled; }
    void setCtlEnabled(bool v);
    double ItemHeight() const { return m_layout.itemHeight; }
    void setItemHeight(double v);
    // ButtonGap and SeparacionBotones read this same value, so three property names share one
    // spacing. HorizontalGap is a separate number and is not affected by what is read here.
    double ItemGap() const { return m_layout.itemGap; }
    void setItemGap(double v);
    void setButtonGap(double v);
    void setSeparacionBotones(double v);
    double TopOffset() const { return m_layout.topOffset; }
    void setTopOffset(double v);
    // Write side of TopBotones, whose read side is TopOffset(); both names share
    // m_layout.topOffset.
    void setTopBotones(double v);
    double HorizontalStartPad() const { return m_layout.horizontalStartPad; }
    void setHorizontalStartPad(double v);
    double HorizontalGap() const { return m_layout.horizontalGap; }
    void setHorizontalGap(double v);
    // Size and pixel count are two stored numbers, not one converted on reading. Their defaults
    // agree: 42 pixels at 15 twips each make 630. A change to one needs the matching change to the
    // other to keep that relation.
    double IconSize() const { return m_iconSize; }
    void setIconSize(double v);
    int IconPx() const { return m_iconPx; }
    void setIconPx(int v);
    // Write side of TamanoIcono, which is read back through IconPx().
    void setTamanoIcono(int v);
    QString ImageFolder() const { return m_imageFolder; }
    void setImageFolder(const QString& v);
    bool DebugMode() const { return m_debugMode; }
    void setDebugMode(bool v);
    QString ContextUserName() const { return m_contextUserName; }
    void setContextUserName(const QString& v);
    QString ContextDbName() const { return m_contextDbName; }
    void setContextDbName(const QString& v);
    bool EstiloVSCode() const { return m_estiloVSCode; }
    void setEstiloVSCode(bool v);
    // Serves both Estilo and Theme, so the two properties cannot report different values.
    int Estilo() const { return m_style; }
    void setEstilo(int v);
    void setThemeProperty(int v);
    // The stored Colour is handed out as uint because that is the type the property is declared
    // with. This is the raw setting, starting at 0; EffectiveBackColor() is the separate question
    // of which colour applies.
    uint NormalBackColor() const { return m_normalBackColor; }
    void setNormalBackColor(uint v);
    uint ActiveBackColor() const { return m_activeBackColor; }
    void setActiveBackColor(uint v);
    uint ActiveBarColor() const { return m_activeBarColor; }
    void setActiveBarColor(uint v);

    // What the bar shows, for hosts and checks: slots, placements in twips and pixels, colours.
    struct ItemLook {
        // The defaults describe a plain face: no badge text, no border, normal caption and zero
        // colours. A field added here should likewise have a default, so that a newly made slot
        // never carries an undefined value.
        Colour back = 0;
        Colour captionFore = 0;
        bool captionBig = false;
        QString badgeText;
        Colour badgeBack = 0;
        Colour badgeFore = 0;
        bool badgeTransparent = false;
        bool border = false;
    };
    int itemCount() const { return m_count; }
    int itemCapacity() const { return m_capacity; }
    // Starts at -1, as hoverIndex() does, because 0 is a real slot. Test for it before calling
    // item(), placement() or look().
    int activeIndex() const { return m_activeIndex; }
    int hoverIndex() const { return m_hoverIndex; }
    int FindItem(const QString& BTag) const;
    // Checked against the size of the vector, not against itemCount(). An index of -1 turns into
    // the largest size_t and at() throws std::out_of_range, but a slot past the count that still
    // lies inside the vector is returned without complaint. The reference goes stale if the vector
    // reallocates, so do not keep it across calls that add items.
    const utilbrix::ToolbarItem& item(int i) const { return m_items.at(static_cast<size_t>(i)); }
    const utilbrix::ItemPlacement& placement(int i) const { return m_placements.at(static_cast<size_t>(i)); }
    const ItemLook& look(int i) const { return m_looks.at(static_cast<size_t>(i)); }
    // The direction actually kept for the bar, in its own field, which starts as true. It is
    // separate from the Horizontal and AutoOrientacion settings.
    bool layoutHorizontal() const { return m_barHorizontal; }
    // Returned as a copy, so it stays valid after a new layout but does not follow it. Until it is
    // first set it is a null rectangle.
    QRectF fillRect() const { return m_fill; }
    // A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips and a width of 630 becomes 42
    // pixels. The result has whole numbers, so fractions are lost; compute in twips and convert
    // last, or rounding errors add up from button to button.
    QRect toPixels(const QRectF& twips) const;
    double twipsPerPixel() const;
    // Pixels the visible buttons take side by side, with the bar's margin after the last one: a
    // host no narrower keeps every button in sight. 0 when the bar stands upright.
    int anchoNecesario() const;
    QString StateIconFile(int i) const;
    QString captionFontFamily() const { return m_captionFamily; }
    // The built-in picture a face shows, -1 for none.
    int facePicture(int i) const { return m_facePicture.at(static_cast<size_t>(i)); }
    Colour EffectiveBackColor() const;
    Colour ActiveItemBackColor() const;
    Colour LightenedBackColor() const;

signals:
    // The pressed command's key, upper-cased.
    void click(const QString& BTag);
    // A checkable button's caption and its new state, just before its click.
    void CheckClick(const QString& BTag, bool Checked);
    // The designer's change notice, under the property's name.
    void propertyChanged(const QString& name);

protected:
    // Qt allows painting on a widget only during this event, so a change of state elsewhere has to
    // ask for a repaint instead of drawing at once.
    void paintEvent(QPaintEvent* event) override;
    // Without a pressed button Qt sends moves only to widgets with mouse tracking on, so following
    // the pointer for hover depends on that setting.
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Qt calls this after the size has changed, so width() and height() already give the new
    // values for arranging the buttons.
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Runs ahead of the specific handlers above, which QWidget::event calls. An event that is not
    // passed on to the base class never reaches them, so only fully handled events may stop here.
    bool event(QEvent* event) override;
    // Sees events of other objects on which the filter is installed, before those objects do.
    // Returning true keeps the event from them; returning false lets it through, which unrelated
    // events need if the host is to go on working.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initialize();
    void InitProperties();
    // Takes the same kind of map that WriteProperties returns. The two must agree on their keys:
    // rename one on a single side and a setting saved earlier no longer comes back.
    void ReadProperties(const QVariantMap& stored);
    void BeginUpdate();
    void EndUpdate();
    void EnsureItemCapacity(int n);
    void ClearItemSlot(int i);
    void CreateItemControls(int n);
    bool IsItemAvailable(const QString& BTag) const;
    // These three work on a slot number, unlike the public calls of similar name that take a key.
    // The number is valid only while the table keeps its order.
    bool ItemIsCheckable(int i) const;
    bool ItemIsChecked(int i) const;
    void SetItemCheckedState(int i, bool bChecked);
    void AddDefaultItem(const QString& BTag, const QString& BCaption, const QString& BToolTip);
    void EnsureDefaultItems();
    void SetHoverItem(int i);
    void ItemPressed(int i);
    void RefreshItem(int i);
    void ArrangeItems();
    void PaintItem(int i);
    void PlaceItemParts(int i);
    bool ItemHasIcon(int i) const;
    Colour StyleNormalColor() const;
    Colour StyleActiveColor() const;
    void ApplyBaseIcon(int i, const QString& key);
    void RestoreBaseIcon(int i);
    QString ResolveIconFolder() const;
    void LoadItemIcon(int i);
    void ApplyCaptionFont();
    int ResolveColorStyle() const;
    void resolveAndApplyStyle();
    // Slots connected directly run before the emit returns and may clear or reload the table. Slot
    // numbers and references taken before this call should not be relied on after it. The signal
    // carries the key alone, so a listener cannot tell a mouse press from a function key.
    void raiseClick(const QString& key);
    // Not const, which is why the per-button getters are not const either. visibleFlag chooses the
    // flag: NuevoVisible asks for ("NUEVO", true) and NuevoEnabled for ("NUEVO", false).
    bool buttonFlag(const char* key, bool visibleFlag);
    // Two bools stand side by side, and swapping them compiles silently. For GRABAR, (false, true)
    // means enabled = true, whereas (true, false) means visible = false, which hides the button
    // instead of enabling it.
    void setButtonFlag(const char* key, bool visibleFlag, bool value, const char* name);
    // The name is read as Latin-1, so it must be a plain property name. Directly connected slots
    // run before this returns.
    void notify(const char* name) { emit propertyChanged(QString::fromLatin1(name)); }
    // Expects a position in pixels. A coordinate in twips would fall about 15 times too far out at
    // 96 dpi.
    int hitTest(const QPointF& px) const;
    QFont captionFont(int slot) const;
    utilbrix::TextMeasure measure() const;
    // Is given the painter, unlike PaintItem, so it can only be called where painting on the
    // widget is already under way.
    void paintButton(QPainter& p, int i);
    void drawCheckGlyph(QPainter& p, int i, const QRectF& target, Colour back);
    void drawAttentionDot(QPainter& p, int i, const QRectF& target, Colour back);

    // The four vectors share one index, so they have to grow, shrink and be reordered together. If
    // one falls behind, its at() throws or a button shows the placement or look of another.
    std::vector<utilbrix::ToolbarItem> m_items;
    std::vector<utilbrix::ItemPlacement> m_placements;
    std::vector<ItemLook> m_looks;
    std::vector<int> m_facePicture; // built-in picture shown by each face, -1 none
    int m_count = 0;
    int m_capacity = 0;
    int m_loadedUpper = -1;
    int m_activeIndex = -1;
    // Hover, active and pressed are kept apart since they can point at three different buttons at
    // once. Each needs resetting when slots are removed, or it would name another button or none.
    int m_hoverIndex = -1;
    int m_pressedIndex = -1;
    // A count and not a flag, so it can tell nested updates from a single one; each BeginUpdate
    // needs its own EndUpdate, also on early returns.
    int m_updateDepth = 0;
    bool m_layoutPending = false;
    double m_captionFontSize = 0;
    QString m_captionFamily = QStringLiteral("Segoe UI");
    double m_faceWidth = 840;
    double m_faceHeight = 720;
    bool m_barHorizontal = true;
    QRectF m_fill;

    utilbrix::LayoutSettings m_layout;
    bool m_ctlEnabled = true;
    // The two start differently: IMPRESORA is checkable from the outset and COMPARTIR is not,
    // while neither starts checked.
    bool m_impresoraCheckable = true;
    bool m_impresoraChecked = false;
    bool m_compartirCheckable = false;
    bool m_compartirChecked = false;
    double m_iconSize = 630;
    int m_iconPx = 42;
    QString m_imageFolder;
    bool m_debugMode = false;
    QString m_contextUserName;
    QString m_contextDbName;
    bool m_estiloVSCode = false;
    int m_style = 2;
    Colour m_normalBackColor = 0;
    Colour m_activeBackColor = 0;
    Colour m_activeBarColor = 0;

    // QPointer turns null when the host is destroyed, so a bar that outlives its host can test
    // this instead of holding a dangling address.
    QPointer<QWidget> m_keyHost;
    // Not owned, and an event lives only while it is being delivered. The address may be compared
    // with that of a current event but must not be followed later. Addresses can be reused, so
    // equality alone does not prove that two deliveries are one event.
    const QEvent* m_lastKeyEvent = nullptr;
    QPointer<QObject> m_lastKeyReceiver;
};
