#pragma once
// A connection of the engine layer that records what reaches it instead of talking to a server:
// the Oracle road cannot meet a real Oracle server here.
#include "db/dbdll.h"
#include "db/engine/impl.h"

#include <QStringList>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class RecordingBackend : public db::detail::Backend {
public:
    QStringList* log = nullptr;
    // Rows each executed statement reports; a non-empty error fails that statement.
    std::function<long(const QString&)> filas = [](const QString&) { return 0L; };
    std::function<QString(const QString&)> falla = [](const QString&) { return QString(); };
    int depth = 0;

    bool open(const db::ConnectionSpec&, int, std::vector<db::ProviderError>&) override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    void execute(const QString& text, int, db::detail::BatchResult& out) override {
        log->append(text);
        const QString error = falla(text);
        if (!error.isEmpty()) {
            db::ProviderError e;
            e.number = db::adoerr::Unspecified;
            e.nativeError = 942;
            e.description = error;
            out.errors.push_back(e);
            return;
        }
        out.rowsAffected = filas(text);
    }
    bool beginTrans(std::vector<db::ProviderError>&) override {
        log->append(QStringLiteral("<begin>"));
        ++depth;
        return true;
    }
    bool commitTrans(std::vector<db::ProviderError>&) override {
        log->append(QStringLiteral("<commit>"));
        --depth;
        return true;
    }
    bool rollbackTrans(std::vector<db::ProviderError>&) override {
        log->append(QStringLiteral("<rollback>"));
        --depth;
        return true;
    }
    int tranCount() const override { return depth; }
    QStringList primaryKey(const QString&) override { return {}; }
    bool writeRow(const db::detail::RowWrite&, db::detail::BatchResult&, QVariant*) override { return false; }
};

// Puts a recording Oracle connection in the program-wide database object.
inline RecordingBackend* conexionOracleGrabadora(QStringList& log) {
    DB_Dll& db = gDB();
    db.gCnn = db::Connection();
    auto impl = db.gCnn.impl();
    auto backend = std::make_unique<RecordingBackend>();
    backend->log = &log;
    RecordingBackend* r = backend.get();
    impl->backend = std::move(backend);
    impl->engine = db::Connection::Engine::Oracle;
    impl->connectionString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;");
    db.gConnString = impl->connectionString;
    return r;
}
