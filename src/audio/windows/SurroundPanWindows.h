/*
 * Declares the window that edits one track's surround position and also acts as the panner behind
 * SurroundPanSource. Edits arrive through the slots, from the spin boxes and buttons here or from
 * outside callers such as the automation registry, and results leave through the signals. The
 * window keeps pointers to its PanSurround and to one row of spin boxes and labels per point.
 * Points are addressed by number in the slots and by array index in the private members.
 */
#pragma once

#include "audio/SurroundPanSource.h"
#include "core/OrvWindow.h"

#include <QList>
#include <QPointF>

#include <array>

class DoubleSpinBox;
class PanSurround;
class QCloseEvent;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// Tool window of one audio track's surround position: the panner under
// its controls (presets, counts, links, speaker areas, input positions).
// Every change of the panner goes out as a gain matrix.
class SurroundPanWindows : public OrvWindow, public SurroundPanSource
{
    Q_OBJECT
public:
    // Sizes the six widget arrays below, so an index into them has to stay within 0 to 31.
    static constexpr int MaxPoints = 32;

    explicit SurroundPanWindows(QWidget *parent = nullptr);
    ~SurroundPanWindows() override;

    QList<float> volumeSendMatrix() const override;
    int getNbEntree() const;
    int getNbSortie() const;
    double inX(int num) const;
    double inY(int num) const;

    // The SurroundPanSource face of the window: the counts forward to the getters above, and the
    // window hands out itself as both widget and signal object. A caller holding only the
    // interface can therefore qobject_cast pannerWidget() back to this class.
    int inputCount() const override { return getNbEntree(); }
    int outputCount() const override { return getNbSortie(); }
    QWidget *pannerWidget() override { return this; }
    QObject *pannerSignals() override { return this; }

    PanSurround *panner() const { return m_pan; }

    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    void retranslateUi() override;

signals:
    void aVolumeChanged();
    void signalClose(bool checked);
    void signalChange(QObject *object, float value);
    void sendValueChange(QObject *object, float value);
    void sendMatrixToPlayer(float *vol, int out, int in);
    void moved(float x, float y);

public slots:
    void inWasClicked(int num);
    void setAreaEnceintes(int numEnceintes, double area, bool shouldrepaint);
    void setEnceintePosCenter(int numer, QPointF point, bool shouldrepaint);
    void setNbEntreeeMax(int nb);
    void setNbSortieMax(int nb) override;
    void setNbEntree(int nb);
    void setNbSortie(int nb) override;
    void setNameTrack(QString name);
    void setArea(int numer, double value);
    void refreshType();
    void setInLink(int numin);
    void setUpDownLink(bool on);
    void setLeftRightLink(bool on);
    // The automation registry passes a zero-based input here: the entry labelled Input1 X calls
    // this with numer 0.
    void setInX(int numer, double value);
    void setInY(int numer, double value);
    void setInXfromSpin(int numEnceintes, double x, bool shouldrepaint);
    void setInYfromSpin(int numEnceintes, double y, bool shouldrepaint);
    void setinSpin(int num);
    void setDefaultType(int type);
    void setSignalChange();
    void setActiveOutput(int numer, bool on);

protected slots:
    void volumechanged();
    void closeEvent(QCloseEvent *event) override;

private:
    void applyAreas(const QList<double> &areas);
    void emitInPair(int num);

    int m_nbEntreeMax = 2;
    int m_nbSortieMax = 2;
    // The empty braces set each slot to null, so a slot that has been given no widget can be told
    // by a null test.
    std::array<DoubleSpinBox *, MaxPoints> m_areaSpins{};
    std::array<DoubleSpinBox *, MaxPoints> m_inXSpins{};
    std::array<DoubleSpinBox *, MaxPoints> m_inYSpins{};
    std::array<QLabel *, MaxPoints> m_areaLabels{};
    std::array<QLabel *, MaxPoints> m_inXLabels{};
    std::array<QLabel *, MaxPoints> m_inYLabels{};
    QSpinBox *m_linkSpin = nullptr;
    QPushButton *m_upDownLinkButton = nullptr;
    QPushButton *m_leftRightLinkButton = nullptr;
    PanSurround *m_pan = nullptr;
    QPushButton *m_moveButton = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_inputLinkLabel = nullptr;
    QLabel *m_inputsLabel = nullptr;
    QLabel *m_outputsLabel = nullptr;
};
