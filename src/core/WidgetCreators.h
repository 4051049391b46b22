#pragma once

// Fills the factory's class registry with every widget class that can be
// created by name. Called once at start-up, before the main window exists.
void registerWidgetCreators();
