"""The game's window as the X server sees it: finding it, input through
XTEST (xdotool), its geometry (xwininfo) and screenshots of its client area
(ImageMagick's import: under Wine with no window manager the X window of a
top-level window is exactly its client area)."""

import re
import subprocess
import time

from .env import HarnessError


def _run(args, timeout=30, check=True):
    result = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    if check and result.returncode != 0:
        raise HarnessError(f"{' '.join(args)} failed ({result.returncode}): "
                           f"{result.stderr.decode(errors='replace').strip()}")
    return result


def search(title):
    """X windows whose name is exactly title, as ints."""
    result = _run(["xdotool", "search", "--name", "^" + re.escape(title) + "$"], check=False)
    return [int(w) for w in result.stdout.split()]


def search_class(name):
    """X windows whose class name is name (Wine uses the executable's file
    name in lower case)."""
    result = _run(["xdotool", "search", "--classname", "^" + re.escape(name) + "$"], check=False)
    return [int(w) for w in result.stdout.split()]


def wait_for_window(title, timeout, still_running=lambda: True):
    """The mapped window named title, once it appears."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for wid in search(title):
            window = Window(wid)
            if window.viewable():
                return window
        if not still_running():
            raise HarnessError(f"the program ended before a window \"{title}\" appeared")
        time.sleep(0.2)
    raise HarnessError(f"no window \"{title}\" within {timeout} s")


class Geometry:
    def __init__(self, x, y, width, height, map_state):
        self.x, self.y, self.width, self.height, self.map_state = x, y, width, height, map_state

    def rect(self):
        return (self.x, self.y, self.width, self.height)

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y} {self.map_state}"


class Window:
    def __init__(self, wid):
        self.id = wid

    def geometry(self):
        out = _run(["xwininfo", "-id", str(self.id)]).stdout.decode(errors="replace")

        def field(name):
            m = re.search(r"^\s*" + re.escape(name) + r":\s*(\S+)", out, re.M)
            if m is None:
                raise HarnessError(f"xwininfo gave no {name} for window {self.id}")
            return m.group(1)

        return Geometry(int(field("Absolute upper-left X")), int(field("Absolute upper-left Y")),
                        int(field("Width")), int(field("Height")), field("Map State"))

    def viewable(self):
        try:
            return self.geometry().map_state == "IsViewable"
        except HarnessError:
            return False

    def exists(self):
        return _run(["xwininfo", "-id", str(self.id)], check=False).returncode == 0

    # Input goes through XTEST, like a real keyboard and mouse: the focus
    # (keys) or the pointer (buttons) decides which window gets it.
    def focus(self):
        _run(["xdotool", "windowfocus", str(self.id)])

    def key(self, *keys):
        self.focus()
        _run(["xdotool", "key", *keys])

    def key_down(self, key):
        self.focus()
        _run(["xdotool", "keydown", key])

    def key_up(self, key):
        _run(["xdotool", "keyup", key])

    def move_mouse(self, x, y):
        """Moves the pointer to client point (x, y)."""
        _run(["xdotool", "mousemove", "--window", str(self.id), str(x), str(y)])

    def button_down(self, button):
        _run(["xdotool", "mousedown", str(button)])

    def button_up(self, button):
        _run(["xdotool", "mouseup", str(button)])

    def click(self, button, repeat=1):
        _run(["xdotool", "click", "--repeat", str(repeat), "--delay", "1", str(button)])

    def screenshot(self, path):
        """The client area as an Image; also kept in path (PPM) for a look
        after a failure."""
        _run(["import", "-window", str(self.id), "-depth", "8", str(path)], timeout=60)
        return Image.read_ppm(path)


def pointer():
    """The pointer's screen position."""
    out = _run(["xdotool", "getmouselocation", "--shell"]).stdout.decode()
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def read_ppm(path):
        data = open(path, "rb").read()
        # P6, width, height, maximum value, one blank, then the pixels.
        m = re.match(rb"P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", data)
        if m is None or int(m.group(3)) != 255:
            raise HarnessError(f"{path} is not an 8-bit PPM")
        width, height = int(m.group(1)), int(m.group(2))
        pixels = data[m.end():m.end() + width * height * 3]
        if len(pixels) != width * height * 3:
            raise HarnessError(f"{path} is cut short")
        return Image(width, height, pixels)

    def pixel(self, x, y):
        """0xRRGGBB at (x, y)."""
        i = (y * self.width + x) * 3
        r, g, b = self.rgb[i:i + 3]
        return (r << 16) | (g << 8) | b

    def colours_in(self, x, y, width, height):
        """The set of colours inside the rectangle."""
        return {self.pixel(px, py) for py in range(y, y + height) for px in range(x, x + width)}


class Cover:
    """An X window of another program mapped over a part of the screen, as
    a window a player drags over the game; close() takes it away again."""

    def __init__(self, x, y, width, height):
        self.title = f"orv-e2e-cover-{time.monotonic_ns()}"
        # Bare Xvfb has no window manager: the geometry is taken as given.
        self.proc = subprocess.Popen(
            ["xmessage", "-name", self.title, "-title", self.title, "-bg", "#FFFF00",
             "-geometry", f"{width}x{height}+{x}+{y}", "cover"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if any(Window(w).viewable() for w in search(self.title)):
                return
            time.sleep(0.1)
        self.close()
        raise HarnessError("the cover window did not appear")

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
