#!/usr/bin/env python3
"""The progress line of a long run, on a pseudo-terminal as the console with standard output
redirected: drawn in place, erased before the summary, never in the results. With standard
output on the terminal too, there is none. Usage: progress.py <stampra>"""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

STAMPRA = os.path.abspath(sys.argv[1])
failures = []


def fail(name, text):
    failures.append(name)
    print(f"FAIL {name}: {text}", flush=True)


def run_on_terminal(root, args, stdout):
    """Runs with the terminal as standard error (and standard output when stdout is None);
    gives what the terminal received and how long the run took."""
    master, slave = pty.openpty()
    started = time.monotonic()
    proc = subprocess.Popen([STAMPRA] + args, cwd=root, stdin=subprocess.DEVNULL,
                            stdout=slave if stdout is None else stdout, stderr=slave,
                            env=dict(os.environ, TZ="UTC", LC_ALL="C"))
    os.close(slave)
    seen = b""
    while True:
        ready, _, _ = select.select([master], [], [], 60)
        if not ready:
            proc.kill()
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    proc.wait()
    os.close(master)
    return seen.decode("utf-8", "replace"), time.monotonic() - started, proc.returncode


root = tempfile.mkdtemp(prefix="stampra-progress-")
try:
    # Enough entries for a run of a second or more.
    for f in range(20):
        os.mkdir(os.path.join(root, f"d{f:02}"))
        for i in range(3000):
            open(os.path.join(root, f"d{f:02}", f"f{i:04}"), "w").close()
    out_path = os.path.join(root, "..", os.path.basename(root) + ".out")
    with open(out_path, "wb") as out:
        seen, took, rc = run_on_terminal(root, ["-R", "hour=+1", "*"], out)
    with open(out_path, "rb") as out:
        results = out.read()
    os.remove(out_path)
    name = "standard output redirected"
    if rc != 0:
        fail(name, f"exit code {rc}")
    if b"entries" in results:
        fail(name, "progress text in standard output")
    draws = re.findall(r"\r(\d+) entries done, (\d+) entries per second *", seen)
    print(f"{name}: {len(draws)} progress lines in {took:.1f} s", flush=True)
    if took >= 1.0 and not draws:
        fail(name, f"no progress line in a run of {took:.1f} s: {seen!r}")
    # Erased in place before the summary: blanks over the line, the cursor back at its start.
    summary = seen.find("Entries: 60020 changed")
    if summary < 0:
        fail(name, f"no summary: {seen[-300:]!r}")
    elif draws and not re.search(r"\r +\r(\n)?Entries: 60020", seen[:summary + 25].replace("\r\n", "\n")):
        fail(name, f"progress line not erased before the summary: {seen[summary - 120:summary + 25]!r}")
    counts = [int(d[0]) for d in draws]
    if counts != sorted(counts):
        fail(name, f"counts go back: {counts}")
    if took > 0 and len(draws) > took * 4 + 2:
        fail(name, f"{len(draws)} redraws in {took:.1f} s")

    # Results on the terminal: they show the progress themselves.
    seen, took, rc = run_on_terminal(root, ["-R", "hour=+1", "*"], None)
    if "entries done" in seen:
        fail("standard output on the terminal", "a progress line")
finally:
    shutil.rmtree(root, True)

print(f"{len(failures)} failed" if failures else "all passed")
sys.exit(1 if failures else 0)
