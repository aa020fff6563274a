#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Figures of the watch socket with the built door and viewer.

A door under /FD with a caller on a pseudo-terminal (a DOOR.SYS node), no sysop terminal:
- attach: connect to the watch socket until the whole screen has arrived (a raw client),
  and `driftwatch N` on a pseudo-terminal until the question shows;
- CPU: the door's CPU per screen change while the caller types, with one reading viewer
  against none;
- echo: the caller's keystroke-to-echo latency over 10,000 characters, with no viewer and
  with a viewer that never reads, and the door's peak memory in each case.

Usage: bench/watch_bench.py [build/driftdoor] [build/driftwatch] [--chars N]
"""
import fcntl, os, pty, select, socket, statistics, struct, sys, tempfile, termios, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from door_session_bench import cpu_seconds, drain, read_until  # noqa: E402

DOOR_SYS = ["COM1:", "19200", "8", "3", "38400", "Y", "N", "Y", "Y", "Joe Caller",
            "Springfield, il", "217-555-1212", "217-555-1313", "secret", "110", "42",
            "01/31/93", "3600", "60", "GR", "23", "Y", "1,2,3", "  2", "12/31/99", "57", "Z",
            "5", "17", "120", "2048", "05/12/70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "Sam Sysop",
            "joe", "02:00", "Y", "Y", "Y", "7", "0", "01/30/93", "10:15", "21:40", "999", "2",
            "300", "1200", "regular caller", "11", "4"]


def node_folder():
    d = tempfile.mkdtemp(prefix="driftwatchbench")
    with open(os.path.join(d, "DRIFT.DAT"), "wb") as f:
        f.write(b"Jane Doe\r\nA first thought\r\nand its second line\r\n")
    with open(os.path.join(d, "DOOR.SYS"), "w") as f:
        f.write("\r\n".join(DOOR_SYS) + "\r\n")
    with open(os.path.join(d, "DRIFT10.CFG"), "w") as f:
        f.write(f"{d}/DOOR.SYS\r\nHarbor BBS\r\nSam\r\nSysop\r\n")
    return d


class Door:
    """The door with its caller on a pty master, in a chat a viewer started (the chat takes
    any number of lines without a time limit)."""

    def __init__(self, door):
        self.dir = node_folder()
        self.watch_dir = os.path.join(self.dir, "watch")
        env = {k: v for k, v in os.environ.items() if k != "LINTEL_CONSOLE"}
        env["LINTEL_WATCH_DIR"] = self.watch_dir
        self.env = env
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(self.dir)
            os.execve(door, [door, "DRIFT10.CFG", "/FD"], env)
        read_until(self.fd, b"\x1b[6n")
        os.write(self.fd, b"\x1b[1;1R")
        read_until(self.fd, b"[Y/N]")
        drain(self.fd, 0.3)
        self.socket = os.path.join(self.watch_dir, "node3.sock")

    def start_chat(self, viewer_socket):
        """F10 from a viewer; returns once the caller sees the chat."""
        viewer_socket.sendall(b"H\x00\x00\x00\x01\x7f" + b"K\x00\x00\x00\x05\x1b[21~")
        read_until(self.fd, b"CHAT active")
        drain(self.fd, 0.3)

    def type(self, count):
        """Types count characters, each after the echo of the last, Enter after every 50
        (its echo is the line end); the latencies."""
        latencies = []
        letters = b"abcdefghij"
        for i in range(count):
            ch, echo = (b"\r", b"\n") if i % 51 == 50 else (letters[i % 10:i % 10 + 1],) * 2
            t = time.monotonic()
            os.write(self.fd, ch)
            read_until(self.fd, echo)
            latencies.append(time.monotonic() - t)
        return latencies

    def finish(self):
        try:
            os.kill(self.pid, 15)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def messages(sock, buffer):
    """Reads what has come; yields (type, payload)."""
    data = sock.recv(1 << 16)
    if not data:
        raise EOFError
    buffer += data
    out = []
    while len(buffer) >= 5:
        size = struct.unpack(">I", bytes(buffer[1:5]))[0]
        if len(buffer) < 5 + size:
            break
        out.append((chr(buffer[0]), bytes(buffer[5:5 + size])))
        del buffer[:5 + size]
    return out


def attach_time(path):
    """Connect until the first frame holding all 25 rows has arrived."""
    start = time.monotonic()
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    buffer = bytearray()
    while True:
        for kind, payload in messages(s, buffer):
            if kind == "F" and len(payload) == 3 + 25 * 161:
                s.close()
                return time.monotonic() - start


class ReadingViewer(threading.Thread):
    def __init__(self, path):
        super().__init__(daemon=True)
        self.s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.s.connect(path)
        self.frames = 0
        self.stop = False

    def run(self):
        buffer = bytearray()
        try:
            while not self.stop:
                for kind, _ in messages(self.s, buffer):
                    if kind == "F":
                        self.frames += 1
        except (EOFError, OSError):
            pass


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def p99(values):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * 0.99))]


def main():
    args = sys.argv[1:]
    chars = 10000
    if "--chars" in args:
        i = args.index("--chars")
        chars = int(args[i + 1])
        del args[i:i + 2]
    door = os.path.abspath(args[0] if args else "build/driftdoor")
    viewer = os.path.abspath(args[1]) if len(args) > 1 else os.path.join(os.path.dirname(door), "driftwatch")

    d = Door(door)
    raw = [attach_time(d.socket) for _ in range(20)]
    spawned = []
    for _ in range(5):
        start = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execve(viewer, [viewer, "3"], d.env)
        read_until(fd, "Do You Want".encode())
        spawned.append(time.monotonic() - start)
        os.write(fd, b"\x1d")
        read_until(fd, b"detached")
        os.waitpid(pid, 0)
        os.close(fd)
    print(f"attach: whole screen on the socket median {statistics.median(raw)*1000:.2f} ms "
          f"(max {max(raw)*1000:.2f}); driftwatch started to the screen shown median "
          f"{statistics.median(spawned)*1000:.1f} ms")

    d.finish()

    # CPU per screen change: the caller types n characters in a chat, with no viewer
    # (the one that started the chat has gone) and with one reading everything.
    n = 2000
    figures = {}
    for label in ("alone", "watched"):
        d = Door(door)
        v = ReadingViewer(d.socket)
        d.start_chat(v.s)
        if label == "alone":
            v.s.close()
        else:
            v.start()
        time.sleep(0.3)
        frames_before = v.frames
        before = cpu_seconds(d.pid)
        d.type(n)
        time.sleep(0.2)
        figures[label] = (cpu_seconds(d.pid) - before, v.frames - frames_before)
        v.stop = True
        d.finish()
    (alone, _), (watched, frames) = figures["alone"], figures["watched"]
    print(f"cpu: {n} keystrokes in a chat, alone {alone*1000:.1f} ms, with one viewer {watched*1000:.1f} ms; "
          f"{frames} screen changes sent: {max(0.0, watched - alone) / max(frames, 1) * 1e6:.1f} us "
          f"added per screen change")

    # Echo latency over `chars` characters in a chat, without a viewer and with one that
    # never reads (it started the chat, then stopped reading).
    for label in ("no viewer", "stalled viewer"):
        d = Door(door)
        v = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        v.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        v.connect(d.socket)
        d.start_chat(v)
        if label == "no viewer":
            v.close()
        before = cpu_seconds(d.pid)
        latencies = d.type(chars)
        used = cpu_seconds(d.pid) - before
        peak = peak_memory_kib(d.pid)
        d.finish()
        if label == "stalled viewer":
            v.close()
        print(f"echo, {label}: {len(latencies)} characters, median "
              f"{statistics.median(latencies)*1e6:.0f} us, p99 {p99(latencies)*1e6:.0f} us, "
              f"max {max(latencies)*1e6:.0f} us; door CPU {used*1000:.0f} ms, peak memory {peak} KiB")


if __name__ == "__main__":
    main()
