/*
 * Checks the report source that runs on the program's own open connection. Parameter values are
 * first written into the SQL as literals. A report is then rendered from a row that the same
 * connection has inserted but not committed, and its text is read back from the PDF.
 */
#include "printing/engine/db/connection_report_source.h"
#include "db/engine/connection_text.h"
#include "printing/engine/ext_reportes.h"

#include "platform/errors.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printing::engine;

namespace {

TEST(ReportConnectionSource, ValuesBecomeLiteralsOutsideQuotedText) {
    // A question mark inside quotes or brackets is text, not a placeholder, so four values serve
    // the remaining four marks. The apostrophe is doubled, a null becomes NULL and the date takes
    // the engine's undashed form.
    const QString sql = ConnectionReportSource::bindLiterals(
        QStringLiteral("SELECT '?' AS q, [a?] FROM T WHERE x = ? AND y IN (?, ?) AND d = ?"),
        {QStringLiteral("O'Hara"), 5, QVariant(), QDate(2024, 3, 1)}, db::Connection::Engine::SqlServer);
    EXPECT_EQ(sql,
              QStringLiteral(
                  "SELECT '?' AS q, [a?] FROM T WHERE x = 'O''Hara' AND y IN (5, NULL) AND d = '20240301'"));
    // Too few values, and below too many, are errors, so a value can't slide to the wrong mark.
    EXPECT_THROW(
        ConnectionReportSource::bindLiterals(QStringLiteral("? ?"), {1}, db::Connection::Engine::Sqlite),
        platform::VbError);
    EXPECT_THROW(
        ConnectionReportSource::bindLiterals(QStringLiteral("?"), {1, 2}, db::Connection::Engine::Sqlite),
        platform::VbError);
}

TEST(ReportConnectionSource, PrintSeesRowsJustWrittenOnTheOpenConnection) {
    QTemporaryDir tmp;
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(db::sqliteConnectionText(tmp.filePath(QStringLiteral("r.db"))));
    cnn.Execute(QStringLiteral(
        "CREATE TABLE AUX_MV_CPTE (ID INTEGER PRIMARY KEY, TC TEXT, IDCOMPROBANTE TEXT, IDCOMPLEMENTO "
        "INTEGER,"
        " USUARIO TEXT, COPIA INTEGER, DESCRIPCION TEXT, IMPORTE NUMERIC, FECHA TEXT, IDARTICULO TEXT);"
        "CREATE TABLE NOTAS (IDARTICULO TEXT, TEXTO TEXT)"));
    // The row stays uncommitted while the report runs. A source that opened a second connection
    // would not see it.
    cnn.BeginTrans();
    cnn.Execute(QStringLiteral("INSERT INTO AUX_MV_CPTE VALUES (1,'PG  ','0001000000017',0,'PC1|ANA',1,"
                               "'Recibo de O''Hara',12.5,'2024-03-01','A1')"));
    ExtReportes reportes;
    reportes.AsignarOrigenDatos(std::make_shared<ConnectionReportSource>(cnn));
    reportes.CarpetaSistema(QStringLiteral(PAGOS_REPORT_FIXTURES));
    const RenderedReport r = reportes.Renderizar(
        QStringLiteral("Vouchers.rpt"), {},
        QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC1|ANA' and {AUX_MV_CPTE.FECHA} = Date(2024,3,1)"), {}, {});
    // The rollback comes before the PDF is written, so the rendered report must already hold its
    // data.
    cnn.RollbackTrans();
    EXPECT_EQ(r.detailRowCount(), 1);
    const QString out = tmp.filePath(QStringLiteral("c.pdf"));
    r.writePdf(out);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
    p.waitForFinished(20000);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Recibo de O'Hara")));
}

} // namespace
