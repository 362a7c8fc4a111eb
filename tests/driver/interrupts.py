#!/usr/bin/env python3
"""Interrupted runs of the built program on real files and a pseudo-terminal, as root and as an
ordinary user: signals at a prompt and mid-run, a terminal that hangs up at a prompt, and names
holding escape sequences. Usage: interrupts.py <stampra>"""
import atexit
import fcntl
import os
import pwd
import pty
import select
import shutil
import signal
import stat
import sys
import tempfile
import termios
import time

STAMPRA = os.path.abspath(sys.argv[1])
if os.geteuid() == 0:
    # The ordinary user may not reach the build folder (a checkout under /root): run a copy it can.
    _bin = tempfile.mkdtemp(prefix="stampra-bin-")
    atexit.register(shutil.rmtree, _bin, True)
    os.chmod(_bin, 0o755)
    shutil.copy2(STAMPRA, os.path.join(_bin, "stampra"))
    STAMPRA = os.path.join(_bin, "stampra")
    os.chmod(STAMPRA, 0o755)
PROMPT = b"Change? Y/N/A for all/Esc: "
OLD = 1579059000  # 2020-01-15 03:30:00 UTC: a date that hour=+1 moves
failures = []


def fail(name, text):
    failures.append(name)
    print(f"FAIL {name}: {text}", flush=True)


def user_ids(user):
    if user is None:
        return None
    try:
        pw = pwd.getpwnam(user)
    except KeyError:
        return None
    return pw.pw_uid, pw.pw_gid


class Tree:
    """A folder owned by the user of the run, with read-only files and read-only folders."""

    def __init__(self, ids, folders, files_each):
        self.root = tempfile.mkdtemp(prefix="stampra-int-")
        os.chmod(self.root, 0o755)
        self.files = []
        self.folders = []
        for f in range(folders):
            folder = os.path.join(self.root, f"d{f:03}")
            os.mkdir(folder)
            for i in range(files_each):
                path = os.path.join(folder, f"f{i:04}.txt")
                with open(path, "w") as out:
                    out.write("x")
                self.files.append(path)
            self.folders.append(folder)
        for state in ("state", "config", "tmp"):
            os.mkdir(os.path.join(self.root, state))
        for path in self.files:
            os.utime(path, (OLD, OLD))
            os.chmod(path, 0o444)
        for folder in self.folders:
            os.utime(folder, (OLD, OLD))
        if ids:
            for dirpath, dirnames, filenames in os.walk(self.root):
                for n in [dirpath] + [os.path.join(dirpath, x) for x in dirnames + filenames]:
                    os.lchown(n, ids[0], ids[1])
        for folder in self.folders:
            os.chmod(folder, 0o555)

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.lower() == "stampra"}
        env.update(HOME=self.root, XDG_STATE_HOME=f"{self.root}/state", XDG_CONFIG_HOME=f"{self.root}/config",
                   TMPDIR=f"{self.root}/tmp", TZ="UTC", LC_ALL="C")
        return env

    def modes_changed(self):
        bad = [p for p in self.files if stat.S_IMODE(os.lstat(p).st_mode) != 0o444]
        bad += [p for p in self.folders if stat.S_IMODE(os.lstat(p).st_mode) != 0o555]
        return bad

    def changed_files(self):
        return [p for p in self.files if int(os.lstat(p).st_mtime) != OLD]

    def finish(self, name):
        """Every read-only bit as it was; then the tree goes."""
        if bad := self.modes_changed():
            fail(name, f"{len(bad)} modes changed, e.g. {bad[0]}")
        self.remove()

    def remove(self):
        for folder in self.folders:
            os.chmod(folder, 0o755)
        os.system(f"rm -rf '{self.root}'")


def start(tree, ids, args, stdin, stdout, stderr, ignore_hup=False, terminal=None):
    """Starts the program in tree's root; terminal (a pty slave) becomes its controlling terminal."""

    def child_setup():
        os.setsid()
        if terminal is not None:
            fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
        if ignore_hup:
            signal.signal(signal.SIGHUP, signal.SIG_IGN)
        if ids:
            os.setgroups([])
            os.setgid(ids[1])
            os.setuid(ids[0])

    pid = os.fork()
    if pid == 0:
        try:
            child_setup()
            os.chdir(tree.root)
            for fd, target in ((0, stdin), (1, stdout), (2, stderr)):
                os.dup2(target, fd)
            os.execve(STAMPRA, [STAMPRA] + args, tree.env())
        finally:
            os._exit(127)
    return pid


def wait_end(pid, seconds):
    """The wait status, or None when the process is still running after seconds (then killed)."""
    end = time.time() + seconds
    while time.time() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        time.sleep(0.02)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return None


