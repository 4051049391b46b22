#pragma once

#include "cues/ClipTimeInput.h"

#include <QDialog>

#include <memory>

class QTimeEdit;
class Ui_TimeWindows;

// The clip time window: one time (minutes, seconds, milliseconds) and which
// of the selected clips' times take it: fade in, fade out, delay in, delay
// out. The cue table runs it through ClipTimeInput.
class TimeWindows : public QDialog, public ClipTimeInput
{
    Q_OBJECT
public:
    explicit TimeWindows(QWidget *parent = nullptr);
    ~TimeWindows() override;

    // Makes the cue tables open this window (without parent, modal) when a
    // clip's time caption is double-clicked.
    static void installTimeInputMaker();

    // 1 for OK, 0 for Cancel.
    int exec() override;
    bool isInChecked() const override;
    bool isOutChecked() const override;
    bool isDelayInChecked() const override;
    bool isDelayOutChecked() const override;
    double timeMs() const override;

    QTimeEdit *timeEdit() const;
    Ui_TimeWindows *form() const { return m_ui.get(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui_TimeWindows> m_ui;
};
