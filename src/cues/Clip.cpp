/*
 * Implements one cell of the cue table: its times, gain, file and media points, their JSON form,
 * and the signals that ask for playing and stopping. The clip paints itself until the pointer
 * moves or presses on it, or a caller asks for a control; ensureControls() then makes real
 * widgets, and a set m_nameEdit marks that state throughout. Painting and widgets share the
 * geometry of controlRects(), so a change to its inputs must drop the cached result. A click on
 * Play leads to play(), which turns the output of save() into a payload with the absolute path.
 * Media points are held in both seconds and milliseconds.
 */
#include "cues/Clip.h"

#include "base/FadeCurve.h"
#include "base/FadeDefaults.h"
#include "base/FadeTime.h"
#include "base/Logging.h"
#include "core/Factory.h"
#include "core/Utility.h"
#include "cues/ClipHost.h"
#include "cues/CueGridState.h"
#include "tracks/ClipTrack.h"
#include "tracks/Track.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace {

// The clip's name, edited in place. It uses a press and its release, then
// passes them on to the cell as the captions do, so that a press on the
// name selects the clip like a press anywhere else on it. The buttons are
// the only parts of a clip that keep a press for themselves.
class ClipNameEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QLineEdit::mousePressEvent(event);
        // Must follow the base call, so that the event ends up ignored whatever the base handler
        // did with it. Qt passes an ignored mouse event on to the parent widget, here the clip.
        event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLineEdit::mouseReleaseEvent(event);
        event->ignore();
    }
};

// Ends each message that load() adds to its error text.
const QString kLineEnd = QStringLiteral("\r\n");
// The button icons, read once: every clip of a large show shares them.
const QIcon &playGreyIcon()
{
    // Built at the first call and not at program start, because pixmaps need the application
    // object to exist.
    static const QIcon icon(QStringLiteral(":/image/boutons/images/boutons/playgris.png"));
    return icon;
}

const QIcon &playGreenIcon()
{
    static const QIcon icon(QStringLiteral(":/image/boutons/images/boutons/playvert.png"));
    return icon;
}

const QIcon &stopGreyIcon()
{
    static const QIcon icon(QStringLiteral(":/image/boutons/images/boutons/stopgris.png"));
    return icon;
}

// Millisecond values beyond this (about 285 000 years) are refused.
constexpr double kMaxMs = 9.0e15;
// The longest time the clip time window can enter (59:59.999). Loaded fade
// times and delays are held within it, either sign: beyond it the caption
// and the tracks' fade and delay timers would overflow their int arithmetic.
constexpr double kMaxTimeMs = FadeTime::MaxMs;

// Seconds point to its millisecond twin: -1 for a negative (or NaN) point.
qint64 secondsToMs(double seconds)
{
    // Written as a negated test so that NaN, for which every comparison is false, takes this
    // branch too.
    if (!(seconds >= 0.0))
        return -1;
    // The cap comes before the rounding, since llround() has no defined result for a value its
    // return type cannot hold. 2.5 seconds give 2500.
    return std::llround(std::min(seconds * 1000.0, kMaxMs));
}

bool isCurve(int curve)
{
    return curve >= 0 && curve < FadeCurve::Count;
}

// A JSON number, or a text holding one; false for anything else and for
// values that are not finite.
bool toNumber(const QJsonValue &value, double *out)
{
    bool ok = false;
    double number = 0.0;
    if (value.isDouble()) {
        number = value.toDouble();
        ok = true;
    } else if (value.isString()) {
        // The text may have blanks around it, and the point is the decimal sign whatever the
        // system language: " 12.5 " reads as 12.5, "12,5" is refused.
        number = value.toString().trimmed().toDouble(&ok);
    }
    if (!ok || !std::isfinite(number))
        return false;
    *out = number;
    return true;
}

// A JSON number that is a whole value within the int range.
bool toWholeInt(const QJsonValue &value, int *out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The range is tested before the cast, which is undefined for a double outside int. The test
    // is the same on both sides, so -2147483648 is refused as well; 7.0 passes and 7.5 does not.
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 2147483647.0)
        return false;
    *out = int(number);
    return true;
}

// A JSON number of milliseconds, rounded to the nearest whole value.
bool toMs(const QJsonValue &value, qint64 *out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // Up to kMaxMs a double still holds each whole millisecond exactly, so the rounding below
    // loses nothing more than the fraction.
    if (!std::isfinite(number) || std::fabs(number) > kMaxMs)
        return false;
    *out = std::llround(number);
    return true;
}

// The path with '/' separators, for comparisons.
QString comparable(const QString &path)
{
    return QDir::fromNativeSeparators(path);
}

// Length of the leading part of path that is the folder, matched as whole
// path components; -1 when the path does not lie in the folder.
int folderPrefixLength(const QString &path, const QString &folder)
{
    // An empty folder would be a prefix of every path, so it counts as no match.
    if (folder.isEmpty() || !path.startsWith(folder))
        return -1;
    // The match must end at a component border. With the folder "/shows/a", the path
    // "/shows/a/x.wav" gives 8, while "/shows/ab/x.wav" has a "b" at index 8 and gives -1. A
    // folder that ends in a slash, such as a root, brings its own border.
    if (path.size() == folder.size() || folder.endsWith(QLatin1Char('/'))
        || path.at(folder.size()) == QLatin1Char('/'))
        return int(folder.size());
    return -1;
}

} // namespace

// Builds a clip without any child widgets, which keeps a table of many clips light. The caption
// texts are filled here, because the painted state draws them straight from m_timeTexts.
Clip::Clip(QWidget *parent)
    : OrvContainer(parent)
{
    m_name = tr("Evenement");
    setContentsMargins(0, 0, 0, 0);
    // Until its controls are made the clip follows the pointer: its first
    // move over the clip makes them.
    setMouseTracking(true);
    setLegendeTime();
    setTimeVisible(CueGridState::isTimeVisible());

    if (factory())
        factory()->connectChild();
}

Clip::~Clip()
{
    // The children outlive this destructor: the focus leaving the name
    // editor while the widget tears them down would otherwise finish the
    // edit on a half-destroyed clip.
    const QObject *children[] = {m_nameEdit, m_playButton, m_stopButton};
    // The pointers are null when the controls were never made, and there is nothing to disconnect
    // then.
    for (const QObject *child : children)
        if (child)
            disconnect(child, nullptr, this, nullptr);
}

