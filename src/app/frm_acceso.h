#pragma once
// The login form: user, password, database, server and platform, with the saved connections.
#include "db/dbdll.h"
#include "platform/errors.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmAcceso : public QDialog {
    Q_OBJECT
public:
    explicit frmAcceso(QWidget* parent = nullptr);

    bool Aceptar = false;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* TxtUserId = nullptr;
    QLineEdit* TxtUserPassword = nullptr;
    QLineEdit* TxtDbName = nullptr;
    QLineEdit* TxtServidor = nullptr;
    QComboBox* CboPlataformaDB = nullptr; // SQL Server, ORACLE, SQLite (archivo local)
    QLineEdit* TxtPuerto = nullptr;
    QListWidget* lstBases = nullptr;
    QPushButton* CmdArchivo = nullptr; // chooses the SQLite file
    QPushButton* CmdRegistrar = nullptr;
    QPushButton* CmdLineaComando = nullptr;
    QPushButton* bcAceptar = nullptr;
    QPushButton* bcCancelar = nullptr;

    static constexpr int kPlataformaSqlite = 2;
    // The server the choices stand for: "SQLITE" for a local file, else the typed text.
    QString ServidorElegido() const;

    void llenarlist();
    void AsignarDatosBase();
    // False and nothing changed when no saved connection has that key.
    bool DatosBase(const QString& nombre);
    void RegistrarBases();
    void Registrar();
    // True when a connection with these values opens; what it opened is closed again.
    bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                           const QString& Password, const QString& Proveedor);
    // What a registration step that failed tells the clerk.
    static QString MensajeErrorRegistro(const platform::VbError& e);
    void Conectar();
    void Cancelar();
    void CrearAccesoDirecto();
    // Folder of the desktop shortcut (tests point it elsewhere).
    static void setCarpetaEscritorio(const QString& carpeta);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void elegirArchivo();
    void plataformaCambiada(int indice);

    QString m_servidorBuscado, m_baseBuscada, m_usuarioBuscado, m_passwordBuscado;
    QString m_puerto;
    // Where the form was first shown: shown again after a refused password, it comes back there.
    std::optional<QPoint> m_lugar;
};

namespace ModGlobal {

// The loaded login form, created (loaded) on first use; DescargaFrmAcceso unloads it.
frmAcceso& gFrmAcceso();
void DescargaFrmAcceso();
// Shows the form modally; tests put a driver in its place.
std::function<void(frmAcceso&)>& mostrarAcceso();
// Shows the form through mostrarAcceso with the banner out of the way.
void MuestraAcceso(frmAcceso& form);
// The platform entry for a server: the local file for "SQLITE", ORACLE for a "#" server, else
// SQL Server; with no server, the one last used on this workstation.
int PlataformaPara(const QString& servidor);
void RecuerdaPlataforma(int indice);

// Hides the start-up banner while a dialog or the login form is up, and shows it again after.
class CartelAparte {
public:
    CartelAparte();
    ~CartelAparte();
    CartelAparte(const CartelAparte&) = delete;
    CartelAparte& operator=(const CartelAparte&) = delete;

private:
    QPointer<QWidget> m_banner;
};
// The database object's connection question answered by the form.
bool PideConexionAcceso(db::PedidoConexion& pedido);

} // namespace ModGlobal
