#!/usr/bin/env python3
"""Proves that check_code.py sees x87 arithmetic: the same functions compiled
for the x87 unit must be named in its failures, and compiled for SSE2 must
not be.

  fixture_test.py CHECKER OBJDUMP X87_OBJECT_DIR SSE2_OBJECT_DIR
"""
import subprocess
import sys


def x87_failures(checker, objdump, folder):
    run = subprocess.run([sys.executable, checker, objdump, folder], capture_output=True, text=True)
    return [line for line in run.stdout.splitlines() if line.startswith("FAIL:") and "x87 arithmetic" in line]


def main():
    checker, objdump, x87_dir, sse2_dir = sys.argv[1:]
    refused = x87_failures(checker, objdump, x87_dir)
    passed = x87_failures(checker, objdump, sse2_dir)
    problems = []
    for function in ("Scale", "Mean"):
        if not any(f" {function}(" in line for line in refused):
            problems.append(f"x87 arithmetic in {function} not reported")
    if passed:
        problems.append("SSE2 build reported as x87: " + "; ".join(passed))
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        print(f"check_code.py refuses the x87 build ({len(refused)} functions) and passes the SSE2 one")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
