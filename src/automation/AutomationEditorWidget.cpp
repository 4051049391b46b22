#include "automation/AutomationEditorWidget.h"

#include "automation/AutomationRegistry.h"

#include <QComboBox>
#include <QVBoxLayout>

AutomationEditorWidget::AutomationEditorWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AutomationEditorWidget"));
    auto *layout = new QVBoxLayout(this);
    m_parameterPicker = new QComboBox(this);
    m_parameterPicker->setObjectName(QStringLiteral("parameterPicker"));
    layout->addWidget(m_parameterPicker);
    layout->addStretch();
    reloadParameters();
}

void AutomationEditorWidget::reloadParameters()
{
    const AutomationRegistry *registry = AutomationRegistry::instance();
    const QString current = m_parameterPicker->currentData().toString();
    const QSignalBlocker blocker(m_parameterPicker);
    m_parameterPicker->clear();
    const QStringList keys = registry->keys();
    for (const QString &key : keys) {
        const QSharedPointer<AutomationParameter> parameter = registry->parameter(key);
        const QString label = parameter ? parameter->name() : QString();
        m_parameterPicker->addItem(label.isEmpty() ? key : label, key);
    }
    const int index = m_parameterPicker->findData(current);
    if (index >= 0)
        m_parameterPicker->setCurrentIndex(index);
}

int AutomationEditorWidget::parameterCount() const
{
    return m_parameterPicker->count();
}
