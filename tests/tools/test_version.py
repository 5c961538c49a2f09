"""zip and unzip --version name the product and its version, the same as the version resource of
the Windows programs (checked by the Win32 tests), and exit 0."""
import re
import unittest

import harness
from harness import ToolCase


class Version(ToolCase):
    def test_both_programs_print_product_and_version(self):
        for tool in ("zip", "unzip"):
            r = self.run_tool(tool, ["--version"])
            self.assertOk(r)
            self.assertRegex(r.stdout.decode().strip(), r"^Velopak %s \d+\.\d+\.\d+$" % tool)
            # Usage text mentions the option.
            self.assertIn("--version", self.run_tool(tool, ["-h"]).stdout.decode())


if __name__ == "__main__":
    harness.main()
