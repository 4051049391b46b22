/*
 * Keeps the catalogue of fixture definitions in memory, reads it from folders of JSON files and
 * answers searches and edits on it. Each scan collects into local lists, and replaceCatalogue then
 * swaps them in and announces the change. The default load merges the user's own definitions over
 * the default folders, either directly or on a pool thread. Edits made while that thread works are
 * applied at once and also queued, so that applyDefaultLoad can repeat them on the result that
 * replaces the catalogue. Starting another load or clearing first abandons the one in progress.
 */
#include "light/library/FixtureLibraryManager.h"

#include "base/Logging.h"
#include "light/library/FixtureLibraryImporter.h"

#include <algorithm>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace Orvalis::Light {

namespace {

// Asked for subfolders only: a folder given as the start of a scan is read whatever its name.
bool isSkippedFolder(const QString &name)
{
    const QString lower = name.toLower();
    return lower == QLatin1String(".git") || lower == QLatin1String(".qtcreator")
        || lower == QLatin1String("node_modules") || lower == QLatin1String("schemas");
}

// The excluded names are matched in any case and at any depth, so a fixture file must not bear one
// of them.
bool isConsideredFile(const QFileInfo &info)
{
    static const QSet<QString> excluded{
        QStringLiteral("manufacturers.json"),
        QStringLiteral("register.json"),
        QStringLiteral("package.json"),
        QStringLiteral("project.json"),
    };
    return info.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0
        && !excluded.contains(info.fileName().toLower());
}

// Depth first; visited holds the canonical paths of the folders already
// entered, so that linked folders never loop. `stop`, when given, is asked
// before each entry.
void scanFolder(const QString &folderPath, QList<FixtureDefinition> &definitions, QStringList &errors,
                QSet<QString> &visited, const std::function<bool()> &stop)
{
    const QDir folder(folderPath);
    if (!folder.exists())
        return;
    // Resolves links, so a folder reached by two routes has one name here; it is empty when the
    // path cannot be resolved.
    const QString canonical = folder.canonicalPath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);

    const OpenFixtureLibraryImporter importer;
    // Hidden entries are not requested, so files starting with a dot are not listed on Unix
    // systems. The order is whatever the file system gives.
    const QFileInfoList entries
        = folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // Stopping leaves what was read so far in the lists; the caller has to discard it. In a
        // nested call the parent loop asks again at its next entry, so the whole recursion
        // unwinds.
        if (stop && stop())
            return;
        if (entry.isDir()) {
            if (!isSkippedFolder(entry.fileName()))
                scanFolder(entry.filePath(), definitions, errors, visited, stop);
            continue;
        }
        if (!isConsideredFile(entry))
            continue;
        // A file may yield several definitions or none; problems are added to errors and the scan
        // goes on.
        definitions.append(importer.importLibraryFile(entry.absoluteFilePath(), &errors));
    }
}

// Empty paths and paths that are not folders are passed over silently, so callers can hand in a
// list of mere candidates. Each path starts with a fresh visited set.
void scanFolders(const QStringList &paths, QList<FixtureDefinition> &definitions, QStringList &errors,
                 const std::function<bool()> &stop = {})
{
    for (const QString &path : paths) {
        if (!path.isEmpty() && QFileInfo(path).isDir()) {
            QSet<QString> visited;
            scanFolder(path, definitions, errors, visited, stop);
        }
    }
}

bool isLocalCopy(const QString &id)
{
    return id.contains(QLatin1String("::local::"), Qt::CaseInsensitive);
}

// Whether adding `added` overwrites or removes `existing`: the same id
// (trimmed, any case), or the same manufacturer and model. A local copy
// (made for one patched fixture) shares the manufacturer and model of the
// definition it was copied from: it is matched by its id alone, and never
// takes, nor loses, a place by manufacturer and model.
bool replaces(const FixtureDefinition &added, const FixtureDefinition &existing)
{
    // An empty id matches nothing by id, otherwise all definitions without one would replace each
    // other; such definitions can still match by manufacturer and model.
    const QString id = added.id.trimmed();
    if (!id.isEmpty() && existing.id.trimmed().compare(id, Qt::CaseInsensitive) == 0)
        return true;
    if (isLocalCopy(id) || isLocalCopy(existing.id))
        return false;
    return existing.manufacturer.trimmed().compare(added.manufacturer.trimmed(), Qt::CaseInsensitive) == 0
        && existing.model.trimmed().compare(added.model.trimmed(), Qt::CaseInsensitive) == 0;
}

