#include "controls/codesearch/rt_busquedacodigo.h"

#include "controls/codesearch/busquedacodigo.h"
#include "platform/ui/en_pantalla.h"
#include "widgets/vb.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QVariant>
#include <vector>

namespace Rt_BusquedaCodigo {

namespace {

bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool excluida(const QString& tag) {
    static const char* const sinRecortar[] = {"V_MA_PRECIOSCAB",
                                              "CLASEPR",
                                              "VT_MAPINFO_CALLES",
                                              "MAPINFO_LOCALIDADES",
                                              "MAPINFO_LOCALIDADESCP",
                                              "AP_COMPROBANTES",
                                              "NROPRCOSTO",
                                              "REC",
                                              "OT_E",
                                              "MA_CUENTASSUC"};
    if (igual(tag.trimmed(), QStringLiteral("TA_CODIGOSPOSTALES")) ||
        igual(tag.trimmed(), QStringLiteral("ZONA")))
        return true;
    for (const char* n : sinRecortar)
        if (igual(tag, QString::fromLatin1(n))) return true;
    return false;
}

bool teclaBusca(int k) {
    return k == 116 || k == 32 || (k >= 48 && k <= 57) || (k >= 65 && k <= 90) || (k >= 96 && k <= 122) ||
           k == 46 || k == 8;
}

// Where the control goes, in the coordinates of its own parent.
QPoint posicion(const BusquedaCodigo& control, const QLineEdit* campo, const QString& modo) {
    const int arriba = widgets::twipsToPixels(20, campo);
    if (modo == QLatin1String("1")) return campo->pos() - QPoint(0, arriba);
    if (modo != QLatin1String("0")) return {0, 0};
    // Up to five containers; the outermost one read (the form) is never added.
    std::vector<const QWidget*> niveles;
    for (const QWidget* w = campo->parentWidget(); w && niveles.size() < 5; w = w->parentWidget())
        niveles.push_back(w);
    QPoint p = campo->pos();
    for (size_t i = 0; i + 1 < niveles.size(); ++i)
        p += niveles[i]->pos();
    p.ry() -= arriba;
    // The control lives in the outermost level; map when the host gave it another parent.
    const QWidget* exterior = niveles.empty() ? nullptr : niveles.back();
    const QWidget* padre = control.parentWidget();
    if (exterior && padre && padre != exterior) p = padre->mapFromGlobal(exterior->mapToGlobal(p));
    return p;
}

} // namespace

void UbicarBusquedaCodigo(BusquedaCodigo& control, QLineEdit* campo, int16_t& KeyCode, QString& modo) {
    if (!campo) return;
    const QString tagOriginal = campo->property("Tag").toString();
    if (excluida(tagOriginal)) return;
    QString tag = tagOriginal;
    if (igual(tag, QStringLiteral("Vt_TA_Cpte"))) tag = QStringLiteral("V_TA_Cpte");
    // Whatever happens below, the field keeps its own tag.
    struct Restaura {
        QLineEdit* campo;
        QString tag;
        ~Restaura() { campo->setProperty("Tag", tag); }
    } restaura{campo, tagOriginal};
    campo->setProperty("Tag", tag);

    const int tecla = KeyCode;
    if (!teclaBusca(tecla)) return;
    // The calendar the search may open shows this field's text, never what an earlier search left,
    // with the caret where the field had it.
    if (control.isHidden()) {
        {
            const QSignalBlocker quieto(control.TxtBusqueda);
            control.TxtBusqueda->clear();
        }
        control.Buscar = campo->text();
        control.SelStartInicial = campo->cursorPosition();
    }
    if (!control.BusquedaDisponible(tag)) return;
    if (tecla != 116 && !control.isHidden()) {
        control.Buscar = campo->text();
        control.Busqueda();
        return;
    }
    control.SelStartInicial = campo->cursorPosition();
    control.move(posicion(control, campo, modo));
    const int ancho = campo->width() > widgets::twipsToPixels(3900, campo)
                          ? campo->width()
                          : widgets::twipsToPixels(igual(tag, QStringLiteral("FECHA")) ? 2295 : 3900, campo);
    control.CodigoAnt = campo->text();
    control.CodigoNoConfirmado = campo->text();
    control.resize(ancho, 10 * campo->height());
    control.show();
    control.raise();
    control.TxtBusqueda->setFocus();
    control.Buscar = campo->text();
    control.Busqueda();
    if (!igual(tag, QStringLiteral("FECHA"))) campo->setText(control.CodigoAnt);
    control.show();
    // Over a field near the window's or the screen's edge it moves in, whole: every day of the
    // calendar and the whole list can be clicked.
    control.setCampo(campo);
    platform::DentroDePantallaSobre(&control, campo);
}

} // namespace Rt_BusquedaCodigo
