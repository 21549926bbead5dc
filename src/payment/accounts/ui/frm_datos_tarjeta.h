#pragma once
// "Datos Tarjeta de Crédito": the coupon data of a card means of payment. The caller sets the
// public values, shows the dialog and reads them back after it is hidden; Cancelar empties them.
// A card reader typing the card's stripe into the card-number box is understood.
#include "formkit/dll_texto.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class FrmDatosTarjeta : public QDialog {
    Q_OBJECT
public:
    explicit FrmDatosTarjeta(QWidget* parent = nullptr);

    // Public values.
    QString pCodigoCta;
    QString pDescripcionCta;
    QString SocioNro;
    QString CuponNro;
    QString Cuotas;
    QString Autorizacion;
    QString Observaciones;

    QLabel* lblTarjeta;
    // Bound boxes "SOCIO", (gap: "OBSERVACIONES" is the several-line txtObservaciones), "CUPONNRO",
    // "CUOTAS", "AUTORIZACION".
    TextArray txtfields;
    QPlainTextEdit* txtObservaciones;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;

    void AsignarDatos();
    void TomarDatos();
    void InicializaDatos();
    // The field check: every box and every text is accepted.
    bool CampoValida(QWidget* caja);
    QLineEdit* caja(const QString& campo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    // Cancelar, Esc and the window's frame: the values are emptied and the dialog hidden.
    void reject() override;

private:
    void cargar();
    void cmdAceptar_Click();
    void teclaNumeroTarjeta(int codigo);

    bool m_cargado = false;
};
