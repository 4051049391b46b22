/*
 * Window around a PanSurround panel, with boxes for speaker areas and input positions, layout
 * presets, link controls and saving to JSON. Data runs both ways: a changed box calls the panel's
 * setters, and a point moved in the panel comes back through needSetInSpin to setinSpin, which
 * fills the boxes. aVolumeChanged from the panel reaches volumechanged, which computes the matrix
 * and passes it on. Two signals, sendValueChange and signalChange, report a value together with
 * the control it belongs to. Maxima have to be set before counts or presets, since the panel
 * limits its counts to them.
 */
#include "audio/windows/SurroundPanWindows.h"

#include "audio/SurroundGains.h"
#include "audio/windows/PanSurround.h"
#include "core/Utility.h"
#include "core/controls/DoubleSpinBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Property on the name label that is true while it shows the default text, so retranslateUi knows
// not to overwrite a real track name.
const char kPlaceholder[] = "i18nPlaceholder";
const char kUpIcon[] = ":/images/flecheverti.png";
const char kUpIconOn[] = ":/images/flechevertiblanc.png";
const char kSideIcon[] = ":/images/flechehoriz.png";
const char kSideIconOn[] = ":/images/flechehorizblanc.png";

QLabel *makeLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("panlabel"));
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    return label;
}

// Three decimals mean that setValue rounds: 0.12345 becomes 0.123, and the resulting valueChanged
// hands the rounded number to the panel. The box starts hidden; setNbEntree and setNbSortie show
// those in use.
DoubleSpinBox *makeSpin(QWidget *parent, const QString &name, double max)
{
    auto *spin = new DoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0.0, max);
    spin->setDecimals(3);
    spin->setSingleStep(0.005);
    spin->setAccelerated(true);
    spin->hide();
    return spin;
}

QPushButton *makeLinkButton(QWidget *parent, const QString &name, const char *icon)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    button->setIcon(QIcon(QLatin1String(icon)));
    return button;
}

// Reads a count of the saved object: missing reads 0, a wrong type keeps
// `current`, a value outside 0..32 is clamped; both are reported.
int readCount(const QJsonObject &o, const QString &key, int current, QString &errors)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        return 0;
    if (!v.isDouble()) {
        errors += QStringLiteral("surroundwindow: \"%1\" is not a number, kept %2\r\n").arg(key).arg(current);
        return current;
    }
    const double d = v.toDouble();
    // Compared as a double before the conversion, so a huge number cannot overflow int. 40 gives
    // 32, -1 gives 0 and 3.7 gives 3; the test below reports all three because the result differs
    // from the input.
    const int clamped = d < 0 ? 0 : d > SurroundGains::MaxPoints ? SurroundGains::MaxPoints : int(d);
    if (clamped != d)
        errors += QStringLiteral("surroundwindow: \"%1\" %2 out of range, read as %3\r\n").arg(key).arg(d).arg(clamped);
    return clamped;
}

// A missing list is empty without a message, while another type is reported. The result has at
// most 32 elements, which load relies on when it indexes the box arrays.
QJsonArray readList(const QJsonObject &o, const QString &key, QString &errors)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        return {};
    if (!v.isArray()) {
        errors += QStringLiteral("surroundwindow: \"%1\" is not an array, ignored\r\n").arg(key);
        return {};
    }
    QJsonArray list = v.toArray();
    if (list.size() > SurroundGains::MaxPoints) {
        errors += QStringLiteral("surroundwindow: \"%1\" has %2 elements, those beyond %3 ignored\r\n")
                      .arg(key)
                      .arg(list.size())
                      .arg(SurroundGains::MaxPoints);
        while (list.size() > SurroundGains::MaxPoints)
            list.removeLast();
    }
    return list;
}

} // namespace

