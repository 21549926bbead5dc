// Per-code rate files and the provincial padron, on files written by the tests.
#include "payment/withholdings/archivos_retencion.h"
#include "platform/dates.h"
#include "scoped_env.h"
#include "withholdings_fixture.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

using platform::Currency;
using retenciones::AlicuotaArchivoRetencion;
using retenciones::BuscaCuitPadronIIBBPciaBsAs;
using retenciones::LeeAlicuotaArchivo;

namespace {

Currency pct(const char* texto) {
    return *Currency::parseInvariant(QString::fromLatin1(texto));
}

class ArchivoRetencionTest : public retencionestest::BaseRetenciones {
protected:
    void SetUp() override {
        BaseRetenciones::SetUp();
        ejecuta(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, NUMERO_DOCUMENTO) VALUES ('PROV1', '20-12345678-6')"));
        ejecuta(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, NUMERO_DOCUMENTO) VALUES ('PROV2', '  ')"));
    }
    Currency lee(const QString& codigo = QStringLiteral("5"),
                 const QString& cuenta = QStringLiteral("PROV1")) {
        return AlicuotaArchivoRetencion(codigo, cuenta, [this](const QString& t) { mensajes << t; });
    }
    QStringList mensajes;
};

TEST_F(ArchivoRetencionTest, LaPrimeraLineaDelCuitDaLaAlicuotaPorMil) {
    const QString ruta = archivo(QStringLiteral("ret5.txt"), "\r\n"
                                                             "a;b;c;20999999990;12;x\r\n"
                                                             "\n"
                                                             "a;b;c; 20123456786 ;35;x\r\n"
                                                             "a;b;c;20123456786;50;x\n");
    config(QStringLiteral("ARCH_RET_5"), ruta);
    EXPECT_EQ(lee(QStringLiteral(" 5 ")), pct("3.5"));
    EXPECT_EQ(mensajes.last(), QStringLiteral("Archivo leido: ") + ruta + u' ');
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ArchivoRetencionTest, UnCuitConGuionesEnElArchivoNoCoincide) {
    config(QStringLiteral("ARCH_RET_5"),
           archivo(QStringLiteral("ret5.txt"), "a;b;c;20-12345678-6;35\r\na;b;c;20111111112;10\r\n"));
    EXPECT_EQ(lee(), Currency{});
    // The reading ends on the last line's CUIT.
    EXPECT_EQ(mensajes.value(mensajes.size() - 1), QStringLiteral("Leyendo 20111111112 "));
}

TEST_F(ArchivoRetencionTest, SinCodigoCuentaClaveOCuitNoSeAbreNada) {
    config(QStringLiteral("ARCH_RET_5"), dir.filePath(QStringLiteral("no_existe.txt")));
    EXPECT_EQ(lee(QStringLiteral("  ")), Currency{});
    EXPECT_EQ(lee(QStringLiteral("5"), QString()), Currency{});
    EXPECT_EQ(lee(QStringLiteral("7")), Currency{});                          // no key
    EXPECT_EQ(lee(QStringLiteral("5"), QStringLiteral("PROV2")), Currency{}); // blank document
    EXPECT_EQ(lee(QStringLiteral("5"), QStringLiteral("NADIE")), Currency{});
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_TRUE(mensajes.isEmpty());
}

TEST_F(ArchivoRetencionTest, ArchivoInexistenteAvisaYDaCero) {
    const QString ruta = dir.filePath(QStringLiteral("falta.txt"));
    config(QStringLiteral("ARCH_RET_5"), ruta);
    EXPECT_EQ(lee(), Currency{});
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("No se encuentra el archivo ") + ruta +
                                             QStringLiteral(" se abortara el proceso"));
    EXPECT_EQ(dialogos->calls()[0].style, platform::mb::OkOnly);
}

TEST_F(ArchivoRetencionTest, RutaDeWindowsYNombreEnOtraCaja) {
    QDir(dir.path()).mkpath(QStringLiteral("c/Retenciones"));
    archivo(QStringLiteral("c/Retenciones/ARCH_GAN.TXT"), "x;x;x;20123456786;21\r\n");
    testsupport::ScopedEnv unidad("PAGOS_DRIVE_C", dir.filePath(QStringLiteral("c")));
    config(QStringLiteral("ARCH_RET_5"), QStringLiteral("C:\\retenciones\\arch_gan.txt"));
    EXPECT_EQ(lee(), pct("2.1"));
}

