#pragma once
// "Cotizacion moneda": the currency of a means line (fixed by the caller), its quotation, the
// quantity of foreign currency and the amount they give, with an on-screen keypad that serves the
// last box that had the focus.
#include "payment/accounts/cotizacion.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace widgets {
class NumericKeypad;
}

class FrmCotiz : public QDialog, public ModMediosDePago::VentanaCotiz {
    Q_OBJECT
public:
    explicit FrmCotiz(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QComboBox* CmbMoneda;
    QLineEdit* TxtCotiz;
    QLineEdit* TxtCantidad;
    QLineEdit* TxtImporte;
    QPushButton* CmdOK;
    QPushButton* CmdCancelar;
    widgets::NumericKeypad* UCTecladoNum1;

    // Fills the list from TA_MONEDAS in code order and chooses the first; an error ends the
    // filling without a message.
    void CargarMonedas();
    // TxtImporte = quantity x quotation.
    void ObtieneTxtImporte();
    // Runs on every choice of currency; the caller fixes the currency, so it changes nothing.
    void CargarCotizacionMoneda(int moneda);
    // The box the keypad serves (null until a box had the focus).
    QLineEdit* cajaTeclado() const { return m_cajaTeclado; }

    // The window interface of PideCotizacionMoneda.
    QString Cantidad() const override;
    void setCantidad(const QString& texto) override;
    QString Importe() const override;
    void setImporte(const QString& texto) override;
    QString Cotizacion() const override;
    void setCotizacion(const QString& texto) override;
    int ListCount() const override;
    int ListIndex() const override;
    void setListIndex(int indice) override;
    void setMonedaHabilitada(bool habilitada) override;
    void mostrarModal() override;

public slots:
    // Every way out but Aceptar; a quotation or quantity the entry could not store keeps the
    // dialog open.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CmdOK_Click();
    // False, told and the quantity given the focus, when it has more decimals than it is read with.
    bool cantidadSeGuarda();
    void siguienteControl(QWidget* desde);
    void teclado(QLineEdit* caja, bool colores);

    QLineEdit* m_cajaTeclado = nullptr;
};

namespace ModMediosDePago::ui {
// Registers FrmCotiz as the quotation window of PideCotizacionMoneda (start-up calls it).
void registrarVentanas();
} // namespace ModMediosDePago::ui
