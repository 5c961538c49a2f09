"""Started through "+", a long zip job shows the progress window; Cancel (Esc) stops it, the
archive stays as it was and Error in vpwin.ini says so.  Windows build only, under the virtual
display of the Windows test phase."""
import os
import shutil
import subprocess
import time
import unittest
import zipfile

import harness
from harness import ToolCase, host_path


class ProgressWindow(ToolCase):
    def test_cancel_from_the_progress_window(self):
        if not harness.under_wine():
            self.skipTest("the progress window is Windows-only")
        if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
            self.skipTest("needs a display and xdotool")
        # Hex digits of random bytes: deflate works hard on them for many seconds at -9.
        with open(os.path.join(self.work, "big.txt"), "wb") as f:
            for _ in range(100):
                f.write(os.urandom(1 << 20).hex().encode())
        z = self.path("keep.zip")
        with zipfile.ZipFile(z, "w") as zf:
            zf.writestr("old.txt", b"old")
        before = self.read(z)
        folder = harness.wine_temp_folder()
        with open(os.path.join(folder, "vpwin.arg"), "wb") as f:
            f.write(("-9|%s|big.txt" % host_path(z)).encode() + b"\0")
        exe = os.path.join(harness.ARGS.bin, "zip" + harness.ARGS.ext)
        proc = subprocess.Popen([harness.ARGS.emulator, exe, "+"], cwd=self.work, env=self.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = ""
        deadline = time.time() + 60
        while not window and time.time() < deadline and proc.poll() is None:
            time.sleep(0.2)
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Velopak zip"], capture_output=True, text=True)
            window = r.stdout.split()[0] if r.stdout.split() else ""
        self.assertTrue(window, "no progress window appeared")
        time.sleep(0.5)  # let the window take the focus
        subprocess.run(["xdotool", "key", "--window", window, "Escape"])
        self.assertEqual(proc.wait(timeout=60), 80)
        self.assertEqual(self.read(z), before)
        self.assertEqual([n for n in os.listdir(self.root) if n.endswith(".tmp")], [])
        self.assertIn("cancelled", self.ini_error())


if __name__ == "__main__":
    harness.main()
