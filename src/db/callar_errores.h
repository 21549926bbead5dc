#pragma once
// While above 0, a recordset of the program-wide database object that fails to open asks nothing:
// the error stays in the connection's list for the caller, who tells the user once in its own
// words. A lost connection is still recovered as ever.
namespace db {
int& callarErroresRecordset();

struct CallarErroresRecordset {
    CallarErroresRecordset() { ++callarErroresRecordset(); }
    ~CallarErroresRecordset() { --callarErroresRecordset(); }
    CallarErroresRecordset(const CallarErroresRecordset&) = delete;
    CallarErroresRecordset& operator=(const CallarErroresRecordset&) = delete;
};
} // namespace db
