/*
 * Declares an abstract table of ODBC entry points, one virtual method per call, with the arguments
 * this layer needs. systemOdbcApi gives the table that goes straight to the driver manager,
 * setOdbcApi puts another in its place, and currentOdbcApi hands out whichever holds at that
 * moment. A user keeps the shared pointer it received and makes the calls of one connection
 * through it, so a swap reaches only those who ask afterwards. Handles obtained from one table
 * have to go back to that same table.
 */
#pragma once
// The ODBC calls the engine layer makes, behind one table so that tests can put a scripted
// driver in place of unixODBC (a batch with several results and errors is then reproducible).
#include <memory>
#include <sql.h>
#include <sqlext.h>

namespace db {

class OdbcApi {
public:
    virtual ~OdbcApi() = default;
    virtual SQLRETURN allocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) = 0;
    virtual SQLRETURN freeHandle(SQLSMALLINT type, SQLHANDLE handle) = 0;
    virtual SQLRETURN setEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length) = 0;
    virtual SQLRETURN setConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length) = 0;
    virtual SQLRETURN setStmtAttr(SQLHSTMT stmt, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length) = 0;
    // Shorter than SQLDriverConnect: there is no window, completed text or prompt choice, so an
    // implementation settles those itself. The length counts characters, not bytes.
    virtual SQLRETURN driverConnect(SQLHDBC dbc, SQLWCHAR* text, SQLSMALLINT length) = 0;
    virtual SQLRETURN disconnect(SQLHDBC dbc) = 0;
    virtual SQLRETURN execDirect(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length) = 0;
    virtual SQLRETURN prepare(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length) = 0;
    virtual SQLRETURN execute(SQLHSTMT stmt) = 0;
    virtual SQLRETURN bindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                                    SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT digits,
                                    SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator) = 0;
    virtual SQLRETURN numResultCols(SQLHSTMT stmt, SQLSMALLINT* count) = 0;
    virtual SQLRETURN describeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLWCHAR* name,
                                  SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                  SQLULEN* columnSize, SQLSMALLINT* digits, SQLSMALLINT* nullable) = 0;
    // Both text lengths are in bytes, as in SQLColAttributeW, whereas describeCol counts its name
    // buffer in characters.
    virtual SQLRETURN colAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                                   SQLSMALLINT bufferLength, SQLSMALLINT* length, SQLLEN* numeric) = 0;
    virtual SQLRETURN fetch(SQLHSTMT stmt) = 0;
    virtual SQLRETURN getData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER value,
                              SQLLEN bufferLength, SQLLEN* indicator) = 0;
    virtual SQLRETURN rowCount(SQLHSTMT stmt, SQLLEN* count) = 0;
    virtual SQLRETURN moreResults(SQLHSTMT stmt) = 0;
    virtual SQLRETURN getDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR* state,
                                 SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* length) = 0;
    virtual SQLRETURN endTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion) = 0;
    virtual SQLRETURN closeCursor(SQLHSTMT stmt) = 0;
};

// unixODBC itself.
std::shared_ptr<OdbcApi> systemOdbcApi();
// What new connections use; null restores unixODBC. Tests put a scripted driver here.
void setOdbcApi(std::shared_ptr<OdbcApi> api);
// Not null even when no table was set, because it then falls back on systemOdbcApi.
std::shared_ptr<OdbcApi> currentOdbcApi();

} // namespace db
