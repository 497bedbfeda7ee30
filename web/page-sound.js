// The page's sound: chunks of the engine's stream scheduled back to back on
// the Web Audio clock, a little ahead of it, from a timer that runs while
// the demo waits. Every chunk remembers where it starts on that clock, so the
// frame being heard now is known: the clock less the output's latency.
'use strict';

function PageSound(program) {
  const kChunkFrames = 1024;   // 23 ms at 44.1 kHz
  const kAheadSeconds = 0.1;   // how far the schedule runs ahead of the clock
  const kPumpMs = 20;
  let context = null, gain = null, analyser = null, timer = 0;
  let rate = 44100, nextTime = 0, streamFrames = 0, underruns = 0;
  let schedule = [];           // { at: context time, frame: first stream frame }

  function latency() {
    return (context.baseLatency || 0) + (context.outputLatency || 0);
  }

  function scheduleChunk() {
    const address = program._pomeliraRenderAudio(kChunkFrames) >> 1;
    const samples = program.HEAP16.subarray(address, address + 2 * kChunkFrames);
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
    schedule.push({ at: nextTime, frame: streamFrames });
    streamFrames += kChunkFrames;
    nextTime += kChunkFrames / rate;
  }

  function pump() {
    const now = context.currentTime;
    if (nextTime < now + 0.005) {   // the first chunk, or the schedule ran dry
      if (streamFrames > 0) ++underruns;
      nextTime = now + 0.02;
    }
    while (nextTime < now + kAheadSeconds) scheduleChunk();
    while (schedule.length > 2 && schedule[1].at < now - 2) schedule.shift();
  }

  return {
    open(sampleRate, silent) {
      try {
        context = new AudioContext({ sampleRate, latencyHint: 'interactive' });
      } catch (e) {
        return false;
      }
      rate = sampleRate;
      nextTime = 0; streamFrames = 0; underruns = 0; schedule = [];
      gain = context.createGain();
      gain.gain.value = silent ? 0 : 1;
      analyser = context.createAnalyser();
      analyser.fftSize = 2048;
      gain.connect(analyser).connect(context.destination);
      context.resume();
      pump();
      timer = setInterval(pump, kPumpMs);
      return true;
    },
    close() {
      clearInterval(timer);
      if (context) context.close();
      context = null;
    },
    heardFrames() {
      if (!context || schedule.length === 0) return 0;
      const heard = context.currentTime - latency();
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
      if (!context) return null;
      const samples = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(samples);
      let peak = 0;
      for (const s of samples) peak = Math.max(peak, Math.abs(s));
      return { peak, time: context.currentTime, latency: latency(), state: context.state, underruns,
        rate, renderedFrames: streamFrames, heardFrames: this.heardFrames(), lead: nextTime - context.currentTime };
    },
  };
}
