#include "platform/encoding.h"
#include "platform/ini.h"
#include "platform/lectura_texto.h"
#include "platform/safe_files.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform::texto;

namespace {

QByteArray bytesDe(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every line of `datos`, read in blocks of `bloque` bytes.
QList<QByteArray> enBloques(const QByteArray& datos, qsizetype bloque, QString* rechazo = nullptr) {
    QBuffer b;
    b.setData(datos);
    b.open(QIODevice::ReadOnly);
    LineasEnBloques lineas(b, bloque);
    QList<QByteArray> out;
    const char* p = nullptr;
    qint64 n = 0;
    while (lineas.siguiente(p, n))
        out.append(QByteArray(p, n));
    if (rechazo) *rechazo = lineas.rechazo();
    return out;
}

} // namespace

TEST(LecturaTexto, LineEndsBomAndForm) {
    struct Caso {
        QByteArray bytes;
        QStringList lineas;
        Forma forma;
        bool mixto = false;
    };
    const Caso casos[] = {
        {"a\r\nb\r\n", {"a", "b"}, {false, "\r\n", true}},
        {"a\nb", {"a", "b"}, {false, "\n", false}},
        {"a\rb\r", {"a", "b"}, {false, "\r", true}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}, {false, "\r\n", false}, true},
        {"\xEF\xBB\xBF[S]\r\nk=1\r\n", {"[S]", "k=1"}, {true, "\r\n", true}},
        {"\xEF\xBB\xBF", {}, {true, "\r\n", true}},
        {"", {}, {false, "\r\n", true}},
        {"\r\n\r\n", {"", ""}, {false, "\r\n", true}},
        {"\xD1" "and\xFA", {QString::fromUtf8("Ñandú")}, {false, "\r\n", false}},
        // A UTF-8 BOM means UTF-8, whatever the reader's code page.
        {"\xEF\xBB\xBF" "Clave\xC3\x91" "and\xC3\xBA=1\n", {QString::fromUtf8("ClaveÑandú=1")}, {true, "\n", true}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        Forma forma;
        const auto lineas = Lineas(c.bytes, {}, &forma);
        ASSERT_TRUE(lineas);
        EXPECT_EQ(*lineas, c.lineas);
        EXPECT_EQ(forma, c.forma);
        // Written back in its form it is the same file (a mixed one takes its first line end).
        if (!c.mixto) {
            EXPECT_EQ(Compone(*lineas, forma), c.bytes);
        }
    }
    Opciones utf8;
    utf8.codigo = Codigo::Utf8;
    EXPECT_EQ(Lineas("\xEF\xBB\xBF" "a\xC3\xB1o\n", utf8).value(), QStringList({QString::fromUtf8("año")}));
}

TEST(LecturaTexto, RefusesUtf16NulAndBadUtf8NamingWhy) {
    struct Caso {
        QByteArray bytes;
        Opciones op;
        const char* dice;
    };
    Opciones conNulo;
    conNulo.nuloEsDefecto = false;
    Opciones utf8;
    utf8.codigo = Codigo::Utf8;
    const Caso casos[] = {
        {QByteArray("\xFF\xFE[\0S\0]\0", 8), {}, "UTF-16"},
        {QByteArray("\xFE\xFF\0[\0S\0]", 8), {}, "UTF-16"},
        {QByteArray("\xFF\xFE\0\0[\0\0\0", 8), {}, "UTF-32"},
        {QByteArray("\xFF\xFE[\0", 4), conNulo, "UTF-16"},
        {QByteArray("a\r\n\0[Inicio]\r\n", 14), {}, "byte nulo en la línea 2"},
        {QByteArray("ok\nbad\xC3\n", 8), utf8, "línea 2 no es texto UTF-8"},
        {QByteArray("\xEF\xBB\xBF" "ok\rPe\xF1" "a\r"), {}, "línea 2 no es texto UTF-8"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dice);
        QString porque;
        EXPECT_FALSE(Lineas(c.bytes, c.op, nullptr, &porque));
        EXPECT_TRUE(porque.contains(QString::fromUtf8(c.dice))) << porque.toStdString();
    }
    EXPECT_EQ(Lineas(QByteArray("a\0b\n", 4), conNulo).value(), QStringList({QString::fromUtf8("a\0b", 3)}));

    QTemporaryDir dir;
    const QString ruta = dir.filePath("Otro.INI");
    escribeBytes(ruta, QByteArray("\xFF\xFE[\0S\0]\0", 8));
    const Archivo a = Lee(ruta);
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.contenido);
    EXPECT_TRUE(a.aviso.contains(ruta)) << a.aviso.toStdString();
    EXPECT_TRUE(a.aviso.contains(QStringLiteral("UTF-16"))) << a.aviso.toStdString();
    bool ok = true;
    readCp1252Lines(ruta, &ok);
    EXPECT_FALSE(ok);
}

