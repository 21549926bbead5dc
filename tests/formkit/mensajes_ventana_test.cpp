/*
 * Checks the answers of ManejaMensajeVentana: the width when a combo box takes it, -1 for another
 * widget or null, 0 for another message.
 */
#include "ext/ext_sistema.h"
#include "formkit/mensajes_ventana.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(MensajesVentana, OnlyTheListWidthMessageOfAComboBoxIsAnswered) {
    QComboBox combo;
    QLineEdit caja;
    EXPECT_EQ(formkit::ManejaMensajeVentana(&combo, ExtSistema::MensajeAnchoLista, 250, 0), 250);
    EXPECT_EQ(combo.view()->minimumWidth(), 250);
    EXPECT_EQ(formkit::ManejaMensajeVentana(&caja, ExtSistema::MensajeAnchoLista, 250, 0), -1);
    EXPECT_EQ(formkit::ManejaMensajeVentana(nullptr, ExtSistema::MensajeAnchoLista, 250, 0), -1);
    EXPECT_EQ(formkit::ManejaMensajeVentana(&combo, 0x0010, 1, 0), 0);
    // The 1 sent with the other message must not be taken as a width.
    EXPECT_EQ(combo.view()->minimumWidth(), 250);
}

} // namespace
