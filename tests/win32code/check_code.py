#!/usr/bin/env python3
"""What the 32-bit build was compiled into, read from its object files, since
no machine here can run it:

- no x87 arithmetic in the program's own code (the SSE2 build does its float
  arithmetic in SSE registers; x87 loads and stores remain where the 32-bit
  calling convention returns a double on the x87 stack);
- the mixer has its SSE2 path (SSE2 integer instructions in Mixer.cpp);
- every function whose SSE instructions need a 16-byte aligned stack slot
  realigns its own frame first, so a thread start or callback that Windows
  enters with a 4-byte aligned stack cannot fault on it.

  check_code.py OBJDUMP OBJECT_DIR...
Prints a summary; exits 1 naming each offending function.
"""
import os
import re
import subprocess
import sys

# The x87 instructions that round: where the 32-bit build would get other
# results than the 64-bit one. Loads, stores, sign changes and compares are
# exact either way.
X87_ARITHMETIC = re.compile(
    r"^f(i?add|i?sub|i?subr|i?mul|i?div|i?divr|sqrt|prem1?|sin|cos|sincos|patan|ptan|yl2x|yl2xp1|2xm1|"
    r"scale|rndint)[lsqt]?p?$")
# An unsigned 64-bit integer becomes a double through the x87 stack on i686
# whatever the flags: a 64-bit load, and for values of 2^63 and more an add of
# 2^64. Exact below 2^63, so it is counted but not refused.
X87_UNSIGNED_CONVERSION = {"fadds"}
SSE2_INTEGER = re.compile(r"^p(add|sub|mul|madd|unpck|ack|sra|srl|sll|and|or|xor|cmp|shuf|max|min)\w*$")
# 128-bit SSE instructions whose memory operand must be 16-byte aligned: all
# packed ones but the explicitly unaligned moves and the 64-bit halves.
PACKED_SSE = re.compile(r"^(movaps|movapd|movdqa|movnt\w+|p\w+|\w+ps|\w+pd)$")
UNALIGNED_OK = {"movups", "movupd", "movdqu", "lddqu", "movlps", "movhps", "movlpd", "movhpd", "movmskps",
                "movmskpd", "pextrw", "pinsrw", "push", "pushl", "pop", "popl", "prefetcht0", "prefetchnta"}
STACK_OPERAND = re.compile(r"\(%e[sb]p\)")
REALIGN = re.compile(r"^and\s+\$0xffffff[ef]0,%esp")


def functions(objdump, path):
    """(name, [(mnemonic, operands)]) for each function of an object file."""
    text = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-C", path],
                          check=True, capture_output=True, text=True).stdout
    name, body = None, []
    for line in text.splitlines():
        head = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if head:
            if name:
                yield name, body
            name, body = head.group(1), []
            continue
        instruction = re.match(r"^\s+[0-9a-f]+:\s+(\S+)\s*(.*)$", line)
        if name and instruction:
            body.append((instruction.group(1), instruction.group(2)))
    if name:
        yield name, body


def main():
    objdump, dirs = sys.argv[1], sys.argv[2:]
    objects = sorted(os.path.join(root, f) for d in dirs for root, _, files in os.walk(d)
                     for f in files if f.endswith(".obj"))
    if not objects:
        print("no object files found in", " ".join(dirs))
        return 1
    problems, realigning, mixer_sse2, count, conversions, realigners = [], 0, 0, 0, 0, 0
    for path in objects:
        for name, body in functions(objdump, path):
            count += 1
            x87 = sorted({m for m, _ in body if X87_ARITHMETIC.match(m)})
            if x87 and set(x87) <= X87_UNSIGNED_CONVERSION and any(m == "fildll" for m, _ in body):
                conversions += 1
                x87 = []
            if x87:
                problems.append(f"{os.path.basename(path)}: {name}: x87 arithmetic {' '.join(x87)}")
            if any(PACKED_SSE.match(m) and m not in UNALIGNED_OK and "%xmm" in o and STACK_OPERAND.search(o)
                   for m, o in body):
                if any(REALIGN.match(f"{m} {o}") for m, o in body):
                    realigning += 1
                else:
                    problems.append(f"{os.path.basename(path)}: {name}: aligned SSE access to a stack it does not realign")
            realigners += any(REALIGN.match(f"{m} {o}") for m, o in body)
            if os.path.basename(path).startswith("Mixer.cpp"):
                mixer_sse2 += sum(1 for m, _ in body if SSE2_INTEGER.match(m))
    if mixer_sse2 == 0:
        problems.append("Mixer.cpp: no SSE2 instructions: the mixer took its scalar path")
    for problem in problems:
        print("FAIL:", problem)
    print(f"win32 code: {len(objects)} objects, {count} functions; no x87 arithmetic: {'no' if any('x87' in p for p in problems) else 'yes'} "
          f"({conversions} unsigned 64-bit conversions); "
          f"{realigning} functions with aligned stack access, all realigning: "
          f"{'no' if any('realign' in p for p in problems) else 'yes'} ({realigners} functions realign their frame); "
          f"mixer SSE2 instructions: {mixer_sse2}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
