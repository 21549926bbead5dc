#pragma once
// A figure in a box never loses a digit: when its text would not fit the box's room at the box's
// own font, that box's font shrinks until it does, and comes back when the text fits again.
class QLabel;
class QLineEdit;
class QWidget;

namespace formkit {

void MantieneCifraEntera(QLabel* etiqueta);
void MantieneCifraEntera(QLineEdit* caja);

// The pixels a label or line box gives its text across: its contents less the frame, the text
// margins and the line box's own margin.
int AnchoParaTexto(const QWidget* w);

} // namespace formkit
