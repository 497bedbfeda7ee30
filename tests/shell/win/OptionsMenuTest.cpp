// The popup menu as the program loads it from its own resource script: the
// items the user reads, and which of them start grayed.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "resources/ResourceIds.h"
#include "shell/RunSettings.h"
#include "shell/win/ShellState.h"

namespace {

class OptionsMenuTest : public ::testing::Test {
 protected:
  // Only the instance handle and default settings are prepared; each test sets musicEnabled itself
  // before calling LoadOptionsMenu, which reads it.
  void SetUp() override {
    instanceHandle = GetModuleHandleA(nullptr);
    ResetRunSettings();
  }
  void TearDown() override {
    // optionsMenu is the popup of a menu bar that nothing else owns.
    DestroyMenu(optionsMenu);
    // Clearing the global keeps a destroyed handle from outliving the test.
    optionsMenu = nullptr;
  }
};

TEST_F(OptionsMenuTest, ItemsAndSeparatorsInTheirOrder) {
  struct Item {
    UINT id;   // 0: a separator
    const char* text;
  };
  const Item expected[] = {
      {IDC_SINGLE_SIZE, "Single size\tS"},
      {IDC_DOUBLE_SIZE, "Double size\tD"},
      {IDC_ASPECT_RATIO, "Aspect ratio 4:3\tA"},
      {IDC_BORDERLESS, "Fullscreen\tF"},
      {0, ""},
      {IDC_MUTE, "Mute\tM"},
      {IDC_VOLUME_UP, "Increase volume\t+"},
      {IDC_VOLUME_DOWN, "Decrease volume\t-"},
      {0, ""},
      {IDC_PAUSE, "Pause\tP"},
      {0, ""},
      {IDC_ALWAYS_ON_TOP, "Always on top\tT"},
  };
  RunSettings.musicEnabled = 1;
  LoadOptionsMenu();
  ASSERT_NE(optionsMenu, nullptr);
  // Asserted before the loop, because the loop indexes expected by menu position and would read
  // past its end if the menu had more items.
  ASSERT_EQ(GetMenuItemCount(optionsMenu), static_cast<int>(std::size(expected)));
  for (int i = 0; i < GetMenuItemCount(optionsMenu); ++i) {
    const Item& item = expected[i];
    SCOPED_TRACE(testing::Message() << "item " << i);
    char text[64] = {};
    // A separator has no text, so its expected text is empty.
    GetMenuStringA(optionsMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(optionsMenu, static_cast<UINT>(i), MF_BYPOSITION);
    EXPECT_EQ((state & MF_SEPARATOR) != 0, item.id == 0);
    EXPECT_EQ(std::string(text), item.text);
    if (item.id != 0) {
      EXPECT_EQ(GetMenuItemID(optionsMenu, i), item.id);
      EXPECT_EQ(state & (MF_CHECKED | MF_GRAYED), 0u) << "items start enabled and unchecked";
    }
  }
}

TEST_F(OptionsMenuTest, MusicOffGraysMuteAndVolumeForTheRun) {
  const std::set<UINT> musicItems = {IDC_MUTE, IDC_VOLUME_UP, IDC_VOLUME_DOWN};
  // Both settings run in one test. The menu is destroyed and the global cleared after each round,
  // so the second LoadOptionsMenu builds a new menu.
  for (std::uint32_t musicEnabled : {0u, 1u}) {
    SCOPED_TRACE(testing::Message() << "musicEnabled " << musicEnabled);
    RunSettings.musicEnabled = musicEnabled;
    LoadOptionsMenu();
    ASSERT_NE(optionsMenu, nullptr);
    for (int i = 0; i < GetMenuItemCount(optionsMenu); ++i) {
      const UINT id = GetMenuItemID(optionsMenu, i);
      // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu; neither has
      // a command ID to query.
      if (id == static_cast<UINT>(-1) || id == 0) continue;   // separators
      const bool grayed = (GetMenuState(optionsMenu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
      // An item must be grayed exactly when music is off and it is mute or one of the two volume
      // items; with music on, nothing is grayed.
      EXPECT_EQ(grayed, musicEnabled == 0 && musicItems.count(id) == 1) << "item " << id;
    }
    DestroyMenu(optionsMenu);
    optionsMenu = nullptr;
  }
}

}  // namespace