// A binary or cut file: the first short line is asked about once, naming the file and the line;
// Ignore passes over it and every later one.
// The file is read by blocks: a line across two blocks, one longer than a block and a last line
// without its end read as lines; the field last shown still names the last line after the blocks
// that followed it (blank lines) moved on.
TEST_F(ArchivoRetencionTest, LasLineasSeLeenEnterasAunqueCrucenBloques) {
    QByteArray cuerpo = "a;b;c;" + QByteArray(3 << 20, 'x') + ";77\r\n";
    for (int i = 0; i < 90000; ++i)
        cuerpo += "a;b;c;2" + QByteArray::number(i).rightJustified(10, '0') + ";12\r\n";
    const QByteArray sinEl = cuerpo + QByteArray(3 << 20, '\n');
    config(QStringLiteral("ARCH_RET_5"), archivo(QStringLiteral("ret5.txt"), cuerpo + "a;b;c;20123456786;35"));
    EXPECT_EQ(lee(), pct("3.5"));
    EXPECT_TRUE(dialogos->calls().empty());

    mensajes.clear();
    config(QStringLiteral("ARCH_RET_5"), archivo(QStringLiteral("ret6.txt"), sinEl));
    EXPECT_EQ(lee(), Currency{});
    ASSERT_FALSE(mensajes.isEmpty());
    EXPECT_EQ(mensajes.last(), QStringLiteral("Leyendo 20000089999 "));
    EXPECT_TRUE(dialogos->calls().empty());
}

// Lines ended by CR alone are lines in every block, not one line cut at the first block's end
// (whose CUIT would be the first line's and the supplier's rate lost); a CR LF split by a block's
// border is one line end.
TEST_F(ArchivoRetencionTest, LasLineasConCrSoloSeLeenEnTodosLosBloques) {
    QByteArray cuerpo;
    for (int i = 0; cuerpo.size() < (3 << 19); ++i)
        cuerpo += "a;b;c;2" + QByteArray::number(i).rightJustified(10, '0') + ";12\r";
    cuerpo += "a;b;c;20123456786;35\ra;b;c;20999999990;50\r";
    config(QStringLiteral("ARCH_RET_5"), archivo(QStringLiteral("ret5.txt"), cuerpo));
    EXPECT_EQ(lee(), pct("3.5"));
    EXPECT_TRUE(dialogos->calls().empty());

    // The CR of a CR LF is the first block's last byte.
    const int veces = ((1 << 20) - 13) / 9;
    const QByteArray partido = QByteArray("a;b;c;1\r\n").repeated(veces) + "a;b;c;" +
                               QByteArray((1 << 20) - 1 - 9 * veces - 6, 'y') + "\r\n";
    ASSERT_EQ(partido.indexOf("y\r\n") + 1, (1 << 20) - 1);
    config(QStringLiteral("ARCH_RET_5"), archivo(QStringLiteral("ret6.txt"), partido + "a;b;c;20123456786;21\r\n"));
    EXPECT_EQ(lee(), pct("2.1"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// A rate that is no number is asked about naming the file, the line and the text, never taken as
// 0; so is a UTF-16 file, which would otherwise read as a file without the supplier.
TEST_F(ArchivoRetencionTest, UnaAlicuotaQueNoEsNumeroOUnArchivoUtf16SePreguntan) {
    const QString ruta = archivo(QStringLiteral("ret5.txt"), QByteArrayLiteral("a;b;c;20999999990;12\r\na;b;c;20123456786;3\0" "5\r\n"));
    config(QStringLiteral("ARCH_RET_5"), ruta);
    dialogos->answer(platform::mb::Ignore);
    EXPECT_EQ(lee(), Currency{});
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("la alícuota de la línea 2 del archivo ") + ruta +
                                                   QStringLiteral(" es \"3<NUL>5\", que no es un número")))
        << dialogos->calls()[0].text.toStdString();

    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : QByteArray("a;b;c;20123456786;35\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const QString ancho = archivo(QStringLiteral("ret16.txt"), utf16);
    config(QStringLiteral("ARCH_RET_5"), ancho);
    dialogos->clear();
    dialogos->answer(platform::mb::Abort);
    EXPECT_EQ(lee(), Currency{});
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(ancho + QStringLiteral(" está en UTF-16")))
        << dialogos->calls()[0].text.toStdString();
}

TEST_F(ArchivoRetencionTest, LasLineasIncompletasSePreguntanUnaVezConArchivoYLinea) {
    const QString ruta = archivo(QStringLiteral("ret5.txt"), "a;b;c;20999999990;12\r\nroto;1\r\n\x01\x02\x03\r\n"
                                                             "x\r\na;b;c;20123456786;35\r\n");
    config(QStringLiteral("ARCH_RET_5"), ruta);
    dialogos->answer(platform::mb::Ignore);
    EXPECT_EQ(lee(), pct("3.5"));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].title.contains(QStringLiteral("alicuotaRetencion")));
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("la línea 2 del archivo ") + ruta))
        << dialogos->calls()[0].text.toStdString();

    dialogos->answer(platform::mb::Abort);
    EXPECT_EQ(lee(), Currency{});
    EXPECT_EQ(dialogos->calls().size(), 2u);
}

