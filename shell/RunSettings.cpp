#include "shell/RunSettings.h"

#include <initializer_list>

RunSettingsRecord RunSettings;

void ResetRunSettings() {
  for (std::atomic<std::uint32_t>* word : {&RunSettings.loopDemo, &RunSettings.windowed, &RunSettings.musicEnabled,
                                           &RunSettings.stretchToFit, &RunSettings.bitsPerPixel, &RunSettings.refreshRate,
                                           &RunSettings.screenWidth, &RunSettings.screenHeight, &RunSettings.maxScaleX,
                                           &RunSettings.maxScaleY, &RunSettings.scaledWidth, &RunSettings.scaledHeight,
                                           &RunSettings.scaleX, &RunSettings.scaleY}) {
    word->store(0);
  }
}
