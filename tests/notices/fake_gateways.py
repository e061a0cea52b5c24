#!/usr/bin/env python3
"""The shop's mail server and SMS gateway as the notices' tests need them, on 127.0.0.1 only,
with Python's standard library.

- SMTP: EHLO, STARTTLS (with --cert/--key), AUTH PLAIN and LOGIN (with --user/--password, offered
  only once the connection is encrypted, and then required before MAIL), MAIL, RCPT, DATA, RSET,
  NOOP, QUIT. A recipient whose local part starts with "refuse" is refused for good (550), one
  starting with "later" for now (451).
- SMS: an HTTPS server (--cert/--key) taking form posts; it answers with the status set by the
  last "sms-status N" command (200 at first).

Every mail and message taken is printed as a line of JSON on stdout ({"event": "mail", ...},
{"event": "sms", ...}); the first line says where the servers listen ({"event": "ready",
"smtp": port, "sms": port}). Commands, one per line on stdin, each answered by {"event": "done"}:
"smtp-down" (stop listening: connections are refused), "smtp-up" (listen again on the same
port), "sms-status N", "quit".
"""
import argparse
import base64
import http.server
import json
import socket
import socketserver
import ssl
import sys
import threading
import urllib.parse

lock = threading.Lock()


def emit(event):
    with lock:
        sys.stdout.write(json.dumps(event, ensure_ascii=False) + "\n")
        sys.stdout.flush()


class Smtp(socketserver.StreamRequestHandler):
    def setup(self):
        super().setup()
        self.tls = False
        self.authed = False

    def send(self, line):
        self.wfile.write((line + "\r\n").encode())
        self.wfile.flush()

    def readline(self):
        line = self.rfile.readline(65536)
        return line.decode("utf-8", "replace").rstrip("\r\n") if line else None

    def handle(self):
        server = self.server
        self.send("220 fake.test ESMTP")
        sender, recipients = None, []
        while True:
            line = self.readline()
            if line is None:
                return
            verb = line.split(" ", 1)[0].upper()
            arg = line[len(verb):].strip()
            if verb in ("EHLO", "HELO"):
                offers = ["fake.test", "8BITMIME"]
                if server.context and not self.tls:
                    offers.append("STARTTLS")
                if server.user and self.tls:
                    offers.append("AUTH PLAIN LOGIN")
                for o in offers[:-1]:
                    self.send("250-" + o)
                self.send("250 " + offers[-1])
            elif verb == "STARTTLS" and server.context and not self.tls:
                self.send("220 2.0.0 Ready to start TLS")
                conn = server.context.wrap_socket(self.connection, server_side=True)
                self.connection = conn
                self.rfile = conn.makefile("rb")
                self.wfile = conn.makefile("wb")
                self.tls = True
                sender, recipients = None, []
            elif verb == "AUTH" and server.user and self.tls:
                parts = arg.split()
                mech = parts[0].upper() if parts else ""
                if mech == "PLAIN":
                    data = parts[1] if len(parts) > 1 else (self.send("334 "), self.readline())[1]
                    fields = base64.b64decode(data or "").split(b"\0")
                    user, password = (fields[1], fields[2]) if len(fields) == 3 else (b"", b"")
                elif mech == "LOGIN":
                    self.send("334 VXNlcm5hbWU6")
                    user = base64.b64decode(self.readline() or "")
                    self.send("334 UGFzc3dvcmQ6")
                    password = base64.b64decode(self.readline() or "")
                else:
                    self.send("504 5.5.4 mechanism not supported")
                    continue
                if user.decode() == server.user and password.decode() == server.password:
                    self.authed = True
                    self.send("235 2.7.0 Authentication successful")
                else:
                    self.send("535 5.7.8 Authentication credentials invalid")
            elif verb == "MAIL":
                if server.user and not self.authed:
                    self.send("530 5.7.0 Authentication required")
                    continue
                sender, recipients = arg.split(":", 1)[1].strip(), []
                self.send("250 2.1.0 Ok")
            elif verb == "RCPT":
                to = arg.split(":", 1)[1].strip()
                local = to.strip("<>").split("@")[0]
                if local.startswith("refuse"):
                    self.send("550 5.1.1 %s: Recipient address rejected: User unknown" % to)
                elif local.startswith("later"):
                    self.send("451 4.3.0 %s: try again later" % to)
                else:
                    recipients.append(to)
                    self.send("250 2.1.5 Ok")
            elif verb == "DATA":
                self.send("354 End data with <CR><LF>.<CR><LF>")
                lines = []
                while True:
                    raw = self.rfile.readline(65536)
                    if not raw or raw in (b".\r\n", b".\n"):
                        break
                    if raw.startswith(b"."):
                        raw = raw[1:]
                    lines.append(raw)
                with lock:
                    server.count += 1
                    number = server.count
                emit({"event": "mail", "from": sender, "to": recipients, "tls": self.tls,
                      "authed": self.authed,
                      "data": base64.b64encode(b"".join(lines)).decode()})
                self.send("250 2.0.0 Ok: queued as %d" % number)
            elif verb in ("RSET", "NOOP"):
                self.send("250 2.0.0 Ok")
            elif verb == "QUIT":
                self.send("221 2.0.0 Bye")
                return
            else:
                self.send("502 5.5.2 command not recognized")


class SmtpServer(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


class Sms(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        form = urllib.parse.parse_qs(body, keep_blank_values=True)
        emit({"event": "sms", "path": self.path, "type": self.headers.get("Content-Type", ""),
              "form": form})
        status = self.server.status
        answer = json.dumps({"code": 0 if status < 300 else status, "msg": "ok" if status < 300 else "refused"})
        data = answer.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    a = p.parse_args()
    context = None
    if a.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(a.cert, a.key)

    def smtp_up(port):
        s = SmtpServer(("127.0.0.1", port), Smtp)
        s.context, s.user, s.password, s.count = context, a.user, a.password, 0
        threading.Thread(target=s.serve_forever, daemon=True).start()
        return s

    smtp = smtp_up(0)
    smtp_port = smtp.server_address[1]
    count = 0

    sms = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Sms)
    sms.daemon_threads = True
    sms.status = 200
    if context:
        sms.socket = context.wrap_socket(sms.socket, server_side=True)
    threading.Thread(target=sms.serve_forever, daemon=True).start()

    emit({"event": "ready", "smtp": smtp_port, "sms": sms.server_address[1]})
    for line in sys.stdin:
        command = line.split()
        if not command:
            continue
        if command[0] == "smtp-down" and smtp:
            count += smtp.count
            smtp.shutdown()
            smtp.server_close()
            smtp = None
        elif command[0] == "smtp-up" and not smtp:
            smtp = smtp_up(smtp_port)
        elif command[0] == "sms-status":
            sms.status = int(command[1])
        elif command[0] == "quit":
            emit({"event": "done", "command": line.strip()})
            return
        emit({"event": "done", "command": line.strip()})


if __name__ == "__main__":
    main()
