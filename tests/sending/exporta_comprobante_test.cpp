/*
 * Exports vouchers to files and checks the returned list, the print requests and the notices to
 * the clerk. The fixture replaces the printing services with fakes: ExportaComprobante sets the
 * target file and type on the report engine, calls ImprimirComprobante, and the fake writes a
 * small file at that path. The result is a list of paths separated by ";", in which the payment
 * order comes before its withholding certificates. The services are shared by the process, so
 * whoever installs a set must put the previous one back.
 */
#include "base_fixture.h"
#include "ftp_peer.h"
#include "printing/engine/ext_reportes.h"
#include "sending/exporta_comprobante.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ExportaEnvio;

namespace {

// Records what the exporter asks of the printing services and writes stub files in place of real
// reports.
class Exporta : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        Servicios s;
        s.ImprimirComprobante = [this](const PedidoImpresion& p) {
            pedidos.push_back(p);
            // The target path is not part of the request; it is read from the report engine. The
            // exporter must therefore set PrintFileName and PrintFileType before it calls the
            // service, or the file would land elsewhere.
            const QString ruta =
                printing::engine::gReportes().Propiedad(QStringLiteral("PrintFileName")).toString();
            tipos << printing::engine::gReportes().Propiedad(QStringLiteral("PrintFileType")).toInt();
            QFile f(ruta);
            // The content begins with %PDF whatever the type, and the report name after it tells
            // one stub from another.
            if (f.open(QIODevice::WriteOnly)) f.write("%PDF-1.4 " + p.reporte.toUtf8());
        };
        // The formulas returned here must reach the print request of the order, which the first
        // test checks through pedidos[0].formulas.
        s.GeneraAuxiliarRecibo = [this](const QString& tc, const QString&, const QString& numero,
                                        const QString&, const QString& cuenta, int32_t, int32_t) {
            auxiliares << tc + QLatin1Char('|') + numero + QLatin1Char('|') + cuenta;
            return QStringList{QStringLiteral("Empresa = 'X'")};
        };
        // InstalaServicios hands back the set it replaces. It is kept because the fakes capture
        // this fixture and must be out of use before it is destroyed.
        previos = InstalaServicios(std::move(s));
    }
    void TearDown() override {
        InstalaServicios(std::move(previos));
        ConBase::TearDown();
    }
    void formato(const QString& f) {
        // The old row is deleted first so that one format is in force, however often a test
        // changes it.
        ejecuta(gDB(), QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'eMail_formatoadjunto'"));
        ejecuta(gDB(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                                      "'eMail_formatoadjunto', %1)")
                           .arg(lit(f)));
    }
    // Empty parts are skipped, so a stray separator in the list does not show here; tests that
    // care about one look at the list itself.
    static QStringList nombres(const QString& lista) {
        QStringList r;
        for (const QString& p : lista.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            r << QFileInfo(p).fileName();
        return r;
    }
    Servicios previos;
    std::vector<PedidoImpresion> pedidos;
    QList<int> tipos;
    QStringList auxiliares;
};

TEST_F(Exporta, PaymentOrderWithItsCertificates) {
    // The document 000100000012X is stored split into branch 0001, number 00000012 and letter X.
    // Of the three withholding amounts, 10, 0 and 5, the zero one yields no certificate, so the
    // order is followed by IBR and IVA alone.
    ejecuta(gDB(),
            QStringLiteral("INSERT INTO MV_ASIENTOS (tc, SUCURSAL, NUMERO, LETRA, cuenta, LIVA_Ret_IBtos, "
                           "LIVA_Ret_Ganancias, LIVA_Ret_Perc) VALUES ('OPG', '0001', '00000012', 'X', "
                           "'C00012', 10, 0, 5)"));
    QString cuenta = QStringLiteral("C00012"), tc = QStringLiteral("OPG");
    const QString lista = ExportaComprobante(cuenta, tc, QStringLiteral("000100000012X"), false);
    EXPECT_EQ(nombres(lista),
              (QStringList{QStringLiteral("C00012_OPG1.PDF"), QStringLiteral("C00012_IBR1.PDF"),
                           QStringLiteral("C00012_IVA1.PDF")}));
    // This split keeps empty parts, so a leading or trailing separator would give an empty path
    // and fail the check.
    for (const QString& p : lista.split(QLatin1Char(';')))
        EXPECT_TRUE(QFileInfo(p).isFile()) << p.toStdString();
    EXPECT_TRUE(lista.startsWith(CarpetaEnvios()));
    EXPECT_EQ(tc, QStringLiteral("OPG"));
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[0].reporte, QStringLiteral("LiqOPG"));
    EXPECT_EQ(pedidos[0].formulas, QStringList{QStringLiteral("Empresa = 'X'")});
    EXPECT_EQ(pedidos[1].reporte, QStringLiteral("RETIBR"));
    EXPECT_EQ(pedidos[1].tc, QStringLiteral("OPG"));
    EXPECT_EQ(pedidos[2].reporte, QStringLiteral("RETIVA"));
    EXPECT_EQ(auxiliares, QStringList{QStringLiteral("OPG|00000012|C00012")});
    EXPECT_EQ(tipos, (QList<int>{7, 7, 7}));

    // The same document under another account has no matching row in MV_ASIENTOS, so the order
    // goes without certificates.
    pedidos.clear();
    QString otra = QStringLiteral("C00099");
    EXPECT_EQ(nombres(ExportaComprobante(otra, tc, QStringLiteral("000100000012X"), false)),
              QStringList{QStringLiteral("C00099_OPG1.PDF")});
}

