#pragma once

// Organisation, domain, application name and version of the program.
// Called before the QApplication exists so that every default QSettings
// resolves to this scope.
void applyApplicationIdentity();

// A file-size limit makes a write fail (and be reported) instead of
// killing the program mid-save: the signal it sends is ignored.
void ignoreFileSizeLimitSignal();

// Video frames are large blocks allocated and freed every frame: the C
// library keeps them for reuse instead of handing each back to the system
// and faulting fresh pages in for the next one. A heap keeps a couple of HD
// frames free at its top while clips play, a little when idle (see
// IdleMemoryTrim); below 64 MB, so that threads' heaps give memory back too.
constexpr int kFrameMmapThreshold = 32 * 1024 * 1024;
constexpr int kFreeHeapKeptWhilePlaying = 16 * 1024 * 1024;
constexpr int kFreeHeapKeptIdle = 128 * 1024; // the library's own default
void keepFrameSizedMemory();
