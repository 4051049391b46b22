/*
 * Holds the wheel-editing choices in memory, starting from compiled-in defaults that also serve
 * where no usable setting is stored. Getters read the members without touching the settings.
 */
#pragma once

#include <QObject>

// Wheel-editing preferences of the interface, kept in the settings.
class UiPreferences : public QObject
{
    Q_OBJECT
public:
    static constexpr bool DefaultRequireCtrlForWheelEditing = true;
    static constexpr double DefaultWheelSlowMultiplier = 0.1;
    static constexpr double DefaultWheelFastMultiplier = 10.0;

    explicit UiPreferences(QObject *parent = nullptr);

    bool requireCtrlForWheelEditing() const { return m_requireCtrlForWheelEditing; }
    double wheelSlowMultiplier() const { return m_wheelSlowMultiplier; }
    double wheelFastMultiplier() const { return m_wheelFastMultiplier; }

    void setRequireCtrlForWheelEditing(bool require);
    // Non-finite multipliers are refused.
    void setWheelSlowMultiplier(double multiplier);
    void setWheelFastMultiplier(double multiplier);

signals:
    // Emitted only when the flag really changes. The multipliers have no such signal, so their
    // readers must ask again to see a change.
    void requireCtrlForWheelEditingChanged(bool require);

private:
    bool m_requireCtrlForWheelEditing = DefaultRequireCtrlForWheelEditing;
    double m_wheelSlowMultiplier = DefaultWheelSlowMultiplier;
    double m_wheelFastMultiplier = DefaultWheelFastMultiplier;
};
