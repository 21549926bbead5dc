#include "formkit/status_bar.h"

#include "core/login_context.h"
#include "core/version.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/errors.h"

#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <algorithm>
#include <array>
#include <functional>

namespace ModGlobal {

namespace {

const char* const kPosicion = "posicionBarraEstado";
constexpr int kPaneles = 7;
// Share of the bar's width of each panel, by position.
constexpr std::array<double, kPaneles> kAnchos = {0.05, 0.15, 0.15, 0.15, 0.1, 0.1, 0.3};
const std::array<QString, kPaneles> kClaves = {QStringLiteral("VERSION"),     QStringLiteral("SERVER"),
                                               QStringLiteral("BASEDEDATOS"), QStringLiteral("USUARIO"),
                                               QStringLiteral("CAJA"),        QString(),
                                               QStringLiteral("MENSAJE")};

void paso(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::VbError&) {
    }
}

void ponTexto(QStatusBar* barra, const QString& clave, const QString& texto, bool conAyuda) {
    if (QLabel* panel = PanelBarraEstado(barra, clave)) {
        panel->setText(texto);
        if (conAyuda) panel->setToolTip(texto);
    }
}

// The box's description, read through `tabla`; blank when it is missing or cannot be read.
QString descripcionCaja(const QString& tabla, const QString& cajaGuardada) {
    const QVariant valor = gDB().DatosTabla(tabla, cajaGuardada, QStringLiteral("Descripcion"),
                                            QStringLiteral("IdCajas"), 8, QString(), true, true);
    return gFunciones().CampoATexto(valor);
}

QString fechaDeHoy() {
    // A check updates the bar at every line: the day's text is made once a day.
    static QDate dia;
    static QString texto;
    const QDate hoy = platform::Now().date();
    if (hoy != dia || texto.isEmpty()) {
        texto = hoy.toString(QStringLiteral("dd/MM/yyyy"));
        dia = hoy;
    }
    return texto;
}

} // namespace

void PreparaBarraEstado(QStatusBar* barraEstado) {
    if (!barraEstado) return;
    barraEstado->setSizeGripEnabled(false);
    for (int i = 0; i < kPaneles; ++i) {
        auto* panel = new QLabel(barraEstado);
        panel->setObjectName(kClaves[size_t(i)]);
        panel->setProperty(kPosicion, i + 1);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        barraEstado->addWidget(panel);
    }
    if (QLabel* fecha = PanelBarraEstado(barraEstado, 6)) fecha->setText(fechaDeHoy());
}

QLabel* PanelBarraEstado(QStatusBar* barraEstado, const QString& clave) {
    if (!barraEstado || clave.isEmpty()) return nullptr;
    // The name first: reading a property looks it up by name in every class of the label.
    for (QLabel* panel : barraEstado->findChildren<QLabel*>()) {
        if (panel->objectName().compare(clave, Qt::CaseInsensitive) == 0 && panel->property(kPosicion).isValid())
            return panel;
    }
    return nullptr;
}

namespace {

// The bar's panels by position (null where missing), found in one pass. A panel is named after
// its position when the bar is made: the name is compared first, as reading a property looks it
// up by name, and a check of many lines updates the bar at each.
std::array<QLabel*, kPaneles> buscaPaneles(QStatusBar* barraEstado) {
    std::array<QLabel*, kPaneles> panel{};
    if (!barraEstado) return panel;
    for (QLabel* l : barraEstado->findChildren<QLabel*>())
        for (size_t i = 0; i < panel.size(); ++i)
            if (!panel[i] && l->objectName() == kClaves[i] && l->property(kPosicion).toInt() == int(i) + 1)
                panel[i] = l;
    return panel;
}

// The last bar's whole set of panels, kept while each is still there, on that bar, under its name
// (a check of a hundred lines asks for them at every line, and the search reads every label's
// properties by name). A bar lacking a panel is searched every time, as one may be added to it.
std::array<QLabel*, kPaneles> paneles(QStatusBar* barraEstado) {
    static QPointer<QStatusBar> barra;
    static std::array<QPointer<QLabel>, kPaneles> guardados;
    if (barraEstado && barra == barraEstado) {
        std::array<QLabel*, kPaneles> panel{};
        bool vigentes = true;
        for (size_t i = 0; i < panel.size() && vigentes; ++i) {
            QLabel* l = guardados[i];
            vigentes = l && barraEstado->isAncestorOf(l) && l->objectName() == kClaves[i];
            panel[i] = l;
        }
        if (vigentes) return panel;
    }
    const std::array<QLabel*, kPaneles> panel = buscaPaneles(barraEstado);
    barra = nullptr;
    if (barraEstado && std::all_of(panel.begin(), panel.end(), [](QLabel* l) { return l != nullptr; })) {
        barra = barraEstado;
        for (size_t i = 0; i < panel.size(); ++i)
            guardados[i] = panel[i];
    }
    return panel;
}

} // namespace

