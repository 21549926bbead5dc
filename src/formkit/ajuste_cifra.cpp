/*
 * Fits the text of a label or line box to its width by shrinking the font in quarter-point steps,
 * measuring against the room AnchoParaTexto reports. A filter object owned by the widget repeats
 * the fit on resize, show, style change and outside font change; a line box adds its textChanged
 * signal, and a label is measured as it is about to paint. A fit starts again from the remembered
 * base font, which is how the size grows back when the text gets shorter.
 */
#include "formkit/ajuste_cifra.h"

#include <QEvent>
#include <QVariant>
#include <algorithm>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

namespace formkit {

namespace {

// Shrinking stops at this size even when the text is still wider than the box.
constexpr double kMenorPunto = 4.0;
// QLineEdit keeps this much on each side of its text inside the contents.
constexpr int kMargenLinea = 2;

class AjusteCifra : public QObject {
public:
    explicit AjusteCifra(QWidget* w) : QObject(w), m_w(w), m_base(w->font()) { w->installEventFilter(this); }

    void aplica() {
        if (!m_w) return;
        const QString t = texto();
        QFont f = m_base;
        const int lugar = AnchoParaTexto(m_w);
        if (!t.isEmpty() && lugar > 0) {
            // A font set in pixels reports no point size (-1), so the size really in use is taken
            // from QFontInfo.
            double tam = f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF();
            while (QFontMetricsF(f, m_w).horizontalAdvance(t) > lugar && tam > kMenorPunto) {
                tam = std::max(kMenorPunto, tam - 0.25);
                f.setPointSizeF(tam);
            }
        }
        // Stops here when the fit is already in force; otherwise a label's paint would set the
        // font, which asks for another paint, without end.
        if (m_w->font() == f) return;
        // setFont delivers FontChange to the filter before it returns; the flag keeps the shrunken
        // font from being stored as the base.
        m_propio = true;
        m_w->setFont(f);
        m_propio = false;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != m_w) return false;
        switch (e->type()) {
        case QEvent::FontChange:
            // A font set from outside (the form's style) is the box's own size from now on.
            if (!m_propio) {
                m_base = m_w->font();
                aplica();
            }
            break;
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::StyleChange:
            aplica();
            break;
        case QEvent::Paint:
            // A label's text is set without a signal: measured before it is drawn.
            if (qobject_cast<QLabel*>(m_w)) aplica();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // What must show: blanks padding a figure on its aligned side may fall outside the box.
    QString texto() const {
        QString t;
        Qt::Alignment a;
        if (auto* l = qobject_cast<QLabel*>(m_w.data())) {
            t = l->text();
            a = l->alignment();
        } else if (auto* c = qobject_cast<QLineEdit*>(m_w.data())) {
            t = c->displayText();
            a = c->alignment();
        }
        // Right-aligned text drops blanks at both ends; otherwise leading blanks still count,
        // since they push the figure along.
        if (a & Qt::AlignRight) return t.trimmed();
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        return t;
    }

    QPointer<QWidget> m_w;
    QFont m_base;
    bool m_propio = false;
};

} // namespace

int AnchoParaTexto(const QWidget* w) {
    if (auto* c = qobject_cast<const QLineEdit*>(w)) {
        QStyleOptionFrame o;
        o.initFrom(c);
        o.rect = c->contentsRect();
        o.lineWidth = c->hasFrame() ? c->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, c) : 0;
        o.midLineWidth = 0;
        o.state |= QStyle::State_Sunken;
        const QRect r =
            c->style()->subElementRect(QStyle::SE_LineEditContents, &o, c).marginsRemoved(c->textMargins());
        return r.width() - 2 * kMargenLinea;
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->contentsRect().width() - 2 * l->margin();
    return w->contentsRect().width();
}

constexpr const char* kInstalado = "formkitCifraEntera";

void MantieneCifraEntera(QLabel* etiqueta) {
    // The property marks a widget that already has its fitter, so a repeated call adds no second
    // filter.
    if (!etiqueta || etiqueta->property(kInstalado).toBool()) return;
    etiqueta->setProperty(kInstalado, true);
    (new AjusteCifra(etiqueta))->aplica();
}

void MantieneCifraEntera(QLineEdit* caja) {
    if (!caja || caja->property(kInstalado).toBool()) return;
    caja->setProperty(kInstalado, true);
    auto* a = new AjusteCifra(caja);
    QObject::connect(caja, &QLineEdit::textChanged, a, [a] { a->aplica(); });
    a->aplica();
}

} // namespace formkit