// Replaces the painted clip by real widgets, once. Everything set while the clip was only painted
// (name, name box look, playing state, caption texts, visibility, cell sheet) was kept in members
// and is carried over here, so a new setting of that kind needs a line here as well as in
// paintControls().
void Clip::ensureControls()
{
    if (m_nameEdit)
        return;
    // Tracking was only needed to notice the first move of the pointer over the clip.
    setMouseTracking(false);
    m_nameEdit = new ClipNameEdit(this);
    m_nameEdit->setAccessibleName(QStringLiteral("Name"));
    m_nameEdit->setFont(Utility::largeFont());
    m_nameEdit->setText(m_name);
    if (m_nameCentred)
        m_nameEdit->setAlignment(Qt::AlignCenter);
    // An invalid m_nameBase means that no special look was asked for, and the editor then keeps
    // the palette it inherits.
    if (m_nameBase.isValid()) {
        QPalette palette = m_nameEdit->palette();
        palette.setColor(QPalette::Window, m_nameBase);
        palette.setColor(QPalette::Base, m_nameBase);
        palette.setColor(QPalette::Text, m_nameText);
        palette.setColor(QPalette::HighlightedText, m_nameText);
        m_nameEdit->setPalette(palette);
        m_nameEdit->setTextMargins(0, 0, 0, 0);
    }
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &Clip::editNameFinished);

    auto makeButton = [this](const QString &text, const QString &accessibleName, const QIcon &icon) {
        auto *button = new QPushButton(text, this);
        button->setAccessibleName(accessibleName);
        button->setCheckable(false);
        button->setFont(Utility::largeFont());
        button->setIcon(icon);
        return button;
    };
    // The icon and the property follow m_isplaying, so controls made while the clip plays show the
    // playing state at once.
    m_playButton = makeButton(tr("Play"), QStringLiteral("Play"), m_isplaying ? playGreenIcon() : playGreyIcon());
    m_playButton->setProperty("isplaying", m_isplaying);
    m_stopButton = makeButton(tr("Stop"), QStringLiteral("Stop"), stopGreyIcon());
    connect(m_playButton, &QPushButton::clicked, this, &Clip::onPlayButtonClicked);
    connect(m_stopButton, &QPushButton::clicked, this, &Clip::onStopButtonClicked);

    for (int i = 0; i < 4; ++i) {
        // The label index is the index into m_timeTexts and into the label rectangles.
        // setLegendeTime() and placeControls() rely on the three having the same order.
        auto *label = new QLabel(m_timeTexts[i], this);
        label->setFont(Utility::smallFont());
        // A label lies over the clip and gets the double click first; the filter lets
        // eventFilter() turn it into timeDoubleClicked().
        label->installEventFilter(this);
        m_timeLabels.append(label);
    }

    m_nameEdit->setVisible(m_showName);
    m_playButton->setVisible(m_showPlay);
    m_stopButton->setVisible(m_showStop);
    for (QLabel *label : std::as_const(m_timeLabels))
        label->setVisible(m_timeVisible);
    // Must come before placeControls(), because the sheet can change the button fonts from which
    // the button widths are measured.
    if (!m_cellSheet.isEmpty())
        setStyleSheet(m_cellSheet);
    placeControls();

    // Called again after the constructor's call, now that the child widgets exist.
    if (factory())
        factory()->connectChild();
    controlsMade();
    // The host styles the new controls (selection frame and all).
    if (ClipHost *host = clipHost())
        host->clipControlsMade(this);
    update();
}

// This and the next three accessors make the controls on demand, so they do not return null, but
// calling one switches the clip from painting to widgets. Code that runs over many clips and only
// needs the name or the state should not go through them.
QLineEdit *Clip::nameEditor()
{
    ensureControls();
    return m_nameEdit;
}

QPushButton *Clip::playButton()
{
    ensureControls();
    return m_playButton;
}

QPushButton *Clip::stopButton()
{
    ensureControls();
    return m_stopButton;
}

QList<QLabel *> Clip::timeLabels()
{
    ensureControls();
    return m_timeLabels;
}

// Stores which controls show, for both states of the clip. Hidden ones take no room:
// controlRects() gives the height of a hidden name box back to the centring, and the stop button
// moves left when the play button is hidden.
void Clip::setControlsShown(bool name, bool play, bool stop)
{
    m_showName = name;
    m_showPlay = play;
    m_showStop = stop;
    invalidateControlRects();
    if (m_nameEdit) {
        m_nameEdit->setVisible(name);
        m_playButton->setVisible(play);
        m_stopButton->setVisible(stop);
        placeControls();
    }
    update();
}

// Keeps the colours for paintControls() and for ensureControls(). An invalid base colour asks for
// the ordinary look.
void Clip::setNameBoxLook(const QColor &base, const QColor &text, bool centred)
{
    m_nameBase = base;
    m_nameText = text;
    m_nameCentred = centred;
    update();
}

void Clip::setCellStyle(const QString &sheet, const QColor &cellColour)
{
    const bool changed = sheet != m_cellSheet || cellColour != m_cellColour;
    m_cellSheet = sheet;
    m_cellColour = cellColour;
    // Parsing a style sheet and polishing the children again is costly, so a call that changes
    // nothing ends here.
    if (!changed)
        return;
    // The sheet decides the caption font, and with it the width of the caption column. Before the
    // controls exist the sheet is only stored; ensureControls() applies it.
    invalidateControlRects();
    if (m_nameEdit) {
        setStyleSheet(sheet);
        placeControls();
    }
    update();
}

QFont Clip::captionFont() const
{
    return captionFontFor(!m_cellSheet.isEmpty());
}

// Static, so that minimumCellHeight() can measure the styled font without having a clip.
QFont Clip::captionFontFor(bool styled)
{
    QFont font = Utility::smallFont();
    // The cell style sheet sets the captions at 10 px.
    if (styled)
        font.setPixelSize(10);
    return font;
}

int Clip::nameBoxHeight()
{
    // A font 18 px high gives 24; one 13 px high would give 19 and is raised to 20.
    return std::max(20, QFontMetrics(Utility::largeFont()).height() + 6);
}

int Clip::buttonRowHeight()
{
    // Held between 14 and 16 px: a font height of 13 gives 15, and any height from 14 up gives 16.
    return std::clamp(QFontMetrics(Utility::largeFont()).height() + 2, 14, 16);
}

int Clip::minimumCellHeight()
{
    // The four time read-outs one font line each, or the name box over the
    // buttons, and the table's grid line.
    const int readOuts = 4 * QFontMetrics(captionFontFor(true)).height();
    // With captions 12 px high the read-outs need 48; a name box of 24 over a button row of 16
    // needs 40. The result is then 48 + 1 = 49.
    return std::max(readOuts, nameBoxHeight() + buttonRowHeight()) + 1;
}

