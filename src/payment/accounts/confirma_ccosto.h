#pragma once
// What the cost-centre confirmation dialog computes, on the texts of its grid, boxes and labels:
// loading a line's distribution, the entry line, the cell rules, the acceptance test, whether to
// ask at all and the row statements. The window FrmConfirmaCCosto (ui/) shows this state; the
// class reaches it through VentanaCCosto, so tests put a fake window in its place.
#include "platform/currency.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Recordset;
}

namespace ccosto {

// Columns of FgCCosto.
enum Columna { ColLinea = 0, ColCCosto = 1, ColDescripcion = 2, ColPorcentaje = 3, ColImporte = 4 };

class ConfirmaCCosto {
public:
    struct Fila {
        QStringList celdas{QString(), QString(), QString(), QString(), QString()};
        bool verde = false; // the row of the centre taken into the entry line
    };

    ConfirmaCCosto();
    ~ConfirmaCCosto();
    ConfirmaCCosto(const ConfirmaCCosto&) = delete;
    ConfirmaCCosto& operator=(const ConfirmaCCosto&) = delete;
    // A distribution loaded apart handed to the window that shows it.
    ConfirmaCCosto& operator=(ConfirmaCCosto&& otro) noexcept;

    // Public variables of the dialog.
    bool gCancelar = false;
    bool gHayCCostos = false;
    QString CuentaCC;

    // Grid: row 0 the heading, data rows 1..Rows()-1.
    std::vector<Fila> grilla;
    int Row = 0;
    int Col = 0;
    int Rows() const { return int(grilla.size()); }
    QString celda(int fila, int col) const { return grilla[fila].celdas[col]; }
    void setCelda(int fila, int col, const QString& texto) { grilla[fila].celdas[col] = texto; }
    // The grid's shape as the shared row operations read it.
    int Cols() const { return 5; }
    void setTextMatrix(int fila, int col, const QString& texto) { setCelda(fila, col, texto); }

    // Captions and boxes.
    QString LblTitulo, lblCuenta, lblImporte;
    QString lblRestoPorc = QStringLiteral("..."), lblRestoImporte = QStringLiteral("...");
    QString lblSaldoPorc = QStringLiteral("..."), lblSaldoImporte = QStringLiteral("...");
    bool labelsVerdes = false; // the colour of the four labels once refreshed
    bool labelsRefrescados = false;
    QString txtCCosto, txtPorcentaje, TxtImporte;
    QStringList cboTablasDist; // items; the first is ""
    int cboIndex = -1;
    bool listVisible = false;

    int FilaCCosto = 0;
    bool ErrorCampo = false;
    bool EnLista = false;

    // Form.Load: empties the boxes, resets the grid and lists the distribution tables.
    void Cargar();
    // The same with the tables' list already read (one read serves every line of an order).
    void Cargar(const QStringList& tablasDist);
    static QStringList LeeTablasDist();
    void Inicializa();
    void MSFLEX_InicializaCC();
    void CargarTablasDist();

    // The line's distribution (statements held, a table, the account's own rows per unit).
    bool CargarCcostos(const QString& Cuenta, platform::Currency Importe, const QString& Dist,
                       const QString& CCostoActual);
    // The user chose item `indice` of the table list (the empty item empties the grid).
    void cboTablasDist_Click(int indice);
    // Rows from a recordset with CCOSTO and PORCENTAJE (the caller closes it).
    void CargarCcostosEdit(db::Recordset& rs);

    // Entry line.
    void TomarDatosgrid();
    // Enter in TxtImporte: false when the value was refused (nothing assigned).
    bool EnterImporte();
    // Enter in txtPorcentaje: true when the focus may move on to TxtImporte.
    bool EnterPorcentaje();
    void AsignarDatos();
    void ObtenerRestoImporte();

    // Cell rules on the editor's text for the current row; ErrorCampo tells a refusal. The text
    // may be rewritten (formatted).
    void CampoValida(QString& texto, const QString& DataField);
    bool ValidaCentrosCosto();
    bool Validato(platform::Currency& Porc, platform::Currency& Importe) const;
    // "[F2]  Aceptar": true when accepted (gCancelar false); a refusal shows its message.
    bool CmdAceptar_Click();
    void cmdCancelar_Click() { gCancelar = true; }
    bool Pideconfirmacion();
    QString SCriptCCosto(const QString& Periodo, const QString& NumeroAsiento, const QString& DH,
                         const QString& TipoReg, const QString& Moneda, const QString& fecha,
                         const QString& Secuencia) const;

    // Opens rsTablaActiva on the first row of a table (a name, else error 5 to the treatment).
    void AbrirRecordset(const QString& lTablaActiva);
    db::Recordset& rsTablaActiva() { return *m_rsTablaActiva; }

    // Grid keys: Delete (46), Insert (45); true for End (35), which moves the focus on.
    bool MsflexKey(int KeyCode);
    // Where an accepted Enter (13), Up (38) or Down (40) in the editor leaves the current cell.
    void EditKeyCode(int KeyCode);
    // Suggestions of the centre box: "description" + 50 blanks + " | " + code.
    QStringList BuscaSugerencias(const QString& texto) const;
    static QString CodigoSugerencia(const QString& item);

    // The line amount L read from lblImporte.
    platform::Currency importeLinea() const;
    // FmtMoneda with the configured decimals, no separators.
    static QString Fmt(platform::Currency valor);

private:
    std::unique_ptr<db::Recordset> m_rsTablaActiva;
    void cierraTablaActiva() noexcept;
    void agregaFila(const QString& linea, const QString& ccosto, const QString& porcentaje,
                    const QString& importe);
    void seleccionaTabla(const QString& busqueda);
    void refusa(const QString& texto);
    bool ejecutaCampoValida(QString& texto, const QString& DataField);
};

// The dialog as the class drives it.
class VentanaCCosto {
public:
    virtual ~VentanaCCosto() = default;
    virtual ConfirmaCCosto& modelo() = 0;
    virtual void setTitulo(const QString& titulo) = 0;
    // Returns when the dialog was accepted, cancelled or closed.
    virtual void mostrarModal() = 0;
};

using FabricaVentanaCCosto = std::function<std::unique_ptr<VentanaCCosto>()>;
// The window registers its factory at start-up; tests register fakes. Without one, a window-less
// dialog is used: a distribution that needs confirmation comes back cancelled.
void setFabricaVentanaCCosto(FabricaVentanaCCosto fabrica);
std::unique_ptr<VentanaCCosto> crearVentanaCCosto();

} // namespace ccosto
