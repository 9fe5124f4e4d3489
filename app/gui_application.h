#pragma once
// Setting up the process: text is rasterised through Qt's font system, which
// needs an application object. Programs without windows (the headless tool,
// tests, benchmarks) make sure one exists, on the offscreen platform when
// there is no display.

namespace tempoink {

void EnsureGuiApplication();

// Passes on only Qt's critical messages (for runs without a screen).
void QuietQtWarnings();

}  // namespace tempoink
