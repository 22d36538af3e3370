#!/usr/bin/env python3
"""Opens many connections that send nothing and checks that the server
neither hangs nor falls over: a new client is answered at once (200, or 503
while the connection limit is reached), and once the header time-out has
passed the silent connections are closed and a new client gets 200.

    bench/silent_connections.py [BUILD_DIR] [COUNT]
Loopback only; bounded in count and time."""
import os
import socket
import subprocess
import sys
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/test"
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
port, token, header_timeout_ms = 18378, "bench-token", 2000


def get_nop(timeout=5.0):
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(b"GET /nop HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token.encode() +
                  b"\r\nConnection: close\r\n\r\n")
        data = b""
        while True:
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
    return int(data.split(b" ", 2)[1]), (time.monotonic() - started) * 1000


os.chdir(os.path.join(os.path.dirname(__file__), ".."))
server = subprocess.Popen([f"{build}/bench/bench_agent_server", str(port), token, str(header_timeout_ms)],
                          stdout=subprocess.DEVNULL)
try:
    for _ in range(50):
        try:
            get_nop()
            break
        except OSError:
            time.sleep(0.1)
    silent = []
    for _ in range(count):
        silent.append(socket.create_connection(("127.0.0.1", port), timeout=5))
    status, ms = get_nop()
    print(f"{count} silent connections open; a new client: {status} in {ms:.1f} ms")
    time.sleep(header_timeout_ms / 1000 + 1.5)
    closed = 0
    for s in silent:
        s.settimeout(0.5)
        try:
            # Closed: the end of the stream comes (after a 503 answer, for
            # those turned away at once).
            while s.recv(4096):
                pass
            closed += 1
        except socket.timeout:
            pass
        except OSError:
            closed += 1
        s.close()
    status, ms = get_nop()
    print(f"after the header time-out: {closed} of {count} closed by the server; a new client: {status} in {ms:.1f} ms")
    alive = server.poll() is None
    print("server still running" if alive else "server died")
    sys.exit(0 if alive and status == 200 and closed == count else 1)
finally:
    server.kill()
    server.wait()
