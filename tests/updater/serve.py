#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the updater tests.

Usage: serve.py ROOT. Prints "PORT <n>" once listening. Every request path is
appended to ROOT/requests.log. Paths:
  /chunked/<file>      the file with chunked transfer encoding
  /nolength/<file>     the file without Content-Length (the connection closes)
  /stall/<file>        headers with the full length, 1000 bytes, then nothing
  /status/<code>       an empty response with that status
  /redirect/<n>?to=U   a 302 to U (URL-encoded); /redirect/loop: a 302 to itself
  anything else        the file ROOT/<path> (query ignored), or 404
"""
import http.server
import os
import socketserver
import sys
import time
import urllib.parse

ROOT = os.path.abspath(sys.argv[1])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_file(self, rel):
        path = os.path.normpath(os.path.join(ROOT, rel.lstrip("/")))
        if not path.startswith(ROOT) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def send_empty(self, code, headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        with open(os.path.join(ROOT, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        parsed = urllib.parse.urlsplit(self.path)
        parts = parsed.path.split("/", 2)
        mode = parts[1] if len(parts) > 1 else ""
        rest = parts[2] if len(parts) > 2 else ""
        if mode == "status":
            self.send_empty(int(rest.split("/")[0]))
            return
        if mode == "redirect":
            to = self.path if rest == "loop" else urllib.parse.parse_qs(parsed.query)["to"][0]
            self.send_empty(302, [("Location", to)])
            return
        body = self.read_file(rest if mode in ("chunked", "nolength", "stall") else parsed.path)
        if body is None:
            self.send_empty(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            step = 50000
            for i in range(0, len(body), step):
                piece = body[i:i + step]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        elif mode == "nolength":
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True
        elif mode == "stall":
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:1000])
            self.wfile.flush()
            time.sleep(60)
        else:
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
