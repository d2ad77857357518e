#!/usr/bin/env python3
"""The scripted peer of the whole-search benchmark: what a user would write
in place of the program, with the standard library only.

For every address read from standard input, one line each, it fetches the
page with urllib, decodes it from UTF-8, writes every line break as CR LF and
runs the program's row pattern with re (IGNORECASE | MULTILINE), keeping the
name, size and link of each row. Then it prints one line: the seconds those
steps took (its own clock, so that starting Python and the pipe are not
counted) and the number of rows. It ends at the end of its input.

Example:
  $ echo http://127.0.0.1:8080/search/ABC/ | scripted_peer.py
  0.0183 5000
"""

import re
import sys
import time
import urllib.request

ROW_PATTERN = re.compile(
    r'<tr><td class="name">(.*?)</td><td class="size">(.*?)<(.*?)Detail</a><a href="(.*?)" title=',
    re.IGNORECASE | re.MULTILINE)


def search(address):
    with urllib.request.urlopen(address) as reply:
        page = reply.read().decode("utf-8", errors="replace")
    page = page.replace("\r\n", "\n").replace("\r", "\n").replace("\n", "\r\n")
    return [(m.group(1), m.group(2), m.group(4)) for m in ROW_PATTERN.finditer(page)]


def main():
    for line in sys.stdin:
        address = line.strip()
        if not address:
            continue
        start = time.perf_counter()
        rows = search(address)
        seconds = time.perf_counter() - start
        print(f"{seconds:.6f} {len(rows)}", flush=True)


if __name__ == "__main__":
    main()
