// Statements run with their values beside them ("?" markers): SQL Server is sent the text the
// routines composed by hand, byte for byte; the embedded engine binds the values to a statement
// prepared once and must leave the same rows and read the same results as the composed text.
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/engine/parametros.h"
#include "db/tsql/tsql.h"

#include "platform/errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::Currency;

namespace {

const QDateTime kMediodia(QDate(2024, 3, 15), QTime(10, 11, 12));
const QDateTime kMedianoche(QDate(2024, 3, 15), QTime(0, 0));

// Each kind of value with the text the routines compose for it today.
struct Caso {
    const char* nombre;
    db::Valor valor;
    QString hoy;
};
std::vector<Caso> casos() {
    return {
        {"text with apostrophes", db::Valor(QStringLiteral("O'Brien's 'x'")), db::sqlLiteral(QStringLiteral("O'Brien's 'x'"))},
        {"text with a marker and accents", db::Valor(QStringLiteral("¿qué? ñandú")), db::sqlLiteral(QStringLiteral("¿qué? ñandú"))},
        {"empty text", db::Valor(QString()), db::sqlLiteral(QString())},
        {"NULL", db::Valor(), QStringLiteral("NULL")},
        {"small int", db::Valor(7), QString::number(7)},
        {"int", db::Valor(123456), QString::number(123456)},
        {"negative int", db::Valor(-4321), QString::number(-4321)},
        {"bigint", db::Valor(9007199254740993LL), QString::number(9007199254740993LL)},
        {"whole amount", db::Valor(Currency::fromInt(1500)), Currency::fromInt(1500).toSqlString()},
        {"amount", db::Valor(Currency::fromRaw(1234567)), Currency::fromRaw(1234567).toSqlString()},
        {"negative amount", db::Valor(Currency::fromRaw(-50)), Currency::fromRaw(-50).toSqlString()},
        {"double", db::Valor(0.1), QStringLiteral("0.1")},
        {"whole double", db::Valor(2500.0), QStringLiteral("2500")},
        {"date and time", db::Valor(kMediodia), db::sqlDateLiteral(kMediodia)},
        {"date", db::Valor(kMedianoche.date()), db::sqlDateLiteral(kMedianoche)},
        {"true", db::Valor(true), QStringLiteral("1")},
        {"false", db::Valor(false), QStringLiteral("0")},
    };
}

TEST(Parametros, EachValueIsWrittenAsTheRoutinesComposeIt) {
    for (const Caso& c : casos()) {
        EXPECT_EQ(db::componeSentencia(QStringLiteral("SELECT a FROM t WHERE b = ? AND c = 'x?' AND [d?] = 1 -- ?\n"),
                                       {c.valor}),
                  QStringLiteral("SELECT a FROM t WHERE b = ") + c.hoy + QStringLiteral(" AND c = 'x?' AND [d?] = 1 -- ?\n"))
            << c.nombre;
    }
    // a field's value keeps its kind
    EXPECT_EQ(db::Valor::deVariant(QVariant::fromValue(Currency::fromRaw(5))).literal(), QStringLiteral("0.0005"));
    EXPECT_EQ(db::Valor::deVariant(QVariant(QStringLiteral("a'b"))).literal(), QStringLiteral("'a''b'"));
    EXPECT_EQ(db::Valor::deVariant(QVariant(QMetaType::fromType<QString>())).literal(), QStringLiteral("NULL"));
    EXPECT_EQ(db::Valor::deVariant(QVariant(qlonglong(12345678901LL))).literal(), QStringLiteral("12345678901"));
    // markers and values must be as many; a type the layer does not take is refused
    EXPECT_THROW(db::componeSentencia(QStringLiteral("SELECT ? , ?"), {1}), platform::VbError);
    EXPECT_THROW(db::componeSentencia(QStringLiteral("SELECT ?"), {db::Valor::deVariant(QVariant(QByteArray("x")))}),
                 platform::VbError);
}

} // namespace

class ParametrosSqlite : public ::testing::Test {
protected:
    void SetUp() override {
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(dir.filePath(QStringLiteral("t.db"))));
        for (const char* t : {"A", "B"})
            cnn.Execute(QStringLiteral("CREATE TABLE %1 (id int, t varchar(40), n bigint, m money, d decimal(18,4), "
                                       "r float, f datetime, b bit)")
                            .arg(QLatin1String(t)));
    }

    // Every row of a table as text, in id order.
    QStringList filas(const QString& tabla) {
        QStringList out;
        db::Recordset rs = cnn.Execute(QStringLiteral("SELECT t, n, m, d, r, f, b FROM ") + tabla + QStringLiteral(" ORDER BY id"));
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fila;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.Fields(c).Value();
                fila << (v.isNull() ? QStringLiteral("<null>") : QString::fromLatin1(v.metaType().name()) + u':' + rs.Fields(c).toString());
            }
            out << fila.join(u'|');
        }
        return out;
    }

    QTemporaryDir dir;
    db::Connection cnn;
};

