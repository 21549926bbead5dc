#include "ext/ext_cifrado.h"
#include "ext/ext_funciones.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

int modoDe(const QString& ruta) {
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

class Cifrado : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(ext::cifrado::archivoClave());
        ext::cifrado::olvidaClave();
    }
    void TearDown() override { ext::cifrado::olvidaClave(); }
};

TEST_F(Cifrado, RoundTripsWithoutCommasOrQuotes) {
    const QString textos[] = {QString(), QStringLiteral("sa"),
                              QStringLiteral("clave, con \"comillas\" y ; punto"), QStringLiteral("ñandú €"),
                              QString(300, u'x')};
    for (const QString& t : textos) {
        const QString c = gFunciones().Cifra(t);
        EXPECT_TRUE(c.startsWith(QStringLiteral("PGC1:")));
        EXPECT_FALSE(c.contains(u',') || c.contains(u'"') || c.contains(u'\n') || c.contains(u'\r'));
        if (t.size() >= 8) { // short texts may turn up in base64 by chance
            EXPECT_FALSE(c.contains(t));
        }
        EXPECT_EQ(gFunciones().Descifra(c), t);
    }
    // A fresh nonce every time.
    EXPECT_NE(gFunciones().Cifra("igual"), gFunciones().Cifra("igual"));
}

TEST_F(Cifrado, KeyFileIsCreatedForTheUserOnly) {
    gFunciones().Cifra("x");
    const QString ruta = ext::cifrado::archivoClave();
    ASSERT_TRUE(QFile::exists(ruta));
    EXPECT_EQ(modoDe(ruta), 0600);
    EXPECT_EQ(QFile(ruta).size(), 32);
    // A key that was widened by hand is narrowed back when read.
    ::chmod(QFile::encodeName(ruta).constData(), 0644);
    ext::cifrado::olvidaClave();
    const QString c = gFunciones().Cifra("y");
    EXPECT_EQ(modoDe(ruta), 0600);
    EXPECT_EQ(gFunciones().Descifra(c), QStringLiteral("y"));
}

TEST_F(Cifrado, DamagedTextOrOtherKeyGivesEmptyAndPlainTextPassesThrough) {
    const QString c = gFunciones().Cifra("secreto");
    QByteArray bytes = QByteArray::fromBase64(c.mid(5).toLatin1());
    for (int i : {0, 20, int(bytes.size()) - 1}) { // nonce, text, MAC
        QByteArray copia = bytes;
        copia[i] = char(copia[i] ^ 0x01);
        EXPECT_EQ(gFunciones().Descifra(QStringLiteral("PGC1:") + QString::fromLatin1(copia.toBase64())),
                  QString())
            << i;
    }
    EXPECT_EQ(gFunciones().Descifra("PGC1:no-es-base64!!"), QString());
    // Values that other programs stored as they are.
    EXPECT_EQ(gFunciones().Descifra("clave-plana"), QStringLiteral("clave-plana"));

    QFile::remove(ext::cifrado::archivoClave());
    ext::cifrado::olvidaClave();
    EXPECT_EQ(gFunciones().Descifra(c), QString());
}

} // namespace
