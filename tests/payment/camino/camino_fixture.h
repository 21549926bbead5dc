#pragma once
// A whole payment order as a clerk makes it: the program's own start-up with a parameter text on
// a fresh copy of the demo database, the real payment window with the program's own services,
// and nothing else replaced but the dialog answers (scripted), the printer (each printed report
// becomes a PDF file), the clock (fixed on the day the demo was built) and the revenue agency
// (an HTTP peer on 127.0.0.1 answering the on-line IIBB rate).
#include "app/frm_acceso.h"
#include "app/startup.h"
#include "controls/toolbar/utilbrix.h"
#include "core/ajustes_inicio.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "demo_db.h"
#include "sesion.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/session.h"
#include "ext/ext_funciones.h"
#include "controls/codesearch/busquedacodigo.h"
#include "lookup/ui/lookup_ui.h"
#include "payment/accounts/ui/frm_confirma_ccosto.h"
#include "payment/accounts/ui/frm_cotiz.h"
#include "payment/form/servicios_pago.h"
#include "payment/form/ui/frm_mvpagos.h"
#include "payment/withholdings/estado_retenciones.h"
#include "platform/dates.h"
#include "platform/paths.h"
#include "printing/engine/ext_reportes.h"
#include "printing/engine/report_renderer.h"
#include "printing/impresoras.h"

#include "herramientas.h"
#include "http_stub.h"
#include "plazos.h"
#include "scripted_dialogs.h"

#include "widgets/flexgrid.h"
#include "widgets/listview.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace caminotest {

using platform::Currency;

// The day the demo template was built: every road runs on it, so this month, the operating
// window and the accounting periods of the demo fit the order.
inline QDateTime& diaDemo() {
    static QDateTime dia;
    return dia;
}

inline QString plantillaDemo() {
    static QString ruta;
    if (ruta.isEmpty()) {
        diaDemo() = QDateTime(QDate::currentDate(), QTime(10, 30));
        platform::Clock::setFixed(diaDemo());
        ruta = testsupport::plantillaDemo();
    }
    return ruta;
}

inline Currency importe(const char* texto) {
    return *Currency::parseInvariant(QString::fromLatin1(texto));
}

// An amount as the form shows it ("5.000,00").
inline QString enPantalla(Currency v) {
    return v.toString(2, true);
}

// The text of a PDF, blanks and line ends collapsed to one blank.
inline QString textoPdf(const QString& archivo) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), archivo, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput())
        .replace(QRegularExpression(QStringLiteral("[ \\t\\r\\n]+")), QStringLiteral(" "));
}

