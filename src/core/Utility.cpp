/*
 * Answers questions about file types, asks for paths, and reads and writes show files, keeping the
 * program's shared values in function-local statics. Opening and saving settle the path first,
 * through chosenPath: a given path wins, then the installed hook, then a real dialog.
 * prefetchJsonFile can read a show ahead on another thread; openJsonFile takes that result if
 * path, format and file still match, and otherwise reads the file itself. Reading only records
 * what went wrong, and openJsonFile reports it. Saving goes through SafeWrite.
 */
#include "core/Utility.h"

#include <algorithm>
#include <cmath>

#include "base/SafeWrite.h"
#include "core/JsonFilePrefetch.h"
#include "core/JsonReader.h"
#include "core/JsonWriter.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <future>
#include <optional>

#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {
struct SharedState
{
    QString projectPath;
    QSize screenSize; // invalid until the main window sets it
    QFont smallFont;
    QFont normalFont;
    QFont largeFont;
    QString osVersion;
    QPalette rowHighlight;
    QPalette columnHighlight;
    QPalette table;
};

SharedState &state()
{
    static SharedState shared;
    return shared;
}

void logError(const char *signature, const QString &message)
{
    qWarning() << signature << Utility::tr("Error:") << message;
}

Utility::FileDialogHook &fileDialogHook()
{
    static Utility::FileDialogHook hook;
    return hook;
}

// Memory for a file's bytes, its pages made present at once; null when the
// size is unknown or small (an ordinary read serves then).
struct PrefaultedBuffer
{
    char *data = nullptr;
    qint64 size = 0;

    explicit PrefaultedBuffer(qint64 bytes)
    {
        // Both limits are included: 1 MiB (1 << 20 bytes) up to 16 GiB (1 << 34 bytes). A file
        // that reports size 0 falls below the range and leaves data null.
        if (bytes < (qint64(1) << 20) || bytes > (qint64(1) << 34))
            return;
        void *p = ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                         -1, 0);
        if (p == MAP_FAILED)
            return;
        data = static_cast<char *>(p);
        size = bytes;
    }
    ~PrefaultedBuffer()
    {
        if (data)
            ::munmap(data, size_t(size));
    }
    // A copy would unmap the same pages a second time.
    PrefaultedBuffer(const PrefaultedBuffer &) = delete;
    PrefaultedBuffer &operator=(const PrefaultedBuffer &) = delete;
};

// A show saved under a name without a suffix gets ".orv", which Load lists.
QString withShowSuffix(bool save, int type, const QString &path)
{
    // "gala" becomes "gala.orv", while "gala.v2" already has the suffix "v2" and stays. An empty
    // path means cancelled and must stay empty.
    if (!save || !(type & Utility::ShowFile) || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".orv");
}

