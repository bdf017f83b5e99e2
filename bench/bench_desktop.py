#!/usr/bin/python3
"""What the desktop program costs while a user looks at it, and while no one does.

    bench_desktop.py [--program build/bin/wendra] [--windows 5] [--window-seconds 10]
                     [--settle 5] [--starts 3] [--cpus 0,1] [--tab Mimic] [--screenshots DIR]
                     [--neighbour-loop] [--pty-loop]

Starts wendra on a private X server (Xvfb) with a data root and runtime folder
of its own, its serial link on the simulated UPS (tests/fixtures/upssim.py,
paced as a 2400 baud line, its readings moving a little every two seconds as
a real UPS's do), and measures:

  start    the time from exec to the mapped main window, over --starts starts
           (the last one stays up for the rest);
  shown    the Device page in front with live data (its Mimic tab, as the
           program opens, or the tab that --tab names);
  hidden   after the title bar's close button (the window goes to the tray);
  minimised after the title bar's minimise button.

Each state is measured over --windows windows of --window-seconds: the
process's CPU time (all threads, from the kernel's per-process CPU clock) as
a share of one core; the median and the range are printed against the goals
(hidden and minimised at most 0.2 %, shown at most 2 %, window mapped within
1 s of exec). Beside each share stand the program's wakeups a second (the
times its threads went to sleep and were woken again, from the kernel's
count of voluntary context switches): at these loads a wakeup costs more
than the little work most of them do. The buttons are pressed the way a user presses them, by the
X server's test extension (XTEST) at their place in the window. A hidden or
minimised window is brought back the way a later start of the program does it
(the single-instance message), and the bench checks that the link kept
polling meanwhile. A window manager (openbox, where it is installed) runs
after the timed starts, so that minimising unmaps the window as on a desktop;
with --window-manager none the minimised window stays mapped and only the
program knows that it is minimised. Exits with 1 when a goal is missed.

--cpus 0,1 runs the program on those cores only (as taskset -c does);
--cpus all --cpus 0,1 makes two runs, on every core and on two.
--screenshots DIR saves the screen (PNG) while shown, right after the window
comes back, and at the end with each tab of the Device page in front, for a
look at the pages.

--neighbour-loop measures the shown and the hidden state once more while
another account (nobody, through setpriv) runs `while :; do touch /dev/null;
done`: a busy neighbour that changes a device node's times as fast as it can
must not cost the program more than a little (goal: at most 3 % of one core
with the loop running). Needs root.

--pty-loop measures the hidden state once more while another account opens
and closes pseudo-terminals as fast as it can (the UPS's port is a
pseudo-terminal here, beside the neighbour's in /dev/pts): the program watches
its own port's entries alone, so the loop must cost it nothing (goal: within
0.5 % of one core of the quiet hidden figure). Needs root.

Needs python3-xlib (and openbox for a real minimise).
"""
import argparse
import ctypes
import os
import random
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from Xlib import X, display
from Xlib.ext import xtest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "service"))

from servicerig import Ups, wait_for, write_config  # noqa: E402

APP_NAME = "Tolvane Pro 2"
HIDDEN_GOAL_PERCENT = 0.2
SHOWN_GOAL_PERCENT = 2.0
NEIGHBOUR_GOAL_PERCENT = 3.0
PTY_LOOP_GOAL_PERCENT = 0.5  # above the quiet hidden figure
MAP_GOAL_SECONDS = 1.0
BYTE_MS_2400_BAUD = 10 * 1000.0 / 2400  # start, 8 data and stop bit
WINDOW_SIZE = (972, 660)
# Centres of the title bar's buttons, in window coordinates.
CLOSE_BUTTON = (943 + 10, 10 + 10)
MINIMISE_BUTTON = (909 + 10, 16 + 5)
# Centres of the Device page's tabs, in window coordinates: the tab bar lies
# 239 to 281 pixels down; the tabs follow its 42 pixel corner icon, each as
# wide as its title at 14 points (plus 20) but at least 80.
TABS = {"Mimic": (101, 260), "Dial": (182, 260), "Data": (260, 260), "Chart": (340, 260), "Info.": (418, 260)}

_libc = ctypes.CDLL(None, use_errno=True)


