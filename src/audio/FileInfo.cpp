/*
 * Passes clip reports on as signals. A report made on the constructing thread is emitted at once;
 * one made elsewhere is posted to the queue under this record's id, and deliver later turns it
 * into the same signal. The id is taken in the constructor and given back in the destructor.
 */
#include "audio/FileInfo.h"

#include "audio/ClipReportQueue.h"

FileInfo::FileInfo(QObject *parent, std::atomic<bool> *activeFlag)
    : QObject(parent)
    , m_ownThread(std::this_thread::get_id())
    , m_activeFlag(activeFlag)
{
    m_reportId = ClipReportQueue::instance().add(this);
}

FileInfo::~FileInfo()
{
    ClipReportQueue::instance().remove(m_reportId);
}

bool FileInfo::onOwnThread() const
{
    return std::this_thread::get_id() == m_ownThread;
}

void FileInfo::needEmitSetTimelineOut(qulonglong time)
{
    if (onOwnThread()) {
        emit setTimelineOut(time);
        return;
    }
    ClipReportQueue::instance().post(m_reportId, ClipReportQueue::TimelineOut, 0, false, time);
}

void FileInfo::needSendIsPlaying()
{
    // Both values are read before the thread is checked, so a queued report carries the state at
    // the time of the call.
    const int channel = m_chanelNumber.load();
    const bool playing = m_activeFlag && m_activeFlag->load();
    if (onOwnThread()) {
        emit sendIsPlaying(channel, playing);
        return;
    }
    ClipReportQueue::instance().post(m_reportId, ClipReportQueue::IsPlaying, channel, playing);
}

void FileInfo::deliver(int kind, int channel, bool playing, quint64 value)
{
    if (kind == ClipReportQueue::TimelineOut)
        emit setTimelineOut(value);
    else
        emit sendIsPlaying(channel, playing);
}
