#pragma once
// The tree lookup window: the rows of a coded query as a tree (each code under the longest
// code that begins it, or the families under their relative); one code is chosen or several
// are ticked.
#include "lookup/lookup_window.h"

#include <QDialog>
#include <memory>
#include <optional>

class DB_Dll;
class QComboBox;
class QFrame;
class QPushButton;

namespace widgets {
class TreeView;
class TreeNode;
} // namespace widgets

class Lib_FrmCons3Tree : public QDialog, public lookup::VentanaArbol {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);
    // The unload: releases the window's database object and removes the nodes.
    ~Lib_FrmCons3Tree() override;

    // Declared as in the list window; the tree reads only gConnString (empty: the lookup
    // library's connection text).
    std::optional<QStringList> CmpsDevueltos;
    QString gConnString;
    QString FiltroInicial;
    QString CampoBusqueda;
    bool OrdenarPorLwv = false;
    std::optional<QVariantList> Cantidades;
    bool UsaCantidades = false;

    void mostrarModal() override;

    // The load: connection, a new Valores, the tree built from sql.
    void Form_Load();
    void ArmarTreeVFamilias();

    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void CmdNueva_Click();
    void CmbSearch_KeyDown(int& KeyCode);
    void TreeV_NodeCheck(widgets::TreeNode* nodo);

    QWidget* picFields = nullptr;
    QComboBox* CmbSearch = nullptr;
    widgets::TreeView* TreeV = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;
    QPushButton* CmdNueva = nullptr;

    // The window's own database object (null before the load).
    DB_Dll* baseDatos() const { return m_db.get(); }
    // True when the window shares the program's connection instead of opening its own.
    bool conexionCompartida() const { return m_compartida; }

    static QString consultaFamilias();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // The close box hides the window without a result of its own.
    void closeEvent(QCloseEvent* evento) override;

private:
    void ArmarTreeVAutomatico();
    void armar(bool familias);
    void conectar();
    void tipeo();
    int px(int tw) const;

    std::unique_ptr<DB_Dll> m_db;
    bool m_compartida = false;
    bool m_cargada = false;
    QString SqlBase;
    QString SqlOrden;
};
