#pragma once
// The notice banner of long tasks: a title, three centred lines, a looping animation and an
// optional cancel button that the task polls.
// A banner the clerk closed is kept hidden and shown again as new by the next notice.
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT
public:
    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

    std::vector<QLabel*> LblCtrol; // three lines
    QLabel* Image1 = nullptr;
    std::vector<QPixmap> ImageList1; // the twelve animation pictures
    QTimer* Timer1 = nullptr;
    QPushButton* CmdDisplayCancelar = nullptr;
    int ImagenActual = 0;

    void Timer1_Timer();
    // As built: no lines, the first picture, Cancelar not pressed, the plain window flags, centred.
    void Reinicia();
};

class Dll_Display {
public:
    Dll_Display() = default;
    ~Dll_Display();
    Dll_Display(const Dll_Display&) = delete;
    Dll_Display& operator=(const Dll_Display&) = delete;

    void CartelInicio(const QString& Titulo, bool PermiteCancelar);
    // A given line replaces that line (a null QString empties it); an omitted one stays.
    void CartelMostrar(bool& Cancelado, std::optional<QString> linea1 = {},
                       std::optional<QString> linea2 = {}, std::optional<QString> linea3 = {});
    void CartelCerrar();
    void Siempre_Visible(bool vNewValue);
    // Closes the banner and lets go of the one kept for the next notice (the application ends).
    void Descarta();

    // The banner while it exists (tests).
    Lbf_CtrlDisplay* banner() const { return m_form; }
    // The least time between two paints of the banner's lines (50 ms); a test that watches every
    // line asks for 0.
    void setPausaEntrePintados(int ms) { m_pausa = ms; }
    int pausaEntrePintados() const { return m_pausa; }

private:
    Lbf_CtrlDisplay* form();
    QPointer<Lbf_CtrlDisplay> m_form;
    // A closed banner, hidden, shown again as new by the next notice: building and styling one
    // at every save cost more than the save's own statements.
    QPointer<Lbf_CtrlDisplay> m_reserva;
    QElapsedTimer m_pintado; // when the banner last took its events
    int m_pausa = 50;
};

// The program-wide instance.
Dll_Display& gDisplay();
