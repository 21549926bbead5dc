/*
 * These tests pin down how a stored text is enciphered and deciphered under a key kept in a file,
 * and how user passwords are hashed and checked. The key is also held in memory once loaded, so a
 * test that changes the key file calls olvidaClave() before the next Cifra or Descifra; otherwise
 * the change would go unseen. Values carry their format as a prefix, and cifraComoAntes builds the
 * earlier one by hand so that reading and re-enciphering it can be checked. Refusals of the key
 * file arrive as VbError, while damaged values give an empty text.
 */
#include "clases_archivo.h"
#include "ext/clave_usuario.h"
#include "ext/ext_cifrado.h"
#include "ext/ext_funciones.h"
#include "platform/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <tuple>

namespace {

// Gives the permission bits alone, without the file type. A failed stat gives -1, which equals no
// mode, so a missing file fails the comparison instead of passing as mode 0.
int modoDe(const QString& ruta) {
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

// A value as the earlier version of the program wrote it ("PGC1:"), with the key of the file.
QString cifraComoAntes(const QString& plano, const QByteArray& nonce) {
    // The same key that Descifra will use, so a value built here can be opened by it.
    const QByteArray k = ext::cifrado::clave();
    // Each use gets its own key, SHA-256 of the file's key followed by a label: "cifra" for the
    // key stream and "mac" for the tag.
    auto sub = [&](const char* uso) {
        return QCryptographicHash::hash(k + QByteArray(uso), QCryptographicHash::Sha256);
    };
    QByteArray texto = plano.toUtf8();
    QByteArray flujo;
    // The key stream comes in blocks of 32 bytes, one per counter value, until it covers the text:
    // 11 bytes take block 0 only, 40 bytes take blocks 0 and 1, and an empty text takes none.
    for (quint32 b = 0; flujo.size() < texto.size(); ++b) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(sub("cifra"));
        h.addData(nonce);
        // The counter goes in with its high byte first whatever the byte order of the machine,
        // since another order would give another stream.
        const char c[4] = {char(b >> 24), char(b >> 16), char(b >> 8), char(b)};
        h.addData(QByteArrayView(c, 4));
        flujo += h.result();
    }
    for (int i = 0; i < texto.size(); ++i)
        texto[i] = char(texto[i] ^ flujo[i]);
    // The tag is taken over nonce and enciphered text together, so a change in either shows. For
    // "secreto" with a 16-byte nonce the whole is 16 + 7 + 32 = 55 bytes before base64.
    const QByteArray cuerpo = nonce + texto;
    return QStringLiteral("PGC1:") +
           QString::fromLatin1(
               (cuerpo + QMessageAuthenticationCode::hash(cuerpo, sub("mac"), QCryptographicHash::Sha256))
                   .toBase64());
}

// Each test starts with no key file and no key in memory, so the first use of the key has to make
// a new one.
class Cifrado : public ::testing::Test {
protected:
    void SetUp() override {
        // Both steps are needed: with the file alone removed, a key loaded by an earlier test
        // would go on being used from memory.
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
        EXPECT_TRUE(c.startsWith(QStringLiteral("PGC2:")));
        // A value without these characters can stand on one line, between commas or inside quotes,
        // with no escaping.
        EXPECT_FALSE(c.contains(u',') || c.contains(u'"') || c.contains(u'\n') || c.contains(u'\r'));
        if (t.size() >= 8) { // short texts may turn up in base64 by chance
            EXPECT_FALSE(c.contains(t));
        }
        EXPECT_EQ(gFunciones().Descifra(c), t);
    }
    // A fresh nonce every time.
    EXPECT_NE(gFunciones().Cifra("igual"), gFunciones().Cifra("igual"));
}

TEST_F(Cifrado, KeyFileIsCreatedForTheUserOnlyAndRefusedWhenOthersMayReadIt) {
    const QString c = gFunciones().Cifra("x");
    const QString ruta = ext::cifrado::archivoClave();
    ASSERT_TRUE(QFile::exists(ruta));
    EXPECT_EQ(modoDe(ruta), 0600);
    // The 32 bytes are the whole content, with no header or line end; the tests below take any
    // other size as damage.
    EXPECT_EQ(QFile(ruta).size(), 32);
    // Each mode opens the file to someone besides its owner: 0644 to group and others, 0640 to the
    // group, 0604 to others. 0620 lets the group write only, and that is refused as well.
    for (int modo : {0644, 0640, 0604, 0620}) {
        ::chmod(QFile::encodeName(ruta).constData(), mode_t(modo));
        // Without this the key in memory would serve and the new mode would never be looked at.
        ext::cifrado::olvidaClave();
        try {
            gFunciones().Descifra(c);
            ADD_FAILURE() << "key file with mode " << std::oct << modo << " was used";
        } catch (const platform::VbError& e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_TRUE(e.description().contains(ruta)) << e.description().toStdString();
        }
        // Enciphering must fail too, not start a new key: a replaced key would leave the value in
        // c unreadable.
        EXPECT_THROW(gFunciones().Cifra("y"), platform::VbError);
        // Refused as it stands: nothing narrows it behind the user's back.
        EXPECT_EQ(modoDe(ruta), modo);
    }
    ::chmod(QFile::encodeName(ruta).constData(), 0600);
    ext::cifrado::olvidaClave();
    // The old value opens again once the mode is right, which shows that the refusals left the
    // key's bytes alone.
    EXPECT_EQ(gFunciones().Descifra(c), QStringLiteral("x"));

    // A link in its place is not read through.
    QFile::rename(ruta, ruta + QStringLiteral(".real"));
    // The target is the good key with mode 0600, so the link itself is the one reason left to
    // refuse it.
    ASSERT_TRUE(QFile::link(ruta + QStringLiteral(".real"), ruta));
    ext::cifrado::olvidaClave();
    EXPECT_THROW(gFunciones().Descifra(c), platform::VbError);
}

TEST_F(Cifrado, KeyFileIsWrittenWholeAndACutOneIsRefusedByName) {
    const QString ruta = ext::cifrado::archivoClave();
    const QString c = gFunciones().Cifra("x");
    EXPECT_EQ(QFile(ruta).size(), 32);
    // No work file is left beside the key.
    const QStringList resto = QDir(QFileInfo(ruta).absolutePath())
                                  .entryList({QStringLiteral(".") + QFileInfo(ruta).fileName() + QStringLiteral("*")},
                                             QDir::Files | QDir::Hidden);
    // The pattern is a dot, the key file's name and any ending. Such names are hidden, so the
    // listing has to ask for hidden files or it would be empty whatever was left.
    EXPECT_TRUE(resto.isEmpty()) << resto.join(u' ').toStdString();
    // The good bytes are kept to cut and grow them below, and to put them back at the end, when c
    // must open again.
    const QByteArray buena = [&] {
        QFile f(ruta);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A key file cut short (a kill while it was written by an earlier version) or grown is
    // refused with its name, and left as it is.
    for (const QByteArray& contenido : {QByteArray(), buena.left(31), buena + "x"}) {
        // The three contents are 0, 31 and 33 bytes long: empty, and one byte to each side of the
        // 32 a key has.
        QFile::remove(ruta);
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        f.close();
        ::chmod(QFile::encodeName(ruta).constData(), 0600);
        // With the mode already at 0600 and no key in memory, the size is all that can cause the
        // refusal.
        ext::cifrado::olvidaClave();
        try {
            gFunciones().Cifra("y");
            ADD_FAILURE() << "a key of " << contenido.size() << " bytes was used";
        } catch (const platform::VbError& e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_TRUE(e.description().contains(ruta)) << e.description().toStdString();
            // A wrong mode gives number 75 as well, so the text is what tells the user that the
            // file is damaged.
            EXPECT_TRUE(e.description().contains(QStringLiteral("dañado"))) << e.description().toStdString();
        }
        // An unchanged size shows that the file was neither filled up nor replaced by a new key.
        EXPECT_EQ(QFile(ruta).size(), contenido.size());
    }
    QFile::remove(ruta);
    {
        // The inner block closes the file, and so writes out its buffer, before the key is read
        // from it.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(buena);
    }
    ::chmod(QFile::encodeName(ruta).constData(), 0600);
    ext::cifrado::olvidaClave();
    EXPECT_EQ(gFunciones().Descifra(c), QStringLiteral("x"));
}

// Whatever else sits under the key file's name is never waited on, read through or replaced: the
// key is refused naming the file and what is there, and the name and a link's target stay as they were.
TEST_F(Cifrado, AnythingButAPlainKeyFileIsRefusedUnreadAndLeftAsItIs) {
    const QString ruta = ext::cifrado::archivoClave();
    // The target would pass as a key by itself, with 32 bytes and mode 0600, so following a link
    // to it would show up as a key taken.
    const QString destino = ruta + QStringLiteral(".destino");
    {
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(32, 'k'));
    }
    ::chmod(QFile::encodeName(destino).constData(), 0600);
    const std::vector<testsupport::ClaseArchivo> casos = testsupport::clasesDeArchivo(destino);
    // Uses lstat, so a link is described by itself and not by its target. A file put in its place
    // would show as another inode, type or link target.
    const auto huella = [](const QString& r) {
        struct stat st {};
        ::lstat(QFile::encodeName(r).constData(), &st);
        return std::make_tuple(int(st.st_mode), qint64(st.st_ino), QFile::symLinkTarget(r));
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.prepara(ruta);
        const auto antes = huella(ruta);
        ext::cifrado::olvidaClave();
        try {
            gFunciones().Cifra(QStringLiteral("y"));
            ADD_FAILURE() << "a key was taken";
        } catch (const platform::VbError& e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_TRUE(e.description().contains(ruta)) << e.description().toStdString();
            // Each case brings the words that the message must hold for its kind of file.
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.dice))) << e.description().toStdString();
        }
        EXPECT_EQ(huella(ruta), antes);
        EXPECT_EQ(QFile(destino).size(), 32);
        // Opening a link for writing creates the missing file it points to; nothing may have
        // appeared under this name.
        EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral(".falta")));
        // isDir() follows links, so the second check keeps the recursive removal from emptying a
        // folder that is only linked to. A link is removed as a link.
        if (QFileInfo(ruta).isDir() && !QFileInfo(ruta).isSymLink())
            QDir(ruta).removeRecursively();
        else
            QFile::remove(ruta);
    }
    QFile::remove(destino);
}

