#pragma once
// The code-search overlay: a search box laid over a host field, the matching rows below it,
// a quick add of missing entries and a month calendar for date fields. It reads through a
// connection of its own, opened from the host's connection text.
// It opens on its field's own text, never on what an earlier search left; its calendar keeps the
// caret where the clerk types. Esc or its close image (Cerrado) only hides it.
#include "controls/codesearch/catalogo.h"
#include "db/engine/connection.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace platform {
class VbError;
}

class BusquedaCodigo : public QWidget {
    Q_OBJECT
public:
    explicit BusquedaCodigo(QWidget* parent = nullptr);
    ~BusquedaCodigo() override;

    // Connection text of the control's own connection; both names hold one value.
    QString gConnString() const { return m_connString; }
    void setGConnString(const QString& texto) { m_connString = texto; }
    QString ConnString() const { return m_connString; }
    void setConnString(const QString& texto) { m_connString = texto; }
    QString Tabla() const { return m_cat.Tabla; }
    void setTabla(const QString& tabla) { m_cat.Tabla = tabla; }
    int SelStartInicial = 0;

    QString Buscar;
    QString TextoIngresado;
    QString codigo;
    QString CodigoNoConfirmado;
    QString CodigoAnt;
    // The last hand-back came from Esc or the close image: the clerk only closed the list, and
    // the host may take it as such (the code is then CodigoAnt).
    bool Cerrado = false;
    QString idLista;
    QString Cuenta;
    QString Usuario;
    bool DeshabilitarBCArticulos = false;
    bool DeshabilitarBCTodos = false;
    QString TablaEspecial, CampoEspecial, CodigoEspecial, FechaCalendario;

    // Prepares the table `nombre` for searching; true when it has a code search.
    bool BusquedaDisponible(const QString& nombre);
    // Searches `Buscar` in the table and fills the list.
    void Busqueda();
    void AbrirConexion();
    QString sp_Cfg(const QString& Campo, QString* ValorAux = nullptr);
    int TratamientoErrores(const platform::VbError& error, int botones = -1, const QString& rutina = {});
    // Hands back the typed text (true) or the chosen line / date (false) through CodigoSeleccionado.
    void ObtieneCodigo(bool DesdeTxt);
    // Quick add allowed for the current table (also sets the width of new codes).
    bool AltaDisponible();
    // The quick add of the typed description.
    void AltaDirecta();

    // Calendar.
    void CargarCalendario();
    void CargarMesAnio();
    void ArmarAlmanaque(int mes, int anio);
    void Seleccionar(int dia);
    int IndCaption(const QString& caption) const;

    bool ConexionAbierta() const { return m_conexionAbierta; }
    const codesearch::Catalogo& catalogo() const { return m_cat; }
    db::Connection& conexion() { return m_cnn; }
    // The last query the search ran (empty when none ran).
    QString ultimaConsulta() const { return m_ultimaConsulta; }
    bool calendarioVisible() const;
    // The box the search was opened over: moved to fit the screen, the search never covers it.
    void setCampo(QWidget* campo) { m_campo = campo; }

    QLineEdit* TxtBusqueda = nullptr;
    QListWidget* LstBusqueda = nullptr;
    QLabel* IMGOK = nullptr;
    QLabel* imgMas = nullptr;
    QLabel* ImgX = nullptr;
    QFrame* Calendar = nullptr;
    QComboBox* CmbMes = nullptr;
    QComboBox* CmbAnio = nullptr;
    std::array<QLabel*, 7> LblDesc{};
    std::array<QToolButton*, 42> OptDia{};

signals:
    void CodigoSeleccionado();
    // The focus went outside the control: hosts hide it.
    void PerdioFoco();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void construye();
    void construyeCalendario();
    void cambioTexto(const QString& texto);
    void teclaEnter();
    void escape();
    void clickDia(int indice);
    void dobleClickDia(int indice);
    void cambioMesAnio();
    void aplicaLayout();
    bool leerVendedor();
    QString textoDia(int indice) const;

    codesearch::Catalogo m_cat;
    db::Connection m_cnn;
    QString m_connString;
    QString m_ultimaConsulta;
    bool m_conexionAbierta = false;
    bool m_clickEnLista = false;
    bool m_clickDiaActivo = false;
    bool m_cargandoCalendario = false;
    bool m_enLayout = false;
    QPointer<QWidget> m_campo;
    int m_anchoCodigo = 4;
};
