#!/usr/bin/env python3
"""Refuses a Windows exe that the loader of Windows XP would refuse: an
import that XP's system DLLs do not have, a DLL outside them, or image
headers that ask for a newer system.

    check_imports.py OBJDUMP FUNCTION_LIST EXE...

The list (xp_functions.txt) names every function we may import and the
oldest Windows that has it. A 32-bit exe must load on XP SP3 (NT 5.1), a
64-bit one on XP x64 (NT 5.2)."""
import re
import subprocess
import sys

LOADS_ON = {
    "pe32": {"oldest": {"2000", "XP"}, "nt": (5, 1), "system": "Windows XP SP3"},
    "pe32+": {"oldest": {"2000", "XP", "XP-x64"}, "nt": (5, 2), "system": "Windows XP x64"},
}
HEADER_VERSIONS = ("OSystemVersion", "SubsystemVersion")


def read_function_list(path):
    oldest = {}
    with open(path) as lines:
        for line in lines:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                dll, function, since = fields
                oldest[(dll, function)] = since
    return oldest


def read_image(objdump, exe):
    """The exe's format, header versions and imports as (dll, function)."""
    text = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    magic = re.search(r"^Magic\s+\w+\s+\((PE32\+?)\)", text, re.M)
    versions = {}
    for name in HEADER_VERSIONS:
        major = re.search(rf"^Major{name}\s+(\d+)", text, re.M)
        minor = re.search(rf"^Minor{name}\s+(\d+)", text, re.M)
        versions[name] = (int(major.group(1)), int(minor.group(1)))
    imports, dll = [], None
    for line in text.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            continue
        # "\t<hint-name rva>\t <hint> <name>"; by ordinal, "<ordinal> <none>" or no name
        entry = re.match(r"^\t[0-9a-f]+\t\s*(\d+)\s*(\S*)", line)
        if dll and entry:
            imports.append((dll, entry.group(2) or f"ordinal {entry.group(1)}"))
        elif dll and not line.strip():
            dll = None
    return magic.group(1).lower() if magic else None, versions, imports


def problems(objdump, function_list, exe):
    kind, versions, imports = read_image(objdump, exe)
    if kind not in LOADS_ON:
        return [f"{exe}: not a PE32 or PE32+ image"]
    if not imports:
        return [f"{exe}: no import table read"]
    target = LOADS_ON[kind]
    listed_dlls = {dll for dll, _ in function_list}
    found = []
    for name, version in versions.items():
        if version > target["nt"]:
            found.append(f"{exe}: header {name} {version[0]}.{version[1]} is newer than "
                         f"{target['system']} ({target['nt'][0]}.{target['nt'][1]})")
    for dll, function in imports:
        since = function_list.get((dll, function))
        if dll not in listed_dlls:
            found.append(f"{exe}: imports from {dll}, which is not one of XP's system DLLs we use")
        elif since is None:
            found.append(f"{exe}: imports {dll} {function}, which is not in the list of functions "
                         f"{target['system']} has")
        elif since not in target["oldest"]:
            found.append(f"{exe}: imports {dll} {function}, which needs Windows {since}: "
                         f"{target['system']} does not have it")
    return found


def main(args):
    if len(args) < 3:
        sys.exit(__doc__)
    objdump, list_path, exes = args[0], args[1], args[2:]
    function_list = read_function_list(list_path)
    found = [problem for exe in exes for problem in problems(objdump, function_list, exe)]
    for problem in found:
        print(problem)
    if not found:
        print(f"{len(exes)} exe(s): every import and header version is one XP loads")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
