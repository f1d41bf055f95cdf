#!/usr/bin/env python3
"""How far apart the bytes of one key sequence reach a program, by link.

A probe on a raw terminal logs the time of every read; keys are typed 150 ms
apart, so each cluster of reads is one key. Reported per link: keys, the most
reads one key took, and the largest spread (first to last byte of one key,
and largest gap between two reads of one key). Links: tmux on this machine;
ssh through a relay that delays every chunk by 80 ms plus up to 40 ms of
random jitter (order kept), an ordinary remote link; a serial line held to
9,600 and 2,400 baud. The lone Esc wait has to exceed the largest gap inside
one key. Needs tmux; the ssh link needs sshd and ssh-keygen (run as root).
Usage: bench/esc_gaps.py
"""
import asyncio, os, pty, random, select, shutil, socket, subprocess, sys, tempfile, termios, threading, time, tty

KEYS = ["F5", "M-F5", "S-F8", "C-DC", "Up", "M-x", "Escape", "F10", "M-F8", "Home"]
SEQUENCES = [b"\x1b[15~", b"\x1b[15;3~", b"\x1b[19;2~", b"\x1b[3;5~", b"\x1b[A", b"\x1bx",
             b"\x1b[<35;80;25M", b"\x1b[21~", b"\x1b[19;3~", b"\x1b[1~"]

PROBE = r'''
import os, sys, time, termios, tty, select
fd = os.open("/dev/tty", os.O_RDWR)
old = termios.tcgetattr(fd)
tty.setraw(fd)
log = open(sys.argv[1], "w")
os.write(fd, b"PROBE READY\r\n")
try:
    while True:
        data = os.read(fd, 1024)
        log.write("%.6f %s\n" % (time.monotonic(), data.hex()))
        log.flush()
        if b"q" in data and b"\x1b" not in data:
            break
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, old)
'''


def clusters(reads, quiet=0.07):
    keys, current = [], []
    for t, n in reads:
        if current and t - current[-1][0] > quiet:
            keys.append(current)
            current = []
        current.append((t, n))
    if current:
        keys.append(current)
    return keys


def report(name, reads):
    keys = clusters(reads)
    spread = max((k[-1][0] - k[0][0]) for k in keys) if keys else 0
    gap = max((max((b[0] - a[0]) for a, b in zip(k, k[1:])) if len(k) > 1 else 0) for k in keys) if keys else 0
    most = max(len(k) for k in keys) if keys else 0
    print("%-34s keys %3d  reads/key max %2d  spread max %7.2f ms  gap max %7.2f ms"
          % (name, len(keys), most, spread * 1000, gap * 1000))


