// The cost-centre confirmation window on the demo's centres, driven offscreen.
#include "base_demo_pagos.h"
#include "herramientas.h"
#include "pantalla_wm.h"
#include "plazos.h"

#include "payment/accounts/centros_costo.h"
#include "payment/accounts/ui/frm_confirma_ccosto.h"

#include "core/login_context.h"
#include "formkit/form_theme.h"
#include "lookup/lookup_window.h"
#include "platform/regional.h"
#include "widgets/flexgrid.h"
#include "widgets/grid_cell_editor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <QtTest/QTest>

namespace {

using pagostest::BaseDemoPagos;
using platform::Currency;

class FrmConfirmaCCostoTest : public BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        platform::RegionalSettings::resetToDefault();
        ModGlobal::gCantidadDecimales = QStringLiteral("2");
    }
    void TearDown() override {
        ccosto::setFabricaVentanaCCosto({});
        BaseDemoPagos::TearDown();
    }
    // The discounts account's dialog for a line of 100, shown and active.
    std::unique_ptr<FrmConfirmaCCosto> descuentos() {
        auto f = std::make_unique<FrmConfirmaCCosto>();
        f->modelo().CargarCcostos(QStringLiteral("4.1.01.001"), Currency::fromInt(100), {}, {});
        f->setTitulo(QStringLiteral("OPG 0001-00000042 X"));
        f->sincroniza();
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }
};

TEST_F(FrmConfirmaCCostoTest, ShowsTheDemoDiscountsAndTakesACentre) {
    auto f = descuentos();
    ASSERT_EQ(f->FgCCosto->Rows(), 4);
    EXPECT_EQ(f->FgCCosto->TextMatrix(0, 2), QStringLiteral("Descripción"));
    EXPECT_EQ(f->FgCCosto->TextMatrix(1, 1), QStringLiteral("101"));
    EXPECT_EQ(f->FgCCosto->TextMatrix(3, 4), QStringLiteral("33,34"));
    EXPECT_EQ(f->lblCuenta->text(), QStringLiteral("4.1.01.001 Compras de mercaderia"));
    EXPECT_EQ(f->lblImporte->text(), QStringLiteral("100"));
    EXPECT_EQ(f->lblRestoImporte->text(), QStringLiteral("..."));

    // Typing shows the account's centres; Down and Enter take one into the entry line.
    f->txtCCosto->setFocus();
    QTest::keyClicks(f->txtCCosto, QStringLiteral("ger"));
    ASSERT_EQ(f->list->count(), 1);
    EXPECT_TRUE(f->list->item(0)->text().endsWith(QStringLiteral(" | 101")));
    QTest::keyClick(f->txtCCosto, Qt::Key_Down);
    f->list->setCurrentRow(0);
    QTest::keyClick(f->list, Qt::Key_Return);
    EXPECT_EQ(f->txtPorcentaje->text(), QStringLiteral("33,33"));
    EXPECT_EQ(f->FgCCosto->cellBackColor(1, 1), QColor(Qt::green));
    f->txtPorcentaje->selectAll();
    QTest::keyClicks(f->txtPorcentaje, QStringLiteral("33,33"));
    QTest::keyClick(f->txtPorcentaje, Qt::Key_Return);
    EXPECT_EQ(f->TxtImporte->text(), QStringLiteral("33,33"));
    QTest::keyClick(f->TxtImporte, Qt::Key_Return);
    EXPECT_EQ(f->lblRestoImporte->text(), QStringLiteral("100,00"));
    EXPECT_EQ(f->lblSaldoImporte->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f->lblSaldoImporte->palette().color(QPalette::WindowText), QColor(Qt::green));
    EXPECT_EQ(f->FgCCosto->cellBackColor(1, 1), QColor(Qt::white));
    f->grab().save(QDir(QDir::tempPath()).filePath(QStringLiteral("frm_confirma_ccosto.png")));
}

