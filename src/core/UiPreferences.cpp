/*
 * Loads the wheel-editing preferences from QSettings once, when the object is built, and
 * afterwards answers from its members. Each setter ignores a value equal to the current one, then
 * updates the member and writes the setting at once. QSettings is opened without names here, so
 * the application's organisation and name must be set before an instance is made.
 */
#include "core/UiPreferences.h"

#include <QSettings>

#include <cmath>

namespace {

const QString RequireCtrlKey = QStringLiteral("ui/requireCtrlForWheelEditing");
const QString SlowMultiplierKey = QStringLiteral("ui/wheelSlowMultiplier");
const QString FastMultiplierKey = QStringLiteral("ui/wheelFastMultiplier");

// A hand-edited settings file may hold text or "nan": keep the default then.
double readMultiplier(const QSettings &settings, const QString &key, double fallback)
{
    bool ok = false;
    const double value = settings.value(key, fallback).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

} // namespace

UiPreferences::UiPreferences(QObject *parent)
    : QObject(parent)
{
    // Assigned straight to the members: loading writes nothing back and emits no signal.
    const QSettings settings;
    m_requireCtrlForWheelEditing =
        settings.value(RequireCtrlKey, DefaultRequireCtrlForWheelEditing).toBool();
    m_wheelSlowMultiplier = readMultiplier(settings, SlowMultiplierKey, DefaultWheelSlowMultiplier);
    m_wheelFastMultiplier = readMultiplier(settings, FastMultiplierKey, DefaultWheelFastMultiplier);
}

void UiPreferences::setRequireCtrlForWheelEditing(bool require)
{
    if (require == m_requireCtrlForWheelEditing)
        return;
    m_requireCtrlForWheelEditing = require;
    QSettings().setValue(RequireCtrlKey, require);
    // Sent last, so a slot that reads the getter or the settings sees the new value.
    emit requireCtrlForWheelEditingChanged(require);
}

void UiPreferences::setWheelSlowMultiplier(double multiplier)
{
    if (!std::isfinite(multiplier) || qFuzzyCompare(multiplier, m_wheelSlowMultiplier))
        return;
    m_wheelSlowMultiplier = multiplier;
    QSettings().setValue(SlowMultiplierKey, multiplier);
}

void UiPreferences::setWheelFastMultiplier(double multiplier)
{
    if (!std::isfinite(multiplier) || qFuzzyCompare(multiplier, m_wheelFastMultiplier))
        return;
    m_wheelFastMultiplier = multiplier;
    QSettings().setValue(FastMultiplierKey, multiplier);
}
