// The calendar of date fields.
#include "codesearch_fixture.h"

#include "platform/dates.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

namespace {

// QWidget::palette() answers for the widget's present state, so a disabled button gives its
// disabled colour. The colour checks rely on the calendar colouring its days through this palette
// role.
QColor colorDe(const QToolButton* b) {
    return b->palette().color(QPalette::ButtonText);
}

} // namespace

class CalendarioTest : public CodeSearchTest {
protected:
    // The Tag must be in place before keyUp, because it decides whether the calendar or the list
    // opens.
    void abreFecha(const QString& texto) {
        m_campo->setProperty("Tag", QStringLiteral("FECHA"));
        keyUp(Qt::Key_0, texto);
    }
};

// The grid has 42 cells, six weeks that start on Sunday. 1 March 2024 is a Friday, so five cells
// stay empty and day n sits at index 5 + n - 1: day 31 is at 35.
TEST_F(CalendarioTest, MarzoDe2024) {
    abreFecha(QString());
    ASSERT_TRUE(m_control->calendarioVisible());
    EXPECT_TRUE(m_control->LstBusqueda->isHidden());
    // Draws the month given in the arguments, so the checks do not depend on today's date, with
    // which an empty field may open.
    m_control->ArmarAlmanaque(3, 2024);
    const auto& d = m_control->OptDia;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d[size_t(i)]->text(), QStringLiteral(".")) << i;
        EXPECT_FALSE(d[size_t(i)]->isEnabled());
    }
    EXPECT_EQ(d[5]->text(), QStringLiteral("1"));
    EXPECT_EQ(d[35]->text(), QStringLiteral("31"));
    for (int i = 36; i < 42; ++i)
        EXPECT_EQ(d[size_t(i)]->text(), QStringLiteral(".")) << i;
    // Index 6 is the last column, Saturday, and index 7 starts the next row with Sunday; both are
    // red, while working days are blue.
    EXPECT_EQ(colorDe(d[6]), QColor(255, 0, 0)); // Saturday 2
    EXPECT_EQ(colorDe(d[7]), QColor(255, 0, 0)); // Sunday 3
    EXPECT_EQ(colorDe(d[8]), QColor(0, 0, 255)); // Monday 4
    EXPECT_EQ(colorDe(d[0]), QColor(0, 0, 0));
    for (const QToolButton* b : d)
        EXPECT_FALSE(b->isChecked());
}

TEST_F(CalendarioTest, ClickMuestraLaFechaYDobleClickLaDevuelve) {
    abreFecha(QString());
    m_control->CmbMes->setCurrentText(QStringLiteral("Marzo"));
    m_control->CmbAnio->setCurrentText(QStringLiteral("2024"));
    // setCurrentText does not emit activated, so the grid has to be drawn by hand after the two
    // boxes are set.
    m_control->ArmarAlmanaque(3, 2024);
    // IndCaption finds the cell by its caption; for "5" in this month that is index 9, five empty
    // cells and then the fifth day.
    QToolButton* cinco = m_control->OptDia[size_t(m_control->IndCaption(QStringLiteral("5")))];
    QTest::mouseClick(cinco, Qt::LeftButton);
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("05/3/2024"));
    EXPECT_TRUE(cinco->isChecked());
    // A single click only fills the box; the hand-back waits for the double click.
    EXPECT_EQ(m_enters, 0);
    // Handed back as a masked date box holds it: two-digit month.
    QTest::mouseDClick(cinco, Qt::LeftButton);
    EXPECT_EQ(m_control->codigo, QStringLiteral("05/03/2024"));
    EXPECT_EQ(m_campo->text(), QStringLiteral("05/03/2024"));
    // The host reads it day first.
    EXPECT_EQ(platform::CDate(QVariant(m_campo->text())).date(), QDate(2024, 3, 5));
    EXPECT_FALSE(m_control->calendarioVisible());
    EXPECT_EQ(m_enters, 1);
}

TEST_F(CalendarioTest, FechaDelCampoAbreSuMes) {
    abreFecha(QStringLiteral("07/03/2024"));
    EXPECT_EQ(m_control->CmbMes->currentText(), QStringLiteral("Marzo"));
    EXPECT_EQ(m_control->CmbAnio->currentText(), QStringLiteral("2024"));
    // Five empty cells before the 1st, then six more days to reach the 7th: index 11.
    EXPECT_TRUE(m_control->OptDia[size_t(5 + 6)]->isChecked());
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("07/03/2024"));
    // For dates the control takes the calendar's width, not the width worked out from the field.
    EXPECT_EQ(m_control->width(), m_control->Calendar->width());
    EXPECT_EQ(m_control->CmbAnio->count(), 120);

    // Another month redraws with no day pressed and leaves the box alone.
    m_control->CmbMes->setCurrentText(QStringLiteral("Abril"));
    // activated is the signal of a choice by the user; setting the text from code does not send
    // it, so the test does.
    emit m_control->CmbMes->activated(m_control->CmbMes->currentIndex());
    EXPECT_EQ(m_control->OptDia[1]->text(), QStringLiteral("1")); // 1 April 2024 is a Monday
    for (const QToolButton* b : m_control->OptDia)
        EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("07/03/2024"));
}

TEST_F(CalendarioTest, LaCajaSoloAceptaFechas) {
    abreFecha(QString());
    // With a mask, typing starts at the cursor, so it goes to the first position before the keys
    // are sent.
    m_control->TxtBusqueda->setCursorPosition(0);
    QTest::keyClicks(m_control->TxtBusqueda, QStringLiteral("07x032024"));
    // The "x" is refused and takes no position, and the slashes come from the mask: eight typed
    // digits give a full date.
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("07/03/2024"));
    QTest::keyClick(m_control->TxtBusqueda, Qt::Key_Return);
    EXPECT_EQ(m_control->codigo, QStringLiteral("07/03/2024"));
}

// A day picked shows its month without the zero; a digit typed after it works on the date whole
// (17/01/2027), never on the short text ("17/1 /027").
TEST_F(CalendarioTest, UnDigitoTrasElegirUnDiaSigueLaMascara) {
    abreFecha(QString());
    m_control->CmbMes->setCurrentText(QStringLiteral("Enero"));
    m_control->CmbAnio->setCurrentText(QStringLiteral("2027"));
    m_control->ArmarAlmanaque(1, 2027);
    QToolButton* diecisiete = m_control->OptDia[size_t(m_control->IndCaption(QStringLiteral("17")))];
    QTest::mouseClick(diecisiete, Qt::LeftButton);
    ASSERT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("17/1/2027"));
    m_control->TxtBusqueda->setFocus();
    // Places the cursor after the last character, where the mask has no free position left; the 8
    // then replaces the final 7 of 2027.
    m_control->TxtBusqueda->end(false);
    QTest::keyClick(m_control->TxtBusqueda, Qt::Key_8);
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("17/01/2028"));
    // Position 5 is just before the second slash. The digit replaces the one on its left, index 4,
    // so month 01 becomes 02 and the year is untouched.
    m_control->TxtBusqueda->setCursorPosition(5);
    QTest::keyClick(m_control->TxtBusqueda, Qt::Key_2);
    EXPECT_EQ(m_control->TxtBusqueda->text(), QStringLiteral("17/02/2028"));
}
