// What the page must show, worked out from the committed content and the
// timeline's tables, independently of the program: the pictures as RGBA
// frames under a palette, and their hashes as the page-side watcher takes them.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const content = path.join(root, 'assets/content');
export const kPictureBytes = 64000;
export const kHiddenPicture = 0;

const pictures = fs.readFileSync(path.join(content, 'pictures.bin'));
const mainPalette = fs.readFileSync(path.join(content, 'main.pal'));

// A C array of numbers from sequencer/TimelineTables.cpp, by name.
function table(name) {
  const source = fs.readFileSync(path.join(root, 'sequencer/TimelineTables.cpp'), 'utf8').replace(/\/\/.*$/gm, '');
  const match = source.match(new RegExp(`\\b${name}\\[[^\\]]*\\]\\s*=\\s*\\{([^}]*)\\}`));
  if (!match) throw new Error(`no table ${name} in TimelineTables.cpp`);
  return match[1].split(',').map((s) => s.trim()).filter(Boolean).map(Number);
}
export const titlePictures = [...new Set(table('titlePicture'))];
export const cues = table('cuePicture').map((picture, n) => ({
  picture, order: table('cueOrder')[n], row: table('cueRow')[n],
}));

export function pictureIndices(picture) {
  return pictures.subarray(picture * kPictureBytes, (picture + 1) * kPictureBytes);
}

// The frame as the canvas holds it: 6-bit palette values times four, opaque.
export function frameWords(picture, palette = mainPalette) {
  const indices = pictureIndices(picture);
  const words = new Uint32Array(indices.length);
  for (let i = 0; i < indices.length; ++i) {
    const e = indices[i] * 3;
    words[i] = (0xff000000 | ((palette[e + 2] * 4) << 16) | ((palette[e + 1] * 4) << 8) | (palette[e] * 4)) >>> 0;
  }
  return words;
}

// FNV-1a over the 32-bit words; the watcher computes the same in the page.
export function hashWords(words) {
  let h = 0x811c9dc5;
  for (let i = 0; i < words.length; ++i) h = Math.imul(h ^ words[i], 0x01000193) >>> 0;
  return h;
}

// Each picture's hash under the main palette: what the cues and the hidden
// picture show exactly.
export function mainPaletteHashes() {
  const hashes = {};
  for (let p = 0; p < pictures.length / kPictureBytes; ++p) hashes[hashWords(frameWords(p))] = p;
  return hashes;
}

// The titles fade, so they never show one exact palette for long: the
// watcher recognises them by their index classes (every pixel of one palette
// index has the same colour), given here as the picture's indices.
export function titleIndexArrays() {
  return Object.fromEntries(titlePictures.map((p) => [p, Array.from(pictureIndices(p))]));
}
