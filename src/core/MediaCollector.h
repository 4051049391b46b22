#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Gathers files into one folder, without widgets.
//
// The plan gives every distinct source one destination name in the folder:
// its own file name when free, else "name_1.ext", "name_2.ext", ... A source
// already in the folder keeps its name and is not copied; a destination that
// already holds the same bytes is reused; a file already in the folder is
// never overwritten. Only regular files take part.
//
// With a confining folder, a destination folder that leaves it or reaches
// it through a symbolic link takes nothing: every source is left out.
//
// run() copies with a cancel check between blocks; a cancelled run removes
// the files it created and nothing else.
class MediaCollector
{
public:
    enum class Action {
        Skip,  // not a regular file: left out
        Keep,  // already in the folder
        Reuse, // the folder holds an identical file
        Copy,
    };

    struct Entry
    {
        QString source;
        QString destination; // absolute; empty for Skip
        Action action = Action::Skip;
        qint64 size = 0;
        bool collected = false; // set by run()
    };

    // index among the files to copy (0-based), their count, bytes done of
    // this file, its size, and bytes done of the whole run.
    using Progress = std::function<void(int index, int count, qint64 fileDone, qint64 fileSize, qint64 totalDone)>;
    using Failure = std::function<void(const QString &source, const QString &error)>;

    MediaCollector() = default;
    MediaCollector(const QStringList &sources, const QDir &folder, const QString &confine = QString());

    const QList<Entry> &entries() const { return m_entries; }
    int copyCount() const;
    qint64 copyBytes() const;

    // false when cancelled; failed copies are reported through failure and
    // left out.
    bool run(const Progress &progress = {}, const Failure &failure = {});
    void requestCancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }

    // Where the source now lies in the folder; empty when it was not
    // collected (skipped, failed, or the run was cancelled).
    QString collectedPath(const QString &source) const;
    // Distinct sources that were not collected, in list order.
    QStringList notCollected() const;

    // A regular file (no folder, FIFO, socket or device), links followed.
    static bool isRegularFile(const QString &path);
    // Whether path is root or lies under it, with no symbolic link on the
    // way down from root and nothing that resolves outside it.
    static bool liesInside(const QString &path, const QString &root);

private:
    bool copyOne(Entry &entry, int index, int count, qint64 &totalDone, const Progress &progress, QString &error);

    QList<Entry> m_entries;
    QHash<QString, int> m_index; // source identity -> entry
    QStringList m_created;
    QString m_confine;
    bool m_cancel = false;
};
