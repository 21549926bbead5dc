#pragma once
// The list lookup window: the rows of one query with a search box over every column; one row
// is chosen, or several are ticked. The lookup request fills its public variables, shows it
// modally and reads the results back.
// Whatever text the engine gives, amounts show with thousands and two decimals, yes/no as
// "Sí"/"No", and a heading spelt all in lower case with a capital.
#include "lookup/lookup_window.h"

#include "db/engine/recordset.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;

namespace widgets {
class ListView;
class ListItem;
} // namespace widgets

class Lib_FrmCons3 : public QDialog, public lookup::VentanaLista {
    Q_OBJECT
public:
    explicit Lib_FrmCons3(QWidget* parent = nullptr);
    // The unload: saves the widths when asked to and removes the rows.
    ~Lib_FrmCons3() override;

    bool GrabarCfg = false;
    bool UsarUDBC = false; // no second database object here: the query always runs on gDB

    // What the request uses.
    void cargar() override;
    void desmarcarFilas() override;
    void mostrarModal() override;
    void setTitulo(const QString& titulo) override;
    void ocultarNuevaBusqueda() override;
    void prepararColumnaUnica(const QString& titulo, bool casillas) override;
    void agregarFila(const QString& texto, bool marcada) override;
    void setAnchoTwips(int twips) override;
    int anchoPantallaTwips() const override;

    // The load; the F5 search, Nueva Busqueda and the date re-query run it again.
    void Form_Load();
    void Encolumnar();
    // Position of the column from 1; 0 when none.
    int IndiceColumna(const QString& nombre) const;
    // First row (from 1) whose cell of the column (0 = first) begins with the text; 0 when none.
    int Busqueda(int columna, const QString& texto) const;
    void OrdenarPorFecha(const QString& titulo);
    void GrabarAnchosColumnas();

    // Event handlers, public so tests can drive them as the user would.
    void CmdAceptar_Click();
    void cmdCancelar_Click();
    void CmdNueva_Click();
    void CmdNuevo_Click();
    void CmdTodos_Click();
    void ListView1_KeyDown(int& KeyCode, int Shift);
    void ListView1_ColumnClick(int columna);
    void CmbSearch_KeyDown(int indice, int& KeyCode);

    // Controls, named as the form's.
    QPushButton* CmdNuevo = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* CmdTodos = nullptr;
    QWidget* picFields = nullptr;
    std::vector<QComboBox*> CmbSearch;
    widgets::ListView* ListView1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;
    QPushButton* CmdNueva = nullptr;

    // State that tests look at.
    const QString& tablaLista() const { return m_tabla; }
    const QString& primeraConsulta() const { return m_primeraConsulta; }
    int busquedaActual() const { return m_busquedaActual; }
    bool cargada() const { return m_cargada; }
    // The column-width file that is read and written.
    static QString archivoAnchos();
    // Window and panel widths in twips as the sizing left them.
    int anchoTwips() const;

public slots:
    // Esc and the close box: as Cancelar.
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // The close box hides the window without a result of its own.
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Leer(long Cdesde, int Cuantas);
    void LeerAnchosColumnas();
    void CalcularAncho();
    void AnchosAlContenido();
    void Distribuir();
    void busquedaF5(int indice);
    void tipeo(int indice);
    void eleccion();
    void cantidad(int modo);
    // Where the keys go when the window opens.
    void enfocaAlAbrir();
    void reportarFaltante();
    QComboBox* cajaBusqueda(int indice);
    QString celda(widgets::ListItem* fila, int columna) const;
    void setCelda(widgets::ListItem* fila, int columna, const QString& texto);
    QString colorStock();
    void vigilar(QWidget* control);
    int twips(int px) const;
    int px(int tw) const;

    bool m_cargada = false;
    bool m_articulos = false;
    bool m_enEleccion = false;
    int m_busquedaActual = 0;
    int m_anchoListaTw = 0;
    QString m_primeraConsulta;
    QString m_cabeza;
    QString m_cola;
    QString m_tabla;
    QString m_campoUnico;
    db::Recordset m_rs;
};
