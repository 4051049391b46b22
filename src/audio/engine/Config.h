#pragma once

// Library settings read by the mixing threads.

namespace AudioEngine {

// BASS_CONFIG_GVOL_STREAM as a gain (10000 = 1.0): applied by the output
// stage of every device.
float globalStreamVolume();

} // namespace AudioEngine
