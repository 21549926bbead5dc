/*
 * Drives Dll_Texto, which decides what each key does in a text box and fills or sizes whole arrays
 * of boxes. A key reaches ClsDatosOk either straight from the test or through the event filter
 * that Instalar adds; the code is passed by reference and comes back as 0 when the box must not
 * insert it. The Tag property chooses a date, time or plate mask. Without a Tag, a length of 0
 * makes a number box and a positive one a plain text box. Array methods match boxes to columns by
 * DataField and must cope with gaps.
 */
#include "formkit/dll_texto.h"
#include "platform/regional.h"
#include "scripted_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Makes a box as a form would. The parent owns it, and the pair of tag and length decides how it
// treats keys, so caja(&w) with neither is a number box.
QLineEdit* caja(QWidget* parent, const QString& tag = {}, int maxLength = 0) {
    auto* b = new QLineEdit(parent);
    if (!tag.isEmpty()) b->setProperty("Tag", tag);
    Dll_Texto::SetMaxLength(b, maxLength);
    return b;
}

// Gives back the code as ClsDatosOk leaves it: 0 when the key was used up or refused, the same
// code when the box may insert it. The cast keeps characters above 127 from turning negative.
int teclea(Dll_Texto& t, QLineEdit* b, char c) {
    int k = static_cast<unsigned char>(c);
    t.ClsDatosOk(b, k);
    return k;
}

TEST(DllTexto, DateMaskPlacesDigitsAroundTheSeparators) {
    Dll_Texto t;
    QWidget w;
    QLineEdit* f = caja(&w, "fecha", 10);
    EXPECT_EQ(teclea(t, f, '1'), 0);
    EXPECT_EQ(f->text(), "1 /  /    ");
    // The caret stands one place past the cell that the next digit fills. The 1 went into cell 0
    // and the caret is at 2, so a 2 typed now would go into cell 1 and give "12/".
    EXPECT_EQ(f->cursorPosition(), 2);
    f->setCursorPosition(3);
    teclea(t, f, '5'); // the caret at the separator jumps over it
    // With the caret at 3 the cell would be 2, the separator, so the 5 goes into cell 3 and the
    // caret moves on to 5.
    EXPECT_EQ(f->text(), "1 /5 /    ");
    EXPECT_EQ(f->cursorPosition(), 5);
    EXPECT_EQ(teclea(t, f, 'x'), 0);
    EXPECT_EQ(f->text(), "1 /5 /    ");
    f->setCursorPosition(4);
    teclea(t, f, '\b');
    // Backspace blanks the cell left of the caret, cell 3 here, and leaves a space, so the
    // separators keep their places.
    EXPECT_EQ(f->text(), "1 /  /    ");
    EXPECT_EQ(f->cursorPosition(), 3);
}

TEST(DllTexto, DateMaskEnterKeepsValidDatesAndEmptiesOthers) {
    Dll_Texto t;
    QWidget w;
    QLineEdit* f = caja(&w, "FECHA", 10);
    f->setText("31/12/2024");
    EXPECT_EQ(teclea(t, f, '\r'), 0);
    EXPECT_EQ(f->text(), "31/12/2024");
    // Every part is in range by itself, but February has no day 31: Enter checks the date as a
    // whole.
    f->setText("31/02/2024");
    teclea(t, f, '\r');
    EXPECT_EQ(f->text(), "");
}

TEST(DllTexto, TypingIntoTheDateBoxThroughTheEventFilter) {
    Dll_Texto t;
    QWidget w;
    QLineEdit* f = caja(&w, "FECHA", 10);
    t.Instalar(f);
    QTest::keyClicks(f, "1");
    EXPECT_EQ(f->text(), "1 /  /    ");
    EXPECT_EQ(f->cursorPosition(), 2);
    // The x is dropped without moving the caret, so the digits around it still join up as 2024.
    QTest::keyClicks(f, "20320x24");
    EXPECT_EQ(f->text(), "12/03/2024");
}

