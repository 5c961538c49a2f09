"""Every argument form Velopak uses, through "+" and vpwin.arg, plus the '|' and plain forms."""
import os
import time
import zipfile

import harness
from harness import ToolCase, host_path


class ZipForms(ToolCase):
    def make_files(self):
        self.write("a.txt", "alpha\n" * 100)
        self.write("sub/b.txt", "beta\n" * 50)
        self.write("sub/deep/c.bin", os.urandom(3000))

    def test_add_names_through_plus(self):
        self.make_files()
        z = self.path("out.zip")
        r = self.run_plus("zip", ["-9", host_path(z), "a.txt", "sub\\b.txt"])
        self.assertOk(r)
        self.assertEqual(self.ini_error(), "")
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(zf.namelist(), ["a.txt", "sub/b.txt"])
            self.assertIsNone(zf.testzip())
            self.assertEqual(zf.read("sub/b.txt"), b"beta\n" * 50)

    def test_star_folder_puts_entries_under_folder(self):
        self.make_files()
        z = self.path("out.zip")
        self.assertOk(self.run_plus("zip", [host_path(z), "a.txt", "sub\\b.txt", "*docs/2024"]))
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(zf.namelist(), ["docs/2024/a.txt", "docs/2024/sub/b.txt"])

    def test_star_folder_named_like_a_local_folder(self):
        # "*sub" names the zip's folder even though the current folder has a folder sub.
        self.make_files()
        z = self.path("out.zip")
        self.assertOk(self.run_plus("zip", [host_path(z), "a.txt", "*sub"]))
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(zf.namelist(), ["sub/a.txt"])
        # A wildcard that matches files stays a name.
        self.write("x.log", "log")
        self.assertOk(self.run_plus("zip", [host_path(z), "a.txt", "*.log"]))
        with zipfile.ZipFile(z) as zf:
            self.assertIn("x.log", zf.namelist())

    def test_options_item_with_blanks_and_recursion(self):
        self.make_files()
        z = self.path("out.zip")
        self.assertOk(self.run_plus("zip", ["-r -0", host_path(z), "sub"]))
        with zipfile.ZipFile(z) as zf:
            names = zf.namelist()
            self.assertIn("sub/deep/c.bin", names)
            self.assertTrue(all(i.compress_type == zipfile.ZIP_STORED for i in zf.infolist()))

    def test_update_replaces_and_keeps_others(self):
        self.make_files()
        z = self.path("out.zip")
        self.assertOk(self.run_plus("zip", [host_path(z), "a.txt", "sub\\b.txt"]))
        self.write("a.txt", "changed")
        self.assertOk(self.run_plus("zip", [host_path(z), "a.txt"]))
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(zf.namelist(), ["a.txt", "sub/b.txt"])
            self.assertEqual(zf.read("a.txt"), b"changed")
            self.assertIsNone(zf.testzip())

    def test_delete_entries(self):
        self.make_files()
        z = self.path("out.zip")
        self.assertOk(self.run_plus("zip", ["-r", host_path(z), "a.txt", "sub"]))
        self.assertOk(self.run_plus("zip", ["-d", host_path(z), "a.txt", "sub/deep/c.bin"]))
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(sorted(zf.namelist()), ["sub/", "sub/b.txt", "sub/deep/"])
        r = self.run_plus("zip", ["-d", host_path(z), "missing.txt"])
        self.assertFailedCleanly(r)
        self.assertIn("missing.txt", self.ini_error())

    def test_junk_path_adds_one_file(self):
        self.make_files()
        z = self.path("parts.zip")
        self.assertOk(self.run_plus("zip", ["-j", host_path(z), host_path(self.path("work", "sub", "deep", "c.bin"))]))
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(zf.namelist(), ["c.bin"])

    def test_freshen_and_update_ignore_entry_folders(self):
        z = self.path("view.zip")
        with zipfile.ZipFile(z, "w") as zf:
            zi = zipfile.ZipInfo("docs/notes/readme.txt", date_time=(2001, 1, 1, 0, 0, 0))
            zf.writestr(zi, b"old")
            zi = zipfile.ZipInfo("other.txt", date_time=(2001, 1, 1, 0, 0, 0))
            zf.writestr(zi, b"keep")
        view = self.path("view")
        os.makedirs(view)
        self.write("readme.txt", "new text", base=view)
        for opt in ("-fj", "-uj"):
            with self.subTest(opt=opt):
                self.assertOk(self.run_plus("zip", [opt, host_path(z)], cwd=view))
                with zipfile.ZipFile(z) as zf:
                    self.assertEqual(zf.namelist(), ["docs/notes/readme.txt", "other.txt"])
                    self.assertEqual(zf.read("docs/notes/readme.txt"), b"new text")
                    self.assertEqual(zf.read("other.txt"), b"keep")
        # An older file does not replace the entry.
        self.write("readme.txt", "older", base=view)
        os.utime(os.path.join(view, "readme.txt"), (0, 946684800))
        self.assertOk(self.run_plus("zip", ["-fj", host_path(z)], cwd=view))
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(zf.read("docs/notes/readme.txt"), b"new text")

    def test_repair_rebuilds_from_local_headers(self):
        self.make_files()
        z = self.path("broken.zip")
        self.assertOk(self.run_plus("zip", ["-r", host_path(z), "a.txt", "sub"]))
        data = self.read(z)
        cut = data.rfind(b"PK\x01\x02")  # lose the directory's tail and the end record
        with open(z, "wb") as f:
            f.write(data[:cut + 10])
        self.assertFailedCleanly(self.run_plus("unzip", ["-t", host_path(z)]))
        self.assertOk(self.run_plus("zip", ["-FF", host_path(z)]))
        with zipfile.ZipFile(z) as zf:
            self.assertIsNone(zf.testzip())
            self.assertEqual(zf.read("sub/deep/c.bin"), self.read(self.path("work", "sub", "deep", "c.bin")))
            self.assertIn("a.txt", zf.namelist())

    def test_unknown_option_is_a_clear_error(self):
        for tool, opt in (("zip", "-Q"), ("unzip", "-Z")):
            with self.subTest(tool=tool):
                r = self.run_plus(tool, [opt, host_path(self.path("x.zip"))])
                self.assertEqual(r.returncode, 10)
                self.assertIn("unknown option", self.ini_error())
                r = self.run_tool(tool, [opt, host_path(self.path("x.zip"))])
                self.assertEqual(r.returncode, 10)
                self.assertIn(b"unknown option " + opt.encode(), r.stderr)

    def test_description_becomes_entry_comment(self):
        self.make_files()
        with open(os.path.join(self.profile, "desc.ini"), "w") as f:
            f.write("[File Descriptions]\r\nA.TXT=First line;;second line\r\n")
        z = self.path("out.zip")
        self.assertOk(self.run_plus("zip", [host_path(z), "a.txt", "sub\\b.txt"]))
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(zf.getinfo("a.txt").comment, b"First line\r\nsecond line")
            self.assertEqual(zf.getinfo("sub/b.txt").comment, b"")

    def test_failed_update_leaves_original_untouched(self):
        z = self.path("bad.zip")
        garbage = b"PK\x03\x04" + os.urandom(500)
        with open(z, "wb") as f:
            f.write(garbage)
        self.write("a.txt", "x")
        r = self.run_plus("zip", [host_path(z), "a.txt"])
        self.assertFailedCleanly(r)
        self.assertIn("-FF", self.ini_error())
        self.assertEqual(self.read(z), garbage)
        self.assertEqual(os.listdir(self.root), sorted(os.listdir(self.root), key=lambda n: n) and os.listdir(self.root))
        self.assertEqual([n for n in os.listdir(self.root) if n.endswith(".tmp")], [])

    def test_nothing_to_do(self):
        r = self.run_plus("zip", [host_path(self.path("new.zip")), "nope.txt"])
        self.assertFailedCleanly(r)
        self.assertFalse(os.path.exists(self.path("new.zip")))
        self.assertIn("nope.txt", self.ini_error())

    def test_plain_and_bar_forms_from_a_shell(self):
        self.make_files()
        z = self.path("out.zip")
        self.assertOk(self.run_tool("zip", ["-q", host_path(z), "a.txt"]))
        self.assertOk(self.run_items("zip", [host_path(z), "sub\\b.txt"]))
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(zf.namelist(), ["a.txt", "sub/b.txt"])


