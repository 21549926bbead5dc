#pragma once
// What the whole-order check holds while it walks every line of the order: the grid editors and
// the views it keeps still, the status bar's line, the dialogs shown over the cell they are about,
// the documents grid indexed by voucher, and the means accounts and amounts read once per check.
// Used by the validation entry alone.
#include "payment/modelo/controles_pago.h"
#include "payment/modelo/formulario_pago.h"

#include "platform/currency.h"
#include "platform/dialogs.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace validacion::recorrido {

using platform::Currency;

inline bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The amounts of texts while the whole-order check runs: every line adds up the same totals.
// Kept by the text itself, so a total that changes is read again.
extern QHash<QString, Currency>* gImportes;

Currency importeDeTexto(const QString& texto);

QString claveDeLinea(const GrillaPago& g, int fila);

// The whole-order check looks every documents line's voucher up in the pending list and in the
// grid; scanning both for each line made a save grow with the square of its documents. The list
// finds a key itself; while the check runs, the grid is indexed by voucher key, once. An index
// answer is confirmed against the grid and a miss is looked for the long way, so an entry gone
// stale never decides; the rule that writes a line's key columns drops the grid's index.
// A key compared and hashed without regard to case, as `igual` compares: no folded copy of
// every key is made to index it.
struct SinCaso {
    QString texto;
    bool operator==(const SinCaso& o) const { return igual(texto, o.texto); }
};
size_t qHash(const SinCaso& k, size_t semilla = 0);

struct IndiceDocumentos {
    const GrillaPago* grilla = nullptr;
    bool conFilas = false;
    QHash<SinCaso, int> filas; // first line by key
};
extern IndiceDocumentos* gIndice;

class IndiceDelChequeo {
public:
    explicit IndiceDelChequeo(const GrillaPago& g) : m_antes(gIndice) {
        m_indice.grilla = &g;
        gIndice = &m_indice;
    }
    ~IndiceDelChequeo() { gIndice = m_antes; }
    IndiceDelChequeo(const IndiceDelChequeo&) = delete;
    IndiceDelChequeo& operator=(const IndiceDelChequeo&) = delete;

private:
    IndiceDocumentos m_indice;
    IndiceDocumentos* m_antes;
};

// The grid editor as the whole-order check uses it: its binding is the editor's own, its text is
// kept here (cut to the editor's length as a line box cuts it) and reaches the editor once, when
// the check ends. Laying a hidden box's text out again for every cell it reads was most of the
// check's own work. A box in memory is used as it is.
class EditorDelChequeo : public CajaTexto {
public:
    explicit EditorDelChequeo(CajaTexto& editor)
        : m_editor(editor), m_text(editor.Text()), m_aparte(!dynamic_cast<CajaMemoria*>(&editor)) {}
    ~EditorDelChequeo() override { entrega(); }
    EditorDelChequeo(const EditorDelChequeo&) = delete;
    EditorDelChequeo& operator=(const EditorDelChequeo&) = delete;

