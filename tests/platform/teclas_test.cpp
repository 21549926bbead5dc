// The one step from a key to the character it types.
#include "platform/teclas.h"

#include "platform/dates.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

TEST(Teclas, EditingAndMovingKeysTypeNothingWhateverTheirText) {
    const struct {
        const char* nombre;
        int tecla;
        Qt::KeyboardModifiers mods;
        // The text the event carries, set apart from the key code because the same key can come
        // with different text: Delete appears both with DEL and with none, and must give 0 either
        // way.
        QString texto;
        // Two readings of one key. Enter, Esc and Tab have a code (13, 27, 9) but type no
        // character, so the second is 0; Backspace is 8 in both, since it edits the text. A letter
        // such as ñ gives its single-byte code, 0xF1.
        int ascii, caracter;
    } casos[] = {
        // X11 gives Delete the text DEL: a key of the box, never a character.
        {"Delete de X11", Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), 0, 0},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, QString(), 0, 0},
        {"Inicio", Qt::Key_Home, Qt::NoModifier, QString(), 0, 0},
        {"Fin", Qt::Key_End, Qt::NoModifier, QString(), 0, 0},
        {"Izquierda", Qt::Key_Left, Qt::NoModifier, QString(), 0, 0},
        {"F5", Qt::Key_F5, Qt::NoModifier, QString(), 0, 0},
        // Ctrl with a key is the box's editing command, whatever control character X11 gives.
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"), 0, 0},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"), 0, 0},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"), 0, 0},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"), 0, 0},
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"), 0, 0},
        // What the old KeyPress carried.
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\x08"), 8, 8},
        {"Enter", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), 13, 0},
        {"Enter del teclado numerico", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), 13, 0},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), 27, 0},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), 9, 0},
        {"digito", Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), '5', '5'},
        {"mayuscula", Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), 'A', 'A'},
        {"punto del teclado numerico", Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."), '.', '.'},
        {"enie", Qt::Key_Ntilde, Qt::NoModifier, QStringLiteral("ñ"), 0xF1, 0xF1},
        {"espacio", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), ' ', ' '},
    };
    for (const auto& c : casos) {
        const QKeyEvent ke(QEvent::KeyPress, c.tecla, c.mods, c.texto);
        EXPECT_EQ(platform::TeclaAscii(&ke), c.ascii) << c.nombre;
        EXPECT_EQ(platform::CaracterTecleado(&ke), c.caracter) << c.nombre;
    }
}

