#include "core/WidgetCreators.h"

#include "core/Factory.h"
#include "core/OrvContainer.h"
#include "core/OrvDockWidget.h"
#include "core/OrvWidget.h"
#include "core/OrvWindow.h"

// The only place that lists the classes created by name, in registry order.
void registerWidgetCreators()
{
    Factory::registerClass<OrvDockWidget>(QStringLiteral("OrvDockWidget"));
    Factory::registerClass<OrvWidget>(QStringLiteral("OrvWidget"));
    Factory::registerClass<OrvContainer>(QStringLiteral("OrvContainer"));
    Factory::registerClass<OrvWindow>(QStringLiteral("OrvWindow"));
}
