#include <cstdarg>
#include <cstring>

#include "launcher/DisplayModeCatalog.h"

void FormatDecimal(std::int32_t value, char* buffer) {
  // Work on the magnitude as unsigned so that the most negative value has one.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    *buffer++ = '-';
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) *buffer++ = digits[--count];
  *buffer = '\0';
}

void AppendStrings(int n, char* destination, ...) {
  char* end = destination + std::strlen(destination);
  va_list strings;
  va_start(strings, destination);
  for (int i = 0; i < n; ++i) {
    const char* text = va_arg(strings, const char*);
    const std::size_t length = std::strlen(text);
    std::memcpy(end, text, length);
    end += length;
  }
  *end = '\0';
  va_end(strings);
}

void CopyBytes(const void* source, void* destination, std::uint32_t length) {
  const auto* from = static_cast<const unsigned char*>(source);
  auto* to = static_cast<unsigned char*>(destination);
  for (std::uint32_t group = 0; group < length / 4; ++group, from += 4, to += 4) std::memcpy(to, from, 4);
  for (std::uint32_t rest = 0; rest < length % 4; ++rest) *to++ = *from++;
}
