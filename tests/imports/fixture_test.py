#!/usr/bin/env python3
"""The checker on the same small program linked twice: as every exe is
linked, it must be refused for GetTickCount64; with the exe's own
GetTickCount64 slot (shell/win/TickCount64.cpp) it must pass.

    fixture_test.py OBJDUMP FUNCTION_LIST PLAIN_EXE WITH_SLOT_EXE"""
import sys

from check_imports import problems, read_function_list


def main(objdump, list_path, plain, with_slot):
    function_list = read_function_list(list_path)
    refused = problems(objdump, function_list, plain)
    passed = problems(objdump, function_list, with_slot)
    ok = any("GetTickCount64" in problem for problem in refused) and not passed
    print("plain link, refused for:", refused or "nothing")
    print("with the slot, refused for:", passed or "nothing")
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
