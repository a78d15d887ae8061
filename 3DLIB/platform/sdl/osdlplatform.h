// The SDL side of the platform layer: installs the real message box and the
// display facts once SDL is up.
#pragma once

namespace platform {
// Initialises SDL's video (and timer) once; false when no display is there.
bool InitVideo();
void ShutdownVideo();
// Hooks the SDL message box and display facts into the platform base.
void InstallSdlServices();
}  // namespace platform
