#pragma once

#include "core/OrvBase.h"

#include <QColor>
#include <QComboBox>
#include <QPalette>

// Combo box with the framework interface: a controllable value 0..1 sent to
// its object name selects an item. Items can be marked unavailable; while the
// current item is marked the control shows the mark colour and "disable" is true.
// Not automatable until its owner says so.
class ComboBox : public QComboBox, public OrvBase
{
    Q_OBJECT
    Q_PROPERTY(bool disable READ isDisable WRITE setDisable NOTIFY disableChanged)
public:
    explicit ComboBox(QWidget *parent = nullptr);

    bool isDisable() const { return m_disable; }
    void setDisable(bool disable);
    QString previousText() const { return m_previousText; }

    QMap<QString, QPointer<QObject>> getControlableParameters() override;

    using QComboBox::update;

signals:
    void needParameterChanged(QPointer<QObject> obj, qreal val) override;
    void needIdChanged(QPointer<QObject> ptr, QUuid id = QUuid::createUuid()) override;
    void disableChanged();

public slots:
    void setControlableParameters(const QString &key, qreal value) override;
    void disableItem(int index, bool disable);
    void setList(const QStringList &liste);
    void update();

private:
    bool m_disable = false;
    QString m_previousText;
    QColor m_markColour = Qt::red;
    QPalette m_unmarkedPalette; // palette to restore when the mark goes
    bool m_marked = false;
};