class CaminoPago : public ::testing::Test {
protected:
    void SetUp() override {
        const QString plantilla = plantillaDemo();
        platform::Clock::setFixed(diaDemo());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ruta = platform::paths::dataFile(QStringLiteral("%1.db").arg(QString::fromLatin1(info->name())));
        QFile::remove(ruta);
        ASSERT_TRUE(QFile::copy(plantilla, ruta));
        QFile(ruta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const char* n : {"consultas.bxw", "BASES.TXT", "Vk712ds.INI"})
            QFile::remove(
                platform::paths::findCaseInsensitive(platform::paths::dataFile(QString::fromLatin1(n))));
        retenciones::gAlicuotaIIBB().reset();

        // The revenue agency answers the on-line IIBB rate of the supplier.
        rentas.answers.push_back({200, respuestaRentas("2.50")});
        ejecuta(
            {QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'UsaIIBBRetPercOnLine'"),
             QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = %1 WHERE CLAVE = 'URLRentas'")
                 .arg(db::sqlLiteral(rentas.base() + QStringLiteral("/DFEServicioConsulta")))});

        // The program's folder as installed: the shipped report definitions in its "reports".
        pdfs = std::make_unique<QTemporaryDir>();
        const QString programa = pdfs->filePath(QStringLiteral("programa"));
        QDir().mkpath(programa + QStringLiteral("/reports"));
        platform::paths::setProgramFolderForTests(programa);
        for (const QFileInfo& r :
             QDir(QStringLiteral(PAGOS_SHIPPED_REPORTS)).entryInfoList({QStringLiteral("*.json")}))
            QFile::copy(r.filePath(), programa + QStringLiteral("/reports/") + r.fileName());

        // The printer: every printed report becomes a numbered PDF file.
        impresorasPrevias = printing::EstableceListaImpresoras([] {
            return QList<printing::ImpresoraInstalada>{{QStringLiteral("PDF"), QString()}};
        });
        manejadorPrevio = printing::engine::ExtReportes::setPrinterHandler(
            [this](const printing::engine::RenderedReport& r, const QString& impresora) {
                const QString archivo = pdfs->filePath(QStringLiteral("%1_%2.pdf")
                                                           .arg(impresos.size() + 1, 2, 10, QLatin1Char('0'))
                                                           .arg(r.title()));
                r.writePdf(archivo);
                impresos << archivo;
                impresoras << impresora;
            });
        ASSERT_TRUE(iniciaComoElPrograma());
        // This workstation prints payments on its printer (the PDF stand-in) instead of the screen.
        for (const char* tc : {"PG", "OPG"})
            for (const char* letra : {"A", "B", "C", "X"})
                gDB().gCnn.Execute(
                    QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, "
                                   "CantCopias, CantLineas, DestinoDefault) VALUES ('%3', '%1', %2, "
                                   "'PDF|', '1', '0', 'Impresora')")
                        .arg(QLatin1String(letra), db::sqlLiteral(ModGlobal::ClavePuesto()),
                             QLatin1String(tc)));
    }

    void TearDown() override {
        // A failed road tells what the clerk was shown.
        if (HasFailure())
            for (const auto& c : dialogos->calls())
                std::printf("  [%s] %s\n", qPrintable(c.title),
                            qPrintable(QString(c.text).replace(u'\r', u' ')));
        if (frm) {
            frm->hide();
            delete frm;
            frm = nullptr;
        }
        printing::engine::ExtReportes::setPrinterHandler(manejadorPrevio);
        printing::EstableceListaImpresoras(impresorasPrevias);
        ModGlobal::DescargaFrmAcceso();
        cierra(gDB());
        cierra(ModGlobal::gDBEstadisticas());
        retenciones::gAlicuotaIIBB().reset();
        platform::Clock::reset();
        QFile::remove(ruta);
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }

    static QByteArray respuestaRentas(const QByteArray& tasa) {
        return "<?xml version=\"1.0\"?><DFEServicioConsulta><numeroComprobante>901</numeroComprobante>"
               "<contribuyentes><contribuyente><cuitContribuyente>30712345678</cuitContribuyente>"
               "<alicuotaRetencion>" +
               tasa + "</alicuotaRetencion></contribuyente></contribuyentes></DFEServicioConsulta>";
    }

    static void cierra(DB_Dll& base) {
        testsupport::cierraYOlvida(base);
    }

    // Statements on a connection of their own (before start-up, or as another station).
    void ejecuta(const QStringList& sentencias) {
        db::Connection cnn;
        cnn.Open(db::sqliteConnectionText(ruta));
        for (const QString& sql : sentencias)
            cnn.Execute(sql);
        cnn.Close();
    }

    // What main does before its window opens, with the menu program's parameter text.
    bool iniciaComoElPrograma() {
        testsupport::reiniciaSesion();
        ModGlobal::gParametroAdicional.clear();
        ModGlobal::CargaAjustesInicio();
        ModGlobal::ConectaServiciosInicio();
        lookup::ui::registrarVentanas();
        ModMediosDePago::ui::registrarVentanas();
        ccosto::ui::registrarVentanas();
        ModGlobal::mostrarAcceso() = [](frmAcceso&) { ADD_FAILURE() << "unexpected login form"; };
        QString parametros =
            QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=admin;@Caja=1;").arg(ruta);
        if (!parametroAdicional.isEmpty())
            parametros += QStringLiteral("@ParametroAdicional=%1;").arg(parametroAdicional);
        QString conexion;
        try {
            ModGlobal::VerificaConexion(false, parametros, conexion, 3);
        } catch (const platform::ProgramExitRequested&) {
            return false;
        }
        return true;
    }

    // The program ended and started again from the menu with another mode.
    bool reinicia(const QString& modo) {
        if (frm) {
            frm->hide();
            delete frm;
            frm = nullptr;
        }
        parametroAdicional = modo;
        return iniciaComoElPrograma();
    }

    // The main window as main opens it.
    FrmMvPagos& abreVentana() {
        frm = new FrmMvPagos;
        frm->setLineaComando(QString());
        frm->resize(1500, 950);
        frm->Form_Load();
        frm->show();
        frm->Form_Resize();
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm, testsupport::plazo(5000)));
        QApplication::processEvents();
        return *frm;
    }

    // The window as main opens it, once it has done fitting its frame (which may take the
    // activation for a moment).
    void abreConMarco() {
        abreVentana();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frm->ajustandoMarco(); }, testsupport::plazo(30000)));
    }

    // The supplier's code typed in its field and Enter.
    void eligeProveedor(const QString& cuenta) {
        QLineEdit* campo = frm->campo(0);
        campo->setFocus();
        campo->setText(cuenta);
        QTest::keyClick(campo, Qt::Key_Return);
        QApplication::processEvents();
    }

    // The order to liquidate clicked in its combo.
    void eligeOrden(const QString& orden) {
        QComboBox* cmb = frm->CmbOrden();
        const int item = cmb->findText(QStringLiteral("O.de Pago: ") + orden);
        ASSERT_GE(item, 1) << cmb->count();
        cmb->setFocus();
        cmb->setCurrentIndex(item);
        emit cmb->activated(item);
        QApplication::processEvents();
    }

    widgets::ListItem* itemPendiente(const QString& tc, const QString& numero) {
        widgets::ListView* l = frm->lvwPendientes();
        for (int i = 1; i <= l->ListItemsCount(); ++i) {
            widgets::ListItem* it = l->ListItems(i);
            if (it->Text().trimmed() == tc && it->SubItems(2) == numero) return it;
        }
        return nullptr;
    }

    // The user's tick on a pending voucher.
    bool tilda(const QString& tc, const QString& numero) {
        widgets::ListItem* it = itemPendiente(tc, numero);
        if (!it) return false;
        it->setCheckState(0, Qt::Checked);
        QApplication::processEvents();
        return it->Checked();
    }

    // One cell typed as the clerk types it: the grid's current cell, the first key opens the
    // editor box over it, the rest goes into the box and Enter validates, writes the cell back
    // and moves on. False when the cell was refused (the box stays open). Dates are typed as
    // their digits into the mask; the means account goes into the box whole, so the code
    // search that its keys open does not choose for the clerk.
    bool escribe(int grilla, int fila, int columna, const QString& texto) {
        irA(grilla, fila, columna);
        return teclea(grilla, texto);
    }

    // The clerk's click on a cell of a grid (its tab shown first).
    void irA(int grilla, int fila, int columna) {
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        QLineEdit* caja = grilla == 1 ? frm->TxtEditBox() : frm->txtEdit2Box();
        frm->setTab(grilla - 1);
        if (!caja->isHidden()) caja->hide();
        if (g->Rows() <= fila) g->setRows(fila + 1);
        g->setFocus();
        g->setRow(fila);
        g->setCol(columna);
        QApplication::processEvents();
    }

    // The line of a grid whose column holds the text; -1 for none.
    int filaDe(int grilla, int col, const QString& texto) {
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        for (int f = 1; f < g->Rows(); ++f)
            if (g->TextMatrix(f, col).trimmed() == texto) return f;
        return -1;
    }

    // The amount a cell of a grid shows.
    Currency celda(int grilla, int fila, int col) {
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        return gFunciones().TextoAImporte(g->TextMatrix(fila, col));
    }

    // The same on the cell where the last Enter left the clerk; an empty text is Enter twice
    // (the box opens on the cell's text and accepts it). After the first key every key goes to
    // the control that has the focus, as the clerk's keyboard does: the box, or the code search
    // that a key of a searchable cell opened (Enter there picks the code shown).
    bool teclea(int grilla, const QString& texto) {
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        QLineEdit* caja = grilla == 1 ? frm->TxtEditBox() : frm->txtEdit2Box();
        QString teclas = texto;
        if (grilla == 2 && g->Col() == 6) teclas.remove(u'/');
        if (teclas.isEmpty())
            QTest::keyClick(g, Qt::Key_Return);
        else
            QTest::keyClick(g, teclas.at(0).toLatin1());
        if (caja->isHidden()) return false;
        auto foco = [&]() -> QWidget* {
            QWidget* w = QApplication::focusWidget();
            return w && frm->isAncestorOf(w) ? w : caja;
        };
        for (const QChar c : teclas.mid(1))
            QTest::keyClick(foco(), c.toLatin1());
        QTest::keyClick(foco(), Qt::Key_Return);
        QApplication::processEvents();
        return caja->isHidden();
    }

    // The grid's current cell as "row,column".
    QString celdaActual(int grilla) {
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        return QStringLiteral("%1,%2").arg(g->Row()).arg(g->Col());
    }

    // The supplier's invoice 1301 paid whole in cash, the cash closing the order after its
    // withholdings.
    void cargaOrdenContado() {
        abreVentana();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
        EXPECT_TRUE(pagaEnEfectivo());
        ASSERT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    }

    // CAJA on the first means line, 1.000 first, then the cash closing the order after the
    // withholdings those show. False when a cell was refused.
    bool pagaEnEfectivo() {
        if (!escribe(2, 1, 0, QStringLiteral("CAJA")) || !escribe(2, 1, 7, QStringLiteral("1000"))) return false;
        Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos));
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
            resto -= gFunciones().TextoAImporte(total(t));
        return escribe(2, 1, 7, resto.toString(2, false));
    }

    // The voucher identifier in the header (branch, number, letter).
    QString idEnPantalla() {
        return frm->TextoCampo(QStringLiteral("SUCURSAL")) + frm->TextoCampo(QStringLiteral("NUMERO")) +
               frm->TextoCampo(QStringLiteral("LETRA"));
    }

    // The cost-centre window is answered as the clerk does: what it shows is kept and Aceptar
    // pressed, each time it opens. Any other modal window is unexpected: it is named in
    // `ventanas` and closed, so a road never hangs on it.
    void aceptaCentrosDeCosto() {
        auto* reloj = new QTimer(frm);
        QObject::connect(reloj, &QTimer::timeout, frm, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            if (auto* d = qobject_cast<FrmConfirmaCCosto*>(w)) {
                centrosCosto << d->lblCuenta->text().trimmed() + u'|' + d->lblImporte->text().trimmed();
                d->CmdAceptar->click();
                return;
            }
            ventanas << QString::fromLatin1(w->metaObject()->className()) + u'|' + w->windowTitle();
            ADD_FAILURE() << "unexpected window " << ventanas.back().toStdString();
            w->close();
        });
        reloj->start(10);
    }

    // A toolbar button clicked with the mouse.
    void pulsa(const QString& clave) {
        UtilBrix* barra = frm->UtilBrix1();
        const int i = barra->FindItem(clave);
        ASSERT_GE(i, 0) << clave.toStdString();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->toPixels(barra->placement(i).face).center());
        QApplication::processEvents();
    }

    // F2 on the window, as the clerk presses it (the toolbar's GRABAR).
    void grabar() {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && frm->isAncestorOf(foco) ? foco : frm->grid2(), Qt::Key_F2);
        QApplication::processEvents();
    }

    // Cash on a new means line `fila` for what the order still owes, then F2 (the code list the
    // typed code opened closed first, as the clerk's next click does); the order's identifier.
    QString cierraConCajaYGraba(int fila) {
        EXPECT_TRUE(escribe(2, fila, 0, QStringLiteral("CAJA")));
        EXPECT_TRUE(escribe(2, fila, 7, QStringLiteral("1")));
        const Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos)) -
                               gFunciones().TextoAImporte(total(TotalPago::Creditos)) -
                               gFunciones().TextoAImporte(total(TotalPago::Cobrado)) + importe("1");
        EXPECT_TRUE(escribe(2, fila, 7, resto.toString(2, false)));
        EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
        frm->BusquedaCodigo2()->hide();
        const QString id = idEnPantalla();
        aceptaCentrosDeCosto();
        grabar();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                        db::sqlLiteral(id)),
                  QStringLiteral("1"));
        return id;
    }

    // A cash order of one invoice of the demo supplier, the cash closing the order, saved with F2;
    // its identifier.
    QString grabaOrdenContado(const QString& factura) {
        const QString id = preparaOrdenContado(factura);
        grabar();
        return id;
    }

    // The same order on screen, not saved yet; its identifier.
    QString preparaOrdenContado(const QString& factura) {
        // Each order asks the agency for the supplier's rate.
        rentas.answers.push_back({200, respuestaRentas("2.50")});
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        EXPECT_TRUE(tilda(QStringLiteral("FCC"), factura));
        EXPECT_TRUE(pagaEnEfectivo());
        return idEnPantalla();
    }

    // Every row of the tables a save writes, as text: two photos are equal when nothing was
    // written, changed or deleted.
    QMap<QString, QStringList> foto() {
        QMap<QString, QStringList> f;
        for (const char* tabla : {"V_MV_CPTE", "MV_ASIENTOS", "MV_APLICACION", "V_MV_CPTEACCIONES",
                                  "MV_ASIENTOSCCOSTO", "V_TA_CPTE"}) {
            db::Recordset rs;
            rs.Open(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(tabla)), gDB().gCnn);
            QStringList filas;
            while (!rs.Eof()) {
                QStringList celdas;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    celdas << rs.Fields(i).Value().toString();
                filas << celdas.join(u'|');
                rs.MoveNext();
            }
            rs.Close();
            f.insert(QString::fromLatin1(tabla), filas);
        }
        return f;
    }

    QString total(TotalPago t) { return frm->Total(t).Text().trimmed(); }

    // With PAGOS_CAPTURAS set, the printed PDFs are kept there under these names (the pictures of
    // docs/capturas are made from them).
    void guardaCapturas(const QStringList& nombres) {
        const QString carpeta = QString::fromLocal8Bit(qgetenv("PAGOS_CAPTURAS"));
        if (carpeta.isEmpty()) return;
        QDir().mkpath(carpeta);
        for (int i = 0; i < nombres.size() && i < impresos.size(); ++i) {
            const QString destino = carpeta + u'/' + nombres[i] + QStringLiteral(".pdf");
            QFile::remove(destino);
            QFile::copy(impresos[i], destino);
        }
    }

    // The first column of the first row of a query on the session's connection.
    QString valor(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        const QString v = rs.Eof() ? QString() : rs.Fields(0).Value().toString();
        rs.Close();
        return v;
    }

    // An amount read on the session's connection (0 for none).
    Currency monto(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        const Currency v = rs.Eof() || rs.Fields(0).isNull() ? Currency() : rs.Fields(0).toCurrency();
        rs.Close();
        return v;
    }

    // What the saved order applied to a voucher or credit of that number.
    Currency aplicado(const QString& id, const QString& numero) {
        return monto(QStringLiteral("SELECT SUM(Importe) FROM MV_APLICACION WHERE TC_PRINT = 'PG' AND "
                                    "IdComprobante_PRINT = %1 AND (numero_Origen = %2 OR Numero = %2)")
                         .arg(db::sqlLiteral(id), db::sqlLiteral(numero)));
    }

    QString ruta;
    // The menu's mode ("@ParametroAdicional"); none for a plain payment.
    QString parametroAdicional;
    testsupport::ScopedDialogs dialogos;
    testsupport::ScopedExitHook salida;
    testsupport::HttpStub rentas;
    std::unique_ptr<QTemporaryDir> pdfs;
    QStringList impresos, impresoras, centrosCosto, ventanas;
    printing::ListaImpresoras impresorasPrevias;
    printing::engine::ExtReportes::PrinterHandler manejadorPrevio;
    FrmMvPagos* frm = nullptr;
};

