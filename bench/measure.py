"""Shared pieces of the measuring tools in bench/: a private X server, sampling a process's
CPU time and resident memory from /proc, and small statistics. Python's standard library only."""

import os
import statistics
import subprocess
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class Xvfb:
    """A private X server (Xvfb) on a free display, for the life of a `with` block."""

    def __init__(self, width=1280, height=720, depth=24, options=()):
        self.size = (width, height, depth)
        self.options = list(options)  # more of Xvfb's flags (e.g. "-br": a black root window)
        self.proc = None
        self.display = None

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        w, h, d = self.size
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{w}x{h}x{d}", "-nolisten", "tcp", "-noreset"] + self.options,
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start (is the xvfb package installed?)")
                number += chunk
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        if self.proc:
            stop(self.proc)


def stop(proc, timeout=10):
    """Asks a process to end, and kills it if it has not within `timeout` seconds."""
    proc.terminate()
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def press_key(display, keysym):
    """Presses and releases a key on an X display (XTest, through ctypes): None when it cannot."""
    import ctypes
    try:
        x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    except OSError:
        return None
    x11.XOpenDisplay.restype = ctypes.c_void_p
    handle = x11.XOpenDisplay(display.encode())
    if not handle:
        return None
    d = ctypes.c_void_p(handle)
    code = x11.XKeysymToKeycode(d, ctypes.c_ulong(keysym))
    xtst.XTestFakeKeyEvent(d, code, 1, 0)
    xtst.XTestFakeKeyEvent(d, code, 0, 0)
    x11.XFlush(d)
    x11.XCloseDisplay(d)
    return True


XK_ESCAPE = 0xFF1B


def cpu_ms(pid):
    """CPU time (user + system, all threads) of a process so far, in ms; None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None
    # Fields after the command: state is field 3, utime 14 and stime 15 (1-based, whole line).
    return (int(fields[11]) + int(fields[12])) * 1000.0 / CLOCK_TICKS


def rss_kib(pid):
    """Resident memory of a process in KiB; None once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        return None
    return None


class Sampler(threading.Thread):
    """Samples CPU time and resident memory of some processes every `period` seconds:
    samples[name] is a list of (monotonic s, cpu ms, rss KiB)."""

    def __init__(self, pids, period=0.05):
        super().__init__(daemon=True)
        self.pids = dict(pids)
        self.period = period
        self.samples = {name: [] for name in self.pids}
        self._done = threading.Event()

    def run(self):
        while not self._done.is_set():
            now = time.monotonic()
            for name, pid in self.pids.items():
                c = cpu_ms(pid)
                if c is not None:
                    self.samples[name].append((now, c, rss_kib(pid)))
            self._done.wait(self.period)

    def stop(self):
        self._done.set()
        self.join()

    def cpu_percent(self, name, start, end):
        """Mean CPU use (% of one core) between two monotonic times, from the samples in it."""
        inside = [s for s in self.samples[name] if start <= s[0] <= end]
        if len(inside) < 2 or inside[-1][0] <= inside[0][0]:
            return None
        return 100.0 * (inside[-1][1] - inside[0][1]) / 1000.0 / (inside[-1][0] - inside[0][0])

    def rss_mib(self, name, start, end, pick=max):
        values = [s[2] for s in self.samples[name] if start <= s[0] <= end and s[2] is not None]
        return pick(values) / 1024.0 if values else None


def percentile(values, q):
    """The q-th percentile (0-100) of a list, by linear interpolation; None when empty."""
    if not values:
        return None
    v = sorted(values)
    k = (len(v) - 1) * q / 100.0
    lo = int(k)
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (k - lo)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, digits=1):
    return "-" if v is None else f"{v:.{digits}f}"
