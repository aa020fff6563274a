#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The door's waiting and echo figures beside a bare echo loop, in one run.

Both run with the caller on a pseudo-terminal: the door as `driftdoor DRIFT10.CFG /FD`
(an SFDOORS.DAT node, as door_session_bench.py makes it), the loop as build/bench/bare_echo.

idle:   at the question: wake-ups per minute (voluntary context switches) and CPU
        per 30 s (schedstat's time on the CPU), then system calls per second (strace -c).
echo:   keystroke-to-echo median and p99, a key to the loop and a key to the door in
        turn; then system calls per echoed key (strace -c over keys typed one at a time,
        each after the last echo came).
paste:  64 KiB written at once; the time until the last byte of the answer came (output
        quiet for half a second), and the system calls of a second paste.

Usage: bench/wait_bench.py [build-dir] [--idle SECONDS] [--no-strace]
"""
import os, select, shutil, signal, statistics, subprocess, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from door_session_bench import caller_node, drain, finish, read_until, spawn  # noqa: E402

IDLE = 30.0
STRACE_IDLE = 10.0
KEYS = 400
PASTE = (b"the quick brown fox jumps over the lazy dog " * 1500)[:65536]


def schedstat(pid):
    """Nanoseconds on the CPU, and the times the process went to sleep (each a wake-up)."""
    with open(f"/proc/{pid}/schedstat") as f:
        cpu_ns = int(f.read().split()[0])
    with open(f"/proc/{pid}/status") as f:
        sleeps = next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches"))
    return cpu_ns, sleeps


class Strace:
    """strace -c -f attached to pid until stop(); the total number of system calls."""

    def __init__(self, pid):
        self.out = f"/tmp/wait_bench_strace.{os.getpid()}"
        self.proc = subprocess.Popen(["strace", "-c", "-f", "-o", self.out, "-p", str(pid)],
                                     stderr=subprocess.PIPE)
        end = time.monotonic() + 10
        line = b""
        while b"attached" not in line and time.monotonic() < end:
            line = self.proc.stderr.readline()
            if not line:
                break
        time.sleep(0.2)  # strace is in the door's poll now

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait()
        calls = 0
        with open(self.out) as f:
            for line in f:
                fields = line.split()
                if fields and fields[-1] == "total":
                    calls = int(fields[3])
        os.unlink(self.out)
        return calls


def type_keys(fd, count, settle=0.01):
    latencies = []
    for i in range(count):
        ch = b"abcdefghij"[i % 10]
        t = time.monotonic()
        os.write(fd, bytes([ch]))
        read_until(fd, bytes([ch]))
        latencies.append(time.monotonic() - t)
        drain(fd, settle)
    return latencies


def paste(fd, data, quiet=0.5):
    """Writes data while reading what comes back; seconds from the first byte written
    to the last byte read, once nothing has come for quiet seconds."""
    os.set_blocking(fd, False)
    start = time.monotonic()
    last = start
    sent = 0
    while True:
        want_write = [fd] if sent < len(data) else []
        r, w, _ = select.select([fd], want_write, [], quiet)
        if not r and not w:
            if sent >= len(data):
                break
            continue
        if r:
            try:
                if os.read(fd, 65536):
                    last = time.monotonic()
            except (BlockingIOError, OSError):
                pass
        if w:
            try:
                sent += os.write(fd, data[sent:sent + 4096])
            except BlockingIOError:
                pass
    os.set_blocking(fd, True)
    return last - start


def summary(latencies):
    latencies = sorted(latencies)
    p99 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))]
    return statistics.median(latencies), p99


def door_at_line2(door):
    """The door with a caller at the second line of a thought; its idle figures on the way."""
    d, env = caller_node()
    # A watch directory of its own: viewers listing other doors on this machine do not wake it.
    env["LINTEL_WATCH_DIR"] = os.path.join(d, "watch")
    os.mkdir(env["LINTEL_WATCH_DIR"], 0o700)
    pid, fd = spawn([door, "DRIFT10.CFG", "/FD"], d, env)
    read_until(fd, b"\x1b[6n")
    os.write(fd, b"\x1b[1;1R")
    read_until(fd, b"[Y/N]")
    drain(fd, 0.5)
    cpu0, sleeps0 = schedstat(pid)
    drain(fd, IDLE)
    cpu1, sleeps1 = schedstat(pid)
    text = (f"door idle at the question: {(sleeps1 - sleeps0) * 60 / IDLE:.1f} wake-ups per minute, "
            f"{(cpu1 - cpu0) / 1e6 * 30 / IDLE:.3f} ms CPU per 30 s")
    if shutil.which("strace"):
        tracer = Strace(pid)
        drain(fd, STRACE_IDLE)
        text += f", {tracer.stop() / STRACE_IDLE:.2f} system calls per second"
    print(text, flush=True)
    os.write(fd, b"y")
    read_until(fd, b"Line 1")
    drain(fd, 0.3)
    type_keys(fd, 39)  # line 1 ends by itself at 40 characters
    os.write(fd, b"\r")
    read_until(fd, b"Line 2")
    drain(fd, 0.3)
    return pid, fd


def run(loop, door, traced):
    both = {"bare echo loop": spawn([loop], "/", dict(os.environ)), "door": door_at_line2(door)}
    figures = {name: {} for name in both}
    for pid, fd in both.values():
        type_keys(fd, 20)  # warm up
    # Key by key in turn, so that both meet the same load.
    latencies = {name: [] for name in both}
    cpu = {name: schedstat(pid)[0] for name, (pid, fd) in both.items()}
    for _ in range(KEYS):
        for name, (pid, fd) in both.items():
            latencies[name] += type_keys(fd, 1)
    for name, (pid, fd) in both.items():
        figures[name]["median"], figures[name]["p99"] = summary(latencies[name])
        per_key = (schedstat(pid)[0] - cpu[name]) / KEYS / 1000
        text = (f"{name}: keystroke to echo median {figures[name]['median']*1e6:.0f} us, "
                f"p99 {figures[name]['p99']*1e6:.0f} us, {per_key:.1f} us CPU per key")
        if traced:
            tracer = Strace(pid)
            type_keys(fd, 100)
            text += f", {tracer.stop() / 100:.2f} system calls per echoed key"
        figures[name]["paste"] = paste(fd, PASTE)
        text += f"; 64 KiB paste settles in {figures[name]['paste']*1000:.1f} ms"
        if traced:
            tracer = Strace(pid)
            paste(fd, PASTE)
            text += f", a second one costs {tracer.stop()} system calls"
        print(text, flush=True)
        finish(pid, fd)
    door, bare = figures["door"], figures["bare echo loop"]
    print(f"door against the bare loop: echo median +{(door['median'] - bare['median'])*1e6:.0f} us; "
          f"paste {door['paste'] / bare['paste']:.1f}x")


if __name__ == "__main__":
    args = sys.argv[1:]
    if "--idle" in args:
        i = args.index("--idle")
        IDLE = float(args[i + 1])
        del args[i:i + 2]
    use_strace = shutil.which("strace") is not None
    if "--no-strace" in args:
        args.remove("--no-strace")
        use_strace = False
    build = os.path.abspath(args[0] if args else "build")
    run(os.path.join(build, "bench", "bare_echo"), os.path.join(build, "driftdoor"), use_strace)
