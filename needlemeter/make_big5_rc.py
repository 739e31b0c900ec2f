#!/usr/bin/env python3
"""Writes needlemeter_zh.rc, the Big5 (code page 950) form of
needlemeter_zh.rc.utf8, for the resource compiler:
    make_big5_rc.py needlemeter_zh.rc.utf8 needlemeter_zh.rc
With --check, exits 1 when the written file differs from what it would write."""
import sys

def big5(source):
    text = open(source, encoding="utf-8").read()
    return ("#pragma code_page(950)\n" + text).encode("big5")

if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if a != "--check"]
    data = big5(args[0])
    if "--check" in sys.argv:
        with open(args[1], "rb") as f:
            same = f.read() == data
        print("up to date" if same else args[1] + " is stale: run make_big5_rc.py")
        sys.exit(0 if same else 1)
    with open(args[1], "wb") as f:
        f.write(data)
