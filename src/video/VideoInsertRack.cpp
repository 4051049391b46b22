/*
 * Keeps an ordered list of image filters, runs frames through the enabled ones and saves or
 * restores the list as JSON. addInsert and fromJson both make inserts through createInsert and
 * wire them with connectInsert, so a change inside an insert surfaces as rackChanged just like a
 * change of the list. The list is altered before the signals go out, so listeners read the new
 * order.
 */
#include "video/VideoInsertRack.h"

#include <QJsonArray>

VideoInsertRack::VideoInsertRack(QObject *parent)
    : QObject(parent)
{
}

VideoInsertRack::~VideoInsertRack()
{
    // The member is emptied before the deletions start, so code reacting to a deletion finds an
    // empty rack and no dangling pointers.
    qDeleteAll(std::exchange(m_inserts, {}));
}

VideoInsert *VideoInsertRack::insertAt(int index) const
{
    return validIndex(index) ? m_inserts.at(index) : nullptr;
}

// Makes the object only; the caller must connect it and put it in the list.
VideoInsert *VideoInsertRack::createInsert(VideoInsert::InsertType type)
{
    switch (type) {
    case VideoInsert::ColorCorrection:
        return new VideoColorCorrectionInsert(this);
    case VideoInsert::BrightnessContrast:
        return new VideoBrightnessContrastInsert(this);
    case VideoInsert::Saturation:
        return new VideoSaturationInsert(this);
    case VideoInsert::Gamma:
        return new VideoGammaInsert(this);
    case VideoInsert::Hue:
        return new VideoHueInsert(this);
    case VideoInsert::Grayscale:
        return new VideoGrayscaleInsert(this);
    case VideoInsert::Invert:
        return new VideoInvertInsert(this);
    case VideoInsert::Opacity:
        return new VideoOpacityInsert(this);
    case VideoInsert::Blur:
        return new VideoBlurInsert(this);
    case VideoInsert::Sharpen:
        return new VideoSharpenInsert(this);
    default:
        return nullptr;
    }
}

void VideoInsertRack::connectInsert(VideoInsert *insert)
{
    connect(insert, &VideoInsert::enabledChanged, this, &VideoInsertRack::onInsertChanged);
    connect(insert, &VideoInsert::parametersChanged, this, &VideoInsertRack::onInsertChanged);
    connect(insert, &VideoInsert::nameChanged, this, &VideoInsertRack::onInsertChanged);
}

// Takes no arguments, so signals with different parameters can share it.
void VideoInsertRack::onInsertChanged()
{
    emit rackChanged();
}

VideoInsert *VideoInsertRack::addInsert(VideoInsert::InsertType type, int index)
{
    VideoInsert *insert = createInsert(type);
    if (!insert)
        return nullptr;
    // An index equal to count() is a valid append; others outside the list become one. With three
    // inserts, -1 and 7 both turn into 3.
    if (index < 0 || index > count())
        index = count();
    connectInsert(insert);
    m_inserts.insert(index, insert);
    emit insertAdded(index);
    emit rackChanged();
    return insert;
}

void VideoInsertRack::removeInsert(int index)
{
    if (!validIndex(index))
        return;
    VideoInsert *insert = m_inserts.takeAt(index);
    // Deletion waits for the event loop, as the removal may have been started from code still
    // using the insert.
    if (insert)
        insert->deleteLater();
    emit insertRemoved(index);
    emit rackChanged();
}

void VideoInsertRack::removeInsert(VideoInsert *insert)
{
    const int index = indexOf(insert);
    if (index >= 0)
        removeInsert(index);
}

void VideoInsertRack::moveInsert(int from, int to)
{
    if (!validIndex(from) || !validIndex(to) || from == to)
        return;
    // The target is the position after the move: moving 0 to 2 in A, B, C gives B, C, A.
    m_inserts.move(from, to);
    emit insertMoved(from, to);
    emit rackChanged();
}

void VideoInsertRack::setInsertEnabled(int index, bool enabled)
{
    if (!validIndex(index) || !m_inserts.at(index))
        return;
    m_inserts.at(index)->setEnabled(enabled);
    emit insertEnabledChanged(index, enabled);
    emit rackChanged();
}

void VideoInsertRack::clear()
{
    // Deletes at once and reports rackChanged alone, without insertRemoved for the entries.
    qDeleteAll(std::exchange(m_inserts, {}));
    emit rackChanged();
}

QImage VideoInsertRack::process(const QImage &frame) const
{
    if (frame.isNull())
        return frame;
    QImage current = frame;
    for (const VideoInsert *insert : m_inserts)
        if (insert && insert->isEnabled())
            current = insert->process(current);
    return current;
}

QJsonObject VideoInsertRack::toJson() const
{
    QJsonArray inserts;
    for (const VideoInsert *insert : m_inserts)
        if (insert)
            inserts.append(insert->toJson());
    return QJsonObject{{QStringLiteral("inserts"), inserts}};
}

void VideoInsertRack::fromJson(const QJsonObject &json)
{
    // Loading replaces the chain; a missing "inserts" array leaves it empty.
    clear();
    const QJsonArray inserts = json.value(QStringLiteral("inserts")).toArray();
    for (const QJsonValue &value : inserts) {
        const QJsonObject element = value.toObject();
        VideoInsert *insert = createInsert(VideoInsert::typeFromName(element.value(QStringLiteral("type")).toString()));
        // An entry whose type cannot be made is skipped, and the later ones move up to close the
        // gap.
        if (!insert)
            continue;
        connectInsert(insert);
        insert->fromJson(element);
        m_inserts.append(insert);
    }
    emit rackChanged();
}
