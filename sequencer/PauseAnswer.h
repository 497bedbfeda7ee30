// The window thread's answer to the worker's pause and resume messages. The
// engine is driven by the thread that opened it; the worker only asks.
#pragma once

// WM_DEMO_PAUSE keeps the position being heard and stops the music;
// WM_DEMO_RESUME plays on from that position, keeping the engine's settings.
// Returns false, doing nothing, for any other message.
bool AnswerPauseMessage(unsigned message);
