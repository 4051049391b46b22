/*
 * Hosts a single MidiWindow in a margin-free layout and passes the show's "MidiMappings" section
 * to and from it. The window is replaced, not updated, when the language changes, so its state
 * travels through the same JSON that save and load use.
 */
#include "control/MidiAffectations.h"

#include "control/MidiWindow.h"
#include "core/Factory.h"

#include <QVBoxLayout>

MidiAffectations::MidiAffectations(QWidget *parent)
    : OrvWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MidiAffectations"));
    // Shows saved before the rename hold this page's section under its old name.
    setProperty("formerObjectNames", QStringList{QStringLiteral("midiCmd")});
    resize(680, 449);
    applyFormTexts();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuildMidiWindow();
    if (m_factory)
        m_factory->connectChild();
}

MidiAffectations::~MidiAffectations() = default;

MidiWindow *MidiAffectations::midiWindow() const
{
    return m_midiWindow;
}

QString MidiAffectations::save(QJsonObject &object)
{
    if (m_midiWindow)
        object.insert(QStringLiteral("MidiMappings"), m_midiWindow->toJson());
    return QString();
}

QString MidiAffectations::load(const QJsonObject &object)
{
    const QJsonValue mappings = object.value(QStringLiteral("MidiMappings"));
    // A show without this section, or with something other than an object there, leaves the
    // current set-up as it is.
    if (m_midiWindow && mappings.isObject())
        return m_midiWindow->loadFromJson(mappings.toObject());
    return QString();
}

void MidiAffectations::retranslateUi()
{
    applyFormTexts();
    rebuildMidiWindow();
}

void MidiAffectations::applyFormTexts()
{
    setWindowTitle(tr("Form"));
    setAccessibleName(tr("midi"));
}

void MidiAffectations::rebuildMidiWindow()
{
    QJsonObject kept;
    if (m_midiWindow) {
        // Must be read before the window is deleted. On the first call, from the constructor,
        // there is no window, so kept stays empty and nothing is loaded below.
        kept = m_midiWindow->toJson();
        if (m_layout)
            m_layout->removeWidget(m_midiWindow);
        delete m_midiWindow;
    }
    m_midiWindow = new MidiWindow(this);
    if (!kept.isEmpty())
        m_midiWindow->loadFromJson(kept);
    if (m_layout)
        m_layout->addWidget(m_midiWindow);
}