def read_log(path):
    reads = []
    for line in open(path):
        t, data = line.split()
        if "71" == data:          # the closing q
            continue
        reads.append((float(t), len(data) // 2))
    return reads


def tmux_link(work, name, command, socket_name):
    log = os.path.join(work, "".join(c for c in name if c.isalnum()) + ".log")
    tm = ["tmux", "-L", socket_name]
    subprocess.run(tm + ["new-session", "-d", "-x", "80", "-y", "25", command.format(log=log)], check=True)
    try:
        for _ in range(100):
            out = subprocess.run(tm + ["capture-pane", "-p"], capture_output=True, text=True).stdout
            if "PROBE READY" in out:
                break
            time.sleep(0.1)
        else:
            print("%-34s probe did not start" % name)
            return
        for _ in range(3):
            for key in KEYS:
                subprocess.run(tm + ["send-keys", key])
                time.sleep(0.15)
        subprocess.run(tm + ["send-keys", "q"])
        time.sleep(0.5)
        report(name, read_log(log))
    finally:
        subprocess.run(tm + ["kill-server"], capture_output=True)


async def relay(listen_port, target_port, delay, jitter, ready):
    async def pipe(reader, writer):
        queue = asyncio.Queue()
        last = [0.0]

        async def sender():
            while True:
                when, data = await queue.get()
                if data is None:
                    writer.close()
                    return
                await asyncio.sleep(max(0, when - time.monotonic()))
                writer.write(data)
                await writer.drain()
        task = asyncio.ensure_future(sender())
        while True:
            data = await reader.read(65536)
            when = max(last[0], time.monotonic() + delay + random.uniform(0, jitter))
            last[0] = when                                 # order kept
            await queue.put((when, data or None))
            if not data:
                break
        await task

    async def handle(client_reader, client_writer):
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
        await asyncio.gather(pipe(client_reader, server_writer), pipe(server_reader, client_writer))

    server = await asyncio.start_server(handle, "127.0.0.1", listen_port)
    ready.set()
    async with server:
        await server.serve_forever()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def ssh_link(work, probe):
    if not shutil.which("sshd") and not os.path.exists("/usr/sbin/sshd") or os.getuid() != 0:
        print("%-34s skipped (needs sshd, run as root)" % "ssh, 80-120 ms")
        return
    for key in ("host", "user"):
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(work, key)], check=True)
    shutil.copy(os.path.join(work, "user.pub"), os.path.join(work, "authorized"))
    os.chmod(work, 0o700)
    port, relay_port = free_port(), free_port()
    config = os.path.join(work, "sshd_config")
    with open(config, "w") as f:
        f.write("ListenAddress 127.0.0.1\nPort %d\nHostKey %s/host\nAuthorizedKeysFile %s/authorized\n"
                "PermitRootLogin prohibit-password\nPasswordAuthentication no\nUsePAM no\n"
                "PidFile %s/sshd.pid\nStrictModes no\n" % (port, work, work, work))
    sshd = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config], stderr=subprocess.DEVNULL)
    ready = threading.Event()
    loop = asyncio.new_event_loop()
    threading.Thread(target=lambda: loop.run_until_complete(relay(relay_port, port, 0.08, 0.04, ready)),
                     daemon=True).start()
    ready.wait(5)
    time.sleep(0.5)
    try:
        command = ("ssh -tt -q -p %d -i %s/user -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null "
                   "root@127.0.0.1 python3 %s {log}; sleep 1" % (relay_port, work, probe))
        tmux_link(work, "ssh, 80-120 ms each way", command, "qmx-escgaps-ssh-%d" % os.getpid())
    finally:
        sshd.terminate()
        sshd.wait()


def serial_link(baud):
    master, slave = pty.openpty()
    tty.setraw(slave)
    reads, per_byte = [], 10.0 / baud
    start = time.monotonic()
    stream = b"".join(SEQUENCES)
    due = []
    t = start
    for seq in SEQUENCES * 3:
        for i, byte in enumerate(seq):
            due.append((t + i * per_byte, bytes([byte])))
        t += 0.15
    for when, byte in due:
        while time.monotonic() < when:
            if select.select([slave], [], [], max(0, when - time.monotonic()))[0]:
                reads.append((time.monotonic(), len(os.read(slave, 1024))))
        os.write(master, byte)
    end = time.monotonic() + 0.2
    while time.monotonic() < end:
        if select.select([slave], [], [], 0.01)[0]:
            reads.append((time.monotonic(), len(os.read(slave, 1024))))
    os.close(master)
    os.close(slave)
    report("serial line, %d baud" % baud, reads)


def main():
    if not shutil.which("tmux"):
        print("needs tmux")
        return 2
    work = tempfile.mkdtemp(prefix="qmx-escgaps-")
    try:
        probe = os.path.join(work, "probe.py")
        open(probe, "w").write(PROBE)
        tmux_link(work, "tmux, this machine", "python3 %s {log}; sleep 1" % probe, "qmx-escgaps-%d" % os.getpid())
        ssh_link(work, probe)
        for baud in (9600, 2400):
            serial_link(baud)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
