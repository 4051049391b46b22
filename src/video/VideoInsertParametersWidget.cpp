/*
 * Builds a form of spin boxes for one insert from a static table and writes edits straight back to
 * it. setInsert stores a guarded pointer and rebuilds; rebuild picks the table rows whose type
 * matches the insert, and each box carries its parameter name as a dynamic property. One shared
 * slot reads that name from the sender, so a new parameter needs a table row and no new slot.
 */
#include "video/VideoInsertParametersWidget.h"

#include "video/VideoInsert.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>

namespace {

// One editable parameter: the insert type it belongs to, the name passed to the insert, and the
// limits of its spin box. A type may have several rows, shown in table order, or none.
struct ParameterRow
{
    VideoInsert::InsertType type;
    const char *label;
    const char *parameter;
    double minimum;
    double maximum;
    double step;
    int decimals;
};

const ParameterRow parameterRows[] = {
    {VideoInsert::ColorCorrection, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Red gain"), "redGain", 0, 2, 0.01, 2},
    {VideoInsert::ColorCorrection, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Green gain"), "greenGain", 0, 2, 0.01, 2},
    {VideoInsert::ColorCorrection, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Blue gain"), "blueGain", 0, 2, 0.01, 2},
    {VideoInsert::BrightnessContrast, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Brightness"), "brightness", -1, 1, 0.01, 2},
    {VideoInsert::BrightnessContrast, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Contrast"), "contrast", 0, 2, 0.01, 2},
    {VideoInsert::Saturation, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Saturation"), "saturation", 0, 2, 0.01, 2},
    {VideoInsert::Gamma, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Gamma"), "gamma", 0.1, 5, 0.01, 2},
    {VideoInsert::Hue, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Hue shift"), "hueShift", -180, 180, 1, 1},
    {VideoInsert::Opacity, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Opacity"), "opacity", 0, 1, 0.01, 2},
    {VideoInsert::Blur, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Amount"), "amount", 0, 1, 0.01, 2},
    {VideoInsert::Sharpen, QT_TRANSLATE_NOOP("VideoInsertParametersWidget", "Amount"), "amount", 0, 1, 0.01, 2},
};

// Key of the dynamic property linking a spin box to its parameter; rebuild sets it and
// onDoubleValueChanged reads it.
const char *const parameterNameProperty = "parameterName";

} // namespace

VideoInsertParametersWidget::VideoInsertParametersWidget(QWidget *parent)
    : QWidget(parent)
{
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(0, 0, 0, 0);
}

void VideoInsertParametersWidget::setInsert(VideoInsert *insert)
{
    m_insert = insert;
    rebuild();
}

void VideoInsertParametersWidget::rebuild()
{
    // A row holds a label and a field as separate items, so taking items one by one clears both.
    // The layout does not own the widgets, hence the separate deletion.
    while (m_form->count() > 0) {
        QLayoutItem *item = m_form->takeAt(0);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }

    if (!m_insert) {
        m_form->addRow(new QLabel(tr("Aucun insert"), this));
        return;
    }

    bool any = false;
    for (const ParameterRow &row : parameterRows) {
        if (row.type != m_insert->type())
            continue;
        any = true;
        auto *spin = new QDoubleSpinBox(this);
        // Decimals first: the range is rounded to them.
        spin->setDecimals(row.decimals);
        spin->setRange(row.minimum, row.maximum);
        spin->setSingleStep(row.step);
        const QString name = QString::fromLatin1(row.parameter);
        // Set before the connect below, so filling the form does not write back to the insert. A
        // value outside the range is shown clamped: a gamma of 0.05 appears as 0.10.
        spin->setValue(m_insert->parameter(name));
        spin->setProperty(parameterNameProperty, name);
        connect(spin, &QDoubleSpinBox::valueChanged, this, &VideoInsertParametersWidget::onDoubleValueChanged);
        m_form->addRow(tr(row.label), spin);
    }
    // Reached for types without table rows, such as Grayscale and Invert.
    if (!any)
        m_form->addRow(new QLabel(tr("Cet insert n'a pas de parametres."), this));
}

void VideoInsertParametersWidget::onDoubleValueChanged(double value)
{
    auto *spin = qobject_cast<QDoubleSpinBox *>(sender());
    // The guarded pointer turns null when the insert is deleted, so a form that outlives it
    // ignores further edits.
    if (!spin || !m_insert)
        return;
    m_insert->setParameter(spin->property(parameterNameProperty).toString(), value);
}