// The centre box searches on the release of a key it typed: Ctrl, Alt and the F-keys never search.
TEST_F(FrmConfirmaCCostoTest, OnlyATypedKeySearchesTheCentres) {
    auto f = descuentos();
    f->txtCCosto->setFocus();
    QTest::keyClicks(f->txtCCosto, QStringLiteral("ger"));
    ASSERT_EQ(f->list->count(), 1);
    f->list->clear();
    QTest::keyClick(f->txtCCosto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f->txtCCosto, Qt::Key_F3);
    QTest::keyClick(f->txtCCosto, Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(f->list->count(), 0);
    QTest::keyClick(f->txtCCosto, Qt::Key_End);
    QTest::keyClicks(f->txtCCosto, QStringLiteral("e"));
    EXPECT_EQ(f->list->count(), 1);
}

// The line-number column has its heading on screen: the grid's corner cell is drawn with its text.
TEST_F(FrmConfirmaCCostoTest, TheLineColumnShowsItsHeading) {
    auto f = descuentos();
    EXPECT_EQ(f->FgCCosto->TextMatrix(0, 0), QStringLiteral("Línea"));
    auto* esquina = f->FgCCosto->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(esquina, nullptr);
    ASSERT_TRUE(esquina->isVisible());
    const QImage conTitulo = esquina->grab().toImage();
    f->FgCCosto->setTextMatrix(0, 0, QString());
    QApplication::processEvents();
    EXPECT_NE(esquina->grab().toImage(), conTitulo) << "the corner paints no text";
}

TEST_F(FrmConfirmaCCostoTest, RefusedValueNeverReachesItsCell) {
    auto f = descuentos();
    f->FgCCosto->setFocus();
    f->FgCCosto->setRow(1);
    f->FgCCosto->setCol(4);
    QTest::keyClicks(f->FgCCosto, QStringLiteral("9"));
    ASSERT_TRUE(f->editor()->isOpen());
    QTest::keyClicks(f->txtEdit2, QStringLiteral("99"));
    // Enter keeps the editor open on a refusal.
    QTest::keyClick(f->txtEdit2, Qt::Key_Return);
    EXPECT_TRUE(f->editor()->isOpen());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("El importe no puede ser mayor al importe total!!!"));
    // Leaving by Tab with the text just refused: told once already, the cell unchanged.
    f->txtCCosto->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(dialogos->calls().size(), 1u);
    f->FgCCosto->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f->FgCCosto->TextMatrix(1, 4), QStringLiteral("33,33"));
    EXPECT_EQ(f->modelo().celda(1, 4), QStringLiteral("33,33"));
    // A value refused on leaving by Tab, with no Enter before: one message, the cell unchanged.
    dialogos->clear();
    f->FgCCosto->setRow(2);
    f->FgCCosto->setCol(4);
    QTest::keyClicks(f->FgCCosto, QStringLiteral("9"));
    ASSERT_TRUE(f->editor()->isOpen());
    QTest::keyClicks(f->txtEdit2, QStringLiteral("99"));
    f->txtCCosto->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(f->FgCCosto->TextMatrix(2, 4), QStringLiteral("33,33"));
    EXPECT_EQ(f->modelo().celda(2, 4), QStringLiteral("33,33"));
    f->FgCCosto->setFocus();
    QApplication::processEvents();

    // An accepted amount derives the percentage and moves on.
    f->FgCCosto->setRow(1);
    f->FgCCosto->setCol(4);
    QTest::keyClicks(f->FgCCosto, QStringLiteral("5"));
    QTest::keyClick(f->txtEdit2, Qt::Key_Return);
    EXPECT_EQ(f->FgCCosto->TextMatrix(1, 4), QStringLiteral("5,00"));
    EXPECT_EQ(f->FgCCosto->TextMatrix(1, 3), QStringLiteral("5,00"));
    EXPECT_EQ(f->FgCCosto->Row(), 2);
    EXPECT_EQ(f->FgCCosto->Col(), 1);

    // The box of another window taking the focus is no leaving: nothing is judged.
    f->FgCCosto->setFocus();
    QApplication::processEvents();
    f->FgCCosto->setRow(2);
    f->FgCCosto->setCol(4);
    QTest::keyClicks(f->FgCCosto, QStringLiteral("9"));
    ASSERT_TRUE(f->editor()->isOpen());
    QTest::keyClicks(f->txtEdit2, QStringLiteral("99"));
    dialogos->clear();
    QFocusEvent ida(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f->txtEdit2, &ida);
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_EQ(f->txtEdit2->text(), QStringLiteral("999"));
}

