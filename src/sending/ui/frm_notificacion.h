/*
 * Declares the two transfer windows, whose labels and progress bars are public so that other code
 * can write to them directly. The adapter class puts the first window behind the interface that
 * the transfer driver calls.
 */
#pragma once
// The transfer notification window and the hidden window of server replies.
#include "sending/ftp/swftpc.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QProgressBar;

class FrmNotificacionRecepcioon : public QWidget {
    Q_OBJECT
public:
    explicit FrmNotificacionRecepcioon(QWidget* parent = nullptr);
    QLabel* LblTitulo;
    QLabel* LblInfo;
    QLabel* LblProgreso;
    QProgressBar* pb;
};

class FrmMsg : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsg(QWidget* parent = nullptr);
    QLabel* lbllinea1;
    QLabel* lblArchivo;
    QProgressBar* pbTotal;
};

// The notification window as the transfer driver sees it.
class NotificacionFtp : public SWFTPc::VentanaNotificacion {
public:
    NotificacionFtp();
    ~NotificacionFtp() override;
    void Caption(const QString& texto) override;
    void Titulo(const QString& texto) override;
    void Info(const QString& texto) override;
    void Muestra(bool ocultar) override;
    void Barra(int64_t maximo, int64_t valor) override;
    void Progreso(const QString& texto) override;
    // Returns the held pointer itself, so changes made through it show in the same window the
    // driver writes to.
    FrmNotificacionRecepcioon* ventana() const { return m_ventana; }

private:
    FrmNotificacionRecepcioon* m_ventana;
};
