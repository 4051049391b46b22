/*
 * Declares a widget that edits a compressor it does not own. Spin box changes flow to the
 * compressor, while refresh() brings its gain reduction back to the display; the accessors expose
 * the child widgets, which Qt's parent ownership deletes with this one.
 */
#pragma once

// Editor of one compressor insert: its five parameters beside a gain
// reduction meter and read-out, refreshed every 50 ms.

#include <QPointer>
#include <QWidget>

class AudioInsertCompressor;
class GainReductionMeter;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QTimer;

class AudioInsertCompressorWidget : public QWidget
{
    Q_OBJECT

public:
    // A null compressor is accepted: the controls are built, but they send nothing and the timer
    // is not started.
    explicit AudioInsertCompressorWidget(AudioInsertCompressor *compressor, QWidget *parent = nullptr);

    QDoubleSpinBox *thresholdSpin() const { return m_thresholdSpin; }
    QDoubleSpinBox *ratioSpin() const { return m_ratioSpin; }
    QDoubleSpinBox *attackSpin() const { return m_attackSpin; }
    QDoubleSpinBox *releaseSpin() const { return m_releaseSpin; }
    QDoubleSpinBox *makeupSpin() const { return m_makeupSpin; }
    GainReductionMeter *meter() const { return m_meter; }
    QLabel *gainReductionLabel() const { return m_grLabel; }
    QGroupBox *groupBox() const { return m_groupBox; }
    QTimer *refreshTimer() const { return m_refreshTimer; }

    // Meter and read-out for a gain change of g dB (0 or negative).
    void showGainReduction(float g);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void updateFromCompressor();
    void refresh();

private:
    // Needs m_groupBox with its grid layout in place; the returned spin box belongs to the group
    // box.
    QDoubleSpinBox *addRow(int row, const QString &caption, double min, double max, double value,
                           const QString &suffix);

    // Becomes null by itself when the compressor is deleted, so the widget may outlive it.
    QPointer<AudioInsertCompressor> m_compressor;
    QDoubleSpinBox *m_thresholdSpin = nullptr;
    QDoubleSpinBox *m_ratioSpin = nullptr;
    QDoubleSpinBox *m_attackSpin = nullptr;
    QDoubleSpinBox *m_releaseSpin = nullptr;
    QDoubleSpinBox *m_makeupSpin = nullptr;
    GainReductionMeter *m_meter = nullptr;
    QLabel *m_grLabel = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QGroupBox *m_groupBox = nullptr;
    // True while updateFromCompressor fills the spin boxes, so that their change signals are not
    // sent back as edits.
    bool m_updating = false;
};
