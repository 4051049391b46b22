#pragma once

#include "core/OrvWidget.h"

#include <QPointer>

class MidiWindow;
class QVBoxLayout;

// The MIDI dock's content: hosts the MIDI window and carries its set-up
// (mappings, filter, listening interfaces) in the show under "MidiMappings".
class MidiAffectations : public OrvWidget
{
    Q_OBJECT
public:
    explicit MidiAffectations(QWidget *parent = nullptr);
    ~MidiAffectations() override;

    MidiWindow *midiWindow() const;

public slots:
    QString load(const QJsonObject &object) override;
    QString save(QJsonObject &object) override;
    // Also rebuilds the window, which keeps its set-up.
    void retranslateUi() override;

private:
    void applyFormTexts();
    void rebuildMidiWindow();

    QVBoxLayout *m_layout = nullptr;
    QPointer<MidiWindow> m_midiWindow;
};
