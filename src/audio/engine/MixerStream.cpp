#include "audio/engine/MixerStream.h"

#include "audio/engine/ChannelTable.h"
#include "audio/engine/MixerLink.h"
#include "audio/engine/ThreadContext.h"

#include <cstring>

namespace AudioEngine {

MixerStream::MixerStream(int rate, int chans, DWORD flags, int device, bool deviceOutput)
    : Channel(deviceOutput ? OutputKind : MixerKind, rate, chans, flags, device)
{
}

MixerStream::~MixerStream()
{
    // Links still queued become part of the array, then all are let go.
    discardCommands();
    for (int i = 0; i < m_count; ++i)
        drop(m_links[i]);
    m_count = 0;
}

void MixerStream::drop(MixerLink *link)
{
    MixerLink *expected = link;
    link->child()->activeLink.compare_exchange_strong(expected, nullptr);
    if (!link->detached.exchange(true))
        ChannelTable::instance().pushGarbage(link);
    link->dropped.store(true, std::memory_order_release);
}

void MixerStream::applyLink(MixerLink *link)
{
    if (m_count < kMaxLinks)
        m_links[m_count++] = link;
    else
        drop(link);
}

int MixerStream::produce(float *out, int frames)
{
    std::memset(out, 0, size_t(frames) * chans() * sizeof(float));
    for (int i = 0; i < m_count;) {
        MixerLink *l = m_links[i];
        if (!l->detached.load(std::memory_order_acquire) && l->mix(out, frames))
            m_inputSilent = false;
        if (l->detached.load(std::memory_order_acquire)) {
            for (int k = i; k + 1 < m_count; ++k)
                m_links[k] = m_links[k + 1];
            --m_count;
            l->dropped.store(true, std::memory_order_release);
            ThreadContext::noteWork();
            continue;
        }
        ++i;
    }
    m_pos += frames;
    return frames;
}

} // namespace AudioEngine