// Over a selection the masked boxes replace it whole: Ctrl+A then Backspace or Delete empties the
// box (never " 7/12/2026"), digits start the frame afresh, Delete over part of it blanks that part.
TEST(DllTexto, KeysOverASelectionOfAMaskedBoxReplaceItWhole) {
    Dll_Texto t;
    QWidget w;
    // Each row gives a text, the selection over it, one special key, the characters typed after it
    // and the text that must be left. Key_unknown stands for no special key.
    const struct {
        const char* nombre;
        const char* tag;
        const char* texto;
        int selInicio, selLargo;
        Qt::Key tecla;
        const char* teclas;
        const char* queda;
    } casos[] = {
        {"Backspace", "FECHA", "17/12/2026", 0, 10, Qt::Key_Backspace, "", ""},
        {"Delete", "FECHA", "17/12/2026", 0, 10, Qt::Key_Delete, "", ""},
        {"Delete sobre el mes", "FECHA", "17/12/2026", 3, 2, Qt::Key_Delete, "", "17/  /2026"},
        {"Delete sobre el mes y un digito", "FECHA", "17/12/2026", 3, 2, Qt::Key_Delete, "0", "17/0 /2026"},
        {"digitos", "FECHA", "17/12/2026", 0, 10, Qt::Key_unknown, "311226", "31/12/26  "},
        {"hora", "FMTHORA", "09:30", 0, 5, Qt::Key_unknown, "1015", "10:15"},
        {"Backspace en la hora", "FMTHORA", "09:30", 0, 5, Qt::Key_Backspace, "", ""},
    };
    for (const auto& c : casos) {
        // The length goes with the mask: 10 for dd/mm/yyyy, 5 for hh:mm.
        QLineEdit* f = caja(&w, QString::fromLatin1(c.tag), QLatin1String(c.tag) == QLatin1String("FECHA") ? 10 : 5);
        t.Instalar(f);
        f->setText(QString::fromLatin1(c.texto));
        f->setSelection(c.selInicio, c.selLargo);
        if (c.tecla != Qt::Key_unknown) QTest::keyClick(f, c.tecla);
        QTest::keyClicks(f, c.teclas);
        EXPECT_EQ(f->text(), QString::fromLatin1(c.queda)) << c.nombre;
    }
}

// A number box takes a key only when the text stays an amount, or can still become one, as the
// amount reader reads it; a digit, sign or separator refused is told, never changed into another.
TEST(DllTexto, NumberBoxRefusesKeysThatWouldMakeNoAmount) {
    testsupport::ScopedDialogs dialogos;
    Dll_Texto t;
    QWidget w;
    const QString numerico = QStringLiteral("Campo Importe: Se requiere un valor numerico");
    const QString decimales = QStringLiteral("Campo Importe: Se admiten hasta 2 decimales");
    // Each row gives the keys, the text left and the notices in order. In "-12,5,3a." the second
    // comma and the last point are refused with a notice each, while the letter is dropped in
    // silence, which leaves "-12,53". In "1,234" the 4 would be a third decimal and has a notice
    // of its own.
    const struct {
        const char* teclas;
        const char* queda;
        QStringList avisos;
    } casos[] = {
        {"60.000,00", "60.000,00", {}},
        {"1.5", "1.5", {}},
        {"-12,5,3a.", "-12,53", {numerico, numerico}},
        {"1..5", "1.5", {numerico}},
        {"2,5.0", "2,50", {numerico}},
        {"1,2,3", "1,23", {numerico}},
        {"5-00", "500", {numerico}},
        {"1,234", "1,23", {decimales}},
        {"1.234.567,8,9", "1.234.567,89", {numerico}},
    };
    for (const auto& c : casos) {
        // The recorder keeps adding calls, so it is emptied for each row; otherwise the notices of
        // earlier rows would be counted again.
        dialogos->clear();
        QLineEdit* a = caja(&w);
        t.Instalar(a);
        QTest::keyClicks(a, c.teclas);
        EXPECT_EQ(a->text(), QString::fromLatin1(c.queda)) << c.teclas;
        EXPECT_EQ(dialogos->texts(), std::vector<QString>(c.avisos.begin(), c.avisos.end())) << c.teclas;
        for (const auto& d : dialogos->calls())
            EXPECT_EQ(d.kind, testsupport::RecordedDialog::Kind::TimedNotice);
    }
    // A key typed in the middle counts where it lands; a selection is replaced by it.
    QLineEdit* m = caja(&w);
    m->setText(QStringLiteral("1234"));
    m->setCursorPosition(1);
    // The point would land after the 1 and give "1.234", a proper group of thousands, so it is let
    // through.
    EXPECT_EQ(teclea(t, m, '.'), '.');
    // The text is still 1234, because ClsDatosOk only judges the key in a number box and leaves
    // the insertion to the box. Over the whole selection the comma would stand alone, and that can
    // still become an amount such as ",5".
    m->setSelection(0, 4);
    EXPECT_EQ(teclea(t, m, ','), ',');
    // With the point as decimal symbol the comma is never turned into it.
    platform::RegionalSettings::current().decimalSeparator = u'.';
    platform::RegionalSettings::current().thousandsSeparator = u',';
    m->setText("1.5");
    m->end(false);
    // Here the comma groups thousands, and "1.5," can no longer become an amount.
    EXPECT_EQ(teclea(t, m, ','), 0);
    // These settings are shared by the whole process, and later tests expect the decimal comma.
    platform::RegionalSettings::resetToDefault();
    int k = 13;
    t.ClsDatosOk(m, k);
    EXPECT_EQ(k, 0); // Enter never reaches the box
    // A length of 30 and no tag make this a plain text box, so the z that a number box would drop
    // passes.
    QLineEdit* texto = caja(&w, {}, 30);
    k = 'z';
    t.ClsDatosOk(texto, k);
    EXPECT_EQ(k, 'z');
}

