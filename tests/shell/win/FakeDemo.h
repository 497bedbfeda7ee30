#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FakePlay {
  std::uint32_t position;
  int flags;
  int reset;
};

struct FakeDemoRecord {
  std::vector<std::uint32_t> volumes;   // every BASSMOD_SetVolume
  std::uint32_t position = 0;           // what BASSMOD_MusicGetPosition answers
  int stops = 0;
  std::vector<FakePlay> plays;
  std::string presentation;             // V, C, P for each vertical-blank wait, clear, present
};

extern FakeDemoRecord FakeDemo;
void ResetFakeDemo();
