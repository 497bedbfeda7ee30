#!/usr/bin/env python3
"""Makes the one self-contained page: the template with the page's scripts,
the program's script and the program itself (gzip, base64) written into it.

    make-page.py TEMPLATE PROGRAM.js PROGRAM.wasm OUT.html PAGE_SCRIPT.js...
"""
import base64
import re
import gzip
import sys


def inline_script(text):
    # A script element ends at the first "</script", wherever it stands.
    return text.replace("</script", "<\\/script")


def main(argv):
    if len(argv) < 6:
        sys.exit(__doc__)
    template, program_js, program_wasm, out = argv[1:5]
    page_scripts = argv[5:]
    with open(template, encoding="utf-8") as f:
        page = f.read()
    with open(program_wasm, "rb") as f:
        # mtime 0: the same program gives the same page, byte for byte.
        packed = base64.b64encode(gzip.compress(f.read(), compresslevel=9, mtime=0)).decode("ascii")
    scripts = []
    for path in page_scripts:
        with open(path, encoding="utf-8") as f:
            scripts.append(f.read())
    with open(program_js, encoding="utf-8") as f:
        program = f.read()
    fills = {"@PROGRAM_WASM@": packed, "@PAGE_SCRIPT@": inline_script("\n".join(scripts)),
             "@PROGRAM_SCRIPT@": inline_script(program)}
    for marker in fills:
        if page.count(marker) != 1:
            sys.exit(f"make-page: {template} must hold {marker} exactly once")
    # One pass over the template, so that no filled-in text is searched again.
    page = re.sub("|".join(fills), lambda match: fills[match.group(0)], page)
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main(sys.argv)