def wakeups(pid):
    """The voluntary context switches of every thread of process pid so far."""
    total = 0
    folder = "/proc/%d/task" % pid
    for task in os.listdir(folder):
        try:
            with open(os.path.join(folder, task, "status")) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except OSError:  # a thread that ended meanwhile
            pass
    return total


def cpu_clock(pid):
    """The kernel's CPU-time clock of process pid (every thread, ended ones too)."""
    clock = ctypes.c_int()
    if _libc.clock_getcpuclockid(pid, ctypes.byref(clock)) != 0:
        raise OSError("no CPU clock for process %d" % pid)
    return clock.value


class XServer:
    """A private Xvfb and one connection to it."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
                                      "-screen", "0", "1280x800x24"], pass_fds=(write_end,),
                                     stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.proc.kill()
            raise RuntimeError("Xvfb gave no display number")
        self.name = ":" + number.decode().strip()
        self.display = display.Display(self.name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()
        self.window_manager = None

    def start_window_manager(self, program):
        """Starts a window manager; True once it has taken the screen."""
        self.window_manager = subprocess.Popen([program], env=dict(os.environ, DISPLAY=self.name),
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check = self.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        return wait_for(lambda: self.root.get_full_property(check, X.AnyPropertyType) is not None, 10)

    def managed(self, window):
        """Whether a window manager has taken the window into a frame of its own."""
        try:
            return window.query_tree().parent != self.root
        except Exception:
            return False

    def follow(self, window):
        """Reports the window's own map and unmap events from now on."""
        window.change_attributes(event_mask=X.StructureNotifyMask)
        self.display.sync()

    def program_window(self):
        """The program's main window (WM_CLASS wendra, the window's size), or None."""
        for child in self.root.query_tree().children:
            try:
                wm_class = child.get_wm_class()
                geometry = child.get_geometry()
            except Exception:  # a window that went away meanwhile
                continue
            if wm_class and wm_class[0] == "wendra" and (geometry.width, geometry.height) == WINDOW_SIZE:
                return child
        return None

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except Exception:
            return False

    def wait_event(self, accept, seconds):
        """Waits for an event that accept(event) takes; the time it arrived, or None."""
        end = time.monotonic() + seconds
        while True:
            while self.display.pending_events():
                event = self.display.next_event()
                if accept(event):
                    return time.monotonic()
            left = end - time.monotonic()
            if left <= 0:
                return None
            select.select([self.display.fileno()], [], [], left)

    def drain(self):
        while self.display.pending_events():
            self.display.next_event()

    def click(self, window, point):
        """A left click at point (window coordinates), through the test extension."""
        origin = window.translate_coords(self.root, 0, 0)
        x, y = point[0] - origin.x, point[1] - origin.y
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self.display.sync()
        time.sleep(0.05)  # let the program see the pointer arrive before the press
        xtest.fake_input(self.display, X.ButtonPress, 1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.sync()

    def screenshot(self, path):
        """The screen as a PNG file (24-bit RGB)."""
        geometry = self.root.get_geometry()
        width, height = geometry.width, geometry.height
        raw = self.root.get_image(0, 0, width, height, X.ZPixmap, 0xffffffff).data
        rows = []
        for y in range(height):
            line = raw[y * width * 4:(y + 1) * width * 4]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(b"\0" + bytes(rgb))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))

    def close(self):
        self.display.close()
        for proc in (self.window_manager, self.proc):
            if proc is not None:
                proc.terminate()
                proc.wait()


class LiveReadings(threading.Thread):
    """Moves the simulated UPS's readings a little every two seconds."""

    def __init__(self, ups):
        super().__init__(daemon=True)
        self.ups = ups
        self.stopped = threading.Event()
        self.random = random.Random(7)

    def run(self):
        while not self.stopped.wait(2.0):
            r = self.random
            try:
                self.ups.set(inputVol=round(228 + r.uniform(-3, 3), 1), outputVol=round(230 + r.uniform(-1, 1), 1),
                             load=r.randint(30, 45), inputFreq=round(50 + r.uniform(-0.1, 0.1), 1),
                             temperature=round(25 + r.uniform(-1, 1), 1))
            except (OSError, RuntimeError):
                pass


