// The numbering lock on SQL Server, on a scripted driver that records what reaches the server:
// the application lock follows BEGIN TRANSACTION at once, and a lock not granted refuses.
#include "payment/saving/grabacion.h"

#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/odbc_api.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Stands in for the ODBC driver: it accepts connections and direct statements, logs statements and
// isolation levels in order, and returns one row with one integer for the lock statement and no
// columns for others. Prepared statements fail with SQL_ERROR.
class ServidorGrabado final : public db::OdbcApi {
public:
    QStringList ejecutados;
    int resultadoBloqueo = 0;

    // Each handle is a distinct non-null number that points at nothing, so it must not be
    // dereferenced.
    SQLRETURN allocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE* out) override {
        *out = reinterpret_cast<SQLHANDLE>(++m_handles);
        return SQL_SUCCESS;
    }
    SQLRETURN freeHandle(SQLSMALLINT, SQLHANDLE) override { return SQL_SUCCESS; }
    SQLRETURN setEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) override { return SQL_SUCCESS; }
    SQLRETURN setConnectAttr(SQLHDBC, SQLINTEGER atributo, SQLPOINTER valor, SQLINTEGER) override {
        // The isolation level among the statements, where the driver would send it.
        if (atributo == SQL_ATTR_TXN_ISOLATION)
            ejecutados << QStringLiteral("nivel %1").arg(qulonglong(reinterpret_cast<SQLULEN>(valor)));
        return SQL_SUCCESS;
    }
    SQLRETURN setStmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) override { return SQL_SUCCESS; }
    SQLRETURN driverConnect(SQLHDBC, SQLWCHAR*, SQLSMALLINT) override { return SQL_SUCCESS; }
    SQLRETURN disconnect(SQLHDBC) override { return SQL_SUCCESS; }
    SQLRETURN execDirect(SQLHSTMT, SQLWCHAR* text, SQLINTEGER length) override {
        ejecutados << QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
        // Decides what the following numResultCols and fetch calls answer, so it is worked out
        // again for every statement; m_fila goes back to before the first row.
        m_conFila = ejecutados.back().contains(QLatin1String("sp_getapplock"));
        m_fila = -1;
        return SQL_SUCCESS;
    }
    SQLRETURN prepare(SQLHSTMT, SQLWCHAR*, SQLINTEGER) override { return SQL_ERROR; }
    SQLRETURN execute(SQLHSTMT) override { return SQL_ERROR; }
    SQLRETURN bindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                            SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) override {
        return SQL_ERROR;
    }
    SQLRETURN numResultCols(SQLHSTMT, SQLSMALLINT* count) override {
        *count = m_conFila ? 1 : 0;
        return SQL_SUCCESS;
    }
    SQLRETURN describeCol(SQLHSTMT, SQLUSMALLINT, SQLWCHAR* name, SQLSMALLINT, SQLSMALLINT* nameLength,
                          SQLSMALLINT* dataType, SQLULEN* size, SQLSMALLINT* digits,
                          SQLSMALLINT* nullable) override {
        name[0] = u'r';
        *nameLength = 1;
        *dataType = SQL_INTEGER;
        *size = 10;
        *digits = 0;
        *nullable = SQL_NULLABLE;
        return SQL_SUCCESS;
    }
    SQLRETURN colAttribute(SQLHSTMT, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*,
                           SQLLEN*) override {
        return SQL_ERROR;
    }
    // The first fetch after the lock statement moves m_fila from -1 to 0 and gives the row; the
    // second makes it 1 and ends the set. Without a row the && stops first and m_fila stays put.
    SQLRETURN fetch(SQLHSTMT) override { return m_conFila && ++m_fila == 0 ? SQL_SUCCESS : SQL_NO_DATA; }
    // Writes an SQLINTEGER whatever type is asked for, which fits the single SQL_INTEGER column
    // that describeCol reports.
    SQLRETURN getData(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER value, SQLLEN, SQLLEN* ind) override {
        *static_cast<SQLINTEGER*>(value) = resultadoBloqueo;
        *ind = sizeof(SQLINTEGER);
        return SQL_SUCCESS;
    }
    SQLRETURN rowCount(SQLHSTMT, SQLLEN* count) override {
        *count = -1;
        return SQL_SUCCESS;
    }
    SQLRETURN moreResults(SQLHSTMT) override { return SQL_NO_DATA; }
    SQLRETURN getDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
                         SQLSMALLINT*) override {
        return SQL_NO_DATA;
    }
    SQLRETURN endTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) override { return SQL_SUCCESS; }
    SQLRETURN closeCursor(SQLHSTMT) override { return SQL_SUCCESS; }

private:
    uintptr_t m_handles = 0x1000;
    bool m_conFila = false;
    long m_fila = -1;
};

