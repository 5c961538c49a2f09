"""Runs the companion programs as Velopak does (directly, with a '|' list, or through "+" and
vpwin.arg), natively or under Wine, and compares with the reference tools."""
import argparse
import getpass
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def parse_args():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--emulator", default="")
    p.add_argument("--ext", default="")
    ARGS, rest = p.parse_known_args()
    return [sys.argv[0]] + rest


def under_wine():
    return bool(ARGS.emulator)


def host_path(p):
    """A path as the program under test sees it."""
    p = os.path.abspath(p)
    if under_wine():
        return "Z:" + p.replace("/", "\\")
    return p


def wine_temp_folder():
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.cache/velopak/wineprefix"))
    return os.path.join(prefix, "drive_c", "users", getpass.getuser(), "Temp")


class ToolCase(unittest.TestCase):
    """A fresh folder per test with a work folder, a temporary folder and a profile folder."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vptools-")
        self.work = os.path.join(self.root, "work")
        self.tmp = os.path.join(self.root, "tmp")
        self.profile = os.path.join(self.root, "profile")
        for d in (self.work, self.tmp, self.profile):
            os.makedirs(d)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def env(self):
        e = dict(os.environ)
        if not under_wine():
            # Under Wine TMPDIR would move the wineserver's socket and start a second server.
            e["TMPDIR"] = self.tmp
        e["VELOPAK_PROFILE_DIR"] = host_path(self.profile)
        return e

    def run_tool(self, tool, args, cwd=None, stdin=subprocess.DEVNULL, timeout=300):
        exe = os.path.join(ARGS.bin, tool + ARGS.ext)
        cmd = ([ARGS.emulator] if ARGS.emulator else []) + [exe] + list(args)
        return subprocess.run(cmd, cwd=cwd or self.work, env=self.env(), stdin=stdin, capture_output=True,
                              timeout=timeout)

    def run_items(self, tool, items, cwd=None):
        """One '|'-separated argument, as Velopak's command line."""
        return self.run_tool(tool, ["|".join(items)], cwd=cwd)

    def run_plus(self, tool, items, cwd=None):
        """The items written to vpwin.arg (text + NUL) and the single argument "+"."""
        folder = wine_temp_folder() if under_wine() else self.tmp
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "vpwin.arg"), "wb") as f:
            f.write("|".join(items).encode("utf-8") + b"\0")
        self.write_ini_error("stale")
        return self.run_tool(tool, ["+"], cwd=cwd)

    def write_ini_error(self, value):
        with open(os.path.join(self.profile, "vpwin.ini"), "w") as f:
            f.write("[Paths]\r\nError=%s\r\n" % value)

    def ini_error(self):
        path = os.path.join(self.profile, "vpwin.ini")
        section = None
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.strip()
                if line.startswith("["):
                    section = line[1:-1].lower()
                elif section == "paths" and line.lower().startswith("error="):
                    return line[6:]
        return None

    def assertOk(self, r):
        self.assertEqual(r.returncode, 0, "exit %d\nstdout: %s\nstderr: %s" % (
            r.returncode, r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")))

    def assertFailedCleanly(self, r):
        """Non-zero exit that is an ordinary error code, never a crash."""
        self.assertNotEqual(r.returncode, 0, r.stdout.decode(errors="replace"))
        self.assertTrue(0 < r.returncode < 128, "looks like a crash: exit %d, stderr %s" % (
            r.returncode, r.stderr.decode(errors="replace")))

    def write(self, rel, data, base=None):
        p = os.path.join(base or self.work, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
        return p

    def read(self, p):
        with open(p, "rb") as f:
            return f.read()


def tree_files(base):
    out = {}
    for d, _, files in os.walk(base):
        for n in files:
            p = os.path.join(d, n)
            with open(p, "rb") as f:
                out[os.path.relpath(p, base)] = f.read()
    return out


def have(tool):
    return shutil.which(tool) is not None


def main():
    argv = parse_args()
    unittest.main(argv=argv, verbosity=2)
