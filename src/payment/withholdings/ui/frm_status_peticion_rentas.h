#pragma once
// The window shown while the IIBB rate is asked on line: moving dots, a log box and whether the
// service is the test environment or production.
#include "payment/withholdings/modiibbretperconline.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTimer;

class frmStatusPeticionRentas : public QDialog {
    Q_OBJECT
public:
    // `wsfeUrl`: the configured "WSFE_URL"; "homo" after its first character marks the tests.
    explicit frmStatusPeticionRentas(const QString& wsfeUrl, QWidget* parent = nullptr);

    static bool EsAmbientePrueba(const QString& wsfeUrl);
    void AgregaMensaje(const QString& mensaje, int esperaSegundos = 0);
    void Timer1_Timer();

    QLabel* Image1 = nullptr;
    QLabel* lblProgress = nullptr;
    QPlainTextEdit* txtDisplay = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblMensaje = nullptr;
    QLabel* LblModo = nullptr;
    QTimer* Timer1 = nullptr;

private:
    int m_puntos = 0;
};

namespace ModIIBBRetPercOnLine {
// Makes the on-line request show frmStatusPeticionRentas while it waits.
void RegistraFrmStatusPeticionRentas();
} // namespace ModIIBBRetPercOnLine