// Lays out the cell: the caption column at the left, and beside it the name box over the button
// row, centred in height. Both the painted clip and the widgets take their places from here, so
// the cell does not jump when the controls are made. Hidden parts keep empty rectangles.
Clip::ControlRects Clip::controlRects() const
{
    // The cache is keyed by the size alone. Whoever changes another input, such as a text, a font
    // or a visibility, has to call invalidateControlRects() or placeControls().
    if (m_rectsFor == size())
        return m_rects;
    m_rectsFor = size();
    ControlRects &rects = m_rects;
    rects = ControlRects();
    const QRect area = rect().adjusted(2, 0, -2, 0);
    int left = area.left();
    if (m_timeVisible) {
        const QFontMetrics metrics(captionFont());
        // The column is as wide as its widest text plus 2 px, so all four lines start and end
        // together.
        int width = 0;
        for (const QString &text : m_timeTexts)
            width = std::max(width, metrics.horizontalAdvance(text) + 2);
        // Whole-number division: a height of 50 gives four lines of 12, and the 2 px left over
        // stay free at the bottom.
        const int lineHeight = area.height() / 4;
        for (int i = 0; i < 4; ++i)
            rects.labels[i] = QRect(left, area.top() + i * lineHeight, width, lineHeight);
        left += width;
    }
    const QRect column(QPoint(left, area.top()), area.bottomRight());
    const QFontMetrics large(Utility::largeFont());
    const int nameHeight = m_showName ? nameBoxHeight() : 0;
    const int buttonHeight = buttonRowHeight();
    int stopSide = buttonHeight;
    // The stop button may be asked to be larger than the row, but not taller than the column. With
    // a wanted side of 40, a row of 16 and a column of 30, it becomes 30.
    if (m_stopMinSide > 0)
        stopSide = std::min(std::max(m_stopMinSide, buttonHeight), std::max(column.height(), buttonHeight));
    const int rowHeight = (m_showPlay || m_showStop) ? std::max(buttonHeight, m_showStop ? stopSide : 0) : 0;
    // Centres name and buttons as one block. A column of 60 with a name box of 24 and a row of 16
    // leaves 20, so the block starts 10 px down. When the block is taller than the column it
    // starts at the top and overflows below.
    const int top = column.top() + std::max(0, (column.height() - nameHeight - rowHeight) / 2);
    if (m_showName)
        rects.name = QRect(column.left(), top, std::max(0, column.width()), nameHeight);
    // Icon, spacing and frame around the text; the made button's font may
    // come from a style sheet and be the wider one.
    const auto buttonWidth = [&large](const QString &text, QPushButton *button) {
        int width = large.horizontalAdvance(text);
        if (button) {
            // A font from a style sheet reaches the button only when it is polished, and measuring
            // earlier would give the width of the old font.
            button->ensurePolished();
            width = std::max(width, button->fontMetrics().horizontalAdvance(text));
        }
        return width + 16 + 4 + 8;
    };
    int x = column.left();
    const int buttonsTop = top + nameHeight;
    if (m_showPlay) {
        const int wanted = buttonWidth(tr("Play"), m_playButton);
        // QRect::right() is the last column inside the rectangle, hence the + 1 for the width
        // still free. A text 30 px wide wants 58; with only 40 left the button is 40 wide,
        // playText turns false and just the icon is shown.
        rects.play = QRect(x, buttonsTop, std::min(wanted, std::max(0, column.right() - x + 1)), buttonHeight);
        rects.playText = rects.play.width() >= wanted;
        x += rects.play.width();
    }
    if (m_showStop) {
        const int wanted = buttonWidth(tr("Stop"), m_stopButton);
        // The stop button starts where the play button ended, and is at least as wide as it is
        // high. When play has used up the width it gets zero width, and the painted clip then
        // leaves it out.
        rects.stop = QRect(x, buttonsTop, std::min(std::max(wanted, stopSide), std::max(0, column.right() - x + 1)),
                           stopSide);
        rects.stopText = rects.stop.width() >= wanted;
    }
    return rects;
}

// Drops the cached layout and moves the widgets to the new one. The drop comes before the test for
// controls because the painted clip reads the same cache.
void Clip::placeControls()
{
    invalidateControlRects();
    if (!m_nameEdit)
        return;
    const ControlRects rects = controlRects();
    for (int i = 0; i < m_timeLabels.size(); ++i)
        m_timeLabels.at(i)->setGeometry(rects.labels[i]);
    m_nameEdit->setGeometry(rects.name);
    const auto place = [](QPushButton *button, const QRect &area, bool withText, const QString &text) {
        button->setGeometry(area);
        button->setText(withText ? text : QString());
        // A button too narrow for its text shows the text as a tooltip instead.
        button->setToolTip(withText ? QString() : text);
    };
    place(m_playButton, rects.play, rects.playText, tr("Play"));
    place(m_stopButton, rects.stop, rects.stopText, tr("Stop"));
}

void Clip::retranslateUi()
{
    OrvContainer::retranslateUi();
    // Sets the button texts in the new language along with the places, since their widths depend
    // on the words.
    placeControls();
    update();
}

void Clip::resizeEvent(QResizeEvent *event)
{
    OrvContainer::resizeEvent(event);
    placeControls();
}

bool Clip::event(QEvent *event)
{
    // The pointer moving over the clip makes its controls, ready for a
    // click. A clip that a GO's scroll brings under a still pointer waits
    // for it to move: making them there would hold the GO's first light
    // steps back by tens of milliseconds.
    if (event->type() == QEvent::MouseMove && !m_nameEdit && isVisible())
        ensureControls();
    return OrvContainer::event(event);
}

void Clip::mousePressEvent(QMouseEvent *event)
{
    // A press that came without the mouse entering first: the controls are
    // made for the next click, this one goes to the table.
    if (!m_nameEdit)
        ensureControls();
    OrvContainer::mousePressEvent(event);
}