// Overwrites the first definition that `definition` replaces, removes the
// others, or appends it.
void mergeDefinition(QList<FixtureDefinition> &definitions, const FixtureDefinition &definition)
{
    qsizetype first = -1;
    // The index moves on only when an element stays. With matches at 1 and 3 of five, 1 is
    // remembered and 3 removed; the former element 4 slides to 3 and is tested next. The
    // remembered index stays valid because removals happen only behind it.
    for (qsizetype i = 0; i < definitions.size();) {
        if (!replaces(definition, definitions.at(i))) {
            ++i;
        } else if (first < 0) {
            first = i++;
        } else {
            definitions.removeAt(i);
        }
    }
    if (first >= 0)
        definitions[first] = definition;
    else
        definitions.append(definition);
}

} // namespace

// Only settles the user folder; nothing is read until one of the load methods is called.
FixtureLibraryManager::FixtureLibraryManager(QObject *parent)
    : QObject(parent)
    , m_userLibraryPath(defaultUserLibraryPath())
{
}

// Does not wait for the worker: it owns its promise and copies of the paths, and uses no member of
// this object.
FixtureLibraryManager::~FixtureLibraryManager()
{
    stopBackgroundLoad();
}

// An index out of range gives a default-constructed definition instead of failing.
FixtureDefinition FixtureLibraryManager::definitionAt(int index) const
{
    if (index < 0 || index >= m_definitions.size())
        return {};
    return m_definitions.at(index);
}

// Compares the id exactly, case included, which is stricter than the match used when definitions
// are merged. An unknown id gives a default-constructed definition.
FixtureDefinition FixtureLibraryManager::definitionById(const QString &id) const
{
    for (const FixtureDefinition &definition : m_definitions) {
        if (definition.id == id)
            return definition;
    }
    return {};
}

// Matches the whole name in any case, whereas the manufacturer filter of search() accepts a part
// of it.
QList<FixtureDefinition> FixtureLibraryManager::definitionsByManufacturer(const QString &manufacturer) const
{
    QList<FixtureDefinition> result;
    for (const FixtureDefinition &definition : m_definitions) {
        if (definition.manufacturer.compare(manufacturer, Qt::CaseInsensitive) == 0)
            result.append(definition);
    }
    return result;
}

QList<FixtureDefinition> FixtureLibraryManager::search(const QString &text, const QString &manufacturer,
                                                       const QString &category, int minimum,
                                                       int maximum) const
{
    QList<FixtureDefinition> result;
    for (const FixtureDefinition &definition : m_definitions) {
        if (matchesFilter(definition, text, manufacturer, category, minimum, maximum))
            result.append(definition);
    }
    return result;
}

QList<FixtureDefinition> FixtureLibraryManager::searchText(const QString &text) const
{
    // The limits 0 and -1 switch the footprint test off: no footprint is below 0, and a maximum of
    // 0 or less means no upper bound.
    return search(text, QString(), QString(), 0, -1);
}

// All given criteria must hold, and an empty text leaves its criterion out. Comparisons look for a
// part of the text in any case.
bool FixtureLibraryManager::matchesFilter(const FixtureDefinition &definition, const QString &text,
                                          const QString &manufacturer, const QString &category, int minimum,
                                          int maximum)
{
    if (!manufacturer.isEmpty() && !definition.manufacturer.contains(manufacturer, Qt::CaseInsensitive))
        return false;

    if (!category.isEmpty()) {
        const bool found = std::any_of(definition.categories.cbegin(), definition.categories.cend(),
                                       [&](const QString &c) { return c.contains(category, Qt::CaseInsensitive); });
        if (!found)
            return false;
    }

    // One hit is enough among manufacturer, model, categories, keywords and mode names. The text
    // is searched as a whole, not word by word.
    if (!text.isEmpty()) {
        const QString needle = text.toLower();
        const auto has = [&needle](const QString &haystack) { return haystack.toLower().contains(needle); };
        bool found = has(definition.manufacturer) || has(definition.model)
            || std::any_of(definition.categories.cbegin(), definition.categories.cend(), has)
            || std::any_of(definition.keywords.cbegin(), definition.keywords.cend(), has)
            || std::any_of(definition.modes.cbegin(), definition.modes.cend(),
                           [&has](const FixtureMode &mode) { return has(mode.name); });
        if (!found)
            return false;
    }

    // Only the largest mode counts. A fixture with modes of 8 and 20 channels fails a maximum of
    // 16, although its smaller mode would fit.
    const int footprint = maxFootprint(definition);
    if (footprint < minimum)
        return false;
    return maximum <= 0 || footprint <= maximum;
}