    // The editor holds what the check left in it: its column's field, tag and length (a box's
    // named properties cost a lookup each, and the check sets them for every cell) and its text.
    void entrega() {
        if (m_dataField) m_editor.setDataField(*std::exchange(m_dataField, std::nullopt));
        if (m_tag) m_editor.setTag(*std::exchange(m_tag, std::nullopt));
        if (m_maxLength) m_editor.setMaxLength(*std::exchange(m_maxLength, std::nullopt));
        if (!m_cambiado) return;
        m_cambiado = false;
        m_editor.setText(m_text);
    }
    QString Name() const override { return m_editor.Name(); }
    int Index() const override { return m_editor.Index(); }
    QString DataField() const override { return m_dataField ? *m_dataField : m_editor.DataField(); }
    void setDataField(const QString& campo) override {
        if (!m_aparte) return m_editor.setDataField(campo);
        m_dataField = campo;
    }
    QString Tag() const override { return m_tag ? *m_tag : m_editor.Tag(); }
    void setTag(const QString& tag) override {
        if (!m_aparte) return m_editor.setTag(tag);
        m_tag = tag;
    }
    int MaxLength() const override { return m_maxLength ? *m_maxLength : m_editor.MaxLength(); }
    void setMaxLength(int n) override {
        if (!m_aparte) return m_editor.setMaxLength(n);
        m_maxLength = n;
        if (m_text.size() > limite()) setText(m_text);
    }
    QString Text() const override { return m_aparte ? m_text : m_editor.Text(); }
    void setText(const QString& texto) override {
        if (!m_aparte) return m_editor.setText(texto);
        m_text = texto.left(limite());
        m_cambiado = true;
    }
    // A box whose text was set has its caret at the end.
    int SelStart() const override { return m_cambiado ? int(m_text.size()) : m_editor.SelStart(); }
    void setSelStart(int posicion) override {
        entrega();
        m_editor.setSelStart(posicion);
    }
    bool Enabled() const override { return m_editor.Enabled(); }
    void setEnabled(bool on) override { m_editor.setEnabled(on); }
    bool Visible() const override { return m_editor.Visible(); }
    void setVisible(bool on) override { m_editor.setVisible(on); }
    bool Locked() const override { return m_editor.Locked(); }
    void setLocked(bool on) override { m_editor.setLocked(on); }
    void SetFocus() override {
        entrega();
        m_editor.SetFocus();
    }

private:
    // A box with no length of its own takes as many characters as a line box takes.
    int limite() const { return MaxLength() > 0 ? MaxLength() : 32767; }

    CajaTexto& m_editor;
    QString m_text;
    std::optional<QString> m_dataField, m_tag;
    std::optional<int> m_maxLength;
    const bool m_aparte;
    bool m_cambiado = false;
};

// Both grids keep their view where it is while the check walks their lines by the current cell;
// once let go (before the check gives the focus to a cell or returns) they show where it ended.
class VistasRetenidas {
public:
    VistasRetenidas(GrillaPago& g1, GrillaPago& g2) : m_g1(g1), m_g2(g2) {
        m_g1.retenVista(true);
        m_g2.retenVista(true);
    }
    ~VistasRetenidas() { suelta(); }
    VistasRetenidas(const VistasRetenidas&) = delete;
    VistasRetenidas& operator=(const VistasRetenidas&) = delete;
    void suelta() {
        if (std::exchange(m_sueltas, true)) return;
        m_g1.retenVista(false);
        m_g2.retenVista(false);
    }
    void retiene() {
        if (!std::exchange(m_sueltas, false)) return;
        m_g1.retenVista(true);
        m_g2.retenVista(true);
    }

private:
    GrillaPago& m_g1;
    GrillaPago& m_g2;
    bool m_sueltas = false;
};

// The line the check stands on, for the status bar. Nothing paints the bar while the check runs,
// so the text reaches it only when something could show it: a dialog the check opens, or the check
// leaving. Putting it there at every line was a tenth of the check.
class BarraDelChequeo {
public:
    explicit BarraDelChequeo(FormularioPago& f) : m_f(f) {}
    ~BarraDelChequeo() {
        try {
            entrega();
        } catch (...) {
        }
    }
    BarraDelChequeo(const BarraDelChequeo&) = delete;
    BarraDelChequeo& operator=(const BarraDelChequeo&) = delete;
    void pon(QString texto) { m_texto = std::move(texto); }
    void entrega() {
        if (m_texto) m_f.ActualizaBarraEstado(*std::exchange(m_texto, std::nullopt));
    }
    // The check's own closing message takes the bar.
    void descarta() { m_texto.reset(); }

private:
    FormularioPago& m_f;
    std::optional<QString> m_texto;
};

