#pragma once
// "Confirmación de Centros de Costo": the distribution of one entry line over cost centres, shown
// to be confirmed or changed. The computing lives in ccosto::ConfirmaCCosto; this window shows its
// state and hands it the user's keys.
#include "payment/accounts/confirma_ccosto.h"
#include "platform/teclas.h"

#include <QDialog>
#include <QPalette>
#include <QPointer>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace widgets {
class FlexGrid;
class GridCellEditor;
} // namespace widgets

class FrmConfirmaCCosto : public QDialog, public ccosto::VentanaCCosto {
    Q_OBJECT
public:
    explicit FrmConfirmaCCosto(QWidget* parent = nullptr);

    QLabel* LblTitulo;
    QLabel* lblCuenta;
    QLabel* lblImporte;
    QFrame* Line1;
    QComboBox* cboTablasDist;
    QLineEdit* txtCCosto;
    QLineEdit* txtPorcentaje;
    QLineEdit* TxtImporte;
    widgets::FlexGrid* FgCCosto;
    QListWidget* list;
    QLineEdit* txtEdit2;
    QLabel* Label2;
    QLabel* lblRestoPorc;
    QLabel* lblRestoImporte;
    QLabel* Label1;
    QLabel* lblSaldoPorc;
    QLabel* lblSaldoImporte;
    QLabel* lblMensaje;
    QPushButton* CmdAceptar;
    QPushButton* CmdConsultar;
    QPushButton* cmdCancelar;

    // The window interface of ClsCCosto.
    ccosto::ConfirmaCCosto& modelo() override { return m; }
    void setTitulo(const QString& titulo) override;
    void mostrarModal() override;

    // Model state into the controls.
    void sincroniza();
    void CmdAceptar_Click();
    void CmdConsultar_Click();
    // The editor's properties for a column: DataField, MaxLength and Tag.
    void TextPropiedades(QLineEdit* texto, int Columna);
    widgets::GridCellEditor* editor() const { return m_editor; }
    // Back to the state the window is built in, for its next use; false when it cannot be (an
    // edit left open), and a new one must be built.
    bool reinicia();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void sincronizaGrilla();
    void leeCajas();
    bool validaEditor();
    void buscaSugerencias();

    // What the use of the window changes on its controls, as built.
    struct Inicial {
        QPointer<QWidget> control;
        QPalette paleta;
        bool relleno = false;
    };
    std::vector<Inicial> m_inicial;
    int m_filaInicial = 0, m_colInicial = 0;

    ccosto::ConfirmaCCosto m;
    widgets::GridCellEditor* m_editor = nullptr;
    QLineEdit* m_textoActivo = nullptr;
    bool m_aceptado = false;
    // The keys typed in the cost-centre box whose release may search: never Ctrl, Alt nor an F-key.
    platform::SueltaQueBusca m_buscaAlSoltar;
    bool m_mostrada = false;
    bool m_sincronizando = false;
};

namespace ccosto::ui {
// Registers FrmConfirmaCCosto as the window of the cost-centre distribution (start-up calls it).
void registrarVentanas();
// The window the registered factory gives: the one kept from the last use, made new again, or a
// new one (first use, another style, an edit left open, or the kept one still in use).
std::unique_ptr<VentanaCCosto> ventanaGuardada();
// The window behind what ventanaGuardada() gave; null for another kind of window.
FrmConfirmaCCosto* ventanaDe(VentanaCCosto& ventana);
} // namespace ccosto::ui
