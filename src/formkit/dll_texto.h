#pragma once
// Rules for the arrays of bound text boxes of the data-entry forms: find a box by its column, fill
// them from a row, size them from the table's columns, number the tab order, clear a form, move the
// focus with Enter and the arrows, and filter typed characters by the mask in the box's Tag.
//
// A box is a QLineEdit carrying dynamic properties: "DataField" (its column), "Tag" (its mask:
// "FECHA", "FMTHORA", "FMTPATENTE"), "Index" (its place in a control array), "MaxLength" (the old
// meaning: 0 = no limit, which is also the number mask) and "Digitos" (a box without a limit that
// holds a number written in digits, not an amount: how many it takes). A control array is a vector
// of boxes whose position is the index; a null entry is a gap.
#include "core/cajas_enlazadas.h"
#include "platform/currency.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QWidget;

using TextArray = std::vector<QLineEdit*>;


// The current row of a recordset, as ClsAsignarDatos needs it.
struct FilaRecordset {
    bool bof = false;
    bool sinFila = false; // no current row (EOF or empty)
    // nullopt: the recordset has no such column; a null QVariant is a database NULL.
    std::function<std::optional<QVariant>(const QString& campo)> campo;
};

class Dll_Texto : public QObject {
    Q_OBJECT
public:
    static constexpr int NoEncontrado = -1;

    explicit Dll_Texto(QObject* parent = nullptr) : QObject(parent) {}

    void ClsAsignarDatos(const TextArray& texto, const FilaRecordset& LRCS);
    void ClsTabindex(const TextArray& texto, std::optional<int> Desde = {}, std::optional<int> Hasta = {},
                     std::optional<int> PrimerTab = {});
    // Columns in the table's declared order.
    void ClsLimitaTextos(const TextArray& texto, const std::vector<ColumnaDeclarada>& columnas);
    void ClsInicializa(QWidget* Formular, int Desde = 0, const QString& NombreLabel = QStringLiteral(".."),
                       const QString& SoloObjeto = {});
    static bool ClsValidar(int KeyCode);
    // Enter and Down move to the next control, Up to the previous. `desde` is the box the key came
    // from (the focused widget when null).
    void ClsKeyDown(int& KeyCode, QWidget* desde = nullptr);
    // KeyAscii is the typed character's code; 0 afterwards cancels the key. `exacto`: the amount
    // a number box also takes with all its decimals (TeclaImporte).
    void ClsDatosOk(QLineEdit* Textos, int& KeyAscii,
                    std::optional<platform::Currency> exacto = std::nullopt);
    static QString SimboloDec();
    // The key rule of an amount box: a key passes when the text it makes is an amount, or can still
    // become one, as the amount reader (platform::LeeImporte) reads it, with at most `decimales`
    // decimals (-1: the configured ones). A digit, sign or separator refused is told in a timed
    // notice; other characters are refused quietly. KeyAscii 0 refuses the key; the key is never
    // changed into another. `exacto`, when given, is an amount the box also takes with all its
    // decimals: a key passes while the text can still become it.
    static void TeclaImporte(const QLineEdit* box, int& KeyAscii, int decimales = -1,
                             std::optional<platform::Currency> exacto = std::nullopt);
    // The key rule of a box of digits (a voucher's number): only digits, at most `maximo` of them in
    // the text the key makes (where the caret stands, or in place of the selection). Refuses quietly
    // (KeyAscii 0); the caller tells why.
    static void TeclaDigitos(const QLineEdit* box, int& KeyAscii, int maximo);
    // The index of the box bound to the column, or NoEncontrado (after the message when MostrarError).
    int ClsID(const QString& NombreField, const TextArray& texto, bool MostrarError = true);
    // The box bound to the column, or null.
    QLineEdit* Campo(const QString& NombreField, const TextArray& texto, bool MostrarError = true);
    void ClsEnfoque(QLineEdit* Textos, std::optional<QVariant> x = {});

    // Puts the key rules on a box: characters go through ClsDatosOk; Enter, Up and Down move the
    // focus after `validar` (the form's own field check) agrees.
    void Instalar(QLineEdit* box, std::function<bool(QLineEdit*)> validar = {});
    void Instalar(const TextArray& texto, std::function<bool(QLineEdit*)> validar = {});

    // A key pressed in a box as the old KeyPress saw it: its character (Backspace is 8) through
    // `filtro`, the box's input rules, which may change or cancel it. True when the key is done
    // with (a mask wrote it, or it was changed or refused); false leaves the key to the box, as
    // one that types no character.
    static bool FiltraTecla(QLineEdit* box, const QKeyEvent* ke, const std::function<void(int&)>& filtro);

    // The old MaxLength of a box (0 = no limit) and its setter, which keeps Qt's limit in step.
    static int MaxLength(const QLineEdit* box);
    static void SetMaxLength(QLineEdit* box, int n);
    // How many digits a box of digits takes; 0 for any other box (one without a limit is then an
    // amount).
    static int Digitos(const QLineEdit* box);
    static void SetDigitos(QLineEdit* box, int maximo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::pair<QLineEdit*, std::function<bool(QLineEdit*)>>> m_validadores;
};

// The program-wide instance.
Dll_Texto& gTexto();
