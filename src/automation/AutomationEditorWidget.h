#pragma once

#include <QWidget>

class QComboBox;

// The automation editor: picks the parameter an automation clip drives.
class AutomationEditorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationEditorWidget(QWidget *parent = nullptr);

    // Re-reads the automation registry's parameters into the picker.
    void reloadParameters();
    int parameterCount() const;

private:
    QComboBox *m_parameterPicker = nullptr;
};
