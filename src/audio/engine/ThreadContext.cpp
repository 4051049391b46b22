#include "audio/engine/ThreadContext.h"

namespace AudioEngine {

namespace {
thread_local int t_error = 0;
thread_local int t_device = 0;
thread_local int t_mixingDepth = 0;
thread_local bool t_mayBlock = false;
thread_local const void *t_rendering = nullptr;
}

void ThreadContext::setError(int code) { t_error = code; }
int ThreadContext::error() { return t_error; }
void ThreadContext::setDevice(int device) { t_device = device; }
int ThreadContext::device() { return t_device; }
bool ThreadContext::isMixing() { return t_mixingDepth > 0; }
ThreadContext::MixingScope::MixingScope() { ++t_mixingDepth; }
ThreadContext::MixingScope::~MixingScope() { --t_mixingDepth; }
const void *ThreadContext::renderingChannel() { return t_rendering; }
ThreadContext::RenderScope::RenderScope(const void *channel) : m_previous(t_rendering) { t_rendering = channel; }
ThreadContext::RenderScope::~RenderScope() { t_rendering = m_previous; }
bool ThreadContext::mayBlock() { return t_mayBlock; }
void ThreadContext::setMayBlock(bool on) { t_mayBlock = on; }

} // namespace AudioEngine
