#pragma once
// The program's own notice box: closes by itself after a wait and carries the form theme.
#include <QDeadlineTimer>
#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

class FrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget* parent = nullptr);

    QString mensaje;
    QString Titulo;
    // Seconds after which the box hides itself; 0 or less: it stays until Aceptar. Any length.
    long long Espera = 0;

    QLabel* lblMensaje = nullptr;
    std::vector<QLabel*> Image1; // critical, information, question, exclamation, other
    QPushButton* CmdAceptar = nullptr;

    // Shows only the picture that the message-box style names.
    void MostrarIcono(int estilo);
    void ActualizarLeyenda();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void revisarEspera();
    QTimer* m_espera = nullptr;
    QDeadlineTimer m_fin;
    bool m_activado = false;
};

// The picture index of a message-box style: only the plain icon values count.
int IndiceIconoMsgBox(int estilo);

// Shows the notice and returns when it is closed (through the dialog service: a timed notice
// when the wait is above 0, else a box with Aceptar).
void MostrarMsgBoxTemporal(const QString& mensaje, int estilo, const QString& titulo, long long espera);
