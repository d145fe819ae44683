#!/usr/bin/env python3
"""Installs the build into a DESTDIR and checks the result as the desktop and Debian
would: every file where the freedesktop and Debian layouts put it, the desktop
entry, the metainfo and the manual pages through their validators, the bash
completion in a real bash, and the Debian package through lintian.

usage: test_install.py BUILD_FOLDER SOURCE_FOLDER [unittest options]
"""

import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

BUILD = SOURCE = None
APP_ID = "com.orvane.Chanfold"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def png_size(path):
    data = path.read_bytes()[:24]
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
    return struct.unpack(">II", data[16:24])


def help_options(*command):
    """The option names CLI11's own help lists for a command."""
    text = run([*command, "--help"], check=True).stdout
    return {name for line in text.splitlines() if line.startswith("  -") for name in line.split()[0].split(",")}


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.root = Path(cls.temp.name) / "root"
        result = run(["cmake", "--install", str(BUILD), "--prefix", "/usr"], env={**os.environ, "DESTDIR": str(cls.root)})
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        cls.usr = cls.root / "usr"
        cls.version = (SOURCE / "VERSION").read_text().strip()

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_every_file_is_where_the_layouts_put_it(self):
        expected = {
            "bin/Chanfold": "elf",
            "bin/chanfold-cli": "elf",
            f"share/applications/{APP_ID}.desktop": "text",
            f"share/metainfo/{APP_ID}.metainfo.xml": "text",
            f"share/icons/hicolor/48x48/apps/{APP_ID}.png": (48, 48),
            f"share/icons/hicolor/128x128/apps/{APP_ID}.png": (128, 128),
            f"share/icons/hicolor/256x256/apps/{APP_ID}.png": (256, 256),
            f"share/icons/hicolor/scalable/apps/{APP_ID}.svg": "svg",
            "share/man/man1/chanfold-cli.1.gz": "gzip",
            "share/man/man1/Chanfold.1.gz": "gzip",
            "share/bash-completion/completions/chanfold-cli": "text",
            "share/doc/chanfold/copyright": "text",
            "share/doc/chanfold/changelog.gz": "gzip",
        }
        installed = {str(p.relative_to(self.usr)) for p in self.usr.rglob("*") if p.is_file()}
        self.assertEqual(installed, set(expected), "installed files differ from the layout")

        for relative, kind in expected.items():
            path = self.usr / relative
            with self.subTest(path=relative):
                if kind == "elf":
                    self.assertEqual(path.read_bytes()[:4], b"\x7fELF")
                    self.assertTrue(os.access(path, os.X_OK))
                elif kind == "gzip":
                    gzip.decompress(path.read_bytes())
                elif kind == "svg":
                    self.assertIn("<svg", path.read_text())
                elif isinstance(kind, tuple):
                    self.assertEqual(png_size(path), kind)
                else:
                    self.assertTrue(path.read_text())

    def test_desktop_entry_validates_and_launches_the_installed_window(self):
        desktop = self.usr / f"share/applications/{APP_ID}.desktop"
        result = run(["desktop-file-validate", str(desktop)])
        print("desktop-file-validate:", result.returncode, result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "")

        entry = dict(line.split("=", 1) for line in desktop.read_text().splitlines() if "=" in line)
        program, *codes = entry["Exec"].split()
        self.assertTrue((self.usr / "bin" / program).is_file())
        self.assertEqual(codes, ["%F"])
        self.assertEqual(entry["Categories"], "AudioVideo;Audio;")
        self.assertNotIn("inode/directory", entry.get("MimeType", ""))
        self.assertEqual(entry["Icon"], APP_ID)
        for size in ("48x48", "128x128", "256x256"):
            self.assertTrue((self.usr / f"share/icons/hicolor/{size}/apps/{entry['Icon']}.png").is_file())

    def test_metainfo_validates_and_carries_this_release(self):
        metainfo = self.usr / f"share/metainfo/{APP_ID}.metainfo.xml"
        result = run(["appstreamcli", "validate", "--no-net", str(metainfo)])
        print("appstreamcli validate:", result.returncode, result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        text = metainfo.read_text()
        self.assertIn(f"<id>{APP_ID}</id>", text)
        self.assertIn(f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>', text)
        self.assertRegex(text, rf'<release version="{re.escape(self.version)}" date="\d{{4}}-\d{{2}}-\d{{2}}"/>')
        self.assertRegex(text, r"<screenshot type=\"default\">\s*<caption>[^<]+</caption>\s*<image>https://")

    def test_manual_pages_are_clean_and_list_every_option_the_parsers_take(self):
        pages = {
            "chanfold-cli": [[self.usr / "bin/chanfold-cli", "preflight"], [self.usr / "bin/chanfold-cli", "process"],
                             [self.usr / "bin/chanfold-cli"]],
            "Chanfold": [[self.usr / "bin/Chanfold"]],
        }
        for name, commands in pages.items():
            page = self.usr / f"share/man/man1/{name}.1.gz"
            with self.subTest(page=name):
                result = run(["man", "--warnings", "-E", "ascii", "-l", str(page)], env={**os.environ, "MANWIDTH": "100"})
                print(f"man --warnings {name}.1:", result.returncode, repr(result.stderr))
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, "")
                self.assertIn(f"Chanfold {self.version}", result.stdout)
                for command in commands:
                    for option in help_options(*command):
                        self.assertRegex(result.stdout, rf"(?m)^\s+(-\w, )?{re.escape(option)}\b")

    def test_bash_completion_offers_each_commands_options_and_values(self):
        completion = self.usr / "share/bash-completion/completions/chanfold-cli"
        cli = self.usr / "bin/chanfold-cli"
        folder = Path(self.temp.name) / "work"
        (folder / "Drums").mkdir(parents=True, exist_ok=True)
        (folder / "notes.txt").write_text("not a folder")

        def complete(*words):
            # The words go in as the script's arguments; bash-completion reads the
            # command line from COMP_WORDS and COMP_CWORD as it does at a prompt.
            script = "\n".join([
                "source /usr/share/bash-completion/bash_completion",
                f"source '{completion}'",
                'COMP_WORDS=(chanfold-cli "$@")',
                "COMP_CWORD=$#",
                'COMP_LINE="${COMP_WORDS[*]}"',
                "COMP_POINT=${#COMP_LINE}",
                "_chanfold_cli",
                "printf '%s\\n' \"${COMPREPLY[@]}\"",
            ])
            result = run(["bash", "-c", script, "bash", *words], cwd=folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            return set(result.stdout.split())

        self.assertEqual(complete("pro"), {"process"})
        self.assertEqual(complete("process", "--sa"), {"--same-folder", "--sample-rate"})
        self.assertEqual(complete("process", "--sample-rate", ""), {"0", "44100", "48000", "88200", "96000", "192000"})
        self.assertEqual(complete("preflight", "--bit-depth", "2"), {"24"})
        self.assertEqual(complete("preflight", "--chunk-seconds", ""), set())
        self.assertEqual(complete("preflight", ""), {"Drums"})  # folders only: not notes.txt
        for command in ("preflight", "process"):
            with self.subTest(command=command):
                self.assertEqual(complete(command, "-"), help_options(cli, command))


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        result = run(["cpack", "-G", "DEB", "--config", str(BUILD / "CPackConfig.cmake"), "-B", cls.temp.name])
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        cls.deb = next(Path(cls.temp.name).glob("chanfold_*.deb"))

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", str(self.deb), name], check=True).stdout.strip()

    def test_package_names_what_the_programs_need(self):
        version = (SOURCE / "VERSION").read_text().strip()
        self.assertEqual(self.field("Package"), "chanfold")
        self.assertEqual(self.field("Version"), version)
        depends = self.field("Depends")
        for library in ("libc6", "libstdc++6", "libsndfile1", "libx11-6", "libxext6", "libxcursor1",
                        "libxinerama1", "libxrender1", "libxrandr2"):
            self.assertRegex(depends, rf"(^|, ){re.escape(library)}\b")
        self.assertIn("zenity | kdialog", self.field("Recommends"))

        listing = run(["dpkg-deb", "-c", str(self.deb)], check=True).stdout
        for path in ("./usr/bin/Chanfold", "./usr/bin/chanfold-cli", f"./usr/share/applications/{APP_ID}.desktop",
                     "./usr/share/man/man1/chanfold-cli.1.gz", "./usr/share/bash-completion/completions/chanfold-cli"):
            self.assertIn(path, listing)

    def test_lintian_finds_no_errors(self):
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed")
        result = run(["lintian", "--info", "--tag-display-limit", "0", str(self.deb)])
        print("lintian:", result.returncode)
        print(result.stdout + result.stderr)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])


if __name__ == "__main__":
    BUILD, SOURCE = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