// The amount cell's decimal point comes through the key step: "." or "," types the regional one,
// once; held with Ctrl, the key types nothing.
TEST_F(FrmConfirmaCCostoTest, TheDecimalPointIsTheKeyStepsOnce) {
    auto f = descuentos();
    f->FgCCosto->setFocus();
    f->FgCCosto->setRow(1);
    f->FgCCosto->setCol(4);
    QTest::keyClicks(f->FgCCosto, QStringLiteral("5"));
    ASSERT_TRUE(f->editor()->isOpen());
    QTest::keyClick(f->txtEdit2, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(f->txtEdit2->text(), QStringLiteral("5"));
    QTest::keyClick(f->txtEdit2, Qt::Key_Period);
    EXPECT_EQ(f->txtEdit2->text(), QStringLiteral("5,"));
    QTest::keyClick(f->txtEdit2, Qt::Key_Comma);
    QTest::keyClicks(f->txtEdit2, QStringLiteral("5"));
    EXPECT_EQ(f->txtEdit2->text(), QStringLiteral("5,5"));
}

// The remaining and balance labels follow every change of an amount: a percentage typed into a
// row and a row deleted refresh them; a row inserted, which changes no amount, leaves them.
TEST_F(FrmConfirmaCCostoTest, TheLabelsFollowEveryChangeOfAnAmount) {
    auto f = descuentos();
    f->FgCCosto->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f->FgCCosto, Qt::Key_Insert);
    EXPECT_EQ(f->FgCCosto->Rows(), 5);
    EXPECT_EQ(f->lblRestoImporte->text(), QStringLiteral("..."));

    f->FgCCosto->setRow(1);
    f->FgCCosto->setCol(3);
    QTest::keyClicks(f->FgCCosto, QStringLiteral("5"));
    ASSERT_TRUE(f->editor()->isOpen());
    QTest::keyClicks(f->txtEdit2, QStringLiteral("0"));
    QTest::keyClick(f->txtEdit2, Qt::Key_Return);
    EXPECT_EQ(f->FgCCosto->TextMatrix(1, 4), QStringLiteral("50,00"));
    EXPECT_EQ(f->lblRestoImporte->text(), QStringLiteral("116,67"));
    EXPECT_EQ(f->lblSaldoImporte->text(), QStringLiteral("-16,67"));

    f->FgCCosto->setRow(2);
    f->FgCCosto->setCol(1);
    QApplication::processEvents();
    QTest::keyClick(f->FgCCosto, Qt::Key_Delete);
    EXPECT_EQ(f->FgCCosto->Rows(), 4);
    EXPECT_EQ(f->lblRestoImporte->text(), QStringLiteral("83,34"));
    EXPECT_EQ(f->lblSaldoImporte->text(), QStringLiteral("16,66"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// A line of 380.615,0745 is shown whole and shared whole: 75 % typed of it is 285.461,31 (of the
// rounded 380.615,07 it would be 285.461,30). An amount typed into the same row then moves the
// labels at once, as the percentage did.
TEST_F(FrmConfirmaCCostoTest, ALineIsSharedAsItIsAndTheLabelsFollowATypedAmount) {
    auto f = std::make_unique<FrmConfirmaCCosto>();
    const Currency linea = Currency::parseInvariant(QStringLiteral("380615.0745")).value();
    f->modelo().CargarCcostos(QStringLiteral("4.1.01.001"), linea, {}, {});
    f->sincroniza();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    EXPECT_EQ(f->lblImporte->text().toStdString(), "380615,0745");
    EXPECT_EQ(f->FgCCosto->TextMatrix(3, 4).toStdString(), "126897,07");

    // Percentage 75 and Enter: the editor goes on to the row's amount.
    f->FgCCosto->setFocus();
    f->FgCCosto->setRow(1);
    f->FgCCosto->setCol(3);
    QTest::keyClicks(f->FgCCosto, QStringLiteral("7"));
    ASSERT_TRUE(f->editor()->isOpen());
    QTest::keyClicks(f->txtEdit2, QStringLiteral("5"));
    QTest::keyClick(f->txtEdit2, Qt::Key_Return);
    EXPECT_EQ(f->FgCCosto->TextMatrix(1, 4).toStdString(), "285461,31");
    EXPECT_EQ(f->lblRestoImporte->text().toStdString(), "539217,38");
    ASSERT_EQ(f->FgCCosto->Col(), 4);

    // 60 of a line of 5.000 on its one row, then 5.000 typed as the row's amount: the labels say
    // the whole line.
    f = std::make_unique<FrmConfirmaCCosto>();
    f->modelo().CargarCcostos(QStringLiteral("4.1.01.001"), Currency::fromInt(5000), {}, {});
    f->sincroniza();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->FgCCosto->setFocus();
    f->FgCCosto->setRow(2);
    f->FgCCosto->setCol(1);
    QTest::keyClick(f->FgCCosto, Qt::Key_Delete);
    QTest::keyClick(f->FgCCosto, Qt::Key_Delete);
    ASSERT_EQ(f->FgCCosto->Rows(), 2);
    f->FgCCosto->setRow(1);
    f->FgCCosto->setCol(3);
    QTest::keyClicks(f->FgCCosto, QStringLiteral("6"));
    ASSERT_TRUE(f->editor()->isOpen());
    QTest::keyClicks(f->txtEdit2, QStringLiteral("0"));
    QTest::keyClick(f->txtEdit2, Qt::Key_Return);
    EXPECT_EQ((f->lblRestoPorc->text() + u' ' + f->lblRestoImporte->text()).toStdString(), "60,00 3000,00");
    ASSERT_EQ(f->FgCCosto->Col(), 4);
    QTest::keyClicks(f->FgCCosto, QStringLiteral("5"));
    ASSERT_TRUE(f->editor()->isOpen());
    QTest::keyClicks(f->txtEdit2, QStringLiteral("000"));
    QTest::keyClick(f->txtEdit2, Qt::Key_Return);
    EXPECT_EQ((f->FgCCosto->TextMatrix(1, 3) + u' ' + f->FgCCosto->TextMatrix(1, 4)).toStdString(),
              "100,00 5000,00");
    EXPECT_EQ((f->lblRestoPorc->text() + u' ' + f->lblRestoImporte->text()).toStdString(), "100,00 5000,00");
    EXPECT_EQ((f->lblSaldoPorc->text() + u' ' + f->lblSaldoImporte->text()).toStdString(), "0,00 0,00");
    EXPECT_EQ(f->lblSaldoImporte->palette().color(QPalette::WindowText), QColor(Qt::green));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(FrmConfirmaCCostoTest, KeysCloseTheDialog) {
    const struct {
        int tecla;
        bool enGrilla; // pressed while the grid has the focus
        bool cancelado;
    } casos[] = {{Qt::Key_Escape, false, true}, {Qt::Key_F2, false, false}, {Qt::Key_F2, true, false}, {0, false, true}};
    for (const auto& c : casos) {
        FrmConfirmaCCosto f;
        f.modelo().CargarCcostos(QStringLiteral("2.1.03.002"), Currency::fromInt(30), {}, {});
        QTimer::singleShot(0, &f, [&] {
            if (c.enGrilla) {
                f.FgCCosto->setFocus();
                QTest::keyClick(f.FgCCosto, Qt::Key(c.tecla));
            } else if (c.tecla) {
                QTest::keyClick(&f, Qt::Key(c.tecla));
            } else {
                f.close(); // closing the window is cancelling
            }
        });
        // A key that does nothing must not hang the case: closing is cancelling.
        QTimer::singleShot(3000, &f, [&] { f.close(); });
        f.mostrarModal();
        EXPECT_EQ(f.modelo().gCancelar, c.cancelado) << c.tecla << " " << c.enGrilla;
        EXPECT_FALSE(f.isVisible());
    }
}

// The centres' tree lookup, choosing 202.
class ArbolElige : public lookup::VentanaArbol {
public:
    explicit ArbolElige(QStringList& consultas) : m_consultas(consultas) {}
    void mostrarModal() override {
        m_consultas << sql;
        ValorDevuelto = QStringLiteral("202");
    }

private:
    QStringList& m_consultas;
};

// F5 on the grid with no cell being edited, the clerk on a line's number: the centres' lookup,
// and its choice goes into that line's centre.
TEST_F(FrmConfirmaCCostoTest, F5OnTheGridLooksUpTheLinesCentreWithNoCellOpen) {
    auto f = descuentos();
    QStringList consultas;
    lookup::setFabricaVentanaArbol([&] { return std::make_unique<ArbolElige>(consultas); });
    f->FgCCosto->setFocus();
    f->FgCCosto->setRow(3);
    f->FgCCosto->setCol(0);
    QApplication::processEvents();
    QTest::keyClick(f->FgCCosto, Qt::Key_F5);
    QApplication::processEvents();
    lookup::setFabricaVentanaArbol({});
    ASSERT_EQ(consultas.size(), 1);
    EXPECT_TRUE(consultas[0].contains(QStringLiteral("Ta_Ccosto")));
    EXPECT_EQ(f->FgCCosto->TextMatrix(3, 1), QStringLiteral("202"));
}

// F5 first thing after the window opens, before any click on the grid: the first line's centre.
TEST_F(FrmConfirmaCCostoTest, F5AsTheWindowOpensLooksUpTheFirstLinesCentre) {
    auto f = descuentos();
    QStringList consultas;
    lookup::setFabricaVentanaArbol([&] { return std::make_unique<ArbolElige>(consultas); });
    QTest::keyClick(f.get(), Qt::Key_F5);
    QApplication::processEvents();
    lookup::setFabricaVentanaArbol({});
    ASSERT_EQ(consultas.size(), 1);
    EXPECT_EQ(f->FgCCosto->TextMatrix(1, 1), QStringLiteral("202"));
}

TEST_F(FrmConfirmaCCostoTest, RegisteredWindowServesTheClass) {
    ccosto::ui::registrarVentanas();
    auto v = ccosto::crearVentanaCCosto();
    FrmConfirmaCCosto* f = ccosto::ui::ventanaDe(*v);
    ASSERT_TRUE(f);
    // F5 before any grid event serves nothing.
    f->CmdConsultar_Click();
    EXPECT_TRUE(dialogos->calls().empty());
}

// The window is kept between uses. Whatever the clerk did with it the last time (a centre typed
// from the list, amounts that colour the totals, the focus in a box, the grid scrolled, closed
// with Esc), the next use shows, pixel for pixel, what a new window shows; another style or an
// edit left open gets a new window.
TEST_F(FrmConfirmaCCostoTest, AKeptWindowShowsWhatANewOneShows) {
    ccosto::ui::registrarVentanas();
    const int parpadeo = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0); // a steady caret: the pictures are taken at any moment
    struct Restaura {
        int parpadeo, estilo;
        ModGlobal::FuenteEstilo fuente;
        ~Restaura() {
            QApplication::setCursorFlashTime(parpadeo);
            ModGlobal::gEstiloTema = int16_t(estilo);
            ModGlobal::fuenteEstilo() = fuente;
        }
    } restaura{parpadeo, ModGlobal::gEstiloTema, ModGlobal::fuenteEstilo()};

    // Shows `v` on the IIBB table's account and runs `accion` on it while it shows.
    auto muestra = [](ccosto::VentanaCCosto& v, const std::function<void(FrmConfirmaCCosto*)>& accion) {
        FrmConfirmaCCosto* f = ccosto::ui::ventanaDe(v);
        v.modelo().CargarCcostos(QStringLiteral("2.1.03.002"), Currency::fromInt(30), {}, {});
        v.setTitulo(QStringLiteral("OPG 0001-00000043 X"));
        QTimer::singleShot(0, f, [f, accion] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            QApplication::processEvents();
            accion(f);
        });
        QTimer::singleShot(10000, f, [f] { f->close(); });
        v.mostrarModal();
    };
    struct Foto {
        QImage imagen;
        QString foco, guion;
    };
    auto foto = [&](ccosto::VentanaCCosto& v) {
        Foto r;
        muestra(v, [&r](FrmConfirmaCCosto* f) {
            r.imagen = f->grab().toImage();
            r.foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClick(f, Qt::Key_F2);
        });
        EXPECT_FALSE(v.modelo().gCancelar);
        r.guion = v.modelo().SCriptCCosto(QStringLiteral("2"), QStringLiteral("57"), QStringLiteral("D"),
                                          QStringLiteral("OPG"), QStringLiteral("   1"),
                                          QStringLiteral("15/03/2024"), QStringLiteral("1"));
        return r;
    };

    QPointer<FrmConfirmaCCosto> usada;
    {
        auto v = ccosto::crearVentanaCCosto();
        usada = ccosto::ui::ventanaDe(*v);
        v->modelo().CargarCcostos(QStringLiteral("4.1.01.001"), Currency::fromInt(100), {}, {});
        v->setTitulo(QStringLiteral("OPG 0001-00000042 X"));
        QTimer::singleShot(0, usada, [f = usada] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            f->txtCCosto->setFocus();
            QTest::keyClicks(f->txtCCosto, QStringLiteral("ger"));
            QTest::keyClick(f->txtCCosto, Qt::Key_Down);
            f->list->setCurrentRow(0);
            QTest::keyClick(f->list, Qt::Key_Return);
            f->txtPorcentaje->selectAll();
            QTest::keyClicks(f->txtPorcentaje, QStringLiteral("50"));
            QTest::keyClick(f->txtPorcentaje, Qt::Key_Return);
            QTest::keyClick(f->TxtImporte, Qt::Key_Return);
            EXPECT_EQ(f->lblSaldoImporte->palette().color(QPalette::WindowText), QColor(Qt::red));
            f->FgCCosto->setFocus();
            f->FgCCosto->setRow(3);
            f->FgCCosto->setCol(4);
            f->txtCCosto->setFocus();
            QTest::keyClick(f, Qt::Key_Escape);
        });
        QTimer::singleShot(10000, usada, [f = usada] { f->close(); });
        v->mostrarModal();
        EXPECT_TRUE(v->modelo().gCancelar);
    }

    auto otraVez = ccosto::crearVentanaCCosto();
    ASSERT_FALSE(usada.isNull());
    ASSERT_EQ(ccosto::ui::ventanaDe(*otraVez), usada.data()) << "the window is kept";
    const Foto guardada = foto(*otraVez);
    otraVez.reset();
    FrmConfirmaCCosto nueva;
    const Foto fresca = foto(nueva);
    EXPECT_EQ(guardada.foco, fresca.foco);
    EXPECT_EQ(guardada.guion, fresca.guion);
    ASSERT_FALSE(fresca.imagen.isNull());
    if (guardada.imagen != fresca.imagen) {
        const QString carpeta = QFileInfo(ruta).absolutePath();
        guardada.imagen.save(QDir(carpeta).filePath(QStringLiteral("guardada.png")));
        fresca.imagen.save(QDir(carpeta).filePath(QStringLiteral("nueva.png")));
        ADD_FAILURE() << "the kept window looks otherwise than a new one; pictures in " << carpeta.toStdString();
    }

    // An edit left open, or another style: a new window.
    {
        auto v = ccosto::crearVentanaCCosto();
        ASSERT_EQ(ccosto::ui::ventanaDe(*v), usada.data());
        muestra(*v, [](FrmConfirmaCCosto* f) {
            f->FgCCosto->setFocus();
            f->FgCCosto->setRow(1);
            f->FgCCosto->setCol(3);
            QTest::keyClicks(f->FgCCosto, QStringLiteral("5"));
            EXPECT_TRUE(f->editor()->isOpen());
            f->close();
        });
    }
    auto v = ccosto::crearVentanaCCosto();
    EXPECT_TRUE(usada.isNull()) << "the one left with an open edit is let go";
    QPointer<FrmConfirmaCCosto> conEstilo = ccosto::ui::ventanaDe(*v);
    v.reset();
    // The settings now name another font size.
    ModGlobal::FuenteEstilo otra;
    otra.leerIni = [](const QString&, const QString& clave, const QString& omision) {
        return clave == QStringLiteral("FontSize") ? QStringLiteral("13") : omision;
    };
    ModGlobal::fuenteEstilo() = otra;
    v = ccosto::crearVentanaCCosto();
    EXPECT_TRUE(conEstilo.isNull()) << "another style";
    EXPECT_TRUE(ccosto::ui::ventanaDe(*v));
}

// A real box over the window, as the program shows it: it takes the focus while up. It records its
// text and parent and is answered once it became the active window.
class CajaQueTomaElFoco : public platform::DialogService {
public:
    int msgBox(const QString& text, int, const QString&) override {
        QMessageBox box(platform::DialogService::parentWindow());
        box.setText(text);
        textos << text;
        padres << box.parentWidget();
        QTimer::singleShot(0, &box, [&box, this] {
            activas << QTest::qWaitForWindowActive(&box, testsupport::plazo(10000));
            box.accept();
        });
        box.exec();
        return platform::mb::Ok;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    void timedNotice(const QString&, const QString&, int) override {}
    QString fileDialog(const platform::FileDialogRequest&) override { return {}; }
    QStringList textos;
    QList<QWidget*> padres;
    QList<bool> activas;
};

// Keys through the X server, each waited for until its release reached the program (or, for a key
// a box answers, until what it does is done).
bool teclaX(const QString& tecla, int clave, const std::function<bool()>& hecho = {}) {
    const QString xdotool = testsupport::herramienta(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) return false;
    struct Vigia : QObject {
        int clave = 0;
        bool vista = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == clave) vista = true;
            return false;
        }
    } vigia;
    vigia.clave = clave;
    qApp->installEventFilter(&vigia);
    QProcess x;
    x.start(xdotool, {QStringLiteral("key"), tecla});
    const bool llego = QTest::qWaitFor([&] { return x.state() == QProcess::NotRunning && (hecho ? hecho() : vigia.vista); },
                                       testsupport::plazo(10000));
    qApp->removeEventFilter(&vigia);
    QTest::qWait(50);
    return llego;
}