// While the check runs, whatever it shows (a refusal, a question, an error) finds the grids and
// the editors as they would be without the holds above: the message shows over the cell it is
// about. The service the program had comes back when the check ends.
class DialogosDelChequeo : public platform::DialogService {
public:
    explicit DialogosDelChequeo(std::function<void(bool)> muestra) : m_muestra(std::move(muestra)) {}
    int msgBox(const QString& text, int style, const QString& title) override {
        Muestra m(*this);
        return m_previo->msgBox(text, style, title);
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        Muestra m(*this);
        return m_previo->inputBox(prompt, title, defaultText);
    }
    void timedNotice(const QString& text, const QString& title, int milliseconds) override {
        Muestra m(*this);
        m_previo->timedNotice(text, title, milliseconds);
    }
    QString fileDialog(const platform::FileDialogRequest& request) override {
        Muestra m(*this);
        return m_previo->fileDialog(request);
    }
    QStringList fileDialogMultiple(const platform::FileDialogRequest& request) override {
        Muestra m(*this);
        return m_previo->fileDialogMultiple(request);
    }
    std::optional<QDate> dateDialog(const platform::DateDialogRequest& request) override {
        Muestra m(*this);
        return m_previo->dateDialog(request);
    }
    std::shared_ptr<platform::DialogService> m_previo;

private:
    // The holds are let go while the dialog shows and taken again after it.
    struct Muestra {
        explicit Muestra(DialogosDelChequeo& d) : d(d) { d.m_muestra(true); }
        ~Muestra() { d.m_muestra(false); }
        DialogosDelChequeo& d;
    };
    std::function<void(bool)> m_muestra;
};

class DialogosInstalados {
public:
    explicit DialogosInstalados(std::function<void(bool)> muestra)
        : m_propio(std::make_shared<DialogosDelChequeo>(std::move(muestra))) {
        m_propio->m_previo = platform::DialogService::install(m_propio);
    }
    ~DialogosInstalados() { platform::DialogService::install(m_propio->m_previo); }
    DialogosInstalados(const DialogosInstalados&) = delete;
    DialogosInstalados& operator=(const DialogosInstalados&) = delete;

private:
    std::shared_ptr<DialogosDelChequeo> m_propio;
};

IndiceDocumentos* indicePara(const GrillaPago& g);

void olvidaFilas(const GrillaPago& g);

// The first line holding the voucher (columns 0 to 3 joined), 0 when none.
int lineaDelComprobante(GrillaPago& g, const QString& clave);

// While the whole-order check runs (it confirms the cells as they stand).
extern bool enChequeo;

// The account of an optional code as the means rules read it: whether there is one, its means
// kind and its view.
struct CuentaMedio {
    bool hay = false;
    QString medio, vista;
};
// What the whole-order check asks of the means accounts, once per code while it runs: every line
// of a cash order asks the same questions of the same account. The check writes no account, and a
// check started later reads them again.
struct CuentasDelChequeo {
    QHash<QString, CuentaMedio> porOpcional; // the account of this optional code
    QHash<QString, bool> cheque;             // a cheque account
};
extern CuentasDelChequeo* gCuentas;

class CuentasRetenidas {
public:
    CuentasRetenidas() : m_antes(gCuentas), m_importesAntes(gImportes) {
        gCuentas = &m_cuentas;
        gImportes = &m_importes;
    }
    ~CuentasRetenidas() {
        gCuentas = m_antes;
        gImportes = m_importesAntes;
    }
    CuentasRetenidas(const CuentasRetenidas&) = delete;
    CuentasRetenidas& operator=(const CuentasRetenidas&) = delete;

private:
    CuentasDelChequeo m_cuentas;
    CuentasDelChequeo* m_antes;
    QHash<QString, Currency> m_importes;
    QHash<QString, Currency>* m_importesAntes;
};

// The answer kept by the check for `clave`, or `lee` run (and kept while the check runs). A read
// that fails keeps nothing.
template <typename T>
T retenida(QHash<QString, T> CuentasDelChequeo::*cual, const QString& clave, const std::function<T()>& lee) {
    if (!gCuentas) return lee();
    QHash<QString, T>& h = gCuentas->*cual;
    const auto it = h.constFind(clave);
    if (it != h.cend()) return *it;
    T r = lee();
    h.insert(clave, r);
    return r;
}

} // namespace validacion::recorrido