// Gives 0 for a definition without modes, which then passes only a minimum of 0 or less.
int FixtureLibraryManager::maxFootprint(const FixtureDefinition &definition)
{
    int largest = 0;
    for (const FixtureMode &mode : definition.modes)
        largest = std::max(largest, mode.footprint);
    return largest;
}

// Names differing in case stay separate entries, and the case-sensitive sort puts capitals before
// small letters.
QStringList FixtureLibraryManager::manufacturers() const
{
    QStringList result;
    for (const FixtureDefinition &definition : m_definitions) {
        if (!definition.manufacturer.isEmpty() && !result.contains(definition.manufacturer))
            result.append(definition.manufacturer);
    }
    result.sort(Qt::CaseSensitive);
    return result;
}

// Gathers the categories of all definitions once each, compared exactly.
QStringList FixtureLibraryManager::categories() const
{
    QStringList result;
    for (const FixtureDefinition &definition : m_definitions) {
        for (const QString &category : definition.categories) {
            if (!result.contains(category))
                result.append(category);
        }
    }
    result.sort(Qt::CaseSensitive);
    return result;
}

void FixtureLibraryManager::clear()
{
    // Comes first so that a load still under way cannot refill the catalogue after it was emptied;
    // its queued edits go with it.
    stopBackgroundLoad();
    m_definitions.clear();
    m_loaded = false;
    emit libraryChanged();
}

// Appends to the lists of the caller without clearing them, and runs to the end with no way to
// stop it.
void FixtureLibraryManager::scanDirectory(const QString &folderPath, QList<FixtureDefinition> &definitions,
                                          QStringList &errors)
{
    QSet<QString> visited;
    scanFolder(folderPath, definitions, errors, visited, {});
}

void FixtureLibraryManager::scanLibraryPath()
{
    // A path that is no folder leaves the catalogue as it was, along with any background load;
    // this is why the check stands before the stop.
    if (m_libraryPath.isEmpty() || !QFileInfo(m_libraryPath).isDir()) {
        qWarning().noquote() << "FixtureLibraryManager: library path does not exist:" << m_libraryPath;
        return;
    }
    stopBackgroundLoad();
    // Paired with scanFinished, which replaceCatalogue emits. The scan runs on the calling thread
    // in between.
    emit scanStarted();
    QList<FixtureDefinition> definitions;
    QStringList errors;
    scanDirectory(m_libraryPath, definitions, errors);
    replaceCatalogue(definitions, errors);
    qCDebug(lcLight).noquote() << "FixtureLibraryManager: scanned" << m_definitions.size() << "fixture definitions from"
                     << m_libraryPath;
}

void FixtureLibraryManager::setLibraryPath(const QString &path)
{
    // Setting the same path again does nothing; loadLibrary and rescan read the folder again in
    // any case.
    if (path == m_libraryPath)
        return;
    m_libraryPath = path;
    scanLibraryPath();
}

void FixtureLibraryManager::loadLibrary(const QString &path)
{
    m_libraryPath = path;
    scanLibraryPath();
}

void FixtureLibraryManager::rescan()
{
    scanLibraryPath();
}

// Leaves m_libraryPath alone, so a later reload() does not come back to these paths. The result
// tells whether any definition was found.
bool FixtureLibraryManager::loadFromPaths(const QStringList &paths)
{
    stopBackgroundLoad();
    QList<FixtureDefinition> definitions;
    QStringList errors;
    scanFolders(paths, definitions, errors);
    replaceCatalogue(definitions, errors);
    qCDebug(lcLight).noquote() << "FixtureLibraryManager loaded" << m_definitions.size() << "fixtures";
    return m_loaded;
}

