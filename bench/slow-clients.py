#!/usr/bin/env python3
"""Slow clients for bench/server-vs-nginx: COUNT connections to 127.0.0.1:PORT that each send a
request head one header line every INTERVAL seconds and never finish it, for SECONDS.
Prints "ready" once all are connected.   slow-clients.py PORT COUNT SECONDS [INTERVAL]"""
import socket
import sys
import time


def main():
    port, count, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    interval = float(sys.argv[4]) if len(sys.argv) > 4 else 2.0
    clients = []
    for _ in range(count):
        client = socket.create_connection(("127.0.0.1", port))
        client.setblocking(False)
        client.send(b"GET /lumo_es/assets_network/00000000000000000000000000000000 HTTP/1.1\r\nHost: a\r\n")
        clients.append(client)
    print("ready", flush=True)
    end = time.monotonic() + seconds
    line = 0
    while time.monotonic() < end:
        time.sleep(interval)
        line += 1
        for client in list(clients):
            try:
                client.send(b"X-Slow-%d: 1\r\n" % line)
            except OSError:  # closed by the server: a slot freed, which the count below shows
                clients.remove(client)
    print("open", len(clients), flush=True)


if __name__ == "__main__":
    main()