// A copy cut inside its last line's rate ("…;3" where "…;35;" was meant) is asked about, naming
// the file, the line and its text: Ignore takes the line as it stands, Retry reads the file again,
// anything else leaves without a rate. A last line with its end, or one as long as the line before
// it, reads as ever.
TEST_F(ArchivoRetencionTest, UnaUltimaLineaCortadaSePregunta) {
    ejecuta(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, NUMERO_DOCUMENTO) VALUES ('PROV3', '30-71234567-8')"));
    const QByteArray antes = "2024;01;Comercial del Sur S.R.L.;20999999990;12;\r\n"
                             "2024;01;Metalurgica Oeste S.A.;20111111112;25;\r\n";
    const QByteArray cortada = "2024;01;Ferreteria Industrial del Norte S.A.;30712345678;3";
    const QString ruta = archivo(QStringLiteral("ganancias_GA01.txt"), antes + cortada);
    config(QStringLiteral("ARCH_RET_GA01"), ruta);
    auto leeGa01 = [&] { return lee(QStringLiteral("GA01"), QStringLiteral("PROV3")); };

    dialogos->answer(platform::mb::Ignore);
    EXPECT_EQ(leeGa01(), pct("0.3"));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    const auto& pregunta = dialogos->calls()[0];
    EXPECT_EQ(pregunta.buttons(), platform::mb::AbortRetryIgnore);
    EXPECT_TRUE(pregunta.title.contains(QStringLiteral("alicuotaRetencion")));
    for (const QString& dice : {QStringLiteral("la línea 3 del archivo ") + ruta, QString::fromLatin1(cortada)})
        EXPECT_TRUE(pregunta.text.contains(dice)) << pregunta.text.toStdString();

    dialogos->clear();
    dialogos->answer(platform::mb::Abort);
    EXPECT_EQ(leeGa01(), Currency{});
    EXPECT_EQ(dialogos->calls().size(), 1u);

    // Retry after the copy was finished reads the whole line.
    struct CopiaTerminada : testsupport::ScriptedDialogs {
        std::function<void()> alPreguntar;
        int msgBox(const QString& text, int style, const QString& title) override {
            if (alPreguntar) alPreguntar();
            return ScriptedDialogs::msgBox(text, style, title);
        }
    };
    auto terminada = std::make_shared<CopiaTerminada>();
    terminada->alPreguntar = [&] { archivo(QStringLiteral("ganancias_GA01.txt"), antes + cortada + "5;\r\n"); };
    terminada->answer(platform::mb::Retry);
    const auto previo = platform::DialogService::install(terminada);
    EXPECT_EQ(leeGa01(), pct("3.5"));
    platform::DialogService::install(previo);
    EXPECT_EQ(terminada->calls().size(), 1u);

    const struct {
        const char* caso;
        QByteArray contenido;
        const char* alicuota;
    } sinPregunta[] = {
        {"no line closes with \";\"", "2024;01;Comercial del Sur S.R.L.;20999999990;12\r\n"
                                        "2024;01;Ferreteria Industrial del Norte S.A.;30712345678;35",
         "3.5"},
        {"the short line has its end", antes + cortada + "\r\n", "0.3"},
        {"the short line is not the last", cortada + "\r\n" + antes, "0.3"},
    };
    for (const auto& c : sinPregunta) {
        SCOPED_TRACE(c.caso);
        dialogos->clear();
        archivo(QStringLiteral("ganancias_GA01.txt"), c.contenido);
        EXPECT_EQ(leeGa01(), pct(c.alicuota));
        EXPECT_TRUE(dialogos->calls().empty());
    }
}

