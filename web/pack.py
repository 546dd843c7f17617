#!/usr/bin/env python3
"""Packs files the browser build reads (its fonts, its baked pictures) into one gzip file, a
pack (fonts.pack, pictures.pack), that the page inflates itself (src/app/web_pack.js reads it):
  a 4-byte little-endian length, that many bytes of JSON ([{"path": ..., "size": ...}, ...]),
  then each file's bytes in that order; all of it gzip-compressed (level 9, no name or time, so
  that the same files give the same bytes).
  pack.py OUT PAGE_PATH=FILE...
The file is served as it is, without a Content-Encoding: the browser's network code would
otherwise inflate it and hand the page's one thread its megabytes a piece at a time."""
import gzip
import json
import struct
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: pack.py OUT PAGE_PATH=FILE...")
    out, entries = sys.argv[1], []
    for arg in sys.argv[2:]:
        path, sep, file = arg.partition("=")
        if not sep or not path.startswith("/") or not file:
            sys.exit(f"pack.py: '{arg}' is not PAGE_PATH=FILE")
        with open(file, "rb") as f:
            entries.append((path, f.read()))
    header = json.dumps([{"path": p, "size": len(d)} for p, d in entries], separators=(",", ":")).encode()
    body = struct.pack("<I", len(header)) + header + b"".join(d for _, d in entries)
    with open(out, "wb") as f:
        f.write(gzip.compress(body, compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
