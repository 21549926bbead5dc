// A page of the database damaged while the program runs: the clerk reads one Spanish message with
// what to do, the order under way reads nothing more from the file and cannot be saved, and no
// English text of the engine or of a recordset left closed follows.
#include "frm_mvpagos_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "platform/archivo_danado.h"
#include "widgets/flexgrid.h"
#include "widgets/listview.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <sqlite3.h>

namespace {

using pagostest::VentanaPagos;

class ArchivoDanado : public VentanaPagos {
protected:
    // The root page of `tabla` changed by `cambio`, and the window's connection opened again on it.
    void dana(const QString& tabla, const std::function<void(QByteArray&)>& cambio) {
        const int raiz =
            valor(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(tabla)).toInt();
        const int pagina = valor(QStringLiteral("SELECT page_size FROM pragma_page_size")).toInt();
        ASSERT_GT(raiz, 1);
        pagostest::cierraBase(gDB());
        {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(qint64(raiz - 1) * pagina));
            QByteArray bytes = f.read(pagina);
            cambio(bytes);
            ASSERT_TRUE(f.seek(qint64(raiz - 1) * pagina));
            ASSERT_EQ(f.write(bytes), pagina);
        }
        pagostest::abreComoEstacion(ruta);
        // Every statement the window's connection starts once the damage is known.
        sqlite3_trace_v2(
            gDB().gCnn.sqliteHandle(), SQLITE_TRACE_STMT,
            [](unsigned, void* yo, void* st, void*) {
                if (platform::danos::Danado()) {
                    const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(st)));
                    if (!sql.contains(QLatin1String("ROLLBACK"), Qt::CaseInsensitive))
                        static_cast<ArchivoDanado*>(yo)->despues << sql;
                }
                return 0;
            },
            this);
    }
    void TearDown() override {
        if (gDB().gCnn.sqliteHandle()) sqlite3_trace_v2(gDB().gCnn.sqliteHandle(), 0, nullptr, nullptr);
        if (frm) frm->hide();
        VentanaPagos::TearDown();
    }
    QStringList despues;
    ServiciosPago reales;
};

TEST_F(ArchivoDanado, TheSupplierTypedIsToldOnceInSpanishAndNothingMoreIsRead) {
    // The root page of the suppliers' additional data gets a page type that does not exist.
    dana(QStringLiteral("MA_CUENTASADIC"), [](QByteArray& p) { p[0] = '\x07'; });
    frm = new FrmMvPagos(&reales);
    frm->setLineaComando(QString());
    frm->Form_Load();
    frm->show();
    ASSERT_TRUE(dialogos->calls().empty());
    QLineEdit* cuenta = frm->campo(0);
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("2.1.01.101"));
    QTest::keyClick(cuenta, Qt::Key_Return);
    QApplication::processEvents();
    if (frm->BusquedaCodigo1()) frm->BusquedaCodigo1()->hide();

    int danos = 0;
    for (const auto& c : dialogos->calls()) {
        EXPECT_FALSE(c.text.contains(QLatin1String("Operation")) || c.text.contains(QLatin1String("object")) ||
                     c.text.contains(QLatin1String("Ha ocurrido el Siguiente Error")))
            << c.text.toStdString();
        if (c.text.contains(QStringLiteral("está dañado"))) ++danos;
    }
    ASSERT_EQ(danos, 1);
    const auto& aviso = dialogos->calls().back();
    EXPECT_TRUE(aviso.text.contains(QStringLiteral("Restaure la última copia de seguridad."))) << aviso.text.toStdString();
    EXPECT_EQ(aviso.icon(), platform::mb::Critical);
    EXPECT_EQ(aviso.buttons(), platform::mb::OkOnly);
    EXPECT_TRUE(despues.isEmpty()) << despues.join(QLatin1String(" | ")).toStdString();

    // The order cannot be saved: a write is refused with the damage, nothing reaches the file.
    QString insercion =
        QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('X', 'DespuesDelDano', 'x')");
    gDB().EjecutaConsultaSQL(insercion);
    ASSERT_FALSE(gDB().gCnn.errors().isEmpty());
    EXPECT_EQ(gDB().gCnn.errors().Item(0).nativeError, 824);
    EXPECT_TRUE(despues.isEmpty()) << despues.join(QLatin1String(" | ")).toStdString();

    // A new order reads the file again.
    frm->Inicializa();
    EXPECT_FALSE(platform::danos::Danado());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'DespuesDelDano'")),
              QStringLiteral("0"));
}

// The applications' root page overwritten (its first 200 bytes flipped): the clerk is told once
// for the order loaded; each tick and the save are then refused with nothing more said, no other
// reason given (the voucher is still pending), and nothing is written.
TEST_F(ArchivoDanado, ADamagedPageIsToldOnceForTheOrderAndLaterActionsSayNothingMore) {
    dana(QStringLiteral("MV_APLICACION"), [](QByteArray& p) {
        for (int i = 0; i < 200; ++i)
            p[i] = char(~p[i]);
    });
    const QString ordenes = QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE");
    platform::danos::Olvida();
    const QString antes = valor(ordenes);
    frm = new FrmMvPagos(&reales);
    frm->setLineaComando(QString());
    frm->Form_Load();
    frm->show();
    QLineEdit* cuenta = frm->campo(0);
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("2.1.01.101"));
    QTest::keyClick(cuenta, Qt::Key_Return);
    QApplication::processEvents();
    if (frm->BusquedaCodigo1()) frm->BusquedaCodigo1()->hide();
    // The clerk reads the screen between actions: the program waits for them.
    QTest::qWait(50);
    widgets::ListView* pendientes = frm->lvwPendientes();
    ASSERT_GE(pendientes->ListItemsCount(), 1);
    // Each voucher ticked, the first one twice.
    for (int i = 0; i <= pendientes->ListItemsCount(); ++i) {
        pendientes->ListItems(std::max(i, 1))->setCheckState(0, Qt::Checked);
        QTest::qWait(50);
    }
    // F2 as the clerk presses it.
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && frm->isAncestorOf(foco) ? foco : frm->grid2(), Qt::Key_F2);
    QTest::qWait(50);

    QStringList desde;
    bool dicho = false;
    for (const auto& c : dialogos->calls()) {
        if (dicho) desde << c.text;
        if (c.text.contains(QStringLiteral("está dañado"))) dicho = true;
    }
    EXPECT_TRUE(dicho);
    EXPECT_TRUE(desde.isEmpty()) << desde.join(QLatin1String(" | ")).toStdString();
    for (int i = 1; i <= pendientes->ListItemsCount(); ++i)
        EXPECT_NE(pendientes->ListItems(i)->checkState(0), Qt::Checked) << i;
    EXPECT_TRUE(despues.isEmpty()) << despues.join(QLatin1String(" | ")).toStdString();
    frm->hide();
    platform::danos::Olvida();
    EXPECT_EQ(valor(ordenes), antes);
}

} // namespace