// A name that is there but is no plain file is named for what it is (never "not found"), and a
// pipe is not opened (it would wait for a writer for ever).
TEST_F(ArchivoRetencionTest, UnArchivoEspecialSeNombraPorLoQueEs) {
    const QString tubo = dir.filePath(QStringLiteral("tubo.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tubo).constData(), 0600), 0);
    const QString ciclo = dir.filePath(QStringLiteral("ciclo.txt"));
    ASSERT_TRUE(QFile::link(ciclo, ciclo));
    QDir(dir.path()).mkpath(QStringLiteral("carpeta.txt"));
    const struct {
        QString ruta;
        const char* dice;
    } casos[] = {
        {tubo, " no es un archivo común: es una tubería"},
        {dir.filePath(QStringLiteral("carpeta.txt")), " no es un archivo común: es una carpeta"},
        {QStringLiteral("/dev/null"), " no es un archivo común: es un dispositivo"},
        {ciclo, " no es un archivo común: es un enlace simbólico que no lleva a ningún archivo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        dialogos->clear();
        config(QStringLiteral("ARCH_RET_5"), c.ruta);
        EXPECT_EQ(lee(), Currency{});
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("El archivo ") + c.ruta +
                                                         QString::fromUtf8(c.dice)))
            << dialogos->calls()[0].text.toStdString();
    }
}

// A padron record of 56 bytes: dates, CUIT at 30-40, rate at 48-51, CR LF.
QByteArray registro(const QByteArray& cuit, const QByteArray& tasa = "1,50",
                    const QByteArray& emision = "01032024", bool finDeLinea = true) {
    QByteArray r = "R;" + emision + ";01042024;30042024;" + cuit + ";N;0,00" + tasa + ";  ";
    Q_ASSERT(r.size() == 54);
    return finDeLinea ? r + "\r\n" : r;
}
QByteArray cuitNumero(qint64 n) {
    return QByteArray::number(20000000000LL + n * 7);
}

class PadronTest : public retencionestest::BaseRetenciones {
protected:
    void SetUp() override {
        BaseRetenciones::SetUp();
        carpeta = dir.path() + u'/';
    }
    // Writes the padron of March 2024.
    void padron(const QByteArray& contenido,
                const QString& nombre = QStringLiteral("PadronRGSRet032024.txt")) {
        archivo(nombre, contenido);
    }
    int32_t busca(const QString& cuitBuscado) {
        QString c = carpeta;
        cuit = cuitBuscado;
        emision = desde = hasta = QStringLiteral("viejo");
        percepcion = retencion = pct("9");
        const int32_t r = BuscaCuitPadronIIBBPciaBsAs(c, cuit, emision, desde, hasta, percepcion, retencion,
                                                      QDate(2024, 3, 15));
        nombre = c;
        return r;
    }
    QString carpeta, nombre, cuit, emision, desde, hasta;
    Currency percepcion, retencion;
};

TEST_F(PadronTest, ElPrimeroDaLasFechasDelPadron) {
    QByteArray todo;
    for (int i = 0; i < 10; ++i)
        todo += registro(cuitNumero(i), "2,00", i == 0 ? "28022024" : "01012000");
    padron(todo);
    EXPECT_EQ(busca(QStringLiteral("elprimero")), 1);
    EXPECT_EQ(emision, "28022024");
    EXPECT_EQ(desde, "01042024");
    EXPECT_EQ(hasta, "30042024");
    EXPECT_EQ(retencion, pct("2"));
    EXPECT_EQ(percepcion, pct("9")); // the padron gives no perception rate
    EXPECT_EQ(nombre, carpeta + QStringLiteral("PadronRGSRet032024.txt"));
}

TEST_F(PadronTest, CadaCuitSeEncuentraConA42LecturasComoMucho) {
    constexpr int n = 5000;
    QByteArray todo;
    for (int i = 0; i < n; ++i)
        todo += registro(cuitNumero(i));
    padron(todo);
    for (int i : {0, n - 1, n / 2, 1, 2, n - 2, 1234, 3777}) {
        EXPECT_EQ(busca(QString::fromLatin1(cuitNumero(i))), i + 1) << i;
        EXPECT_LE(retenciones::lecturasUltimaBusqueda(), 42) << i;
        EXPECT_EQ(retencion, pct("1.5"));
    }
    EXPECT_EQ(retenciones::lecturasUltimaBusqueda() >= 1, true);
    busca(QString::fromLatin1(cuitNumero(0)));
    EXPECT_EQ(retenciones::lecturasUltimaBusqueda(), 1); // the first record, nothing else
    // Absent CUITs end too, within the bound.
    for (const char* ausente : {"10000000000", "99999999999", "20000000001"}) {
        EXPECT_EQ(busca(QString::fromLatin1(ausente)), 0) << ausente;
        EXPECT_LE(retenciones::lecturasUltimaBusqueda(), 42);
    }
}

TEST_F(PadronTest, CuitConGuionesBarrasYPuntos) {
    padron(registro("20111111112") + registro("20123456786", "3,00") + registro("20999999990"));
    EXPECT_EQ(busca(QStringLiteral("20-12345678/6.")), 2);
    EXPECT_EQ(cuit, "20123456786");
    EXPECT_EQ(retencion, pct("3"));
}

TEST_F(PadronTest, FueraDelRangoOEntreDosRegistrosDaCero) {
    padron(registro("20111111112") + registro("20999999990"));
    for (const char* c : {"20500000000", "10000000000", "30000000000"}) {
        EXPECT_EQ(busca(QString::fromLatin1(c)), 0) << c;
        EXPECT_TRUE(emision.isEmpty() && desde.isEmpty() && hasta.isEmpty());
        EXPECT_EQ(retencion, Currency{});
        EXPECT_EQ(percepcion, Currency{});
        EXPECT_LE(retenciones::lecturasUltimaBusqueda(), 42);
    }
}

TEST_F(PadronTest, UnSoloRegistroOArchivoVacio) {
    padron(registro("20123456786"));
    EXPECT_EQ(busca(QStringLiteral("20123456786")), 1);
    EXPECT_EQ(busca(QStringLiteral("ELPRIMERO")), 1);
    EXPECT_EQ(busca(QStringLiteral("20111111112")), 0);
    EXPECT_EQ(retenciones::lecturasUltimaBusqueda(), 1);

    EXPECT_TRUE(dialogos->calls().empty());

    // An empty file answers 0 for anybody, told naming it (a missing one is told too).
    padron(QByteArray());
    for (const QString& buscado : {QStringLiteral("ELPRIMERO"), QStringLiteral("20123456786")}) {
        dialogos->clear();
        EXPECT_EQ(busca(buscado), 0);
        EXPECT_TRUE(emision.isEmpty());
        EXPECT_EQ(retencion, Currency{});
        EXPECT_EQ(retenciones::lecturasUltimaBusqueda(), 0);
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("El padrón ") + nombre +
                                                         QStringLiteral(" está vacío")))
            << dialogos->calls()[0].text.toStdString();
        EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Information);
    }

    // Less than half a record is a cut file, refused as any other.
    dialogos->clear();
    padron(registro("20123456786").left(20));
    EXPECT_EQ(busca(QStringLiteral("ELPRIMERO")), -1);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("el archivo está cortado")))
        << dialogos->calls()[0].text.toStdString();
}

