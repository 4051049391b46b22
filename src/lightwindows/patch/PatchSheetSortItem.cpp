#include "lightwindows/patch/PatchSheetSortItem.h"

namespace Orvalis::Light {

namespace {

// The key when one is stored (any valid value, 0 and "" included), else the
// shown text; a value that is not a number counts as 0.
double numberOf(const QVariant &key, const QString &text)
{
    bool ok = false;
    const double value = key.isValid() ? key.toDouble(&ok) : text.toDouble(&ok);
    return ok ? value : 0.0;
}

QString textOf(const QVariant &key, const QString &text)
{
    return key.isValid() ? key.toString() : text;
}

} // namespace

PatchSheetSortItem::PatchSheetSortItem(const QString &text, bool numeric)
    : QTableWidgetItem(text)
    , m_numeric(numeric ? 1 : 0)
{
}

bool PatchSheetSortItem::operator<(const QTableWidgetItem &other) const
{
    const QVariant ownKey = data(m_sortRole);
    const QVariant otherKey = other.data(m_sortRole);
    const QString ownText = text();
    const QString otherText = other.text();

    if (m_numeric == 1) {
        const double x = numberOf(ownKey, ownText);
        const double y = numberOf(otherKey, otherText);
        if (x != y)
            return x < y;
    } else {
        const int c = QString::localeAwareCompare(textOf(ownKey, ownText), textOf(otherKey, otherText));
        if (c != 0)
            return c < 0;
    }
    return ownText.compare(otherText, Qt::CaseSensitive) < 0;
}

} // namespace Orvalis::Light