def read_until(fd, wanted, count, seconds, seen=b""):
    """Reads the pty master until wanted appeared count times; returns everything read."""
    end = time.time() + seconds
    while seen.count(wanted) < count and time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                data = os.read(fd, 4096)
            except OSError:
                break
            if not data:
                break
            seen += data
    return seen


def prompt_cases(user, ids):
    """Signals at a prompt, for an entry and for a read-only folder's folder step."""
    for mode in (["-R", "-readonly", "hour=+1", "*"], ["-R", "-readonly", "-DIRFIX", "*"]):
        for how in ("Ctrl+C", "TERM", "HUP"):
            name = f"prompt {' '.join(mode[2:-1])} {how} ({user})"
            tree = Tree(ids, 2, 2)
            master, slave = pty.openpty()
            pid = start(tree, ids, ["-C"] + mode, slave, slave, slave, terminal=slave)
            os.close(slave)
            seen = read_until(master, PROMPT, 1, 10)
            os.write(master, b"y")
            seen = read_until(master, PROMPT, 2, 10, seen)
            if seen.count(PROMPT) < 2:
                fail(name, f"no second prompt: {seen!r}")
            if how == "Ctrl+C":
                os.write(master, b"\x03")
            else:
                os.kill(pid, getattr(signal, "SIG" + how))
            status = wait_end(pid, 10)
            os.close(master)
            if status is None:
                fail(name, "still running after the signal")
            elif not os.WIFSIGNALED(status):
                fail(name, f"not ended by the signal: status {status}")
            tree.finish(name)


def hangup_cases(user, ids):
    """The terminal hangs up at a prompt while SIGHUP is ignored, as under nohup."""
    name = f"hang-up at a prompt ({user})"
    tree = Tree(ids, 2, 2)
    master, slave = pty.openpty()
    out_path, err_path = os.path.join(tree.root, "tmp", "out"), os.path.join(tree.root, "tmp", "err")
    out = os.open(out_path, os.O_WRONLY | os.O_CREAT, 0o666)
    err = os.open(err_path, os.O_WRONLY | os.O_CREAT, 0o666)
    pid = start(tree, ids, ["-C", "-R", "-readonly", "-DIRFIX", "*"], slave, out, err, ignore_hup=True,
                terminal=slave)
    os.close(slave)
    os.close(out)
    os.close(err)
    end = time.time() + 10
    while time.time() < end and PROMPT not in open(err_path, "rb").read():
        time.sleep(0.05)
    os.close(master)  # the hang-up
    status = wait_end(pid, 5)
    messages = open(err_path, "rb").read()
    if status is None:
        fail(name, "the prompt goes on after the hang-up")
    elif not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 1:
        fail(name, f"status {status}, expected exit code 1")
    if b"Operation aborted" not in messages:
        fail(name, f"no 'Operation aborted': {messages!r}")
    tree.finish(name)


def midrun_cases(user, ids):
    """A signal while a run over many read-only files writes its results into a file."""
    for sig in ("INT", "TERM", "HUP", "KILL", "SEGV"):
        name = f"mid-run SIG{sig} ({user})"
        tree = Tree(ids, 40, 500)
        out_path = os.path.join(tree.root, "tmp", "out")
        out = os.open(out_path, os.O_WRONLY | os.O_CREAT, 0o666)
        null = os.open(os.devnull, os.O_RDWR)
        pid = start(tree, ids, ["-R", "-readonly", "hour=+1", "*"], null, out, null)
        os.close(out)
        os.close(null)
        begin = time.time()
        # Once some entries are done, whether or not any result has reached the file yet.
        while time.time() - begin < 0.25 and os.path.getsize(out_path) < 4000:
            time.sleep(0.005)
        running = os.waitpid(pid, os.WNOHANG)[0] == 0
        os.kill(pid, getattr(signal, "SIG" + sig))
        status = wait_end(pid, 10)
        if not running:
            fail(name, "the run ended before the signal: make the tree larger")
        if status is None:
            fail(name, "still running after the signal")
        results = open(out_path, "rb").read().decode("utf-8", "replace").split("\n")
        written = {os.path.normpath(os.path.join(tree.root, line)) for line in results if line.startswith("./")}
        changed = tree.changed_files()
        missing = [p for p in changed if p not in written]
        if not changed:
            fail(name, "no file changed before the signal")
        if missing:
            fail(name, f"{len(missing)} of {len(changed)} changed files have no result line, e.g. {missing[0]}")
        if sig == "SEGV" and "*** An error occurred ***" not in results:
            fail(name, "no error report after the results")
        tree.finish(name)


