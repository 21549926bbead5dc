// Every cell saves what it shows, keys and clicks through the X server on a real screen with a window
// manager: a clearing the entry cannot store is refused in its cell, a save stopped by an error the
// clerk answers says that nothing was saved, a code pasted or dropped into the supplier's box longer
// than the box is refused whole, the first key after the quotation dialog lands in its cell, and a
// stored operating date written with dashes bounds Fecha.
#include "camino_teclas_x.h"

#include "herramientas.h"
#include "pantalla_wm.h"
#include "plazos.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <sqlite3.h>

namespace caminotest {
namespace {

namespace mb = platform::mb;

const QString kClearing = QStringLiteral(
    "Campo Clearing: se admite un número entero de 0 a 32767, solo dígitos (sin signo, puntos, comas ni espacios)");
const QString kNadaGrabado = QStringLiteral(
    "La grabación se interrumpió por el error informado: no se grabó nada. La orden sigue en pantalla para "
    "corregirla y volver a grabar.");

class CeldasX : public TeclasX {
protected:
    QString ultimoMensaje() { return dialogos->calls().empty() ? QString() : dialogos->calls().back().text; }
    bool esperaMensaje() {
        return QTest::qWaitFor([&] { return !dialogos->calls().empty(); }, testsupport::plazo(5000));
    }
    // The means grid's cell made current and given the focus, as after the clerk's click.
    void enCelda(int fila, int col) {
        irA(2, fila, col);
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        frm->grid2()->setFocus();
        espera();
    }
    // A figure typed key by key, its point and comma too.
    bool cifraX(const QString& texto) {
        for (const QChar c : texto) {
            const bool punto = c == u'.', coma = c == u',';
            const QString tecla = punto ? QStringLiteral("period") : coma ? QStringLiteral("comma") : QString(c);
            if (!teclaX(tecla, punto ? int(Qt::Key_Period) : coma ? int(Qt::Key_Comma) : int(c.unicode())))
                return false;
        }
        return true;
    }
    QString asiento(const QString& id, const char* columna, const QString& cheque) {
        return valor(QStringLiteral("SELECT %1 FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal = %2 AND Numero = %3 "
                                    "AND NroComprobanteBancario = %4")
                         .arg(QLatin1String(columna), db::sqlLiteral(id.left(4)), db::sqlLiteral(id.mid(4, 8)),
                              db::sqlLiteral(cheque)));
    }
};

// Own cheques of Banco Nacion: 99999, 32768, 2.5 and 1.000 in Clearing are refused in the cell with
// its message, the box open and the cell as it was; 32767 and 48 are taken and saved as typed. The
// cell used to take any number: 99999 stopped the save on an overflow, 2.5 was saved as 2.
TEST_F(CeldasX, AClearingTheEntryCannotStoreIsRefusedInItsCell) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    const QString vence = diaDemo().date().addDays(20).toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        const char* numero;
        const char* importe;
        const char* clearing;
    } lineas[] = {{"14", "1000", "32767"}, {"15", "500", "48"}};
    QLineEdit* caja = frm->txtEdit2Box();
    for (int i = 0; i < 2; ++i) {
        const int fila = i + 1;
        SCOPED_TRACE(lineas[i].numero);
        ASSERT_TRUE(escribe(2, fila, 0, QStringLiteral("BNA")));
        ASSERT_TRUE(escribe(2, fila, 4, QStringLiteral("A")));
        ASSERT_TRUE(escribe(2, fila, 5, QString::fromLatin1(lineas[i].numero))) << mensajes();
        ASSERT_TRUE(escribe(2, fila, 6, vence)) << mensajes();
        ASSERT_TRUE(escribe(2, fila, 7, QString::fromLatin1(lineas[i].importe))) << mensajes();
        frm->BusquedaCodigo2()->hide();
        dialogos->clear();
        enCelda(fila, 8);
        bool primera = true;
        for (const char* rechazado : {"99999", "32768", "2.5", "1.000"}) {
            SCOPED_TRACE(rechazado);
            dialogos->clear();
            if (!primera) {
                ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a"), Qt::Key_A));
            }
            primera = false;
            ASSERT_TRUE(cifraX(QString::fromLatin1(rechazado)));
            ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
            EXPECT_TRUE(esperaMensaje());
            EXPECT_EQ(mensajes(), kClearing.toStdString());
            EXPECT_FALSE(caja->isHidden());
            EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(fila, 8).trimmed(), QString());
        }
        dialogos->clear();
        ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a"), Qt::Key_A));
        ASSERT_TRUE(cifraX(QString::fromLatin1(lineas[i].clearing)));
        ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
        EXPECT_EQ(mensajes(), "");
        EXPECT_TRUE(caja->isHidden());
        EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(fila, 8), QString::fromLatin1(lineas[i].clearing));
    }
    const QString id = cierraConCajaYGraba(3);
    EXPECT_EQ(asiento(id, "Clearing", QStringLiteral("A-14")), QStringLiteral("32767"));
    EXPECT_EQ(asiento(id, "Clearing", QStringLiteral("A-15")), QStringLiteral("48"));
}

