#include "audio/FileInfo.h"

FileInfo::FileInfo(QObject *parent, std::atomic<bool> *activeFlag)
    : QObject(parent)
    , m_activeFlag(activeFlag)
{
}

void FileInfo::needEmitSetTimelineOut(qulonglong time)
{
    emit setTimelineOut(time);
}

void FileInfo::needSendIsPlaying()
{
    emit sendIsPlaying(m_chanelNumber.load(), m_activeFlag && m_activeFlag->load());
}
