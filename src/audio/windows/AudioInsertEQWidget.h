#pragma once

// Editor of one eight-band equaliser: the response curve above a table of
// band controls. Every edit goes to the equaliser by parameter name, and the
// form follows the equaliser's signals.

#include <QPointer>
#include <QWidget>

#include <array>

class AudioInsertEQ;
class EQCurveWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;

class AudioInsertEQWidget : public QWidget
{
    Q_OBJECT

public:
    struct BandRow
    {
        QDoubleSpinBox *frequencySpin = nullptr;
        QDoubleSpinBox *gainSpin = nullptr;
        QDoubleSpinBox *qSpin = nullptr;
        QComboBox *typeCombo = nullptr;
        QCheckBox *activeCheck = nullptr;
    };

    explicit AudioInsertEQWidget(AudioInsertEQ *eq, QWidget *parent = nullptr);

    EQCurveWidget *curve() const { return m_curve; }
    QGroupBox *bandsGroup() const { return m_bandsGroup; }
    // index 0..7
    const BandRow &row(int index) const { return m_rows[size_t(index)]; }

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void updateFromEQ();
    void onBandChanged(int index);

private:
    void fillRow(int index);
    void sendParameter(int index, const char *key, double value);
    void onBandDragged(int index, float frequency, float gain);

    QPointer<AudioInsertEQ> m_eq;
    EQCurveWidget *m_curve = nullptr;
    QGroupBox *m_bandsGroup = nullptr;
    std::array<BandRow, 8> m_rows;
    bool m_updating = false;
};
