#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QListWidget;

namespace Orvalis::Light {

class LightPaletteManager;
class LightPatch;
class LightProgrammer;
class LightSelectionManager;
struct PaletteTiming;

// The palette browser: the palette manager's palettes of the chosen type,
// storing the programmer as a palette and applying a palette to it.
class PaletteWindow : public QWidget
{
    Q_OBJECT
public:
    // Type filter value that shows every palette.
    static constexpr int AllTypes = -1;

    explicit PaletteWindow(QWidget *parent = nullptr);
    ~PaletteWindow() override;

    // Not owned. Each refreshes the list.
    void setPatch(LightPatch *patch);
    void setProgrammer(LightProgrammer *programmer);
    void setSelectionManager(LightSelectionManager *manager);
    void setPaletteManager(LightPaletteManager *manager);

    // AllTypes or a LightPaletteType value.
    int typeFilter() const;

    // Stores the programmer's active entries as a new palette of that type
    // (AllTypes stands for All) and name, selects it and opens it. Warns and
    // returns false without a palette manager or programmer, for an unknown
    // type, or when the programmer has no active entry.
    bool createPaletteFromProgrammer(int type, const QString &name);
    // Selects the palette and opens it for editing; an unknown id is
    // refused with a warning.
    void editPalette(const QString &id);
    QString editedPaletteId() const { return m_editedPaletteId; }
    // Applies the palette to the selected fixtures over the programmer's
    // fade time (in and out), at once when that is 0.
    void applyPalette(const QString &uuid);
    // Sets the palette's values in the programmer for the selected fixtures
    // with that timing; on success the palette becomes the current one.
    // Every refusal is a warning and leaves the programmer as it was.
    void applyPaletteWithTiming(const QString &uuid, const PaletteTiming &timing);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void refreshList();
    void selectPalette(const QString &uuid);

    QPointer<LightPatch> m_patch;
    QPointer<LightProgrammer> m_programmer;
    QPointer<LightSelectionManager> m_selectionManager;
    QPointer<LightPaletteManager> m_paletteManager;
    QComboBox *m_typeCombo = nullptr;
    QListWidget *m_list = nullptr;
    QString m_editedPaletteId;
};

} // namespace Orvalis::Light