QLabel* PanelBarraEstado(QStatusBar* barraEstado, int posicion) {
    if (posicion < 1 || posicion > kPaneles) return nullptr;
    return paneles(barraEstado)[size_t(posicion - 1)];
}

void AjustaAnchosBarraEstado(QStatusBar* barraEstado) {
    if (!barraEstado) return;
    const int ancho = barraEstado->width();
    const auto panel = paneles(barraEstado);
    for (size_t i = 0; i < panel.size(); ++i)
        if (panel[i]) panel[i]->setFixedWidth(int(ancho * kAnchos[i]));
}

void RehaceBarraEstado(QStatusBar* barraEstado, const QString& mensaje) {
    if (QLabel* servidor = PanelBarraEstado(barraEstado, QStringLiteral("SERVER"))) servidor->clear();
    ActualizaBarraEstado(barraEstado, mensaje);
}

void ActualizaBarraEstado(QStatusBar* barraEstado, const QString& mensaje) {
    if (!barraEstado) return;
    const auto panel = paneles(barraEstado);
    if (panel[6]) panel[6]->setText(mensaje);
    // The date panel always shows today, as a clock panel would.
    if (panel[5]) {
        const QString hoy = fechaDeHoy();
        if (panel[5]->text() != hoy) panel[5]->setText(hoy);
    }
    // A bar already filled keeps its texts: only the message changes.
    if (panel[1] && !panel[1]->text().isEmpty()) return;
    paso([&] { AjustaAnchosBarraEstado(barraEstado); });
    DB_Dll& db = gDB();
    paso([&] {
        ponTexto(barraEstado, QStringLiteral("SERVER"), QStringLiteral("Srv: ") + db.gServidor, true);
    });
    paso([&] {
        const QString usuario = gUsuarioSistema.isEmpty() ? db.gUsuario : gUsuarioSistema;
        ponTexto(barraEstado, QStringLiteral("USUARIO"), QStringLiteral("Uid: ") + usuario, true);
    });
    paso([&] {
        ponTexto(barraEstado, QStringLiteral("BASEDEDATOS"), QStringLiteral("Db: ") + db.gDBName, true);
    });

    if (gCaja.isEmpty()) gCaja = QStringLiteral("1");
    // Boxes are stored right-aligned in four characters; the search uses that form.
    const QString cajaGuardada = gFunciones().FormatoCodigo(gCaja.trimmed(), 4);
    const QString descripcionNueva = QStringLiteral("CAJA ") + gCaja;
    bool faltante = false;
    paso([&] {
        if (!db.gOpenFlag) return;
        if (!descripcionCaja(QStringLiteral("@Admin_V_TA_Cajas"), cajaGuardada).trimmed().isEmpty()) return;
        if (!db.gEsAdmin) {
            // Only an administrator may add a box; the others see its default name.
            faltante = true;
            return;
        }
        const QString alta = QStringLiteral("INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES(") +
                             db.SQLValue(cajaGuardada, QStringLiteral("'")).toString() + QStringLiteral(",") +
                             db.SQLValue(descripcionNueva, QStringLiteral("'")).toString() +
                             QStringLiteral(")");
        db.EjecutaConsultaSQL(alta);
    });
    paso([&] {
        QString descripcion;
        if (faltante)
            descripcion = descripcionNueva;
        else if (db.gOpenFlag)
            descripcion = descripcionCaja(QStringLiteral("V_TA_Cajas"), cajaGuardada);
        ponTexto(barraEstado, QStringLiteral("CAJA"), gCaja + QStringLiteral(" ") + descripcion, true);
    });
    paso([&] {
        ponTexto(barraEstado, QStringLiteral("VERSION"), QStringLiteral("V.") + app::versionText(), false);
    });
}

} // namespace ModGlobal
