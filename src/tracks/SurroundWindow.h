#pragma once

#include "core/OrvWindow.h"

#include <QList>
#include <QPointF>

class MainBouton;

// Keeps the positions of the inputs of a surround source (two after
// construction); computes no gains.
class SurroundWindow : public OrvWindow
{
    Q_OBJECT
public:
    // Highest number of input points the window keeps.
    static constexpr int MaxInputs = 1024;

    explicit SurroundWindow(QWidget *parent = nullptr);
    ~SurroundWindow() override;

    bool isLinkInPos() const { return m_linkInPos; }
    void setLinkInPos(bool on) { m_linkInPos = on; }
    bool isLinkOutPos() const { return m_linkOutPos; }
    void setLinkOutPos(bool on) { m_linkOutPos = on; }
    bool isLinkOutVol() const { return m_linkOutVol; }
    void setLinkOutVol(bool on) { m_linkOutVol = on; }

    int nbIn() const { return m_nbIn; }
    void setNbIn(int nbIn) { m_nbIn = nbIn; }

    QList<QPointF> inPositions() const { return m_inPos; }

public slots:
    void setInPosX(double val, int index = 0);
    void setInPosY(double val, int index = 0);
    void retranslateUi() override;

private:
    void setupForm();
    // The point at index, the list grown to reach it; null for an index
    // outside 0..MaxInputs-1.
    QPointF *inPos(int index);

    MainBouton *m_pushButton = nullptr;
    bool m_linkInPos = false;
    bool m_linkOutPos = false;
    bool m_linkOutVol = false;
    int m_nbIn = 2;
    QList<QPointF> m_inPos;
};
