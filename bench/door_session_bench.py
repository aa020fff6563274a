#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Figures of the built door on a pseudo-terminal.

local:  `driftdoor LOCAL` with the sysop's terminal on a pty: start-up to the thought
        screen, and CPU used while it waits 30 s at the question.
caller: `driftdoor DRIFT10.CFG /FD` with the caller on a pty (an SFDOORS.DAT node):
        start-up to the first byte at the caller, start-up to the thought screen with the
        ANSI request answered at once and not at all, CPU used while waiting 30 s at the
        question, and keystroke-to-echo latency while typing a line.

Usage: bench/door_session_bench.py [path/to/driftdoor] [--wait SECONDS]
"""
import os, pty, select, statistics, sys, tempfile, time

WAIT = 30.0


def cpu_seconds(pid):
    # schedstat counts nanoseconds on the CPU; stat's clock ticks are too coarse here.
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9
    except OSError:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def spawn(argv, cwd, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execve(argv[0], argv, env)
    return pid, fd


def read_until(fd, needle, deadline=20.0):
    buf = b""
    end = time.monotonic() + deadline
    while needle not in buf:
        left = end - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"no {needle!r} in {buf[-200:]!r}")
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                buf += os.read(fd, 65536)
            except OSError:
                break
    return buf


def drain(fd, seconds):
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                os.read(fd, 65536)
            except OSError:
                return


def finish(pid, fd):
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


def node_folder():
    d = tempfile.mkdtemp(prefix="driftbench")
    with open(os.path.join(d, "DRIFT.DAT"), "wb") as f:
        f.write(b"Jane Doe\r\nA first thought\r\nand its second line\r\n")
    return d


def local_figures(door):
    d = node_folder()
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    start = time.monotonic()
    pid, fd = spawn([door, "LOCAL"], d, env)
    read_until(fd, b"Thought From")
    to_screen = time.monotonic() - start
    drain(fd, 0.5)
    before = cpu_seconds(pid)
    drain(fd, WAIT)
    used = cpu_seconds(pid) - before
    finish(pid, fd)
    print(f"local: start-up to thought screen {to_screen*1000:.1f} ms; "
          f"CPU while waiting {WAIT:.0f} s at the question {used*1000:.1f} ms")


def caller_node():
    """A node folder with an SFDOORS.DAT that declares ANSI, and the door's environment."""
    d = node_folder()
    lines = ["1", "Jane Caller", "secret", "Jane", "2400", "1", "60", "0", "", "TRUE",
             "20", "0", "0", "60", "37800", "0", "", "", "", "", "FALSE", "", "", "1",
             "0", "0", "0", "0", "0", "0", "555-1212", "Harbor City"]
    with open(os.path.join(d, "SFDOORS.DAT"), "w") as f:
        f.write("\r\n".join(lines) + "\r\n")
    with open(os.path.join(d, "DRIFT10.CFG"), "w") as f:
        f.write(f"{d}/SFDOORS.DAT\r\nHarbor BBS\r\nSam\r\nSysop\r\n")
    return d, {k: v for k, v in os.environ.items() if k != "LINTEL_CONSOLE"}


def first_screen_figures(door, runs=3):
    """Start-up to the thought screen at the caller, the ANSI request answered at once or never."""
    for answer in (True, False):
        times = []
        for _ in range(runs):
            d, env = caller_node()
            start = time.monotonic()
            pid, fd = spawn([door, "DRIFT10.CFG", "/FD"], d, env)
            read_until(fd, b"\x1b[6n")
            if answer:
                os.write(fd, b"\x1b[1;1R")
            read_until(fd, b"Just A Thought From")
            times.append(time.monotonic() - start)
            finish(pid, fd)
        print(f"caller: start-up to the thought screen, "
              f"{'reply at once' if answer else 'no reply'}: median {statistics.median(times)*1000:.1f} ms "
              f"of {runs} runs")


def caller_figures(door):
    d, env = caller_node()
    start = time.monotonic()
    pid, fd = spawn([door, "DRIFT10.CFG", "/FD"], d, env)
    read_until(fd, b"\x1b[6n")
    first_byte = time.monotonic() - start
    os.write(fd, b"\x1b[1;1R")
    read_until(fd, b"[Y/N]")
    drain(fd, 0.5)
    before = cpu_seconds(pid)
    drain(fd, WAIT)
    used = cpu_seconds(pid) - before
    os.write(fd, b"y")
    read_until(fd, b"Line 1")
    drain(fd, 0.3)
    latencies = []
    # Line 1 ends by itself at 40 characters: type 39, then go on in line 2.
    typed = b"abcdefghijklmnopqrstuvwxyzabcdefghijklm"
    for ch in typed:
        t = time.monotonic()
        os.write(fd, bytes([ch]))
        read_until(fd, bytes([ch]))
        latencies.append(time.monotonic() - t)
        drain(fd, 0.02)
    os.write(fd, b"\r")
    read_until(fd, b"Line 2")
    drain(fd, 0.3)
    for i in range(200):
        ch = b"abcdefghij"[i % 10]
        t = time.monotonic()
        os.write(fd, bytes([ch]))
        read_until(fd, bytes([ch]))
        latencies.append(time.monotonic() - t)
        drain(fd, 0.01)
    finish(pid, fd)
    latencies.sort()
    p99 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))]
    print(f"caller: start-up to first byte {first_byte*1000:.1f} ms; CPU while waiting "
          f"{WAIT:.0f} s at the question {used*1000:.1f} ms; keystroke to echo median "
          f"{statistics.median(latencies)*1e6:.0f} us, p99 {p99*1e6:.0f} us")


if __name__ == "__main__":
    args = sys.argv[1:]
    if "--wait" in args:
        i = args.index("--wait")
        WAIT = float(args[i + 1])
        del args[i:i + 2]
    door = os.path.abspath(args[0] if args else "build/driftdoor")
    local_figures(door)
    first_screen_figures(door)
    caller_figures(door)
