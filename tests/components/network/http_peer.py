# A local web server for the HTTP component tests, with well-behaved and
# misbehaving paths. Usage: http_peer.py PORT FOLDER [CERT KEY]
# Serves FOLDER's files; with CERT and KEY over TLS. It prints "ready" once
# it listens.
#   /r/N        redirects to /r/N-1; /r/0 redirects to /pic.png
#   /big        claims 2 GiB and sends 'a' bytes until the client leaves
#   /header     sends a header line of 1 MiB
#   /silent     reads the request and never answers
#   /reset      promises 1000 bytes, sends 100, then resets the connection
#   /chunked    a chunked body whose size line is not hexadecimal
#   /drip       promises 1000 bytes and sends one each 0.2 s
#   /junk.png   a body of 100 bytes that is no picture
#   POST        answers with the request body (/big and /silent as above)
import http.server
import socket
import ssl
import struct
import sys
import time

port, folder = int(sys.argv[1]), sys.argv[2]


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)

    def log_message(self, format, *args):
        sys.stderr.write("%s\n" % (format % args))
        sys.stderr.flush()

    def do_GET(self):
        path = self.path
        if path.startswith("/r/"):
            n = int(path[3:])
            self.send_response(302)
            self.send_header("Location", "/r/%d" % (n - 1) if n > 0 else "/pic.png")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/big":
            self.send_big()
        elif path == "/header":
            self.send_response(200)
            self.send_header("X-Big", "b" * (1 << 20))
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"ok")
        elif path == "/silent":
            time.sleep(3600)
        elif path == "/reset":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + b"x" * 100)
            self.wfile.flush()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
        elif path == "/drip":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")
            try:
                for _ in range(1000):
                    self.wfile.write(b"d")
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                pass
            self.close_connection = True
        elif path == "/junk.png":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + b"j" * 100)
            self.close_connection = True
        elif path == "/chunked":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\nhello\r\n0\r\n\r\n")
            self.close_connection = True
        else:
            super().do_GET()

    def send_big(self):
        self.send_response(200)
        self.send_header("Content-Length", str(2 ** 31))
        self.end_headers()
        block = b"a" * 65536
        try:
            while True:
                self.wfile.write(block)
        except OSError:
            pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.path == "/big":
            return self.send_big()
        if self.path == "/silent":
            time.sleep(3600)
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", port), Handler)
if len(sys.argv) > 4:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("ready", flush=True)
server.serve_forever()
