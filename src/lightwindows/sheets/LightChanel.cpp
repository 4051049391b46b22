/*
 * Shows one channel's number and value, built to take frequent updates cheaply. setValue compares
 * the rounded value and colour kind with the last ones and touches the label only for what
 * differs, while fitValueLabel gives the label a fixed size so that new texts do not disturb the
 * layout.
 */
#include "lightwindows/sheets/LightChanel.h"

#include "core/Factory.h"
#include "core/WidgetColours.h"
#include "core/controls/Label.h"
#include "lightwindows/sheets/Ui_LightChanel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>

#include <cmath>

namespace {

QColor textColour(int colourKind)
{
    switch (colourKind) {
    case 1:
        return QColor(0, 255, 0);
    case 2:
        return QColor(0, 0, 255);
    case 3:
        return QColor(255, 255, 0);
    default:
        return QColor(255, 0, 0);
    }
}

// Kinds outside 0..3 look like 0.
int normalisedKind(int colourKind)
{
    return colourKind >= 1 && colourKind <= 3 ? colourKind : 0;
}

} // namespace

LightChanel::LightChanel(QWidget *parent)
    : OrvContainer(parent)
    , m_ui(std::make_unique<Ui_LightChanel>())
{
    m_ui->setupUi(this);
    m_ui->verticalLayout->setAlignment(m_ui->LightValueLabel, Qt::AlignHCenter);
    fitValueLabel();
    if (factory())
        factory()->connectChild();
}

LightChanel::~LightChanel() = default;

void LightChanel::setNumber(int n)
{
    m_number = n;
    m_ui->LightChanelLabel->setText(QString::number(n));
}

void LightChanel::setValue(double value, int colourKind)
{
    // Not a number shows as 0; beyond the integer range as its end.
    if (std::isnan(value))
        value = 0.0;
    // Keeps the cast to qint64 below in range, as its largest value is about 9.22e18.
    value = std::clamp(value, -9.0e18, 9.0e18);
    const int kind = normalisedKind(colourKind);
    // std::round rounds halves away from zero.
    const double shown = std::round(value);
    // Compares rounded values: 127.6 followed by 128.2 both read "128", so the label stays, though
    // m_value and m_level still take the new value.
    const bool sameText = shown == std::round(m_value);
    m_value = value;
    m_level = value > 1.0 ? value / 255.0 : value;
    if (sameText && kind == m_colourKind)
        return;
    // m_value starts at 0, so a first value of 0 counts as the same text; the kind of -1 forces it
    // to be written anyway.
    if (!sameText || m_colourKind < 0) {
        const QString text = QString::number(static_cast<qint64>(shown));
        m_ui->LightValueLabel->setText(text);
        // Up to four characters keep the present size; a longer text, such as "-1000", has the
        // label measured again.
        if (text.size() > 4)
            fitValueLabel();
    }
    if (kind != m_colourKind) {
        m_colourKind = kind;
        WidgetColours::set(m_ui->LightValueLabel, textColour(kind));
    }
}

void LightChanel::setValue(double value)
{
    setValue(value, 0);
}

void LightChanel::setPourcent(bool pourcent)
{
    m_pourcent = pourcent;
}

void LightChanel::retranslateUi()
{
    // The form's retranslation may overwrite both labels, so the value text is saved and put back,
    // and the number is written again from m_number.
    const QString valueText = m_ui->LightValueLabel->text();
    m_ui->retranslateUi(this);
    m_ui->LightChanelLabel->setText(QString::number(m_number));
    m_ui->LightValueLabel->setText(valueText);
}

void LightChanel::changeEvent(QEvent *event)
{
    OrvContainer::changeEvent(event);
    // Both changes can alter the text metrics or frame width on which the fixed size rests.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitValueLabel();
}

// A label whose size follows its text makes every new value re-lay the
// whole sheet out; sized for "-888" (or its text when wider), it keeps
// still.
void LightChanel::fitValueLabel()
{
    Label *label = m_ui->LightValueLabel;
    const QFontMetrics metrics = label->fontMetrics();
    const int textWidth = std::max(metrics.horizontalAdvance(QStringLiteral("-888")),
                                   metrics.horizontalAdvance(label->text()));
    // Frame and margin count on both sides, plus 2 spare pixels: a text 30 wide with frame 1 and
    // margin 0 gives a width of 34.
    const int frame = 2 * (label->frameWidth() + label->margin());
    label->setFixedSize(textWidth + frame + 2, label->sizeHint().height());
}
