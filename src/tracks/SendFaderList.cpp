/*
 * Keeps an ordered list of knobs and turns a value change into a list position for the windows
 * that use it. Entries are guarded pointers, so a knob destroyed elsewhere becomes a null entry
 * that still counts and keeps later positions stable. Lookups therefore check for null as well as
 * for range.
 */
#include "tracks/SendFaderList.h"

#include "core/controls/Slider.h"

#include <QGridLayout>

#include <cmath>

SendFaderList::SendFaderList(QWidget *content, QGridLayout *grid)
    : m_content(content)
    , m_grid(grid)
{
}

Slider *SendFaderList::insert(int index)
{
    if (!m_content)
        return nullptr;
    if (index < 0 || index >= count())
        index = count();
    auto *fader = new Slider(m_content);
    fader->setSliderType(Slider::Rotary);
    fader->setIsPourcent(true);
    fader->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_faders.insert(index, fader);
    // Index 6 goes to row 1, column 2.
    if (m_grid)
        m_grid->addWidget(fader, index / PerRow, index % PerRow);
    return fader;
}

QPointer<Slider> SendFaderList::takeLast()
{
    if (m_faders.isEmpty())
        return nullptr;
    // Only the list entry is removed; the caller decides whether the knob itself is deleted.
    return m_faders.takeLast();
}

Slider *SendFaderList::at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_faders.at(index).data();
}

int SendFaderList::indexOf(const QObject *fader) const
{
    // Without this test a null argument would match the first entry whose knob is gone.
    if (!fader)
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (m_faders.at(i) == fader)
            return i;
    }
    return -1;
}

Slider *SendFaderList::byId(const QUuid &id) const
{
    for (const QPointer<Slider> &fader : m_faders) {
        if (fader && fader->id() == id)
            return fader.data();
    }
    return nullptr;
}

int SendFaderList::position(int index, const QObject *sender) const
{
    if (index < 0)
        return indexOf(sender);
    return index < count() ? index : -1;
}

int SendFaderList::apply(double val, int index, const QObject *sender) const
{
    const int pos = position(index, sender);
    // A position of -1 also yields null here, so one test covers both an unplaced call and a
    // destroyed knob.
    Slider *fader = at(pos);
    if (!fader)
        return -1;
    if (differs(fader->volume(), val))
        fader->setValue(val);
    return pos;
}

bool SendFaderList::differs(double current, double val)
{
    // NaN on either side counts as a difference.
    return std::isnan(current) || std::isnan(val) || current != val;
}
