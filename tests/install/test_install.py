#!/usr/bin/python3
"""./install as a user runs it: into a program folder of its own, for a
throw-away account. The unit is one that systemd takes, and it runs the
service under that account; the service, started as the unit starts it,
stores the simulated UPS's readings in the program folder's database; the
desktop program of the same account takes the program folder as its data
root and the link from the service, and gives it back; root is refused over
the account's folders; polkit lets that account alone power the machine off;
the menu entry and the icons are what desktops read. Run again, it keeps the
data; --remove takes away all but the data, --purge the data too.

Everything ./install writes outside the program folder goes to a mount
namespace of the test's own: /etc and /usr are overlays whose changes stay in
a tmpfs, and /run is a tmpfs, so nothing is left on the machine and other
tests are not disturbed. The throw-away account is made and removed with
useradd and userdel."""
import configparser
import datetime
import fcntl
import glob
import grp
import os
import random
import shutil
import sqlite3
import string
import struct
import subprocess
import sys
import tempfile
import termios
import unittest
import zlib

TOP = sys.argv.pop(1) if len(sys.argv) > 1 else os.getcwd()
BIN = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(TOP, "build", "bin")
sys.path.insert(0, os.path.join(TOP, "tests", "service"))
from servicerig import PrivateMounts, Ups, open_devices, wait_for, write_config  # noqa: E402

NAME = "tolvane-pro-2"
UNIT = NAME + ".service"
ICON = os.path.join(TOP, "res", "image", "Tolvine.ico")
MENU_ENTRY = "/usr/local/share/applications/%s.desktop" % NAME
POLKIT_RULE = "/etc/polkit-1/rules.d/50-%s.rules" % NAME
UDEV_RULE = "/etc/udev/rules.d/70-%s.rules" % NAME
# The account joins the group dialout: gpasswd writes these, under the lock
# of the account files.
GROUP_FILES = {"/etc/group", "/etc/gshadow", "/etc/group-", "/etc/gshadow-", "/etc/.pwd.lock"}
POWER_OFF = ["org.freedesktop.login1.power-off", "org.freedesktop.login1.power-off-multiple-sessions",
             "org.freedesktop.login1.power-off-ignore-inhibit"]


def missing_packages():
    wanted = []
    for kind in ("build", "run"):  # what ./install installs
        with open(os.path.join(TOP, "tools", "debian-packages", kind + ".txt")) as f:
            wanted += [line.split("#")[0].strip() for line in f]
    wanted = [p for p in wanted if p]
    found = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Status}\n"] + wanted, capture_output=True,
                           text=True).stdout
    installed = {line.split()[0] for line in found.splitlines() if line.endswith("install ok installed")}
    return [p for p in wanted if p not in installed]


def skip_reason():
    if os.geteuid() != 0:
        return "needs root: ./install runs as root, and the test makes a throw-away account"
    if os.path.realpath(BIN) != os.path.realpath(os.path.join(TOP, "build", "bin")):
        return "./install builds into build/, but these tests were built in %s" % BIN
    missing = missing_packages()
    if missing:
        # ./install would install them, into the test's private /etc and /usr.
        return "Debian packages are missing (%s): run tools/setup first" % " ".join(missing)
    return None


