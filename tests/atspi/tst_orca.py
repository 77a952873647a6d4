"""What Orca itself says of Tarvelo, word for word.

Runs the real screen reader against the real binary, presses keys as a user
would, and reads what Orca spoke from its debug log: one row a promise the
README makes. Orca's wording differs between versions (43 in Debian 12, 48 in
Debian 13, 51 in Debian testing): those differences are data below.
"""
import ctypes
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import tally  # noqa: E402
from tally import check  # noqa: E402

RUNNING = "Рекламата работи."
STOPPED = "Рекламата е спряна."
START = "Пуска рекламата."
STOP = "Спира рекламата и връща началната картина."
WINDOW = "Светеща реклама от три концентрични окръжности."
PICTURE = ("Три концентрични окръжности. Докато рекламата работи, те се изпълват с червена, "
           "зелена и синя дъга. ")
FIRST_LINE = "Разглеждаме модел на светеща реклама състояща се от три "
# What Orca says of the window, of the drawing area, of a button and of a line,
# by version, and what it says when a button starts or stops the animation: from
# 48 a button is a "button", the window's description goes unsaid, a line read
# whole ends with its break and the program's announcement of the new state is
# said before the button's new description; from 51 the window is no "frame",
# names end without a full stop and only the announcement is said.
WORDING = {
    43: {"window": ["Tarvelo frame.", WINDOW, "Описание read only text.", FIRST_LINE],
         "picture": ["Светеща реклама image.", PICTURE + STOPPED],
         "button": "push button.", "text": "Описание read only text.", "line end": "",
         "pressed": ["{purpose} {state}"]},
    48: {"window": ["Tarvelo frame", "Описание read only text.", FIRST_LINE + "\n"],
         "picture": ["Светеща реклама image " + PICTURE + STOPPED],
         "button": "button.", "text": "Описание read only text.", "line end": "\n",
         "pressed": ["{state}", "{purpose} {state}"]},
    51: {"window": ["Tarvelo", "Описание read only text", FIRST_LINE],
         "picture": ["Светеща реклама image " + PICTURE + STOPPED],
         "button": "button", "text": "Описание read only text", "line end": "\n",
         "pressed": ["{state}"]},
}
# Rows a version is known to fail, with the reason: said as XFAIL, and as a
# failure once they pass.
KNOWN = {
    51: {"say-all": "Orca 51 reads on only as its speech server reports progress; here it has none"},
}
# Ctrl+Right through the description's first three lines: every press says
# the word it moved over, the last word of a line included; then back.
WORDS = ("Разглеждаме модел на светеща реклама състояща се от три концентрични окръжности . "
         "Всяка отделна окръжност е оцветена в различен цвят и може да се разглежда като "
         "съставена").split()
LAST_WORDS = "за дадена окръжност."
APHORISM = "Неприятното"
LINE_BUFFERED = """
import builtins, runpy, sys
plain_open = builtins.open
def line_buffered(file, mode="r", *rest, **named):
    if file == sys.argv[-1] and mode == "w":
        return plain_open(file, mode, 1)
    return plain_open(file, mode, *rest, **named)
builtins.open = line_buffered
sys.argv = sys.argv[1:]
runpy.run_path(sys.argv[0], run_name="__main__")
"""
# Orca's echo of the keys pressed here, which no row is about.
ECHOES = {"tab", "space", "left control", "plus"}
SPOKEN = re.compile(r"SPEECH OUTPUT: '([^']*)'")


def rows(words):
    """The promises: a name, the keys pressed, and what Orca then says."""
    button, text = words["button"], words["text"]

    def pressed(purpose, state):
        return [line.format(purpose=purpose, state=state) for line in words["pressed"]]
    return [
        ("the window, focus in the description", [], words["window"]),
        ("Tab to the drawing area", ["Tab"], words["picture"]),
        ("Tab to Start", ["Tab"], [f"Стартирай {button}", f"{START} {STOPPED}"]),
        ("Space on Start", ["space"], pressed(START, RUNNING)),
        ("three seconds of ticks", [], []),
        ("Tab to Stop", ["Tab"], [f"Спри {button}", f"{STOP} {RUNNING}"]),
        ("Space on Stop", ["space"], pressed(STOP, STOPPED)),
        # Back in the description, its first line as when the window opened.
        ("Tab back to the description", ["Tab"], [text, words["window"][-1]]),
    ] + [(f"Ctrl+Right over {word!r}", ["ctrl+Right"], [word]) for word in WORDS] + [
        ("Ctrl+Left over 'съставена'", ["ctrl+Left"], ["съставена"]),
        ("Ctrl+Left back over a line's end", ["ctrl+Left"], ["като"]),
        ("Down to the next line", ["Down"],
         ["съставена от две октантни взаимно допълващи се дъги. " + words["line end"]]),
    ]