// An INI saved in UTF-8 with its BOM is read in UTF-8 and written back so, BOM first; one without
// a BOM stays Windows-1252 when given a letter past ASCII, as the suite's other programs read it.
TEST(LecturaTexto, AnIniKeepsItsEncodingWhenAValueChanges) {
    QTemporaryDir dir;
    const QString utf8 = dir.filePath("pagos.ini");
    escribeBytes(utf8, "\xEF\xBB\xBF[Inicio]\r\nClave\xC3\x91" "and\xC3\xBA=1\r\n");
    EXPECT_EQ(IniFile(utf8).keys("Inicio"), QStringList({QString::fromUtf8("ClaveÑandú")}));
    EXPECT_EQ(GetIni(utf8, "Inicio", QString::fromUtf8("claveñandú")), "1");
    ASSERT_TRUE(PutIni(utf8, "Inicio", QString::fromUtf8("ClaveÑandú"), QString::fromUtf8("Peña")));
    EXPECT_EQ(bytesDe(utf8), QByteArray("\xEF\xBB\xBF[Inicio]\r\nClave\xC3\x91" "and\xC3\xBA=Pe\xC3\xB1" "a\r\n"));

    const QString ansi = dir.filePath("otro.ini");
    escribeBytes(ansi, "[Inicio]\r\nClave\xD1" "and\xFA=1\r\n");
    ASSERT_TRUE(PutIni(ansi, "Inicio", QString::fromUtf8("ClaveÑandú"), QString::fromUtf8("Peña")));
    EXPECT_EQ(bytesDe(ansi), QByteArray("[Inicio]\r\nClave\xD1" "and\xFA=Pe\xF1" "a\r\n"));
}

// A CR alone ends a line in a streamed file too, across the blocks' borders and past a line longer
// than the block; a CR LF split by a border is one line end.
TEST(LecturaTexto, StreamedBlocksEndLinesOnEveryLineEnd) {
    QByteArray datos;
    QList<QByteArray> esperadas;
    for (int i = 0; i < 200; ++i) {
        const QByteArray linea = QByteArray::number(i * 7919);
        esperadas.append(linea);
        datos += linea + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\r\n" : "\n");
    }
    for (qsizetype bloque : {7, 8, 16, 64, 4096}) {
        SCOPED_TRACE(bloque);
        EXPECT_EQ(enBloques(datos, bloque), esperadas);
        EXPECT_EQ(enBloques("\xEF\xBB\xBF" + datos, bloque), esperadas);
    }
    // A line past the block is handed cut; the next one starts after its end, whatever it is.
    EXPECT_EQ(enBloques("0123456789abc\rxy\r\nz", 8), (QList<QByteArray>{"01234567", "xy", "z"}));
    EXPECT_EQ(enBloques("0123456\r\nxy", 8), (QList<QByteArray>{"0123456", "xy"}));
    QString rechazo;
    EXPECT_TRUE(enBloques(QByteArray("\xFF\xFE" "1\0;\0", 6), 64, &rechazo).isEmpty());
    EXPECT_TRUE(rechazo.contains(QStringLiteral("UTF-16")));
}

// An INI read with a BOM finds its first section and goes back with its BOM and line ends, the
// section once; one in UTF-16 reads as missing, is told, and is never rewritten.
TEST(LecturaTexto, IniKeepsItsFormAndLeavesWhatItCannotRead) {
    QTemporaryDir dir;
    files::olvidaAvisos();
    const QString ruta = dir.filePath("a.ini");
    escribeBytes(ruta, "\xEF\xBB\xBF[Inicio]\rClave=1\r[Otra]\rX=2\r");
    EXPECT_EQ(GetIni(ruta, "Inicio", "Clave"), "1");
    ASSERT_TRUE(PutIni(ruta, "Inicio", "Clave", "0"));
    ASSERT_TRUE(PutIni(ruta, "Inicio", "Nueva", "n"));
    EXPECT_EQ(bytesDe(ruta), QByteArray("\xEF\xBB\xBF[Inicio]\rClave=0\rNueva=n\r[Otra]\rX=2\r"));

    // Mixed line ends: a switch written again with the value it has leaves every byte as it was.
    const QString mixto = dir.filePath("m.ini");
    const QByteArray mixtoBytes("[Inicio]\r\nClave=1\n[Otra]\rX = 2\r");
    escribeBytes(mixto, mixtoBytes);
    ASSERT_TRUE(PutIni(mixto, "Inicio", "Clave", "1"));
    ASSERT_TRUE(PutIni(mixto, "Otra", "X", "2"));
    EXPECT_EQ(bytesDe(mixto), mixtoBytes);

    const QString utf16 = dir.filePath("b.ini");
    const QByteArray original = QByteArrayLiteral("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0" "1\0\r\0\n\0");
    escribeBytes(utf16, original);
    EXPECT_EQ(GetIni(utf16, "S", "K", "def"), "def");
    EXPECT_FALSE(PutIni(utf16, "S", "K", "0"));
    EXPECT_EQ(bytesDe(utf16), original);
    files::olvidaAvisos();
}