QStringList FixtureLibraryManager::defaultLibraryPaths(const QString &programDir, const QString &currentDir)
{
    // The first five entries lie below the folder, the last five beside it. The loop over the
    // current folder below counts on this order.
    static const char *const programRelative[] = {
        "data/fixtures",    "resources/fixtures",    "ressources/ofl_export_ofl",    "fixtures",    "ofl_export_ofl",
        "../data/fixtures", "../resources/fixtures", "../ressources/ofl_export_ofl", "../fixtures", "../ofl_export_ofl",
    };
    QStringList paths;
    const QDir program(programDir);
    for (const char *relative : programRelative)
        paths.append(program.filePath(QLatin1String(relative)));
    const QDir current(currentDir);
    // Takes only the entries without "..", so the parent of the current folder is not searched.
    for (int i = 0; i < 5; ++i)
        paths.append(current.filePath(QLatin1String(programRelative[i])));
    return paths;
}

void FixtureLibraryManager::loadDefaultLibrary()
{
    loadDefaultLibrary(QCoreApplication::applicationDirPath(), QDir::currentPath());
}

void FixtureLibraryManager::loadDefaultLibrary(const QString &programDir, const QString &currentDir)
{
    // Listeners first see an empty catalogue and then the loaded one, as both steps emit
    // libraryChanged.
    clear();
    applyDefaultLoad(readDefaultLibrary(defaultLibraryPaths(programDir, currentDir), m_userLibraryPath), Notify::Now);
}

// Reads everything into a value and uses no member, which lets it run on a worker thread. If stop
// ends it early, the value is incomplete and must not be applied.
FixtureLibraryManager::DefaultLoad FixtureLibraryManager::readDefaultLibrary(const QStringList &defaultPaths,
                                                                            const QString &userPath,
                                                                            const std::function<bool()> &stop)
{
    DefaultLoad load;
    scanFolders(defaultPaths, load.definitions, load.errors, stop);
    // Taken before the user's definitions join the list, so it speaks of the default folders
    // alone.
    load.defaultEmpty = load.definitions.isEmpty();
    QList<FixtureDefinition> own;
    scanFolders({userPath}, own, load.errors, stop);
    load.userDefinitions = own.size();
    for (const FixtureDefinition &definition : std::as_const(own)) {
        // Merging after the default scan lets a user's definition take the place of the default
        // one it matches; an invalid one could otherwise displace a good one.
        if (definition.isValid())
            mergeDefinition(load.definitions, definition);
    }
    return load;
}

void FixtureLibraryManager::applyDefaultLoad(const DefaultLoad &load, Notify notify)
{
    QList<FixtureDefinition> definitions = load.definitions;
    // Repeats the edits in the order they were made, because a removal may follow the addition of
    // the same fixture.
    for (const PendingEdit &edit : std::as_const(m_pendingEdits)) {
        // Tells the two kinds of edit apart: only valid definitions are queued as additions, so an
        // invalid one marks a removal.
        if (edit.added.isValid()) {
            mergeDefinition(definitions, edit.added);
            continue;
        }
        // The same exact match on manufacturer and model as in removeDefinition, and likewise only
        // the first hit goes.
        const auto found = std::find_if(definitions.cbegin(), definitions.cend(), [&edit](const FixtureDefinition &d) {
            return d.manufacturer == edit.manufacturer && d.model == edit.model;
        });
        if (found != definitions.cend())
            definitions.erase(found);
    }
    m_pendingEdits.clear();
    replaceCatalogue(definitions, load.errors, notify);
    qCDebug(lcLight).noquote() << "FixtureLibraryManager loaded" << m_definitions.size() << "fixtures";
    qCDebug(lcLight).noquote() << "FixtureLibraryManager: user library" << m_userLibraryPath << load.userDefinitions
                               << "definitions";
    if (load.defaultEmpty)
        qWarning().noquote() << "FixtureLibraryManager: default library is empty";
}

void FixtureLibraryManager::loadDefaultLibraryInBackground()
{
    loadDefaultLibraryInBackground(QCoreApplication::applicationDirPath(), QDir::currentPath());
}