TEST(BloqueoNumeracion, OnSqlServerTheLockFollowsBeginAndARefusalIsTold) {
    auto api = std::make_shared<ServidorGrabado>();
    db::setOdbcApi(api);
    gDB().gServidor = QStringLiteral("srv");
    // One opening per return code of sp_getapplock: 0 is granted, 1 granted after a wait, -1 timed
    // out and -3 deadlock victim.
    for (int resultado : {0, 1, -1, -3}) {
        SCOPED_TRACE(resultado);
        // Cleared before Open, so the count of two below also shows that opening the connection
        // adds nothing to the log.
        api->ejecutados.clear();
        api->resultadoBloqueo = resultado;
        db::Connection cnn;
        cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =d;UId=u;Pwd=p;Connect Timeout=5;"));
        long numero = 0;
        QString descripcion, sql;
        const auto r = pago::AbreTransaccionNumerada(cnn, numero, descripcion, sql);
        // Holds for refusals as well: after a lock not granted, no further statement, such as a
        // rollback, goes out through execDirect. It also guards the indexes below.
        ASSERT_EQ(api->ejecutados.size(), 2);
        EXPECT_EQ(api->ejecutados[0], QStringLiteral("BEGIN TRANSACTION"));
        EXPECT_TRUE(api->ejecutados[1].contains(QLatin1String("sp_getapplock")));
        EXPECT_TRUE(api->ejecutados[1].contains(QLatin1String("@LockOwner = 'Transaction'")));
        EXPECT_TRUE(api->ejecutados[1].contains(QLatin1String("@LockMode = 'Exclusive'")));
        if (resultado >= 0) {
            EXPECT_EQ(r, pago::AperturaTransaccion::Abierta);
        } else {
            EXPECT_EQ(r, pago::AperturaTransaccion::FallaBloqueo);
            // Both -1 and -3 come out as the same 1222 with the other-terminal message, so the
            // caller need not tell them apart.
            EXPECT_EQ(numero, 1222);
            EXPECT_EQ(descripcion, pago::MensajeOtraTerminal());
        }
        cnn.Close();
    }
    // The driver and the server name are global, so both are put back for the tests that run
    // after.
    db::setOdbcApi(nullptr);
    gDB().gServidor.clear();
}

// The main connection reads uncommitted (lists do not wait behind another station's open save),
// again after it is opened anew; the save reads committed from before BEGIN TRANSACTION to after its
// end, and gives the level back.
TEST(BloqueoNumeracion, OnSqlServerListsReadUncommittedAndTheSaveReadsCommitted) {
    auto api = std::make_shared<ServidorGrabado>();
    db::setOdbcApi(api);
    gDB().gServidor = QStringLiteral("srv");
    const QString texto = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =d;UId=u;Pwd=p;Connect Timeout=5;");
    const QString sinLeer = QStringLiteral("nivel %1").arg(SQL_TXN_READ_UNCOMMITTED);
    const QString confirmado = QStringLiteral("nivel %1").arg(SQL_TXN_READ_COMMITTED);
    db::Connection cnn;
    cnn.Open(texto);
    cnn.setIsolationLevel(db::adXactReadUncommitted);
    // One entry only: the first Open sent no level, as none had been set, and the setter sent this
    // one at once.
    EXPECT_EQ(api->ejecutados, QStringList{sinLeer});
    cnn.Close();
    api->ejecutados.clear();
    cnn.Open(texto);
    // The setter is not called again here; the connection kept the level through Close and sent it
    // during Open.
    EXPECT_EQ(api->ejecutados, QStringList{sinLeer});

    api->ejecutados.clear();
    {
        // Lives in its own block because its end is what gives the level back; the block must
        // close after COMMIT TRANSACTION for the order checked below.
        const pago::LecturaConfirmada confirmada(cnn);
        long numero = 0;
        QString descripcion, sql;
        ASSERT_EQ(pago::AbreTransaccionNumerada(cnn, numero, descripcion, sql), pago::AperturaTransaccion::Abierta);
        cnn.Execute(QStringLiteral("SELECT SALDO FROM V_MV_CPTE"));
        cnn.Execute(QStringLiteral("COMMIT TRANSACTION"));
    }
    // Six entries: committed level, BEGIN TRANSACTION, lock, SELECT, COMMIT TRANSACTION,
    // uncommitted level. The first and last sit outside the transaction.
    ASSERT_EQ(api->ejecutados.size(), 6) << api->ejecutados.join(u'\n').toStdString();
    EXPECT_EQ(api->ejecutados[0], confirmado);
    EXPECT_EQ(api->ejecutados[1], QStringLiteral("BEGIN TRANSACTION"));
    EXPECT_TRUE(api->ejecutados[2].contains(QLatin1String("sp_getapplock")));
    EXPECT_EQ(api->ejecutados[5], sinLeer);
    EXPECT_EQ(cnn.IsolationLevel(), db::adXactReadUncommitted);
    cnn.Close();
    db::setOdbcApi(nullptr);
    gDB().gServidor.clear();
}

} // namespace