TEST(DllTexto, PlateMaskUpperCasesLettersAndChecksTheEnd) {
    Dll_Texto t;
    QWidget w;
    QLineEdit* p = caja(&w, "FMTPATENTE", 7);
    t.Instalar(p);
    QTest::keyClicks(p, "ab1123");
    // A plate here is three letters, a blank and three digits. With only two letters typed, the
    // third letter cell stays blank and 123 still lands in the digit cells.
    EXPECT_EQ(p->text(), "AB  123");
    p->clear();
    QTest::keyClicks(p, "abc123");
    EXPECT_EQ(p->text(), "ABC 123");
    int k = 13;
    t.ClsDatosOk(p, k);
    EXPECT_EQ(p->text(), "ABC 123");
    p->setText("AB  123");
    k = 13;
    t.ClsDatosOk(p, k);
    // The mask lets an unfinished plate be typed; Enter is what refuses it, by emptying the box.
    EXPECT_EQ(p->text(), "");
}

TEST(DllTexto, TimeMask) {
    Dll_Texto t;
    QWidget w;
    QLineEdit* h = caja(&w, "FMTHORA", 5);
    t.Instalar(h);
    QTest::keyClicks(h, "0930");
    EXPECT_EQ(h->text(), "09:30");
    // Each digit fits its cell, but 29:99 is no time, so Enter empties the box.
    h->setText("29:99");
    int k = 13;
    t.ClsDatosOk(h, k);
    EXPECT_EQ(h->text(), "");
    EXPECT_EQ(k, 0);
}

TEST(DllTexto, EnterAndArrowsMoveTheFocus) {
    Dll_Texto t;
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    QLineEdit* a = caja(&w, {}, 20);
    QLineEdit* b = caja(&w, {}, 20);
    QLineEdit* c = caja(&w, {}, 20);
    for (QLineEdit* x : {a, b, c})
        lay->addWidget(x);
    bool rechazar = false;
    // The callback is the form's own check, asked before the focus moves on; false keeps it where
    // it is.
    t.Instalar({a, b, c}, [&](QLineEdit*) { return !rechazar; });
    w.show();
    w.activateWindow();
    // Qt gives the keyboard focus only inside the active window, so without this wait hasFocus()
    // would be false for all the boxes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    // Lets a focus change that waits in the queue happen before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c->hasFocus());
    QTest::keyClick(c, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(b->hasFocus());
    rechazar = true; // the form's own check failed: the focus stays
    QTest::keyClick(b, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(b->hasFocus());
    EXPECT_TRUE(Dll_Texto::ClsValidar(13));
    EXPECT_FALSE(Dll_Texto::ClsValidar(9));
}

TEST(DllTexto, ClsIdFindsBoxesAndReportsMissingColumns) {
    testsupport::ScopedDialogs dialogs;
    Dll_Texto t;
    QWidget w;
    // The gap must be stepped over but still counted: "Detalle" is found at 3, its place in the
    // array, and whatever its case.
    TextArray arr = {caja(&w), caja(&w), nullptr, caja(&w)};
    arr[0]->setProperty("DataField", "Fecha");
    arr[1]->setProperty("DataField", "Importe");
    arr[3]->setProperty("DataField", "Detalle");
    EXPECT_EQ(t.ClsID("DETALLE", arr), 3);
    // The last argument turns the notice off, so a form can ask whether a column has a box without
    // bothering the user.
    EXPECT_EQ(t.ClsID("Nada", arr, false), Dll_Texto::NoEncontrado);
    EXPECT_TRUE(dialogs->calls().empty());
    EXPECT_EQ(t.Campo("Nada", arr), nullptr);
    // Campo gives null for a missing column and also reports it, as the one call recorded here.
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text, "ERROR NO CODIFICADO, Campo Buscado: Nada");
    EXPECT_EQ(dialogs->calls()[0].title, "AVISO AL PROGRAMADOR");
    EXPECT_EQ(dialogs->calls()[0].icon(), platform::mb::Critical);
}

TEST(DllTexto, LimitaTextosSizesBoxesFromDeclaredColumns) {
    testsupport::ScopedDialogs dialogs;
    Dll_Texto t;
    QWidget w;
    TextArray arr = {caja(&w, {}, 5), caja(&w, {}, 5), caja(&w, {}, 5), caja(&w, {}, 5), caja(&w, {}, 5)};
    const char* campos[] = {"Nombre", "nombre", "Memo", "Importe", "Fecha"};
    for (int i = 0; i < 5; ++i)
        arr[i]->setProperty("DataField", campos[i]);
    // Each column is given as name, type and size. "NOMBRE " has to match both "Nombre" and
    // "nombre", so case and trailing blanks do not count and one column may size several boxes.
    t.ClsLimitaTextos(
        arr, {{"NOMBRE ", 200, 30}, {"Memo", 201, 2147483647}, {"Importe", 6, 8}, {"Fecha", 135, 16}});
    EXPECT_EQ(Dll_Texto::MaxLength(arr[0]), 30);
    EXPECT_EQ(Dll_Texto::MaxLength(arr[1]), 30);
    // The declared size of 2147483647 is cut down to 50000.
    EXPECT_EQ(Dll_Texto::MaxLength(arr[2]), 50000);
    // A length of 0 is what makes this box take amounts, so the column's size of 8 is not used as
    // a limit.
    EXPECT_EQ(Dll_Texto::MaxLength(arr[3]), 0);
    EXPECT_EQ(arr[3]->maxLength(), 32767); // no limit on the Qt side either
    // A date box takes the ten characters of dd/mm/yyyy, not the column's 16, and the FECHA tag
    // below gives it the mask.
    EXPECT_EQ(Dll_Texto::MaxLength(arr[4]), 10);
    EXPECT_EQ(arr[4]->property("Tag").toString(), "FECHA");
    EXPECT_TRUE(dialogs->calls().empty());

    // With a gap in the array the method reports it once instead of reading through the null
    // pointer.
    arr.insert(arr.begin() + 2, nullptr);
    t.ClsLimitaTextos(arr, {{"Memo", 201, 10}});
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text,
              "Error en ClsLimitaTextos, falta un elemento de la matriz de controles");
}