TEST_F(Cifrado, EarlierFormatIsReadAndEncipheredAgainInTheCurrentOne) {
    // A fixed nonce makes the old value depend on the key and the text alone.
    const QString viejo = cifraComoAntes(QStringLiteral("clave-vieja"), QByteArray(16, '\x5a'));
    EXPECT_TRUE(ext::cifrado::esFormatoAnterior(viejo));
    EXPECT_EQ(gFunciones().Descifra(viejo), QStringLiteral("clave-vieja"));
    const QString nuevo = ext::cifrado::recifra(viejo);
    EXPECT_TRUE(nuevo.startsWith(QStringLiteral("PGC2:")));
    EXPECT_EQ(gFunciones().Descifra(nuevo), QStringLiteral("clave-vieja"));
    // A value in the current format comes back unchanged. Enciphering it again would give another
    // text, as the nonce is new each time, so equality proves it was left alone.
    EXPECT_EQ(ext::cifrado::recifra(nuevo), nuevo);
    // Clear text of old INI files is enciphered; empty stays empty.
    const QString plano = ext::cifrado::recifra(QStringLiteral("sa"));
    EXPECT_TRUE(plano.startsWith(QStringLiteral("PGC2:")));
    EXPECT_EQ(gFunciones().Descifra(plano), QStringLiteral("sa"));
    EXPECT_EQ(ext::cifrado::recifra(QString()), QString());
}

