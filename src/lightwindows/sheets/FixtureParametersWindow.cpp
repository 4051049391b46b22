/*
 * Lists the logical parameters of the first selected fixture's mode, one table row per parameter.
 * Selection changes reach refresh, where FixtureListFrame resolves the fixture and its mode and
 * calls parameterRows, which builds each row with the text helpers above it. The ten texts of a
 * row and the headers in retranslateUi are matched by position, so a column must be moved in both
 * places, and in the tooltip columns given by refresh.
 */
#include "lightwindows/sheets/FixtureParametersWindow.h"

#include "core/Factory.h"
#include "light/model/ParameterType.h"
#include "lightwindows/sheets/FixtureListFrame.h"

namespace Orvalis::Light {

namespace {

QString categoryText(ParameterType type)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a type added without a category. At run time such a type falls through to "Custom".
    switch (type) {
    case ParameterType::Intensity:
    case ParameterType::Dimmer:
    case ParameterType::VirtualDimmer:
        return QStringLiteral("Intensity");
    case ParameterType::Pan:
    case ParameterType::Tilt:
        return QStringLiteral("Position");
    case ParameterType::Red:
    case ParameterType::Green:
    case ParameterType::Blue:
    case ParameterType::White:
    case ParameterType::Amber:
    case ParameterType::UV:
    case ParameterType::Cyan:
    case ParameterType::Magenta:
    case ParameterType::Yellow:
    case ParameterType::ColorWheel:
        return QStringLiteral("Color");
    case ParameterType::Shutter:
    case ParameterType::Strobe:
        return QStringLiteral("Shutter");
    case ParameterType::Zoom:
    case ParameterType::Focus:
    case ParameterType::Iris:
    case ParameterType::Frost:
        return QStringLiteral("Beam");
    case ParameterType::Gobo:
    case ParameterType::GoboRotate:
        return QStringLiteral("Gobo");
    case ParameterType::Prism:
        return QStringLiteral("Prism");
    case ParameterType::Control:
    case ParameterType::Speed:
    case ParameterType::Macro:
        return QStringLiteral("Control");
    case ParameterType::Custom:
        break;
    }
    return QStringLiteral("Custom");
}

// "#n name" for each of the parameter's channels; "#n" alone when the mode
// has no channel n.
QString linkedChannelsText(const FixtureParameter &parameter, const FixtureMode &mode)
{
    // Channel numbers count from 1 while the list counts from 0: number 3 is looked up at index 2
    // and gives "#3" with that channel's name.
    QStringList pieces;
    for (int number : parameter.channels()) {
        if (number <= mode.channels.size())
            pieces.append(QStringLiteral("#%1 %2").arg(number).arg(mode.channels.at(number - 1).name));
        else
            pieces.append(QStringLiteral("#%1").arg(number));
    }
    return pieces.join(QStringLiteral(", "));
}

QString addressText(int universe, int startAddress, int channel)
{
    // Start address and channel both count from 1, so one is taken off: start 101 with channel 3
    // gives 103. A channel below 1 shows as "-", as does a sum below 1, such as start 0 with
    // channel 1.
    const int address = channel + startAddress - 1;
    if (channel < 1 || address < 1)
        return QStringLiteral("-");
    return QStringLiteral("U%1:%2").arg(universe).arg(address);
}

QList<QStringList> parameterRows(const FixtureInstance &fixture, const FixtureMode &mode)
{
    QList<QStringList> rows;
    rows.reserve(mode.parameters.size());
    for (const FixtureParameter &parameter : mode.parameters) {
        // Intensity-related parameters are marked HTP (highest takes precedence), the others LTP
        // (latest takes precedence). Coarse and fine channels go through addressText separately,
        // so a parameter whose fine channel is below 1 still shows its coarse address.
        rows.append({
            parameter.name,
            parameter.name, // the record keeps one name only
            categoryText(parameter.type),
            parameterTypeToString(parameter.type),
            parameter.isIntensityRelated() ? QStringLiteral("HTP") : QStringLiteral("LTP"),
            QStringLiteral("0"), // the record keeps no default
            linkedChannelsText(parameter, mode),
            FixtureListFrame::resolutionText(parameter.resolution),
            addressText(fixture.universe, fixture.dmxAddress, parameter.coarseChannel),
            addressText(fixture.universe, fixture.dmxAddress, parameter.fineChannel),
        });
    }
    return rows;
}

} // namespace

FixtureParametersWindow::FixtureParametersWindow(QWidget *parent)
    : OrvWidget(parent)
{
    setObjectName(QStringLiteral("FixtureParametersWindow"));
    // Creates the label and table that retranslateUi fills, so the order of these two calls
    // matters.
    buildUi();
    retranslateUi();
    if (Factory *own = factory())
        own->connectChild();
}

void FixtureParametersWindow::buildUi()
{
    FixtureListFrame::build(this, m_intro, m_table);
}

void FixtureParametersWindow::setPatch(LightPatch *patch)
{
    // Held as a QPointer: once the patch is destroyed it reads as null, and the next refresh just
    // leaves the table empty.
    m_patch = patch;
}

void FixtureParametersWindow::setSelectionManager(LightSelectionManager *manager)
{
    FixtureListFrame::bindSelection(this, m_selectionManager, manager);
}

void FixtureParametersWindow::refresh()
{
    // Columns 0 and 1 are the two name columns; their full text stays readable as a tooltip when
    // the column is too narrow.
    FixtureListFrame::refresh(m_table, m_patch, m_selectionManager, parameterRows, {0, 1});
}

void FixtureParametersWindow::onSelectionChanged()
{
    refresh();
}

void FixtureParametersWindow::retranslateUi()
{
    // Replaces the intro and headers only. The category, HTP/LTP and resolution texts in the rows
    // are fixed literals and do not follow the language.
    FixtureListFrame::setTexts(m_intro, m_table,
                               {tr("Paramètres utilisateur du projecteur sélectionné."),
                                tr("Un paramètre peut contrôler un ou plusieurs canaux DMX.")},
                               {tr("Nom affiché"), tr("Nom OFL original"), tr("Catégorie"), tr("Type"),
                                tr("HTP/LTP"), tr("Défaut"), tr("Canaux DMX liés"), tr("Résolution"),
                                tr("Adresse Coarse"), tr("Adresse Fine")});
}

} // namespace Orvalis::Light
