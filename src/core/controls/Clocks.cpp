/*
 * Puts an analog and a digital clock into one layout and shows one of them at a time. The menu
 * switch and the analog property both end in setAnalog(), whose signal brings the check mark into
 * line. A background chosen from the menu goes through pictureFromFile() to a setter, which keeps
 * a copy and hands it to its clock. The clocks must exist before the actions, because
 * createActions() ends in retranslateUi(), which uses both clocks without a null check.
 */
#include "core/controls/Clocks.h"

#include "core/Utility.h"
#include "core/controls/AnalogClock.h"
#include "core/controls/DigitalClock.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QSignalBlocker>

Clocks::Clocks(QWidget *parent)
    : OrvWidget(parent)
{
    setupForm();
    createActions();
    // The context menu is made up of the widget's own actions, in the order createActions() adds
    // them. The analog clock has no menu of its own and leaves the right click to this one.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Matches the initial m_analog and the unchecked switch; set directly, so no analogChanged is
    // sent during construction.
    m_analogClock->hide();
    m_digitalClock->show();
    update();
}

Clocks::~Clocks() = default;

void Clocks::setupForm()
{
    // A name that is already set is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AllClocks"));
    resize(123, 93);

    // A box layout gives no room to a hidden widget, so with no spacing and no margins the visible
    // clock fills the whole area.
    m_layout = new QHBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_analogClock = new AnalogClock(this);
    m_analogClock->setObjectName(QStringLiteral("analogClock"));
    m_layout->addWidget(m_analogClock);

    m_digitalClock = new DigitalClock(this);
    m_digitalClock->setObjectName(QStringLiteral("digitalClock"));
    m_digitalClock->setSmallDecimalPoint(true);
    m_digitalClock->setMode(QLCDNumber::Dec);
    m_digitalClock->setSegmentStyle(QLCDNumber::Flat);
    m_layout->addWidget(m_digitalClock);
}

void Clocks::createActions()
{
    m_switchAction = new QAction(this);
    m_switchAction->setCheckable(true);
    m_switchAction->setChecked(false);
    connect(m_switchAction, &QAction::toggled, this, &Clocks::setAnalog);
    // The check mark follows without toggling the switch a second time.
    connect(this, &Clocks::analogChanged, m_switchAction, [this](bool on) {
        const QSignalBlocker blocker(m_switchAction);
        m_switchAction->setChecked(on);
    });
    addAction(m_switchAction);

    m_separatorAction = new QAction(this);
    m_separatorAction->setSeparator(true);
    addAction(m_separatorAction);

    m_analogBackgroundAction = new QAction(this);
    connect(m_analogBackgroundAction, &QAction::triggered, this, &Clocks::openFileSearchAnalog);
    addAction(m_analogBackgroundAction);

    m_digitalBackgroundAction = new QAction(this);
    connect(m_digitalBackgroundAction, &QAction::triggered, this, &Clocks::openFileSearchDigital);
    addAction(m_digitalBackgroundAction);

    // The actions were made without texts and get them here.
    retranslateUi();
}

void Clocks::retranslateUi()
{
    // The form's own texts are looked up under the context AllClocks, while tr() below uses the
    // class name; moving a text from one to the other loses its translation.
    setWindowTitle(QCoreApplication::translate("AllClocks", "Form"));
    m_analogClock->setAccessibleName(QCoreApplication::translate("AllClocks", "analogClock"));
    m_digitalClock->setAccessibleName(QCoreApplication::translate("AllClocks", "digitalClock"));

    // The action pointers are null until createActions() has run, so each is tested.
    if (m_switchAction) {
        m_switchAction->setText(tr("analog/digital"));
        m_switchAction->setStatusTip(tr("Switch between the analog and digital view"));
    }
    if (m_analogBackgroundAction) {
        m_analogBackgroundAction->setText(tr("Change Analog Background"));
        m_analogBackgroundAction->setStatusTip(tr("Change the image background file"));
    }
    if (m_digitalBackgroundAction) {
        m_digitalBackgroundAction->setText(tr("Change Digital Background"));
        m_digitalBackgroundAction->setStatusTip(tr("Change the image background file"));
    }
}

