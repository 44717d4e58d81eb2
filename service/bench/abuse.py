#!/usr/bin/env python3
"""Hostile and unlucky clients against kickvox-service, with figures.

  abuse.py crowd HOST PORT [SLOW] [IDLE] [REQUESTS]
      SLOW clients send a request one byte every two seconds, IDLE clients keep a
      keep-alive connection open without asking anything (both reconnect when the
      service closes them); meanwhile one well-behaved client sends REQUESTS show
      requests, one connection each, and the share answered within 50 ms is printed.
  abuse.py oversize HOST PORT PID
      a 300 MB header, a 300 MB body and a 1 MB URI, one after the other: the reply
      status, how much was sent before it came, and the service's resident memory.
"""
import asyncio
import sys
import time

SHOW = b"GET /kickvox/show2.php?login=b0 HTTP/1.1\r\nHost: bench\r\n"


async def slow_client(host, port, stop):
    while not stop.is_set():
        try:
            _, writer = await asyncio.open_connection(host, port)
            for byte in SHOW:
                if stop.is_set():
                    break
                writer.write(bytes([byte]))
                await writer.drain()
                await asyncio.sleep(2)
            writer.close()
        except (ConnectionError, OSError):
            await asyncio.sleep(0.2)


async def idle_client(host, port, stop):
    while not stop.is_set():
        try:
            reader, writer = await asyncio.open_connection(host, port)
            writer.write(SHOW + b"\r\n")
            await writer.drain()
            await reader.readuntil(b"\r\n\r\n")
            # Stay connected, asking nothing, until the service lets go.
            while not stop.is_set():
                data = await reader.read(65536)
                if not data:
                    break
            writer.close()
        except (ConnectionError, OSError, asyncio.IncompleteReadError):
            await asyncio.sleep(0.2)


async def one_request(host, port):
    start = time.perf_counter()
    try:
        reader, writer = await asyncio.wait_for(asyncio.open_connection(host, port), 10)
        writer.write(SHOW + b"Connection: close\r\n\r\n")
        await writer.drain()
        head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), 10)
        await asyncio.wait_for(reader.read(), 10)
        writer.close()
        ok = head.startswith(b"HTTP/1.1 200")
    except (ConnectionError, OSError, asyncio.TimeoutError, asyncio.IncompleteReadError):
        ok = False
    return ok, (time.perf_counter() - start) * 1000


async def crowd(host, port, slow, idle, requests):
    stop = asyncio.Event()
    tasks = [asyncio.create_task(slow_client(host, port, stop)) for _ in range(slow)]
    tasks += [asyncio.create_task(idle_client(host, port, stop)) for _ in range(idle)]
    await asyncio.sleep(3)  # everyone connected and sending
    times, failed = [], 0
    began = time.perf_counter()
    for _ in range(requests):
        if time.perf_counter() - began > 60:  # a service that hangs: the rest count as failed
            failed += 1
            continue
        ok, ms = await one_request(host, port)
        if ok:
            times.append(ms)
        else:
            failed += 1
        await asyncio.sleep(0.02)
    stop.set()
    for t in tasks:
        t.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)
    times.sort()
    within = sum(1 for t in times if t <= 50) * 100.0 / requests
    p50 = times[len(times) // 2] if times else float("nan")
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))] if times else float("nan")
    print(f"crowd   {slow} slow + {idle} idle clients: {within:5.1f}% of {requests} requests within 50 ms, "
          f"p50 {p50:.1f} ms, p99 {p99:.1f} ms, {failed} failed")


def rss_mb(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return int(fields["VmRSS"].split()[0]) / 1024, int(fields["VmHWM"].split()[0]) / 1024


async def flood(host, port, head, chunk, total):
    """Sends head, then chunk repeatedly up to total bytes, until a reply comes."""
    reader, writer = await asyncio.open_connection(host, port)
    sent = 0
    start = time.perf_counter()
    reply = b""
    read = asyncio.create_task(reader.read(200))
    try:
        writer.write(head)
        sent += len(head)
        await writer.drain()
        await asyncio.sleep(0.05)  # as a client would, between its headers and its body
        while sent < total and not read.done():
            writer.write(chunk)
            await writer.drain()
            await asyncio.sleep(0)  # lets an early reply be read before the service resets
            sent += len(chunk)
        reply = await asyncio.wait_for(read, 30)
    except (ConnectionError, OSError, asyncio.TimeoutError):
        pass
    if read.done() and not read.cancelled() and read.exception() is None:
        reply = read.result()
    elif not read.done():
        read.cancel()
    writer.close()
    status = reply.split(b"\r\n", 1)[0].decode(errors="replace") or "(closed without a reply)"
    return status, sent, (time.perf_counter() - start) * 1000


async def oversize(host, port, pid):
    big = 300 * 1024 * 1024
    line = b"X-Pad: " + b"p" * 1017 + b"\r\n"
    cases = [
        ("header", b"GET /kickvox/show2.php?login=b0 HTTP/1.1\r\nHost: bench\r\n", line, big),
        ("body", b"GET /kickvox/show2.php?login=b0 HTTP/1.1\r\nHost: bench\r\nContent-Length: %d\r\n\r\n" % big,
         b"b" * 65536, big),
        ("uri", b"GET /kickvox/show2.php?login=b0&pad=", b"u" * 4096, 1024 * 1024),
    ]
    for name, head, chunk, total in cases:
        status, sent, ms = await flood(host, port, head, chunk, total)
        await asyncio.sleep(0.5)
        rss, peak = rss_mb(pid)
        print(f"oversize {name:6s}: {status!r} after {sent / 1e6:.2f} MB sent, {ms:.0f} ms; "
              f"service RSS {rss:.1f} MB, peak {peak:.1f} MB")


def main():
    mode, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if mode == "crowd":
        slow = int(sys.argv[4]) if len(sys.argv) > 4 else 200
        idle = int(sys.argv[5]) if len(sys.argv) > 5 else 200
        requests = int(sys.argv[6]) if len(sys.argv) > 6 else 200
        asyncio.run(crowd(host, port, slow, idle, requests))
    elif mode == "oversize":
        asyncio.run(oversize(host, port, int(sys.argv[4])))
    else:
        print(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
