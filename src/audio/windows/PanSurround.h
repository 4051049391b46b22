#pragma once

#include <QFrame>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <array>
#include <memory>

// Listening area seen from above: up to 32 speakers and 32 input points
// dragged with the mouse; their positions give the gain matrix from every
// input to every output. Counts, maxima and indexes stay within 0..32.
class PanSurround : public QFrame
{
    Q_OBJECT
public:
    static constexpr int MaxPoints = 32;

    explicit PanSurround(QWidget *parent = nullptr);
    ~PanSurround() override;

    // Gain matrix, one row of getNbEntree() gains per output; valid until
    // the next computation.
    float *computeVolumeSend();
    // Copy of the matrix; only the first two inputs are filled.
    QList<float> volumeSendMatrix();

    double getInX(int num) const;
    double getInY(int num) const;
    QPointF enceintePos(int num) const;
    int getNbEntree() const { return m_nbEntree; }
    int getNbEntreeMax() const { return m_nbEntreeMax; }
    int getNbSortieMax() const { return m_nbSortieMax; }
    int inLink() const { return m_inLink; }
    bool upDownLink() const { return m_upDownLink; }
    bool leftRightLink() const { return m_leftRightLink; }
    bool enceintesCouldMove() const { return m_enceintesCouldMove; }
    bool isActiveOutput(int num) const;
    // Reach radius of a speaker.
    double area(int num) const;
    double enceinteSize() const { return m_enceinteSize; }
    // Hit areas of the last paint.
    QRectF enceinteRect(int num) const;
    QRectF inRect(int num) const;

signals:
    void aVolumeChanged();
    void aCustomType();
    void needSetInSpin(int num);
    void inWasClicked(int num);

public slots:
    void emitNeedSetInSpin(int num);
    void setNbEntreeMax(int nb);
    void setNbSortieMax(int nb);
    int getNbSortie() const { return m_nbSortie; }
    void setNbEntree(int nb);
    void setNbSortie(int nb);
    void setAreaEnceintes(int numEnceintes, double area, bool shouldrepaint);
    void setEnceintesCouldMove(bool could);
    void setInLink(int numin);
    void drawCustomChanel();
    void drawHeightChanel();
    void drawHeightChanelRounded();
    void setUpDownLink(bool on);
    void setLeftRightLink(bool on);
    void setInX(int numEnceintes, double x, bool shouldrepaint);
    void setInY(int numEnceintes, double y, bool shouldrepaint);
    void setEnceinteposcenter(int numer, QPointF point, bool shouldrepaint = true);
    void setActiveOutput(int numer, bool on);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

public:
    virtual void refresh();

private:
    void clampCounts();
    bool reserveVolumeSend();
    // Moves the other inputs after the link input moved by (dx, dy).
    void moveLinked(double dx, double dy);

    int m_nbEntree = 2;
    int m_nbSortie = 2;
    int m_inLink = -1;
    bool m_upDownLink = false;
    bool m_leftRightLink = false;
    std::array<bool, MaxPoints> m_activeOutput{};
    std::array<QPointF, MaxPoints> m_enceintes{};
    std::array<QPointF, MaxPoints> m_inPoints{};
    std::array<QRectF, MaxPoints> m_enceinteRects{};
    std::array<QRectF, MaxPoints> m_inRects{};
    std::array<QRectF, MaxPoints> m_areaRects{};
    std::array<double, MaxPoints> m_area{};
    int m_nbSortieMax = 2;
    int m_nbEntreeMax = 2;
    bool m_enceintesCouldMove = false;
    double m_enceinteSize;
    double m_inSize;
    int m_selectedEnceinte = -1;
    int m_selectedIn = -1;
    // Room for the largest matrix, so no count change reallocates it.
    std::unique_ptr<float[]> m_volumesend;
    double m_width = 0.0;
    double m_height = 0.0;
};
