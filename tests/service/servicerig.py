"""What the service program's process tests share: a program folder that is its
own data root, the UPS simulator (tests/fixtures/upssim.py), the SMTP peer
(tests/fixtures/smtpserver.py), a logind stand-in on a private bus, the desktop
program beside the service or a stand-in for it, a mount namespace of a
test's own, and a look at which serial device a process has open."""
import json
import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import tempfile
import threading
import time

PYTHON = "/usr/bin/python3"
FIXTURES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))


def wait_for(predicate, seconds=10.0, step=0.05):
    end = time.monotonic() + seconds
    while True:
        result = predicate()
        if result or time.monotonic() >= end:
            return result
        time.sleep(step)


def write_config(path, sections):
    """An INI file as the settings store reads it: {"ups": {"commType": 1}}."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        for section, values in sections.items():
            f.write("[%s]\n" % section)
            for key, value in values.items():
                if isinstance(value, bool):
                    value = "true" if value else "false"
                f.write("%s=%s\n" % (key, value))
            f.write("\n")


def open_devices(pid):
    """The files that process pid has open, as resolved paths."""
    paths = set()
    folder = "/proc/%d/fd" % pid
    try:
        names = os.listdir(folder)
    except OSError:
        return paths
    for name in names:
        try:
            paths.add(os.readlink(os.path.join(folder, name)))
        except OSError:
            pass
    return paths


class PrivateMounts:
    """A mount namespace of its own, held by a sleeping process, with the
    given shell commands run in it first. Programs join it with launcher
    (or run() and popen()); path() reaches its files from outside. ready is
    false where no such namespace can be made (failure() says why)."""

    def __init__(self, commands):
        self.holder = subprocess.Popen(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                                        "%s && echo ready && exec sleep 3600" % commands],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.ready = self.holder.stdout.readline().strip() == "ready"
        self.launcher = ["nsenter", "--target", str(self.holder.pid), "--mount", "--"]

    def path(self, path):
        """path as the processes in the namespace see it (for plain file
        access: SQLite resolves the link to the namespace's root)."""
        return "/proc/%d/root%s" % (self.holder.pid, path)

    def run(self, command, timeout=60, **kwargs):
        return subprocess.run(self.launcher + command, capture_output=True, text=True, timeout=timeout, **kwargs)

    def popen(self, command, **kwargs):
        return subprocess.Popen(self.launcher + command, **kwargs)

    def failure(self):
        """What the namespace's set-up wrote to its standard error."""
        return self.holder.stderr.read()

    def end(self):
        if self.holder.poll() is None:
            self.holder.kill()
        self.holder.wait()
        self.holder.stdout.close()
        self.holder.stderr.close()


class Ups:
    """The simulated UPS on a pseudo-terminal behind folder/name."""

    def __init__(self, folder, name="ttyUPS"):
        self.link = os.path.join(folder, name)
        self.control = os.path.join(folder, name + ".ctl")
        self.log = os.path.join(folder, name + ".log")
        self.proc = subprocess.Popen(
            [PYTHON, os.path.join(FIXTURES, "upssim.py"), "--link", self.link, "--control", self.control,
             "--log", self.log], stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().split()
        if len(line) != 2 or line[0] != "ready":
            self.proc.kill()
            raise RuntimeError("the UPS simulator did not start")
        self.device = line[1]

    def request(self, **req):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as conn:
            conn.settimeout(5)
            conn.connect(self.control)
            conn.sendall(json.dumps(req).encode() + b"\n")
            data = b""
            while not data.endswith(b"\n"):
                chunk = conn.recv(65536)
                if not chunk:
                    break
                data += chunk
        answer = json.loads(data.decode())
        if not answer.get("ok"):
            raise RuntimeError("UPS simulator: %s" % answer.get("error"))
        return answer

    def set(self, **values):
        self.request(cmd="set", values=values)

    def entries(self):
        """(time, kind, text) of every logged line, CLOCK_MONOTONIC seconds."""
        result = []
        with open(self.log) as f:
            for line in f:
                parts = line.rstrip("\n").split(" ", 2)
                if len(parts) == 3:
                    result.append((float(parts[0]), parts[1], parts[2]))
        return result

    def commands(self, since=0.0):
        return [text for when, kind, text in self.entries() if kind == "cmd" and when >= since]

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.request(cmd="quit")
                self.proc.wait(timeout=5)
            except (OSError, RuntimeError, ValueError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


class SmtpServer:
    """The SMTP peer, started with smtpserver.py's serve options; mails() lists
    the mails it took, newest last."""

    def __init__(self, *options):
        self.proc = subprocess.Popen([PYTHON, os.path.join(FIXTURES, "smtpserver.py"), "serve", *options],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ready = json.loads(self.proc.stdout.readline())
        self.port = ready["port"]
        self._events = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.proc.stdout:
            with self._lock:
                self._events.append(json.loads(line))

    def mails(self):
        return self.events("mail")

    def events(self, kind):
        with self._lock:
            return [e for e in self._events if e.get("event") == kind]

    def stop(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self._reader.join(timeout=5)
        self.proc.stdout.close()


class LogindBus:
    """A private bus with python3-dbusmock's logind on it; calls go to a log."""

    def __init__(self, folder):
        self.log = os.path.join(folder, "logind.log")
        self.bus = subprocess.Popen(["dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf",
                                     "--print-address=1", "--nofork"], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True)
        self.address = self.bus.stdout.readline().strip()
        env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.address)
        self.mock = subprocess.Popen([PYTHON, "-m", "dbusmock", "--system", "--template", "logind",
                                      "-l", self.log], env=env, stdout=subprocess.DEVNULL)

        def has_logind():
            probe = subprocess.run(["dbus-send", "--bus=" + self.address, "--print-reply",
                                    "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.login1"],
                                   capture_output=True, text=True)
            return "boolean true" in probe.stdout
        if not wait_for(has_logind, 15, 0.1):
            self.stop()
            raise RuntimeError("the logind stand-in did not appear on its bus")

    def calls(self):
        try:
            with open(self.log) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def stop(self):
        for proc in (self.mock, self.bus):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.bus.stdout.close()


class DesktopStandIn:
    """A desktop program without a window: a copy of sleep placed as "wendra"
    in the service's program folder, the file the service watches for, run
    for as long as it lives (by another account with `account`). It never
    asks for the link, as a desktop program of an older build; with `asker`
    (tests/fixtures/linkasker) in place of sleep, it asks at once."""

    def __init__(self, folder, account=None, asker=None):
        self.path = os.path.join(folder, "wendra")
        if not os.path.exists(self.path):
            shutil.copy2(asker or "/bin/sleep", self.path)
        prefix = ["setpriv", "--reuid=" + account, "--regid=nogroup", "--init-groups"] if account else []
        self.proc = subprocess.Popen(prefix + [self.path, folder if asker else "600"])

    def end(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(timeout=5)


class DesktopProgram:
    """The real desktop program, copied beside the service (the same program
    folder, so the same data root), started hidden on the offscreen platform."""

    def __init__(self, root, extra_env=None):
        self.root = root
        self.path = os.path.join(root.dir, "wendra")
        self.runtime = os.path.join(root.dir, "run-desktop")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software",
                        XDG_DATA_HOME=os.path.join(root.dir, "elsewhere"), XDG_RUNTIME_DIR=self.runtime,
                        **(extra_env or {}))
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.output = os.path.join(root.dir, "desktop.out")
        self.proc = None
        # Runs before the program, e.g. nsenter into a mount namespace, setpriv.
        self.launcher = []

    def start(self):
        with open(self.output, "ab") as out:
            self.proc = subprocess.Popen(self.launcher + [self.path, "-srv"], cwd=self.root.dir, env=self.env,
                                         stdout=out, stderr=subprocess.STDOUT)
        return self.proc

    def holds(self, device):
        return self.proc is not None and self.proc.poll() is None and device in open_devices(self.proc.pid)

    def end(self, sig=signal.SIGTERM):
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def log(self):
        text = ""
        folder = os.path.join(self.root.dir, "log")
        for name in sorted(os.listdir(folder)):
            if name.endswith(".txt"):
                with open(os.path.join(folder, name), errors="replace") as f:
                    text += f.read()
        return text


class ServiceRoot:
    """tolvanesvc (and with `desktop` wendra) copied into a folder with log/,
    cfg/, data/ and data/self_test/: the program folder is the data root. The
    service watches for that folder's wendra, so programs of other tests on
    the same machine are no concern of it."""

    def __init__(self, program, desktop=None):
        self.dir = tempfile.mkdtemp(prefix="tolvanesvc-")
        for sub in ("log", "cfg", "data", "data/self_test", "run", "units"):
            os.makedirs(os.path.join(self.dir, sub), mode=0o700)
        self.program = os.path.join(self.dir, "tolvanesvc")
        shutil.copy2(program, self.program)
        if desktop:
            shutil.copy2(desktop, os.path.join(self.dir, "wendra"))
        self.config = os.path.join(self.dir, "cfg", "config.cfg")
        self.db = os.path.join(self.dir, "data", "wendra.db")
        self.output = os.path.join(self.dir, "service.out")
        self.proc = None
        self.extra_env = {}
        # Runs before the program, e.g. nsenter into a mount namespace.
        self.launcher = []

    def env(self):
        # TOLVANE_SERVICE_RUNTIME_DIR: the lock and the control socket in a
        # folder of this test's own, in place of the account's fixed one.
        return dict(os.environ, XDG_DATA_HOME=os.path.join(self.dir, "elsewhere"),
                    XDG_RUNTIME_DIR=os.path.join(self.dir, "run"),
                    TOLVANE_SERVICE_RUNTIME_DIR=os.path.join(self.dir, "run"),
                    TOLVANE_SYSTEMD_UNIT_DIR=os.path.join(self.dir, "units"), **self.extra_env)

    def start(self, *args):
        with open(self.output, "ab") as out:
            self.proc = subprocess.Popen(self.launcher + [self.program] + list(args or ["-e"]), cwd=self.dir,
                                         env=self.env(), stdout=out, stderr=subprocess.STDOUT)
        return self.proc

    def holds(self, device):
        return self.proc is not None and device in open_devices(self.proc.pid)

    def stop(self, sig=signal.SIGTERM, timeout=20):
        """Sends sig and returns the exit code (None: it had to be killed)."""
        if self.proc is None or self.proc.poll() is not None:
            return None if self.proc is None else self.proc.returncode
        self.proc.send_signal(sig)
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None

    def read_output(self):
        with open(self.output, errors="replace") as f:
            return f.read()

    def query(self, sql, args=()):
        try:
            with sqlite3.connect(self.db, timeout=5) as conn:
                return conn.execute(sql, args).fetchall()
        except sqlite3.Error:
            return None

    def execute(self, sql, args=()):
        with sqlite3.connect(self.db, timeout=5) as conn:
            conn.execute(sql, args)

    def count(self, table, where="", args=()):
        rows = self.query("select count(*) from %s %s" % (table, where), args)
        return rows[0][0] if rows else 0

    def tables_ready(self):
        rows = self.query("select count(*) from sqlite_master where type='table' and name not like 'sqlite_%'")
        return bool(rows) and rows[0][0] == 7

    def remove(self):
        self.stop(signal.SIGKILL, 5)
        if os.environ.get("TOLVANE_SHOW_SERVICE_OUTPUT") and os.path.exists(self.output):
            print(self.read_output())
        shutil.rmtree(self.dir, ignore_errors=True)


def with_peers(test, program, desktop=None, smtp=None):
    """Gives `test` (a unittest.TestCase) a program folder of its own as
    test.root, the UPS simulator as test.ups and, where `smtp` is a list of
    the server's options ([] for none), an SMTP server as test.smtp; each goes
    away when the test ends."""
    test.root = ServiceRoot(program, desktop=desktop)
    test.addCleanup(test.root.remove)
    test.ups = Ups(test.root.dir)
    test.addCleanup(test.ups.stop)
    if smtp is not None:
        test.smtp = SmtpServer(*smtp)
        test.addCleanup(test.smtp.stop)