void Clip::paintEvent(QPaintEvent *event)
{
    OrvContainer::paintEvent(event);
    // Once made, the controls and the cell style sheet draw the clip.
    if (m_nameEdit)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A dynamic property, read at each paint; an unset one reads as false.
    const bool selected = property("selected").toBool();
    // The cell look of the style sheet, painted.
    if (selected) {
        // The rectangle is drawn in by half the pen width, 1.5 for a pen of 3, so that the whole
        // stroke stays inside the widget. The other frames in this method follow the same rule.
        painter.setPen(QPen(QColor(255, 245, 160, 245), 3));
        painter.setBrush(QColor(255, 235, 120, 55));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    } else if (m_cellColour.isValid()) {
        // The test for a positive type keeps a negative value, whose bit pattern sets most flags,
        // from passing as a stop clip. Stop clips show only their outline.
        const bool stopLook = type() > 0 && (type() & Utility::Stop);
        painter.setPen(QPen(m_cellColour.darker(140), 1));
        painter.setBrush(stopLook ? QBrush(Qt::transparent) : QBrush(m_cellColour));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintControls(painter, controlRects());
    // Drawn after the controls so that the half-transparent yellow lies over them.
    if (selected) {
        // The selection frame, as the table's overlay draws it.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 0), 4));
        painter.setBrush(QColor(255, 255, 0, 110));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
    }
}

// Draws the caption, name box and buttons as the widgets would look, in the places given by
// controlRects(). The painter comes in without antialiasing, which keeps the straight edges sharp.
void Clip::paintControls(QPainter &painter, const ControlRects &rects)
{
    // Both the colour and the sheet must be set. Otherwise text and name box take the palette
    // colours, as they have no cell colour to stand out from.
    const bool cellLook = m_cellColour.isValid() && !m_cellSheet.isEmpty();
    const QColor text = cellLook ? contrastTextColor(m_cellColour) : palette().color(QPalette::WindowText);
    if (m_timeVisible) {
        painter.setFont(captionFont());
        painter.setPen(text);
        for (int i = 0; i < 4; ++i)
            painter.drawText(rects.labels[i], Qt::AlignLeft | Qt::AlignVCenter, m_timeTexts[i]);
    }
    if (m_showName && !rects.name.isEmpty()) {
        QColor base = palette().color(QPalette::Base);
        QColor nameText = palette().color(QPalette::Text);
        QColor border = palette().color(QPalette::Mid);
        int padding = 3;
        // The name box takes the look set by setNameBoxLook() first, then a lighter shade of the
        // cell colour, then the palette. Stop clips skip the second choice because their cell is
        // not filled.
        if (m_nameBase.isValid()) {
            base = m_nameBase;
            nameText = m_nameText;
            border = m_nameBase;
            padding = 0;
        } else if (cellLook && !(type() > 0 && (type() & Utility::Stop))) {
            base = m_cellColour.lighter(118);
            nameText = text;
            border = m_cellColour.darker(140);
        }
        painter.setPen(border);
        painter.setBrush(base);
        // A one-pixel pen makes drawRect() cover one pixel more than the given width and height,
        // so the rectangle is reduced by one to stay within its area.
        painter.drawRect(rects.name.adjusted(0, 0, -1, -1));
        painter.setFont(Utility::largeFont());
        painter.setPen(nameText);
        const QRect textArea = rects.name.adjusted(1 + padding, 1, -1 - padding, -1);
        // A name too long for the box ends in an ellipsis; m_name itself is not shortened.
        const QString shown = painter.fontMetrics().elidedText(m_name, Qt::ElideRight, textArea.width());
        painter.drawText(textArea, (m_nameCentred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, shown);
    }
    auto drawButton = [&](const QRect &area, const QString &label, const QIcon &icon) {
        if (area.isEmpty())
            return;
        // Every clip's buttons look alike: each look is drawn once.
        const qreal ratio = painter.device()->devicePixelRatioF();
        // The key must hold whatever changes the picture. An input added to the drawing below and
        // left out here would let one clip show the picture made for another.
        const QString key = QStringLiteral("clipButton/%1x%2@%3/%4/%5/%6")
                                .arg(area.width())
                                .arg(area.height())
                                .arg(ratio)
                                .arg(label)
                                .arg(icon.cacheKey())
                                .arg(palette().cacheKey());
        QPixmap look;
        if (!QPixmapCache::find(key, &look)) {
            // The pixmap is sized in device pixels and drawn in logical ones: an area of 60 by 16
            // at a ratio of 2 makes a pixmap of 120 by 32, which keeps the text sharp.
            look = QPixmap(area.size() * ratio);
            look.setDevicePixelRatio(ratio);
            look.fill(Qt::transparent);
            QPainter lookPainter(&look);
            QStyleOptionButton option;
            option.initFrom(this);
            option.rect = QRect(QPoint(0, 0), area.size());
            option.text = label;
            option.icon = icon;
            option.iconSize = QSize(16, 16);
            option.state = QStyle::State_Enabled | QStyle::State_Raised;
            option.fontMetrics = QFontMetrics(Utility::largeFont());
            lookPainter.setFont(Utility::largeFont());
            // Drawn by the plain style: the clip's own sheet styles the clip.
            QApplication::style()->drawControl(QStyle::CE_PushButton, &option, &lookPainter, nullptr);
            // The painter has to end before the pixmap is copied into the cache and drawn.
            lookPainter.end();
            QPixmapCache::insert(key, look);
        }
        painter.drawPixmap(area.topLeft(), look);
    };
    if (m_showPlay)
        drawButton(rects.play, rects.playText ? tr("Play") : QString(), m_isplaying ? playGreenIcon() : playGreyIcon());
    if (m_showStop)
        drawButton(rects.stop, rects.stopText ? tr("Stop") : QString(), stopGreyIcon());
}

// Stands for the show folder at the front of a stored path, so that a show can move with its
// media. Saved files contain this text: changing it would leave their paths unresolved.
QString Clip::projectFolderMarker()
{
    return QStringLiteral("/rarevevedizeruvoridaviruvor343");
}

QString Clip::showFolder()
{
    const QString project = Utility::projectPath();
    if (project.isEmpty())
        return QString();
    // Cleaned and with forward slashes, because the prefix tests compare text and a doubled slash
    // or a ".." would hide a match.
    return QDir::cleanPath(comparable(QFileInfo(project).absolutePath()));
}

QString Clip::absoluteFilepath() const
{
    return absolutePathOf(m_filepath);
}

// Puts the show folder back in place of the marker; a path without the marker comes back
// unchanged. With the show in "/shows/a", the marker followed by "/audio/x.wav" becomes
// "/shows/a/audio/x.wav".
QString Clip::absolutePathOf(const QString &stored)
{
    const QString marker = projectFolderMarker();
    const QString folder = showFolder();
    // Without a show path the marker cannot be resolved: the path is given
    // back as stored rather than against an unrelated folder.
    if (folder.isEmpty() || folderPrefixLength(comparable(stored), marker) < 0)
        return stored;
    const QString rest = comparable(stored).mid(marker.size());
    if (rest.isEmpty())
        return folder;
    QString base = folder;
    // A root folder keeps its slash even when cleaned. The rest begins with one too, so this one
    // is removed to avoid a double.
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + rest;
}

// The reverse of absolutePathOf(). The result depends on the show path at the time of the call: a
// path set while no show path is known is stored as given.
void Clip::setFilepath(const QString &path)
{
    const QString folder = showFolder();
    const QString candidate = comparable(path);
    // Only the leading occurrence of the show folder is replaced, and only
    // when the path lies inside it; a path already relative to the marker
    // stays as it is.
    const int prefix = folderPrefixLength(candidate, folder);
    if (prefix < 0 || folderPrefixLength(candidate, projectFolderMarker()) >= 0) {
        m_filepath = path;
        return;
    }
    QString rest = candidate.mid(prefix);
    // Needed when the folder ends in a slash. With the folder "/", the path "/x.wav" leaves
    // "x.wav", which would otherwise stick to the marker without a separator.
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    m_filepath = projectFolderMarker() + rest;
}

bool Clip::hasFadeInCurveOverride() const
{
    return isCurve(m_fadeInCurveOverride);
}

bool Clip::hasFadeOutCurveOverride() const
{
    return isCurve(m_fadeOutCurveOverride);
}

namespace {
int defaultCurveOfType(int type)
{
    // Zero or less is no kind at all, and a negative value would pass the bit tests below.
    if (type <= 0)
        return FadeCurve::Linear;
    // The type is a set of flags, so the order of the tests decides: a type with both the audio
    // and the video flag fades by the audio default.
    if (type & Utility::Audio)
        return defaultAudioFadeCurve();
    if (type & Utility::Video)
        return defaultVideoFadeCurve();
    if (type & (Utility::Light | Utility::LightFx))
        return defaultLightFadeCurve();
    if (type & Utility::Autom)
        return defaultAutomationFadeCurve();
    return FadeCurve::Linear;
}
} // namespace

int Clip::effectiveFadeCurve() const
{
    // The default is looked up at each call and not stored, so a clip without its own curve
    // follows a changed default.
    return hasFadeInCurveOverride() ? m_fadeInCurveOverride : defaultCurveOfType(type());
}

int Clip::effectiveFadeOutCurve() const
{
    return hasFadeOutCurveOverride() ? m_fadeOutCurveOverride : defaultCurveOfType(type());
}

ClipHost *Clip::clipHost() const
{
    // A clip sits in the table's viewport, or in its holder of clips out of
    // view: the table is the first ancestor that hosts clips.
    for (QObject *ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto *host = dynamic_cast<ClipHost *>(ancestor))
            return host;
    }
    return nullptr;
}

QPointer<OrvWidget> Clip::track() const
{
    // A track bound by setTrack() wins. Without one, or after the bound track has been destroyed,
    // which empties the QPointer, the track comes from the clip's column in the table.
    if (m_track)
        return m_track;
    const int col = column();
    if (col < 0)
        return {};
    // Outside a table there is no host, and the result is null; callers must test for it.
    if (ClipHost *host = clipHost())
        return QPointer<OrvWidget>(host->trackAtColumn(col));
    return {};
}

// Null when the clip has no track, or when its track is not one that carries a player.
QPointer<QObject> Clip::player() const
{
    const QPointer<OrvWidget> bound = track();
    if (auto *withPlayer = dynamic_cast<ClipTrack *>(bound.data()))
        return QPointer<QObject>(withPlayer->clipPlayer());
    return {};
}

bool Clip::isPlayable() const
{
    return hasLivePlayer();
}

bool Clip::hasLivePlayer() const
{
    return !player().isNull();
}

bool Clip::canPlay() const
{
    return hasLivePlayer() && isReadable();
}

// Takes all points in milliseconds at once. A negative value means the point is not known: the
// millisecond member stores it, while the seconds member keeps what it had.
void Clip::setPointsMs(qint64 lenghtMs, qint64 startMs, qint64 endMs, qint64 loopStartMs,
                       qint64 loopEndMs)
{
    m_lenghtMs = lenghtMs;
    m_startMs = startMs;
    m_endMs = endMs;
    m_loopStartMs = loopStartMs;
    m_loopEndMs = loopEndMs;
    if (m_startMs >= 0)
        m_start = double(m_startMs) / 1000.0;
    if (m_endMs >= 0)
        m_end = double(m_endMs) / 1000.0;
    if (m_loopStartMs >= 0)
        m_loopStart = double(m_loopStartMs) / 1000.0;
    if (m_loopEndMs >= 0)
        m_loopEnd = double(m_loopEndMs) / 1000.0;
}

// ---- play and stop ---------------------------------------------------------

QVariantHash Clip::playPayload()
{
    QJsonObject object;
    save(object);
    return payloadOf(object);
}

QVariantHash Clip::payloadOf(const QJsonObject &object) const
{
    QVariantHash payload = object.toVariantHash();
    // Players open the media directly: the show folder goes back in front
    // of a marked path here, the stored form keeps the marker.
    const QString filepathKey = QStringLiteral("filepath");
    // An object that save() left empty has no path key, and none is added to it.
    if (payload.contains(filepathKey))
        payload.insert(filepathKey, absoluteFilepath());
    return payload;
}

void Clip::play(bool withoutfade)
{
    const QVariantHash payload = playPayload();
    // The request to play goes out before the one to stop other clips. The second carries this
    // clip's fade-out time and delay.
    emit needPlay(payload, m_row, column(), withoutfade);
    emit stopOtherClip(m_row, column(), m_outtime, m_delayout);
}

// The value -1 for either argument means the clip's own fade-out time or delay, each decided
// separately: stop(0, -1) stops without a fade but after the clip's delay.
void Clip::stop(double timeout, double delayout)
{
    if (timeout == -1) {
        timeout = m_outtime;
        qCDebug(lcPerf) << "[Clip::stop] timeout was -1, using m_outtime=" << timeout;
    }
    if (delayout == -1) {
        delayout = m_delayout;
        qCDebug(lcPerf) << "[Clip::stop] delayout was -1, using m_delayout=" << delayout;
    }
    qCDebug(lcPerf) << "[Clip::stop] Emitting needStop(" << m_row << column() << timeout
                    << delayout << ")";
    emit needStop(m_row, column(), timeout, delayout);
    qCDebug(lcPerf) << "[Clip::stop] needStop emitted";
}

void Clip::clickPlay()
{
    // Makes the controls if needed, then presses the button visibly. The click arrives when the
    // button is released a moment later, so play() has not run yet when this returns.
    playButton()->animateClick();
}

void Clip::clickStop()
{
    stopButton()->animateClick();
}

void Clip::onPlayButtonClicked()
{
    play();
}

void Clip::onStopButtonClicked()
{
    stop();
}

// ---- name, caption and display --------------------------------------------

void Clip::setName(const QString &name)
{
    m_name = name;
    setWindowTitle(name);
    // QLineEdit::setText() does not emit editingFinished, so this does not come back through
    // editNameFinished().
    if (m_nameEdit)
        m_nameEdit->setText(name);
    else
        update();
}

bool Clip::isDefaultName(const QString &name)
{
    // A name of blanks only counts as unset, just as an empty one does.
    const QString trimmed = name.trimmed();
    // The source text, the running language's and the English catalogue's.
    return trimmed.isEmpty() || trimmed == QLatin1String("Evenement") || trimmed == tr("Evenement")
           || trimmed == QLatin1String("Event");
}

// Points the clip at another file and renames it only if its name was a default or came from the
// old file. "intro" with "intro.wav" becomes "finale" when linked to "finale.mp3"; a name such as
// "Opening scene" stays. Returns true only when the name changed hands.
bool Clip::relinkMedia(const QString &path)
{
    // A name taken from the file the clip played before is no name of the
    // operator's either.
    const QFileInfo before(absoluteFilepath());
    const QString current = name().trimmed();
    const bool fromOldFile = !before.fileName().isEmpty()
                             && (current == before.completeBaseName() || current == before.fileName());
    // The old name and path have to be read before this line, which overwrites the path they are
    // compared with.
    setFilepath(path);
    const QString baseName = QFileInfo(path).completeBaseName();
    if (baseName.isEmpty() || !(isDefaultName(current) || fromOldFile))
        return false;
    setName(baseName);
    return true;
}

void Clip::editNameFinished()
{
    // Until editing finishes, by Return or by losing the focus, m_name keeps the old name, and
    // save() writes that one.
    if (m_nameEdit)
        m_name = m_nameEdit->text();
}

void Clip::setTimeVisible(bool visible)
{
    if (m_timeVisible == visible)
        return;
    m_timeVisible = visible;
    for (QLabel *label : std::as_const(m_timeLabels))
        label->setVisible(visible);
    // Showing or hiding the caption column moves and resizes everything to its right.
    placeControls();
    update();
}

void Clip::setLegendeTime()
{
    // The order is what the cell shows from top to bottom: fade-out time, fade-in time, fade-in
    // delay, fade-out delay.
    const double times[4] = {m_outtime, m_intime, m_delayin, m_delayout};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        QString text = Utility::durationText(times[i]);
        // Different times can give the same text, and one edit usually changes one line. Only a
        // changed text costs a new layout.
        if (text == m_timeTexts[i])
            continue;
        m_timeTexts[i] = std::move(text);
        changed = true;
        // The label list is empty until the controls are made.
        if (i < m_timeLabels.size())
            m_timeLabels.at(i)->setText(m_timeTexts[i]);
    }
    if (changed) {
        placeControls();
        update();
    }
}

