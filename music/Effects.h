// The effect column's commands, the extended (E) commands and the volume
// column's commands, by name.
#pragma once
#include <cstdint>

#include "music/XmModule.h"

namespace engine {

enum class Effect : std::uint8_t {
  kArpeggio = 0x00,
  kPortaUp = 0x01,
  kPortaDown = 0x02,
  kTonePorta = 0x03,
  kVibrato = 0x04,
  kTonePortaVolumeSlide = 0x05,
  kVibratoVolumeSlide = 0x06,
  kTremolo = 0x07,
  kSetPanning = 0x08,
  kSampleOffset = 0x09,
  kVolumeSlide = 0x0A,
  kPositionJump = 0x0B,
  kSetVolume = 0x0C,
  kPatternBreak = 0x0D,
  kExtended = 0x0E,
  kSetSpeed = 0x0F,
  kSetGlobalVolume = 0x10,    // G
  kGlobalVolumeSlide = 0x11,  // H
  kKeyOff = 0x14,             // K
  kSetEnvelopePosition = 0x15,  // L
  kPanningSlide = 0x19,       // P
  kMultiRetrig = 0x1B,        // R
  kTremor = 0x1D,             // T
  kExtraFinePorta = 0x21,     // X
};

// Exy: the high nibble of the parameter.
enum class Extended : std::uint8_t {
  kFinePortaUp = 0x1,
  kFinePortaDown = 0x2,
  kGlissando = 0x3,
  kVibratoWave = 0x4,
  kFinetune = 0x5,
  kPatternLoop = 0x6,
  kTremoloWave = 0x7,
  kRetrig = 0x9,
  kFineVolumeUp = 0xA,
  kFineVolumeDown = 0xB,
  kNoteCut = 0xC,
  kNoteDelay = 0xD,
  kPatternDelay = 0xE,
};

// The volume column's high nibble; 0x1..0x5 set the volume itself.
enum class VolumeColumn : std::uint8_t {
  kSlideDown = 0x6,
  kSlideUp = 0x7,
  kFineSlideDown = 0x8,
  kFineSlideUp = 0x9,
  kVibratoSpeed = 0xA,
  kVibrato = 0xB,
  kSetPanning = 0xC,
  kPanSlideLeft = 0xD,
  kPanSlideRight = 0xE,
  kTonePorta = 0xF,
};

// X1y and X2y: the high nibble of X's parameter.
inline constexpr int kExtraFinePortaUp = 0x1;
inline constexpr int kExtraFinePortaDown = 0x2;

inline Effect EffectOf(const Cell& c) { return static_cast<Effect>(c.effect); }
inline Extended ExtendedOf(const Cell& c) { return static_cast<Extended>(c.param >> 4); }
inline VolumeColumn VolumeColumnOf(const Cell& c) { return static_cast<VolumeColumn>(c.volume >> 4); }
inline bool VolumeColumnSetsVolume(const Cell& c) { return c.volume >= 0x10 && c.volume <= 0x50; }

inline bool Has(const Cell& c, Effect e) { return EffectOf(c) == e; }
inline bool Has(const Cell& c, Extended e) { return Has(c, Effect::kExtended) && ExtendedOf(c) == e; }

inline bool IsTonePorta(const Cell& c) {
  return Has(c, Effect::kTonePorta) || Has(c, Effect::kTonePortaVolumeSlide) ||
         VolumeColumnOf(c) == VolumeColumn::kTonePorta;
}

// EDx with x > 0: the whole cell waits for tick x.
inline bool IsNoteDelay(const Cell& c) { return Has(c, Extended::kNoteDelay) && (c.param & 15) != 0; }

}  // namespace engine
