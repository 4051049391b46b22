#pragma once

#include <QObject>

// Application-wide fine step for spin boxes: Control with the Up or Down
// arrow moves a spin box by a tenth of its single step.
class FineControlEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit FineControlEventFilter(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The fine step of a double spin box with this single step.
    static double fineStep(double singleStep);
    // The fine step of an integer spin box: 1 up to a single step of 19.
    static int fineStep(int singleStep);
};