TEST_F(PadronTest, UltimoRegistroSinFinDeLinea) {
    padron(registro("20111111112") + registro("20222222223") +
           registro("20999999990", "4,25", "01032024", false));
    EXPECT_EQ(busca(QStringLiteral("20999999990")), 3);
    EXPECT_EQ(retencion, pct("4.25"));
}

// Records read at their computed place must end in CR LF: with LF alone, or a record cut short,
// every column after it is misplaced. The file is refused naming it and what is wrong, never read
// as a padron that holds nobody (a silent 0); only the last record may lack its CR LF.
TEST_F(PadronTest, UnPadronQueNoSonRegistrosConCrLfSeRechazaDiciendoloNuncaDaCero) {
    QByteArray todo;
    for (int i = 0; i < 10; ++i)
        todo += registro(cuitNumero(i), "2,50");
    QByteArray soloLf = todo;
    soloLf.replace("\r\n", "\n");
    QByteArray medioSinFin = todo;
    medioSinFin.replace(5 * 56 + 54, 2, "  "); // record 6 ends in blanks: the size still fits
    QByteArray ultimoSoloCr = todo;
    ultimoSoloCr.chop(1);
    const QStringList ambos{QStringLiteral("ELPRIMERO"), QStringLiteral("20000000035")};
    const struct {
        const char* caso;
        QByteArray contenido;
        const char* dice;
        QStringList buscados;
    } casos[] = {
        {"solo LF", soloLf, "sus líneas terminan en LF solo, no en CR LF (el registro 1 no termina en su lugar)",
         ambos},
        {"56 registros solo LF, largo justo", QByteArray(registro(cuitNumero(0)).left(54) + "\n").repeated(56),
         "sus líneas terminan en LF solo", ambos},
        {"cortado dentro de un registro", todo.left(7 * 56 + 30),
         "el archivo está cortado: sus 422 bytes no son registros enteros de 56", ambos},
        {"el último con CR solo", ultimoSoloCr, "el archivo está cortado: sus 559 bytes", ambos},
        // The first probe of this search reads record 6.
        {"un registro sin CR LF en medio", medioSinFin, "el registro 6 no termina en CR LF",
         {QStringLiteral("20000000035")}},
        // Another encoding, or a byte before the first record, is named as what it is.
        {"con marca UTF-8", "\xEF\xBB\xBF" + todo, "empieza con la marca de UTF-8 (BOM)", ambos},
        {"UTF-16", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(QString::fromLatin1(todo).utf16()),
                                                       todo.size() * 2),
         "está en UTF-16 (empieza con su marca)", ambos},
        {"un byte nulo delante", QByteArray(1, '\0') + todo, "el registro 1 lleva un byte nulo", ambos},
        {"un byte de más delante", " " + todo, "el registro 1 tiene más de 56 bytes", ambos},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        padron(c.contenido);
        for (const QString& buscado : c.buscados) {
            SCOPED_TRACE(buscado.toStdString());
            dialogos->clear();
            EXPECT_EQ(busca(buscado), -1);
            EXPECT_TRUE(emision.isEmpty() && desde.isEmpty() && hasta.isEmpty());
            EXPECT_EQ(retencion, Currency{});
            ASSERT_EQ(dialogos->calls().size(), 1u);
            const auto& d = dialogos->calls()[0];
            EXPECT_TRUE(d.text.startsWith(QStringLiteral("No se puede leer el padrón ") + nombre + QStringLiteral(": ") +
                                          QString::fromUtf8(c.dice)))
                << d.text.toStdString();
            EXPECT_TRUE(d.text.endsWith(QStringLiteral("; cada registro debe tener 56 bytes y terminar en CR LF.")));
            EXPECT_EQ(d.icon(), platform::mb::Critical);
        }
    }
    // Record 6 is read only by a search that reaches it.
    padron(medioSinFin);
    dialogos->clear();
    EXPECT_EQ(busca(QStringLiteral("ELPRIMERO")), 1);
    EXPECT_EQ(busca(QString::fromLatin1(cuitNumero(9))), 10);
    EXPECT_TRUE(dialogos->calls().empty());
}

