#include "cues/TableauCue.h"

#include "base/SafeWrite.h"
#include "core/CopyDialog.h"
#include "core/Utility.h"
#include "cues/Clip.h"

#include <QDebug>
#include <QFileInfo>

#include <limits>

namespace {

// The clips of one kind and their media files, in collection order.
struct MediaList
{
    int type;
    QString folder;
    QList<QPointer<Clip>> clips;
    QStringList sources;
};

} // namespace

QList<TableauCue::ClipMedia> TableauCue::clipMedia() const
{
    QList<ClipMedia> media;
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            if (const QPointer<Clip> clip = clipAt(row, column))
                media.append({clip, clip->filepath(), clip->absoluteFilepath()});
        }
    }
    return media;
}

void TableauCue::reunirAndCopie(QDir repertoiresauvegarde)
{
    collectMedia(repertoiresauvegarde);
}

QStringList TableauCue::collectMedia(const QDir &folder)
{
    const QString root = folder.absolutePath();
    MediaList lists[] = {{Utility::Audio, QStringLiteral("audio"), {}, {}},
                         {Utility::Video, QStringLiteral("video"), {}, {}}};
    // A show folder or media folder that is a link (a received show may hold
    // one) would take the copies elsewhere: nothing is made through it, and
    // the copy takes nothing.
    for (const MediaList &list : lists) {
        const QString path = root + QLatin1Char('/') + list.folder;
        if (!QFileInfo(path).isDir() && SafeWrite::linkedFolder(path, root).isEmpty())
            QDir().mkpath(path);
    }

    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            const int type = clipTypeAt(row, column);
            for (MediaList &list : lists) {
                if (type != list.type)
                    continue;
                if (const QPointer<Clip> clip = clipAt(row, column)) {
                    list.clips.append(clip);
                    list.sources.append(clip->absoluteFilepath());
                }
            }
        }
    }

    // Paths change only for files that reached the folder; a cancelled copy
    // leaves every clip of its kind as it was.
    QStringList notCopied;
    for (const MediaList &list : lists) {
        if (list.sources.isEmpty())
            continue;
        const qint64 firstSize = QFileInfo(list.sources.first()).size();
        auto *dialog = new CopyDialog(tr("Relink and save"), tr("Cancel"), 0,
                                      int(qMin<qint64>(firstSize, std::numeric_limits<int>::max())), this);
        const MediaCollector result =
            dialog->copyFiles(list.sources, QDir(root + QLatin1Char('/') + list.folder), root);
        if (!result.isCancelled()) {
            for (int i = 0; i < list.clips.size(); ++i) {
                const QString collected = result.collectedPath(list.sources.at(i));
                if (list.clips.at(i) && !collected.isEmpty())
                    list.clips.at(i)->setFilepath(Clip::projectFolderMarker() + QLatin1Char('/') + list.folder
                                                  + QLatin1Char('/') + QFileInfo(collected).fileName());
            }
        }
        notCopied += result.notCollected();
    }
    if (!notCopied.isEmpty())
        qWarning().noquote() << "[Collect] not copied:" << notCopied.join(QStringLiteral(", "));
    return notCopied;
}

QString TableauCue::relinkClipPath(int row, int column)
{
    const QPointer<Clip> clip = clipAt(row, column);
    if (!clip)
        return QString();
    const QString path = clip->absoluteFilepath();
    if (QFileInfo(path).isFile())
        return path;
    // Kinds without media files of their own are not asked for.
    if (Utility::fileFilter(clip->type()).isEmpty())
        return path;
    const QString chosen = Utility::openFile(clip->type(), tr("Relink File"), QString());
    if (chosen.isEmpty() || !clip)
        return QString();
    clip->relinkMedia(chosen);
    return chosen;
}
