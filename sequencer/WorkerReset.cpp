#include "sequencer/WorkerReset.h"

#include "sequencer/ControlFlags.h"
#include "sequencer/PaletteFader.h"
#include "sequencer/WorkerStatus.h"
#include "shell/RunSettings.h"

void ResetWorkerRecords() {
  ResetControlFlags();
  ResetPaletteFader();
  ResetWorkerStatus();
  ResetRunSettings();
}