void Clip::setIsplaying(bool playing)
{
    // Noted before the member changes. Only a change from playing to stopped counts, so a repeated
    // stop does not send playingEnded again.
    const bool ended = m_isplaying && !playing;
    m_isplaying = playing;
    if (ClipHost *host = clipHost())
        host->clipPlayingChanged(this, playing);
    if (!m_playButton) {
        update();
    } else {
        m_playButton->setIcon(playing ? playGreenIcon() : playGreyIcon());
        m_playButton->setProperty("isplaying", playing);
        // A style sheet rule that tests a dynamic property is not looked at again when the
        // property changes; unpolishing and polishing makes it apply.
        m_playButton->style()->unpolish(m_playButton);
        m_playButton->style()->polish(m_playButton);
        m_playButton->update();
    }
    // Sent last, so that receivers find the state and the button already updated.
    if (ended)
        emit playingEnded(m_row, column());
}

// ---- setters ---------------------------------------------------------------
// Values that are not finite are refused: they would reach the players.

void Clip::setIntime(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_intime = ms;
    setLegendeTime();
}

void Clip::setOuttime(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_outtime = ms;
    setLegendeTime();
}

void Clip::setDelayin(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_delayin = ms;
    setLegendeTime();
}

void Clip::setDelayout(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_delayout = ms;
    setLegendeTime();
}

