"""Ctrl+C during a report into a file, on the real stampra.exe under Wine (which turns SIGINT
into the console's Ctrl+C event): the lines held at that moment are written, whole and in
order, as the start of the full report. Usage: interrupts_wine.py <stampra.exe> <wine>"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

EXE = os.path.abspath(sys.argv[1])
WINE = sys.argv[2:] or ["wine"]
failures = []


def fail(text):
    failures.append(text)
    print(f"FAIL report Ctrl+C under Wine: {text}", flush=True)


root = tempfile.mkdtemp(prefix="stampra-wine-int-")
tree = os.path.join(root, "tree")
os.mkdir(tree)
for f in range(40):
    folder = os.path.join(tree, f"d{f:03}")
    os.mkdir(folder)
    for i in range(500):
        open(os.path.join(folder, f"f{i:04}.txt"), "w").close()
out_path = os.path.join(root, "out.bat")
env = dict(os.environ, WINEDEBUG="-all")


def run(interrupt):
    """The output, and whether the event found lines that were held and not yet written."""
    with open(out_path, "wb") as out:
        proc = subprocess.Popen(WINE + [EXE, "-R", "-REPORT"], cwd=tree, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.DEVNULL, env=env)
    held = False
    if interrupt:
        # Stopped once the first block is out, the run holds the lines that followed it.
        begin = time.time()
        while time.time() - begin < 30 and os.path.getsize(out_path) == 0 and proc.poll() is None:
            time.sleep(0.001)
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGSTOP)
            before = os.path.getsize(out_path)
            os.kill(proc.pid, signal.SIGINT)
            os.kill(proc.pid, signal.SIGCONT)
            try:
                proc.wait(30)
            except subprocess.TimeoutExpired:
                proc.kill()
                fail("still running 30 s after Ctrl+C")
            held = os.path.getsize(out_path) > before
        else:
            fail("the run ended before Ctrl+C: make the tree larger")
    else:
        proc.wait(120)
    return open(out_path, "rb").read().decode("utf-8", "replace"), held


try:
    full = run(False)[0].split("\r\n")
    if len(full) < 20000:
        fail(f"the full report has {len(full)} lines")
    # Stopped just after a block was written, nothing is held: rare, and worth another try.
    for attempt in range(3):
        text, held = run(True)
        if held:
            break
    if not held:
        fail("no line held at Ctrl+C was written")
    if not text.endswith("\r\n"):
        fail(f"the lines end with a partial one: {text[-80:]!r}")
    lines = text.split("\r\n")[:-1]
    if lines != full[:len(lines)]:
        fail("the lines written are not the start of the full report")
    if len(lines) >= len(full) - 1:
        fail("the report ran to its end: Ctrl+C came too late to show anything")
finally:
    shutil.rmtree(root, ignore_errors=True)

print(f"{len(failures)} failed" if failures else "all passed")
sys.exit(1 if failures else 0)