def ico_sizes(path):
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<HHH", data, 0)[2]
    sizes = []
    for i in range(count):
        offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)[7]
        width, height = struct.unpack_from("<Iii", data, offset)[1:3]
        sizes.append((width, height // 2))
    return sorted(sizes)


def ico_pixels(path, size):
    """The BGRA rows of the picture of that size, top row first, as RGBA bytes."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<HHH", data, 0)[2]
    for i in range(count):
        offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)[7]
        header, width, height = struct.unpack_from("<Iii", data, offset)[:3]
        if (width, height // 2) != size:
            continue
        rows = []
        for y in range(height // 2):
            row = data[offset + header + (height // 2 - 1 - y) * width * 4:][:width * 4]
            rows.append(bytes(v for x in range(width) for v in (row[4 * x + 2], row[4 * x + 1], row[4 * x],
                                                                 row[4 * x + 3])))
        return rows
    return None


def png_pixels(path):
    """Size and RGBA rows of an 8-bit RGBA PNG without row filters."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, size = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
            assert (depth, colour) == (8, 6)
            size = (width, height)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 4 * size[0]
    rows = [raw[y * stride:(y + 1) * stride] for y in range(size[1])]
    assert all(row[0] == 0 for row in rows)
    return size, [row[1:] for row in rows]


def release_exclusive_use(device):
    """A serial port is free again once the program that used it has ended:
    its last close ends the exclusive use (TIOCEXCL) that the program took.
    The simulator keeps its pseudo-terminal open, so that close never comes;
    root ends it here instead, as it would have ended."""
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.ioctl(fd, termios.TIOCNXCL)
    finally:
        os.close(fd)


class Machine(PrivateMounts):
    """This machine as ./install sees it, in a mount namespace of its own:
    /etc and /usr are overlays whose changes go to a tmpfs, /run a tmpfs."""

    def __init__(self, folder):
        self.over = os.path.join(folder, "over")
        os.mkdir(self.over)
        super().__init__(("mount -t tmpfs -o mode=0755 tmpfs /run && mount -t tmpfs tmpfs %(o)s && "
                          "for d in etc usr; do mkdir -p %(o)s/$d/upper %(o)s/$d/work && "
                          "mount -t overlay overlay -o lowerdir=/$d,upperdir=%(o)s/$d/upper,workdir=%(o)s/$d/work "
                          "/$d || exit 1; done") % {"o": self.over})

    def written(self):
        """Every file written to /etc and /usr in the namespace."""
        files = set()
        for top in ("etc", "usr"):
            upper = self.path(os.path.join(self.over, top, "upper"))
            for folder, _, names in os.walk(upper):
                for name in names:
                    path = os.path.join(folder, name)
                    if os.path.isfile(path) or os.path.islink(path):
                        files.add("/" + top + path[len(upper):])
        return files


@unittest.skipIf(skip_reason(), skip_reason())
class Install(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tolvane-install-")
        os.chmod(self.dir, 0o755)  # the account reaches its program folder and the UPS's link
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.account = "tvt" + "".join(random.choice(string.ascii_lowercase) for _ in range(8))
        subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", "--user-group", self.account],
                       check=True, timeout=60)
        self.addCleanup(subprocess.run, ["userdel", self.account], timeout=60)
        self.uid = int(subprocess.run(["id", "-u", self.account], capture_output=True, text=True).stdout)
        self.gid = int(subprocess.run(["id", "-g", self.account], capture_output=True, text=True).stdout)
        self.processes = []
        self.addCleanup(self.end_processes)
        self.machine = Machine(self.dir)
        self.addCleanup(self.machine.end)
        if not self.machine.ready:
            self.skipTest("no mount namespace with overlays can be made here: %s" % self.machine.failure())
        self.folder = os.path.join(self.dir, "opt", NAME)
        self.units = os.path.join(self.dir, "units")
        os.mkdir(self.units)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home, 0o700)
        os.chown(self.home, self.uid, self.gid)

    def end_processes(self):
        for proc in self.processes:
            if proc.poll() is None:
                proc.kill()
            proc.wait()

    def start(self, command, output, **kwargs):
        with open(output, "ab") as out:
            proc = self.machine.popen(command, stdout=out, stderr=subprocess.STDOUT, **kwargs)
        self.processes.append(proc)
        return proc

    def install(self, *args):
        env = dict(os.environ, TOLVANE_SYSTEMD_UNIT_DIR=self.units, JOBS="2")
        env.pop("SUDO_USER", None)
        done = self.machine.run([os.path.join(TOP, "install")] + list(args), timeout=600, env=env, cwd=TOP)
        return done.returncode, done.stdout + done.stderr

    def as_account(self, groups):
        return ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid] + groups + ["--"]

    def readings(self):
        try:
            with sqlite3.connect(os.path.join(self.folder, "data", "wendra.db"), timeout=5) as conn:
                return conn.execute("select count(*) from device_data").fetchone()[0]
        except sqlite3.Error:
            return 0

    def more_readings(self, seconds=15):
        before = self.readings()
        return wait_for(lambda: self.readings() >= before + 2, seconds)

    def test_install_use_upgrade_and_remove(self):
        code, out = self.install("--prefix", self.folder, "--user", self.account)
        self.assertEqual(code, 0, out)
        self.check_what_was_written()
        self.check_layout()
        unit = self.check_unit()
        self.check_power_off_rights()
        self.check_service_and_desktop(unit)

        # Again, over the installation: the data and the settings stay.
        config = os.path.join(self.folder, "cfg", "config.cfg")
        with open(config) as f:
            settings = f.read()
        rows = self.readings()
        code, out = self.install("--prefix", self.folder)
        self.assertEqual(code, 0, out)
        with open(config) as f:
            self.assertEqual(f.read(), settings)
        self.assertEqual(self.readings(), rows)
        self.check_layout()

        code, out = self.install("--remove", "--prefix", self.folder)
        self.assertEqual(code, 0, out)
        self.assertEqual(os.listdir(self.units), [])
        self.assertEqual(self.machine.written() - GROUP_FILES, set())
        self.assertEqual(sorted(os.listdir(self.folder)), ["cfg", "data", "log"])
        self.assertEqual(os.listdir(os.path.join(self.folder, "cfg")), ["config.cfg"])
        self.assertEqual(self.readings(), rows)

        code, out = self.install("--remove", "--purge", "--prefix", self.folder)
        self.assertEqual(code, 0, out)
        self.assertFalse(os.path.exists(self.folder))

    def test_refusals(self):
        """What ./install refuses, before it builds or writes anything."""
        foreign = os.path.join(self.dir, "foreign")
        os.mkdir(foreign)
        with open(os.path.join(foreign, "notes.txt"), "w") as f:
            f.write("not ours")
        others = os.path.join(self.dir, "others")
        os.makedirs(os.path.join(others, "data"))
        os.chown(os.path.join(others, "data"), 65534, 65534)
        cases = [
            (["--purge"], "--purge goes with --remove"),
            (["--remove", "--user", self.account], "--user does not go with --remove"),
            (["--prefix", "opt/x", "--user", self.account], "--prefix takes an absolute path"),
            (["--prefix", "/opt/a b", "--user", self.account], "--prefix takes an absolute path"),
            (["--prefix", "/opt/x/../y", "--user", self.account], "without . or .."),
            (["--prefix", self.folder, "--user", "tvt-no-such-account"], "the account tvt-no-such-account does not exist"),
            (["--prefix", self.folder, "--user", "root"], "the data may not be root's"),
            (["--prefix", self.folder], "say which account owns the data"),
            (["--prefix", foreign, "--user", self.account], "holds files that are not Tolvane Pro 2's"),
            (["--prefix", others, "--user", self.account], "holds the data of the account nobody"),
            (["--remove", "--prefix", self.folder], "nothing of Tolvane Pro 2 is installed"),
        ]
        for args, refusal in cases:
            with self.subTest(args=args):
                code, out = self.install(*args)
                self.assertEqual(code, 1, out)
                self.assertIn(refusal, out)
        self.assertFalse(os.path.exists(self.folder))
        self.assertEqual(os.listdir(foreign), ["notes.txt"])
        self.assertEqual(os.listdir(self.units), [])
        self.assertEqual(self.machine.written(), set())

    def test_root_desktop_program(self):
        """Root's desktop program over the account's folders, in which the
        account put links to root's files: it says why it does not run there
        and ends, and nothing is written through the links or left in the
        folders. Over a program folder that root owns whole it runs and
        watches the UPS."""
        code, out = self.install("--prefix", self.folder, "--user", self.account)
        self.assertEqual(code, 0, out)

        # Root's files and folder that the links lead to.
        targets = os.path.join(self.dir, "targets")
        os.mkdir(targets, 0o755)
        for name, gid, mode, text in (("profile", 0, 0o644, b"# root's shell start-up\n"),
                                      ("shadow", grp.getgrnam("shadow").gr_gid, 0o640, b"root:*:19000:0:99999:7:::\n"),
                                      ("database", 0, 0o600, b"not a database\n")):
            path = os.path.join(targets, name)
            with open(path, "wb") as f:
                f.write(text)
            os.chown(path, 0, gid)
            os.chmod(path, mode)
        os.mkdir(os.path.join(targets, "output"), 0o700)
        today = datetime.date.today()
        links = {"cfg/config.cfg": "profile", "data/wendra.db": "database", "log/output": "output"}
        for day in (today, today + datetime.timedelta(days=1)):  # a run across midnight
            links["log/%s.txt" % day.isoformat()] = "shadow"
        for link, target in links.items():
            path = os.path.join(self.folder, link)
            if os.path.isdir(path):
                os.rmdir(path)
            elif os.path.lexists(path):
                os.remove(path)
            os.symlink(os.path.join(targets, target), path)
            os.lchown(path, self.uid, self.gid)
        # A file of the account's own where the data root is probed for.
        probe = os.path.join(self.folder, "log", "info.txt")
        with open(probe, "w") as f:
            f.write("the account's own\n")
        os.chown(probe, self.uid, self.gid)

        def state():
            """Owner, mode and content (a link's target) of everything in the
            account's folders, links not followed, and of root's files."""
            found = {}
            for top in [os.path.join(self.folder, sub) for sub in ("log", "cfg", "data")] + [targets]:
                for folder, folders, files in os.walk(top):
                    for path in [folder] + [os.path.join(folder, name) for name in folders + files]:
                        status = os.lstat(path)
                        if os.path.islink(path):
                            content = os.readlink(path)
                        elif os.path.isfile(path):
                            with open(path, "rb") as f:
                                content = f.read()
                        else:
                            content = None
                        found[path] = (status.st_uid, status.st_gid, status.st_mode, content)
            return found

        root_home = os.path.join(self.dir, "root-home")
        root_runtime = os.path.join(self.dir, "root-run")
        for path in (root_home, root_runtime):
            os.mkdir(path, 0o700)
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": root_home, "XDG_RUNTIME_DIR": root_runtime,
               "QT_QPA_PLATFORM": "offscreen", "QT_QUICK_BACKEND": "software"}
        before = state()
        program_folder = sorted(os.listdir(self.folder))
        done = self.machine.run([os.path.join(self.folder, "wendra")], cwd=self.folder, timeout=30, env=env)
        lines = (done.stdout + done.stderr).splitlines()
        self.assertEqual(done.returncode, 255, lines)
        self.assertIn("Tolvane Pro 2 does not run as root over %s/log: it belongs to the account %s; start Tolvane "
                      "Pro 2 as that account." % (self.folder, self.account), lines)
        self.assertEqual(state(), before)
        self.assertEqual(sorted(os.listdir(self.folder)), program_folder)

        # A copy of the program folder that root owns whole: root's data root.
        own = os.path.join(self.dir, "own")
        os.mkdir(own, 0o755)
        shutil.copy2(os.path.join(self.folder, "wendra"), own)
        shutil.copytree(os.path.join(self.folder, "translations"), os.path.join(own, "translations"))
        for sub in ("log", "data"):
            os.mkdir(os.path.join(own, sub), 0o755)
        ups = Ups(self.dir)
        self.addCleanup(ups.stop)
        write_config(os.path.join(own, "cfg", "config.cfg"), {"ups": {"commType": 1, "comPort": ups.link}})
        output = os.path.join(self.dir, "root-desktop.out")
        desktop = self.start([os.path.join(own, "wendra"), "-srv"], output, cwd=own, env=env)

        def said():
            with open(output, errors="replace") as f:
                return f.read()
        self.assertTrue(wait_for(lambda: len(ups.commands()) >= 3, 30), said())
        logs = glob.glob(os.path.join(own, "log", "????-??-??.txt"))
        self.assertEqual(len(logs), 1, logs)
        with open(logs[0], errors="replace") as f:
            self.assertIn(" started, window hidden", f.read())
        desktop.terminate()
        desktop.wait(timeout=20)

    def check_what_was_written(self):
        sizes = ico_sizes(ICON)
        self.assertEqual([s for s, _ in sizes], [16, 32, 48, 64, 128, 256])
        icons = {"/usr/local/share/icons/hicolor/%dx%d/apps/%s.png" % (w, h, NAME): (w, h) for w, h in sizes}
        self.assertEqual(self.machine.written(), {MENU_ENTRY, POLKIT_RULE, UDEV_RULE} | set(icons) | GROUP_FILES)

        # The icon: the pictures of the icon that the program carries.
        for path, size in icons.items():
            self.assertEqual(png_pixels(self.machine.path(path)), (size, ico_pixels(ICON, size)), path)

        entry = self.machine.path(MENU_ENTRY)
        done = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True, timeout=30)
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
        parser = configparser.RawConfigParser()
        parser.optionxform = str
        parser.read(entry)
        self.assertEqual(parser["Desktop Entry"]["Exec"], os.path.join(self.folder, "wendra"))
        self.assertEqual(parser["Desktop Entry"]["Icon"], NAME)

        with open(self.machine.path(UDEV_RULE)) as f:
            rules = f.read()
        for vendor, product in ((1155, 22352), (1637, 20833), (1165, 11576)):
            for subsystem in ("usb", "hidraw"):
                self.assertRegex(rules, r'SUBSYSTEM=="%s".*"%04x".*"%04x".*GROUP="dialout"' % (subsystem, vendor,
                                                                                              product))
        with open(self.machine.path("/etc/group")) as f:
            dialout = [line for line in f if line.startswith("dialout:")]
        self.assertIn(self.account, dialout[0].strip().split(":")[3].split(","))

    def check_layout(self):
        def owner(path):
            status = os.lstat(os.path.join(self.folder, path))
            return status.st_uid, status.st_mode & 0o7777

        for path, mode in (("", 0o755), ("wendra", 0o755), ("tolvanesvc", 0o755), ("translations", 0o755),
                           ("translations/fr_FR.qm", 0o644)):
            self.assertEqual(owner(path), (0, mode), path)
        for path in ("log", "cfg", "data", "data/self_test", "log/output", "cfg/usb.cfg", "cfg/font.ttf",
                     "cfg/image/logo.png"):
            self.assertEqual(owner(path)[0], self.uid, path)
            self.assertEqual(owner(path)[1] & 0o022, 0, path)

    def check_unit(self):
        path = os.path.join(self.units, UNIT)
        done = subprocess.run(["systemd-analyze", "verify", path], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotIn(UNIT, done.stdout + done.stderr)
        parser = configparser.RawConfigParser(strict=False)
        parser.optionxform = str
        parser.read(path)
        service = parser["Service"]
        self.assertEqual(service["User"], self.account)
        self.assertEqual(service["SupplementaryGroups"], "dialout")
        self.assertEqual(service["ExecStart"], '"%s"' % os.path.join(self.folder, "tolvanesvc"))
        self.assertEqual(service["WorkingDirectory"], self.folder)
        self.assertEqual((service["RuntimeDirectory"], service["RuntimeDirectoryPreserve"]), (NAME, "yes"))
        return service

    def check_power_off_rights(self):
        """polkitd, run on a private bus in the namespace, asked as logind asks it."""
        config = os.path.join(self.dir, "bus.conf")
        with open(config, "w") as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    "<busconfig><listen>unix:path=%s</listen><auth>EXTERNAL</auth>\n"
                    '<policy context="default"><allow user="*"/><allow send_destination="*" eavesdrop="true"/>'
                    '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n'
                    % os.path.join(self.dir, "bus"))
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--print-address=1", "--nofork"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.processes.append(bus)
        address = bus.stdout.readline().strip()
        bus.stdout.close()
        env = {"PATH": os.environ["PATH"], "DBUS_SYSTEM_BUS_ADDRESS": address}
        polkitd_out = os.path.join(self.dir, "polkitd.out")
        self.start(["/usr/lib/polkit-1/polkitd", "--no-debug"], polkitd_out, env=env)

        def check(action, account):
            done = self.machine.run(account + ["sh", "-c", 'exec pkcheck --action-id "$1" --process $$', "check",
                                               action], env=env, timeout=30)
            return done.returncode, done.stdout + done.stderr

        # polkitd takes its name on the bus a moment after it starts.
        # (pkcheck fails with 127 until then, answers 0 to 3 after.)
        if not wait_for(lambda: check(POWER_OFF[0], [])[0] != 127, 15, 0.2):
            with open(polkitd_out, errors="replace") as f:
                self.fail("polkitd did not answer: %s %s" % (check(POWER_OFF[0], []), f.read()))
        for action in POWER_OFF:
            self.assertEqual(check(action, self.as_account(["--clear-groups"])), (0, ""), action)
            code, out = check(action, ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"])
            self.assertNotEqual(code, 0, out)
            self.assertIn("requires authentication", out)
        self.assertNotEqual(check("org.freedesktop.login1.reboot", self.as_account(["--clear-groups"]))[0], 0)

    def check_service_and_desktop(self, unit):
        ups = Ups(self.dir)
        self.addCleanup(ups.stop)
        os.chown(ups.device, self.uid, -1)  # the simulator's pty is root's
        config = os.path.join(self.folder, "cfg", "config.cfg")
        write_config(config, {"ups": {"commType": 1, "comPort": ups.link, "baudRate": 2400, "saveCycle": 1}})
        os.chown(config, self.uid, self.gid)
        os.chmod(config, 0o600)

        # As systemd makes the unit's runtime folder for its account, and as
        # logind makes the account's own for its session.
        for path in ("/run/" + NAME, "/run/user/%d" % self.uid):
            os.makedirs(self.machine.path(path), 0o700)
            os.chown(self.machine.path(path), self.uid, self.gid)

        # The service as the unit starts it.
        self.assertEqual(unit["SupplementaryGroups"], "dialout")
        service_out = os.path.join(self.dir, "service.out")
        service = self.start(self.as_account(["--groups=dialout"]) + [os.path.join(self.folder, "tolvanesvc"), "-e"],
                             service_out, cwd=unit["WorkingDirectory"],
                             env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": self.home})

        def output():
            with open(service_out, errors="replace") as f:
                return f.read()
        self.assertTrue(wait_for(lambda: ups.device in open_devices(service.pid) and self.readings() >= 2, 20),
                        output())

        # Root over the account's folders: refused, with the folder and the way out.
        done = self.machine.run([os.path.join(self.folder, "tolvanesvc"), "-e"], cwd=self.folder, timeout=30,
                                env={"PATH": "/usr/bin:/bin", "HOME": "/root"})
        lines = (done.stdout + done.stderr).splitlines()
        self.assertEqual(done.returncode, 255, lines)
        self.assertEqual(lines, ["The service Tolvane Pro 2 does not run as root over %s/log: it belongs to the "
                                 "account %s; run the service under that account, or give the folder to root."
                                 % (self.folder, self.account)])

        # The desktop program of the same account: the program folder is its
        # data root, and the link is handed over to it and taken back.
        desktop_env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": self.home,
                       "XDG_RUNTIME_DIR": "/run/user/%d" % self.uid, "QT_QPA_PLATFORM": "offscreen",
                       "QT_QUICK_BACKEND": "software"}
        # The installed program itself: the service hands the link only to the
        # program folder's own desktop program, so other tests' copies on this
        # machine are no concern of it.
        desktop = self.start(self.as_account(["--init-groups"]) + [os.path.join(self.folder, "wendra")],
                             os.path.join(self.dir, "desktop.out"), cwd=self.home, env=desktop_env)
        def started():
            # The day's log, named by its date.
            for log in glob.glob(os.path.join(self.folder, "log", "????-??-??.txt")):
                with open(log, errors="replace") as f:
                    if " started, window " in f.read():
                        return True
            return False
        self.assertTrue(wait_for(started, 30), output())
        self.assertTrue(wait_for(lambda: ups.device in open_devices(desktop.pid)
                                 and ups.device not in open_devices(service.pid), 15), output())
        self.assertTrue(self.more_readings(), "no readings while the desktop program holds the link")
        # Neither program fell back to a data root of the account's own.
        self.assertEqual(os.listdir(os.path.join(self.home, ".local", "share")) if os.path.isdir(
            os.path.join(self.home, ".local", "share")) else [], [])

        desktop.terminate()
        desktop.wait(timeout=20)
        release_exclusive_use(ups.device)
        self.assertTrue(wait_for(lambda: ups.device in open_devices(service.pid), 15), output())
        self.assertTrue(self.more_readings(), "no readings after the link came back")
        self.assertIn("the UPS link is left to it", output())
        self.assertIn("the UPS link is taken back", output())

        service.terminate()
        self.assertEqual(service.wait(timeout=20), 0, output())

    def test_a_day_an_update_while_running_and_a_clean_removal(self):
        """On a machine without the menu's and the icons' folders: the service
        under the account sends the daily report at midnight, its workbook in
        the account's data folder; neither program tries to write into the
        program folder; ./install again while both run leaves the UPS link with
        the desktop program started from the earlier file until it ends (no
        false end seen), and both programs and ./install say what runs the
        earlier version; --remove --purge leaves nothing that ./install added."""
        import signal
        import time
        from servicerig import SmtpServer
        done = self.machine.run(["mount", "-t", "tmpfs", "-o", "mode=0755", "tmpfs", "/usr/local/share"])
        self.assertEqual(done.returncode, 0, done.stderr)
        code, out = self.install("--prefix", self.folder, "--user", self.account)
        self.assertEqual(code, 0, out)
        self.assertTrue(os.path.isfile(self.machine.path(MENU_ENTRY)))
        wendra = os.path.join(self.folder, "wendra")
        svc = os.path.join(self.folder, "tolvanesvc")

        ups = Ups(self.dir)
        self.addCleanup(ups.stop)
        os.chown(ups.device, self.uid, -1)
        smtp = SmtpServer()
        self.addCleanup(smtp.stop)
        config = os.path.join(self.folder, "cfg", "config.cfg")
        write_config(config, {
            "ups": {"commType": 1, "comPort": ups.link, "baudRate": 2400, "saveCycle": 1},
            "email": {"enable": True, "serverAddr": "127.0.0.1", "serverPort": smtp.port, "userName": "Tolvane",
                      "userAddr": "ups@example.com", "dailyEnable": True, "dailyTime": "00:00:00"}})
        os.chown(config, self.uid, self.gid)
        os.chmod(config, 0o600)
        self.as_account_run(["/usr/bin/python3", "-c", RECIPIENT, os.path.join(self.folder, "data", "wendra.db"),
                             "operator@example.com"])
        for path in ("/run/" + NAME, "/run/user/%d" % self.uid):
            os.makedirs(self.machine.path(path), 0o700)
            os.chown(self.machine.path(path), self.uid, self.gid)
        # Where the serial port's lock goes, as on every Debian machine.
        os.mkdir(self.machine.path("/run/lock"))
        os.chmod(self.machine.path("/run/lock"), 0o1777)
        # strace leaves the programs running when it is ended.
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for path in (svc, wendra) for pid in program_pids(path)])

        service_out = os.path.join(self.dir, "service.out")

        def output(path=service_out):
            with open(path, errors="replace") as f:
                return f.read()

        def stop(service, path):
            """The service stopped as its account stops it."""
            done = self.machine.run(self.as_account(["--clear-groups"]) + [svc, "-t"], env={"PATH": "/usr/bin:/bin"},
                                    timeout=30)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertEqual(service.wait(timeout=20), 0, output(path))

        # The service as the unit starts it, late on a day by its clock.
        faketime = glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1")[0]
        service = self.start_traced("service", [svc, "-e"], ["--groups=dialout"], service_out, self.folder,
                                    {"LD_PRELOAD": faketime, "FAKETIME": "@2024-03-14 23:59:52",
                                     "FAKETIME_DONT_FAKE_MONOTONIC": "1"})

        self.assertTrue(wait_for(lambda: daily_reports(smtp), 30), output())
        self.check_daily_report(daily_reports(smtp)[0])

        desktop_log = os.path.join(self.dir, "desktop.out")
        desktop = self.start_traced("desktop", [wendra], ["--init-groups"], desktop_log, self.home,
                                    {"XDG_RUNTIME_DIR": "/run/user/%d" % self.uid, "QT_QPA_PLATFORM": "offscreen",
                                     "QT_QUICK_BACKEND": "software"})
        self.assertTrue(wait_for(lambda: program_pids(wendra) and ups.device in open_devices(program_pids(wendra)[0])
                                 and ups.device not in open_devices(program_pids(svc)[0]), 40),
                        output())
        desktop_pid = program_pids(wendra)[0]
        service_pid = program_pids(svc)[0]

        # The update, with both running.
        code, out = self.install("--prefix", self.folder)
        self.assertEqual(code, 0, out)
        self.assertIn("The service still runs the earlier version (process %d, account %s)"
                      % (service_pid, self.account), out)
        self.assertIn("The desktop program still runs the earlier version (process %d, account %s)"
                      % (desktop_pid, self.account), out)
        self.assertTrue(wait_for(lambda: "%s has been replaced" % wendra in self.day_logs(), 10), self.day_logs())
        self.assertTrue(wait_for(lambda: "%s has been replaced" % svc in output(), 10), output())
        # The service's watch looks once a second: a few looks see the desktop
        # program still, run from the earlier file.
        time.sleep(2.5)
        self.assertNotIn("has ended", output())
        self.assertIn(ups.device, open_devices(desktop_pid))

        # The service restarted as ./install says: the new one leaves the
        # link to the desktop program too, and takes it when that ends.
        stop(service, service_out)
        self.assertNotIn("has ended", output())
        new_out = os.path.join(self.dir, "service-new.out")
        service = self.start_traced("service-new", [svc, "-e"], ["--groups=dialout"], new_out, self.folder, {})
        self.assertTrue(wait_for(lambda: "the UPS link stays with it" in output(new_out), 15), output(new_out))
        self.assertNotIn(ups.device, open_devices(program_pids(svc)[0]))
        os.kill(desktop_pid, signal.SIGTERM)
        desktop.wait(timeout=20)
        release_exclusive_use(ups.device)
        self.assertTrue(wait_for(lambda: ups.device in open_devices(program_pids(svc)[0]), 15),
                        output(new_out))
        self.assertEqual(output(new_out).count("the desktop program has ended; the UPS link is taken back"), 1)
        stop(service, new_out)

        for name, cwd in (("service", self.folder), ("desktop", self.home), ("service-new", self.folder)):
            self.check_no_writes_into_the_program_folder(name, cwd)

        code, out = self.install("--remove", "--purge", "--prefix", self.folder)
        self.assertEqual(code, 0, out)
        self.assertFalse(os.path.exists(self.folder))
        self.assertEqual(os.listdir(self.machine.path("/usr/local/share")), [])
        self.assertEqual(added(self.machine) - GROUP_FILES, set())

    def check_daily_report(self, report):
        """The day's readings, read back as a spreadsheet reads them; the
        workbook written in the account's data folder."""
        import base64
        import json
        self.assertEqual(report["rcpt_tos"], ["operator@example.com"])
        self.assertEqual([a["filename"] for a in report["attachments"]], ["record.xlsx"])
        workbook = os.path.join(self.dir, "report.xlsx")
        with open(workbook, "wb") as f:
            f.write(base64.b64decode(report["attachments"][0]["data"]))
        cells = json.loads(subprocess.run(["/usr/bin/python3", os.path.join(TOP, "tests", "fixtures", "xlsx_dump.py"),
                                           workbook], capture_output=True, text=True, check=True).stdout)
        rows = [[cell["value"] for cell in row] for row in cells["rows"]]
        self.assertEqual(rows[0][:2], ["Date", "Input Voltage(V)"])
        self.assertGreater(len(rows), 1, rows)
        self.assertTrue(all(row[0].startswith("2024-03-14 23:59:") for row in rows[1:]), rows)
        self.assertEqual(os.stat(os.path.join(self.folder, "data", "record.xlsx")).st_uid, self.uid)
        self.assertFalse(os.path.lexists(os.path.join(self.folder, "record.xlsx")))

    def check_no_writes_into_the_program_folder(self, name, cwd):
        """No call in <name>.trace tried to make, change or remove the program
        folder or a file of it (it wrote into the data folders, log/ at least)."""
        with open(os.path.join(self.dir, name + ".trace"), errors="replace") as f:
            attempts = writes(f, cwd)
        self.assertTrue(any(path.startswith(os.path.join(self.folder, "log") + "/") for path, _ in attempts), name)
        inside = [(os.path.relpath(path, self.folder), line) for path, line in attempts]
        self.assertEqual([line for path, line in inside
                          if not path.startswith("..") and path.split("/")[0] not in ("cfg", "data", "log")], [],
                         name)

    def as_account_run(self, command):
        done = subprocess.run(self.as_account(["--clear-groups"]) + command, capture_output=True, text=True,
                              timeout=30)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def start_traced(self, name, command, groups, output, cwd, extra_env):
        """command run as the account with every call that may write a file
        traced into <name>.trace."""
        env = ["%s=%s" % item for item in dict({"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": self.home},
                                                **extra_env).items()]
        trace = ["strace", "-f", "-qq", "-y", "-e", "signal=none", "-e", "trace=" + ",".join(WRITING_CALLS),
                 "-o", os.path.join(self.dir, name + ".trace"), "--"]
        return self.start(trace + self.as_account(groups) + ["env", "-i"] + env + command, output, cwd=cwd)

    def day_logs(self):
        text = ""
        for log in sorted(glob.glob(os.path.join(self.folder, "log", "????-??-??.txt"))):
            with open(log, errors="replace") as f:
                text += f.read()
        return text


