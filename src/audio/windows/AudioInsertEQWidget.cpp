/*
 * Shows the bands of an equalizer twice, as a draggable curve and as a table with one row per
 * band, and keeps both in step with it. Edits in a row go through sendParameter, drags on the
 * curve through onBandDragged; both end in the equalizer's setParameter. Its change signals come
 * back through onBandChanged for one band or updateFromEQ for all. While rows are filled from
 * outside, m_updating is set so that the controls' own signals are not taken for edits.
 */
#include "audio/windows/AudioInsertEQWidget.h"

#include "audio/AudioInsertEQ.h"
#include "audio/windows/EQCurveWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

AudioInsertEQWidget::AudioInsertEQWidget(AudioInsertEQ *eq, QWidget *parent)
    : QWidget(parent)
    , m_eq(eq)
{
    auto *layout = new QVBoxLayout(this);
    m_curve = new EQCurveWidget(this);
    layout->addWidget(m_curve);

    m_bandsGroup = new QGroupBox(this);
    auto *grid = new QGridLayout(m_bandsGroup);
    const char *headers[] = {"#", "Active", "Freq (Hz)", "Gain (dB)", "Q", "Type"};
    // Row 0 holds the headers, so band i sits in row i + 1; the columns of the controls below
    // follow this order.
    for (int c = 0; c < 6; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(headers[c]), m_bandsGroup), 0, c);

    // The position in this list is the value sent as "Type" and the index fillRow selects from
    // band.type, so the order must match the equalizer's numbering: Peak is 0, Notch is 5.
    const QStringList types = {QStringLiteral("Peak"),     QStringLiteral("Low Shelf"), QStringLiteral("High Shelf"),
                               QStringLiteral("Low Pass"), QStringLiteral("High Pass"), QStringLiteral("Notch"),
                               QStringLiteral("Band Pass")};
    for (int i = 0; i < int(m_rows.size()); ++i) {
        BandRow &r = m_rows[size_t(i)];
        const int gridRow = i + 1;
        grid->addWidget(new QLabel(QString::number(i + 1), m_bandsGroup), gridRow, 0);

        r.activeCheck = new QCheckBox(m_bandsGroup);
        r.activeCheck->setChecked(true);
        grid->addWidget(r.activeCheck, gridRow, 1);

        r.frequencySpin = new QDoubleSpinBox(m_bandsGroup);
        r.frequencySpin->setRange(20.0, 20000.0);
        r.frequencySpin->setSuffix(QStringLiteral(" Hz"));
        r.frequencySpin->setDecimals(0);
        grid->addWidget(r.frequencySpin, gridRow, 2);

        r.gainSpin = new QDoubleSpinBox(m_bandsGroup);
        r.gainSpin->setRange(-24.0, 24.0);
        r.gainSpin->setSuffix(QStringLiteral(" dB"));
        r.gainSpin->setDecimals(1);
        r.gainSpin->setSingleStep(0.5);
        grid->addWidget(r.gainSpin, gridRow, 3);

        r.qSpin = new QDoubleSpinBox(m_bandsGroup);
        r.qSpin->setRange(0.1, 10.0);
        r.qSpin->setDecimals(2);
        r.qSpin->setSingleStep(0.1);
        // Shown as 0.71 because of the two decimals. Ranges and start values are set before the
        // connections below, so they send nothing.
        r.qSpin->setValue(0.707);
        grid->addWidget(r.qSpin, gridRow, 4);

        r.typeCombo = new QComboBox(m_bandsGroup);
        r.typeCombo->addItems(types);
        grid->addWidget(r.typeCombo, gridRow, 5);

        // The index is captured by value, which leaves each row's lambdas with their own band
        // number after the loop has moved on.
        connect(r.frequencySpin, &QDoubleSpinBox::valueChanged, this,
                [this, i](double v) { sendParameter(i, "Frequency", v); });
        connect(r.gainSpin, &QDoubleSpinBox::valueChanged, this, [this, i](double v) { sendParameter(i, "Gain", v); });
        connect(r.qSpin, &QDoubleSpinBox::valueChanged, this, [this, i](double v) { sendParameter(i, "Q", v); });
        connect(r.typeCombo, &QComboBox::currentIndexChanged, this,
                [this, i](int index) { sendParameter(i, "Type", index); });
        connect(r.activeCheck, &QCheckBox::toggled, this,
                [this, i](bool on) { sendParameter(i, "Active", on ? 1.0 : 0.0); });
    }
    layout->addWidget(m_bandsGroup);

    connect(m_curve, &EQCurveWidget::bandDragged, this, &AudioInsertEQWidget::onBandDragged);

    m_bandsGroup->setTitle(tr("Bands"));
    if (m_eq) {
        // The rows are filled once by hand after connecting, since the signals report later
        // changes only.
        connect(m_eq, &AudioInsertEQ::bandChanged, this, &AudioInsertEQWidget::onBandChanged);
        connect(m_eq, &AudioInsert::parametersChanged, this, &AudioInsertEQWidget::updateFromEQ);
        updateFromEQ();
    }
}