// What reached the program of the keys and clicks the X server sent it. Keys are counted as the
// X connection receives them, before any window takes them: a key let go while a modal dialog
// opened by its press blocks the window the key went to is dropped by Qt without a trace, yet it
// reached the program. Clicks are counted as their button's release or the wheel's turn (Qt reads
// the mouse through the input extension).
class VigiaEntradaX : public QObject, public QAbstractNativeEventFilter {
public:
    VigiaEntradaX() {
        qApp->installNativeEventFilter(this);
        qApp->installEventFilter(this);
    }
    ~VigiaEntradaX() override {
        qApp->removeNativeEventFilter(this);
        qApp->removeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& tipo, void* mensaje, qintptr*) override {
        if (tipo != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(mensaje);
        const int clase = e->response_type & ~0x80;
        if (clase != XCB_KEY_PRESS && clase != XCB_KEY_RELEASE) return false;
        const int tecla = static_cast<const xcb_key_press_event_t*>(mensaje)->detail;
        if (clase == XCB_KEY_PRESS)
            abajo.insert(tecla);
        else if (abajo.remove(tecla))
            ++teclas;
        return false;
    }
    bool eventFilter(QObject* objeto, QEvent* event) override {
        // Counted at the window, once: a widget that ignores it sends it on to its parents. The
        // wheel's buttons (4 to 7) come as a turn of the wheel.
        const bool clic = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Wheel;
        if (clic && qobject_cast<QWindow*>(objeto)) ++clics;
        return false;
    }
    // Keys pressed and let go, none still down; clicks.
    int teclas = 0, clics = 0;
    QSet<int> abajo;
};

// The keys and clicks an xdotool command makes: each "key" argument with its modifiers ("ctrl+a"
// is two), each character "type" writes, each "click".
struct EntradaX {
    int teclas = 0, clics = 0;
};
inline EntradaX entradaDe(const QStringList& orden) {
    EntradaX e;
    enum { Otro, Tecla, Texto } modo = Otro;
    // Options followed by their value.
    static const QStringList conValor = {QStringLiteral("--delay"), QStringLiteral("--window"),
                                         QStringLiteral("--repeat")};
    for (qsizetype i = 0; i < orden.size(); ++i) {
        const QString& a = orden[i];
        if (a == QLatin1String("key")) {
            modo = Tecla;
        } else if (a == QLatin1String("type")) {
            modo = Texto;
        } else if (a == QLatin1String("click")) {
            ++e.clics;
            modo = Otro;
        } else if (a.startsWith(QLatin1String("--"))) {
            if (conValor.contains(a)) ++i;
        } else if (modo == Tecla) {
            e.teclas += int(a.count(u'+')) + 1;
        } else if (modo == Texto) {
            e.teclas += int(a.size());
        } else {
            modo = Otro;
        }
    }
    return e;
}

// A road on a real X screen: keys and clicks go through the X server, as the clerk's do.
class CaminoX : public CaminoPago {
protected:
    // What the program had queued until now (posted events, timers due at once) has run.
    static void espera() {
        bool hecho = false;
        QTimer::singleShot(0, qApp, [&hecho] { hecho = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return hecho; }, testsupport::plazo(10000)));
    }

