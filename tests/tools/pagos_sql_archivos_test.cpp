// pagos-sql and the files it is given: what it reads whole is bounded, what it opens it leaves as
// another program wrote it, what it writes is whole in the .db when it ends, signal or not.
#include "db/schema/base_local.h"
#include "demo_db.h"
#include "proceso.h"
#include "scoped_env.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <random>
#include <sqlite3.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPagosSql = QStringLiteral(PAGOS_SQL_PATH);

using Corrida = testsupport::Salida;

// Runs the tool; the deadline only catches a hang.
Corrida corre(const QStringList& args, const QByteArray& entrada = {},
              std::function<void()> enElHijo = {}) {
    QProcess p;
    if (enElHijo) p.setChildProcessModifier(enElHijo);
    return testsupport::correHastaElFin(p, kPagosSql, args, entrada, 30000);
}

QByteArray huella(const QString& ruta) {
    if (!QFileInfo(ruta).isFile()) return {}; // a pipe would wait for its writer
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

bool sinLaterales(const QString& ruta) {
    return !QFile::exists(ruta + QStringLiteral("-wal")) && !QFile::exists(ruta + QStringLiteral("-shm"));
}

// A writer's connection: closing it removes the side files a read-only one would leave behind.
int enteroDe(const QString& ruta, const char* sql) {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Runs the tool on a script file as its own process, its output in files: what it said and the
// most memory it held (KiB).
struct CorridaMedida {
    int codigo = -1; // -1: ended by a signal
    QString out, err;
    long memoria = 0;
};
CorridaMedida correMidiendo(const QString& carpeta, const QStringList& args) {
    const QByteArray salida = QFile::encodeName(carpeta + QStringLiteral("/salida.txt")),
                     errores = QFile::encodeName(carpeta + QStringLiteral("/errores.txt"));
    std::vector<QByteArray> argumentos{QFile::encodeName(kPagosSql)};
    for (const QString& a : args)
        argumentos.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The sanitizer build's allocator keeps freed blocks (up to 256 MiB, to catch a use after
    // free) in the process: without them the peak is what the tool itself held.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    const testsupport::ScopedEnv sinCuarentena(
        "ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + QByteArray("quarantine_size_mb=0"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(salida.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        ::dup2(::open(errores.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CorridaMedida r;
    int estado = 0;
    rusage uso{};
    if (pid < 0 || ::wait4(pid, &estado, 0, &uso) != pid) return r;
    if (WIFEXITED(estado)) r.codigo = WEXITSTATUS(estado);
    r.memoria = uso.ru_maxrss;
    QFile o(QFile::decodeName(salida)), e(QFile::decodeName(errores));
    if (o.open(QIODevice::ReadOnly)) r.out = QString::fromUtf8(o.readAll());
    if (e.open(QIODevice::ReadOnly)) r.err = QString::fromUtf8(e.readAll());
    return r;
}

QString mensajeLimite(int linea) {
    return QStringLiteral("La sentencia de la línea %1 pasa de 128 KB, el límite de pagos-sql para una "
                          "sentencia: su lote no se ejecutó. Divídala en sentencias menores.\n")
        .arg(linea);
}

class PagosSqlArchivos : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile f(base());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString base() const { return dir.filePath(QStringLiteral("t.db")); }
    QString ruta(const char* nombre) const { return dir.filePath(QString::fromUtf8(nombre)); }
    QTemporaryDir dir;
};

// A connection file or a script that is a device, a pipe (connection file) or a folder is refused
// at once in Spanish, never read without end.
TEST_F(PagosSqlArchivos, ADeviceAPipeOrAFolderIsRefusedUnread) {
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ruta("cero")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(ruta("tubo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
    ASSERT_TRUE(QFile::link(ruta("ciclo"), ruta("ciclo")));
    {
        // Past the limit without holding its bytes: a sparse file.
        QFile grande(ruta("grande.txt"));
        ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
        ASSERT_TRUE(grande.resize(17LL * 1024 * 1024));
    }
    const struct {
        QStringList args;
        const char* dice;
    } casos[] = {
        {{QStringLiteral("--connection-file"), ruta("cero")}, "no es un archivo común"},
        {{QStringLiteral("--connection-file"), ruta("tubo")}, "no es un archivo común"},
        {{QStringLiteral("--connection-file"), ruta("carpeta")}, "no es un archivo común: es una carpeta"},
        {{QStringLiteral("--connection-file"), ruta("ciclo")},
         "no es un archivo común: es un enlace simbólico que no lleva a ningún archivo"},
        {{QStringLiteral("--connection-file"), ruta("grande.txt")}, "pasa del tamaño máximo"},
        {{QStringLiteral("--db"), base(), ruta("cero")}, "no es un archivo común ni una tubería"},
        {{QStringLiteral("--db"), base(), ruta("carpeta")}, "no es un archivo común ni una tubería: es una carpeta"},
        {{QStringLiteral("--db"), base(), ruta("ciclo")},
         "no es un archivo común: es un enlace simbólico que no lleva a ningún archivo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Corrida r = corre(c.args);
        EXPECT_EQ(r.codigo, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.dice))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// A statement past the stated size is refused before anything translates it, as it is read (a
// line of megabytes is never held whole): its batch runs nothing, as with a syntax error, the
// message names its line, the tool's memory stays small and the next batch runs.
TEST_F(PagosSqlArchivos, AStatementPastTheLimitIsRefusedUnreadWithItsBatch) {
    QFile guion(ruta("grande.sql"));
    ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
    guion.write("CREATE TABLE T (a int)\nGO\nINSERT INTO T VALUES (1)\nSELECT 1");
    const QByteArray trozo = QByteArray("+1").repeated(1 << 15);
    for (qint64 escrito = 0; escrito < 5 * 1024 * 1024; escrito += trozo.size())
        guion.write(trozo);
    guion.write(" AS X\nGO\nSELECT COUNT(*) AS A FROM T\n");
    guion.close();

    const CorridaMedida r = correMidiendo(dir.path(), {QStringLiteral("--db"), base(), ruta("grande.sql")});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_LT(r.memoria, 100 * 1024) << "KiB";
    // The tool's own words on the error output, whole; the standard output keeps the results.
    EXPECT_EQ(r.err, mensajeLimite(4));
    EXPECT_EQ(r.out, QStringLiteral("A\n0\n"));
}

// The engine reads a statement only up to a NUL byte, so "DELETE FROM T<NUL> WHERE ..." would run
// without its WHERE, and its text functions end a value there ('a<NUL>b' reads as 'a'): a batch
// holding one anywhere (between words, in a text, a name or a comment) is refused whole, naming the
// byte's line, and the next batch runs.
TEST_F(PagosSqlArchivos, ANulByteAnywhereRefusesItsBatchNamingItsLine) {
    static constexpr char kGuion[] = "CREATE TABLE T (id int, a varchar(10))\nGO\n"
                                     "INSERT INTO T VALUES (1, 'uno')\n"
                                     "INSERT INTO T VALUES (2, 'dos')\nGO\n"
                                     "DELETE FROM T\0 WHERE id = 1\nGO\n"
                                     "INSERT INTO T VALUES (3, 'a\0b')\nGO\n"
                                     "UPDATE T SET a = 'x'\n-- nota\0\nWHERE id = 2\nGO\n"
                                     "SELECT [a\0] FROM T\nGO\n"
                                     "SELECT id, a FROM T ORDER BY id\n";
    const QByteArray guion(kGuion, sizeof kGuion - 1);
    const Corrida r = corre({QStringLiteral("--db"), base()}, guion);
    EXPECT_EQ(r.codigo, 1);
    // Told as every other batch error is: on the output, with the engine's number and its batch.
    const auto rechazo = [](int lote, int linea) {
        return QStringLiteral("102\tLote de la línea %1: La línea %2 lleva un byte nulo (el carácter 0), que "
                              "cortaría su sentencia: su lote no se ejecutó. Quite ese byte; ni una sentencia ni "
                              "un texto pueden llevarlo.\n")
            .arg(lote)
            .arg(linea);
    };
    EXPECT_EQ(r.err, QString());
    // Both rows kept as they were.
    EXPECT_EQ(r.out, rechazo(6, 6) + rechazo(8, 8) + rechazo(10, 11) + rechazo(14, 14) +
                         QStringLiteral("id\ta\n1\tuno\n2\tdos\n"));
}

// The first column of every row, joined by commas (the program's collation is not needed).
QByteArray filasDe(const QString& ruta, const char* sql) {
    sqlite3* db = nullptr;
    QByteArrayList filas;
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                filas << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return filas.join(',');
}

// A script saved in the suite's code page, as the program's script runner reads it, stores its
// accents; a valid UTF-8 one (with or without its BOM) is read as UTF-8. A script file is judged
// whole before anything runs: one whose later line is not in the encoding of its first line past
// ASCII (or, after a BOM, not UTF-8) runs no batch and names that line, whatever ends its lines.
// Standard input is judged batch by batch: a batch that is not UTF-8 in a UTF-8 script is refused at
// its line. Never a replacement character.
TEST_F(PagosSqlArchivos, AScriptInTheSuitesCodePageKeepsItsAccents) {
    static constexpr char kMezcla[] = "No se ejecuta el script %1: la línea %2 no es texto UTF-8 como la línea %3, "
                                      "la primera con letras fuera de ASCII: no se ejecutó ningún lote. Guárdelo "
                                      "entero en UTF-8 o entero en Windows-1252.\n";
    const struct {
        const char* caso;
        QByteArray guion;
        bool archivo;
        int codigo;
        const char* filas; // HEX(a) of the rows, in order
        const char* salida;
        QString errores = {}; // %1: the script's path
    } casos[] = {
        {"Windows-1252", "INSERT INTO tx VALUES ('a\xF1o')\n", true, 0, "61C3B16F", ""},
        {"Windows-1252 por la entrada", "INSERT INTO tx VALUES ('a\xF1o')\n", false, 0, "61C3B16F", ""},
        {"UTF-8", "INSERT INTO tx VALUES ('a\xC3\xB1o')\n", true, 0, "61C3B16F", ""},
        {"UTF-8 con marca", "\xEF\xBB\xBFINSERT INTO tx VALUES ('a\xC3\xB1o')\n", true, 0, "61C3B16F", ""},
        {"UTF-8 y luego otro byte por la entrada",
         "INSERT INTO tx VALUES ('a\xC3\xB1o')\nGO\n\nINSERT INTO tx VALUES ('x')\n"
         "INSERT INTO tx VALUES ('a\xF1o')\nGO\nINSERT INTO tx VALUES ('fin')\n",
         false, 1, "61C3B16F,66696E",
         "102\tLote de la línea 4: La línea 5 no es texto UTF-8 como las anteriores del script: su lote no se "
         "ejecutó. Guarde el script entero en UTF-8 o entero en Windows-1252.\n"},
        {"UTF-8 y luego otro byte",
         "INSERT INTO tx VALUES ('a\xC3\xB1o')\nGO\n\nINSERT INTO tx VALUES ('x')\n"
         "INSERT INTO tx VALUES ('a\xF1o')\nGO\nINSERT INTO tx VALUES ('fin')\n",
         true, 2, "", "", QString::fromUtf8(kMezcla).arg(QStringLiteral("%1"), QStringLiteral("5"), QStringLiteral("1"))},
        {"UTF-8 y luego otro byte, lineas con CR",
         "INSERT INTO tx VALUES ('x')\rGO\rINSERT INTO tx VALUES ('a\xC3\xB1o')\r\rINSERT INTO tx VALUES ('a\xF1o')\r",
         true, 2, "", "", QString::fromUtf8(kMezcla).arg(QStringLiteral("%1"), QStringLiteral("5"), QStringLiteral("3"))},
        {"Windows-1252 y luego UTF-8",
         "INSERT INTO tx VALUES ('Pe\xF1" "a')\nGO\nINSERT INTO tx VALUES ('Pe\xC3\xB1" "a')\n", true, 2, "", "",
         QStringLiteral("No se ejecuta el script %1: la línea 3 está en UTF-8, y la línea 1, la primera con letras "
                        "fuera de ASCII, en Windows-1252: no se ejecutó ningún lote. Guárdelo entero en UTF-8 o "
                        "entero en Windows-1252.\n")},
        {"Windows-1252 con marca UTF-8", "\xEF\xBB\xBFINSERT INTO tx VALUES ('x')\r\nGO\r\nINSERT INTO tx VALUES ('a\xF1o')\r\n",
         true, 2, "", "",
         QStringLiteral("No se ejecuta el script %1: la línea 3 no es texto UTF-8, como dice la marca UTF-8 (BOM) con "
                        "que empieza: no se ejecutó ningún lote. Guárdelo entero en UTF-8 o entero en "
                        "Windows-1252.\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(base());
        QFile(base()).open(QIODevice::WriteOnly);
        ASSERT_EQ(corre({QStringLiteral("--db"), base()}, "CREATE TABLE tx (a varchar(20))\n").codigo, 0);
        QStringList args{QStringLiteral("--db"), base()};
        if (c.archivo) {
            QFile guion(ruta("s.sql"));
            ASSERT_TRUE(guion.open(QIODevice::WriteOnly | QIODevice::Truncate));
            guion.write(c.guion);
            guion.close();
            args << ruta("s.sql");
        }
        const Corrida r = corre(args, c.archivo ? QByteArray() : c.guion);
        EXPECT_EQ(r.codigo, c.codigo) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(c.salida));
        EXPECT_EQ(r.err, c.errores.isEmpty() ? QString() : c.errores.arg(ruta("s.sql")));
        EXPECT_EQ(filasDe(base(), "SELECT HEX(a) FROM tx ORDER BY rowid"), QByteArray(c.filas));
    }
}

// The connection file is read as a script is: a database name in the code page reaches its file.
TEST_F(PagosSqlArchivos, AConnectionFileInTheSuitesCodePageNamesItsFile) {
    for (const QByteArray& nombre : {QByteArray("a\xF1o.db"), QByteArray("\xEF\xBB\xBF") + "a\xC3\xB1o.db"}) {
        SCOPED_TRACE(nombre.toHex().toStdString());
        const QString destino = dir.filePath(QString::fromUtf8("año.db"));
        QFile::remove(destino);
        QFile(destino).open(QIODevice::WriteOnly);
        const bool marca = nombre.startsWith("\xEF");
        QFile f(ruta("conexion.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((marca ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + "PROVIDER=SQLOLEDB;Server=SQLITE;Database=" +
                QFile::encodeName(dir.path()) + "/" + nombre.mid(marca ? 3 : 0) + ";\r\n");
        f.close();
        const Corrida r = corre({QStringLiteral("--connection-file"), ruta("conexion.txt")},
                                "CREATE TABLE marca (a int)\n");
        EXPECT_EQ(r.codigo, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(enteroDe(destino, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'marca'"), 1);
        EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromUtf8("a\uFFFDo.db"))));
    }
}

// A figure is printed as a listing shows it, never in exponent notation.
TEST_F(PagosSqlArchivos, SmallAndLargeFiguresArePrintedWithoutAnExponent) {
    const Corrida r = corre({QStringLiteral("--db"), base()},
                            "CREATE TABLE s (x float)\nINSERT INTO s VALUES (0.0001)\nINSERT INTO s VALUES (-0.0000001)\n"
                            "INSERT INTO s VALUES (1.5)\nINSERT INTO s VALUES (1e21)\nGO\n"
                            "SELECT x FROM s ORDER BY rowid\nGO\nSELECT 0.0001 * 1.0 AS saldo\n");
    EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("x\n0.0001\n-0.0000001\n1.5\n1000000000000000000000\nsaldo\n0.0001\n"));
}

// However a long statement is written, it is one statement where the adapter translates it, and so
// where it is measured: a SELECT after UNION ALL / EXCEPT / INTERSECT, an UPDATE's SET, a CASE's
// ELSE and END, an INSERT's SELECT and the comments between them continue it.
TEST_F(PagosSqlArchivos, NoStatementEscapesTheLimitHoweverItIsWritten) {
    auto repetido = [](const char* cabeza, const char* trozo, qsizetype hasta) {
        QByteArray t = cabeza;
        while (t.size() < hasta)
            t += trozo;
        return t;
    };
    const struct {
        const char* caso;
        QByteArray sentencia;
    } casos[] = {
        {"UNION ALL de 2 MB", repetido("SELECT 1 AS X", "\nUNION ALL SELECT 1", 2 * 1024 * 1024)},
        {"UNION, EXCEPT e INTERSECT", repetido("SELECT 1 AS X", " UNION SELECT 2 EXCEPT SELECT 3 INTERSECT SELECT 4", 200 * 1024)},
        {"comentarios entre UNION y SELECT",
         repetido("SELECT 1 AS X", " UNION -- sigue\n ALL /* y /* sigue */ */ SELECT 1", 200 * 1024)},
        {"SET y CASE de un UPDATE",
         repetido("UPDATE T SET a = 1", ", a = CASE WHEN a = 1 THEN 2 ELSE 3 END + CASE a WHEN 2 THEN 1 ELSE 0 END", 200 * 1024)},
        {"INSERT con SELECT", repetido("INSERT INTO T (a) SELECT 1", " UNION ALL SELECT 1", 200 * 1024)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile guion(ruta("largo.sql"));
        ASSERT_TRUE(guion.open(QIODevice::WriteOnly | QIODevice::Truncate));
        guion.write("CREATE TABLE T (a int)\nGO\n" + c.sentencia + "\nGO\nSELECT COUNT(*) AS N FROM T\n");
        guion.close();
        QFile::remove(base());
        QFile(base()).open(QIODevice::WriteOnly);
        const CorridaMedida r = correMidiendo(dir.path(), {QStringLiteral("--db"), base(), ruta("largo.sql")});
        EXPECT_EQ(r.codigo, 1) << r.err.toStdString();
        EXPECT_LT(r.memoria, 100 * 1024) << "KiB";
        EXPECT_EQ(r.err, mensajeLimite(3));
        EXPECT_EQ(r.out, QStringLiteral("N\n0\n"));
    }
}

// The limit counts the statement alone, from its first word to its last: the blanks, comments and
// GO line after it are not its own.
TEST_F(PagosSqlArchivos, TheLimitCountsTheStatementAlone) {
    const QByteArray cabeza = "SELECT '", cola = "' AS X";
    const qsizetype relleno = 128 * 1024 - cabeza.size() - cola.size();
    for (const qsizetype demas : {0, 1}) {
        SCOPED_TRACE(demas);
        const QByteArray sentencia = cabeza + QByteArray(relleno + demas, 'x') + cola;
        ASSERT_EQ(sentencia.size(), 131072 + demas);
        QFile guion(ruta("justo.sql"));
        ASSERT_TRUE(guion.open(QIODevice::WriteOnly | QIODevice::Truncate));
        guion.write(sentencia + "  \n-- fin de la consulta\nGO\nSELECT 2 AS Y\n");
        guion.close();
        const CorridaMedida r = correMidiendo(dir.path(), {QStringLiteral("--db"), base(), ruta("justo.sql")});
        if (demas == 0) {
            EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            EXPECT_EQ(r.out, QStringLiteral("X\n") + QString(relleno, QLatin1Char('x')) + QStringLiteral("\nY\n2\n"));
        } else {
            EXPECT_EQ(r.codigo, 1);
            EXPECT_EQ(r.err, mensajeLimite(1));
            EXPECT_EQ(r.out, QStringLiteral("Y\n2\n"));
        }
    }
}

// Standard input is read as a script argument is: a device (the zero device never ends) or a
// folder is refused at once in the tool's words, nothing run.
TEST_F(PagosSqlArchivos, StandardInputThatIsNoScriptIsRefused) {
    const struct {
        const char* entrada;
        const char* dice;
    } casos[] = {
        {"/dev/zero", "es un dispositivo"},
        {"carpeta", "es una carpeta"},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        const QByteArray entrada = c.entrada[0] == '/' ? QByteArray(c.entrada) : QFile::encodeName(ruta(c.entrada));
        QProcess p;
        p.setChildProcessModifier([entrada] { ::dup2(::open(entrada.constData(), O_RDONLY), STDIN_FILENO); });
        const Corrida r = testsupport::correHastaElFin(p, kPagosSql, {QStringLiteral("--db"), base()}, {}, 10000);
        EXPECT_EQ(r.codigo, 2) << "a hang or a silent end: " << r.err.toStdString();
        EXPECT_EQ(r.err, QStringLiteral("No se puede leer el script de la entrada estándar: no es un archivo común, "
                                        "una tubería ni una terminal: %1.\n")
                             .arg(QString::fromUtf8(c.dice)));
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Closed, it is refused as the zero device is; the tool's own signal pipe is never taken for it.
    QProcess p;
    p.setChildProcessModifier([] { ::close(STDIN_FILENO); });
    Corrida r = testsupport::correHastaElFin(p, kPagosSql, {QStringLiteral("--db"), base()}, {}, 10000);
    EXPECT_EQ(r.codigo, 2) << "a hang or a silent end: " << r.err.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("No se puede leer el script de la entrada estándar: está cerrada; dé el script "
                                    "como archivo o por una tubería.\n"));
    // With a script file a closed input is no matter.
    QFile guion(ruta("uno.sql"));
    ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
    guion.write("SELECT 1 AS a\n");
    guion.close();
    QProcess q;
    q.setChildProcessModifier([] { ::close(STDIN_FILENO); });
    r = testsupport::correHastaElFin(q, kPagosSql, {QStringLiteral("--db"), base(), ruta("uno.sql")}, {}, 10000);
    EXPECT_EQ(r.codigo, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("a\n1\n"));
}

// Blanks and comments after a short statement are not its own: the refusal names the statement's
// first line and size and what ran past the limit after it.
TEST_F(PagosSqlArchivos, CommentsPastTheLimitAfterAStatementAreToldAsSuch) {
    QByteArray guion = "-- encabezado\n\nSELECT 1 AS a\n";
    while (guion.size() < 200 * 1024)
        guion += "-- comentario largo de relleno, sin nada que ejecutar\n";
    guion += "GO\nSELECT 2 AS b\n";
    QFile f(ruta("comentarios.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(guion);
    f.close();
    const Corrida r = corre({QStringLiteral("--db"), base(), ruta("comentarios.sql")});
    EXPECT_EQ(r.codigo, 1) << r.err.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("La sentencia de la línea 3 (13 bytes) va seguida de más de 128 KB de espacios o "
                                    "comentarios antes del GO de su lote: el lote no se ejecutó. Ponga GO después "
                                    "de la sentencia o acorte los comentarios.\n"));
    EXPECT_EQ(r.out, QStringLiteral("b\n2\n"));
}

// An error names the script line where its batch begins, the engine's text after it; a column the
// engine gives no name still has a header. Lines end as in every text file of the program (CR LF,
// LF or CR alone): each batch runs on its own and is named by its own line, a comment ends with its
// line, from a file or from standard input.
TEST_F(PagosSqlArchivos, AnErrorNamesItsBatchsLineAndEveryColumnHasAHeader) {
    const QByteArray guion = "CREATE TABLE T (a int)\nGO\n\n-- los datos\n"
                             "INSERT INTO T VALUES (1)\nINSERT INTO T VALUE (2)\nGO\n"
                             "INSERT INTO T VALUES (3)\nGO\n"
                             "SELECT COUNT(*), MAX(a) AS M FROM T -- la cuenta\nGO\n"
                             "  SELECT * FROM NoExiste\n";
    for (const char* fin : {"\n", "\r\n", "\r"}) {
        for (const bool archivo : {false, true}) {
            SCOPED_TRACE(QByteArray(fin).toHex().toStdString() + (archivo ? " archivo" : " entrada"));
            QFile::remove(base());
            QFile(base()).open(QIODevice::WriteOnly);
            QStringList args{QStringLiteral("--db"), base()};
            QByteArray texto = guion;
            texto.replace("\n", fin);
            if (archivo) {
                QFile f(ruta("s.sql"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(texto);
                f.close();
                args << ruta("s.sql");
            }
            const Corrida r = corre(args, archivo ? QByteArray() : texto);
            EXPECT_EQ(r.codigo, 1);
            EXPECT_EQ(r.out, QStringLiteral("102\tLote de la línea 5: Incorrect syntax near 'VALUE'.\n"
                                            "(sin nombre)\tM\n1\t3\n"
                                            "208\tLote de la línea 12: Invalid object name 'NoExiste'.\n"))
                << r.out.toStdString();
        }
    }
}

// A script in UTF-16, with its BOM or without (a NUL beside each letter), is named as such and runs
// nothing, from a file or from standard input: status 2, the database as it was.
TEST_F(PagosSqlArchivos, AUtf16ScriptIsNamedAndRunsNothing) {
    ASSERT_EQ(corre({QStringLiteral("--db"), base()}, "CREATE TABLE tx (a varchar(20))\n").codigo, 0);
    const auto utf16 = [](const QByteArray& marca, bool le) {
        QByteArray b = marca;
        for (const char c : QByteArray("INSERT INTO tx VALUES ('x')\r\n")) {
            b += le ? c : '\0';
            b += le ? '\0' : c;
        }
        return b;
    };
    const struct {
        const char* caso;
        QByteArray guion;
        bool archivo;
        const char* dice;
    } casos[] = {
        {"LE con marca", utf16("\xFF\xFE", true), true, "está en UTF-16 (empieza con su marca de orden de bytes)"},
        {"BE con marca", utf16("\xFE\xFF", false), true, "está en UTF-16 (empieza con su marca de orden de bytes)"},
        {"LE sin marca", utf16({}, true), true, "está en UTF-16 (lleva un byte nulo junto a cada letra)"},
        {"BE sin marca por la entrada", utf16({}, false), false,
         "está en UTF-16 (lleva un byte nulo junto a cada letra)"},
        {"LE con marca por la entrada", utf16("\xFF\xFE", true), false,
         "está en UTF-16 (empieza con su marca de orden de bytes)"},
    };
    const QByteArray antes = huella(base());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QStringList args{QStringLiteral("--db"), base()};
        if (c.archivo) {
            QFile f(ruta("u.sql"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.guion);
            f.close();
            args << ruta("u.sql");
        }
        const Corrida r = corre(args, c.archivo ? QByteArray() : c.guion);
        EXPECT_EQ(r.codigo, 2);
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, (c.archivo ? QStringLiteral("No se ejecuta el script %1: ").arg(ruta("u.sql"))
                                    : QStringLiteral("No se ejecuta el script de la entrada estándar: ")) +
                             QString::fromUtf8(c.dice) + QStringLiteral(". Guárdelo en UTF-8 o en Windows-1252.\n"));
        EXPECT_EQ(huella(base()), antes);
    }
}

// A generated data script: ten thousand INSERTs in one batch, without GO lines, run as the server
// takes them; statements written on one line, or split by ";", count one by one.
TEST_F(PagosSqlArchivos, ABatchOfManyShortStatementsRuns) {
    // In one transaction: ten thousand commits of their own would measure the disk.
    QByteArray guion = "CREATE TABLE T (a int, b varchar(40))\nGO\nBEGIN TRANSACTION\n";
    for (int i = 1; i <= 10000; ++i)
        guion += "INSERT INTO T (a, b) VALUES (" + QByteArray::number(i) + ", 'fila número " +
                 QByteArray::number(i) + "')" + (i % 2 ? "\n" : "; ");
    guion += "\nCOMMIT TRANSACTION\nGO\nSELECT COUNT(*) AS N, SUM(a) AS S FROM T\n";
    ASSERT_GT(guion.size(), 300 * 1024);
    const Corrida r = corre({QStringLiteral("--db"), base()}, guion);
    EXPECT_EQ(r.codigo, 0) << r.out.left(300).toStdString() << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("N\tS\n10000\t50005000\n"));
}

// Every kind of file given as the database is told in the program's own words, untouched, and
// nothing is left beside it.
TEST_F(PagosSqlArchivos, EveryKindOfFileIsToldAsTheProgramTellsIt) {
    QFile texto(ruta("texto.db"));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write(QByteArray("Esto no es una base de datos.\n").repeated(20));
    texto.close();
    const QString danada = ruta("danada.db");
    ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), danada));
    QFile(danada).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(QFile::resize(danada, QFileInfo(danada).size() / 2));
    const QString nueva = ruta("nueva.db");
    ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), nueva));
    QFile(nueva).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(nueva).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO SchemaVersion (Version, Archivo, Aplicado) VALUES (99999, "
                                   "'99999_futuro.sql', '2030-01-01');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("carpeta.db")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(ruta("tubo.db")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), ruta("dispositivo.db")));
    ASSERT_TRUE(QFile::link(ruta("ciclo.db"), ruta("ciclo.db")));
    const struct {
        const char* nombre;
        const char* dice;
    } casos[] = {
        {"texto.db", "no es un archivo SQLite"},
        {"danada.db", "está dañado"},
        {"nueva.db", "versión más nueva"},
        {"carpeta.db", "no es un archivo común: es una carpeta"},
        {"tubo.db", "no es un archivo común: es una tubería"},
        {"dispositivo.db", "no es un archivo común: es un dispositivo"},
        {"ciclo.db", "un ciclo de enlaces"},
        {"falta.db", "No se encontró la base de datos"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString archivo = ruta(c.nombre);
        const QByteArray antes = huella(archivo);
        const QString delPrograma =
            db::local::RevisaBaseLocal(archivo).mensaje.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        const Corrida r = corre({QStringLiteral("--db"), archivo}, "UPDATE TA_USUARIOS SET Administrador = 0\n");
        EXPECT_EQ(r.codigo, 1);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.dice))) << r.err.toStdString();
        EXPECT_EQ(r.err.trimmed(), delPrograma);
        EXPECT_EQ(huella(archivo), antes);
        EXPECT_TRUE(sinLaterales(archivo));
    }
}

// An empty file becomes a database of ours: the program's own check then finds it whole, at its
// schema version, as the program and rentas-consulta open it.
TEST_F(PagosSqlArchivos, AnEmptyFileBecomesADatabaseOfOurs) {
    const Corrida r = corre({QStringLiteral("--db"), base()}, "SELECT COUNT(*) AS N FROM TA_CONFIGURACION\n");
    EXPECT_EQ(r.codigo, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("N\n0\n"));
    const db::local::RevisionBaseLocal revision = db::local::RevisaBaseLocal(base());
    EXPECT_EQ(revision.estado, db::local::EstadoBaseLocal::Valida) << revision.mensaje.toStdString();
    EXPECT_TRUE(sinLaterales(base()));
}

// A connection text may hold a password: the tool writes no core file and its environment block
// no longer holds the text once read.
TEST_F(PagosSqlArchivos, NoCoreFileAndTheConnectionTextLeavesTheEnvironment) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(ruta("espera")).constData(), 0600), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAGOS_SQL_CONNECTION"),
               QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;Password=Secreto-77;").arg(base()));
    p.setProcessEnvironment(env);
    // A core limit the caller raised is lowered all the same.
    p.setChildProcessModifier([] {
        const rlimit sinLimite{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &sinLimite);
    });
    p.start(kPagosSql, {ruta("espera")});
    ASSERT_TRUE(p.waitForStarted(10000));
    // It waits for the pipe's writer with the database open: the connection text was read.
    const QString proc = QStringLiteral("/proc/%1/").arg(p.processId());
    auto abierta = [&] {
        for (const QFileInfo& fd : QDir(proc + QStringLiteral("fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == QFileInfo(base()).canonicalFilePath()) return true;
        return false;
    };
    QDeadlineTimer plazo(20000);
    while (!abierta() && !plazo.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(abierta());
    QFile e(proc + QStringLiteral("environ")), l(proc + QStringLiteral("limits"));
    ASSERT_TRUE(e.open(QIODevice::ReadOnly) && l.open(QIODevice::ReadOnly));
    const QByteArray entorno = e.readAll(), limites = l.readAll();
    ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_FALSE(entorno.isEmpty());
    EXPECT_FALSE(entorno.contains("Secreto-77"));
    EXPECT_FALSE(entorno.contains("PAGOS_SQL_CONNECTION"));
    const QByteArray linea = limites.mid(limites.indexOf("Max core file size")).split('\n').value(0);
    EXPECT_EQ(linea.simplified(), QByteArray("Max core file size 0 0 bytes")) << limites.constData();
}

// A script in a named pipe is read as standard input is, batch by batch as it comes.
TEST_F(PagosSqlArchivos, AScriptInANamedPipeIsReadAsItComes) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(ruta("guion")).constData(), 0600), 0);
    QProcess p;
    p.start(kPagosSql, {QStringLiteral("--db"), base(), ruta("guion")});
    ASSERT_TRUE(p.waitForStarted(10000));
    QFile tubo(ruta("guion"));
    ASSERT_TRUE(tubo.open(QIODevice::WriteOnly));
    tubo.write("CREATE TABLE T (a int)\nGO\nINSERT INTO T VALUES (7)\nGO\nSELECT a FROM T\n");
    tubo.close();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("a\n7\n"));
}

