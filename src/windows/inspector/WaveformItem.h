#pragma once

#include "audio/waveform/WaveformLevels.h"

#include <QGraphicsItem>
#include <QPainterPath>
#include <QRectF>

#include <array>

// The drawing of one level of one channel.
struct WaveformLanePaths
{
    QPainterPath upperLine;
    QPainterPath envelope;
    QRectF bounds;
};

using WaveformChannelLanes = std::array<WaveformLanePaths, 4>;

// The paths of one level at a baseline, upside down when mirrored: 120 per
// second across, 80 per unit of sample. Touches only its arguments.
WaveformLanePaths buildLanePaths(const WaveformLevel &level, double baseline, bool mirrored);
WaveformChannelLanes buildChannelLanes(const WaveformChannelLevels &levels, double baseline, bool mirrored);

// The peaks of one channel in the waveform scene: envelope, outline and
// centre line, coarser when the view is zoomed out.
class WaveformItem : public QGraphicsItem
{
public:
    // Paths built in advance (on a worker thread); a change of level only
    // takes another lane.
    WaveformItem(const WaveformChannelLanes &lanes, double baseline, bool mirrored, QGraphicsItem *parent = nullptr);
    // Paths built here, level by level, as the zoom asks.
    WaveformItem(const WaveformChannelLevels &levels, double baseline, bool mirrored,
                 QGraphicsItem *parent = nullptr);
    ~WaveformItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

    // The view's horizontal scale: level 3 below 0.25, 2 below 0.75, 1 below
    // 2, else 0.
    void updateLevelOfDetail(double scale);
    void applyLanePaths(const WaveformLanePaths &lane);

    int currentLevel() const { return m_currentLevel; }
    double baseline() const { return m_baseline; }
    bool isMirrored() const { return m_mirrored; }
    QPainterPath upperLine() const { return m_upperLine; }
    QPainterPath envelope() const { return m_envelope; }

    // What the item draws from, moved out: freeing a long media's paths
    // takes milliseconds, which the caller can spend off the GUI thread.
    struct Data
    {
        WaveformChannelLevels levels;
        QPainterPath upperLine;
        QPainterPath envelope;
        WaveformChannelLanes lanes;
    };
    Data takeData();

private:
    void rebuildPaths(const WaveformLevel &level);

    WaveformChannelLevels m_levels;
    QPainterPath m_upperLine;
    QPainterPath m_envelope;
    WaveformChannelLanes m_lanes;
    QRectF m_bounds;
    double m_baseline = 0.0;
    int m_currentLevel = 0;
    bool m_laneForm = false;
    bool m_mirrored = false;
};
