// How every frame of the worker reaches the screen, its pacing, and the
// polling of the window thread's requests. Worker thread only.
#pragma once
#include <cstdint>

// Copies a 64000-byte picture into BackBuffer, converts, paces, presents.
void ShowPicture(const std::uint8_t* picture);
// A black frame without pacing. It answers no request itself, but while the
// display is lost ConvertFrame's waits still ask AnswerWhileDisplayLost (quit
// and pause).
void ClearFrame();
// Sleep 10 ms, wait for the vertical blank, answer quit and pause, and bring
// the picture back if the screen was another program's meanwhile.
void FrameTick();
void CheckQuit();
// Asked by the display at every short wait while another program has the
// screen: true once the user quit; holds the worker while paused.
bool AnswerWhileDisplayLost();
// Holds the worker while a pause is requested; returns when it is over.
void CheckPause();
// Black frame, WM_DEMO_ENDED, and the worker leaves from whatever depth it is
// at: control goes straight back to RunSequencer, which returns 0.
[[noreturn]] void EndWorker();

// Thrown by EndWorker and caught only at the top of RunSequencer.
struct WorkerEnded {};
