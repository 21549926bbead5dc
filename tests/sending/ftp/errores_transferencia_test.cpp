#include "sending/ftp/errores_transferencia.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Whatever libcurl answers, the clerk reads Spanish that names the server, never the library's text.
TEST(ErroresTransferencia, EveryCodeNamesTheServerInSpanish) {
    const QString servidor = QStringLiteral("ftp.empresa.com.ar:21");
    for (int codigo = 1; codigo < 100; ++codigo) {
        const QString t = ErroresTransferencia::Texto(codigo, servidor);
        EXPECT_TRUE(t.contains(servidor)) << codigo << " " << t.toStdString();
        EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("\\b(failed|error in|couldn't|peer)\\b"),
                                                   QRegularExpression::CaseInsensitiveOption)))
            << codigo;
    }
    // A data connection that cannot be opened (a PASV/EPSV reply refused, PORT failed...) says so.
    for (int codigo : {10, 12, 13, 14, 15, 30})
        EXPECT_TRUE(ErroresTransferencia::Texto(codigo, servidor).contains(QStringLiteral("conexión de datos")))
            << codigo;
    EXPECT_TRUE(ErroresTransferencia::EsDeCertificado(60));
    EXPECT_FALSE(ErroresTransferencia::EsDeCertificado(28));
    EXPECT_TRUE(ErroresTransferencia::Texto(0, servidor).isEmpty());
}

} // namespace