void FixtureLibraryManager::loadDefaultLibraryInBackground(const QString &programDir, const QString &currentDir)
{
    clear();
    // The worker reads files and builds values only; what it read is handed
    // over whole through the future, and applied here.
    auto promise = std::make_shared<QPromise<DefaultLoad>>();
    // Paths are worked out here and captured by value, so the worker never reads members that may
    // change meanwhile.
    const QStringList paths = defaultLibraryPaths(programDir, currentDir);
    const QString userPath = m_userLibraryPath;
    m_loadWatcher = new QFutureWatcher<DefaultLoad>(this);
    QFutureWatcher<DefaultLoad> *watcher = m_loadWatcher;
    // Connected before the future is set, so the end of a quick load cannot be missed. With this
    // object as context the handler runs on its thread, where the catalogue may be changed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // A watcher that was replaced or already taken no longer equals the member, and its signal
        // is ignored.
        if (watcher == m_loadWatcher)
            takeBackgroundLoad(Notify::Now);
    });
    watcher->setFuture(promise->future());
    m_backgroundLoading = true;
    // Marked as started here and not in the worker, so a waitForLoad() right after this call finds
    // the load under way even if the task still waits for a thread.
    promise->start();
    // QPromise can only be moved while the task must be copyable, hence the shared pointer; it
    // also keeps the promise alive if the manager goes first.
    QThreadPool::globalInstance()->start([promise, paths, userPath] {
        DefaultLoad load = readDefaultLibrary(paths, userPath, [&promise] { return promise->isCanceled(); });
        // A cancelled scan may have stopped halfway, so its partial result is not handed over. The
        // promise is finished either way, which releases anyone waiting.
        if (!promise->isCanceled())
            promise->addResult(std::move(load));
        promise->finish();
    });
}

// Blocks until the running load is in the catalogue, and returns at once if there is none. The
// signals are deferred to the event loop, so listeners are not called from inside the caller.
void FixtureLibraryManager::waitForLoad()
{
    if (m_loadWatcher)
        takeBackgroundLoad(Notify::Later);
}

// Needs a watcher in m_loadWatcher, which both callers check for. It collects the result, waiting
// if necessary, and applies it.
void FixtureLibraryManager::takeBackgroundLoad(Notify notify)
{
    // Cleared before anything else, so that a finished signal or a nested call meets no load to
    // take twice.
    QFutureWatcher<DefaultLoad> *watcher = std::exchange(m_loadWatcher, nullptr);
    watcher->disconnect(this);
    watcher->waitForFinished();
    const QFuture<DefaultLoad> future = watcher->future();
    // Deferred because this may run inside a signal of the watcher itself; the copied future keeps
    // the result available.
    watcher->deleteLater();
    // Lowered before the result is applied, so that edits made by listeners go to the new
    // catalogue alone and are not queued.
    m_backgroundLoading = false;
    if (!future.isCanceled() && future.resultCount() > 0) {
        applyDefaultLoad(future.result(), notify);
    } else {
        // Without a result nothing replaces the catalogue, which already holds these edits.
        m_pendingEdits.clear();
    }
}

// Only asks the worker to stop and does not wait: it notices at its next entry. With the watcher
// disconnected and forgotten, whatever it still delivers is never applied.
void FixtureLibraryManager::stopBackgroundLoad()
{
    if (!m_loadWatcher)
        return;
    m_loadWatcher->cancel();
    m_loadWatcher->disconnect(this);
    m_loadWatcher->deleteLater();
    m_loadWatcher = nullptr;
    m_backgroundLoading = false;
    m_pendingEdits.clear();
}

QString FixtureLibraryManager::defaultUserLibraryPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Stays empty when the platform names no data folder; userDefinitionPath then gives no path,
    // and the default load skips the user folder.
    return data.isEmpty() ? QString() : data + QLatin1String("/fixtures");
}

