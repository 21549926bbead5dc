// A file whose text indexes were built in the earlier order (every letter that is not ASCII after
// z) is brought to the Spanish order when opened: every row is found again by its key.
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The order text had before: code points, case folded, trailing blanks ignored.
int ordenAnterior(void*, int n1, const void* p1, int n2, const void* p2) {
    // SQLite passes lengths in bytes and does not end these texts with a NUL, so the length must
    // be given.
    QString a = QString::fromUtf8(static_cast<const char*>(p1), n1);
    QString b = QString::fromUtf8(static_cast<const char*>(p2), n2);
    while (a.endsWith(u' '))
        a.chop(1);
    while (b.endsWith(u' '))
        b.chop(1);
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

TEST(OrdenEspanol, AFileIndexedInTheEarlierOrderFindsEveryRowByItsKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("anterior.db"));
    const QStringList bases = {QStringLiteral("Ñandú"), QStringLiteral("Nuza"), QStringLiteral("Nuñez"),
                               QStringLiteral("Oro"), QStringLiteral("Álvarez"), QStringLiteral("Alvarez"),
                               QStringLiteral("Ébano"), QStringLiteral("Zapata"), QStringLiteral("Muñoz"),
                               QStringLiteral("Peña")};
    QStringList names;
    // Ten bases with the suffixes 000 to 029 make 300 different names, as the primary key needs; i
    // = 25 gives "Alvarez 002".
    for (int i = 0; i < 300; ++i) // several pages of keys
        names << QStringLiteral("%1 %2").arg(bases[i % bases.size()]).arg(i / bases.size(), 3, 10, QChar(u'0'));
    QString error;
    {
        db::Connection anterior;
        anterior.setCreateIfMissing(true);
        anterior.Open(db::sqliteConnectionText(path));
        // Stops at version 142, so that the later apply still has upgrade steps to run.
        ASSERT_TRUE(db::schema::apply(anterior.sqliteHandle(), &error, 142)) << error.toStdString();
        sqlite3* raw = anterior.sqliteHandle();
        // The file stores only the collation's name; the function belongs to the connection.
        // Replacing it before the table is made sorts the keys in the earlier order, which the
        // next connection's TSQL no longer matches.
        ASSERT_EQ(sqlite3_create_collation(raw, "TSQL", SQLITE_UTF8, nullptr, ordenAnterior), SQLITE_OK);
        // Two indexes depend on the collation: the one behind the primary key and a named one with
        // Nombre in second place.
        QString sql = QStringLiteral("CREATE TABLE Proveedores (Nombre varchar(40) COLLATE TSQL NOT NULL PRIMARY KEY, "
                                     "Id int);"
                                     "CREATE INDEX Proveedores_Id ON Proveedores (Id, Nombre COLLATE TSQL);");
        // 7 and 300 share no factor, so every name is inserted once, in scattered order: 0, 7, 14,
        // and at i = 43 name 1.
        for (int i = 0; i < names.size(); ++i)
            sql += QStringLiteral("INSERT INTO Proveedores VALUES ('%1', %2);").arg(names[(i * 7) % names.size()]).arg(i);
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
        anterior.Close();
    }
    db::Connection cnn;
    cnn.Open(db::sqliteConnectionText(path));
    ASSERT_TRUE(db::schema::apply(cnn, &error)) << error.toStdString();
    EXPECT_EQ(db::schema::currentVersion(cnn.sqliteHandle()), db::schema::latestVersion());
    // This check also reports index entries out of order or missing.
    EXPECT_EQ(cnn.Execute(QStringLiteral("PRAGMA integrity_check")).Fields(0).toString().toStdString(), "ok");
    for (const QString& name : names)
        EXPECT_EQ(cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM Proveedores WHERE Nombre = N'%1'").arg(name))
                      .Fields(0)
                      .toInt(),
                  1)
            << name.toStdString();
    // The suffix 000 picks one name of each base.
    db::Recordset rs = cnn.Execute(QStringLiteral("SELECT Nombre FROM Proveedores WHERE Nombre LIKE '% 000' ORDER BY Nombre"));
    QStringList order;
    for (; !rs.Eof(); rs.MoveNext())
        order << rs.Fields(0).toString().section(u' ', 0, 0);
    // Ñ is a letter between N and O, and an accent only breaks ties: Alvarez, Álvarez. The earlier
    // order put Nuza before Nuñez and Ñandú after Zapata.
    EXPECT_EQ(order.join(u',').toStdString(), "Alvarez,Álvarez,Ébano,Muñoz,Nuñez,Nuza,Ñandú,Oro,Peña,Zapata");
}
