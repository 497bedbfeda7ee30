// The setup dialog built from the program's own template and driven by its
// own procedure, on a catalogue made up here: the texts the user reads and
// the list entries it opens on.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "launcher/DisplayModeCatalog.h"
#include "launcher/win/Launcher.h"
#include "resources/ResourceIds.h"
#include "shell/RunSettings.h"

namespace {

std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string SelectedText(HWND list) {
  const LRESULT selected = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (selected < 0) return "(none)";
  char text[64] = {};
  SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
  return text;
}

class SetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunSettings();
    ResetDisplayModeCatalog();
  }
  void TearDown() override {
    if (dialog != nullptr) DestroyWindow(dialog);
  }
  void Open() {
    dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETUP), nullptr, SetupDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
  }
  static void Offer(std::uint32_t width, std::uint32_t height, std::initializer_list<std::uint32_t> rates,
                    std::initializer_list<std::uint32_t> depths) {
    for (std::uint32_t rate : rates) {
      for (std::uint32_t bits : depths) {
        const std::uint32_t flags = bits == 8 ? kPixelFormatPaletteIndexed8 : kPixelFormatRgb;
        ASSERT_TRUE(MergeReportedMode({width, height, rate, bits, flags}));
      }
    }
  }
  HWND dialog = nullptr;
};

TEST_F(SetupDialogTest, EveryControlCarriesItsTextInTemplateOrder) {
  struct Control {
    int id;
    const char* windowClass;
    const char* text;
  };
  const Control expected[] = {
      {IDC_RUN_DEMO, "Button", "Run demo"},
      {IDC_EXIT, "Button", "Exit"},
      {IDC_INFO, "Button", "Info"},
      {IDC_WEB, "Button", "Web"},
      {IDC_RESOLUTION_LIST, "ComboBox", ""},
      {IDC_DEPTH_LIST, "ComboBox", ""},
      {IDC_RATE_LIST, "ComboBox", ""},
      {IDC_STRETCH, "Button", "Stretch to fit"},
      {IDC_FULLSCREEN, "Button", "Fullscreen"},
      {IDC_MUSIC, "Button", "Music"},
      {IDC_LOOP, "Button", "Loop demo"},
      {IDC_NOTE, "Static",
       "This demo runs internally on a 320x200 backbuffer. The extra resolutions are provided for compatibility "
       "purposes only."},
      {IDC_FULLSCREEN_GROUP, "Button", "Fullscreen setup"},
      {-1, "Button", "Options"},
  };
  Offer(640, 400, {60}, {8});
  Open();
  EXPECT_EQ(TextOf(dialog), "Pomelira / bLIX");
  HWND control = GetWindow(dialog, GW_CHILD);
  for (const Control& c : expected) {
    SCOPED_TRACE(c.text);
    ASSERT_NE(control, nullptr) << "fewer controls than expected";
    EXPECT_EQ(GetDlgCtrlID(control), c.id);
    EXPECT_EQ(ClassOf(control), c.windowClass);
    if (c.windowClass != std::string("ComboBox")) {
      EXPECT_EQ(TextOf(control), c.text);
    }
    control = GetWindow(control, GW_HWNDNEXT);
  }
  EXPECT_EQ(control, nullptr) << "more controls than expected";
}

// The rate list opens on 70 Hz and the depth list on 8 bits where the row
// offers them, else on their first entries.
TEST_F(SetupDialogTest, OpensOnSeventyHertzAndEightBitsWhereOffered) {
  struct Case {
    const char* name;
    std::initializer_list<std::uint32_t> rates, depths;
    const char* rate;
    const char* depth;
  };
  const Case cases[] = {
      {"70 Hz among others", {60, 70, 75}, {32, 16, 8}, "70 Hz", "8 bit"},
      {"70 Hz last", {85, 75, 72, 70}, {16, 8}, "70 Hz", "8 bit"},
      {"no 70 Hz, no 8 bits", {75, 60}, {32, 16}, "75 Hz", "32 bit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDisplayModeCatalog();
    Offer(640, 400, c.rates, c.depths);
    Open();
    EXPECT_EQ(SelectedText(GetDlgItem(dialog, IDC_RATE_LIST)), c.rate);
    EXPECT_EQ(SelectedText(GetDlgItem(dialog, IDC_DEPTH_LIST)), c.depth);
    DestroyWindow(dialog);
    dialog = nullptr;
  }
}

}  // namespace