// The same rows written and the same rows found, value kind by value kind, with the composed text
// beside the bound one.
TEST_F(ParametrosSqlite, BoundValuesWriteAndFindWhatTheComposedTextDoes) {
    int id = 0, refusals = 0;
    for (const Caso& c : casos()) {
        for (const char* columna : {"t", "n", "m", "d", "r", "f", "b"}) {
            if (c.valor.tipo() == db::Valor::Tipo::Texto && QLatin1String(columna) != QLatin1String("t")) continue;
            if (c.valor.tipo() == db::Valor::Tipo::Fecha && QLatin1String(columna) != QLatin1String("f") &&
                QLatin1String(columna) != QLatin1String("t"))
                continue;
            ++id;
            const QString insert = QStringLiteral("INSERT INTO %1 (id, %2) VALUES (?, ?)");
            // a value the column refuses is refused alike
            const bool a = cnn.tryExecute(insert.arg(QStringLiteral("A"), QLatin1String(columna)), {id, c.valor}, nullptr);
            const long na = a ? 0 : cnn.errors().Item(0).nativeError;
            const bool b = cnn.tryExecute(db::componeSentencia(insert.arg(QStringLiteral("B"), QLatin1String(columna)), {id, c.valor}));
            const long nb = b ? 0 : cnn.errors().Item(0).nativeError;
            EXPECT_EQ(a, b) << c.nombre << " in " << columna;
            EXPECT_EQ(na, nb) << c.nombre << " in " << columna;
            refusals += a ? 0 : 1;
            const QString select = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND id = ?");
            EXPECT_EQ(cnn.Execute(select.arg(QStringLiteral("A"), QLatin1String(columna)), {c.valor, id}).Fields(0).toInt(),
                      cnn.Execute(db::componeSentencia(select.arg(QStringLiteral("B"), QLatin1String(columna)), {c.valor, id}))
                          .Fields(0)
                          .toInt())
                << c.nombre << " in " << columna;
        }
    }
    EXPECT_EQ(filas(QStringLiteral("A")), filas(QStringLiteral("B")));
    EXPECT_GT(id, 40);
    EXPECT_GT(refusals, 0); // the bigint in an amount and a bit, at least
}

// Once a text's plan is learnt, new values run without any translation; a value never changes
// the statement it is given to.
TEST_F(ParametrosSqlite, NewValuesRunWithoutTranslatingAndCannotChangeTheStatement) {
    const QString insert = QStringLiteral("INSERT INTO A (id, t, m, f) VALUES (?, ?, ?, ?)");
    const QString select = QStringLiteral("SELECT t, m * 2 AS doble FROM A WHERE t = ? AND id >= ? AND f = ?");
    cnn.Execute(insert, {100, QStringLiteral("primero"), Currency::fromRaw(15000), kMediodia});
    cnn.Execute(select, {QStringLiteral("primero"), 100, kMediodia});
    const auto antes = db::tsql::translationCounts();
    for (int i = 1; i <= 20; ++i) {
        const QString t = QStringLiteral("fila %1").arg(i);
        const Currency m = Currency::fromRaw(12345 * i + 1);
        const QDateTime f = kMediodia.addSecs(3600 * 24 * i + 7 * i);
        cnn.Execute(insert, {100 + i, t, m, f});
        db::Recordset rs = cnn.Execute(select, {t, 100 + i, f});
        ASSERT_FALSE(rs.Eof()) << i;
        EXPECT_EQ(rs.Fields(0).toString(), t);
        EXPECT_EQ(rs.Fields(1).toCurrency(), m * 2);
    }
    const auto despues = db::tsql::translationCounts();
    EXPECT_EQ(despues.byText + despues.byShape + despues.translated, antes.byText + antes.byShape + antes.translated);

    // what would end the text and add a condition is only a text compared
    EXPECT_TRUE(cnn.Execute(select, {QStringLiteral("x' OR '1'='1"), 0, kMediodia}).Eof());
    cnn.Execute(insert, {200, QStringLiteral("x'); DELETE FROM A; --"), Currency(), kMediodia});
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM A")).Fields(0).toInt(), 22);
}