// Key and value are ignored: no incoming parameter changes the clocks.
void Clocks::setControlableParameters(const QString &, qreal)
{
}

// There is no test for an unchanged value, so setting the same view again still emits. The signal
// comes last, so receivers find the clocks already switched.
void Clocks::setAnalog(bool on)
{
    m_analog = on;
    m_analogClock->setVisible(on);
    m_digitalClock->setVisible(!on);
    update();
    emit analogChanged(on);
}

// The copy answers the getter; the clock paints from its own. A null pixmap takes the picture off
// the analog clock.
void Clocks::setAnalogBackground(const QPixmap &backgroundFile)
{
    m_analogBackground = backgroundFile;
    m_analogClock->setBackground(backgroundFile);
    update();
}

void Clocks::setDigitalBackground(const QPixmap &digitalBackgroundFile)
{
    m_digitalBackground = digitalBackgroundFile;
    m_digitalClock->setBackground(digitalBackgroundFile);
    update();
}

void Clocks::setScaledAnalogContents(bool value)
{
    m_scaledAnalogContents = value;
    m_analogClock->setScaledContents(value);
    update();
}

void Clocks::setScaledDigitalContents(bool value)
{
    m_scaledDigitalContents = value;
    m_digitalClock->setScaledContents(value);
    update();
}

QPixmap Clocks::pictureFromFile(const QString &path)
{
    QPixmap picture(path);
    // QPixmap shows a failed load only by being null, so the path is logged here, where it is
    // still known.
    if (picture.isNull())
        qWarning() << "[Clocks]" << "no picture could be read from" << QDir::toNativeSeparators(path);
    return picture;
}

void Clocks::openFileSearchAnalog()
{
    const QString path = Utility::openFile(Utility::Image, tr("Open Background"), QString());
    // No file was chosen; the background stays as it is.
    if (path.isEmpty())
        return;
    const QPixmap picture = pictureFromFile(path);
    // Without this test a file that can't be read would wipe out the picture now shown.
    if (!picture.isNull())
        setAnalogBackground(picture);
}

// Takes the same steps as openFileSearchAnalog(), ending at the digital clock.
void Clocks::openFileSearchDigital()
{
    const QString path = Utility::openFile(Utility::Image, tr("Open Background"), QString());
    if (path.isEmpty())
        return;
    const QPixmap picture = pictureFromFile(path);
    if (!picture.isNull())
        setDigitalBackground(picture);
}

// The colours and the font are kept in the analog clock alone, so these calls need it to exist,
// which holds once setupForm() has run.
QColor Clocks::hourColor() const { return m_analogClock->hourColor(); }
// The colour setters of the clock don't repaint; a new colour shows at the next paint, which its
// timer brings within about a second.
void Clocks::setHourColor(const QColor &color) { m_analogClock->setHourColor(color); }
QColor Clocks::minuteColor() const { return m_analogClock->minuteColor(); }
void Clocks::setMinuteColor(const QColor &color) { m_analogClock->setMinuteColor(color); }
QColor Clocks::secondColor() const { return m_analogClock->secondColor(); }
void Clocks::setSecondColor(const QColor &color) { m_analogClock->setSecondColor(color); }
QColor Clocks::numberColor() const { return m_analogClock->numberColor(); }
void Clocks::setNumberColor(const QColor &color) { m_analogClock->setNumberColor(color); }
QFont Clocks::numberFont() const { return m_analogClock->numberFont(); }
// The pixel size of the font counts in units of the 200-unit face, so the digits grow and shrink
// with the clock.
void Clocks::setNumberFont(const QFont &font) { m_analogClock->setNumberFont(font); }
