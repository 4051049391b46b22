#pragma once

#include <QImage>
#include <QSize>
#include <QVideoFrameFormat>

class QVideoFrame;

// YUV frames to RGB images, with the matrix and range the frame's format
// declares. A format without a colour space takes BT.709 when it is HD
// (wider than 1024 or taller than 576 pixels) and BT.601 otherwise; a
// format without a range is limited ("video") range, except JPEG-style
// colour spaces, which are full range. One pass over the planes with
// integer arithmetic; large frames are split by rows over a few threads.
namespace VideoFrameConverter {

enum class Matrix { BT601, BT709, BT2020 };

// Fixed-point factors (14 fractional bits) of one matrix and range.
struct Coefficients
{
    int yOffset = 16;   // black level of the luma samples
    int yScale = 0;     // luma gain
    int rv = 0;         // red from Cr
    int gu = 0;         // green from Cb (subtracted)
    int gv = 0;         // green from Cr (subtracted)
    int bu = 0;         // blue from Cb
};

bool isHd(const QSize &size);
// The matrix the frame declares, else the one its size implies.
Matrix matrixFor(const QVideoFrameFormat &format);
bool isFullRange(const QVideoFrameFormat &format);
Coefficients coefficients(Matrix matrix, bool fullRange);

// The pixel formats convert() reads itself.
bool canConvert(QVideoFrameFormat::PixelFormat format);

// A Format_RGB32 image of the frame; null when the frame is invalid, its
// pixel format is not one canConvert() accepts, or it cannot be mapped.
// 'threads' caps the threads used (1 to 4); 0 lets the frame size decide.
QImage convert(const QVideoFrame &frame, int threads = 0);

} // namespace VideoFrameConverter