// The rate of the record found that is no number refuses the file, naming it, the record and the
// text: never a rate of 0.
TEST_F(PadronTest, UnaTasaQueNoEsNumeroRechazaElPadron) {
    // A NUL makes the record no text before its rate is read: told as such, naming the record.
    const struct {
        QByteArray tasa;
        const char* dice;
    } casos[] = {
        {QByteArray("5,0\0", 4), "el registro 2 lleva un byte nulo"},
        {QByteArray("    "), "la alícuota del registro 2"},
        {QByteArray("x,50"), "la alícuota del registro 2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tasa.toHex().toStdString());
        padron(registro("20111111112") + registro("20123456786", c.tasa) + registro("20999999990"));
        dialogos->clear();
        EXPECT_EQ(busca(QStringLiteral("20123456786")), -1);
        EXPECT_EQ(retencion, Currency{});
        EXPECT_TRUE(emision.isEmpty());
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("No se puede leer el padrón ") + nombre +
                                                         QStringLiteral(": ") + QString::fromUtf8(c.dice)))
            << dialogos->calls()[0].text.toStdString();
        EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
    }
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("\"x,50\"")));
    // The other records still answer.
    dialogos->clear();
    EXPECT_EQ(busca(QStringLiteral("20999999990")), 3);
    EXPECT_EQ(retencion, pct("1.5"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(PadronTest, LaTasaSeLeeConCualquierSeparadorDecimal) {
    padron(registro("20111111112") + registro("20123456786", "1,50"));
    platform::RegionalSettings::current().decimalSeparator = u'.';
    platform::RegionalSettings::current().thousandsSeparator = u',';
    EXPECT_EQ(busca(QStringLiteral("20123456786")), 2);
    EXPECT_EQ(retencion, pct("1.5"));
    platform::RegionalSettings::resetToDefault();
    EXPECT_EQ(busca(QStringLiteral("20123456786")), 2);
    EXPECT_EQ(retencion, pct("1.5"));
}

TEST_F(PadronTest, NombreDelMesSinImportarMayusculas) {
    padron(registro("20123456786"), QStringLiteral("padronrgsret032024.TXT"));
    EXPECT_EQ(busca(QStringLiteral("20123456786")), 1);
    EXPECT_EQ(nombre, carpeta + QStringLiteral("PadronRGSRet032024.txt"));
}

TEST_F(PadronTest, UnaTuberiaSeNombraPorLoQueEsSinAbrirla) {
    const QString tubo = carpeta + QStringLiteral("PadronRGSRet032024.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tubo).constData(), 0600), 0);
    EXPECT_EQ(busca(QStringLiteral("20123456786")), 0);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("El archivo ") + tubo + QStringLiteral(" no es un archivo común: es una tubería."));
}

TEST_F(PadronTest, ArchivoInexistente) {
    EXPECT_EQ(busca(QStringLiteral("20123456786")), 0);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("No existe el archivo ") + carpeta + QStringLiteral("PadronRGSRet032024.txt"));
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Information);
    EXPECT_EQ(dialogos->calls()[0].title, "Atencion");
    EXPECT_EQ(emision, "viejo"); // left as it was
}

} // namespace