def report_midrun_cases(user, ids):
    """A report run into a file holds its lines in blocks: a signal mid-run still leaves the
    lines of every entry reached, whole and in order, as the start of the full report."""
    tree = Tree(ids, 40, 500)
    out_path = os.path.join(tree.root, "tmp", "out")

    def run(sig):
        """The output, and whether the signal found lines that were held and not yet written."""
        out = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)
        null = os.open(os.devnull, os.O_RDWR)
        pid = start(tree, ids, ["-R", "-REPORT"], null, out, null)
        os.close(out)
        os.close(null)
        held = False
        if sig is None:
            status = wait_end(pid, 60)
        else:
            # Stopped once the first block is out, the run holds the lines that followed it.
            begin = time.time()
            while time.time() - begin < 5 and os.path.getsize(out_path) == 0:
                time.sleep(0.001)
            running = os.waitpid(pid, os.WNOHANG)[0] == 0
            if running:
                os.kill(pid, signal.SIGSTOP)
                before = os.path.getsize(out_path)
                os.kill(pid, getattr(signal, "SIG" + sig))
                os.kill(pid, signal.SIGCONT)
            status = wait_end(pid, 10) if running else 0
            if not running:
                fail(f"report SIG{sig} ({user})", "the run ended before the signal: make the tree larger")
            else:
                text = open(out_path, "rb").read()
                cut = text.find(b"*** An error occurred ***")
                held = (len(text) if cut < 0 else cut) > before
        if status is None:
            fail(f"report SIG{sig} ({user})", "still running after the signal")
        return open(out_path, "rb").read().decode("utf-8", "replace"), held

    full = run(None)[0].split("\n")
    for sig in ("TERM", "HUP", "SEGV"):
        name = f"report mid-run SIG{sig} ({user})"
        # Stopped just after a block was written, nothing is held: rare, and worth another try.
        for attempt in range(3):
            text, held = run(sig)
            if held:
                break
        if not held:
            fail(name, "no line held at the signal was written")
        if sig == "SEGV":
            cut = text.find("*** An error occurred ***")
            if cut < 0:
                fail(name, "no error report after the lines")
            text = text[:cut]
        if not text.endswith("\n"):
            fail(name, f"the lines end with a partial one: {text[-80:]!r}")
        lines = text.split("\n")[:-1]
        if lines != full[:len(lines)]:
            fail(name, "the lines written are not the start of the full report")
    tree.remove()


def owned_read_only_file(user, ids):
    """Dates of one's own read-only file are set; its mode is never touched."""
    name = f"own read-only file ({user})"
    tree = Tree(ids, 1, 1)
    null = os.open(os.devnull, os.O_RDWR)
    pid = start(tree, ids, ["-R", "-readonly", "hour=+1", "*"], null, null, null)
    os.close(null)
    status = wait_end(pid, 10)
    if status is None or not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        fail(name, f"status {status}")
    if tree.changed_files() != tree.files:
        fail(name, "the date was not set")
    tree.finish(name)


def escaped_names():
    """Escape sequences in names: shown escaped on a terminal, written exactly into a file."""
    tree = Tree(None, 1, 0)
    evil = "a\x1b]0;owned\x07\x1b[2J.txt"
    folder = tree.folders[0]
    os.chmod(folder, 0o755)
    with open(os.path.join(folder, evil), "w"):
        pass
    master, slave = pty.openpty()
    pid = start(tree, None, ["-R", "-P", "hour=+1", "*.txt"], slave, slave, slave, terminal=slave)
    os.close(slave)
    seen = read_until(master, b"Done", 1, 10)
    wait_end(pid, 10)
    os.close(master)
    if b"\x1b]0;owned" in seen or b"\x1b[2J" in seen:
        fail("escaped names on a terminal", f"raw escape sequence shown: {seen!r}")
    if b"a\\x1B]0;owned\\x07\\x1B[2J.txt" not in seen:
        fail("escaped names on a terminal", f"no escaped name: {seen!r}")
    out_path = os.path.join(tree.root, "tmp", "out")
    out = os.open(out_path, os.O_WRONLY | os.O_CREAT, 0o666)
    null = os.open(os.devnull, os.O_RDWR)
    wait_end(start(tree, None, ["-R", "-P", "hour=+1", "*.txt"], null, out, null), 10)
    if f"./d000/{evil}\n".encode() not in open(out_path, "rb").read():
        fail("exact names when redirected", repr(open(out_path, "rb").read()))
    tree.remove()


users = [("root", None)] if os.geteuid() == 0 else [(pwd.getpwuid(os.geteuid()).pw_name, None)]
if os.geteuid() == 0:
    if ids := user_ids("stampra-test"):
        users.append(("stampra-test", ids))
    else:
        print("note: no user stampra-test, the ordinary-user runs are left out (scripts/install-deps.sh makes it)")
for user, ids in users:
    owned_read_only_file(user, ids)
    prompt_cases(user, ids)
    hangup_cases(user, ids)
    midrun_cases(user, ids)
    report_midrun_cases(user, ids)
escaped_names()
print(f"{len(failures)} failed" if failures else "all passed")
sys.exit(1 if failures else 0)
