#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Memory of many idle nodes: N doors, each with its caller on a pseudo-terminal.

Starts `driftdoor DRIFT10.CFG /FD` N times (an SFDOORS.DAT node each, the ANSI request
answered), waits until every door asks its question, then sums Private_Dirty, Pss and Rss
from /proc/PID/smaps_rollup over all of them. Then hangs every caller up at once and
counts the nodes whose drop file was written back (the file replaced: a new inode).

With --smaps, also lists the first node's mappings that hold private dirty memory.

Usage: bench/node_memory_bench.py [--smaps] [path/to/driftdoor] [N]   (N defaults to 100)
"""
import os, pty, select, shutil, sys, tempfile, time


def node_folder(parent, number):
    d = os.path.join(parent, f"node{number}")
    os.mkdir(d)
    with open(os.path.join(d, "DRIFT.DAT"), "wb") as f:
        f.write(b"Jane Doe\r\nA first thought\r\nand its second line\r\n")
    lines = ["1", "Jane Caller", "secret", "Jane", "2400", "1", "60", "0", "", "TRUE",
             "20", "0", "0", "60", "37800", "0", "", "", "", "", "FALSE", "", "", "1",
             "0", "0", "0", "0", "0", "0", "555-1212", "Harbor City"]
    with open(os.path.join(d, "SFDOORS.DAT"), "w") as f:
        f.write("\r\n".join(lines) + "\r\n")
    with open(os.path.join(d, "DRIFT10.CFG"), "w") as f:
        f.write(f"{d}/SFDOORS.DAT\r\nHarbor BBS\r\nSam\r\nSysop\r\n")
    return d


def spawn(door, cwd, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execve(door, [door, "DRIFT10.CFG", "/FD"], env)
    return pid, fd


def rollup(pid):
    figures = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                figures[parts[0].rstrip(":")] = int(parts[1])
    return figures


def dirty_mappings(pid):
    rows, mapping = [], None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            first = line.split()[0]
            if "-" in first and not first.endswith(":"):
                mapping = " ".join(line.split()[5:]) or "[anonymous " + first + "]"
            elif first == "Private_Dirty:" and int(line.split()[1]):
                rows.append((int(line.split()[1]), mapping))
    for kb, mapping in sorted(rows, reverse=True):
        print(f"  {kb:5d} kB  {mapping}")


def main():
    args = sys.argv[1:]
    show_mappings = "--smaps" in args
    if show_mappings:
        args.remove("--smaps")
    door = os.path.abspath(args[0] if args else "build/driftdoor")
    count = int(args[1]) if len(args) > 1 else 100
    env = {k: v for k, v in os.environ.items() if k != "LINTEL_CONSOLE"}
    parent = tempfile.mkdtemp(prefix="driftmem")
    nodes = []  # (pid, fd, folder, drop-file inode)
    live = set()  # pids not yet reaped: only these may be killed on the way out
    pending = {}  # fd -> (node index, bytes seen, answered)
    try:
        deadline = time.monotonic() + 60 + count * 0.5
        started = 0
        while started < count or pending:
            # Keep a bounded number starting at once, so a loaded machine is not swamped.
            while started < count and len(pending) < 32:
                d = node_folder(parent, started + 1)
                inode = os.stat(os.path.join(d, "SFDOORS.DAT")).st_ino
                pid, fd = spawn(door, d, env)
                nodes.append((pid, fd, d, inode))
                live.add(pid)
                pending[fd] = [len(nodes) - 1, b"", False]
                started += 1
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"{len(pending)} doors never reached the question")
            ready, _, _ = select.select(list(pending), [], [], min(left, 5))
            for fd in ready:
                state = pending[fd]
                try:
                    state[1] = (state[1] + os.read(fd, 65536))[-4096:]
                except OSError:
                    raise RuntimeError(f"node {state[0] + 1} ended before its question")
                if not state[2] and b"\x1b[6n" in state[1]:
                    os.write(fd, b"\x1b[1;1R")
                    state[2] = True
                if b"[Y/N]" in state[1]:
                    del pending[fd]
        time.sleep(1.0)  # let every door settle into its wait
        total = {"Private_Dirty": 0, "Pss": 0, "Rss": 0}
        for pid, _, _, _ in nodes:
            figures = rollup(pid)
            for key in total:
                total[key] += figures.get(key, 0)
        n = len(nodes)
        print(f"{n} idle nodes at the question: private dirty {total['Private_Dirty'] / n:.0f} kB per node, "
              f"sum of PSS {total['Pss'] / 1024:.1f} MB ({total['Pss'] / n:.0f} kB per node), "
              f"RSS {total['Rss'] / n:.0f} kB per node")
        if show_mappings:
            print("private dirty memory of the first node, by mapping:")
            dirty_mappings(nodes[0][0])
        for _, fd, _, _ in nodes:
            os.close(fd)  # every caller hangs up at once
        written = 0
        for pid, _, d, inode in nodes:
            os.waitpid(pid, 0)
            live.discard(pid)
            if os.stat(os.path.join(d, "SFDOORS.DAT")).st_ino != inode:
                written += 1
        print(f"hung up: {written} of {n} drop files written back")
    finally:
        for pid in live:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
        shutil.rmtree(parent, ignore_errors=True)


if __name__ == "__main__":
    main()
