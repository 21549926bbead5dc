#pragma once
// The main window the start-up road opens: the session's toolbar and status bar around the
// work area that the payment-order form fills.
#include <QMainWindow>

class QTimer;
class UtilBrix;

namespace app {

class VentanaPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit VentanaPrincipal(QWidget* parent = nullptr);
    UtilBrix* barra() const { return m_barra; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void comando(const QString& clave);
    UtilBrix* m_barra = nullptr;
    QTimer* m_relayout = nullptr;
};

} // namespace app
