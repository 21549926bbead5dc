#pragma once
// Records every statement the embedded engine runs on a connection, to tell which tables a
// routine read (or that it read nothing).
#include <QStringList>
#include <sqlite3.h>

namespace pagostest {

class TrazaSql {
public:
    explicit TrazaSql(sqlite3* base) : m_base(base) {
        sqlite3_trace_v2(m_base, SQLITE_TRACE_STMT, &TrazaSql::anota, this);
    }
    ~TrazaSql() { sqlite3_trace_v2(m_base, 0, nullptr, nullptr); }
    TrazaSql(const TrazaSql&) = delete;
    TrazaSql& operator=(const TrazaSql&) = delete;

    const QStringList& sentencias() const { return m_sentencias; }
    // Statements that name the text, ignoring case.
    int cuenta(const QString& texto) const {
        int n = 0;
        for (const QString& s : m_sentencias)
            if (s.contains(texto, Qt::CaseInsensitive)) ++n;
        return n;
    }
    // Position of the first statement that names the text, -1 when none.
    int primera(const QString& texto) const {
        for (int i = 0; i < m_sentencias.size(); ++i)
            if (m_sentencias[i].contains(texto, Qt::CaseInsensitive)) return i;
        return -1;
    }
    void limpia() { m_sentencias.clear(); }

private:
    static int anota(unsigned, void* contexto, void*, void* sql) {
        const QString texto = QString::fromUtf8(static_cast<const char*>(sql));
        // Lines of triggers come as comments; only the statements count.
        if (!texto.startsWith(QLatin1String("--"))) static_cast<TrazaSql*>(contexto)->m_sentencias << texto;
        return 0;
    }
    sqlite3* m_base;
    QStringList m_sentencias;
};

} // namespace pagostest
