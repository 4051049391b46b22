#pragma once

#include <QPointer>
#include <QWidget>

class QFormLayout;
class VideoInsert;

// The spin boxes of one insert's parameters. Values are read when the form
// is built; every change is written to the insert at once.
class VideoInsertParametersWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoInsertParametersWidget(QWidget *parent = nullptr);

    void setInsert(VideoInsert *insert);

private slots:
    void onDoubleValueChanged(double value);

private:
    void rebuild();

    QPointer<VideoInsert> m_insert;
    QFormLayout *m_form = nullptr;
};
