#include "sequencer/WorkerStatus.h"

WorkerStatusRecord WorkerStatus = {kNoPicture, 0, 0, 0, 0};

void ResetWorkerStatus() { WorkerStatus = {kNoPicture, 0, 0, 0, 0}; }