SurroundPanWindows::SurroundPanWindows(QWidget *parent)
    : OrvWindow(parent)
{
    setObjectName(QStringLiteral("SurroundPan"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    m_nameLabel = makeLabel(this, tr("Track name"));
    m_nameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_nameLabel->setProperty(kPlaceholder, true);

    m_moveButton = new QPushButton(this);
    m_moveButton->setObjectName(QStringLiteral("panboutton"));
    m_moveButton->setCheckable(true);
    m_moveButton->setChecked(false);
    m_moveButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    m_typeCombo = new QComboBox(this);
    // The texts are filled in by retranslateUi. Their order must match the cases of setDefaultType
    // and the stored surroundType.
    for (int i = 0; i < 6; ++i)
        m_typeCombo->addItem(QString());

    m_inputsLabel = makeLabel(this, QString());
    m_outputsLabel = makeLabel(this, QString());
    m_inputLinkLabel = makeLabel(this, QString());

    m_linkSpin = new QSpinBox(this);
    m_linkSpin->setObjectName(QStringLiteral("linknumber"));
    // 0 stands for no link and n for input n. With wrapping, one step past the last input returns
    // to 0.
    m_linkSpin->setRange(0, 2);
    m_linkSpin->setWrapping(true);

    m_upDownLinkButton = makeLinkButton(this, QStringLiteral("UpDownLink"), kUpIcon);
    m_leftRightLinkButton = makeLinkButton(this, QStringLiteral("LeftRightLink"), kSideIcon);

    auto *grid = new QGridLayout;
    grid->addWidget(m_nameLabel, 0, 0, 1, 1);
    grid->addWidget(m_moveButton, 0, 1, 1, 2);
    grid->addWidget(m_typeCombo, 0, 3, 1, -1);
    grid->addWidget(m_inputsLabel, 1, 0, 1, -1);
    grid->addWidget(m_outputsLabel, 1, 2, 1, 1);
    grid->addWidget(m_inputLinkLabel, 2, 0);
    grid->addWidget(m_linkSpin, 2, 1);
    grid->addWidget(m_upDownLinkButton, 2, 2);
    grid->addWidget(m_leftRightLinkButton, 2, 3);

    // All 32 sets of controls are created once; a change of count just shows or hides them. Areas
    // fill four pairs per row, so k = 5 takes row 4, columns 2 and 3.
    for (int k = 0; k < MaxPoints; ++k) {
        const QString n = QString::number(k + 1);
        m_areaLabels[k] = makeLabel(this, n + QStringLiteral(":Area"));
        m_areaLabels[k]->hide();
        m_areaSpins[k] = makeSpin(this, QStringLiteral("doublespinboxsurrarea ") + n, 2.0);
        // No slot is connected yet and the panel does not exist, so this sets the box alone.
        m_areaSpins[k]->setValue(1.0);
        grid->addWidget(m_areaLabels[k], 3 + k / 4, 2 * (k % 4));
        grid->addWidget(m_areaSpins[k], 3 + k / 4, 2 * (k % 4) + 1);

        m_inXLabels[k] = makeLabel(this, n + QStringLiteral(" X:"));
        m_inYLabels[k] = makeLabel(this, n + QStringLiteral(" Y:"));
        m_inXLabels[k]->hide();
        m_inYLabels[k]->hide();
        m_inXSpins[k] = makeSpin(this, QStringLiteral("doublespinboxsurrX ") + n, 1.0);
        m_inYSpins[k] = makeSpin(this, QStringLiteral("doublespinboxsurrY ") + n, 1.0);
        // Below the rows of all 32 speakers' areas, so that no control sits
        // on another whatever the number of outputs.
        const int row = 3 + MaxPoints / 4 + k / 2;
        // Two inputs share a row: k = 3 lands in row 3 + 8 + 1 = 12, starting at column 5.
        const int c = k % 2 == 0 ? 0 : 5;
        grid->addWidget(m_inXLabels[k], row, c);
        grid->addWidget(m_inXSpins[k], row, c + 1);
        grid->addWidget(m_inYLabels[k], row, c + 2);
        grid->addWidget(m_inYSpins[k], row, c + 3);
    }

    m_pan = new PanSurround(this);
    m_pan->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *box = new QVBoxLayout(this);
    box->addLayout(grid, 1);
    box->addWidget(m_pan, 12);

    for (int k = 0; k < MaxPoints; ++k) {
        DoubleSpinBox *area = m_areaSpins[k];
        // sender() inside setArea and setSignalChange still returns the box, because the lambda
        // runs with this as its context object. Both need that to tell a change made in the box
        // from a plain call.
        connect(area, &QDoubleSpinBox::valueChanged, this, [this, k](double value) {
            setArea(k, value);
            setSignalChange();
        });
        // Sends the value again when editing ends, even if it is unchanged and valueChanged stayed
        // silent.
        connect(area, &QDoubleSpinBox::editingFinished, this, [this, k, area]() {
            setArea(k, area->value());
            setSignalChange();
        });
        DoubleSpinBox *x = m_inXSpins[k];
        connect(x, &QDoubleSpinBox::valueChanged, this, [this, k](double value) {
            m_pan->setInX(k, value, true);
            setSignalChange();
        });
        connect(x, &QDoubleSpinBox::editingFinished, this, [this, k, x]() {
            m_pan->setInX(k, x->value(), true);
            setSignalChange();
        });
        DoubleSpinBox *y = m_inYSpins[k];
        connect(y, &QDoubleSpinBox::valueChanged, this, [this, k](double value) {
            m_pan->setInY(k, value, true);
            setSignalChange();
        });
        connect(y, &QDoubleSpinBox::editingFinished, this, [this, k, y]() {
            m_pan->setInY(k, y->value(), true);
            setSignalChange();
        });
    }
    connect(m_moveButton, &QPushButton::toggled, m_pan, &PanSurround::setEnceintesCouldMove);
    connect(m_upDownLinkButton, &QPushButton::toggled, this, &SurroundPanWindows::setUpDownLink);
    // toggled also follows setChecked, as in load, whereas clicked does not; loading therefore
    // sends no signalChange for the two link buttons.
    connect(m_upDownLinkButton, &QPushButton::clicked, this, &SurroundPanWindows::setSignalChange);
    connect(m_leftRightLinkButton, &QPushButton::toggled, this, &SurroundPanWindows::setLeftRightLink);
    connect(m_leftRightLinkButton, &QPushButton::clicked, this, &SurroundPanWindows::setSignalChange);
    connect(m_pan, &PanSurround::aVolumeChanged, this, &SurroundPanWindows::volumechanged);
    connect(m_pan, &PanSurround::needSetInSpin, this, &SurroundPanWindows::setinSpin);
    connect(m_pan, &PanSurround::inWasClicked, this, &SurroundPanWindows::inWasClicked);
    connect(m_typeCombo, &QComboBox::currentIndexChanged, this, &SurroundPanWindows::setDefaultType);
    connect(m_linkSpin, &QSpinBox::valueChanged, this, &SurroundPanWindows::setInLink);

    setNbEntree(2);
    setNbSortie(2);
    // Called directly, since the combo already stands at index 0 after the first addItem and
    // selecting 0 again emits nothing.
    setDefaultType(0);
    m_typeCombo->setCurrentIndex(0);
    const QSize screen = Utility::screenSize();
    if (screen.height() > 0)
        resize(screen.height() / 4, screen.height() / 2);
    volumechanged();
    for (int i = 0; i < m_nbEntreeMax; ++i)
        m_pan->emitNeedSetInSpin(i);
    retranslateUi();
}

SurroundPanWindows::~SurroundPanWindows() = default;

QList<float> SurroundPanWindows::volumeSendMatrix() const
{
    return m_pan->volumeSendMatrix();
}

int SurroundPanWindows::getNbEntree() const
{
    return m_pan->getNbEntree();
}

int SurroundPanWindows::getNbSortie() const
{
    return m_pan->getNbSortie();
}

double SurroundPanWindows::inX(int num) const
{
    // Comes from the box, so it is limited to 0..1 and rounded to three decimals, unlike the
    // panel's own value.
    return SurroundGains::validIndex(num) ? m_inXSpins[num]->value() : 0.0;
}

double SurroundPanWindows::inY(int num) const
{
    return SurroundGains::validIndex(num) ? m_inYSpins[num]->value() : 0.0;
}

void SurroundPanWindows::emitInPair(int num)
{
    // Carries the panel's position but names the box as the source. The index is used unchecked,
    // so callers must keep it within 0..31.
    emit signalChange(m_inXSpins[num], float(m_pan->getInX(num)));
    emit signalChange(m_inYSpins[num], float(m_pan->getInY(num)));
}

void SurroundPanWindows::inWasClicked(int num)
{
    if (!SurroundGains::validIndex(num))
        return;
    // The box counts from 1 and the panel from 0. Moving the link input takes the others with it,
    // so all 32 pairs are reported; with the box at 0 the comparison is with -1 and never matches.
    if (num == m_linkSpin->value() - 1) {
        for (int i = 0; i < MaxPoints; ++i)
            emitInPair(i);
    } else {
        emitInPair(num);
    }
}

void SurroundPanWindows::setAreaEnceintes(int numEnceintes, double area, bool shouldrepaint)
{
    m_pan->setAreaEnceintes(numEnceintes, area, shouldrepaint);
}

void SurroundPanWindows::setEnceintePosCenter(int numer, QPointF point, bool shouldrepaint)
{
    m_pan->setEnceinteposcenter(numer, point, shouldrepaint);
}

void SurroundPanWindows::setNbEntreeeMax(int nb)
{
    m_nbEntreeMax = SurroundGains::clampCount(nb);
    m_pan->setNbEntreeMax(m_nbEntreeMax);
}

void SurroundPanWindows::setNbSortieMax(int nb)
{
    // The copy kept here is what save stores and what the custom preset uses as its number of
    // outputs.
    m_nbSortieMax = SurroundGains::clampCount(nb);
    m_pan->setNbSortieMax(m_nbSortieMax);
}

void SurroundPanWindows::setNbEntree(int nb)
{
    nb = SurroundGains::clampCount(nb);
    for (int i = 0; i < MaxPoints; ++i) {
        const bool shown = i < nb;
        m_inXLabels[i]->setVisible(shown);
        m_inXSpins[i]->setVisible(shown);
        m_inYLabels[i]->setVisible(shown);
        m_inYSpins[i]->setVisible(shown);
    }
    m_pan->setNbEntree(nb);
    // If the selected link lies above the new count, the box drops to nb and its valueChanged
    // calls setInLink.
    m_linkSpin->setRange(0, nb);
    m_inputsLabel->setText(tr("Inputs %1").arg(nb));
}

void SurroundPanWindows::setNbSortie(int nb)
{
    nb = SurroundGains::clampCount(nb);
    for (int i = 0; i < MaxPoints; ++i) {
        const bool shown = i < nb;
        m_areaLabels[i]->setVisible(shown);
        m_areaSpins[i]->setVisible(shown);
    }
    m_pan->setNbSortie(nb);
    m_outputsLabel->setText(tr("Outputs %1").arg(nb));
}

void SurroundPanWindows::setNameTrack(QString name)
{
    // A name of blanks counts as no name and brings the default text back.
    const bool placeholder = name.trimmed().isEmpty();
    m_nameLabel->setText(placeholder ? tr("Track name") : name);
    m_nameLabel->setProperty(kPlaceholder, placeholder);
}

void SurroundPanWindows::setArea(int numer, double value)
{
    if (!SurroundGains::validIndex(numer))
        return;
    // Reported just when the box itself triggered the call. Its range of 0..2 is halved to 0..1,
    // so 1.5 is sent as 0.75, while the panel gets the full 1.5.
    if (sender() && sender() == m_areaSpins[numer])
        emit sendValueChange(sender(), float(0.5 * value));
    m_pan->setAreaEnceintes(numer, value, true);
}

void SurroundPanWindows::refreshType()
{
    // Applies the selected preset again, for which the combo would emit nothing as its index stays
    // the same. With the custom preset this picks up a new output maximum.
    setDefaultType(m_typeCombo->currentIndex());
}

void SurroundPanWindows::setInLink(int numin)
{
    if (sender() && sender() == m_linkSpin)
        emit sendValueChange(sender(), float(numin));
    // Box value 3 means panel index 2; 0 becomes -1, which removes the link.
    m_pan->setInLink(numin - 1);
}

void SurroundPanWindows::setUpDownLink(bool on)
{
    if (sender() && sender() == m_upDownLinkButton)
        emit sendValueChange(sender(), on ? 1.0f : 0.0f);
    m_pan->setUpDownLink(on);
    m_upDownLinkButton->setIcon(QIcon(QLatin1String(on ? kUpIconOn : kUpIcon)));
}

void SurroundPanWindows::setLeftRightLink(bool on)
{
    if (sender() && sender() == m_leftRightLinkButton)
        emit sendValueChange(sender(), on ? 1.0f : 0.0f);
    m_pan->setLeftRightLink(on);
    m_leftRightLinkButton->setIcon(QIcon(QLatin1String(on ? kSideIconOn : kSideIcon)));
}

void SurroundPanWindows::setInX(int numer, double value)
{
    m_pan->setInX(numer, value, true);
}

void SurroundPanWindows::setInY(int numer, double value)
{
    m_pan->setInY(numer, value, true);
}

void SurroundPanWindows::setInXfromSpin(int numEnceintes, double x, bool shouldrepaint)
{
    m_pan->setInX(numEnceintes, x, shouldrepaint);
}

void SurroundPanWindows::setInYfromSpin(int numEnceintes, double y, bool shouldrepaint)
{
    m_pan->setInY(numEnceintes, y, shouldrepaint);
}

void SurroundPanWindows::setinSpin(int num)
{
    if (!SurroundGains::validIndex(num))
        return;
    // Both are read before a box is set, because setting one can run setInX on the panel through
    // valueChanged.
    const double x = m_pan->getInX(num);
    const double y = m_pan->getInY(num);
    m_inXSpins[num]->setValue(x);
    m_inYSpins[num]->setValue(y);
    // Emitted by the window, so this goes out even when load has blocked the boxes' own signals.
    emit sendValueChange(m_inXSpins[num], float(x));
    emit sendValueChange(m_inYSpins[num], float(y));
}

void SurroundPanWindows::applyAreas(const QList<double> &areas)
{
    for (int i = 0; i < areas.size() && i < MaxPoints; ++i)
        m_areaSpins[i]->setValue(areas[i]);
}

void SurroundPanWindows::setDefaultType(int type)
{
    int outputs = 0;
    // Presets 1 to 4 change the first four entries and leave the rest at 1.0, which also resets
    // areas edited earlier.
    QList<double> areas(MaxPoints, 1.0);
    switch (type) {
    case 0:
        outputs = m_nbSortieMax;
        areas = SurroundGains::customAreas(m_nbSortieMax);
        break;
    // Types 1, 2 and 4 have 2, 4 and 8 outputs and share their areas.
    case 1:
    case 2:
    case 4:
        outputs = type == 1 ? 2 : type == 2 ? 4 : 8;
        for (int i = 0; i < 4; ++i)
            areas[i] = 2.0;
        break;
    case 3:
        outputs = 5;
        areas[0] = areas[1] = 1.5;
        areas[2] = areas[3] = 2.0;
        break;
    case 5:
        outputs = 8;
        areas.fill(1.5);
        break;
    default:
        return;
    }
    // Inputs first (the layout places them by their count), then the
    // layout, so the matrix sent by the output and area changes is current.
    setNbEntree(2);
    if (type == 0)
        m_pan->drawCustomChanel();
    else if (type == 5)
        m_pan->drawHeightChanelRounded();
    else
        m_pan->drawHeightChanel();
    // The layouts emit nothing themselves; this call does, through the panel's aVolumeChanged, and
    // applyAreas adds one for each box whose value changes.
    setNbSortie(outputs);
    applyAreas(areas);
}

void SurroundPanWindows::setSignalChange()
{
    // The control that fired is found by comparing pointers; a call outside any slot has no sender
    // and does nothing.
    QObject *s = sender();
    if (!s)
        return;
    for (int k = 0; k < MaxPoints; ++k) {
        if (s == m_areaSpins[k]) {
            emit signalChange(s, float(m_areaSpins[k]->value() * 0.5));
            return;
        }
        if (s == m_inXSpins[k] || s == m_inYSpins[k]) {
            emit signalChange(s, float(static_cast<DoubleSpinBox *>(s)->value()));
            return;
        }
    }
    if (s == m_linkSpin) {
        const int inputs = m_pan->getNbEntree();
        emit signalChange(s, inputs > 0 ? float(m_linkSpin->value() / inputs) : 0.0f);
    } else if (s == m_upDownLinkButton || s == m_leftRightLinkButton) {
        emit signalChange(s, static_cast<QPushButton *>(s)->isChecked() ? 1.0f : 0.0f);
    }
}

void SurroundPanWindows::setActiveOutput(int numer, bool on)
{
    m_pan->setActiveOutput(numer, on);
}

void SurroundPanWindows::volumechanged()
{
    emit aVolumeChanged();
    // gains points into the panel's buffer, which the next computation overwrites, so a receiver
    // that needs it longer has to copy it. A null result, when no buffer could be allocated, sends
    // nothing.
    if (float *gains = m_pan->computeVolumeSend())
        emit sendMatrixToPlayer(gains, m_pan->getNbSortie(), m_pan->getNbEntree());
}

void SurroundPanWindows::closeEvent(QCloseEvent *event)
{
    emit signalClose(false);
    event->accept();
}

void SurroundPanWindows::retranslateUi()
{
    // Everything below needs the finished controls, of which the panel is the last one made.
    if (!m_pan)
        return;
    setWindowTitle(tr("Surround Pan"));
    m_moveButton->setText(tr("Move Speakers"));
    if (m_nameLabel->property(kPlaceholder).toBool())
        m_nameLabel->setText(tr("Track name"));
    m_inputLinkLabel->setText(tr("Input link"));
    {
        // A currentIndexChanged here would run setDefaultType and overwrite the user's layout.
        const QSignalBlocker blocker(m_typeCombo);
        const int index = m_typeCombo->currentIndex();
        const QStringList texts = {tr("Custom"),   tr("2in/2out"), tr("2in/4out"),
                                   tr("2in/5out"), tr("2in/8out"), tr("2in/8outrounded")};
        for (int i = 0; i < texts.size() && i < m_typeCombo->count(); ++i)
            m_typeCombo->setItemText(i, texts[i]);
        m_typeCombo->setCurrentIndex(index);
    }
    for (int k = 0; k < MaxPoints; ++k) {
        m_areaLabels[k]->setText(tr("%1: Area").arg(k + 1));
        m_inXLabels[k]->setText(tr("%1 X:").arg(k + 1));
        m_inYLabels[k]->setText(tr("%1 Y:").arg(k + 1));
    }
    // Rebuilds the translated count labels with the present counts; the panel's setters emit
    // aVolumeChanged again on the way.
    setNbEntree(m_pan->getNbEntree());
    setNbSortie(m_pan->getNbSortie());
}

QString SurroundPanWindows::save(QJsonObject &object)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), m_nameLabel->text());
    o.insert(QStringLiteral("MaxIn"), m_nbEntreeMax);
    o.insert(QStringLiteral("MaxOut"), m_nbSortieMax);
    o.insert(QStringLiteral("In"), m_pan->getNbEntree());
    o.insert(QStringLiteral("Out"), m_pan->getNbSortie());
    o.insert(QStringLiteral("surroundType"), m_typeCombo->currentIndex());
    o.insert(QStringLiteral("Link"), m_linkSpin->value());
    o.insert(QStringLiteral("UpLink"), m_upDownLinkButton->isChecked());
    o.insert(QStringLiteral("LeftLink"), m_leftRightLinkButton->isChecked());
    QJsonArray inputs;
    // Inputs in use are stored from their boxes. Speakers have no position boxes, so theirs come
    // from the panel, for all 32 whatever the count.
    for (int k = 0; k < m_pan->getNbEntree(); ++k) {
        QJsonObject point;
        point.insert(QStringLiteral("inX"), m_inXSpins[k]->value());
        point.insert(QStringLiteral("inY"), m_inYSpins[k]->value());
        inputs.append(point);
    }
    o.insert(QStringLiteral("inPoints"), inputs);
    QJsonArray speakers;
    for (int i = 0; i < MaxPoints; ++i) {
        QJsonObject speaker;
        const QPointF pos = m_pan->enceintePos(i);
        speaker.insert(QStringLiteral("Area"), m_areaSpins[i]->value());
        speaker.insert(QStringLiteral("OutX"), pos.x());
        speaker.insert(QStringLiteral("OutY"), pos.y());
        speakers.append(speaker);
    }
    o.insert(QStringLiteral("enceintes"), speakers);
    object.insert(QStringLiteral("surroundwindow"), o);
    return QString();
}

