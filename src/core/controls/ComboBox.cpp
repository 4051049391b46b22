/*
 * Keeps the look of a combo box in step with its current item. Disabling an item stores a colour
 * as its foreground data, and update() looks for that colour on the current item to decide whether
 * to recolour the whole control or restore the saved palette. Selection changes, disableItem() and
 * setList() all lead there.
 */
#include "core/controls/ComboBox.h"

#include "core/WidgetColours.h"
#include "core/controls/WrappedControlRules.h"

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setIsAutomable(false);
    // The mark follows the current item, also when the operator picks another.
    connect(this, &QComboBox::currentIndexChanged, this, [this]() { update(); });
}

void ComboBox::setDisable(bool disable)
{
    if (m_disable == disable)
        return;
    m_disable = disable;
    emit disableChanged();
}

QMap<QString, QPointer<QObject>> ComboBox::getControlableParameters()
{
    return WrappedControlRules::ownParameter(this, isAutomable());
}

void ComboBox::setControlableParameters(const QString &key, qreal value)
{
    if (!isAutomable() || !isEnabled() || !WrappedControlRules::keyNamesControl(objectName(), key))
        return;
    const int index = WrappedControlRules::indexForValue(count(), value);
    // A negative index is dropped, since setCurrentIndex(-1) would clear the selection.
    if (index >= 0)
        setCurrentIndex(index);
}

void ComboBox::disableItem(int index, bool disable)
{
    if (index < 0 || index >= count())
        return;
    // While marked, palette() carries the mark colour in every group, so the plain disabled colour
    // must come from the saved palette.
    const QPalette &plain = m_marked ? m_unmarkedPalette : palette();
    if (disable)
        setItemData(index, plain.color(QPalette::Disabled, QPalette::ButtonText), Qt::ForegroundRole);
    else
        setItemData(index, QVariant(), Qt::ForegroundRole);
    update();
}

void ComboBox::setList(const QStringList &liste)
{
    m_previousText = currentText();
    clear();
    addItems(liste);
    const int previous = findText(m_previousText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A match at 0 and no match (-1) share the other branch: both select the first item, or -1
    // when the list is empty.
    if (previous >= 1) {
        setItemData(previous, QVariant(), Qt::ForegroundRole);
        setCurrentIndex(previous);
    } else {
        setCurrentIndex(count() > 0 ? 0 : -1);
    }
    update();
}

void ComboBox::update()
{
    const QVariant mark = itemData(currentIndex(), Qt::ForegroundRole);
    if (mark.typeId() == QMetaType::QColor) {
        // Saved only on entering the marked state; saving again would store the mark colour as the
        // palette to restore.
        if (!m_marked) {
            m_unmarkedPalette = palette();
            m_marked = true;
        }
        QPalette marked = palette();
        const QBrush brush(m_markColour, Qt::SolidPattern);
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            marked.setBrush(QPalette::ColorGroup(group), QPalette::WindowText, brush);
            marked.setBrush(QPalette::ColorGroup(group), QPalette::ButtonText, brush);
        }
        setPalette(marked);
        WidgetColours::set(this, m_markColour);
        m_disable = true;
    } else {
        if (m_marked) {
            WidgetColours::clear(this);
            setPalette(m_unmarkedPalette);
            m_marked = false;
        }
        m_disable = false;
    }
    QComboBox::update();
}