void Clip::setFollowtime(double ms)
{
    if (!std::isfinite(ms))
        return;
    m_followtime = ms;
    setLegendeTime();
}

void Clip::setGain(double gain)
{
    if (!std::isfinite(gain))
        return;
    m_gain = gain;
    // Emitted at each accepted call, even for an unchanged gain. load() writes m_gain directly and
    // does not emit it.
    emit gainChanged(gain);
}

void Clip::setStart(double seconds)
{
    if (std::isnan(seconds))
        return;
    m_start = seconds;
    // The two forms are set together, because save() prefers the milliseconds whenever they are
    // known: 2.5 gives 2500, and a negative start gives -1, for not known. The other three point
    // setters work the same way.
    m_startMs = secondsToMs(seconds);
}

void Clip::setEnd(double seconds)
{
    if (std::isnan(seconds))
        return;
    m_end = seconds;
    m_endMs = secondsToMs(seconds);
}

void Clip::setLoopStart(double seconds)
{
    if (std::isnan(seconds))
        return;
    m_loopStart = seconds;
    m_loopStartMs = secondsToMs(seconds);
}

void Clip::setLoopEnd(double seconds)
{
    if (std::isnan(seconds))
        return;
    m_loopEnd = seconds;
    m_loopEndMs = secondsToMs(seconds);
}

void Clip::setLenght(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    m_lenght = seconds;
}

void Clip::setFadeInCurveOverride(int curve)
{
    // A number that names no curve is stored as -1, which stands for no override, so
    // effectiveFadeCurve() goes back to the default of the type.
    m_fadeInCurveOverride = isCurve(curve) ? curve : -1;
}

void Clip::setFadeOutCurveOverride(int curve)
{
    m_fadeOutCurveOverride = isCurve(curve) ? curve : -1;
}

void Clip::setTrack(QPointer<OrvWidget> track)
{
    m_track = track;
    // The id is kept when the track is taken away: after setTrack(nullptr), save() can still write
    // which track the clip belonged to.
    if (m_track)
        m_savedTrackId = m_track->id();
}

// ---- JSON ------------------------------------------------------------------