// On a real screen with a window manager, 5000 typed on a line of 4000 and Enter: the refusal is
// told once, in a box over the cost-centre window (the focus it takes is no leaving of the cell),
// the cell keeps its amount, and the clerk then types one that fits.
TEST_F(FrmConfirmaCCostoTest, ARefusedAmountIsToldOnceOverItsOwnWindow) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    auto cajas = std::make_shared<CajaQueTomaElFoco>();
    auto previo = platform::DialogService::install(cajas);
    QMainWindow principal;
    principal.resize(1000, 700);
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
    platform::DialogService::setParentWindow(&principal);

    FrmConfirmaCCosto f;
    f.modelo().CargarCcostos(QStringLiteral("4.1.01.001"), Currency::fromInt(4000), {}, {});
    f.setTitulo(QStringLiteral("OPG 0001-00000042 X"));
    QString antes;
    const auto recorrido = [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.FgCCosto->setFocus();
        f.FgCCosto->setRow(1);
        f.FgCCosto->setCol(4);
        QApplication::processEvents();
        antes = f.FgCCosto->TextMatrix(1, 4);
        for (const char* k : {"5", "0", "0", "0"})
            ASSERT_TRUE(teclaX(QString::fromLatin1(k), k[0]));
        ASSERT_TRUE(f.editor()->isOpen());
        ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return, [&] {
            return !cajas->textos.isEmpty() && QApplication::activeModalWidget() == &f &&
                   QApplication::activeWindow() == &f;
        }));
        QTest::qWait(200);
        EXPECT_EQ(cajas->textos.join(u'|').toStdString(), "El importe no puede ser mayor al importe total!!!");
        for (QWidget* p : cajas->padres)
            EXPECT_EQ(p, &f);
        EXPECT_EQ(f.FgCCosto->TextMatrix(1, 4), antes);
        EXPECT_EQ(f.modelo().celda(1, 4), antes);
        EXPECT_TRUE(f.editor()->isOpen());
        EXPECT_EQ(QApplication::focusWidget(), f.txtEdit2);

        cajas->textos.clear();
        ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a"), Qt::Key_A));
        for (const char* k : {"1", "0", "0", "0"})
            ASSERT_TRUE(teclaX(QString::fromLatin1(k), k[0]));
        ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
        EXPECT_EQ(cajas->textos.join(u'|').toStdString(), "");
        EXPECT_EQ(f.FgCCosto->TextMatrix(1, 4), QStringLiteral("1000,00"));
        EXPECT_EQ(f.modelo().celda(1, 4), QStringLiteral("1000,00"));
        EXPECT_EQ(f.FgCCosto->TextMatrix(1, 3), QStringLiteral("25,00"));

        // Left by Tab or by a click on another box: once told as well, the cell as it was.
        for (const bool porTab : {true, false}) {
            SCOPED_TRACE(porTab ? "Tab" : "click");
            cajas->textos.clear();
            f.FgCCosto->setFocus();
            f.FgCCosto->setRow(2);
            f.FgCCosto->setCol(4);
            QApplication::processEvents();
            const QString celda = f.FgCCosto->TextMatrix(2, 4);
            for (const char* k : {"5", "0", "0", "0"})
                ASSERT_TRUE(teclaX(QString::fromLatin1(k), k[0]));
            ASSERT_TRUE(f.editor()->isOpen());
            const auto dicho = [&] { return !cajas->textos.isEmpty() && QApplication::activeWindow() == &f; };
            if (porTab) {
                ASSERT_TRUE(teclaX(QStringLiteral("Tab"), Qt::Key_Tab, dicho));
            } else {
                const QPoint en = f.txtPorcentaje->mapToGlobal(f.txtPorcentaje->rect().center());
                QProcess x;
                x.start(testsupport::herramienta(QStringLiteral("xdotool")),
                        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(en.x()),
                         QString::number(en.y()), QStringLiteral("click"), QStringLiteral("1")});
                ASSERT_TRUE(QTest::qWaitFor([&] { return x.state() == QProcess::NotRunning && dicho(); },
                                            testsupport::plazo(10000)));
            }
            QTest::qWait(200);
            EXPECT_EQ(cajas->textos.join(u'|').toStdString(), "El importe no puede ser mayor al importe total!!!");
            EXPECT_EQ(f.FgCCosto->TextMatrix(2, 4), celda);
            EXPECT_EQ(f.modelo().celda(2, 4), celda);
        }
    };
    QTimer::singleShot(0, &f, [&] {
        recorrido();
        f.cmdCancelar->click();
    });
    f.mostrarModal();
    platform::DialogService::setParentWindow(nullptr);
    platform::DialogService::install(previo);
}

} // namespace
