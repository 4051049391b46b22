/*
 * Checks that a PaletteEditorWindow can be built and destroyed with nothing attached to it.
 */
#include "OrvTest.h"

#include "light/PaletteEditorWindow.h"

using namespace Orvalis::Light;

class TestPaletteEditorWindow : public QObject
{
    Q_OBJECT
private slots:
    void constructs() { PaletteEditorWindow editor; }
};

ORV_TEST_MAIN(TestPaletteEditorWindow)
#include "tst_paletteeditorwindow.moc"
