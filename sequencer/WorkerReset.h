// Where every pass of the demo starts: the page's "watch again", each
// capture, each test of the worker.
#pragma once

// Puts the worker's records (the requests, the fader, what is shown) and the
// run settings back to their process-start values. The caller then sets the
// run's settings and resets its own display and clock.
void ResetWorkerRecords();
