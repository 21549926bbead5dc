#pragma once
// The rules on arrays of bound text boxes that need no window: the size and date mask of each box
// from its table's columns, and the clearing of an array. The window's line edits and the payment
// form's own boxes both go through these, so one body serves both.
#include <QString>
#include <vector>

// What the rules need of a bound box.
class CajaEnlazada {
public:
    virtual ~CajaEnlazada() = default;
    virtual int Index() const = 0; // place in its control array, -1 when none
    virtual QString DataField() const = 0;
    virtual void setTag(const QString& tag) = 0;
    virtual void setMaxLength(int n) = 0; // 0 = no limit
    virtual void setText(const QString& texto) = 0;
};

// A column as the table declares it: ADO type number and defined size.
struct ColumnaDeclarada {
    QString nombre;
    int tipoAdo = 0;
    long long tamanoDefinido = 0;
};

namespace cajas {

// Every box bound to a column gets the column's length; a date column also the "FECHA" mask and a
// column that is neither text nor date the length 0 (the number mask). A null entry is a gap: the
// walk stops there with the operator's message and the answer is false.
bool LimitaTextos(const std::vector<CajaEnlazada*>& texto, const std::vector<ColumnaDeclarada>& columnas);

// Empties a box of an array when its place is at least `desde`, or it is in no array.
void Limpia(CajaEnlazada& caja, int desde);

} // namespace cajas
