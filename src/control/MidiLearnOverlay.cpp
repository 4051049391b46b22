/*
 * Paints a translucent red sheet with a centred, rounded banner and starts hidden until its owner
 * shows it. bannerFont follows the widget's height, bannerRect measures bannerText in that font,
 * and paintEvent draws from all three. None of them is cached, so a repaint is enough to pick up a
 * new size or language.
 */
#include "control/MidiLearnOverlay.h"

#include "base/Logging.h"

#include <QEvent>
#include <QPainter>

MidiLearnOverlay::MidiLearnOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MidiLearnOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    qCDebug(lcPerf).noquote() << QStringLiteral("[MIDI LEARN] overlay transparent for mouse: %1")
                                     .arg(testAttribute(Qt::WA_TransparentForMouseEvents) ? QStringLiteral("true")
                                                                                           : QStringLiteral("false"));
    update();
    hide();
}

QString MidiLearnOverlay::bannerText() const
{
    return tr("MIDI LEARN — cliquez sur un paramètre puis bougez un contrôleur MIDI");
}

QFont MidiLearnOverlay::bannerFont() const
{
    QFont font = this->font();
    font.setWeight(QFont::Bold);
    // 546 pixels give 13, one step above the floor of 12; 1080 give 25.
    font.setPointSize(height() > 545 ? height() / 42 : 12);
    return font;
}

QRect MidiLearnOverlay::bannerRect() const
{
    const QFontMetrics metrics(bannerFont());
    // The 44 pixels cover the 32 that paintEvent takes off the text's sides; a narrow widget keeps
    // 24 free on each side.
    const int bannerWidth = qMin(metrics.horizontalAdvance(bannerText()) + 44, width() - 48);
    return QRect((width() - bannerWidth) / 2, 28, bannerWidth, metrics.height() + 24);
}

void MidiLearnOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(210, 0, 0, 86));

    const QString text = bannerText();
    painter.setFont(bannerFont());
    const QRect banner = bannerRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(130, 0, 0, 224));
    painter.drawRoundedRect(banner, 8, 8, Qt::AbsoluteSize);
    painter.setPen(Qt::white);
    painter.drawText(banner.adjusted(16, 0, -16, 0), Qt::AlignCenter, text);
}

void MidiLearnOverlay::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        update();
}
