#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace Orvalis::Light {

// Editor of a light clip's cue, hosted by the clip inspector; a placeholder
// for now.
class LightCueEditor : public QWidget
{
    Q_OBJECT
public:
    explicit LightCueEditor(QWidget *parent = nullptr);
    ~LightCueEditor() override;

signals:
    void openPaletteEditorRequested(const QString &paletteId);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    QLabel *m_titleLabel = nullptr;
};

} // namespace Orvalis::Light
