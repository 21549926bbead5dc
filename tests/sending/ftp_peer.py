#!/usr/bin/python3
"""FTP peer for the tests: pyftpdlib on a free loopback port with one user and a root folder,
and an HTTP (or, with --https, a self-signed HTTPS) server on the same root.
Prints "FTP <port> HTTP <port>" once both listen; ends when stdin closes."""
import argparse
import http.server
import logging
import os
import ssl
import sys
import tempfile
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

p = argparse.ArgumentParser()
p.add_argument("--root", required=True)
p.add_argument("--user", default="usuario")
p.add_argument("--password", default="clave")
p.add_argument("--no-mlsd", action="store_true", help="refuse MLSD so clients list with LIST")
p.add_argument("--canned", default="", help="file whose lines are sent as the MLSD/LIST reply")
p.add_argument("--https", action="store_true")
a = p.parse_args()
logging.basicConfig(level=logging.WARNING)
logging.getLogger('pyftpdlib').setLevel(logging.WARNING)

auth = DummyAuthorizer()
auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")


class Handler(FTPHandler):
    pass


Handler.authorizer = auth
Handler.passive_ports = None
Handler.auth_failed_timeout = 0.1
if a.no_mlsd:
    Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "MLSD"}
if a.canned:
    with open(a.canned, "rb") as f:
        canned = f.read()

    def canned_reply(self, path):
        self.push_dtp_data(canned, isproducer=False, cmd="LIST")

    Handler.ftp_LIST = canned_reply
    Handler.ftp_MLSD = canned_reply

ftp = FTPServer(("127.0.0.1", 0), Handler)
ftp_port = ftp.socket.getsockname()[1]


class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kw):
        super().__init__(*args, directory=a.root, **kw)

    def log_message(self, *args):
        pass

    def do_POST(self):
        # Uploads land in <root>/subidas/<n>.bin with the query beside them; a path holding
        # "responder201" answers 201.
        largo = int(self.headers.get("Content-Length", "0"))
        datos = self.rfile.read(largo)
        carpeta = os.path.join(a.root, "subidas")
        os.makedirs(carpeta, exist_ok=True)
        n = len([x for x in os.listdir(carpeta) if x.endswith(".bin")]) + 1
        with open(os.path.join(carpeta, "%d.bin" % n), "wb") as f:
            f.write(datos)
        with open(os.path.join(carpeta, "%d.txt" % n), "w") as f:
            f.write(self.path + "\n" + self.headers.get("Content-Type", ""))
        codigo = 201 if "responder201" in self.path else 200
        self.send_response(codigo)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")


httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
if a.https:
    # A self-signed certificate, which a client that verifies certificates must refuse.
    import datetime
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import rsa
    from cryptography.x509.oid import NameOID

    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=2)).sign(key, hashes.SHA256()))
    d = tempfile.mkdtemp()
    cf, kf = os.path.join(d, "c.pem"), os.path.join(d, "k.pem")
    with open(cf, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(kf, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cf, kf)
    httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
http_port = httpd.socket.getsockname()[1]

threading.Thread(target=httpd.serve_forever, daemon=True).start()
threading.Thread(target=lambda: ftp.serve_forever(timeout=0.2, handle_exit=False), daemon=True).start()
print("FTP %d HTTP %d" % (ftp_port, http_port), flush=True)
sys.stdin.read()
os._exit(0)