// The number book refuses its advance (a trigger): the save asks its error question, the clerk
// answers Omitir, and the save tells that nothing was saved; the order stays on screen. It used to
// end in silence.
TEST_F(CeldasX, ASaveStoppedByAnErrorTheClerkAnswersSaysNothingWasSaved) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    const QString id = preparaOrdenContado(QStringLiteral("00001301"));
    frm->BusquedaCodigo2()->hide();
    ASSERT_EQ(sqlite3_exec(gDB().gCnn.sqliteHandle(),
                           "CREATE TEMP TRIGGER libro_cerrado BEFORE UPDATE ON main.V_TA_CPTE "
                           "BEGIN SELECT RAISE(ABORT, 'libro cerrado'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    aceptaCentrosDeCosto();
    const auto antes = foto();
    dialogos->clear();
    // The supplier's alerts shown again by the check, then the error question: Omitir.
    dialogos->answer(mb::Ok);
    dialogos->answer(mb::Ignore);
    enCelda(1, 0);
    ASSERT_TRUE(teclaX(QStringLiteral("F2"), Qt::Key_F2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogos->calls().size() >= 3; }, testsupport::plazo(10000)));
    ASSERT_GE(dialogos->calls().size(), 3u) << mensajes();
    EXPECT_TRUE(dialogos->calls()[1].text.contains(QLatin1String("libro cerrado"))) << mensajes();
    EXPECT_EQ(dialogos->calls()[1].buttons(), mb::AbortRetryIgnore);
    EXPECT_EQ(ultimoMensaje(), kNadaGrabado);
    EXPECT_EQ(foto(), antes);
    EXPECT_EQ(idEnPantalla(), id);
    EXPECT_EQ(frm->TextoCampo(QStringLiteral("CABCUENTA")), QStringLiteral("2.1.01.101"));
    sqlite3_exec(gDB().gCnn.sqliteHandle(), "DROP TRIGGER libro_cerrado", nullptr, nullptr, nullptr);
}

// 2.1.01.102 followed by blanks and a 7 (16 characters) pasted over the supplier's code by Ctrl+V,
// Shift+Insert, the context menu's Paste and the middle button, and dropped: refused whole with the
// code's message, the box back at its code. It used to be cut to 15 characters, which Enter took
// as supplier 2.1.01.102. The drop is given to the box inside the process, as the window system
// hands it over.
TEST_F(CeldasX, ASupplierCodePastedLongerThanItsBoxIsRefusedWhole) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    frm->BusquedaCodigo1()->hide();
    QLineEdit* caja = frm->campo(0);
    const QString codigo = caja->text();
    ASSERT_EQ(codigo, QStringLiteral("2.1.01.101"));
    const QString largo = QStringLiteral("2.1.01.102     7");
    const QString esperado = MensajeCodigoLargo(15, largo);
    auto prepara = [&] {
        frm->BusquedaCodigo1()->hide();
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        caja->setFocus();
        caja->selectAll();
        espera();
        QGuiApplication::clipboard()->setText(largo);
        QGuiApplication::clipboard()->setText(largo, QClipboard::Selection);
        dialogos->clear();
    };
    const struct {
        const char* camino;
        bool reemplaza;
        std::function<void()> pega;
    } caminos[] = {
        {"Ctrl+V", true, [&] { teclaX(QStringLiteral("ctrl+v"), Qt::Key_V); }},
        {"Shift+Insert", true, [&] { teclaX(QStringLiteral("shift+Insert"), Qt::Key_Insert); }},
        {"context menu", true,
         [&] {
             const QPoint p = caja->mapToGlobal(caja->rect().center());
             ASSERT_TRUE(xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                              QString::number(p.y()), QStringLiteral("click"), QStringLiteral("3")}));
             QMenu* menu = nullptr;
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                 testsupport::plazo(5000)));
             QAction* pegar = nullptr;
             for (QAction* a : menu->actions()) {
                 const QString t = a->text().remove(u'&');
                 if (t.startsWith(QLatin1String("Paste")) || t.startsWith(QLatin1String("Pegar"))) pegar = a;
             }
             ASSERT_TRUE(pegar);
             ASSERT_TRUE(clicEn(menu->mapToGlobal(menu->actionGeometry(pegar).center())));
         }},
        {"middle button", false,
         [&] {
             caja->deselect();
             QGuiApplication::clipboard()->setText(largo, QClipboard::Selection);
             const QPoint p = caja->mapToGlobal(caja->rect().center());
             ASSERT_TRUE(xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                              QString::number(p.y()), QStringLiteral("click"), QStringLiteral("2")}));
         }},
        {"drop", false,
         [&] {
             QMimeData datos;
             datos.setText(largo);
             const QPoint donde(4, caja->height() / 2);
             QDragEnterEvent entra(donde, Qt::CopyAction | Qt::MoveAction, &datos, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(caja, &entra);
             QDropEvent cae(QPointF(donde), Qt::CopyAction | Qt::MoveAction, &datos, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(caja, &cae);
             espera();
         }},
    };
    for (const auto& c : caminos) {
        SCOPED_TRACE(c.camino);
        prepara();
        c.pega();
        EXPECT_TRUE(esperaMensaje());
        // The middle button and the drop put the text where they point, beside the code: the
        // message names what the box would have held.
        if (c.reemplaza)
            EXPECT_EQ(mensajes(), esperado.toStdString());
        else
            EXPECT_TRUE(ultimoMensaje().contains(QLatin1String(" tiene mas de 15 caracteres"))) << mensajes();
        EXPECT_EQ(dialogos->calls().size(), 1u);
        EXPECT_EQ(caja->text(), codigo);
    }
}