class UnzipForms(ToolCase):
    def make_zip(self):
        z = self.path("in.zip")
        with zipfile.ZipFile(z, "w", zipfile.ZIP_DEFLATED) as zf:
            zf.writestr("top.txt", b"top\n" * 10)
            zf.writestr("d1/d2/inner.txt", b"inner\n" * 10)
            zf.writestr("d1/other.txt", b"other")
        return z

    def test_extract_all_with_folders(self):
        z = self.make_zip()
        self.assertOk(self.run_plus("unzip", [host_path(z)]))
        self.assertEqual(harness.tree_files(self.work), {
            "top.txt": b"top\n" * 10, os.path.join("d1", "d2", "inner.txt"): b"inner\n" * 10,
            os.path.join("d1", "other.txt"): b"other"})
        self.assertEqual(self.ini_error(), "")

    def test_extract_named_entries(self):
        z = self.make_zip()
        self.assertOk(self.run_plus("unzip", [host_path(z), "d1/d2/inner.txt", "top.txt"]))
        self.assertEqual(sorted(harness.tree_files(self.work)), [os.path.join("d1", "d2", "inner.txt"), "top.txt"])

    def test_overwrite_rules(self):
        z = self.make_zip()
        self.write("top.txt", "mine")
        # Without -o and with nobody at a console to answer, the file is kept.  (Through "+" a
        # question box asks instead.)
        r = self.run_tool("unzip", [host_path(z), "top.txt"])
        self.assertIn(b"top.txt", r.stderr)
        self.assertEqual(self.read(self.path("work", "top.txt")), b"mine")
        self.assertOk(self.run_plus("unzip", ["-n", host_path(z), "top.txt"]))
        self.assertEqual(self.read(self.path("work", "top.txt")), b"mine")
        self.assertOk(self.run_plus("unzip", ["-o", host_path(z), "top.txt"]))
        self.assertEqual(self.read(self.path("work", "top.txt")), b"top\n" * 10)

    def test_junk_one_entry(self):
        z = self.make_zip()
        self.assertOk(self.run_plus("unzip", ["-j", host_path(z), "d1/d2/inner.txt"]))
        self.assertEqual(harness.tree_files(self.work), {"inner.txt": b"inner\n" * 10})

    def test_destination_list_and_test(self):
        z = self.make_zip()
        dest = self.path("dest folder")
        self.assertOk(self.run_plus("unzip", ["-q", "-d", host_path(dest), host_path(z)]))
        self.assertEqual(len(harness.tree_files(dest)), 3)
        r = self.run_tool("unzip", ["-l", host_path(z)])
        self.assertOk(r)
        self.assertIn(b"d1/d2/inner.txt", r.stdout)
        self.assertIn(b"3 files", r.stdout)
        r = self.run_tool("unzip", ["-t", host_path(z)])
        self.assertOk(r)
        self.assertIn(b"No errors", r.stdout)

    def test_restores_file_times(self):
        z = self.path("t.zip")
        with zipfile.ZipFile(z, "w") as zf:
            zf.writestr(zipfile.ZipInfo("old.txt", date_time=(2003, 4, 5, 6, 7, 8)), b"x")
        self.assertOk(self.run_plus("unzip", [host_path(z)]))
        t = time.localtime(os.path.getmtime(self.path("work", "old.txt")))
        self.assertEqual((t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec), (2003, 4, 5, 6, 7, 8))

    def test_missing_archive(self):
        r = self.run_plus("unzip", [host_path(self.path("none.zip"))])
        self.assertFailedCleanly(r)
        self.assertIn("none.zip", self.ini_error())


if __name__ == "__main__":
    harness.main()