QString SurroundPanWindows::load(const QJsonObject &object)
{
    const QJsonValue value = object.value(QStringLiteral("surroundwindow"));
    // Returns before anything is touched, so the window keeps its state.
    if (!value.isObject())
        return QStringLiteral("surroundwindow: no surround window object, nothing loaded\r\n");
    const QJsonObject o = value.toObject();
    QString errors;

    setNameTrack(o.value(QStringLiteral("name")).toString());
    // Kept for the repaint test in the speaker loop. Both maxima precede the preset and the
    // counts: with a maximum of 2, a stored Out of 8 would be cut to 2.
    const int maxOut = readCount(o, QStringLiteral("MaxOut"), m_nbSortieMax, errors);
    setNbEntreeeMax(readCount(o, QStringLiteral("MaxIn"), m_nbEntreeMax, errors));
    setNbSortieMax(maxOut);

    // The preset resets the counts: apply it before them.
    const QJsonValue type = o.value(QStringLiteral("surroundType"));
    // A wrong type or a fraction gives -1 as well, so the branches below tell a missing type,
    // which selects the custom preset, from an unknown one, which is reported and leaves the
    // preset as it is.
    const int typeIndex = type.toInt(-1);
    if (typeIndex >= 0 && typeIndex < m_typeCombo->count())
        m_typeCombo->setCurrentIndex(typeIndex);
    else if (!type.isUndefined())
        errors += QStringLiteral("surroundwindow: unknown \"surroundType\" %1, ignored\r\n").arg(type.toVariant().toString());
    else
        m_typeCombo->setCurrentIndex(0);

    setNbEntree(readCount(o, QStringLiteral("In"), m_pan->getNbEntree(), errors));
    setNbSortie(readCount(o, QStringLiteral("Out"), m_pan->getNbSortie(), errors));

    const QJsonArray speakers = readList(o, QStringLiteral("enceintes"), errors);
    for (int i = 0; i < speakers.size(); ++i) {
        if (!speakers[i].isObject()) {
            errors += QStringLiteral("surroundwindow: speaker %1 is not an object, skipped\r\n").arg(i + 1);
            continue;
        }
        const QJsonObject speaker = speakers[i].toObject();
        // Goes through the box, which limits it to 0..2 and passes a changed value on to the panel
        // by valueChanged. A missing Area reads 0.
        m_areaSpins[i]->setValue(speaker.value(QStringLiteral("Area")).toDouble());
        // The last argument asks for a repaint from the last usable speaker on: with a maximum of
        // 8, indexes 0 to 6 skip it.
        setEnceintePosCenter(i,
                             QPointF(speaker.value(QStringLiteral("OutX")).toDouble(),
                                     speaker.value(QStringLiteral("OutY")).toDouble()),
                             i >= maxOut - 1);
    }

    // The saved positions are absolute: no linked input may follow them.
    m_pan->setInLink(-1);
    const QJsonArray inputs = readList(o, QStringLiteral("inPoints"), errors);
    for (int k = 0; k < inputs.size(); ++k) {
        if (!inputs[k].isObject()) {
            errors += QStringLiteral("surroundwindow: input %1 is not an object, skipped\r\n").arg(k + 1);
            continue;
        }
        const QJsonObject point = inputs[k].toObject();
        // The panel takes the stored number as it is, without the rounding of a box.
        m_pan->setInX(k, point.value(QStringLiteral("inX")).toDouble(), true);
        m_pan->setInY(k, point.value(QStringLiteral("inY")).toDouble(), true);
        // Show the loaded position without moving the input again.
        const QSignalBlocker blockX(m_inXSpins[k]);
        const QSignalBlocker blockY(m_inYSpins[k]);
        setinSpin(k);
    }
    // Restores the link suspended above. It cannot be left to setValue below, which emits nothing
    // when the stored Link equals the present value.
    m_pan->setInLink(m_linkSpin->value() - 1);

    // The box range ends at the input count set earlier, so a larger Link is cut to it.
    m_linkSpin->setValue(o.value(QStringLiteral("Link")).toInt());
    m_upDownLinkButton->setChecked(o.value(QStringLiteral("UpLink")).toBool());
    m_leftRightLinkButton->setChecked(o.value(QStringLiteral("LeftLink")).toBool());
    return errors;
}