# Another account's loops: a shell touching /dev/null, and a program opening
# and closing pseudo-terminals (it tells how many a second when it is ended).
TOUCH_LOOP = ["sh", "-c", "while :; do touch /dev/null; done"]
PTY_LOOP = ["/usr/bin/python3", "-c", """import os, signal, sys, time
count, began = 0, time.monotonic()
def report(*_):
    print(count / (time.monotonic() - began), flush=True)
    sys.exit(0)
signal.signal(signal.SIGTERM, report)
while True:
    master, slave = os.openpty()
    os.close(slave)
    os.close(master)
    count += 1
"""]


class NeighbourLoop:
    """Another account (nobody) running a loop as fast as it can."""

    def __init__(self, cpus, command):
        # Beside the program's cores where it is pinned, so that only what the
        # program itself does for the loop's changes is counted.
        others = sorted(set(range(os.cpu_count())) - (cpus or set())) or None
        self.proc = subprocess.Popen(
            ["setpriv", "--reuid=nobody", "--regid=nogroup", "--init-groups", "--"] + command,
            start_new_session=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            preexec_fn=(lambda: os.sched_setaffinity(0, set(others))) if others else None)

    @staticmethod
    def processes_started():
        """Processes started on the machine so far (each touch of the loop is one)."""
        with open("/proc/stat") as f:
            for line in f:
                if line.startswith("processes "):
                    return int(line.split()[1])
        return 0

    def stop(self):
        """Ends the loop; what it told of its pace (a number a second), if anything."""
        told = None
        if self.proc.poll() is None:
            self.proc.terminate()
            line = self.proc.stdout.readline()
            try:
                told = float(line) if line.strip() else None
            except ValueError:
                pass
            try:
                self.proc.wait(2)
            except subprocess.TimeoutExpired:
                pass
            if self.proc.poll() is None:
                os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()
        self.proc.stdout.close()
        return told


def median_and_range(values):
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(HERE, "..", "build", "bin", "wendra"))
    parser.add_argument("--windows", type=int, default=5, help="measuring windows per state")
    parser.add_argument("--window-seconds", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=5.0, help="seconds after each change of state")
    parser.add_argument("--starts", type=int, default=3, help="starts timed to the mapped window")
    parser.add_argument("--cpus", action="append",
                        help="cores for the program, e.g. 0,1 (all: every core); given twice, two runs")
    parser.add_argument("--window-manager", default="openbox" if shutil.which("openbox") else "none",
                        help="window manager after the timed starts (none: without one)")
    parser.add_argument("--tab", default="Mimic", choices=sorted(TABS), help="Device page tab while shown")
    parser.add_argument("--screenshots", help="folder for PNGs of the screen")
    parser.add_argument("--neighbour-loop", action="store_true",
                        help="shown and hidden once more with another account touching /dev/null in a loop")
    parser.add_argument("--pty-loop", action="store_true",
                        help="hidden once more with another account opening and closing ptys in a loop")
    args = parser.parse_args()
    results = [run(args, None if cores in (None, "all") else cores) for cores in (args.cpus or [None])]
    return 0 if all(results) else 1


