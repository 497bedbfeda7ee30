#!/usr/bin/env python3
"""Single-token mutants of the portable engine sources, and how many the music
tests catch.

Each mutant changes one token of music/*.cpp (a comparison flipped, an operator
swapped, a constant moved by one, a boolean turned). It is kept when it builds
and changes the rendering of some module: the FT2 behaviour modules, the rule
modules and the demo's module, rendered with the linear mixer, the demo's also
with the default one. A kept mutant is caught when `ctest -L music` fails.
Prints each kept mutant with its verdict, then the score and the survivors.

  tools/mutate/mutate.py [--seed N] [--mutants N] [--build DIR]

Works in a build directory of its own (default build/mutate, an optimised
build without sanitizers: the mutants need speed, not checks) and puts every
source back as it was, also when interrupted.
"""
import argparse
import hashlib
import pathlib
import random
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The platform's output drivers and the calls around them are not the engine's playback.
NOT_PLAYBACK = {"Engine.cpp", "Bassmod.cpp", "SilentOutput.cpp", "DeviceClock.cpp"}

# Token and what it may become.
SWAPS = {
    "<": ["<=", ">"], "<=": ["<", ">="], ">": [">=", "<"], ">=": [">", "<="],
    "==": ["!="], "!=": ["=="], "&&": ["||"], "||": ["&&"],
    "+": ["-"], "-": ["+"], "*": ["/"], "+=": ["-="], "-=": ["+="],
    "&": ["|"], "|": ["&"], ">>": ["<<"], "<<": [">>"],
    "true": ["false"], "false": ["true"],
}
TOKEN = re.compile(r"(?<![.\w])0x[0-9A-Fa-f]+\b|(?<![.\w])\d+\b(?![.\w])|<<=|>>=|<=|>=|==|!=|&&|\|\||\+=|-=|<<|>>|[<>+\-*&|]|\btrue\b|\bfalse\b")


def sources():
    return sorted(p for p in (ROOT / "music").glob("*.cpp") if p.name not in NOT_PLAYBACK)


def code_spans(line):
    """The part of a line that is code: not a comment, an include or a string."""
    stripped = line.lstrip()
    if stripped.startswith(("#", "//", "*", "/*")):
        return ""
    line = line.split("//")[0]
    return re.sub(r'"[^"]*"', lambda m: " " * len(m.group()), line)


def candidates():
    out = []
    for path in sources():
        for number, line in enumerate(path.read_text().splitlines(), 1):
            code = code_spans(line)
            for m in TOKEN.finditer(code):
                token = m.group()
                operator = not (token[0].isdigit() or token in ("true", "false"))
                if operator and not (code[m.start() - 1:m.start()] == " " and code[m.end():m.end() + 1] == " "):
                    continue  # binary operators stand between spaces; a template's bracket, -> or & does not
                if token[0].isdigit():
                    value = int(token, 16) if token.startswith("0x") else int(token)
                    fmt = (lambda v: hex(v)) if token.startswith("0x") else str
                    replacements = [fmt(value + 1)] + ([fmt(value - 1)] if value > 0 else [])
                else:
                    replacements = SWAPS.get(token, [])
                for r in replacements:
                    out.append((path, number, m.start(), token, r))
    return out


def apply(path, number, column, token, replacement):
    lines = path.read_text().splitlines(keepends=True)
    line = lines[number - 1]
    assert line[column:column + len(token)] == token, (path, number, line)
    lines[number - 1] = line[:column] + replacement + line[column + len(token):]
    path.write_text("".join(lines))


def run(cmd, cwd=ROOT, **kw):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def music_tests(build):
    """Whether `ctest -L music` passes in the build directory: the quick tests
    first, the peers' timing (a minute and more) only when they all pass."""
    for selection in (["-E", "music_peer_timing", "-j2"], ["-R", "music_peer_timing"]):
        if run(["ctest", "-L", "music", "--timeout", "300", *selection], cwd=build).returncode != 0:
            return False
    return True


def modules():
    found = sorted((ROOT / "tests/music/ft2").glob("*.xm")) + sorted((ROOT / "tests/music/rules").glob("*.xm"))
    return found + [ROOT / "assets/content/module.xm"]


def renders(build, work):
    """One hash over every module's rendering."""
    h = hashlib.sha256()
    xmrender = build / "tools/xmrender/xmrender"
    jobs = [(m, ["--interpolation", "linear"]) for m in modules()] + [(ROOT / "assets/content/module.xm", [])]
    for module, options in jobs:
        out = work / "m.wav"
        try:
            r = run([str(xmrender), str(module), str(out), "--max-seconds", "120", *options], timeout=120)
        except subprocess.TimeoutExpired:
            return "hangs"
        h.update(module.name.encode() + bytes([r.returncode & 0xFF]))
        if out.exists():
            h.update(out.read_bytes())
            out.unlink()
    return h.hexdigest()


def build_targets(build, targets):
    return run(["cmake", "--build", str(build), "-j2", "--target", *targets], timeout=1800).returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--mutants", type=int, default=40, help="output-changing mutants to judge")
    parser.add_argument("--build", default=str(ROOT / "build/mutate"))
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    work = build / "mutants"
    work.mkdir(parents=True, exist_ok=True)
    if not (build / "CMakeCache.txt").exists():
        if run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                "-DPOMELIRA_SANITIZE=OFF"]).returncode != 0:
            sys.exit("cannot configure " + str(build))
    tests = run(["ctest", "-L", "music", "-N"], cwd=build).stdout
    test_targets = sorted(set(re.findall(r"Test\s+#\d+: (\S+)", tests)))
    targets = ["xmrender"] + [t for t in test_targets if t not in ("music_fuzz_corpus", "music_peer_timing")] + ["music_fuzz_replay", "xmprobes"]
    if not build_targets(build, targets):
        sys.exit("the unmutated engine does not build")
    baseline = renders(build, work)
    if not music_tests(build):
        sys.exit("the music tests fail without a mutant")

    pool = candidates()
    random.Random(args.seed).shuffle(pool)
    judged, caught, survivors, tried = 0, 0, [], 0
    for path, number, column, token, replacement in pool:
        if judged >= args.mutants:
            break
        original = path.read_text()
        tried += 1
        name = f"{path.relative_to(ROOT)}:{number}:{column + 1}: {token} -> {replacement}"
        try:
            apply(path, number, column, token, replacement)
            if not build_targets(build, ["xmrender"]) or renders(build, work) == baseline:
                continue
            build_targets(build, targets)
            failed = not music_tests(build)
        finally:
            path.write_text(original)
        judged += 1
        caught += failed
        if not failed:
            survivors.append(name)
        print(f"{'caught  ' if failed else 'SURVIVED'} {name}", flush=True)
    build_targets(build, targets)
    share = 100.0 * caught / judged if judged else 0.0
    print(f"seed {args.seed}: {tried} mutants tried, {judged} change a rendering, {caught} caught ({share:.1f} %)")
    for s in survivors:
        print("survivor:", s)
    return 0 if judged else 1


if __name__ == "__main__":
    sys.exit(main())
