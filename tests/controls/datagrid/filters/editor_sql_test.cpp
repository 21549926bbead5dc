// The query panel and the colouring every SQL box shares.
#include "controls/datagrid/filters/editor_sql.h"
#include "platform/paths.h"
#include "../traza_sql.h"
#include "vistas_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace datagrid::filtros;

namespace {

const QColor kAzul(0, 0, 255), kVerde(0, 255, 0), kNegro(0, 0, 0);

// Colour of the character at `pos` once the document is coloured.
QColor colorEn(QTextDocument& doc, int pos) {
    const QTextBlock b = doc.findBlock(pos);
    const int enBloque = pos - b.position();
    for (const QTextLayout::FormatRange& r : b.layout()->formats())
        if (enBloque >= r.start && enBloque < r.start + r.length) return r.format.foreground().color();
    return QColor();
}

struct CasoColor {
    const char* texto;
    const char* trozo; // the stretch checked
    int vez;           // which occurrence of `trozo`
    QColor color;
};

} // namespace

TEST(EditorSql, ColoreaClavesYComentarios) {
    const CasoColor casos[] = {
        {"SELECT a FROM t", "SELECT", 0, kAzul},
        {"select a from t", "select", 0, kAzul},
        {"SELECT a FROM t", " a ", 0, kNegro},
        {"SELECT CONVERT(int, a)", "ON", 0, kAzul}, // inside CONVERT
        {"SELECT CONVERT(int, a)", "VERT", 0, kNegro},
        {"SELECT LEFTOVER FROM t", "LEFT", 0, kAzul},
        {"SELECT LEFTOVER FROM t", "OVER", 0, kNegro},
        {"SELECT CASE x END", "AS", 0, kAzul},
        {"SELECT 'where' FROM t", "where", 0, kAzul}, // quoted, coloured all the same
        {"declare @a int", "declare", 0, kAzul},
        {"a\n-- SELECT b\nFROM t", "-- SELECT b", 0, kVerde},
        {"a\n-- SELECT b\nFROM t", "FROM", 0, kAzul},
        {"SELECT a -- last", "-- last", 0, kVerde}, // last line, no break after it
        {"-- uno\nSELECT a FROM t\n-- dos", "-- uno", 0, kVerde},
        {"-- uno\nSELECT a FROM t\n-- dos", "SELECT", 0, kAzul},
        {"-- uno\nSELECT a FROM t\n-- dos", "FROM", 0, kAzul},
        {"-- uno\nSELECT a FROM t\n-- dos", "-- dos", 0, kVerde},
        {"x\r\n-- a\r\nSELECT", "SELECT", 0, kAzul},
    };
    for (const CasoColor& c : casos) {
        QTextDocument doc;
        auto* r = new ResaltadorSql(&doc);
        doc.setPlainText(QString::fromUtf8(c.texto));
        r->rehighlight();
        const QString plano = doc.toPlainText();
        const QString trozo = QString::fromUtf8(c.trozo);
        int p = -1;
        for (int i = 0; i <= c.vez; ++i)
            p = int(plano.indexOf(trozo, p + 1));
        ASSERT_GE(p, 0) << c.texto;
        for (int i = 0; i < trozo.size(); ++i) {
            if (plano[p + i] == u'\u2029') continue;
            EXPECT_EQ(colorEn(doc, p + i), c.color) << c.texto << " / " << c.trozo << " @" << i;
        }
    }
}

TEST(EditorSql, TramosDeUnaLinea) {
    // Keywords first, the comment last, so it wins over the keyword inside it.
    const auto t = TramosLineaSql(QStringLiteral("ON -- FROM"));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t.back(), (TramoSql{3, 7, ClaseSql::Comentario}));
    EXPECT_EQ(PalabrasClaveSql().size(), 14);
}

TEST(EditorSql, ElCursorNoSeMueveAlEscribir) {
    QPlainTextEdit caja;
    BxDbGridCFiltros::PrepararEditorSql(&caja);
    caja.setPlainText(QStringLiteral("SELECT a\nFROM t"));
    QTextCursor c = caja.textCursor();
    c.setPosition(8);
    caja.setTextCursor(c);
    QTest::keyClicks(&caja, QStringLiteral(" -- f"));
    EXPECT_EQ(caja.textCursor().position(), 13);
    EXPECT_EQ(caja.toPlainText(), QStringLiteral("SELECT a -- f\nFROM t"));
    EXPECT_EQ(colorEn(*caja.document(), 10), kVerde);
    EXPECT_EQ(colorEn(*caja.document(), 14), kAzul);
    // A selection survives a recolouring.
    c.setPosition(0);
    c.setPosition(6, QTextCursor::KeepAnchor);
    caja.setTextCursor(c);
    QTest::keyClick(&caja, Qt::Key_End);
    EXPECT_EQ(caja.textCursor().position(), 13);
}