QString FixtureLibraryManager::userDefinitionPath(const QString &id) const
{
    // Trimmed and in lower case like the id match in replaces(), so ids that count as equal there
    // lead to the same file.
    const QString key = id.trimmed().toLower();
    if (m_userLibraryPath.isEmpty() || key.isEmpty())
        return QString();
    // A readable name, and a digest of the id so that ids differing only in
    // the characters replaced never share a file. No dot but the suffix's:
    // hidden files are not scanned.
    static const QRegularExpression unsafe(QStringLiteral("[^a-z0-9_-]+"));
    QString name = key.left(64);
    name.replace(unsafe, QStringLiteral("_"));
    // The digest covers the whole key, so ids that differ only past the 64 characters kept also
    // get files of their own. The id "Foo::Spot 1" gives "foo_spot_1-", twelve hex digits and the
    // suffix.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QDir(m_userLibraryPath).filePath(name + QLatin1Char('-') + QString::fromLatin1(digest)
                                            + QLatin1String(".json"));
}

// Returns to the chosen folder if there is one, otherwise to the default library. The path is
// remembered even if it did not exist when set, so it is tried again here.
void FixtureLibraryManager::reload()
{
    if (!m_libraryPath.isEmpty())
        scanLibraryPath();
    else
        loadDefaultLibrary();
}

// An invalid definition is refused without a signal. A valid one may overwrite one entry and
// remove others, as mergeDefinition decides.
bool FixtureLibraryManager::addOrReplaceDefinition(const FixtureDefinition &definition)
{
    if (!definition.isValid())
        return false;
    // The finished load will replace m_definitions as a whole, so the edit is also queued to be
    // repeated on it.
    if (m_backgroundLoading)
        m_pendingEdits.append({definition, {}, {}});
    mergeDefinition(m_definitions, definition);
    m_loaded = !m_definitions.isEmpty();
    emit libraryChanged();
    return true;
}

// Applies the same test as the merge and changes nothing, so a caller can see beforehand which
// entries an addition would overwrite or remove.
QList<FixtureDefinition> FixtureLibraryManager::matchingDefinitions(const FixtureDefinition &definition) const
{
    QList<FixtureDefinition> result;
    for (const FixtureDefinition &existing : m_definitions) {
        if (replaces(definition, existing))
            result.append(existing);
    }
    return result;
}

// Compares exactly, case and spaces included, and removes the first match only. False means that
// nothing matched, and no signal is sent.
bool FixtureLibraryManager::removeDefinition(const QString &manufacturer, const QString &model)
{
    for (qsizetype i = 0; i < m_definitions.size(); ++i) {
        const FixtureDefinition &definition = m_definitions.at(i);
        if (definition.manufacturer == manufacturer && definition.model == model) {
            // Queued with an empty definition, which applyDefaultLoad reads as a removal of this
            // manufacturer and model.
            if (m_backgroundLoading)
                m_pendingEdits.append({{}, manufacturer, model});
            m_definitions.removeAt(i);
            emit libraryChanged();
            return true;
        }
    }
    return false;
}

// The marks are kept apart from the definitions: clearing or reloading leaves them, and a fixture
// need not be in the catalogue to be marked.
void FixtureLibraryManager::markCustomDefinition(const QString &manufacturer, const QString &model)
{
    m_customKeys.insert(manufacturer + QLatin1String("::") + model);
}

bool FixtureLibraryManager::isCustomDefinition(const QString &manufacturer, const QString &model) const
{
    // Must build the key exactly as markCustomDefinition does; case counts.
    return m_customKeys.contains(manufacturer + QLatin1String("::") + model);
}

void FixtureLibraryManager::replaceCatalogue(const QList<FixtureDefinition> &definitions, const QStringList &errors,
                                             Notify notify)
{
    for (const QString &error : errors)
        qWarning().noquote() << "FixtureLibraryManager:" << error;
    // Errors of the last load replace those of the one before; they do not add up.
    m_lastErrors = errors;
    m_definitions = definitions;
    m_loaded = !m_definitions.isEmpty();
    // Runs after all members are set, so listeners can query the new catalogue. When deferred, it
    // reports the size at the time it runs, later edits included.
    const auto announce = [this] {
        emit libraryChanged();
        emit scanFinished(int(m_definitions.size()));
    };
    if (notify == Notify::Now)
        announce();
    else
        QMetaObject::invokeMethod(this, announce, Qt::QueuedConnection);
}

} // namespace Orvalis::Light