namespace {

// The demo's padron and rate file answer for its suppliers.
TEST(DemoRetenciones, PadronYArchivoDeTasasDelDemo) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("demo.db"));
    QString error;
    ASSERT_TRUE(db::demo::createDemoDatabase(ruta, &error)) << error.toStdString();
    testsupport::ScopedDialogs dialogos;
    DB_Dll& base = gDB();
    base.gServidor = QStringLiteral("SQLITE");
    base.gDBName = ruta;
    base.OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
    ASSERT_TRUE(base.gOpenFlag);
    ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
    ModGlobal::CfgCacheQuitar({}, {});
    platform::RegionalSettings::resetToDefault();

    for (const QDate& fecha : {platform::Now().date(), platform::Now().date().addMonths(1)}) {
        QString carpeta = ModGlobal::Cfg(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS"));
        QString cuit = QStringLiteral("30-71234567-8"), e, d, h;
        Currency p, r;
        EXPECT_EQ(BuscaCuitPadronIIBBPciaBsAs(carpeta, cuit, e, d, h, p, r, fecha), 4);
        EXPECT_EQ(r, pct("1.75"));
        EXPECT_EQ(d, QDate(fecha.year(), fecha.month(), 1).toString(QStringLiteral("ddMMyyyy")));
    }
    EXPECT_EQ(LeeAlicuotaArchivo(ModGlobal::Cfg(QStringLiteral("ARCH_RET_GA01")),
                                 QStringLiteral("30709876543"), {}),
              pct("3.5"));
    EXPECT_EQ(ModGlobal::Cfg(QStringLiteral("UsaIIBBRetPercOnLine")), "NO");
    EXPECT_TRUE(dialogos->calls().empty());
    base.gCnn.Close();
    base.gOpenFlag = false;
}

} // namespace
