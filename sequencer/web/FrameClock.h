// The browser side of the sequencer's platform seam. There are no threads:
// the worker runs on the page's only thread, and each of its waits hands the
// thread back to the browser (asyncify unwinds the worker's stack and winds
// it up again when the timer fires), so input, sound and drawing go on while
// it waits.
#pragma once

// Where the worker's messages go: the page's shell answers them at once, on
// the worker's stack, as the window thread would a moment later.
using WorkerMessageSink = void (*)(unsigned message);
void SetWorkerMessageSink(WorkerMessageSink sink);
