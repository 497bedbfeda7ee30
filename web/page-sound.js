// The page's sound: chunks of the engine's stream scheduled back to back on
// the Web Audio clock, a little ahead of it, from a timer that runs while
// the demo waits. Every chunk remembers where it starts on that clock, so the
// frame being heard now is known: the clock less the output's latency.
// The silent device needs no sound at all: its clock is the page's own, and
// the chunks are rendered on time and dropped.
'use strict';

function PageSound(program) {
  const kChunkFrames = 1024;   // 23 ms at 44.1 kHz
  const kAheadSeconds = 0.1;   // how far the schedule runs ahead of the clock
  const kPumpMs = 20;
  let open = false, context = null, gain = null, analyser = null, timer = 0, openedAt = 0;
  let rate = 44100, nextTime = 0, streamFrames = 0, underruns = 0;
  let schedule = [];           // { at: clock time, frame: first stream frame }

  function now() {
    return context ? context.currentTime : (performance.now() - openedAt) / 1000;
  }

  function latency() {
    return context ? (context.baseLatency || 0) + (context.outputLatency || 0) : 0;
  }

  function play(samples) {
    const buffer = context.createBuffer(2, kChunkFrames, rate);
    const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    for (let i = 0; i < kChunkFrames; ++i) {
      left[i] = samples[2 * i] / 32768;
      right[i] = samples[2 * i + 1] / 32768;
    }
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(gain);
    source.start(nextTime);
  }

  function scheduleChunk() {
    const address = program._pomeliraRenderAudio(kChunkFrames) >> 1;
    if (context) play(program.HEAP16.subarray(address, address + 2 * kChunkFrames));
    schedule.push({ at: nextTime, frame: streamFrames });
    streamFrames += kChunkFrames;
    nextTime += kChunkFrames / rate;
  }

  function pump() {
    const clock = now();
    if (nextTime < clock + 0.005) {   // the first chunk, or the schedule ran dry
      if (streamFrames > 0) ++underruns;
      nextTime = clock + 0.02;
    }
    while (nextTime < clock + kAheadSeconds) scheduleChunk();
    while (schedule.length > 2 && schedule[1].at < clock - 2) schedule.shift();
  }

  function openContext(sampleRate) {
    try {
      context = new AudioContext({ sampleRate, latencyHint: 'interactive' });
    } catch (e) {
      return false;
    }
    gain = context.createGain();
    analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    gain.connect(analyser).connect(context.destination);
    context.resume();
    return true;
  }

  function peakNow() {
    if (!context) return 0;
    const samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    return peak;
  }

  return {
    open(sampleRate, silent) {
      context = null;
      if (!silent && !openContext(sampleRate)) return false;
      open = true;
      rate = sampleRate;
      openedAt = performance.now();
      nextTime = 0; streamFrames = 0; underruns = 0; schedule = [];
      pump();
      timer = setInterval(pump, kPumpMs);
      return true;
    },
    close() {
      clearInterval(timer);
      if (context) context.close();
      context = null;
      open = false;
    },
    heardFrames() {
      if (!open || schedule.length === 0) return 0;
      const heard = now() - latency();
      for (let i = schedule.length - 1; i >= 0; --i) {
        const chunk = schedule[i];
        if (chunk.at <= heard) return chunk.frame + Math.min(kChunkFrames, Math.floor((heard - chunk.at) * rate));
      }
      return schedule[0].frame;
    },
    // What tools and tests may look at: the loudest sample now leaving the
    // graph, the clock, the latency, the schedule's dry spells, and how far
    // the frames heard trail the frames rendered.
    observe() {
      if (!open) return null;
      return { peak: peakNow(), time: now(), latency: latency(), state: context ? context.state : 'silent', underruns,
        rate, renderedFrames: streamFrames, heardFrames: this.heardFrames(), lead: nextTime - now() };
    },
  };
}
