// A page of the database damaged while the program runs: the clerk reads one Spanish message with
// what to do, the order under way reads nothing more from the file and cannot be saved, and no
// English text of the engine or of a recordset left closed follows.
#include "frm_mvpagos_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "platform/archivo_danado.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <sqlite3.h>

namespace {

using pagostest::VentanaPagos;

class ArchivoDanado : public VentanaPagos {
protected:
    void SetUp() override {
        VentanaPagos::SetUp();
        // The root page of the suppliers' additional data gets a page type that does not exist.
        const int raiz = valor(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'MA_CUENTASADIC'")).toInt();
        const int pagina = valor(QStringLiteral("SELECT page_size FROM pragma_page_size")).toInt();
        ASSERT_GT(raiz, 1);
        pagostest::cierraBase(gDB());
        {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(qint64(raiz - 1) * pagina));
            ASSERT_EQ(f.write("\x07", 1), 1);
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

} // namespace