QString Clip::save(QJsonObject &object)
{
    // An unreadable clip leaves the object untouched and still returns an empty text, so the
    // return value does not tell whether anything was written.
    if (!isReadable())
        return QString();

    object.insert(QStringLiteral("ID"), id().toString(QUuid::WithoutBraces));
    object.insert(QStringLiteral("name"), m_name);
    object.insert(QStringLiteral("timein"), m_intime);
    object.insert(QStringLiteral("timeout"), m_outtime);
    object.insert(QStringLiteral("delayin"), m_delayin);
    object.insert(QStringLiteral("delayout"), m_delayout);
    object.insert(QStringLiteral("timefollow"), m_followtime);
    // The key is left out when there is no override; readCurve in load() takes an absent key as
    // -1.
    if (hasFadeInCurveOverride())
        object.insert(QStringLiteral("fadeInCurveOverride"), FadeCurve::toKey(m_fadeInCurveOverride));
    if (hasFadeOutCurveOverride())
        object.insert(QStringLiteral("fadeOutCurveOverride"),
                      FadeCurve::toKey(m_fadeOutCurveOverride));
    object.insert(QStringLiteral("type"), type());
    object.insert(QStringLiteral("row"), m_row);
    object.insert(QStringLiteral("column"), m_column);
    qCDebug(lcPerf) << "[ProjectSave] save scene position" << id() << "row=" << m_row
                    << "column=" << m_column << "trackIndex=" << -1;
    // Written in the stored form, with the marker. payloadOf() replaces it for players.
    object.insert(QStringLiteral("filepath"), m_filepath);

    // Audio and video clips write a point only once it is known in
    // milliseconds; the other kinds always write the seconds form.
    const bool media = type() == Utility::Audio || type() == Utility::Video;
    auto writePoint = [&](const char *secondsKey, const char *msKey, qint64 ms, double seconds) {
        // A known point is written in both forms from the one millisecond value, so they cannot
        // disagree: 2500 gives 2.5 and 2500.
        if (ms >= 0) {
            object.insert(QLatin1String(secondsKey), double(ms) / 1000.0);
            object.insert(QLatin1String(msKey), ms);
        } else if (!media) {
            object.insert(QLatin1String(secondsKey), seconds);
        }
    };
    writePoint("startpoint", "startPointMs", m_startMs, m_start);
    writePoint("endpoint", "endPointMs", m_endMs, m_end);
    writePoint("startlooppoint", "startLoopPointMs", m_loopStartMs, m_loopStart);
    writePoint("endlooppoint", "endLoopPointMs", m_loopEndMs, m_loopEnd);

    object.insert(QStringLiteral("lenght"), m_lenght);
    object.insert(QStringLiteral("isloop"), m_islooped);
    object.insert(QStringLiteral("nbloop"), m_numberOfLoop);
    object.insert(QStringLiteral("gain"), m_gain);

    const QPointer<OrvWidget> bound = track();
    // The track the clip is on now comes first, and the remembered id is used only when there is
    // none.
    if (bound)
        object.insert(QStringLiteral("savedTrackId"), bound->id().toString(QUuid::WithoutBraces));
    else if (!m_savedTrackId.isNull())
        object.insert(QStringLiteral("savedTrackId"), m_savedTrackId.toString(QUuid::WithoutBraces));
    return QString();
}

