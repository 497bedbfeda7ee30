// A private PulseAudio server with one null sink, so that a browser has a
// sound output to play into on a machine without a sound card. Started for
// one test and stopped by its PID at the end; its folder goes with it.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const kStartTimeoutMs = 10000;
const kStopTimeoutMs = 5000;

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
  return { env: { PULSE_SERVER: `unix:${socket}` }, pid: server.pid, stop };
}