// A read handed row by row and then asked to go back runs its statement again with its values;
// a text the translation reads (a date written as text) and a batch still run, composed.
TEST_F(ParametrosSqlite, GoingBackAndComposedRunsKeepTheirValues) {
    for (int i = 1; i <= 5; ++i)
        cnn.Execute(QStringLiteral("INSERT INTO A (id, t, f) VALUES (?, ?, ?)"), {i, QStringLiteral("v%1").arg(i % 2), kMedianoche});
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT id FROM A WHERE t = ? ORDER BY id"), {QStringLiteral("v1")});
    rs.MoveNext();
    rs.MoveNext();
    cnn.Execute(QStringLiteral("SELECT id FROM A WHERE t = ? ORDER BY id"), {QStringLiteral("v0")}); // the same plan
    rs.MoveFirst();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.Fields(0).toInt(), 1);

    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM A WHERE f = ?"), {QStringLiteral("15/03/2024")}).Fields(0).toInt(), 5);
    long n = 0;
    cnn.Execute(QStringLiteral("UPDATE A SET t = ? WHERE id = ?; UPDATE A SET t = ? WHERE id = ?"),
                {QStringLiteral("a"), 1, QStringLiteral("b"), 2}, &n);
    EXPECT_EQ(n, 2);
    EXPECT_THROW(cnn.Execute(QStringLiteral("SELECT id FROM A WHERE t = ? AND id = ?"), {QStringLiteral("a")}),
                 platform::VbError);
    // an error of a bound run lands in the collection as a composed one does
    EXPECT_FALSE(cnn.tryExecute(QStringLiteral("INSERT INTO NoHay (a) VALUES (?)"), {1}, nullptr));
    EXPECT_EQ(cnn.errors().Item(0).nativeError, 208);
}

// A lookup read at once finds what the streamed read finds, its rows kept while others run on
// the connection (the same statement among them, streamed), and its errors raise as Execute's do.
TEST_F(ParametrosSqlite, ALookupReadAtOnceFindsWhatTheStreamedReadFinds) {
    for (int i = 1; i <= 6; ++i)
        cnn.Execute(QStringLiteral("INSERT INTO A (id, t, m) VALUES (?, ?, ?)"),
                    {i, QStringLiteral("v%1").arg(i % 2), Currency::fromInt(i)});
    const QString select = QStringLiteral("SELECT id, m FROM A WHERE t = ? ORDER BY id");
    const auto lee = [](db::Recordset rs) {
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.Fields(0).toString() + u'=' + rs.Fields(1).toCurrency().toString(0);
        return out;
    };
    db::Recordset entero = cnn.ExecuteRead(select, {QStringLiteral("v1")});
    db::Recordset otro = cnn.Execute(select, {QStringLiteral("v0")}); // the same shape, streamed
    cnn.Execute(QStringLiteral("DELETE FROM A WHERE id = ?"), {5});
    EXPECT_EQ(entero.RecordCount(), 3);
    EXPECT_EQ(lee(entero), (QStringList{QStringLiteral("1=1"), QStringLiteral("3=3"), QStringLiteral("5=5")}));
    EXPECT_EQ(lee(otro), lee(cnn.ExecuteRead(select, {QStringLiteral("v0")})));
    EXPECT_TRUE(cnn.ExecuteRead(select, {QStringLiteral("nada")}).Eof());
    EXPECT_THROW(cnn.ExecuteRead(QStringLiteral("SELECT a FROM NoHay WHERE a = ?"), {1}), platform::VbError);
    EXPECT_EQ(cnn.errors().Item(0).nativeError, 208);
}

// IF NOT EXISTS (...) INSERT ... with values: its condition and its statement bound, learnt once.
TEST_F(ParametrosSqlite, AConditionalInsertRunsByItsPlan) {
    const QString si = QStringLiteral("if not exists(select id from A where t = ? and id = ?) INSERT INTO A (id, t) VALUES (?, ?)");
    long n = 0;
    cnn.Execute(si, {QStringLiteral("uno"), 500, 500, QStringLiteral("uno")}, &n);
    EXPECT_EQ(n, 1);
    const auto antes = db::tsql::translationCounts();
    for (int i = 0; i < 2; ++i) { // the second time each row is there: nothing is written
        for (int k = 501; k <= 505; ++k) {
            n = 0;
            cnn.Execute(si, {QStringLiteral("fila %1").arg(k), k, k, QStringLiteral("fila %1").arg(k)}, &n);
            EXPECT_EQ(n, i == 0 ? 1 : 0) << k;
        }
    }
    const auto despues = db::tsql::translationCounts();
    EXPECT_EQ(despues.byText + despues.byShape + despues.translated, antes.byText + antes.byShape + antes.translated);
    EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM A WHERE id >= 500")).Fields(0).toInt(), 6);
}
