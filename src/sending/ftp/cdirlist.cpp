/*
 * Keeps directory entries, their attribute bits unpacked into flags, and finds them by position or
 * name, returning pointers into its own storage or null.
 */
#include "sending/ftp/cdirlist.h"

void cDirList::Add(int32_t a, double creacion, double acceso, double escritura, int64_t tamano,
                   const QString& nombre) {
    cDirItem i;
    i.ReadOnly = a & ftpattr::ReadOnly;
    i.Hidden = a & ftpattr::Hidden;
    i.System = a & ftpattr::System;
    i.Directory = a & ftpattr::Directory;
    i.Archive = a & ftpattr::Archive;
    i.Normal = a & ftpattr::Normal;
    i.Temporary = a & ftpattr::Temporary;
    i.Compressed = a & ftpattr::Compressed;
    i.Offline = a & ftpattr::Offline;
    i.CreationTime = creacion;
    i.LastAccessTime = acceso;
    i.LastWriteTime = escritura;
    i.FileSize = tamano;
    i.Filename = nombre;
    m_items.push_back(std::move(i));
}

const cDirItem* cDirList::Item(int index) const {
    // Positions start at 1: for a count of 3, index 3 reads m_items[2], while 0 and 4 give null.
    if (index < 1 || index > Count()) return nullptr;
    return &m_items[static_cast<size_t>(index - 1)];
}

const cDirItem* cDirList::Item(const QString& key) const {
    const cDirItem* parecido = nullptr;
    for (const cDirItem& i : m_items) {
        if (i.Filename == key) return &i;
        // Only remembered, since an exact match further on wins: with "A.TXT" then "a.txt" stored,
        // "a.txt" finds the second.
        if (!parecido && i.Filename.compare(key, Qt::CaseInsensitive) == 0) parecido = &i;
    }
    return parecido;
}