TEST(DllTexto, AsignarDatosTabIndexAndInicializa) {
    Dll_Texto t;
    QWidget w;
    TextArray arr = {caja(&w), nullptr, caja(&w), caja(&w), caja(&w)};
    const char* campos[] = {"Detalle", "", "PeriodoDesde", "Importe1", "NoEsta"};
    for (int i = 0; i < 5; ++i)
        if (arr[i]) {
            arr[i]->setProperty("DataField", campos[i]);
            arr[i]->setObjectName("txtfields");
            arr[i]->setProperty("Index", i);
        }
    arr[4]->setText("sigue");
    FilaRecordset fila;
    // nullopt means that the row has no such column, which is not the same as a null value: the
    // box for "NoEsta" keeps its text.
    fila.campo = [](const QString& c) -> std::optional<QVariant> {
        if (c == "Detalle") return QVariant(QStringLiteral("  Pago  "));
        if (c == "PeriodoDesde") return QVariant(QDate(2024, 3, 5));
        if (c == "Importe1") return QVariant(1234567.5);
        return std::nullopt;
    };
    t.ClsAsignarDatos(arr, fila);
    EXPECT_EQ(arr[0]->text(), "Pago");
    EXPECT_EQ(arr[2]->text(), "05/03/2024");
    // Amounts are shown with the regional separators and always two decimals, so 1234567.5 ends in
    // ",50".
    EXPECT_EQ(arr[3]->text(), "1.234.567,50");
    EXPECT_EQ(arr[4]->text(), "sigue");

    t.ClsTabindex(arr, {}, {}, 7);
    EXPECT_EQ(arr[0]->property("TabIndex").toInt(), 7);
    // Numbers are given to real boxes only: the gap at 1 uses none, so the boxes at 0, 2, 3 and 4
    // get 7, 8, 9 and 10.
    EXPECT_EQ(arr[2]->property("TabIndex").toInt(), 8);
    EXPECT_EQ(arr[4]->property("TabIndex").toInt(), 10);

    auto* desc = new QLabel("desc", &w);
    desc->setObjectName("lblDesc");
    // Boxes are chosen by their Index property, so with 3 as the start those at 0 and 2 keep their
    // text and those from 3 on are emptied. The label has no Index and is emptied as well.
    t.ClsInicializa(&w, 3);
    EXPECT_EQ(arr[0]->text(), "Pago"); // below Desde
    EXPECT_EQ(arr[3]->text(), "");
    EXPECT_EQ(desc->text(), "");
}

} // namespace
