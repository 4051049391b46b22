#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// The one way the program writes a file. Shows, templates, text exports,
// running-order exports, shortcut sets, fixture definitions, the user's
// fixture library, caches and media copies all call SafeWrite::write; a new
// writer calls it too, never QFile or QSaveFile on its own.
//
// The bytes go to a file beside the target (QSaveFile). Every write and the
// final flush are checked, and the size that reached the disk is compared
// with the bytes given; only then does the new file replace the target. On
// any failure (disk full, read-only folder, ...) the target stays as it was,
// no partial file remains, and the result says why. A writer with an
// operator behind it shows that reason on screen; a cache logs it.
namespace SafeWrite {

enum class Failure {
    None,
    Open,      // no file could be made beside the target
    Write,     // a write, the flush, the size on disk or the final rename failed
    Refused,   // a folder on the way is a link, or NewOnly met a file
    Cancelled, // the producer stopped without a write failing
};

struct Result
{
    Failure failure = Failure::None;
    QString error; // why, for the operator or the log; empty on success
    bool ok() const { return failure == Failure::None; }
};

struct Options
{
    // Line ends of the platform (CR LF on Windows).
    bool text = false;
    // Never replaces a file: one already at the target refuses the write.
    bool newOnly = false;
    // Makes the target's folder when it is missing.
    bool makeFolder = false;
    // When set, the target's folder must be this folder or lie under it,
    // with no symbolic link from it (itself included) down to the target.
    QString confine;
};

// Writes the content through the device it is given, which checks every
// write; returns false to stop (the file is then abandoned).
using Producer = std::function<bool(QIODevice &device)>;

Result write(const QString &path, const QByteArray &bytes, const Options &options = {});
Result write(const QString &path, const Producer &produce, const Options &options = {});

// The first folder from root (root itself included) down to folder that is
// a symbolic link, dangling or not; folder itself when it does not lie under
// root, or resolves outside it. Empty when the way is clear. The folders
// above root are not looked at: they are the user's choice.
QString linkedFolder(const QString &folder, const QString &root);

} // namespace SafeWrite
