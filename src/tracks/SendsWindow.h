#pragma once

#include "core/OrvWindow.h"

#include <QUuid>

#include <memory>

class OrvContainer;
class QGridLayout;
class QVBoxLayout;
class ScrollArea;
class SendFaderList;
class Slider;

// Send level knobs, none after construction, four per row. Knobs dropped
// from the list stay on the grid.
class SendsWindow : public OrvWindow
{
    Q_OBJECT
public:
    explicit SendsWindow(QWidget *parent = nullptr);
    ~SendsWindow() override;

    // Number of knobs in the list.
    int sendCount() const;
    // The knob at a list position, or null.
    Slider *sendAt(int index) const;
    // The knob with this widget id, or null.
    Slider *sendById(const QUuid &id) const;

signals:
    void sendChanged(double val, int index);

public slots:
    void retranslateUi() override;
    void addSends(int index = -1);

protected slots:
    void setNbSends(int nbSpeakers);
    void setSend(double val, int index = -1);

private:
    void setupForm();

    QVBoxLayout *m_verticalLayout = nullptr;
    ScrollArea *m_scrollArea = nullptr;
    OrvContainer *m_contents = nullptr;
    QGridLayout *m_sendLayout = nullptr;

    int m_nbSends = 0;
    std::unique_ptr<SendFaderList> m_faders;
};
