#pragma once

// The thread that reads long files ahead for every open ring-mode decoder,
// started with the first one.

#include <memory>

namespace AudioEngine {

class FileDecoder;

class DecoderThread
{
public:
    static DecoderThread &instance();
    void add(const std::shared_ptr<FileDecoder> &decoder);
    void remove(const FileDecoder *decoder);
    // Lock-free: may be called from a mixing thread.
    void wake();

private:
    DecoderThread();
    ~DecoderThread();
    void run();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace AudioEngine
