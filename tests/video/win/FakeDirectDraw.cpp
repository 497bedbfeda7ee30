#include "tests/video/win/FakeDirectDraw.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "video/win/DisplayDevice.h"

FakeDisplayScript FakeDisplay;

std::string FormatCall(const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

namespace {

// Logs the call and answers it: the scripted failure for the named call, else success.
HRESULT Answer(const char* name, const std::string& details = "") {
  FakeDisplay.log.push_back(details.empty() ? std::string(name) : std::string(name) + " " + details);
  return FakeDisplay.failingCall == name ? FakeDisplay.failureResult : DD_OK;
}

#define FAKE_UNKNOWN                                                          \
  STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; } \
  STDMETHOD_(ULONG, AddRef)() override { return 2; }                          \
  STDMETHOD_(ULONG, Release)() override { return Released(); }

ULONG Released() {
  ++FakeDisplay.releases;
  return 1;
}

class Palette final : public IDirectDrawPalette {
 public:
  FAKE_UNKNOWN
  STDMETHOD(GetCaps)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetEntries)(DWORD, DWORD, DWORD, LPPALETTEENTRY) override { return E_NOTIMPL; }
  STDMETHOD(Initialize)(LPDIRECTDRAW, DWORD, LPPALETTEENTRY) override { return E_NOTIMPL; }
  STDMETHOD(SetEntries)(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) override {
    FakeDisplay.paletteEntries.assign(entries, entries + count);
    return Answer("SetEntries", FormatCall("%lu %lu %lu", flags, start, count));
  }
} palette;

