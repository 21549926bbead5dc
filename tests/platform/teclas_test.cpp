// The one step from a key to the character it types.
#include "platform/teclas.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

TEST(Teclas, EditingAndMovingKeysTypeNothingWhateverTheirText) {
    const struct {
        const char* nombre;
        int tecla;
        Qt::KeyboardModifiers mods;
        QString texto;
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

} // namespace
