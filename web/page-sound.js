// The page's sound: chunks of the engine's stream scheduled back to back on
// the demo's clock, a little ahead of it, from a timer that runs while the
// demo waits. Every chunk remembers where it starts on that clock, so the
// frame being heard now is known: the clock less the output's latency.
// The demo's clock is the Web Audio clock while the context runs and the
// page's own while it does not (the silent device, a context that has not
// started or has stopped): the chunks are then rendered on time and dropped,
// so the song moves in real time either way and sound that starts late
// joins at the demo's place.
'use strict';

// Firefox answers outputLatency with a blocking call to its audio server, and
// that call can meet the server's own audio callback in a deadlock that
// freezes the page for good (seen on Linux under load, once in a few dozen
// starts). There the latency is taken as the typical figure it reports
// (30-50 ms) instead of asked for.
const kAskOutputLatency = !/\bFirefox\//.test(navigator.userAgent);
const kTypicalOutputLatency = 0.04;

function PageSound(program, { onStuck, onRunning }) {
  const kChunkFrames = 1024;   // 23 ms at 44.1 kHz
  const kAheadSeconds = 0.1;   // how far the schedule runs ahead of the clock
  const kPumpMs = 20;
  const kStartWaitMs = 1000;   // how long a context may take to start running
  const kLatencyPace = 0.25;   // seconds of latency followed per second of clock
  let open = false, context = null, gain = null, analyser = null, timer = 0, startCheck = 0;
  let rate = 44100, nextTime = 0, streamFrames = 0, underruns = 0, lastHeard = 0;
  let schedule = [];           // { at: clock time, frame: first stream frame }
  let followedLatency = { value: 0, at: 0 };   // the demo's clock starts at 0, on the page's
  let clockSource = 'page', clockOffset = 0;   // the demo's clock = the source's time + offset
  // A context may say "running" while its clock stands still: an output that
  // never takes a sample, or one that goes away after it played (a device
  // unplugged, a sound server gone). It counts as audible while its clock
  // moves: from the first move after it runs, until the clock has stood
  // still for kStallMs of the page's time. Each change is told.
  const kStallMs = 500;
  let runningFrom = null, clockMoves = false, lastAudioTime = 0, lastMoveMs = 0;

  function clockRuns() {
    if (context === null || context.state !== 'running') {
      runningFrom = null;
      return false;
    }
    const time = context.currentTime, wall = performance.now();
    if (runningFrom === null) {
      runningFrom = lastAudioTime = time;
      lastMoveMs = wall;
      return false;
    }
    if (time > lastAudioTime) {
      lastAudioTime = time;
      lastMoveMs = wall;
      return true;
    }
    return clockMoves && wall - lastMoveMs < kStallMs;
  }

  function audible() {
    const was = clockMoves;
    clockMoves = clockRuns();
    if (clockMoves !== was) (clockMoves ? onRunning : onStuck)();
    return clockMoves;
  }

  function stopped() {
    runningFrom = null;
    clockMoves = false;
  }
  const sourceTime = (source) => (source === 'audio' ? context.currentTime : performance.now() / 1000);

  // Moving from one source to the other keeps the clock where it was.
  function now() {
    const source = audible() ? 'audio' : 'page';
    if (source !== clockSource) {
      const clock = sourceTime(clockSource) + clockOffset;
      clockSource = source;
      clockOffset = clock - sourceTime(source);
    }
    return sourceTime(source) + clockOffset;
  }

  // Chromium's report of the output's latency steps up and down by several
  // milliseconds from one audio callback to the next (20-52 ms here under
  // load); the delay itself does not. Followed at a bounded pace, the frame
  // heard still moves forward at three quarters of real time or more while
  // the figure rises, so it never has to be held back, and the pictures do not
  // jump with every report. The page's clock has no output behind it: its
  // latency is nil, and the audio clock's is followed up from there when sound
  // starts or comes back, for the same reason.
  function latencyAt(clock) {
    if (clockSource !== 'audio') {
      followedLatency = { value: 0, at: clock };
      return 0;
    }
    const reported = (context.baseLatency || 0) + (kAskOutputLatency ? context.outputLatency || 0 : kTypicalOutputLatency);
    const step = kLatencyPace * Math.max(0, clock - followedLatency.at);
    followedLatency.value += Math.max(-step, Math.min(step, reported - followedLatency.value));
    followedLatency.at = clock;
    return followedLatency.value;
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
    source.start(nextTime - clockOffset);
  }

  function scheduleChunk() {
    const address = program._pomeliraRenderAudio(kChunkFrames) >> 1;
    if (clockSource === 'audio') play(program.HEAP16.subarray(address, address + 2 * kChunkFrames));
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

  // Never backwards: the latency comes and goes with the audio clock.
  function heardFramesAt(clock) {
    if (!open || schedule.length === 0) return 0;
    const heard = clock - latencyAt(clock);
    for (let i = schedule.length - 1; i >= 0; --i) {
      const chunk = schedule[i];
      if (chunk.at <= heard) {
        lastHeard = Math.max(lastHeard, chunk.frame + Math.min(kChunkFrames, Math.floor((heard - chunk.at) * rate)));
        return lastHeard;
      }
    }
    return Math.max(lastHeard, schedule[0].frame);
  }

  function checkStarted() {
    startCheck = 0;
    if (!audible()) onStuck();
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
    tryStart();
    return true;
  }

  // Asks the context to run, and says so if it has not within a while.
  function tryStart() {
    if (!context || audible()) return;
    context.resume().catch(() => {});
    clearTimeout(startCheck);
    startCheck = setTimeout(checkStarted, kStartWaitMs);
  }

  // A second chance, from a click (what a browser that holds sound back waits
  // for). A context that says it runs while its clock stands still has lost
  // its output: a new one may find the output that is there now.
  function retry() {
    if (!context || audible()) return;
    if (context.state === 'running') {
      context.close().catch(() => {});
      openContext(rate);
    } else {
      tryStart();
    }
  }

  function peakNow() {
    if (!audible()) return 0;
    const samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    return peak;
  }

  return {
    open(sampleRate, silent) {
      context = null;
      stopped();
      clockSource = 'page';
      clockOffset = -performance.now() / 1000;
      if (!silent && !openContext(sampleRate)) return false;
      open = true;
      rate = sampleRate;
      nextTime = 0; streamFrames = 0; underruns = 0; lastHeard = 0; schedule = []; followedLatency = { value: 0, at: 0 };
      pump();
      timer = setInterval(pump, kPumpMs);
      return true;
    },
    close() {
      clearInterval(timer);
      clearTimeout(startCheck);
      if (context) context.close().catch(() => {});
      context = null;
      stopped();
      open = false;
    },
    retry,
    heardFrames() { return heardFramesAt(now()); },
    // What tools and tests may look at: the loudest sample now leaving the
    // graph, the clock, the latency, the schedule's dry spells, and how far
    // the frames heard trail the frames rendered.
    observe() {
      if (!open) return null;
      // One reading of the clock for all of it: the audio clock moves on
      // between two readings, by several milliseconds when the page's
      // thread is held up.
      const time = now();
      return { peak: peakNow(), time, latency: latencyAt(time), state: context ? context.state : 'silent', underruns,
        clock: clockSource, rate, renderedFrames: streamFrames, heardFrames: heardFramesAt(time), lead: nextTime - time };
    },
  };
}
