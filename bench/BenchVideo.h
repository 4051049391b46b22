#pragma once

// Media the video benchmarks play: a test-pattern clip with a 1 kHz tone,
// and the last audio device (the null output).

#include "audio/engine/AudioLibrary.h"

#include <QProcess>
#include <QString>

#include <cstdio>

namespace BenchVideo {

// H.264 (a keyframe every 30 frames) with an AAC tone, made by ffmpeg.
inline bool makeClip(const QString &path, int width, int height, int fps, int seconds)
{
    const QString length = QString::number(seconds);
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  {"-v", "error", "-y", "-f", "lavfi", "-i",
                   QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4").arg(width).arg(height).arg(fps).arg(length),
                   "-f", "lavfi", "-i", QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=%1").arg(length),
                   "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-g", "30",
                   "-keyint_min", "30", "-sc_threshold", "0", "-pix_fmt", "yuv420p", "-c:a", "aac", path});
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed:\n%s\n", process.readAllStandardError().right(2000).constData());
        return false;
    }
    return true;
}

inline int lastDevice()
{
    BASS_DEVICEINFO info;
    int device = 0;
    for (DWORD d = 1; BASS_GetDeviceInfo(d, &info); ++d)
        device = int(d);
    return device;
}

} // namespace BenchVideo