TEST_F(Exporta, KindsAndFormats) {
    // An @CJA voucher is not exported: the list is empty and nothing is sent to print.
    QString cuenta = QStringLiteral("C1"), tc = QStringLiteral("@CJA");
    EXPECT_EQ(ExportaComprobante(cuenta, tc, QStringLiteral("000100000001A"), false), QString());
    EXPECT_TRUE(pedidos.empty());

    // The extension repeats the configured format as written, so "pdf" gives C1_CB1.pdf in lower
    // case.
    formato(QStringLiteral("pdf"));
    tc = QStringLiteral("CB");
    QString lista = ExportaComprobante(cuenta, tc, QStringLiteral("000100000001A"), false);
    EXPECT_TRUE(lista.endsWith(QStringLiteral("C1_CB1.pdf")));
    // Dropping the last three characters turns C1_CB1.pdf into the name of a companion file,
    // C1_CB1.RPT, which must exist beside it.
    EXPECT_TRUE(QFileInfo::exists(lista.left(lista.size() - 3) + QStringLiteral("RPT")));

    // DOC falls back to PDF, and the extension follows the format used, not the one configured.
    formato(QStringLiteral("DOC"));
    lista = ExportaComprobante(cuenta, tc, QStringLiteral("000100000001A"), false);
    EXPECT_TRUE(lista.endsWith(QStringLiteral("C1_CB1.PDF"))) << lista.toStdString();

    formato(QStringLiteral("HTML"));
    // Forgets the types of the earlier exports, so that the single 22 belongs to the HTML one; PDF
    // files are requested as type 7.
    tipos.clear();
    lista = ExportaComprobante(cuenta, tc, QStringLiteral("000100000001A"), false);
    EXPECT_TRUE(lista.endsWith(QStringLiteral("C1_CB1.HTML")));
    EXPECT_EQ(tipos, QList<int>{22});

    formato(QStringLiteral("PDF"));
    pedidos.clear();
    // The quote in the account is doubled inside the selection formula but stays single in the
    // file name. The voucher kind is in lower case here, and the file name keeps it that way.
    cuenta = QStringLiteral("O'Brien");
    tc = QStringLiteral("fcc");
    lista = ExportaComprobante(cuenta, tc, QStringLiteral("000100000001A"), false);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].formulaSeleccion, QStringLiteral("{C_MV_CPTE.CUENTA}= 'O''Brien'"));
    EXPECT_EQ(pedidos[0].texto11, QStringLiteral("Todos"));
    EXPECT_EQ(QFileInfo(lista).fileName(), QStringLiteral("O'Brien_fcc1.PDF"));

    // A blank account is filled in with the document number. The change is made in the caller's
    // variable, and the file name uses it too.
    QString vacia = QStringLiteral("  ");
    tc = QStringLiteral("PR");
    lista = ExportaComprobante(vacia, tc, QStringLiteral("000100000001A"), false);
    EXPECT_EQ(vacia, QStringLiteral("000100000001A"));
    EXPECT_EQ(QFileInfo(lista).fileName(), QStringLiteral("000100000001A_PR1.PDF"));
}