TEST(EditorSql, NormalizarSaltosDeLinea) {
    const std::pair<const char*, const char*> casos[] = {
        {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd"},
        {"x[salto]y", "x\r\ny"},
        {"x[SALTO]y[Salto]", "x\r\ny\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"sin saltos", "sin saltos"},
    };
    for (const auto& [entra, sale] : casos) {
        QString t = QString::fromUtf8(entra);
        const QString r = NormalizarSaltosDeLinea(t);
        EXPECT_EQ(r, QString::fromUtf8(sale)) << entra;
        EXPECT_EQ(t, r) << entra;
    }
}

class PanelSql : public vistastest::ConGrilla {
protected:
    const datagridtest::TrazaSql m_traza;
    void SetUp() override {
        ConGrilla::SetUp();
        if (HasFatalFailure()) return;
        ejecuta(
            QStringLiteral("INSERT INTO T_VISTA (ID, A, B) VALUES (1, 1, 'x'), (2, 2, 'y'), (3, 3, 'x')"));
        ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, GRUPO, VALORAUX) VALUES "
                               "('CC_Editable', 'pagos_PRUEBA', 'pagos_PRUEBA', "
                               "'@AT_VISTA\r\n@ZSELECT ID FROM T_VISTA WHERE B = \"x\" EDITABLE\r\n')"));
        grilla->setSql(QStringLiteral("SELECT * FROM T_VISTA"));
        grilla->cboVista->setEditText(QStringLiteral("General"));
        grilla->ProcesaFiltros();
    }
    void abreEditable() {
        grilla->cboVista->setEditText(QStringLiteral("Editable"));
        grilla->ProcesaFiltros();
    }
    static QString traza() {
        QFile f(QDir(platform::paths::dataFolder()).filePath(QStringLiteral("bxdbgrid_sql_trace.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(PanelSql, UnaVistaEditableAbreSuConsultaEnElPanel) {
    abreEditable();
    EXPECT_FALSE(grilla->frmEditar->isHidden());
    EXPECT_EQ(grilla->txtSql->toPlainText(), QStringLiteral("SELECT ID FROM T_VISTA WHERE B = 'x'"));
    EXPECT_FALSE(grilla->txtSql->isReadOnly());
    EXPECT_EQ(colorEn(*grilla->txtSql->document(), 0), kAzul);
    EXPECT_EQ(grilla->TotalRegistros(), 3); // not run yet
}

TEST_F(PanelSql, ElAdministradorEjecutaLoEscrito) {
    abreEditable();
    grilla->setPageSize(50);
    grilla->setColumnas(false);
    grilla->setOrderBy(QStringLiteral("ID"));
    const QString escrita = QStringLiteral("SELECT ID, B FROM T_VISTA WHERE A >= 2");
    grilla->txtSql->setPlainText(escrita);
    grilla->cmdEjecutarSql->click();
    EXPECT_EQ(grilla->sql().trimmed().toStdString(), escrita.toStdString());
    EXPECT_EQ(grilla->PageSize(), 2000);
    EXPECT_TRUE(grilla->Columnas());
    EXPECT_TRUE(grilla->frmEditar->isHidden());
    EXPECT_EQ(grilla->TotalRegistros(), 2);
    const QString t = traza();
    // The grid adds its blank at set-up; the text itself runs unchanged.
    const int p = int(t.lastIndexOf(QStringLiteral("cmdEjecutarSql_Click.pSQL")));
    ASSERT_GE(p, 0);
    EXPECT_TRUE(t.mid(p).contains(escrita));
    EXPECT_TRUE(t.mid(p).contains(QStringLiteral("ID")));
    // The view combo and the stored view stay as they were.
    EXPECT_EQ(grilla->cboVista->currentText(), QStringLiteral("Editable"));
}

TEST_F(PanelSql, ElCajeroSoloEjecutaLaConsultaGuardada) {
    gDB().gEsAdmin = false;
    abreEditable();
    EXPECT_TRUE(grilla->txtSql->isReadOnly());
    // Even text put there by other means does not run.
    grilla->txtSql->setPlainText(QStringLiteral("SELECT ID FROM T_VISTA WHERE A = 99"));
    grilla->cmdEjecutarSql_Click();
    EXPECT_EQ(grilla->sql().trimmed().toStdString(), "SELECT ID FROM T_VISTA WHERE B = 'x'");
    EXPECT_EQ(grilla->TotalRegistros(), 2);
    EXPECT_TRUE(grilla->frmEditar->isHidden());
}
