#pragma once
// Shared pieces of the connection and recordset layer: ADO's type codes, the provider error and
// the rows of one result set as every backend hands them over.
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

// ADO's DataTypeEnum codes, as callers compare them.
namespace adtype {
constexpr int Empty = 0, SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Date = 7, BSTR = 8,
              Boolean = 11, Variant = 12, Decimal = 14, TinyInt = 16, UnsignedTinyInt = 17, BigInt = 20,
              GUID = 72, Binary = 128, Char = 129, WChar = 130, Numeric = 131, DBDate = 133, DBTime = 134,
              DBTimeStamp = 135, VarChar = 200, LongVarChar = 201, VarWChar = 202, LongVarWChar = 203,
              VarBinary = 204, LongVarBinary = 205;
}

// ADO's error numbers (HRESULTs as signed longs) that callers test.
namespace adoerr {
constexpr long Unspecified = -2147467259;        // 80004005
constexpr long IntegrityViolation = -2147217873; // 80040E2F
constexpr long ObjectNotFound = -2147217865;     // 80040E37
constexpr long SyntaxOrAccess = -2147217900;     // 80040E14
constexpr long Timeout = -2147217871;            // 80040E31
constexpr long ConnectionClosed = 3704;          // operation not allowed when the object is closed
constexpr long ConnectionUnusable = 3709;
constexpr long AlreadyOpen = 3705;
constexpr long EditInProgress = 3219;
constexpr long NoCurrentRecord = 3021; // EOF or BOF
} // namespace adoerr

// SQL Server native numbers the program tests.
namespace native {
constexpr long NetworkError = 11, InvalidObject = 208, InvalidColumn = 207, Syntax = 102, ForeignKey = 547,
               DuplicateKey = 2627, NotNull = 515, Truncation = 8152, ProcedureNotFound = 2812,
               CommitWithoutBegin = 3902, RollbackWithoutBegin = 3903, ArchivoDanado = 824;
}

// One entry of the connection's error collection (ADO Error object).
struct ProviderError {
    long number = 0;      // ADO number
    long nativeError = 0; // SQL Server's own number
    QString sqlState;
    QString description;
    QString source;
    // The connection is gone (ODBC 08xxx, a vanished SQLite file).
    bool connectionLost = false;
};

// Column description of a result set.
struct ColumnInfo {
    QString name;
    int type = adtype::VarWChar;
    long definedSize = 0;
    int precision = 0;
    int numericScale = 0;
    QString baseTable;
    QString baseColumn;
    // No declared type: the type and size come from the values of every row (known once all
    // rows are read).
    bool inferred = false;
};

// Rows of one result set, fetched (client cursor).
struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<QVariant> cells; // row after row, columns.size() per row
    size_t rowCount() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
    QVariant* row(size_t r) { return cells.data() + r * columns.size(); }
    const QVariant* row(size_t r) const { return cells.data() + r * columns.size(); }
};

} // namespace db
