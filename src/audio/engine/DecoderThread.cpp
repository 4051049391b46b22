/*
 * Runs one background loop that calls service on the registered decoders. add registers a decoder,
 * starts the thread if needed and wakes it; the loop sleeps, for up to 10 ms, only after a pass in
 * which no decoder had work.
 */
#include "audio/engine/DecoderThread.h"

#include "audio/engine/FileDecoder.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <vector>

namespace AudioEngine {

struct DecoderThread::Private
{
    std::mutex mutex;
    std::vector<std::shared_ptr<FileDecoder>> decoders;
    std::atomic<bool> stop{false};
    sem_t sem;
    std::thread thread;
};

DecoderThread &DecoderThread::instance()
{
    static DecoderThread t;
    return t;
}

DecoderThread::DecoderThread()
    : d(new Private)
{
    sem_init(&d->sem, 0, 0);
}

DecoderThread::~DecoderThread()
{
    // Set before the post, so that the woken loop sees it and ends.
    d->stop.store(true);
    sem_post(&d->sem);
    if (d->thread.joinable())
        d->thread.join();
    sem_destroy(&d->sem);
}

void DecoderThread::add(const std::shared_ptr<FileDecoder> &decoder)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->decoders.push_back(decoder);
        if (!d->thread.joinable())
            d->thread = std::thread([this] { run(); });
    }
    wake();
}

void DecoderThread::remove(const FileDecoder *decoder)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->decoders.erase(std::remove_if(d->decoders.begin(), d->decoders.end(),
                                     [decoder](const std::shared_ptr<FileDecoder> &p) { return p.get() == decoder; }),
                      d->decoders.end());
}

void DecoderThread::wake()
{
    sem_post(&d->sem);
}

void DecoderThread::run()
{
    std::vector<std::shared_ptr<FileDecoder>> work;
    while (!d->stop.load()) {
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            // The copy leaves the mutex free during service, and its shared pointers keep a
            // decoder alive if remove is called meanwhile.
            work = d->decoders;
        }
        bool busy = false;
        for (const auto &dec : work)
            busy |= dec->service();
        // Otherwise a removed decoder would stay alive through the sleep.
        work.clear();
        if (!busy) {
            timespec ts;
            clock_gettime(CLOCK_REALTIME, &ts);
            // sem_timedwait takes an absolute time. From 995000000 ns the sum is 1005000000, which
            // becomes 5000000 ns of the next second.
            ts.tv_nsec += 10 * 1000000;
            if (ts.tv_nsec >= 1000000000) {
                ts.tv_nsec -= 1000000000;
                ++ts.tv_sec;
            }
            // A signal restarts the wait with the same deadline.
            while (sem_timedwait(&d->sem, &ts) == -1 && errno == EINTR) {
            }
        }
    }
}

} // namespace AudioEngine