# The calls that make, change or remove a file or folder.
WRITING_CALLS = ["open", "openat", "openat2", "creat", "mkdir", "mkdirat", "rmdir", "unlink", "unlinkat", "rename",
                 "renameat", "renameat2", "link", "linkat", "symlink", "symlinkat", "mknod", "mknodat", "truncate",
                 "chmod", "fchmodat", "chown", "lchown", "fchownat", "utimes", "utimensat"]

# A recipient in the account's database, the table made as the programs make it.
RECIPIENT = ("import sqlite3, sys\n"
             "with sqlite3.connect(sys.argv[1]) as db:\n"
             "    db.execute(\"create table if not exists email_user(id integer primary key autoincrement, "
             "dateTime datetime not null default(datetime('now', 'localtime')), user text not null)\")\n"
             "    db.execute('insert into email_user(user) values(?)', (sys.argv[2],))\n")


def writes(trace, cwd):
    """(path, line) of every call in an strace -y output that tries to make,
    change or remove path (a path without a folder of its own is taken as
    relative to cwd; the programs do not change their working folder)."""
    import re
    found = []
    for line in trace:
        call = re.match(r"\d+\s+(\w+)\(", line)
        if not call or call.group(1) not in WRITING_CALLS:
            continue
        if call.group(1) in ("open", "openat", "openat2") and not re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC", line):
            continue
        for folder, path in re.findall(r'(?:(?:AT_FDCWD|\d+)<([^>]*)>, )?"((?:[^"\\]|\\.)*)"', line[call.end():]):
            found.append((os.path.normpath(os.path.join(folder or cwd, path)), line.strip()))
    return found


def daily_reports(smtp):
    return [mail for mail in smtp.mails() if mail["subject"] == "Daily Report"]


def program_pids(path):
    """The processes that run the file at path, or ran it before it was replaced."""
    pids = []
    for link in glob.glob("/proc/[0-9]*/exe"):
        try:
            target = os.readlink(link)
        except OSError:
            continue
        if target in (path, path + " (deleted)"):
            pids.append(int(link.split("/")[2]))
    return pids


def added(machine):
    """Every file and folder in the namespace's /etc and /usr that the
    machine itself does not have."""
    paths = set()
    for top in ("etc", "usr"):
        upper = machine.path(os.path.join(machine.over, top, "upper"))
        for folder, folders, names in os.walk(upper):
            for name in folders + names:
                path = "/" + top + os.path.join(folder, name)[len(upper):]
                if not os.path.lexists(path):
                    paths.add(path)
    return paths


if __name__ == "__main__":
    unittest.main(verbosity=2)