def run(args, cores):
    """One run of the program, on the given cores ("0,1") or on all; True when the goals are met."""
    program = os.path.abspath(args.program)
    cpus = {int(c) for c in cores.split(",")} if cores else None

    home = tempfile.mkdtemp(prefix="wendra-bench-")
    data_home = os.path.join(home, "data")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    xserver = XServer()
    ups = Ups(home)
    readings = LiveReadings(ups)
    reference = subprocess.Popen([sys.executable, "-c", "import time\nwhile True:\n    time.sleep(1)"])
    env = dict(os.environ, DISPLAY=xserver.name, QT_QPA_PLATFORM="xcb", XDG_DATA_HOME=data_home,
               XDG_CONFIG_HOME=data_home, XDG_RUNTIME_DIR=runtime, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    env.pop("WAYLAND_DISPLAY", None)
    procs = []

    def start(*arguments):
        proc = subprocess.Popen([program] + list(arguments), env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL,
                                preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
        procs.append(proc)
        return proc

    def wait_mapped(seconds):
        """The mapped main window and when it was mapped."""
        def is_ours(event):
            return event.type == X.MapNotify and xserver.program_window() == event.window
        mapped = xserver.wait_event(is_ours, seconds)
        return (xserver.program_window(), mapped) if mapped else (None, None)

    def bring_back(window):
        """A later start of the program brings the window back; True once it is viewable again."""
        xserver.drain()
        second = start()
        second.wait(15)
        return wait_for(lambda: xserver.viewable(window), 10)

    def measure(proc, clock):
        """The CPU shares of the windows, and the median of their wakeups a second."""
        shares, rates = [], []
        for _ in range(args.windows):
            t0, c0, r0, w0 = (time.monotonic(), time.clock_gettime(clock), time.clock_gettime(reference_clock),
                              wakeups(proc.pid))
            time.sleep(args.window_seconds)
            t1, c1, r1, w1 = (time.monotonic(), time.clock_gettime(clock), time.clock_gettime(reference_clock),
                              wakeups(proc.pid))
            shares.append(100.0 * (c1 - c0) / (t1 - t0))
            rates.append((w1 - w0) / (t1 - t0))
            wakeup_shares.append(100.0 * (r1 - r0) / (t1 - t0))
            if proc.poll() is not None:
                raise RuntimeError("the program ended while it was measured")
        return shares, statistics.median(rates)

    def measure_beside_loop(proc, clock, command=TOUCH_LOOP):
        """measure() while another account's loop runs, and its pace: the
        processes started a second meanwhile (the touch loop's touches,
        mostly), or what the loop tells of itself."""
        loop = NeighbourLoop(cpus, command)
        told = None
        try:
            time.sleep(2.0)
            t0, p0 = time.monotonic(), NeighbourLoop.processes_started()
            result = measure(proc, clock)
            rate = (NeighbourLoop.processes_started() - p0) / (time.monotonic() - t0)
            if loop.proc.poll() is not None:
                raise RuntimeError("the neighbour's loop ended early (setpriv as nobody needs root)")
        finally:
            told = loop.stop()
        time.sleep(2.0)
        return result, told if told is not None else rate

    def polls_since(moment):
        return sum(1 for when, kind, text in ups.entries() if kind == "cmd" and text == "Q1" and when >= moment)

    wakeup_shares = []
    reference_clock = cpu_clock(reference.pid)
    try:
        ups.request(cmd="pace", byteTime=BYTE_MS_2400_BAUD)
        write_config(os.path.join(data_home, APP_NAME, "cfg", "config.cfg"),
                     {"ups": {"commType": 1, "comPort": ups.link, "baudRate": 2400}})
        if args.screenshots:
            os.makedirs(args.screenshots, exist_ok=True)

        map_times = []
        proc = None
        for index in range(max(1, args.starts)):
            xserver.drain()
            began = time.monotonic()
            proc = start()
            window, mapped = wait_mapped(15)
            if window is None:
                print("the program mapped no window within 15 s")
                return False
            map_times.append(mapped - began)
            if index + 1 < args.starts:
                proc.terminate()
                proc.wait(10)
                wait_for(lambda: xserver.program_window() is None, 5)
        clock = cpu_clock(proc.pid)
        # A window manager from here on, so that minimising unmaps the window
        # as it does on a desktop. The starts above were timed without one:
        # the program's windows are then the root window's children.
        if args.window_manager != "none":
            if not xserver.start_window_manager(args.window_manager) or not wait_for(
                    lambda: xserver.managed(window), 10):
                print("the window manager %s did not take the window" % args.window_manager)
                return False
        xserver.follow(window)

        if not wait_for(lambda: polls_since(began) > 0, 15):
            print("the program did not poll the UPS")
            return False
        readings.start()
        xserver.click(window, TABS[args.tab])
        time.sleep(args.settle)
        if args.screenshots:
            xserver.screenshot(os.path.join(args.screenshots, "shown.png"))
        shown = measure(proc, clock)
        shown_beside_loop = measure_beside_loop(proc, clock) if args.neighbour_loop else None

        xserver.drain()
        xserver.click(window, CLOSE_BUTTON)
        if not xserver.wait_event(lambda e: e.type == X.UnmapNotify and e.window == window, 5):
            print("the close button did not hide the window")
            return False
        time.sleep(args.settle)
        hidden_from = time.monotonic()
        hidden = measure(proc, clock)
        polled_hidden = polls_since(hidden_from)
        hidden_beside_loop = measure_beside_loop(proc, clock) if args.neighbour_loop else None
        hidden_beside_ptys = measure_beside_loop(proc, clock, PTY_LOOP) if args.pty_loop else None
        if not bring_back(window):
            print("a later start did not bring the hidden window back")
            return False
        if args.screenshots:
            time.sleep(0.5)
            xserver.screenshot(os.path.join(args.screenshots, "shown-again.png"))

        time.sleep(args.settle)
        xserver.drain()
        xserver.click(window, MINIMISE_BUTTON)
        if args.window_manager != "none" and not xserver.wait_event(
                lambda e: e.type == X.UnmapNotify and e.window == window, 5):
            print("the minimise button did not minimise the window")
            return False
        time.sleep(args.settle)
        minimised = measure(proc, clock)
        bring_back(window)
        if args.screenshots:
            for name, place in sorted(TABS.items()):
                xserver.click(window, place)
                time.sleep(2.5)  # two status replies
                xserver.screenshot(os.path.join(args.screenshots, "tab-%s.png" % name.strip(".")))

        ok = True
        where = "cores %s" % cores if cores else "all %d cores" % os.cpu_count()
        print("wendra under Xvfb against a UPS at 2400 baud, %s, %d windows of %.0f s per state, window manager: %s"
              % (where, args.windows, args.window_seconds, args.window_manager))
        med, low, high = median_and_range(map_times)
        met = med <= MAP_GOAL_SECONDS
        ok = ok and met
        print("  window mapped after exec: median %.3f s, range %.3f-%.3f s over %d starts (goal <= %.1f s): %s"
              % (med, low, high, len(map_times), MAP_GOAL_SECONDS, "met" if met else "MISSED"))
        for name, (shares, rate), goal in (
                ("shown, Device page" if args.tab == "Mimic" else "shown, " + args.tab, shown, SHOWN_GOAL_PERCENT),
                ("hidden (close button)", hidden, HIDDEN_GOAL_PERCENT),
                ("minimised", minimised, HIDDEN_GOAL_PERCENT)):
            med, low, high = median_and_range(shares)
            met = med <= goal
            ok = ok and met
            print("  %-22s median %.3f %%, range %.3f-%.3f %% of one core (goal <= %.1f %%): %s; %.1f wakeups/s"
                  % (name + ":", med, low, high, goal, "met" if met else "MISSED", rate))
        for name, beside in (("shown, touch loop:", shown_beside_loop), ("hidden, touch loop:", hidden_beside_loop)):
            if beside is None:
                continue
            (shares, rate), started = beside
            med, low, high = median_and_range(shares)
            met = med <= NEIGHBOUR_GOAL_PERCENT
            ok = ok and met
            print("  %-22s median %.3f %%, range %.3f-%.3f %% of one core (goal <= %.1f %%): %s; %.1f wakeups/s;"
                  " %.0f processes started a second by the neighbour's loop" % (
                      name, med, low, high, NEIGHBOUR_GOAL_PERCENT, "met" if met else "MISSED", rate, started))
        if hidden_beside_ptys is not None:
            (shares, rate), opened = hidden_beside_ptys
            quiet = median_and_range(hidden[0])[0]
            med, low, high = median_and_range(shares)
            met = med <= quiet + PTY_LOOP_GOAL_PERCENT
            ok = ok and met
            print("  %-22s median %.3f %%, range %.3f-%.3f %% of one core (goal <= %.3f %%, the quiet figure + %.1f):"
                  " %s; %.1f wakeups/s; %.0f ptys opened and closed a second by the neighbour's loop" % (
                      "hidden, pty loop:", med, low, high, quiet + PTY_LOOP_GOAL_PERCENT, PTY_LOOP_GOAL_PERCENT,
                      "met" if met else "MISSED", rate, opened))
        print("  status polls while hidden: %d in %.0f s (the link keeps reading)"
              % (polled_hidden, args.windows * args.window_seconds))
        if polled_hidden == 0:
            ok = False
        print("  for scale: one wakeup a second costs %.3f %% of one core here" % statistics.median(wakeup_shares))
        print("goals: %s" % ("met" if ok else "MISSED"))
        return ok
    finally:
        readings.stopped.set()
        for proc in procs:
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        reference.kill()
        reference.wait()
        ups.stop()
        xserver.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
