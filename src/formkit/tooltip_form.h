#pragma once
// A small borderless window with a tip text that closes itself five seconds after it is loaded.
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

class frmToolTip : public QWidget {
    Q_OBJECT
public:
    explicit frmToolTip(QWidget* parent = nullptr, int milisegundos = 5000);
    ~frmToolTip() override;

    QLabel* lblTip = nullptr;
    QTimer* Timer1 = nullptr;

    // Unloads the form: clears the program-wide reference and releases the window.
    void Unload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_descargado = false;
};

// The program-wide reference to the tooltip window; empty unless a caller sets it.
extern QPointer<frmToolTip> gFrmToolTip;
