#pragma once
// An engine that hands every call to the one it wraps: a test engine derives from it and changes
// only what it watches (db::detail::setBackendWrapper puts it in front of the connections).
#include "db/engine/backend.h"

#include <memory>

namespace testsupport {

class MotorReenviado : public db::detail::Backend {
public:
    explicit MotorReenviado(std::unique_ptr<Backend> b) : m_b(std::move(b)) {}
    bool open(const db::ConnectionSpec& t, int s, std::vector<db::ProviderError>& e) override {
        return m_b->open(t, s, e);
    }
    void close() override { m_b->close(); }
    bool isOpen() const override { return m_b->isOpen(); }
    void execute(const QString& text, int timeout, db::detail::BatchResult& out) override {
        m_b->execute(text, timeout, out);
    }
    bool beginTrans(std::vector<db::ProviderError>& e) override { return m_b->beginTrans(e); }
    bool commitTrans(std::vector<db::ProviderError>& e) override { return m_b->commitTrans(e); }
    bool rollbackTrans(std::vector<db::ProviderError>& e) override { return m_b->rollbackTrans(e); }
    int tranCount() const override { return m_b->tranCount(); }
    QStringList primaryKey(const QString& t) override { return m_b->primaryKey(t); }
    bool writeRow(const db::detail::RowWrite& r, db::detail::BatchResult& out, QVariant* id) override {
        return m_b->writeRow(r, out, id);
    }
    Backend* wrapped() override { return m_b.get(); }

private:
    std::unique_ptr<Backend> m_b;
};

} // namespace testsupport