class Clipper final : public IDirectDrawClipper {
 public:
  FAKE_UNKNOWN
  STDMETHOD(GetClipList)(LPRECT, LPRGNDATA, LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetHWnd)(HWND*) override { return E_NOTIMPL; }
  STDMETHOD(Initialize)(LPDIRECTDRAW, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(IsClipListChanged)(WINBOOL*) override { return E_NOTIMPL; }
  STDMETHOD(SetClipList)(LPRGNDATA, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetHWnd)(DWORD flags, HWND window) override {
    return Answer("SetHWnd", FormatCall("%lu %s", flags, window == nullptr ? "null" : "window"));
  }
} clipper;

class Surface final : public IDirectDrawSurface4 {
 public:
  explicit Surface(const char* name) : name_(name) {}
  FAKE_UNKNOWN
  STDMETHOD(AddAttachedSurface)(LPDIRECTDRAWSURFACE4) override { return E_NOTIMPL; }
  STDMETHOD(AddOverlayDirtyRect)(LPRECT) override { return E_NOTIMPL; }
  STDMETHOD(Blt)(LPRECT destination, LPDIRECTDRAWSURFACE4 source, LPRECT sourceRect, DWORD flags,
                 LPDDBLTFX effects) override {
    FakeDisplay.lastBltHadDestination = destination != nullptr;
    if (destination != nullptr) FakeDisplay.lastBltDestination = *destination;
    std::string details = FormatCall("%s source=%s sourceRect=%s flags=0x%lx", name_,
                                     source == nullptr ? "null" : static_cast<Surface*>(source)->name_,
                                     sourceRect == nullptr ? "null" : "set", flags);
    if (effects != nullptr) details += FormatCall(" fx.size=%lu fx.fill=%lu", effects->dwSize, effects->dwFillColor);
    return Answer("Blt", details);
  }
  STDMETHOD(BltBatch)(LPDDBLTBATCH, DWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(BltFast)(DWORD, DWORD, LPDIRECTDRAWSURFACE4, LPRECT, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(DeleteAttachedSurface)(DWORD, LPDIRECTDRAWSURFACE4) override { return E_NOTIMPL; }
  STDMETHOD(EnumAttachedSurfaces)(LPVOID, LPDDENUMSURFACESCALLBACK2) override { return E_NOTIMPL; }
  STDMETHOD(EnumOverlayZOrders)(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK2) override { return E_NOTIMPL; }
  STDMETHOD(Flip)(LPDIRECTDRAWSURFACE4, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetAttachedSurface)(LPDDSCAPS2, LPDIRECTDRAWSURFACE4*) override { return E_NOTIMPL; }
  STDMETHOD(GetBltStatus)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetCaps)(LPDDSCAPS2) override { return E_NOTIMPL; }
  STDMETHOD(GetClipper)(LPDIRECTDRAWCLIPPER*) override { return E_NOTIMPL; }
  STDMETHOD(GetColorKey)(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
  STDMETHOD(GetDC)(HDC*) override { return E_NOTIMPL; }
  STDMETHOD(GetFlipStatus)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetOverlayPosition)(LPLONG, LPLONG) override { return E_NOTIMPL; }
  STDMETHOD(GetPalette)(LPDIRECTDRAWPALETTE*) override { return E_NOTIMPL; }
  STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT) override { return E_NOTIMPL; }
  STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC2 description) override {
    const HRESULT result = Answer("GetSurfaceDesc", FormatCall("%s size=%lu", name_, description->dwSize));
    if (SUCCEEDED(result)) description->ddpfPixelFormat = FakeDisplay.pixelFormat;
    return result;
  }
  STDMETHOD(Initialize)(LPDIRECTDRAW, LPDDSURFACEDESC2) override { return E_NOTIMPL; }
  STDMETHOD(IsLost)() override {
    FakeDisplay.log.push_back(FormatCall("IsLost %s", name_));
    return FakeDisplay.surfacesLost ? DDERR_SURFACELOST : DD_OK;
  }
  STDMETHOD(Lock)(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) override {
    FakeDisplay.log.push_back(FormatCall("Lock %s rect=%s size=%lu descFlags=0x%lx flags=0x%lx event=%s", name_,
                                         rect == nullptr ? "null" : "set", description->dwSize, description->dwFlags,
                                         flags, event == nullptr ? "null" : "set"));
    if (FakeDisplay.surfacesLost) return DDERR_SURFACELOST;
    if (FakeDisplay.lostLocks > 0) {
      --FakeDisplay.lostLocks;
      return DDERR_SURFACELOST;
    }
    if (FAILED(FakeDisplay.lockResult)) return FakeDisplay.lockResult;
    description->lPitch = FakeDisplay.pitch;
    description->lpSurface = FakeDisplay.offscreenMemory.data();
    return DD_OK;
  }
  STDMETHOD(ReleaseDC)(HDC) override { return E_NOTIMPL; }
  STDMETHOD(Restore)() override {
    FakeDisplay.log.push_back(FormatCall("Restore %s", name_));
    if (FakeDisplay.restoreFailures < 0) return FakeDisplay.restoreResult;
    if (FakeDisplay.restoreFailures > 0) {
      --FakeDisplay.restoreFailures;
      return FakeDisplay.restoreResult;
    }
    FakeDisplay.surfacesLost = false;
    return DD_OK;
  }
  STDMETHOD(SetClipper)(LPDIRECTDRAWCLIPPER given) override {
    return Answer("SetClipper", given == &clipper ? "clipper" : "other");
  }
  STDMETHOD(SetColorKey)(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
  STDMETHOD(SetOverlayPosition)(LONG, LONG) override { return E_NOTIMPL; }
  STDMETHOD(SetPalette)(LPDIRECTDRAWPALETTE given) override {
    return Answer("SetPalette", FormatCall("%s %s", name_, given == &palette ? "palette" : "other"));
  }
  STDMETHOD(Unlock)(LPRECT rect) override {
    return Answer("Unlock", FormatCall("%s rect=%s", name_, rect == nullptr ? "null" : "set"));
  }
  STDMETHOD(UpdateOverlay)(LPRECT, LPDIRECTDRAWSURFACE4, LPRECT, DWORD, LPDDOVERLAYFX) override { return E_NOTIMPL; }
  STDMETHOD(UpdateOverlayDisplay)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(UpdateOverlayZOrder)(DWORD, LPDIRECTDRAWSURFACE4) override { return E_NOTIMPL; }
  STDMETHOD(GetDDInterface)(LPVOID*) override { return E_NOTIMPL; }
  STDMETHOD(PageLock)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(PageUnlock)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetSurfaceDesc)(LPDDSURFACEDESC2, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetPrivateData)(REFGUID, LPVOID, DWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetPrivateData)(REFGUID, LPVOID, LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(FreePrivateData)(REFGUID) override { return E_NOTIMPL; }
  STDMETHOD(GetUniquenessValue)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(ChangeUniquenessValue)() override { return E_NOTIMPL; }

 private:
  const char* name_;
};

Surface primary("primary");
Surface offscreen("offscreen");

class DirectDraw4 final : public IDirectDraw4 {
 public:
  FAKE_UNKNOWN
  STDMETHOD(Compact)() override { return E_NOTIMPL; }
  STDMETHOD(CreateClipper)(DWORD flags, LPDIRECTDRAWCLIPPER* out, IUnknown* outer) override {
    const HRESULT result = Answer("CreateClipper", FormatCall("%lu outer=%s", flags, outer ? "set" : "null"));
    *out = SUCCEEDED(result) ? &clipper : nullptr;
    return result;
  }
  STDMETHOD(CreatePalette)(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* out, IUnknown* outer) override {
    FakeDisplay.paletteEntries.assign(entries, entries + 256);
    const HRESULT result = Answer("CreatePalette", FormatCall("0x%lx outer=%s", flags, outer ? "set" : "null"));
    *out = SUCCEEDED(result) ? &palette : nullptr;
    return result;
  }
  STDMETHOD(CreateSurface)(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE4* out, IUnknown* outer) override {
    const bool isPrimary = (description->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
    std::string details = FormatCall("size=%lu flags=0x%lx caps=0x%lx", description->dwSize, description->dwFlags,
                                     description->ddsCaps.dwCaps);
    if (!isPrimary) details += FormatCall(" %lux%lu", description->dwWidth, description->dwHeight);
    if (outer != nullptr) details += " outer";
    const HRESULT result = Answer(isPrimary ? "CreateSurface(primary)" : "CreateSurface(offscreen)", details);
    *out = FAILED(result) ? nullptr : isPrimary ? &primary : &offscreen;
    return result;
  }
  STDMETHOD(DuplicateSurface)(LPDIRECTDRAWSURFACE4, LPDIRECTDRAWSURFACE4*) override { return E_NOTIMPL; }
  STDMETHOD(EnumDisplayModes)(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMMODESCALLBACK2) override { return E_NOTIMPL; }
  STDMETHOD(EnumSurfaces)(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK2) override { return E_NOTIMPL; }
  STDMETHOD(FlipToGDISurface)() override { return E_NOTIMPL; }
  STDMETHOD(GetCaps)(LPDDCAPS driver, LPDDCAPS emulation) override {
    const HRESULT result =
        Answer("GetCaps", FormatCall("size=%lu emulation=%s", driver->dwSize, emulation ? "set" : "null"));
    driver->dwCaps = FakeDisplay.driverCaps;
    return result;
  }
  STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC2 description) override {
    const HRESULT result = Answer("GetDisplayMode", FormatCall("size=%lu", description->dwSize));
    if (SUCCEEDED(result)) {
      description->dwWidth = FakeDisplay.modeWidth;
      description->dwHeight = FakeDisplay.modeHeight;
      description->ddpfPixelFormat.dwRGBBitCount = FakeDisplay.modeBits;
    }
    return result;
  }
  STDMETHOD(GetFourCCCodes)(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetGDISurface)(LPDIRECTDRAWSURFACE4*) override { return E_NOTIMPL; }
  STDMETHOD(GetMonitorFrequency)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetScanLine)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetVerticalBlankStatus)(WINBOOL*) override { return E_NOTIMPL; }
  STDMETHOD(Initialize)(GUID*) override { return E_NOTIMPL; }
  STDMETHOD(RestoreDisplayMode)() override {
    const HRESULT result = Answer("RestoreDisplayMode");
    if (FakeDisplay.onRestoreDisplayMode != nullptr) FakeDisplay.onRestoreDisplayMode();
    return result;
  }
  STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override {
    return Answer("SetCooperativeLevel", FormatCall("%s 0x%lx", window == nullptr ? "null" : "window", flags));
  }
  STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags) override {
    const HRESULT result =
        Answer("SetDisplayMode", FormatCall("%lu %lu %lu %lu %lu", width, height, bits, refresh, flags));
    if (SUCCEEDED(result) && FakeDisplay.modeSticks) {
      FakeDisplay.modeWidth = width, FakeDisplay.modeHeight = height, FakeDisplay.modeBits = bits;
    }
    if (FakeDisplay.onSetDisplayMode != nullptr) FakeDisplay.onSetDisplayMode();
    return result;
  }
  STDMETHOD(WaitForVerticalBlank)(DWORD flags, HANDLE event) override {
    return Answer("WaitForVerticalBlank", FormatCall("%lu %s", flags, event == nullptr ? "null" : "set"));
  }
  STDMETHOD(GetAvailableVidMem)(LPDDSCAPS2, LPDWORD, LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetSurfaceFromDC)(HDC, LPDIRECTDRAWSURFACE4*) override { return E_NOTIMPL; }
  STDMETHOD(RestoreAllSurfaces)() override { return E_NOTIMPL; }
  STDMETHOD(TestCooperativeLevel)() override { return E_NOTIMPL; }
  STDMETHOD(GetDeviceIdentifier)(LPDDDEVICEIDENTIFIER, DWORD) override { return E_NOTIMPL; }
} directDraw4;