// USD (cash in dollars) on the first means line, its quotation dialog accepted: the cursor waits on
// its amount, which is never typed. CAJA typed right after, the clerk clicking where the next line
// goes, reaches the code search whole; SANT typed on the USD amount is SANT below. The first key
// used to be lost (AJA, ANT).
TEST_F(CeldasX, TheFirstKeyAfterTheQuotationDialogLandsInItsCell) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    // The quotation dialog answered as the clerk does: ten dollars, Aceptar.
    int cotizaciones = 0;
    auto* reloj = new QTimer(frm);
    QObject::connect(reloj, &QTimer::timeout, frm, [&] {
        auto* d = qobject_cast<FrmCotiz*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        ++cotizaciones;
        d->TxtCantidad->setText(QStringLiteral("10"));
        d->CmdOK->click();
    });
    reloj->start(20);
    BusquedaCodigo* busqueda = frm->BusquedaCodigo2();
    QLineEdit* caja = frm->txtEdit2Box();
    ASSERT_TRUE(clicCelda(2, 1, 0));
    ASSERT_TRUE(escribeX(QStringLiteral("USD")));
    ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cotizaciones == 1 && caja->isHidden(); }, testsupport::plazo(10000)))
        << mensajes();
    EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(1, 0).trimmed(), QStringLiteral("USD"));
    EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(1, 16).trimmed(), QStringLiteral("2"));

    // The cursor waits on the USD amount: the clerk clicks where the next line's Cpte will be and
    // types.
    EXPECT_EQ(celdaActual(2), QStringLiteral("1,7"));
    const QRect cpte = frm->grid2()->cellRect(1, 0);
    ASSERT_TRUE(clicEn(frm->grid2()->mapToGlobal(cpte.center() + QPoint(0, cpte.height()))));
    ASSERT_TRUE(escribeX(QStringLiteral("CAJA")));
    EXPECT_EQ(celdaActual(2), QStringLiteral("2,0"));
    EXPECT_TRUE(busqueda->isVisible());
    EXPECT_EQ(busqueda->TextoIngresado.trimmed(), QStringLiteral("CAJA"));
    ASSERT_TRUE(teclaX(QStringLiteral("Escape"), Qt::Key_Escape));

    // On the USD line's amount the keys go on to a line of their own.
    ASSERT_TRUE(clicCelda(2, 1, 7));
    ASSERT_TRUE(escribeX(QStringLiteral("SANT")));
    EXPECT_EQ(celdaActual(2), QStringLiteral("2,0"));
    EXPECT_FALSE(caja->isHidden());
    EXPECT_EQ(busqueda->TextoIngresado.trimmed(), QStringLiteral("SANT"));
    reloj->stop();
}

// FECHAOPERDESDE written with dashes, as the suite's other programs may write it: Fecha before it
// is refused as out of the window and the day of the demo is taken, neither with the warning on
// the setting. The setting used to read as no date: the warning on every Enter and no lower bound.
TEST_F(CeldasX, AStoredOperatingDateWithDashesBoundsFecha) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    ejecuta({QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '01-01-2025' WHERE CLAVE = 'FECHAOPERDESDE'")});
    ASSERT_TRUE(reinicia(QString()));
    abreConMarco();
    aLaPantalla();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    QLineEdit* fecha = campoDe("FECHA");
    ASSERT_TRUE(fecha);
    const QString hoy = fecha->text();
    const struct {
        QString tecleado;
        QString mensaje;
    } casos[] = {
        {QStringLiteral("31/12/2024"), QStringLiteral("La Fecha Ingresada esta fuera del Rango de Fechas Posibles")},
        {hoy, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado.toStdString());
        frm->BusquedaCodigo1()->hide();
        ASSERT_TRUE(clicX(fecha));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == fecha; }, testsupport::plazo(10000)));
        ASSERT_TRUE(teclaX(QStringLiteral("ctrl+a"), Qt::Key_A));
        dialogos->clear();
        ASSERT_TRUE(escribeX(QString(c.tecleado).remove(u'/')));
        ASSERT_TRUE(teclaX(QStringLiteral("Return"), Qt::Key_Return));
        EXPECT_EQ(mensajes(), c.mensaje.toStdString());
    }
}

} // namespace
} // namespace caminotest