// Another program's SQLite file keeps its bytes and journal mode; a file of a newer program is
// refused untouched; an empty file is still a new database of ours.
TEST_F(PagosSqlArchivos, AnotherProgramsFileAndANewerOneAreLeftAsTheyAre) {
    const QString ajena = ruta("ajena.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(ajena).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE X (a); INSERT INTO X VALUES (1);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray antes = huella(ajena);
    const Corrida leida = corre({QStringLiteral("--db"), ajena}, "SELECT COUNT(*) AS N FROM X");
    EXPECT_EQ(leida.codigo, 0) << leida.err.toStdString();
    EXPECT_EQ(leida.out, QStringLiteral("N\n1\n"));
    EXPECT_EQ(huella(ajena), antes);
    EXPECT_TRUE(sinLaterales(ajena));

    const QString nueva = ruta("nueva.db");
    ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), nueva));
    QFile(nueva).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(nueva).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO SchemaVersion (Version, Archivo, Aplicado) VALUES (99999, '99999_futuro.sql', '2030-01-01');", nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    const QByteArray antesNueva = huella(nueva);
    const Corrida rechazada =
        corre({QStringLiteral("--db"), nueva}, "UPDATE TA_USUARIOS SET Password = 'x'\nGO\n");
    EXPECT_EQ(rechazada.codigo, 1);
    EXPECT_TRUE(rechazada.err.contains(QStringLiteral("versión más nueva"))) << rechazada.err.toStdString();
    EXPECT_EQ(huella(nueva), antesNueva);
    EXPECT_TRUE(sinLaterales(nueva));

    const Corrida vacia = corre({QStringLiteral("--db"), base()}, "CREATE TABLE T (a int)\n");
    EXPECT_EQ(vacia.codigo, 0) << vacia.out.toStdString();
    EXPECT_EQ(enteroDe(base(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'T'"), 1);
}

// The clerk's texts: a full disk (here the file-size limit, its signal left as the shell leaves it)
// and a value with a NUL byte are said whole, in Spanish where the engine's own text was English;
// the full disk stops the script, said once with the batches it did not run; the file keeps what
// was written.
TEST_F(PagosSqlArchivos, AFullDiskIsSaidInSpanishAndTheFileKeepsWhatWasWritten) {
    QByteArray guion = "CREATE TABLE T (a varchar(8000))\nGO\nSELECT CAST('x' + CHAR(0) + 'y' AS int)\nGO\n";
    for (int i = 0; i < 150; ++i)
        guion += "INSERT INTO T VALUES (REPLICATE('x', 8000))\nGO\n";
    // A SQLite file without tables (an empty one would get the whole schema first).
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(base()).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const rlim_t tope = 512 * 1024;
    const Corrida r = corre({QStringLiteral("--db"), base()}, guion, [tope] {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limite{tope, tope};
        ::setrlimit(RLIMIT_FSIZE, &limite);
    });
    EXPECT_EQ(r.codigo, 1) << "-1: ended by a signal; " << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("\n1105\t")), 1) << r.out.left(600).toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("1105\tLote de la línea ")));
    EXPECT_TRUE(r.out.contains(QStringLiteral(": No se pudo grabar en la base de datos t.db: el disco está lleno")))
        << r.out.left(600).toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("disk"))) << r.out.left(600).toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("network"))) << r.out.left(600).toStdString();
    // The engine's English text stays in the log: the error output holds the tool's Spanish alone.
    EXPECT_FALSE(r.err.contains(QStringLiteral("SQLite"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("disk"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("the varchar value 'x y' to data type int."))) << r.out.toStdString();
    // SQLite's own text is kept for whoever looks into it.
    QFile log(platform::paths::dataFile(QStringLiteral("BXERR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray anotado = log.readAll();
    EXPECT_TRUE(anotado.contains("disk I/O error") || anotado.contains("database or disk is full"))
        << anotado.toStdString();
    // Each batch was folded into the file until the limit kept the file from growing; the batches
    // committed after that stay in the -wal beside it, read through it and folded in by the next
    // open (here, the count's).
    const int filas = enteroDe(base(), "SELECT COUNT(*) FROM T");
    EXPECT_TRUE(sinLaterales(base()));
    EXPECT_GT(filas, 0);
    EXPECT_LT(filas, 150);
    // The batch that met the full disk wrote nothing; the ones after it were not run.
    EXPECT_TRUE(r.out.contains(QStringLiteral("1105\tLote de la línea %1: ").arg(5 + 2 * filas)))
        << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("El script se detuvo porque el disco está lleno: %1 lotes siguientes "
                                              "no se ejecutaron.\n")
                                   .arg(150 - filas - 1)))
        << r.err.toStdString();
}

// An empty file on a full disk (here the file-size limit) is said in Spanish with its remedy, not
// as the engine's "database or disk is full" or "disk I/O error".
TEST_F(PagosSqlArchivos, AnEmptyFileOnAFullDiskIsSaidInSpanish) {
    for (const rlim_t tope : {rlim_t(0), rlim_t(8 * 1024), rlim_t(64 * 1024)}) {
        SCOPED_TRACE(tope);
        QFile::remove(base());
        for (const char* lateral : {"-wal", "-shm"})
            QFile::remove(base() + QLatin1String(lateral));
        {
            QFile vacia(base());
            ASSERT_TRUE(vacia.open(QIODevice::WriteOnly));
        }
        const Corrida r = corre({QStringLiteral("--db"), base()}, "SELECT 1 AS X\n", [tope] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limite{tope, tope};
            ::setrlimit(RLIMIT_FSIZE, &limite);
        });
        EXPECT_EQ(r.codigo, 1) << r.err.toStdString();
        const QString dicho = r.out + r.err;
        EXPECT_TRUE(dicho.contains(QStringLiteral("No se pudo grabar en la base de datos t.db: el disco está lleno")))
            << dicho.toStdString();
        EXPECT_TRUE(dicho.contains(QStringLiteral("libere espacio en el disco"))) << dicho.toStdString();
        EXPECT_FALSE(dicho.contains(QStringLiteral("disk"))) << dicho.toStdString();
    }
}

// An option the tool does not know is no script's name: the usage, status 2, nothing opened.
TEST_F(PagosSqlArchivos, AnUnknownOptionShowsTheUsage) {
    for (const QStringList& args : {QStringList{QStringLiteral("--bogus")},
                                    QStringList{QStringLiteral("--db"), base(), QStringLiteral("-x")},
                                    QStringList{QStringLiteral("--db")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Corrida r = corre(args, "SELECT 1\n");
        EXPECT_EQ(r.codigo, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("uso: pagos-sql"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(QFileInfo(base()).size(), 0);
}

// Without HOME (nor PAGOS_HOME, nor XDG_DATA_HOME) the data folder would be made at the root of the
// file system: the tool refuses as the program does and makes nothing, the file it was given
// included. Run as a user that is not root (nobody) when the test is root, so the refusal is the
// tool's own and never a permission of the root folder.
TEST_F(PagosSqlArchivos, WithoutHomeItRefusesAndMakesNothing) {
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    ::chmod(QFile::encodeName(carpeta.path()).constData(), 0777);
    const QString archivo = carpeta.filePath(QStringLiteral("t.db"));
    {
        QFile vacia(archivo);
        ASSERT_TRUE(vacia.open(QIODevice::WriteOnly));
    }
    ::chmod(QFile::encodeName(archivo).constData(), 0666);
    const bool raiz = ::geteuid() == 0;
    for (const QStringList& args : {QStringList{QStringLiteral("--db"), QStringLiteral("./t.db")},
                                    QStringList{QStringLiteral("--db"), QStringLiteral("demo.db")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess p;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(carpeta.path());
        if (raiz)
            p.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(120);
            });
        const Corrida r = testsupport::correHastaElFin(p, kPagosSql, args, "CREATE TABLE T (a int)\n", 30000);
        EXPECT_EQ(r.codigo, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("No se sabe dónde está la carpeta de datos: la variable HOME no "
                                                    "está definida")))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(QFileInfo(archivo).size(), 0);
        EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("t.db")});
    }
}

// TERM, INT or HUP at seeded moments of a long script: the batch running ends, no other starts,
// and the .db alone holds exactly the batches whose answer was printed.
TEST_F(PagosSqlArchivos, ASignalLetsTheBatchEndAndLeavesTheFileWholeAndAlone) {
    QByteArray guion = "CREATE TABLE T (a int)\nGO\n";
    for (int i = 1; i <= 3000; ++i)
        guion += "INSERT INTO T VALUES (" + QByteArray::number(i) + ")\nSELECT " + QByteArray::number(i) +
                 " AS K\nGO\n";
    QFile f(ruta("guion.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(guion);
    f.close();
    std::mt19937 azar(18);
    std::uniform_int_distribution<int> momento(0, 1500);
    const int senales[] = {SIGTERM, SIGINT, SIGHUP};
    for (int vez = 0; vez < 20; ++vez) {
        const int espera = momento(azar);
        const int senal = senales[vez % 3];
        SCOPED_TRACE(testing::Message() << "vez " << vez << ", senal " << senal << " a los " << espera << " ms");
        QFile::remove(base());
        {
            QFile vacio(base());
            ASSERT_TRUE(vacio.open(QIODevice::WriteOnly));
        }
        QProcess p;
        p.start(kPagosSql, {QStringLiteral("--db"), base(), ruta("guion.sql")});
        ASSERT_TRUE(p.waitForStarted(10000));
        if (!p.waitForFinished(espera)) {
            ::kill(pid_t(p.processId()), senal);
            p.waitForFinished(30000);
        }
        ASSERT_EQ(p.state(), QProcess::NotRunning);
        const QByteArray salida = p.readAllStandardOutput();
        const QStringList lineas = QString::fromUtf8(salida).split(QLatin1Char('\n'));
        const int hechos = int(lineas.count(QStringLiteral("K")));
        EXPECT_TRUE(sinLaterales(base()));
        if (p.exitStatus() == QProcess::CrashExit) {
            // Before its handler exists (a slow start on a loaded machine) the signal ends the
            // tool as it ends any program: nothing was opened nor run yet.
            EXPECT_TRUE(salida.isEmpty()) << salida.left(200).constData();
            EXPECT_EQ(QFileInfo(base()).size(), 0);
            continue;
        }
        EXPECT_TRUE(p.exitCode() == 0 || p.exitCode() == 128 + senal) << p.exitCode();
        const int filas = enteroDe(base(), "SELECT COUNT(*) FROM T");
        if (filas >= 0 || hechos > 0) {
            EXPECT_EQ(filas, hechos);
        }
        if (p.exitCode() == 0) {
            EXPECT_EQ(hechos, 3000);
        }
    }
}

} // namespace
