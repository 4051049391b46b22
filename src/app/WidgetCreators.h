#pragma once

// Fills the factory's class registry with every widget class that can be
// created by name, and gives the lower areas what the higher ones offer
// them (the palette drag the cue table accepts). Called once at start-up,
// before the main window exists.
void registerWidgetCreators();