// A path passed in comes back exactly as given, with no suffix added; only a name picked here can
// gain one. An empty result means nothing was chosen.
QString chosenPath(bool save, int type, const QString &caption, const QString &path)
{
    if (!path.isEmpty())
        return path;
    if (fileDialogHook())
        return withShowSuffix(save, type, fileDialogHook()(save, type, caption, Utility::defaultDirectory(type)));
    QString filter = Utility::fileFilter(type);
    if (type & Utility::ShowFile)
        filter += QStringLiteral(";;") + QObject::tr("All files") + QStringLiteral(" (*)");
    QFileDialog dialog(nullptr, caption, Utility::defaultDirectory(type), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog adds the suffix before it asks about replacing a file.
    if (save && (type & Utility::ShowFile))
        dialog.setDefaultSuffix(QStringLiteral("orv"));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
} // namespace

QString Utility::askFilePath(bool save, QWidget *parent, const QString &caption, const QString &start,
                             const QString &filter)
{
    if (fileDialogHook())
        return fileDialogHook()(save, 0, caption, start);
    return save ? QFileDialog::getSaveFileName(parent, caption, start, filter)
                : QFileDialog::getOpenFileName(parent, caption, start, filter);
}

// Only a single flag has a name: Audio | Video is 130, matches no case and gives an empty string.
QString Utility::typeName(int type)
{
    switch (type) {
    case Stop: return QObject::tr("Stop");
    case Audio: return QObject::tr("Audio");
    case Light: return QObject::tr("Light");
    case Midi: return QObject::tr("Midi");
    case Master: return QObject::tr("Master");
    case Autom: return QObject::tr("Automation");
    case LightFx: return QObject::tr("Lightfx");
    case Video: return QObject::tr("Video");
    case Osc: return QObject::tr("OSC");
    case Arduino: return QObject::tr("Arduino");
    case AudioBus: return QObject::tr("Audio Bus");
    case ShowFile: return QObject::tr("Orvalis");
    case Image: return QObject::tr("Image");
    default: return QString();
    }
}

// Takes the suffix without its dot, in any letter case and with spaces around it: " WAV " gives
// Audio, ".wav" gives -1. Test for -1 before using the result as flags, since it has every bit
// set.
int Utility::typeFromSuffix(const QString &suffix)
{
    const QString s = suffix.trimmed().toLower();
    static const QStringList audio{"wav", "mp3", "aif", "aiff"};
    static const QStringList video{"mov", "mp4", "m4v", "avi", "mkv", "mpeg", "mpg", "wmv"};
    if (audio.contains(s))
        return Audio;
    if (video.contains(s))
        return Video;
    if (s == QLatin1String("autom"))
        return Autom;
    if (s == QLatin1String("light"))
        return Light;
    if (s == QLatin1String("lightfx"))
        return LightFx;
    if (s == QLatin1String("orv"))
        return ShowFile;
    return -1;
}

QString Utility::fileFilter(int type)
{
    QString filter;
    if (type & Audio)
        filter += QObject::tr("Audio") + QStringLiteral(" (*.wav *.mp3 *.aif *.aiff)");
    if (type & Video)
        filter += QObject::tr("Video") + QStringLiteral(" (*.mov *.mp4 *.m4v *.avi *.mkv *.mpeg *.mpg *.wmv)");
    if (type & Image)
        filter += QObject::tr("Image") + QStringLiteral(" (*.png *.xpm *.jpg)");
    if (type & Midi)
        filter += QObject::tr("Midi") + QStringLiteral(" (*.mid)");
    if (type & ShowFile)
        filter += QObject::tr("Orvalis") + QStringLiteral(" (*.orv)");
    return filter;
}

// The project folder wins whatever the type. With several flags the first match below counts:
// Audio | Video gives the movies folder.
QString Utility::defaultDirectory(int type)
{
    if (!state().projectPath.isEmpty())
        return QDir(state().projectPath).path();
    QStandardPaths::StandardLocation location = QStandardPaths::HomeLocation;
    if (type & Video)
        location = QStandardPaths::MoviesLocation;
    else if (type & Audio)
        location = QStandardPaths::MusicLocation;
    else if (type & Image)
        location = QStandardPaths::PicturesLocation;
    const QStringList locations = QStandardPaths::standardLocations(location);
    if (locations.isEmpty())
        return QStringLiteral("/home");
    return locations.first();
}

QString Utility::durationText(double ms)
{
    // In 64-bit whole numbers: a time of days stays exact and overflows
    // nothing; a value that is not finite reads as 0.
    if (!std::isfinite(ms))
        ms = 0.0;
    // Within these bounds a double holds whole numbers exactly and qint64 can take them. The cast
    // drops fractions of a millisecond.
    const qint64 total = qint64(std::clamp(ms, -9.0e15, 9.0e15));
    // 125340 ms gives 2 minutes and leaves 5340 ms: 5 seconds, and the last 340 ms give 3 tenths,
    // so the text is "2'5''3". Tenths are cut, not rounded, and nothing is zero-padded.
    const qint64 minutes = total / 60000;
    const qint64 seconds = (total - minutes * 60000) / 1000;
    const qint64 tenths = (total - minutes * 60000 - seconds * 1000) / 100;
    return QStringLiteral("%1'%2''%3").arg(minutes).arg(seconds).arg(tenths);
}

void Utility::setFileDialogHook(FileDialogHook hook)
{
    fileDialogHook() = std::move(hook);
}

// Opens the file just to learn whether it can be read, closes it again and hands back the path. An
// empty result covers both a cancelled dialog and an unreadable file.
QString Utility::openFile(int type, QString caption, QString path)
{
    path = chosenPath(false, type, caption, path);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        file.close();
        return path;
    }
    logError("static QString Utility::openFile(int, QString, QString)",
             tr("Failed to open %1\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return QString();
}

namespace {
// The file's identity when its read began: a prefetched read is used only
// while the file is still the one read.
struct FileStamp
{
    qint64 size = -1;
    qint64 modified = -1;
    quint64 inode = 0;

    static FileStamp of(const QString &path)
    {
        struct stat st{};
        // A failed stat gives the default stamp. Two such stamps are equal, so a prefetch of a
        // missing file still counts while the file is missing.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return {};
        return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino)};
    }
    bool operator==(const FileStamp &other) const
    {
        return size == other.size && modified == other.modified && inode == other.inode;
    }
};

// A show file's bytes read and parsed, nothing told: safe on any thread.
struct JsonFileRead
{
    FileStamp stamp;
    bool opened = false;
    QString openError;
    QJsonObject object;
    QString problem;
};

// Runs on the caller's thread or on the prefetching one, so it works on local objects and returns
// failures as text. A failed open leaves opened false and fills openError; bad contents fill
// problem.
JsonFileRead readJsonFile(const QString &path, Utility::SaveFormat format)
{
    JsonFileRead read;
    // Taken before the open, so a change made while the file is being read can show as a different
    // stamp later.
    read.stamp = FileStamp::of(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.openError = file.errorString();
        return read;
    }
    read.opened = true;
    // Read into one buffer of the file's size whose pages the kernel maps
    // in one go: a big show read in growing steps, or page by page on first
    // touch, takes several times as long.
    PrefaultedBuffer buffer(file.size());
    // Declared after buffer and so destroyed before it: fromRawData copies nothing, and bytes may
    // point into the mapped pages.
    QByteArray bytes;
    if (buffer.data) {
        const qint64 got = file.read(buffer.data, buffer.size);
        // A failed read returns -1, which becomes length 0; a short read keeps just the bytes that
        // arrived.
        bytes = QByteArray::fromRawData(buffer.data, qsizetype(std::max<qint64>(got, 0)));
        if (got == buffer.size) {
            // Picks up what was appended since the size was taken. With 4 MiB expected and 10
            // bytes more, the sum is an array of its own holding both parts.
            const QByteArray more = file.readAll();
            if (!more.isEmpty())
                bytes = bytes + more; // the file grew: an ordinary copy
        }
    } else {
        bytes = file.readAll();
    }
    QJsonDocument document;
    // In both formats the root must be an object: an array there sets problem and leaves object
    // empty.
    if (format == Utility::Cbor) {
        QCborParserError cborError;
        const QCborValue value = QCborValue::fromCbor(bytes, &cborError);
        if (cborError.error != QCborError::NoError)
            read.problem = cborError.errorString();
        else if (!value.isMap())
            read.problem = QStringLiteral("not a JSON object");
        else
            document = QJsonDocument(value.toMap().toJsonObject());
    } else {
        QJsonParseError parseError;
        document = JsonReader::parse(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            read.problem = QStringLiteral("%1 (offset %2)").arg(parseError.errorString()).arg(parseError.offset);
        else if (!document.isObject())
            read.problem = QStringLiteral("not a JSON object");
    }
    if (document.isObject())
        read.object = document.object();
    return read;
}

// One read started ahead, on its own thread, for the file a later open
// names; the GUI thread alone starts and takes it.
struct Prefetch
{
    QString path;
    Utility::SaveFormat format = Utility::Json;
    // Valid from the start of a read until takePrefetched collects it, so it also tells whether
    // one is pending.
    std::future<JsonFileRead> read;
};

Prefetch &prefetch()
{
    static Prefetch pending;
    return pending;
}

// The prefetched read of path in format, if there is one and the file is
// still the one it read; any other prefetch is let go.
std::optional<JsonFileRead> takePrefetched(const QString &path, Utility::SaveFormat format)
{
    Prefetch &pending = prefetch();
    if (!pending.read.valid())
        return std::nullopt;
    // Waits if the thread is still reading, and empties the future: a result is handed out once at
    // most, and one that does not match is dropped.
    JsonFileRead read = pending.read.get();
    // Paths are compared as text: another spelling of the same file misses, and the caller reads
    // it afresh.
    const bool same = pending.path == path && pending.format == format;
    pending.path.clear();
    if (!same || !(read.stamp == FileStamp::of(path)))
        return std::nullopt;
    return read;
}
} // namespace

void prefetchJsonFile(const QString &path, Utility::SaveFormat format)
{
    Prefetch &pending = prefetch();
    // One read at a time: an earlier one nobody collected is finished before its future is
    // replaced and its result dropped.
    if (pending.read.valid())
        pending.read.wait();
    pending.path = path;
    pending.format = format;
    // The lambda holds copies, so the thread touches neither the pending slot nor the caller's
    // strings. launch::async starts it now rather than at get().
    pending.read = std::async(std::launch::async, [path, format]() { return readJsonFile(path, format); });
}

QString Utility::openJsonFile(int type, QJsonObject &object, QString caption, QString path, SaveFormat format,
                              QString *error)
{
    static const char *signature = "static QString Utility::openJsonFile(int, QJsonObject&, QString, QString, SaveFormat)";
    qDebug() << signature << path;
    if (error)
        error->clear();
    path = chosenPath(false, type, caption, path);
    // Comes after the path is settled, since the dialog may pick the very file that was
    // prefetched.
    std::optional<JsonFileRead> prefetched = takePrefetched(path, format);
    JsonFileRead read = prefetched ? std::move(*prefetched) : readJsonFile(path, format);
    if (!read.opened) {
        const QString message = tr("Failed to open %1\n%2").arg(QDir::toNativeSeparators(path), read.openError);
        logError(signature, message);
        // A cancelled dialog arrives here as an empty path that cannot be opened; leaving error
        // empty lets the caller tell it from a real failure.
        if (error && !path.isEmpty())
            *error = message;
        return QString();
    }
    if (!read.problem.isEmpty()) {
        qWarning() << signature << QDir::toNativeSeparators(path) << read.problem;
        if (error)
            *error = read.problem;
    }
    // Bad contents still return the path, and object keeps what the caller had in it. Success
    // therefore shows in an empty error, not in the returned path alone.
    if (read.problem.isEmpty())
        object = read.object;
    return path;
}

QString Utility::savePath(int type, const QString &caption, const QString &path)
{
    return chosenPath(true, type, caption, path);
}

QString Utility::saveFile(int type, const QJsonObject &object, QString caption, QString path, SaveFormat format,
                          QString *error, QString *target)
{
    if (error)
        error->clear();
    static const char *signature = "static QString Utility::saveFile(int, const QJsonObject&, QString, QString, SaveFormat)";
    path = chosenPath(true, type, caption, path);
    if (target)
        *target = path;
    if (path.isEmpty())
        return QString();
    // Media flags are tested first and only yield the path; nothing is written for them. Just
    // ShowFile goes on to the write.
    if (type & (Audio | Video | Image))
        return path;
    if (!(type & ShowFile))
        return QString();
    // An empty object is not written, so an existing show is not replaced by an empty one.
    if (object.isEmpty())
        return QString();

    // A failed save leaves the previous show file intact.
    const SafeWrite::Result result = SafeWrite::write(path, [&object, format](QIODevice &device) {
        // A CBOR write counts as done only if the device took all the bytes; fewer, or -1, answers
        // false to SafeWrite.
        if (format == Cbor) {
            const QByteArray bytes = QCborValue::fromJsonValue(object).toCbor();
            return device.write(bytes) == bytes.size();
        }
        return JsonWriter::write(device, object);
    });
    if (!result.ok()) {
        const QString message = result.failure == SafeWrite::Failure::Open ? tr("Failed to save %1\n%2")
                                                                           : tr("Error writing to %1\n%2");
        logError(signature, message.arg(QDir::toNativeSeparators(path), result.error));
        if (error)
            *error = result.error;
        return QString();
    }
    return path;
}

QString Utility::projectPath() { return state().projectPath; }
void Utility::setProjectPath(const QString &path) { state().projectPath = path; }
QSize Utility::screenSize() { return state().screenSize; }
void Utility::setScreenSize(const QSize &size) { state().screenSize = size; }
QFont Utility::smallFont() { return state().smallFont; }
void Utility::setSmallFont(const QFont &font) { state().smallFont = font; }
QFont Utility::normalFont() { return state().normalFont; }
void Utility::setNormalFont(const QFont &font) { state().normalFont = font; }
QFont Utility::largeFont() { return state().largeFont; }
void Utility::setLargeFont(const QFont &font) { state().largeFont = font; }
QString Utility::osVersion() { return state().osVersion; }
void Utility::setOsVersion(const QString &version) { state().osVersion = version; }
QPalette Utility::rowHighlightPalette() { return state().rowHighlight; }
void Utility::setRowHighlightPalette(const QPalette &palette) { state().rowHighlight = palette; }
QPalette Utility::columnHighlightPalette() { return state().columnHighlight; }
void Utility::setColumnHighlightPalette(const QPalette &palette) { state().columnHighlight = palette; }
QPalette Utility::tablePalette() { return state().table; }