TEST(Teclas, DeleteOverASelectionIsBackspaceForTheBoxsRules) {
    const QKeyEvent suprimir(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    // With the flag set, Delete yields the same 8 as Backspace, so a box can pass it on to
    // PasoMarco as a deletion of the selected text. Its own DEL text plays no part.
    EXPECT_EQ(platform::TeclaAscii(&suprimir, true), 8);
    EXPECT_EQ(platform::CaracterTecleado(&suprimir, true), 8);
    // Without a selection Delete stays with the box.
    EXPECT_EQ(platform::CaracterTecleado(&suprimir, false), 0);
    // The flag changes Delete only; a digit over a selection is still that digit.
    const QKeyEvent digito(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    EXPECT_EQ(platform::CaracterTecleado(&digito, true), '5');
}

using platform::Marco;

// One key in a masked box: text, caret, selection (start, length), key; what the box holds after.
TEST(Teclas, TheMaskStepOverTheCaretAndOverASelection) {
    const struct {
        const char* nombre;
        Marco marco;
        const char* texto;
        // A selLargo of 0 means no selection. The caret is given separately from the selection,
        // and tecla is a character code: 8 deletes and 13 is Enter, which checks the whole text
        // instead of replacing what is selected.
        int caret, selInicio, selLargo, tecla;
        // Missing digits are blanks between fixed separators. There are two empty results:
        // deleting the last digit with no selection leaves the bare frame "  /  /    ", while a
        // deletion over a selection that leaves no digit gives "". Enter also gives "" when the
        // value cannot exist, such as 31/02/2024 or 29:99; 29/02/2024 stays, 2024 being a leap
        // year.
        const char* queda;
        // A digit that opens a group leaves the caret at the end of the group, not beside the
        // digit: '1' in an empty date gives 2, and '5' typed at 3 gives 5. A digit typed there
        // fills the blank before the caret, as '0' at caret 5 turns "09:3 " into "09:30".
        int caretQueda;
        // True only where a rejected key leaves a selected text alone. A letter with no selection
        // gives false, because the frame is still rebuilt: "07/0x" comes back as "07/0 /    ",
        // without the stray x.
        bool sinCambio;
    } casos[] = {
        {"primer digito", Marco::Fecha, "", 0, 0, 0, '1', "1 /  /    ", 2, false},
        {"salta la barra", Marco::Fecha, "1 /  /    ", 3, 0, 0, '5', "1 /5 /    ", 5, false},
        {"ultimo digito", Marco::Fecha, "07/03/202 ", 10, 0, 0, '4', "07/03/2024", 10, false},
        {"retroceso al final", Marco::Fecha, "07/03/2024", 10, 0, 0, 8, "07/03/202 ", 9, false},
        {"retroceso al principio", Marco::Fecha, "1 /  /    ", 1, 0, 0, 8, "  /  /    ", 0, false},
        {"letra", Marco::Fecha, "07/0x", 5, 0, 0, 'a', "07/0 /    ", 5, false},
        {"Enter, fecha imposible", Marco::Fecha, "31/02/2024", 10, 0, 0, 13, "", 0, false},
        {"Enter, fecha", Marco::Fecha, "29/02/2024", 10, 0, 0, 13, "29/02/2024", 10, false},
        {"Enter sobre la seleccion", Marco::Fecha, "17/12/2026", 10, 0, 10, 13, "17/12/2026", 10, false},
        // Over a selection the key replaces it whole.
        {"digito sobre todo", Marco::Fecha, "17/12/2026", 10, 0, 10, '3', "3 /  /    ", 2, false},
        {"retroceso sobre todo", Marco::Fecha, "17/12/2026", 10, 0, 10, 8, "", 0, false},
        {"retroceso sobre los digitos", Marco::Fecha, "31/12/26  ", 8, 0, 8, 8, "", 0, false},
        {"digito sobre el mes", Marco::Fecha, "17/12/2026", 5, 3, 2, '0', "17/0 /2026", 5, false},
        {"retroceso sobre el mes", Marco::Fecha, "17/12/2026", 5, 3, 2, 8, "17/  /2026", 4, false},
        {"retroceso sobre el dia", Marco::Fecha, "17/12/2026", 2, 0, 2, 8, "  /12/2026", 0, false},
        {"letra sobre todo", Marco::Fecha, "17/12/2026", 10, 0, 10, 'a', "17/12/2026", 10, true},
        {"hora", Marco::Hora, "09:3 ", 5, 0, 0, '0', "09:30", 5, false},
        {"digito sobre la hora", Marco::Hora, "09:30", 5, 0, 5, '1', "1 :  ", 2, false},
        {"retroceso sobre la hora", Marco::Hora, "09:30", 5, 0, 5, 8, "", 0, false},
        {"Enter, hora imposible", Marco::Hora, "29:99", 5, 0, 0, 13, "", 0, false},
    };
    for (const auto& c : casos) {
        // The width of a full frame, separators included: dd/mm/yyyy takes 10 places and hh:mm
        // takes 5.
        const int largo = c.marco == Marco::Fecha ? 10 : 5;
        const platform::TeclaEnMarco r = platform::PasoMarco(c.marco, QString::fromLatin1(c.texto), c.caret,
                                                             c.selInicio, c.selLargo, c.tecla, largo);
        EXPECT_EQ(r.texto, QString::fromLatin1(c.queda)) << c.nombre;
        EXPECT_EQ(r.caret, c.caretQueda) << c.nombre;
        EXPECT_EQ(r.sinCambio, c.sinCambio) << c.nombre;
    }
}

// Digits typed over a whole date start the frame afresh: 311226 is 31/12/26, read as 2026; an
// old text never shows through.
TEST(Teclas, ADateTypedOverTheWholeSelectionStartsAfresh) {
    const struct {
        const char* teclas;
        const char* queda;
    } casos[] = {{"311226", "31/12/26  "}, {"15012027", "15/01/2027"}, {"07032024", "07/03/2024"}};
    for (const auto& c : casos) {
        QString texto = QStringLiteral("17/12/2026");
        // The state after selecting the whole date: caret at the end, all ten characters selected
        // from position 0.
        int caret = 10, selLargo = 10;
        for (const char* t = c.teclas; *t; ++t) {
            // Each step starts from the text and caret the previous one returned. For 311226, the
            // '3' replaces the whole date and gives "3 /  /    " with the caret at 2, the '1'
            // completes the day, and the last two digits leave the year as "26  ".
            const platform::TeclaEnMarco r = platform::PasoMarco(Marco::Fecha, texto, caret, 0, selLargo, *t, 10);
            texto = r.texto;
            caret = r.caret;
            // The first key uses up the selection. Kept at 10, it would make every later digit
            // replace the whole text again.
            selLargo = 0;
        }
        EXPECT_EQ(texto, QString::fromLatin1(c.queda)) << c.teclas;
    }
    // The two blanks left in the year do not stop the reading: two digits are enough and 26
    // becomes 2026.
    EXPECT_EQ(platform::FechaTecleada(QStringLiteral("31/12/26  ")), QDate(2026, 12, 31));
}

// Only a key typed in the box searches when let go: never Ctrl or Alt with a key, whichever is let
// go first, nor a function key, nor a release whose press went elsewhere.
TEST(Teclas, OnlyAKeyTypedInTheBoxSearchesWhenLetGo) {
    const struct {
        const char* nombre;
        int tecla;
        // Held at the press and at the release separately, since either one rules the search out.
        // When Ctrl is let go before A, the release carries no modifier and only the remembered
        // press can tell.
        Qt::KeyboardModifiers alPresionar, alSoltar;
        // With presionada false the box receives a release without its press, as when the focus
        // moved while the key was down.
        bool presionada, busca;
    } casos[] = {
        {"letra", Qt::Key_A, Qt::NoModifier, Qt::NoModifier, true, true},
        {"digito", Qt::Key_1, Qt::NoModifier, Qt::NoModifier, true, true},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, Qt::NoModifier, true, true},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, Qt::ControlModifier, true, false},
        {"Ctrl soltado antes que A", Qt::Key_A, Qt::ControlModifier, Qt::NoModifier, true, false},
        {"Ctrl apretado antes de soltar", Qt::Key_A, Qt::NoModifier, Qt::ControlModifier, true, false},
        {"Alt+B", Qt::Key_B, Qt::AltModifier, Qt::AltModifier, true, false},
        {"F5", Qt::Key_F5, Qt::NoModifier, Qt::NoModifier, true, false},
        {"apretada en otro control", Qt::Key_A, Qt::NoModifier, Qt::NoModifier, false, false},
    };
    for (const auto& c : casos) {
        // A fresh object for each case, so a press remembered from one cannot answer for the next.
        platform::SueltaQueBusca sueltas;
        if (c.presionada) {
            // Built without text, so the expected answers depend on the key and its modifiers, not
            // on a typed character. Delete therefore counts as a key that searches, although it
            // types nothing.
            const QKeyEvent press(QEvent::KeyPress, c.tecla, c.alPresionar);
            sueltas.presiona(&press);
        }
        const QKeyEvent release(QEvent::KeyRelease, c.tecla, c.alSoltar);
        // The order of the two calls matters: the first one consumes the press, so the same
        // release asked about again must give false even where it has just searched.
        EXPECT_EQ(sueltas.suelta(&release), c.busca) << c.nombre;
        // The release is used up.
        EXPECT_FALSE(sueltas.suelta(&release)) << c.nombre;
    }
}

} // namespace