// The first interface that DirectDrawCreate hands out; only its query and release matter.
class DirectDraw1 final : public IDirectDraw {
 public:
  STDMETHOD(QueryInterface)(REFIID id, void** out) override {
    const HRESULT result = Answer("QueryInterface", IsEqualGUID(id, IID_IDirectDraw4) ? "IDirectDraw4" : "other");
    *out = SUCCEEDED(result) ? static_cast<IDirectDraw4*>(&directDraw4) : nullptr;
    return result;
  }
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override {
    FakeDisplay.log.push_back("Release first");
    return 1;
  }
  STDMETHOD(Compact)() override { return E_NOTIMPL; }
  STDMETHOD(CreateClipper)(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override { return E_NOTIMPL; }
  STDMETHOD(CreatePalette)(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) override { return E_NOTIMPL; }
  STDMETHOD(CreateSurface)(LPDDSURFACEDESC, LPDIRECTDRAWSURFACE*, IUnknown*) override { return E_NOTIMPL; }
  STDMETHOD(DuplicateSurface)(LPDIRECTDRAWSURFACE, LPDIRECTDRAWSURFACE*) override { return E_NOTIMPL; }
  STDMETHOD(EnumDisplayModes)(DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMMODESCALLBACK) override { return E_NOTIMPL; }
  STDMETHOD(EnumSurfaces)(DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMSURFACESCALLBACK) override { return E_NOTIMPL; }
  STDMETHOD(FlipToGDISurface)() override { return E_NOTIMPL; }
  STDMETHOD(GetCaps)(LPDDCAPS, LPDDCAPS) override { return E_NOTIMPL; }
  STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC) override { return E_NOTIMPL; }
  STDMETHOD(GetFourCCCodes)(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetGDISurface)(LPDIRECTDRAWSURFACE*) override { return E_NOTIMPL; }
  STDMETHOD(GetMonitorFrequency)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetScanLine)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetVerticalBlankStatus)(WINBOOL*) override { return E_NOTIMPL; }
  STDMETHOD(Initialize)(GUID*) override { return E_NOTIMPL; }
  STDMETHOD(RestoreDisplayMode)() override { return E_NOTIMPL; }
  STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(SetDisplayMode)(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(WaitForVerticalBlank)(DWORD, HANDLE) override { return E_NOTIMPL; }
} directDraw1;

HRESULT WINAPI FakeDirectDrawCreate(GUID* driver, LPDIRECTDRAW* out, IUnknown* outer) {
  const HRESULT result =
      Answer("DirectDrawCreate", FormatCall("%s outer=%s", driver == nullptr ? "null" : "set", outer ? "set" : "null"));
  *out = SUCCEEDED(result) ? &directDraw1 : nullptr;
  return result;
}

}  // namespace

void InstallFakeDirectDraw() {
  FakeDisplay = FakeDisplayScript{};
  FakeDisplay.offscreenMemory.assign(static_cast<std::size_t>(FakeDisplay.pitch) * 200, 0);
  SetDirectDrawCreate(FakeDirectDrawCreate);
}

IDirectDraw4* FakeDirectDrawObject() { return &directDraw4; }
IDirectDrawSurface4* FakePrimarySurface() { return &primary; }
IDirectDrawSurface4* FakeOffscreenSurface() { return &offscreen; }
IDirectDrawPalette* FakePalette() { return &palette; }
