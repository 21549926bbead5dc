#pragma once
// One remote folder's entries, in the order the server listed them, found by name ignoring case.
#include <QString>
#include <cstdint>
#include <vector>

// Attribute bits of a listed entry (the Windows file attribute values the list keeps).
namespace ftpattr {
constexpr int32_t ReadOnly = 0x1, Hidden = 0x2, System = 0x4, Directory = 0x10, Archive = 0x20, Normal = 0x80,
                  Temporary = 0x100, Compressed = 0x800, Offline = 0x1000;
}

struct cDirItem {
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool Compressed = false;
    bool Offline = false;
    // Days since 1899-12-30, local time, with the time of day as the fraction; 0 when unknown.
    double CreationTime = 0;
    double LastAccessTime = 0;
    double LastWriteTime = 0;
    int64_t FileSize = 0;
    QString Filename;
};

class cDirList {
public:
    void Add(int32_t lAttrib, double dtCreationTime, double dtLastAccessTime, double dtLastWriteTime,
             int64_t lFileSize, const QString& sFilename);
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    // 1-based position; nullptr when out of range.
    const cDirItem* Item(int index) const;
    // By name ignoring case. Names that differ only in case are all kept; the first one listed
    // answers here, the exact name wins when present.
    const cDirItem* Item(const QString& key) const;
    std::vector<cDirItem>::const_iterator begin() const { return m_items.begin(); }
    std::vector<cDirItem>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<cDirItem> m_items;
};