// A format the program cannot write goes as a PDF, its extension saying so, and the clerk is told
// which file went in its place; PDF and HTML say nothing.
TEST_F(Exporta, AFormatThatCannotBeWrittenIsReportedWithTheFileSentInstead) {
    for (const char* f : {"RTF", "xls"}) {
        formato(QString::fromLatin1(f));
        // Without this the count below would include the notice of the previous format.
        dialogos->clear();
        QString cuenta = QStringLiteral("C1"), tc = QStringLiteral("CB");
        const QString lista = ExportaComprobante(cuenta, tc, QStringLiteral("000100000001A"), false);
        EXPECT_EQ(QFileInfo(lista).fileName(), QStringLiteral("C1_CB1.PDF")) << f;
        EXPECT_TRUE(sendingtest::readFile(lista).startsWith("%PDF")) << f;
        ASSERT_EQ(dialogos->calls().size(), 1u) << f;
        const QString aviso = dialogos->calls()[0].text;
        // The notice names the format in capitals even when it is configured as "xls", and also
        // gives the full path of the file sent.
        EXPECT_TRUE(aviso.contains(QString::fromLatin1(f).toUpper() + QStringLiteral(" no está disponible")))
            << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(lista)) << aviso.toStdString();
    }
    for (const char* f : {"PDF", "HTML"}) {
        formato(QString::fromLatin1(f));
        dialogos->clear();
        QString cuenta = QStringLiteral("C1"), tc = QStringLiteral("CB");
        ExportaComprobante(cuenta, tc, QStringLiteral("000100000001A"), false);
        EXPECT_TRUE(dialogos->calls().empty()) << f;
    }
}

// The order's print went elsewhere (a ticket printer) and wrote no file: it is neither listed
// nor named as attached; the certificate that was written is, and the clerk is told which is
// missing.
TEST_F(Exporta, ADocumentThatWasNotWrittenIsNeitherListedNorNamedAsAttached) {
    ejecuta(gDB(),
            QStringLiteral("INSERT INTO MV_ASIENTOS (tc, SUCURSAL, NUMERO, LETRA, cuenta, LIVA_Ret_IBtos) VALUES "
                           "('PG', '0001', '00000012', 'B', 'C00012', 10)"));
    // Installing an empty set is how the current one is obtained. No service is in place until the
    // changed set is installed below.
    Servicios s = InstalaServicios({});
    // Copied before the member is replaced, since the new function passes the certificates on to
    // it. It is captured by reference, so no export may run once this test body has ended.
    auto imprimir = s.ImprimirComprobante;
    s.ImprimirComprobante = [&](const PedidoImpresion& p) {
        // A request that is passed on is recorded a second time by the fixture's own fake, so
        // pedidos cannot be used to count prints here.
        pedidos.push_back(p);
        if (p.reporte != QStringLiteral("LiqOPG")) imprimir(p);
    };
    InstalaServicios(std::move(s));
    formato(QStringLiteral("RTF"));
    QString cuenta = QStringLiteral("C00012"), tc = QStringLiteral("PG");
    const QString lista = ExportaComprobante(cuenta, tc, QStringLiteral("000100000012B"), false);
    EXPECT_EQ(nombres(lista), QStringList{QStringLiteral("C00012_IBR1.PDF")});
    // nombres() would hide a separator left in front by the skipped order, so the list is checked
    // directly.
    EXPECT_FALSE(lista.startsWith(u';'));
    // Gathers the text of the notices just to explain a failure.
    QString avisos;
    for (const auto& c : dialogos->calls())
        avisos += c.text + u'\n';
    const QString aviso = dialogos->calls().back().text;
    EXPECT_TRUE(aviso.contains(QStringLiteral("Se adjuntó en PDF:\r\n") + lista)) << aviso.toStdString();
    const qsizetype falta = aviso.indexOf(QStringLiteral("No se pudo generar el archivo y no se adjunta:"));
    // The position splits the notice into the attached part and the missing part. If the heading
    // were absent, -1 would make both halves the whole text and the checks below would mean
    // nothing.
    ASSERT_GE(falta, 0) << avisos.toStdString();
    EXPECT_TRUE(aviso.mid(falta).contains(QStringLiteral("C00012_PG1.PDF"))) << aviso.toStdString();
    EXPECT_FALSE(aviso.left(falta).contains(QStringLiteral("C00012_PG1.PDF"))) << aviso.toStdString();
}

} // namespace