    // An xdotool command, waited for until every key and click it made has reached the program.
    bool xdo(const QStringList& orden) {
        const QString xdotool = testsupport::herramienta(QStringLiteral("xdotool"));
        if (xdotool.isEmpty()) return false;
        VigiaEntradaX vigia;
        const EntradaX esperada = entradaDe(orden);
        QProcess x;
        x.start(xdotool, orden);
        const bool termino =
            QTest::qWaitFor([&] { return x.state() == QProcess::NotRunning; }, testsupport::plazo(30000));
        EXPECT_TRUE(termino && x.exitCode() == 0) << x.readAllStandardError().toStdString();
        if (!termino || x.exitCode() != 0) return false;
        const bool llego = QTest::qWaitFor(
            [&] { return vigia.teclas >= esperada.teclas && vigia.abajo.isEmpty() && vigia.clics >= esperada.clics; },
            testsupport::plazo(10000));
        EXPECT_TRUE(llego) << orden.join(u' ').toStdString() << " never reached the program: " << vigia.teclas
                           << " keys, " << vigia.clics << " clicks";
        espera();
        return llego;
    }
};

#ifdef PAGOS_SQL_EXE
// The program's SQL tool run as a fresh process on the file: what it prints, or its error.
inline QString pagosSql(const QString& ruta, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral(PAGOS_SQL_EXE), {QStringLiteral("--db"), ruta});
    if (!p.waitForStarted(testsupport::plazo(10000))) return QStringLiteral("<no arranco>");
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(testsupport::plazo(60000))) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("<no termino>");
    }
    const QString salida = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitCode() == 0
               ? salida
               : QStringLiteral("<error> ") + salida + QString::fromUtf8(p.readAllStandardError());
}
#endif

} // namespace caminotest
