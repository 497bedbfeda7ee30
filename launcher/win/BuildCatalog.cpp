#include "launcher/DisplayModeCatalog.h"
#include "launcher/win/Launcher.h"
#include "video/win/DisplayDevice.h"

HRESULT WINAPI AddDisplayMode(LPDDSURFACEDESC2 description, LPVOID) {
  const ReportedMode mode{
      static_cast<std::uint32_t>(description->dwWidth),
      static_cast<std::uint32_t>(description->dwHeight),
      static_cast<std::uint32_t>(description->dwRefreshRate),
      static_cast<std::uint32_t>(description->ddpfPixelFormat.dwRGBBitCount),
      static_cast<std::uint32_t>(description->ddpfPixelFormat.dwFlags),
  };
  return MergeReportedMode(mode) ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

void BuildDisplayModeCatalog() {
  ResetDisplayModeCatalog();
  if (DisplayDevice.directDraw == nullptr) return;   // no display object: nothing to offer
  // A failed enumeration leaves the catalogue as far as it got; the caller
  // looks at the count.
  DisplayDevice.directDraw->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, nullptr, AddDisplayMode);
}
