#pragma once
// The dialog shown while the database object keeps trying to reconnect.
#include "db/dbdll.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class frmReconectar : public QDialog {
    Q_OBJECT
public:
    explicit frmReconectar(QWidget* parent = nullptr);

    bool Cancelar = false;
    bool Reintentar = false;

    QLabel* lblMensaje = nullptr;
    QProgressBar* prgIntentos = nullptr;
    QPushButton* CmdReintentar = nullptr;
    QPushButton* cmdCancelar = nullptr;
};

namespace dbui {
// The reconnection dialog as the database object drives it.
std::unique_ptr<db::DialogoReconectar> creaDialogoReconectar();
// Makes the database object use frmReconectar (the program calls it at start).
void RegistraFrmReconectar();
} // namespace dbui
