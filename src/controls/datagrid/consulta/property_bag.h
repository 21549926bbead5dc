#pragma once
// The container's store of design-time values: a key absent gives the read default; a value
// equal to its written default is not stored.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace datagrid {

class PropertyBag {
public:
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue = {}) const {
        const auto it = m_values.constFind(key);
        return it == m_values.constEnd() ? defaultValue : *it;
    }
    void WriteProperty(const QString& key, const QVariant& value,
                       const std::optional<QVariant>& defaultValue = std::nullopt) {
        if (defaultValue && value == *defaultValue) {
            m_values.remove(key);
            return;
        }
        m_values.insert(key, value);
    }
    bool contains(const QString& key) const { return m_values.contains(key); }
    const QVariantMap& values() const { return m_values; }
    void clear() { m_values.clear(); }

private:
    QVariantMap m_values;
};

} // namespace datagrid