void AudioInsertEQWidget::sendParameter(int index, const char *key, double value)
{
    if (m_updating || !m_eq)
        return;
    // Bands count from 1 in the parameter names: index 0 with "Gain" sets "Band1/Gain".
    m_eq->setParameter(QStringLiteral("Band%1/%2").arg(index + 1).arg(QLatin1String(key)), value);
}

void AudioInsertEQWidget::fillRow(int index)
{
    // Callers must have checked m_eq and the index, and must have set m_updating. Otherwise a Q of
    // 0.707 would be rounded to 0.71 by the spin box and written back.
    const EQBand band = m_eq->band(index);
    BandRow &r = m_rows[size_t(index)];
    r.frequencySpin->setValue(band.frequency);
    r.gainSpin->setValue(band.gain);
    r.qSpin->setValue(band.q);
    r.typeCombo->setCurrentIndex(band.type);
    r.activeCheck->setChecked(band.enabled);
}

void AudioInsertEQWidget::updateFromEQ()
{
    if (!m_eq)
        return;
    // The flag spans the rows and the curve together and is cleared at the end; a return added in
    // between would leave the controls mute.
    m_updating = true;
    for (int i = 0; i < int(m_rows.size()); ++i)
        fillRow(i);
    m_curve->setBands(m_eq->bands());
    m_updating = false;
}

void AudioInsertEQWidget::onBandChanged(int index)
{
    // An index without a row is ignored, whether negative or past the last band.
    if (!m_eq || index < 0 || index >= int(m_rows.size()))
        return;
    m_updating = true;
    fillRow(index);
    m_curve->setBands(m_eq->bands());
    m_updating = false;
}

void AudioInsertEQWidget::onBandDragged(int index, float frequency, float gain)
{
    if (!m_eq || index < 0 || index >= int(m_rows.size()))
        return;
    BandRow &r = m_rows[size_t(index)];
    // The spin boxes merely display the drag. The equalizer gets the exact values below: 1234.6 Hz
    // is shown as 1235 but sent unrounded.
    m_updating = true;
    r.frequencySpin->setValue(frequency);
    r.gainSpin->setValue(gain);
    m_updating = false;
    const int n = index + 1;
    // Both values are sent from the arguments, not read back from the row, so the dragged gain
    // survives even if the first call causes the row to be refilled with the old one.
    m_eq->setParameter(QStringLiteral("Band%1/Frequency").arg(n), frequency);
    m_eq->setParameter(QStringLiteral("Band%1/Gain").arg(n), gain);
}

void AudioInsertEQWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Headers, type names and suffixes are fixed texts; the group title is the one translated
    // here.
    if (event->type() == QEvent::LanguageChange)
        m_bandsGroup->setTitle(tr("Bands"));
}
