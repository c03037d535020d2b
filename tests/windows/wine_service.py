#!/usr/bin/env python3
"""The product web service for the Windows program's online runs under Wine.

Runs on the host side of the run's network namespace (Wine's Schannel cannot serve TLS) and
answers the service's paths over HTTPS on 127.0.0.1 with a certificate of the test authority:

  GET  /api/app-version   {"latest_version": --latest, "download_url": --download-url}
  POST /api/app-ping      accepted, the body recorded
  POST /api/contact       {"ok": true}, the body recorded
  HEAD /                  200
  GET  /files/NAME        the file NAME of --files, in pieces of 256 KiB; --slow NAME sends that
                          one at about 2 MB/s, so that a picture catches it half-way

--behaviour trickle answers every request one byte every two seconds; stall reads every request
and never answers. Every request is appended to --log as one JSON line (time, method, path, body,
bytes sent, seconds taken), and so is every connection (a client that refuses the certificate
after the handshake leaves one without a request) and every handshake that fails. Prints "listening" once the socket is open.
"""

import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time

PIECE = 262144


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--files", default="")
    parser.add_argument("--slow", default="")
    parser.add_argument("--latest", default="1.0.0")
    parser.add_argument("--download-url", default="")
    parser.add_argument("--behaviour", choices=["answer", "trickle", "stall"], default="answer")
    options = parser.parse_args()
    log_lock = threading.Lock()

    def record(entry):
        entry["time"] = round(time.time(), 3)
        with log_lock, open(options.log, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry, ensure_ascii=False) + "\n")

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def body(self):
            length = int(self.headers.get("Content-Length") or 0)
            return self.rfile.read(length) if length else b""

        def send(self, status, payload, content_type="application/json"):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(payload)

        def hold(self):
            """The misbehaving service: True when it has dealt with the request."""
            if options.behaviour == "stall":
                record({"method": self.command, "path": self.path, "stalled": True})
                time.sleep(3600)
                return True
            if options.behaviour == "trickle":
                record({"method": self.command, "path": self.path, "trickled": True})
                try:
                    for byte in b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}":
                        self.wfile.write(bytes([byte]))
                        self.wfile.flush()
                        time.sleep(2)
                except OSError:
                    pass
                self.close_connection = True
                return True
            return False

        def do_HEAD(self):
            if not self.hold():
                record({"method": "HEAD", "path": self.path})
                self.send(200, b"", "text/html")

        def do_GET(self):
            if self.hold():
                return
            if self.path == "/api/app-version":
                answer = {"latest_version": options.latest}
                if options.download_url:
                    answer["download_url"] = options.download_url
                record({"method": "GET", "path": self.path})
                self.send(200, json.dumps(answer).encode())
            elif self.path.startswith("/files/") and options.files:
                self.send_file(os.path.basename(self.path[len("/files/"):]))
            else:
                record({"method": "GET", "path": self.path, "status": 404})
                self.send(404, b"{}")

        def send_file(self, name):
            path = os.path.join(options.files, name)
            if not name or not os.path.isfile(path):
                record({"method": "GET", "path": self.path, "status": 404})
                self.send(404, b"{}")
                return
            size = os.path.getsize(path)
            start = time.monotonic()
            sent = 0
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            try:
                with open(path, "rb") as source:
                    while piece := source.read(PIECE):
                        self.wfile.write(piece)
                        sent += len(piece)
                        if name == options.slow:
                            time.sleep(PIECE / 2e6)
            except OSError:
                pass
            record({"method": "GET", "path": self.path, "status": 200, "bytes": sent,
                    "seconds": round(time.monotonic() - start, 3)})

        def do_POST(self):
            if self.hold():
                return
            body = self.body().decode("utf-8", "replace")
            record({"method": "POST", "path": self.path, "body": body})
            if self.path == "/api/contact":
                self.send(200, b'{"ok": true}')
            elif self.path == "/api/app-ping":
                self.send(200, b"{}")
            else:
                self.send(404, b"{}")

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.cert, options.key)

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True

        def get_request(self):
            # The handshake happens here; a client that refuses the certificate is recorded.
            connection, address = self.socket.accept()
            try:
                secured = context.wrap_socket(connection, server_side=True)
            except (ssl.SSLError, OSError) as error:
                record({"handshake_failed": str(error)})
                connection.close()
                raise
            record({"connection": True})
            return secured, address

    server = Server(("127.0.0.1", options.port), Handler)
    print("listening", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
