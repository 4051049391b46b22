#pragma once

#include "core/OrvWindow.h"

#include <QUuid>

#include <memory>

class OrvWidget;
class QGridLayout;
class QVBoxLayout;
class ScrollArea;
class SendFaderList;
class Slider;

// Output level knobs, 16 after construction, four per row. Saved as "outs".
class OutsWindow : public OrvWindow
{
    Q_OBJECT
public:
    explicit OutsWindow(QWidget *parent = nullptr);
    ~OutsWindow() override;

    // Number of knobs in the list.
    int sendCount() const;
    // The knob at a list position, or null.
    Slider *sendAt(int index) const;
    // The knob with this widget id, or null.
    Slider *sendById(const QUuid &id) const;

signals:
    void sendChanged(double val, int index);

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    void retranslateUi() override;

    void addSends(int index = -1);
    void setNbSends(int nbSpeakers);
    void setSend(double val, int index = -1);

private:
    void setupForm();

    QVBoxLayout *m_verticalLayout = nullptr;
    ScrollArea *m_scrollArea = nullptr;
    OrvWidget *m_contents = nullptr;
    QGridLayout *m_sendLayout = nullptr;

    int m_nbSends = 16;
    std::unique_ptr<SendFaderList> m_faders;
};
