#pragma once

// Gives the audio strips their surround panner window and their insert rack
// window. Called once at start-up, before any strip is made.
void installAudioStripServices();
