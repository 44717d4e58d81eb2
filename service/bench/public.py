#!/usr/bin/env python3
"""The service run in public, with figures: each abuse against its limit.

  public.py SERVICE [SECONDS]
      Starts SERVICE (kickvox-service) on loopback with its default limits and prints:
      - a registration flood: new-login wait requests from 6 addresses of one /24 and
        from 6 addresses of 6 /24s, for SECONDS (default 10): logins registered, and a
        well-behaved client's show latency (p50, p99) before and during the flood;
      - scores: 30 addresses x 3 scores, in one /24 and in 30 /24s: how many were taken;
      - the relay: the bytes a second one pair gets through it against its limit (the
        bench plays both games on loopback, on the relay's ports from 23000).
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time


def get(port, target, source="127.0.0.1"):
    """One request on its own connection, as the game sends them: (status, body, ms)."""
    start = time.perf_counter()
    s = socket.socket()
    s.bind((source, 0))
    s.settimeout(10)
    s.connect(("127.0.0.1", port))
    s.sendall(f"GET {target} HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n".encode())
    data = b""
    while chunk := s.recv(65536):
        data += chunk
    s.close()
    head, _, body = data.partition(b"\r\n\r\n")
    return int(head.split()[1]), body.decode("latin-1"), (time.perf_counter() - start) * 1000


def wait_target(login, installation):
    return f"/kickvox/wait2.php?login={login}%20&%20user_id={installation}%20&f_name=A%20&l_name=B"


def start(service, extra=()):
    folder = tempfile.mkdtemp(prefix="kvpublic-")
    log = open(os.path.join(folder, "log"), "w+")
    proc = subprocess.Popen([service, "--listen", "127.0.0.1:0", "--db", os.path.join(folder, "kickvox.db"), *extra],
                            stdout=log, stderr=subprocess.STDOUT)
    for _ in range(100):
        log.seek(0)
        text = log.read()
        if "listening on 127.0.0.1:" in text:
            return proc, int(text.split("listening on 127.0.0.1:")[1].split(",")[0])
        time.sleep(0.05)
    raise SystemExit("kickvox-service did not start")


def percentile(values, share):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * share))] if values else float("nan")


def shows(port, stop, out):
    while not stop.is_set():
        out.append(get(port, "/kickvox/show2.php?login=norm", "127.0.99.1")[2])
        time.sleep(0.01)


def flood(port, seconds, sources):
    proc_stop = threading.Event()
    counts = {"registered": 0, "refused": 0}
    lock = threading.Lock()

    def flooder(index, source):
        n = 0
        while not proc_stop.is_set():
            n += 1
            status, _, _ = get(port, wait_target(f"{index}{n:05d}", f"fl{index}-{n}"), source)
            with lock:
                counts["registered" if status == 200 else "refused"] += 1

    baseline = []
    stop = threading.Event()
    t = threading.Thread(target=shows, args=(port, stop, baseline))
    t.start()
    time.sleep(2)
    stop.set()
    t.join()
    during = []
    stop = threading.Event()
    t = threading.Thread(target=shows, args=(port, stop, during))
    workers = [threading.Thread(target=flooder, args=(i, s)) for i, s in enumerate(sources)]
    t.start()
    began = time.perf_counter()
    for w in workers:
        w.start()
    time.sleep(seconds)
    proc_stop.set()
    for w in workers:
        w.join()
    took = time.perf_counter() - began
    stop.set()
    t.join()
    return counts, took, baseline, during


def main():
    service = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    for name, sources in (("6 addresses of one /24", [f"127.0.7.{i + 1}" for i in range(6)]),
                          ("6 addresses of 6 /24s", [f"127.0.{10 + i}.1" for i in range(6)])):
        proc, port = start(service, ["--relay-ports", "off"])
        assert get(port, wait_target("norm", "norm-inst"), "127.0.99.1")[0] == 200
        counts, took, baseline, during = flood(port, seconds, sources)
        print(f"new-login flood from {name}, {took:.1f} s: {counts['registered']} registered, "
              f"{counts['refused']} refused ({(counts['registered'] + counts['refused']) / took:.0f} requests/s); "
              f"a client's show p50/p99 {percentile(baseline, .5):.1f}/{percentile(baseline, .99):.1f} ms before, "
              f"{percentile(during, .5):.1f}/{percentile(during, .99):.1f} ms during ({len(during)} shows)")
        proc.terminate()
        proc.wait()

    for name, address in (("30 addresses of one /24", lambda i: f"127.0.8.{i + 1}"),
                          ("30 addresses of 30 /24s", lambda i: f"127.0.{100 + i}.1")):
        proc, port = start(service, ["--relay-ports", "off", "--new-logins-per-prefix-hour", "0"])
        for i in range(30):
            assert get(port, wait_target(f"s{i}", f"si{i}"), address(i))[0] == 200
        began = time.perf_counter()
        taken = 0
        for i in range(30):
            for _ in range(3):
                # The score "1" scrambled with the default key, as the game sends it.
                score = "%" + format((ord("1") + ord("k")) % 256, "02X")
                status, _, _ = get(port, f"/kickvox/top1.php?id=s{i}&first_name=A&last_name=B&addr=e&country=c"
                                         f"&level=1&d_level=1&score={score}", address(i))
                taken += status == 200
        print(f"scores from {name}, 3 each: {taken} of 90 taken in {time.perf_counter() - began:.1f} s")
        proc.terminate()
        proc.wait()
    relay_rate(service)


def line(sock):
    data = b""
    while not data.endswith(b"\n"):
        chunk = sock.recv(1)
        if not chunk:
            break
        data += chunk
    return data.decode()


def connect(source, port):
    s = socket.socket()
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def relay_rate(service, total=96 * 1024):
    base = 23000
    proc, port = start(service, ["--relay-ports", str(base)])
    body = get(port, wait_target("ann", "i-ann"))[1]
    token = body.split("|")[2]
    link = connect("127.0.0.1", base + 7)
    link.sendall(f"HOST ann {token} {base + 8}\n".encode())
    secret = line(link).split()[1]
    get(port, wait_target("bob", "i-bob"), "127.0.0.2")
    get(port, "/kickvox/choose2.php?login=bob&login2=ann", "127.0.0.2")
    guest = connect("127.0.0.2", base + 7)
    guest.sendall(b"!bob|B|C")
    pair = line(link).split()[1]
    host = connect("127.0.0.1", base + 7)
    host.sendall(f"DATA {pair} 7 {secret}\n".encode())
    host.recv(64)
    began = time.perf_counter()
    sender = threading.Thread(target=guest.sendall, args=(b"x" * total,))
    sender.start()
    got = 0
    while got < total:
        chunk = host.recv(65536)
        if not chunk:
            break
        got += len(chunk)
    took = time.perf_counter() - began
    sender.join()
    print(f"relay: one pair carried {got} bytes in {took:.1f} s: {got / took:.0f} bytes a second "
          f"(limit 16384 a second after a first second's worth)")
    for s in (guest, host, link):
        s.close()
    proc.terminate()
    proc.wait()


if __name__ == "__main__":
    main()
