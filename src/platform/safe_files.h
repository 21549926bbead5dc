#pragma once
// Files written where others may plant names (the temporary folder) or where a half-written file
// would do harm (exports, settings): created exclusively and never through a symbolic link, or
// written whole beside their place and renamed into it.
#include <QByteArray>
#include <QString>

class QFile;

namespace platform::files {

// Creates `path` new (mode 0600, O_EXCL, never through a link) and leaves it open for writing in
// `file`. When the name is taken, "<name>_1.<ext>", "<name>_2.<ext>"... are tried; with
// `replaceOwn`, a plain file of this user at that name is removed first, as the old program
// overwrote it (a link or another user's file still moves on to a suffix). Returns the path
// created, empty when none could be.
QString createNew(const QString& path, QFile& file, bool replaceOwn = false);

// Writes `data` to a new work file in the same folder, flushes it to disk and renames it over
// `path`: a failure leaves the old file whole and no half file behind. A link at `path` is
// replaced, not followed.
bool writeAtomic(const QString& path, const QByteArray& data);

} // namespace platform::files