// Reads what save() writes and returns the problems as text, one per line; an empty text means
// none. A bad or absent value does not stop the reading, so the clip ends up with whatever could
// be restored, and the members of absent keys keep their former values except where a reader below
// says otherwise.
QString Clip::load(const QJsonObject &object)
{
    if (!isReadable())
        return tr("Clip non lisible") + kLineEnd;
    if (object.isEmpty())
        return tr("Clip JSON is empty") + kLineEnd;

    QString errors;
    auto missing = [&errors](const QString &message) { errors += message + kLineEnd; };
    auto invalid = [&errors](const QString &message) {
        errors += message + tr(" (invalid conversion)") + kLineEnd;
    };
    auto value = [&object](const char *key) { return object.value(QLatin1String(key)); };
    auto has = [&object](const char *key) { return object.contains(QLatin1String(key)); };

    // Number rule: absent is an error; a value that is no number reads 0.
    auto readNumber = [&](const char *key, double *member, const QString &message) {
        if (!has(key)) {
            missing(message);
            return;
        }
        double number = 0.0;
        if (toNumber(value(key), &number)) {
            *member = number;
        } else {
            *member = 0.0;
            invalid(message);
        }
    };
    // Integer rule: absent is an error; a value that is no whole number reads 0.
    auto readInteger = [&](const char *key, int *member, const QString &message) {
        if (!has(key)) {
            missing(message);
            return false;
        }
        int number = 0;
        if (!toWholeInt(value(key), &number))
            invalid(message);
        *member = number;
        // Tells whether the key was there, not whether its value was good: a row of 7.5 becomes 0
        // with an error, yet still counts as having a position.
        return true;
    };

    // An absent id is no error; the clip keeps the one it has.
    if (has("ID")) {
        const QUuid uuid = QUuid::fromString(value("ID").toString());
        if (uuid.isNull())
            invalid(tr("Unable to restore clip id"));
        else
            setID(uuid);
    }

    if (!has("type")) {
        missing(tr("Unable to restore type"));
    } else {
        int kind = 0;
        // Unlike row and column, a bad type does not become 0 but leaves the type as it was.
        if (toWholeInt(value("type"), &kind))
            setType(kind);
        else
            invalid(tr("Unable to restore type"));
    }

    const bool hasRow = readInteger("row", &m_row, tr("Unable to restore row"));
    const bool hasColumn = readInteger("column", &m_column, tr("Unable to restore column"));
    if (!hasRow || !hasColumn)
        qCWarning(lcPerf) << "[ProjectLoad] legacy scene without position, auto placing" << id()
                          << "row=" << m_row << "column=" << m_column;
    qCDebug(lcPerf) << "[ProjectLoad] restore scene position" << id() << "row=" << m_row
                    << "column=" << m_column << "trackIndex=" << -1;

    readNumber("gain", &m_gain, tr("Unable to restore gain"));

    if (!has("filepath"))
        missing(tr("Unable to restore file path"));
    else if (!value("filepath").isString())
        invalid(tr("Unable to restore file path"));
    else
        setFilepath(value("filepath").toString());

    struct Point
    {
        const char *secondsKey;
        const char *msKey;
        double *seconds;
        qint64 *ms;
        QString message;
    };
    // Each entry ties the two keys of a point to its two members, so the passes below treat the
    // four alike.
    const Point points[4] = {
        {"startpoint", "startPointMs", &m_start, &m_startMs, tr("Unable to restore start point")},
        {"endpoint", "endPointMs", &m_end, &m_endMs, tr("Unable to restore end point")},
        {"startlooppoint", "startLoopPointMs", &m_loopStart, &m_loopStartMs,
         tr("Unable to restore loop start point")},
        {"endlooppoint", "endLoopPointMs", &m_loopEnd, &m_loopEndMs,
         tr("Unable to restore loop end point")},
    };
    bool secondsRead[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        const Point &p = points[i];
        if (!has(p.secondsKey))
            continue;
        const QJsonValue v = value(p.secondsKey);
        // Only a true JSON number is taken here; text that holds a number, which readNumber
        // accepts, is an error for a point.
        if (v.isDouble() && std::isfinite(v.toDouble())) {
            *p.seconds = v.toDouble();
            secondsRead[i] = true;
        } else {
            invalid(p.message);
        }
    }

    readNumber("lenght", &m_lenght, tr("Unable to restore length"));

    // The millisecond key decides when it is usable. Otherwise the value is worked out from the
    // seconds, and -1 is stored when there are none.
    for (int i = 0; i < 4; ++i) {
        const Point &p = points[i];
        qint64 ms = -1;
        bool fromMsKey = false;
        if (has(p.msKey)) {
            fromMsKey = toMs(value(p.msKey), &ms);
            if (!fromMsKey)
                invalid(p.message);
        }
        if (!fromMsKey)
            ms = secondsRead[i] ? secondsToMs(*p.seconds) : -1;
        *p.ms = ms;
    }
    // Brings the seconds into line with the milliseconds. With startpoint 2.4 and startPointMs
    // 2500, m_start ends as 2.5; without the second key it stays 2.4 and m_startMs becomes 2400.
    for (const Point &p : points) {
        if (*p.ms >= 0)
            *p.seconds = double(*p.ms) / 1000.0;
    }

    if (!has("isloop"))
        missing(tr("Unable to restore loop"));
    else if (!value("isloop").isBool())
        invalid(tr("Unable to restore loop"));
    else
        m_islooped = value("isloop").toBool();

    readInteger("nbloop", &m_numberOfLoop, tr("Unable to restore loop count"));

    if (!has("name"))
        missing(tr("Unable to restore name"));
    else if (!value("name").isString())
        invalid(tr("Unable to restore name"));
    else
        setName(value("name").toString());

    // Times by the number rule, held within the time window's range.
    bool clamped = false;
    auto readTime = [&](const char *key, double *member, const QString &message) {
        readNumber(key, member, message);
        // Without the key the member was not read, so it is not clamped either.
        if (!has(key))
            return;
        const double bounded = std::clamp(*member, -kMaxTimeMs, kMaxTimeMs);
        // The flag is gathered over all the times, so that one warning covers the whole clip.
        clamped = clamped || bounded != *member;
        *member = bounded;
    };
    readTime("timein", &m_intime, tr("Unable to restore fade in time"));
    readTime("timeout", &m_outtime, tr("Unable to restore fade out time"));

    // The shorter key wins when both are present. The second one is only looked at in its absence,
    // and an error is noted when neither exists.
    if (has("delayin"))
        readTime("delayin", &m_delayin, tr("Unable to restore fade in delay"));
    else if (has("timedelayin"))
        readTime("timedelayin", &m_delayin, tr("Unable to restore fade in delay"));
    else
        missing(tr("Unable to restore fade in delay"));
    if (has("delayout"))
        readTime("delayout", &m_delayout, tr("Unable to restore fade out delay"));
    else if (has("timedelayout"))
        readTime("timedelayout", &m_delayout, tr("Unable to restore fade out delay"));
    else
        missing(tr("Unable to restore fade out delay"));

    readTime("timefollow", &m_followtime, tr("Unable to restore follow time"));
    // The name was restored further up, so the warning shows the loaded name when the file had
    // one.
    if (clamped)
        qWarning().noquote() << QStringLiteral("[Clip] times out of range clamped for clip %1").arg(m_name);

    auto readCurve = [&](const char *key, int *member, const QString &message) {
        if (!has(key)) {
            *member = -1;
            return;
        }
        if (!value(key).isString()) {
            *member = -1;
            invalid(message);
            return;
        }
        // A text that names no curve reads as the first one, "Linear".
        *member = FadeCurve::fromKey(value(key).toString());
    };
    readCurve("fadeInCurveOverride", &m_fadeInCurveOverride, tr("Unable to restore fade in curve"));
    readCurve("fadeOutCurveOverride", &m_fadeOutCurveOverride,
              tr("Unable to restore fade out curve"));

    if (has("savedTrackId")) {
        const QUuid uuid = QUuid::fromString(value("savedTrackId").toString());
        // An empty text is accepted and clears the remembered track, while a text that is no id is
        // an error and leaves the former one.
        if (uuid.isNull() && !value("savedTrackId").toString().isEmpty())
            invalid(tr("Unable to restore track id"));
        else
            m_savedTrackId = uuid;
    }

    // The times above were written straight into the members, past the setters, so the caption has
    // to be refreshed here.
    setLegendeTime();
    return errors;
}

// ---- controllable parameters and events -----------------------------------

QMap<QString, QPointer<QObject>> Clip::getControlableParameters()
{
    QMap<QString, QPointer<QObject>> parameters;
    // A clip that cannot be automated, or is disabled, offers nothing. setControlableParameters()
    // makes the same test again, since the state can change in between.
    if (!isAutomable() || !isEnabled())
        return parameters;
    parameters.insert(QStringLiteral("Play"), this);
    parameters.insert(QStringLiteral("Stop"), this);
    parameters.insert(QStringLiteral("Gain"), this);
    return parameters;
}

void Clip::setControlableParameters(const QString &key, qreal value)
{
    if (!isAutomable() || !isEnabled())
        return;
    if (key == QLatin1String("play")) {
        // Zero and negative values do nothing, so a control that sends 1 when pressed and 0 when
        // released clicks once.
        if (value > 0)
            clickPlay();
    } else if (key == QLatin1String("stop")) {
        if (value > 0)
            clickStop();
    } else if (key == QLatin1String("gain")) {
        setGain(value);
    }
}

bool Clip::eventFilter(QObject *watched, QEvent *event)
{
    if (OrvContainer::eventFilter(watched, event))
        return true;
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLabel *label : std::as_const(m_timeLabels)) {
            if (watched == label) {
                emit timeDoubleClicked();
                // Ends the event here. Passed on to the clip, the same double click would reach
                // mouseDoubleClickEvent() and send the signal a second time.
                return true;
            }
        }
    }
    return false;
}

void Clip::mouseDoubleClickEvent(QMouseEvent *event)
{
    OrvContainer::mouseDoubleClickEvent(event);
    // On the caption: painted, or the labels made by this click's press.
    if (m_timeVisible) {
        // The rectangles and the event position are both in the clip's own coordinates, so they
        // compare directly.
        const ControlRects rects = controlRects();
        for (const QRect &label : rects.labels) {
            if (label.contains(event->position().toPoint())) {
                emit timeDoubleClicked();
                // A double click on the caption opens the times with any button and does not count
                // as one on the clip, which needs the left button without modifier keys.
                return;
            }
        }
    }
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
        emit clipDoubleClicked(m_row, column());
}
