#!/usr/bin/env python3
"""The log viewer beside less, as a sysop sees them: in tmux at 80 x 24, the time from the
Enter that opens a 200 MB log to its first line on the terminal, and from Ctrl-PgDn (less:
G) to the last line. Paired rounds (kademgr, then less, on the same cached file), the
median of five printed at the end.

Usage: bench/logviewer_vs_less.py BUILD_BIN LOG [ROUNDS]
  BUILD_BIN  the folder with kademgr and KADEMGR.TVR (build/bin)
  LOG        the log, for instance the one bench_logviewer generates
             ($TMPDIR/kade_bench_bbs.log)

The times are taken from a tmux control-mode client: keys go in as commands on its pipe
and the panes' output comes back on it, so no tmux client start is counted.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOCKET = "kade-logbench-%d" % os.getpid()


class Tmux:
    def __init__(self):
        subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "24",
                        "-s", "bench"], check=True)
        self.p = subprocess.Popen(["tmux", "-L", SOCKET, "-C", "attach", "-t", "bench"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, bufsize=0)
        os.set_blocking(self.p.stdout.fileno(), False)
        self.pending = b""
        self.output = {}
        self.lines = []
        # The answer to the attach itself comes first.
        end = time.monotonic() + 5
        while time.monotonic() < end and not any(l.startswith(b"%end") for l in self.lines):
            self._read(0.05)
        self.lines = []
        self.command("refresh-client -C 80x24")

    def close(self):
        try:
            self.command("kill-server")
        except Exception:
            pass
        self.p.kill()

    def _read(self, timeout):
        import select
        r, _, _ = select.select([self.p.stdout], [], [], timeout)
        if not r:
            return
        data = self.p.stdout.read(65536) or b""
        self.pending += data
        while b"\n" in self.pending:
            line, self.pending = self.pending.split(b"\n", 1)
            m = re.match(rb"%output (%\d+) (.*)", line)
            if m:
                self.output[m.group(1).decode()] = self.output.get(m.group(1).decode(), b"") + m.group(2)
            else:
                self.lines.append(line)

    def command(self, cmd):
        self.p.stdin.write(cmd.encode() + b"\n")
        end = time.monotonic() + 5
        got = []
        while time.monotonic() < end:
            self._read(0.05)
            for i, line in enumerate(self.lines):
                if line.startswith(b"%end") or line.startswith(b"%error"):
                    block = self.lines[:i]
                    self.lines = self.lines[i + 1:]
                    begins = [j for j, l in enumerate(block) if l.startswith(b"%begin")]
                    block = block[begins[-1] + 1:] if begins else block
                    return [l.decode(errors="replace") for l in block]
        raise RuntimeError("tmux did not answer " + cmd + repr(self.lines[-5:]) + repr(self.pending[-200:]))

    def send(self, pane, keys):
        self.command("send-keys -t %s %s" % (pane, keys))

    def wait_for(self, pane, text, timeout=10.0, since=0):
        """Seconds until the pane's screen shows `text` (looked at each time output came after
        position `since`), or None. The screen, not the output: a program that sends only
        the cells that changed need not send the text in one piece."""
        t0 = time.monotonic()
        seen = since
        while time.monotonic() - t0 < timeout:
            now = len(self.output.get(pane, b""))
            if now > seen:
                seen = now
                if any(text in line for line in self.command("capture-pane -p -t " + pane)):
                    return time.monotonic() - t0
            self._read(0.0005)
        return None

    def mark(self, pane):
        self._read(0)
        return len(self.output.get(pane, b""))


def round_trip(tmux, pane, keys, text):
    """Sends keys and returns the seconds until text shows."""
    time.sleep(0.3)  # what came before is out
    since = tmux.mark(pane)
    t0 = time.monotonic()
    tmux.send(pane, keys)
    waited = tmux.wait_for(pane, text, 10, since)
    if waited is None:
        raise RuntimeError("%r never showed:\n%s" % (text, "\n".join(tmux.command("capture-pane -p -t " + pane))))
    return time.monotonic() - t0


def first_and_last(log):
    with open(log, "rb") as f:
        first = f.readline().rstrip(b"\r\n")
        f.seek(-4096, 2)
        last = [l for l in f.read().split(b"\r\n") if l][-1]
    # The time stamp (the third word).
    def piece(line):
        return line.decode("cp437").split()[3]
    return piece(first), piece(last)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    bindir, log = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    first, last = first_and_last(log)
    with open(log, "rb") as f:  # into the page cache
        while f.read(1 << 24):
            pass
    root = tempfile.mkdtemp(prefix="kade-logbench-")
    c = os.path.join(root, "c")
    os.makedirs(os.path.join(c, "kade"))
    os.makedirs(os.path.join(c, "ra", "log"))
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "door", "KADE.CFG")
    shutil.copy(src, os.path.join(c, "kade", "KADE.CFG"))
    shutil.copy(os.path.join(bindir, "KADEMGR.TVR"), os.path.join(c, "kade", "KADEMGR.TVR"))
    os.symlink(log, os.path.join(c, "ra", "log", "BBS.LOG"))
    tmux = Tmux()
    results = {"kademgr first": [], "less first": [], "kademgr last": [], "less last": []}
    try:
        for r in range(rounds):
            pane = tmux.command("new-window -P -F '#{pane_id}' -c %s 'env KADE_DRIVES=C=%s %s/kademgr'"
                                % (os.path.join(c, "kade"), c, bindir))[0].strip()
            assert tmux.wait_for(pane, "ZuveRidozod") is not None
            tmux.send(pane, "Enter")
            time.sleep(0.3)
            tmux.send(pane, "M-c")
            assert tmux.wait_for(pane, "BBS log") is not None
            tmux.send(pane, "Down")
            results["kademgr first"].append(round_trip(tmux, pane, "Enter", first))
            results["kademgr last"].append(round_trip(tmux, pane, "C-PageDown", last))
            tmux.send(pane, "M-x")
            time.sleep(0.3)
            pane = tmux.command("new-window -P -F '#{pane_id}' 'sh'")[0].strip()
            time.sleep(0.3)
            tmux.send(pane, "-l 'less -f %s'" % log)  # -f: no question about the control bytes
            results["less first"].append(round_trip(tmux, pane, "Enter", first))
            results["less last"].append(round_trip(tmux, pane, "G", last))
            tmux.send(pane, "q")
            tmux.send(pane, "-l 'exit'")
            tmux.send(pane, "Enter")
            time.sleep(0.3)
            print("round %d: " % (r + 1) + "  ".join("%s %.4f s" % (k, v[-1]) for k, v in results.items()),
                  flush=True)
    finally:
        tmux.close()
        shutil.rmtree(root, ignore_errors=True)
    for k, v in results.items():
        print("%-14s median %.4f s  (%s)" % (k, statistics.median(v), ", ".join("%.4f" % x for x in v)))
    for what in ("first", "last"):
        ratios = [a / b for a, b in zip(results["kademgr " + what], results["less " + what])]
        print("kademgr / less, %s screen: median of the paired ratios %.2f" % (what, statistics.median(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
