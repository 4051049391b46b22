/*
 * Builds five spin boxes, a meter and a label, and ties them to one compressor. Edits go straight
 * from a spin box to the matching setter; in the other direction updateFromCompressor loads the
 * spin boxes and a timer polls the gain reduction. The flag m_updating separates the two
 * directions, and each access first checks that the compressor still exists.
 */
#include "audio/windows/AudioInsertCompressorWidget.h"

#include "audio/AudioInsertCompressor.h"
#include "audio/windows/GainReductionMeter.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

AudioInsertCompressorWidget::AudioInsertCompressorWidget(AudioInsertCompressor *compressor, QWidget *parent)
    : QWidget(parent)
    , m_compressor(compressor)
{
    auto *layout = new QHBoxLayout(this);
    m_groupBox = new QGroupBox(this);
    // The layout attaches itself to the group box and has to exist before the first addRow call,
    // which fetches it from there.
    new QGridLayout(m_groupBox);
    layout->addWidget(m_groupBox);

    m_thresholdSpin = addRow(0, QStringLiteral("Threshold"), -60.0, 0.0, -20.0, QStringLiteral(" dB"));
    m_ratioSpin = addRow(1, QStringLiteral("Ratio"), 1.0, 50.0, 4.0, QStringLiteral(":1"));
    m_attackSpin = addRow(2, QStringLiteral("Attack"), 0.01, 1000.0, 5.0, QStringLiteral(" ms"));
    m_releaseSpin = addRow(3, QStringLiteral("Release"), 0.01, 5000.0, 100.0, QStringLiteral(" ms"));
    m_makeupSpin = addRow(4, QStringLiteral("Makeup Gain"), -60.0, 60.0, 0.0, QStringLiteral(" dB"));

    auto *side = new QVBoxLayout;
    m_meter = new GainReductionMeter(this);
    side->addWidget(m_meter);
    m_grLabel = new QLabel(QStringLiteral("GR: 0.0 dB"), this);
    m_grLabel->setAlignment(Qt::AlignCenter);
    side->addWidget(m_grLabel);
    layout->addLayout(side);

    // Connected after addRow has set the start values, so those never reach the compressor. The
    // setter is captured as a member pointer, which lets one lambda serve all five parameters.
    const auto send = [this](QDoubleSpinBox *spin, void (AudioInsertCompressor::*setter)(float)) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, setter](double v) {
            if (m_updating || !m_compressor)
                return;
            (m_compressor->*setter)(float(v));
        });
    };
    send(m_thresholdSpin, &AudioInsertCompressor::setThreshold);
    send(m_ratioSpin, &AudioInsertCompressor::setRatio);
    send(m_attackSpin, &AudioInsertCompressor::setAttack);
    send(m_releaseSpin, &AudioInsertCompressor::setRelease);
    send(m_makeupSpin, &AudioInsertCompressor::setMakeupGain);

    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &AudioInsertCompressorWidget::refresh);

    m_groupBox->setTitle(tr("Compressor"));
    if (m_compressor) {
        // The widget shows the compressor's values before the first tick. Without a compressor the
        // timer stays stopped and the start values remain.
        updateFromCompressor();
        m_refreshTimer->start(50);
    }
}

// The range goes before the decimals: a lower bound of 0.01 then shows as 0.0.
QDoubleSpinBox *AudioInsertCompressorWidget::addRow(int row, const QString &caption, double min, double max,
                                                    double value, const QString &suffix)
{
    // The cast is unchecked and relies on the constructor having given the group box a
    // QGridLayout.
    auto *grid = static_cast<QGridLayout *>(m_groupBox->layout());
    grid->addWidget(new QLabel(caption, m_groupBox), row, 0);
    auto *spin = new QDoubleSpinBox(m_groupBox);
    spin->setRange(min, max);
    spin->setDecimals(1);
    spin->setValue(value);
    spin->setSuffix(suffix);
    grid->addWidget(spin, row, 1);
    return spin;
}

void AudioInsertCompressorWidget::updateFromCompressor()
{
    if (!m_compressor)
        return;
    // Spin boxes round to one decimal. Without the flag, loading a ratio of 4.04 would send 4.0
    // back and change the compressor merely by showing it.
    m_updating = true;
    m_thresholdSpin->setValue(m_compressor->threshold());
    m_ratioSpin->setValue(m_compressor->ratio());
    m_attackSpin->setValue(m_compressor->attack());
    m_releaseSpin->setValue(m_compressor->release());
    m_makeupSpin->setValue(m_compressor->makeupGain());
    m_updating = false;
}

void AudioInsertCompressorWidget::refresh()
{
    // The compressor may be deleted while the timer keeps running; the ticks then do nothing and
    // the last reading stays.
    if (!m_compressor || !m_meter)
        return;
    showGainReduction(m_compressor->gainReduction());
}

void AudioInsertCompressorWidget::showGainReduction(float g)
{
    // The meter gets the unrounded value, the label one decimal: -3.26 reads "GR: -3.3 dB".
    m_meter->setGainReduction(g);
    m_grLabel->setText(QStringLiteral("GR: %1 dB").arg(double(g), 0, 'f', 1));
}

void AudioInsertCompressorWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The title is the one text passed through tr(), so it alone is set again when the language
    // changes.
    if (event->type() == QEvent::LanguageChange)
        m_groupBox->setTitle(tr("Compressor"));
}
