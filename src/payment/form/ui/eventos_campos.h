#pragma once
// The events of the header fields of the payment window: they follow the field the clerk is in,
// highlight it, filter typed characters, validate on Enter, Up or Down and move on only when the
// value passed, and open the code search while the clerk types in a field whose Tag names a table.
// Leaving a field by Tab or the mouse validates nothing: the save checks the whole order.
#include "platform/teclas.h"

#include <QObject>
#include <functional>
#include <vector>

class QLineEdit;
class FrmMvPagos;

class EventosCampos : public QObject {
    Q_OBJECT
public:
    // `validar` is the form's field check; it leaves the form's error flag set when it refuses.
    EventosCampos(FrmMvPagos& form, std::vector<QLineEdit*> campos, std::function<void(QLineEdit*)> validar);

    void GotFocus(int Index);
    // Returns true when the key was consumed.
    bool KeyDown(int Index, int KeyCode, int Shift);
    void KeyPress(int Index, int& KeyAscii);
    void KeyUp(int Index, int KeyCode, int Shift);
    void LostFocus(int Index);
    void MouseDown(int Index);
    void Validate(int Index, bool& Cancel);

    // The validate-on-leave switch of a field.
    bool CausesValidation(int Index) const { return m_validaAlSalir.at(size_t(Index)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indice(QObject* w) const;
    void selecciona(int Index);
    bool teclaCaracter(int Index, QEvent* event);

    FrmMvPagos& m_form;
    std::vector<QLineEdit*> m_campos;
    std::vector<bool> m_validaAlSalir;
    std::function<void(QLineEdit*)> m_validar;
    // Only the release of a key typed in the field searches: never Ctrl or Alt with a key, a
    // function key, nor a release whose press went elsewhere (a window that closed).
    std::vector<platform::SueltaQueBusca> m_teclasSueltas;
};
