// A private PulseAudio server with one null sink, so that a browser has a
// sound output to play into on a machine without a sound card, and a
// recorder on the sink's monitor, so that tests hear what the browser
// played. Started for one test and stopped by their PIDs at the end; the
// server's folder goes with it.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const kStartTimeoutMs = 10000;
const kStopTimeoutMs = 5000;
const kKeepMs = 60000;   // how far back what reached the sink is kept

export async function startNullSink() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pomelira-pulse-'));
  const socket = path.join(dir, 'socket');
  for (const sub of ['run', 'home']) fs.mkdirSync(path.join(dir, sub));
  const server = spawn('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '--system=false', '-n',
    '--load=module-null-sink sink_name=pomelira', `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`],
  { env: { ...process.env, XDG_RUNTIME_DIR: path.join(dir, 'run'), HOME: path.join(dir, 'home') }, stdio: 'ignore' });
  const exited = new Promise((resolve) => server.once('exit', resolve));
  // The server writes into its folder while it shuts down: the folder goes
  // once the server has.
  const stop = async () => {
    if (server.exitCode === null && server.signalCode === null) {
      server.kill('SIGTERM');
      const late = setTimeout(() => server.kill('SIGKILL'), kStopTimeoutMs);
      await exited;
      clearTimeout(late);
    }
    fs.rmSync(dir, { recursive: true, force: true });
  };
  for (const end = Date.now() + kStartTimeoutMs; !fs.existsSync(socket);) {
    if (server.exitCode !== null || Date.now() > end) {
      await stop();
      throw new Error('the PulseAudio null sink did not start');
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const env = { PULSE_SERVER: `unix:${socket}` };
  let listener;
  try {
    listener = listenAtSink(env);
  } catch (error) {
    await stop();
    throw error;
  }
  const stopAll = async () => {
    try {
      await listener.stop();
    } finally {
      await stop();
    }
  };
  return { env, pid: server.pid, stop: stopAll, loudestSince: listener.loudestSince };
}

// Records what reaches the sink (its monitor), as the loudest sample of each
// block with the time the block came in: what a listener would hear.
function listenAtSink(env) {
  const recorder = spawn('parec', ['-d', 'pomelira.monitor', '--raw', '--format=s16le', '--channels=2', '--rate=44100',
    '--latency-msec=20'], { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'ignore'] });
  const exited = new Promise((resolve) => recorder.once('exit', resolve));
  const blocks = [];   // { at: Date.now(), peak: 0..1 }
  let carry = Buffer.alloc(0);
  recorder.stdout.on('data', (data) => {
    const bytes = carry.length > 0 ? Buffer.concat([carry, data]) : data;
    const whole = bytes.length - (bytes.length % 2);
    let peak = 0;
    for (let i = 0; i < whole; i += 2) peak = Math.max(peak, Math.abs(bytes.readInt16LE(i)));
    carry = bytes.subarray(whole);
    blocks.push({ at: Date.now(), peak: peak / 32768 });
    while (blocks.length > 0 && blocks[0].at < Date.now() - kKeepMs) blocks.shift();
  });
  return {
    // The loudest sample that reached the sink since `time` (Date.now()).
    loudestSince(time) {
      return blocks.filter((b) => b.at >= time).reduce((peak, b) => Math.max(peak, b.peak), 0);
    },
    async stop() {
      if (recorder.exitCode !== null || recorder.signalCode !== null) return;
      recorder.kill('SIGTERM');
      const late = setTimeout(() => recorder.kill('SIGKILL'), kStopTimeoutMs);
      await exited;
      clearTimeout(late);
    },
  };
}
