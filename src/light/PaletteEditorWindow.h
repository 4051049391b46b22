#pragma once

#include "light/LightPalette.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace Orvalis::Light {

class LightPaletteManager;
class LightPatch;
class LightProgrammer;

// Edits one light palette on a private working copy: identity, type, scope,
// custom parameters, colour, notes and its entries. The stored palette
// changes only on Apply. A top-level window; closing it only hides it.
class PaletteEditorWindow : public QWidget
{
public:
    explicit PaletteEditorWindow(QWidget *parent = nullptr);
    ~PaletteEditorWindow() override;

    // Not owned.
    void setPaletteManager(LightPaletteManager *manager);
    void setPatch(LightPatch *patch);
    void setProgrammer(LightProgrammer *programmer);

    // Replaces the working copy by the stored palette of that uuid.
    void loadPalette(const QString &uuid);
    QString paletteUuid() const;

    // The entries of a list whose parameter type the type accepts.
    static QList<LightPaletteEntry> entriesForType(const QList<LightPaletteEntry> &entries, LightPaletteType type);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void retranslateUi();
    void refresh();

    QPointer<LightPaletteManager> m_paletteManager;
    QPointer<LightPatch> m_patch;
    QPointer<LightProgrammer> m_programmer;
    LightPalette m_palette;
    bool m_updating = false;
};

} // namespace Orvalis::Light