TEST_F(Cifrado, DamagedTextOrOtherKeyGivesEmptyAndPlainTextPassesThrough) {
    const QString c = gFunciones().Cifra("secreto");
    const QString viejo = cifraComoAntes(QStringLiteral("secreto"), QByteArray(16, '\x01'));
    for (const QString& valor : {c, viejo}) {
        const QString prefijo = valor.left(5);
        QByteArray bytes = QByteArray::fromBase64(valor.mid(5).toLatin1());
        // In the old format bytes 0 to 15 are the nonce, 16 to 22 the seven letters and 23 to 54
        // the tag, so each of the three parts is hit once.
        for (int i : {0, 20, int(bytes.size()) - 1}) { // nonce, text, tag
            QByteArray copia = bytes;
            // One flipped bit keeps the base64 valid and the length right, so only the check of
            // the tag can notice it.
            copia[i] = char(copia[i] ^ 0x01);
            EXPECT_EQ(gFunciones().Descifra(prefijo + QString::fromLatin1(copia.toBase64())), QString())
                << prefijo.toStdString() << i;
        }
    }
    EXPECT_EQ(gFunciones().Descifra("PGC2:no-es-base64!!"), QString());
    // Valid base64, but it decodes to three bytes, too few to hold a nonce and a tag.
    EXPECT_EQ(gFunciones().Descifra("PGC2:AAAA"), QString());
    // Values that other programs stored as they are.
    EXPECT_EQ(gFunciones().Descifra("clave-plana"), QStringLiteral("clave-plana"));

    QFile::remove(ext::cifrado::archivoClave());
    ext::cifrado::olvidaClave();
    // A missing key file is not an error here: the value gives an empty text, where a file with a
    // wrong mode or size throws.
    EXPECT_EQ(gFunciones().Descifra(c), QString());
}