class Orca:
    """Orca on this session, its speech read from its debug log."""

    def __init__(self, folder):
        self.log = pathlib.Path(folder) / "orca.log"
        self.log.touch()
        self.read = 0
        # Orca writes its log through a buffer, a page at a time: run with the
        # log line-buffered, each line is there as it is said.
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-c", LINE_BUFFERED, shutil.which("orca"), "--user-prefs",
             folder, "--debug-file", str(self.log)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def came_up(self):
        """Whether Orca came up."""
        if self.hear(["Screen reader on."], 30) == ["Screen reader on."]:
            return True
        print(self.log.read_text(errors="replace")[-1000:])
        return False

    def stop(self):
        self.process.kill()  # it ignores SIGTERM
        self.process.wait(10)

    def said(self):
        """What Orca spoke since the last call, less its echo of the keys."""
        text = self.log.read_text(errors="replace")
        new, self.read = text[self.read:], len(text)
        # A line of speech goes on, indented, on the log's next lines.
        return [re.sub(r"\n +", "\n", line) for line in SPOKEN.findall(new)
                if line.strip() not in ECHOES]

    def hear(self, expected, seconds):
        """What Orca says until it has said what is expected, then a moment
        more, as a listener waits before the next key; or for `seconds`."""
        said = []
        end = time.monotonic() + seconds
        while time.monotonic() < end and (not expected or said != expected):
            time.sleep(0.05)
            said += self.said()
        if expected and said == expected:
            time.sleep(0.5)
            said += self.said()
        return said


class Keyboard:
    """Keys pressed by key code through XTest, each held a moment as fingers do:
    Orca reads them from its own events. xdotool reaches KP_Add through Alt
    where the keypad's keys have Ctrl+Alt levels (Debian testing's keymaps),
    and Orca then takes no say-all."""

    def __init__(self):
        self.x11, self.xtest = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(None)

    def press(self, key):
        names = ["Control_L", key.removeprefix("ctrl+")] if key.startswith("ctrl+") else [key]
        codes = [self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
                 for name in names]
        for down, order in ((True, codes), (False, reversed(codes))):
            for code in order:
                self.xtest.XTestFakeKeyEvent(self.display, code, down, 0)
                self.x11.XFlush(self.display)
                time.sleep(0.1)


def joined(lines):
    """What lines of speech say, as one line."""
    return " ".join(" ".join(lines).split())


def check_row(version, name, right, what):
    reason = KNOWN.get(version, {}).get(name)
    if reason and not right:
        print(f"XFAIL: {name}: {reason}")
        return
    check(right and not reason, f"{what}{' (known to fail: passes now)' if reason else ''}")


def main():
    version = int(re.search(r"\d+", subprocess.run(["orca", "--version"], capture_output=True,
                                                   text=True).stdout).group())
    words = WORDING.get(version, WORDING[max(WORDING)])
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as folder:
        orca = Orca(folder)
        if not check(orca.came_up(), "Orca starts"):
            orca.stop()
            return tally.close()
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen([os.environ["TARVELO_BINARY"]], env=environment)
        try:
            # No window manager here: the window is given the focus as one would.
            window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                     str(program.pid), "--name", "Tarvelo"], capture_output=True,
                                    text=True, timeout=20).stdout.split()
            subprocess.run(["xdotool", "windowfocus", "--sync", window[-1]], check=True)
            keyboard = Keyboard()
            for name, keys, expected in rows(words):
                for key in keys:
                    keyboard.press(key)
                said = orca.hear(expected, 5 if expected else 3)
                check_row(version, name, said == expected, f"{name}: said {said}, not {expected}")
            # Say-all from the top of the description reads it whole, and
            # never the hidden aphorism.
            keyboard.press("ctrl+Home")
            orca.hear([FIRST_LINE], 8)
            keyboard.press("KP_Add")
            # Until its last words (a sanitized build answers slowly), then a
            # moment more, in which the aphorism would come.
            heard, end = [], time.monotonic() + 20
            while not joined(heard).endswith(LAST_WORDS) and time.monotonic() < end:
                heard += orca.hear([], 0.5)
            said = joined(heard + orca.hear([], 1))
            check_row(version, "say-all", said.startswith(FIRST_LINE.strip()) and
                      "Тема на проекта: Tarvelo." in said and said.endswith(LAST_WORDS),
                      f"say-all reads the description: {said!r}")
            check(APHORISM not in said, "say-all never reads the hidden aphorism")
        finally:
            program.terminate()
            program.wait(10)
            orca.stop()
    print(f"Orca {version}, {time.monotonic() - started:.0f} s")
    return tally.close()


if __name__ == "__main__":
    sys.exit(main())
