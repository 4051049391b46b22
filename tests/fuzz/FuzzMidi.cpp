// A show's MIDI section read by the MIDI window and a MIDI manager on two
// ports that exist only here, shown in the mapping table and saved again.

#include "ShowLoadFuzz.h"

#include "control/MidiManager.h"
#include "control/MidiMappingModel.h"
#include "control/MidiWindow.h"
#include "control/midiin/MidiInputLayer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <memory>

namespace {

// Ports that open on request and never send anything.
class SilentMidiInput : public MidiInputLayer
{
public:
    QList<Port> ports(QString *) override
    {
        return {{QStringLiteral("Nano"), 17}, {QStringLiteral("Pads"), 18}};
    }
    QList<Port> watchPorts() override { return ports(nullptr); }
    bool init(int index, MidiInputQueue *) override { return index >= 0 && index < 2; }
    bool start(int) override { return true; }
    void stop(int) override {}
    void free(int) override {}
    QString errorString() const override { return QString(); }
};

} // namespace

MidiLoadOutcome loadMidiSectionBytes(const QByteArray &bytes)
{
    MidiLoadOutcome outcome;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return outcome;
    outcome.parsed = true;
    {
        MidiManager manager(std::make_unique<SilentMidiInput>());
        MidiWindow window(nullptr, &manager);
        outcome.errors = window.loadFromJson(document.object());
        // Every cell as the table shows and edits it.
        const MidiMappingModel *model = window.mappingModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::CheckStateRole)})
                    model->data(index, role);
            }
        }
        // Each mapping's response to the lowest, middle and highest value.
        const QList<MidiMapping> kept = manager.mappings();
        for (const MidiMapping &mapping : kept) {
            for (const int value : {0, 64, 127})
                outcome.unfinite += std::isfinite(MidiManager::scaleValue(mapping, value)) ? 0 : 1;
        }
        outcome.rows = model->rowCount();
        outcome.kept = int(kept.size());
        outcome.saved = int(window.toJson().value(QStringLiteral("mappings")).toArray().size());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return outcome;
}
