#pragma once

#include "light/model/FixtureDefinition.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace Orvalis::Light {

// The catalogue of fixture definitions: scanned from folders of JSON files,
// completed by definitions added at run time. Scans run synchronously on the
// caller's thread, except the default library's background load.
class FixtureLibraryManager : public QObject
{
    Q_OBJECT
public:
    explicit FixtureLibraryManager(QObject *parent = nullptr);
    ~FixtureLibraryManager() override;

    QString libraryPath() const { return m_libraryPath; }
    bool isLoaded() const { return m_loaded; }
    int definitionCount() const { return int(m_definitions.size()); }
    int count() const { return int(m_definitions.size()); }
    QList<FixtureDefinition> definitions() const { return m_definitions; }

    // Copies; an empty definition when out of range or absent.
    FixtureDefinition definitionAt(int index) const;
    // Exact id comparison.
    FixtureDefinition definitionById(const QString &id) const;
    QList<FixtureDefinition> definitionsByManufacturer(const QString &manufacturer) const;

    // Bounds on the largest mode footprint; a maximum of 0 or below means
    // no upper bound.
    QList<FixtureDefinition> search(const QString &text, const QString &manufacturer, const QString &category,
                                    int minimum, int maximum) const;
    QList<FixtureDefinition> searchText(const QString &text) const;
    static bool matchesFilter(const FixtureDefinition &definition, const QString &text, const QString &manufacturer,
                              const QString &category, int minimum, int maximum);
    static int maxFootprint(const FixtureDefinition &definition);

    QStringList manufacturers() const;
    QStringList categories() const;

    void clear();

    // Recursive scan of one folder; appends to both lists. A folder reached
    // again through a link is not scanned twice.
    static void scanDirectory(const QString &folderPath, QList<FixtureDefinition> &definitions, QStringList &errors);
    void scanLibraryPath();
    void setLibraryPath(const QString &path);
    void loadLibrary(const QString &path);
    void rescan();
    bool loadFromPaths(const QStringList &paths);

    // The fifteen candidate folders below the program folder and the
    // current folder, in load order.
    static QStringList defaultLibraryPaths(const QString &programDir, const QString &currentDir);
    // Loads from the program's folder and the current working folder, then
    // the user library, whose definitions take the place of those they
    // match (as addOrReplaceDefinition would).
    void loadDefaultLibrary();
    void loadDefaultLibrary(const QString &programDir, const QString &currentDir);
    // The same load read on a worker thread: this returns at once, and the
    // catalogue is replaced on this object's thread when the folders are
    // read (libraryChanged, then scanFinished). Meanwhile isLoading() holds;
    // definitions added or removed then are applied again on top of what was
    // read. Any other load or scan, clear() and the destructor stop it.
    void loadDefaultLibraryInBackground();
    void loadDefaultLibraryInBackground(const QString &programDir, const QString &currentDir);
    bool isLoading() const { return m_backgroundLoading; }
    // Blocks until the background load is read and takes it at once; its
    // libraryChanged and scanFinished follow from the event loop, so that
    // a caller in the middle of its own work is not re-entered. What asks
    // the catalogue for a definition a show names calls this first.
    void waitForLoad();
    // What the last scan or load could not take, as the importer named it.
    QStringList lastErrors() const { return m_lastErrors; }
    void reload();

    // The user's own definitions (imported or edited in the patch window),
    // one file each: "fixtures" in the user's data folder by default.
    static QString defaultUserLibraryPath();
    QString userLibraryPath() const { return m_userLibraryPath; }
    void setUserLibraryPath(const QString &path) { m_userLibraryPath = path; }
    // The file of a definition in the user library, named after its id
    // (trimmed, any case); empty without a user library or an id.
    QString userDefinitionPath(const QString &id) const;

    // Overwrites the definition with the same id (trimmed, any case) or the
    // same manufacturer and model, else appends; a local copy (id with
    // "::local::") matches by id only. False for an invalid definition.
    bool addOrReplaceDefinition(const FixtureDefinition &definition);
    // The definitions addOrReplaceDefinition would overwrite or remove, in
    // catalogue order.
    QList<FixtureDefinition> matchingDefinitions(const FixtureDefinition &definition) const;
    bool removeDefinition(const QString &manufacturer, const QString &model);
    void markCustomDefinition(const QString &manufacturer, const QString &model);
    bool isCustomDefinition(const QString &manufacturer, const QString &model) const;

    // What a default load reads; `stop` is asked between files.
    struct DefaultLoad
    {
        QList<FixtureDefinition> definitions;
        QStringList errors;
        qsizetype userDefinitions = 0;
        bool defaultEmpty = true;
    };
    static DefaultLoad readDefaultLibrary(const QStringList &defaultPaths, const QString &userPath,
                                          const std::function<bool()> &stop = {});

signals:
    void libraryChanged();
    void scanStarted();
    void scanFinished(int count);

private:
    enum class Notify { Now, Later };
    void replaceCatalogue(const QList<FixtureDefinition> &definitions, const QStringList &errors,
                          Notify notify = Notify::Now);
    void applyDefaultLoad(const DefaultLoad &load, Notify notify);
    void takeBackgroundLoad(Notify notify);
    void stopBackgroundLoad();

    // A definition added (or, with an empty definition, the manufacturer
    // and model removed) while the background load runs.
    struct PendingEdit
    {
        FixtureDefinition added;
        QString manufacturer;
        QString model;
    };

    QString m_libraryPath;
    QString m_userLibraryPath;
    QList<FixtureDefinition> m_definitions;
    QSet<QString> m_customKeys;
    bool m_loaded = false;
    QStringList m_lastErrors;
    bool m_backgroundLoading = false;
    QFutureWatcher<DefaultLoad> *m_loadWatcher = nullptr;
    QList<PendingEdit> m_pendingEdits;
};

} // namespace Orvalis::Light
