#pragma once

namespace pd::app {
// Start-up of the front-desk program: splash, data module, windows, event loop.
int runApplication(int argc, char** argv);
}  // namespace pd::app
