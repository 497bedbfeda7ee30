// The heard position of an output whose device may stop playing at any time:
// a sound server that goes away, a headset unplugged. Such a device often
// reports no error at all; its position just stands still. The pictures follow
// the heard position, so it must never stand still for good.
//
// While the device plays, its readings are the heard position. When neither
// its position nor its returned buffers have moved for a while though it has
// sound to play (or the caller saw an error), the position goes on from the
// last one heard on a silent clock: the stream is rendered in real time and
// thrown away, so the song's course goes on as if heard. Meanwhile the device
// is tried again on a schedule; one that opens again starts where the silent
// clock is, first playing as silence what the stream had been rendered ahead,
// so the position goes on without a jump.
//
// No platform calls: the caller reads the device, passes the time, and
// renders. Not thread-safe: the caller holds its own lock.
#pragma once
#include <cstdint>

class SoundClock {
 public:
  // Renders `frames` of the stream and throws them away.
  using Render = void (*)(std::uint64_t frames);

  struct Handover {
    std::uint64_t startFrame;  // the stream frame the device's position 0 is
    std::uint64_t leadIn;      // silent frames to queue before the stream goes on
  };

  // A device just opened with the stream at frame 0.
  void Start(std::uint32_t rate, std::uint64_t nowUs);
  bool OnDevice() const { return onDevice_; }

  // One reading of a playing device: heard frames and frames of the buffers
  // it gave back (both counted in the stream). Returns the heard position,
  // which never goes back.
  std::uint64_t Reading(std::uint64_t nowUs, std::uint64_t heard, std::uint64_t returned);
  // Whether the device has stopped: nothing moved for the bound. The output
  // never lets its device run dry for long, so a device that says it played
  // all it was given and gives nothing back has stopped too.
  bool Stalled(std::uint64_t nowUs) const;
  // The device stopped or failed with `rendered` frames of the stream handed
  // out: the silent clock takes over from the last heard frame.
  void DeviceLost(std::uint64_t nowUs, std::uint64_t rendered);
  // True once for each loss after which a device played again.
  bool TakeReturn();
  // True when the lost device had played since the last loss: a loss worth
  // telling (a reopened device that never played is the same outage).
  bool LossIsNews() const { return lossIsNews_; }

  // While silent: the heard frames now, rendering what came due.
  std::uint64_t SilentHeard(std::uint64_t nowUs, Render render);
  // Microseconds until the device should be tried again (0: now).
  std::uint64_t UntilReopen(std::uint64_t nowUs) const;
  void ReopenFailed(std::uint64_t nowUs);
  // A device opened again; `mostLeadIn` is the silence it can be given first.
  Handover DeviceBack(std::uint64_t nowUs, Render render, std::uint64_t mostLeadIn);

 private:
  void ScheduleReopen(std::uint64_t nowUs);

  std::uint32_t rate_ = 44100;
  bool onDevice_ = true;
  // Device side.
  std::uint64_t heard_ = 0, returned_ = 0;
  std::uint64_t lastMoveUs_ = 0;
  bool movedSinceOpen_ = false;
  bool lossIsNews_ = true;
  bool returnPending_ = false;
  // Silent side.
  std::uint64_t silentStartUs_ = 0, silentBase_ = 0, rendered_ = 0;
  int failedOpens_ = 0;
  std::uint64_t reopenAtUs_ = 0;
};