TEST(ClaveUsuario, Argon2idHashesAndEarlierHashesVerify) {
    const QString hash = ext::claves::hashPassword(QStringLiteral("Clave1"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(ext::claves::verifyPassword(QStringLiteral("Clave1"), hash));
    EXPECT_FALSE(ext::claves::verifyPassword(QStringLiteral("clave1"), hash));
    EXPECT_FALSE(ext::claves::needsRehash(hash));
    EXPECT_NE(ext::claves::hashPassword(QStringLiteral("Clave1")), hash) << "salted";

    // "pbkdf2-sha256$<iterations>$<salt>$<hash>", as the earlier version stored them.
    const QByteArray sal("0123456789abcdef");
    // Built by hand with 1000 iterations, a salt of 16 bytes and a hash of 32, so the reader has
    // to take the iterations and the salt from the text itself.
    const QString viejo =
        QStringLiteral("pbkdf2-sha256$1000$%1$%2")
            .arg(QString::fromLatin1(sal.toBase64()),
                 QString::fromLatin1(
                     QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "Clave1", sal, 1000, 32)
                         .toBase64()));
    EXPECT_TRUE(ext::claves::verifyPassword(QStringLiteral("Clave1"), viejo));
    EXPECT_FALSE(ext::claves::verifyPassword(QStringLiteral("Clave2"), viejo));
    // The password still verifies, but the format alone marks the hash to be renewed.
    EXPECT_TRUE(ext::claves::needsRehash(viejo));
    // Damaged or foreign hashes give false and do not throw. The second is the password itself in
    // clear, which must not match although the texts are equal; the fourth asks for zero
    // iterations.
    for (const char* malo : {"", "Clave1", "$argon2id$", "pbkdf2-sha256$0$AA==$AA==", "$argon2i$v=19$x"})
        EXPECT_FALSE(ext::claves::verifyPassword(QStringLiteral("Clave1"), QString::fromLatin1(malo)))
            << malo;
}

} // namespace
