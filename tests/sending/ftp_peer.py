#!/usr/bin/python3
"""FTP peer for the tests: pyftpdlib on a free loopback port with one user and a root folder,
and an HTTP (or, with --https, a self-signed HTTPS) server on the same root. With --tls the FTP
server offers AUTH TLS (pyftpdlib's TLS_FTPHandler) with the same self-made certificate.
--log names a file where each login command is written with the state of the control
connection ("USER tls", "PASS plain"...).
Prints "FTP <port> HTTP <port> CERT <path>" once both listen; ends when stdin closes."""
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
p.add_argument("--tls", action="store_true")
p.add_argument("--log", default="")
a = p.parse_args()
logging.basicConfig(level=logging.WARNING)
logging.getLogger('pyftpdlib').setLevel(logging.WARNING)

def certificado():
    """A self-made certificate for 127.0.0.1 (and localhost); a verifying client refuses it
    unless told to trust it."""
    import datetime
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import rsa
    from cryptography.x509.oid import NameOID
    import ipaddress

    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.utcnow()
    san = x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1")),
                                       x509.DNSName("localhost")])
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=2)).add_extension(san, critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    d = tempfile.mkdtemp()
    cf, kf = os.path.join(d, "c.pem"), os.path.join(d, "k.pem")
    with open(cf, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(kf, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))
    return cf, kf


cert_file, key_file = certificado() if (a.https or a.tls) else ("", "")

auth = DummyAuthorizer()
auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")

if a.tls:
    from pyftpdlib.handlers import TLS_DTPHandler
    from pyftpdlib.handlers import TLS_FTPHandler as Base

    class DatosTls(TLS_DTPHandler):
        """pyftpdlib 1.5.7 drops a protected data connection whose client starts the TLS
        handshake before the transfer command arrives, as libcurl does (pyftpdlib issue 604, mended
        upstream by pull request 612): a handshake under way is something to read, not a dead
        socket."""

        def readable(self):
            if self._ssl_accepting:
                return True
            return super().readable()
else:
    Base = FTPHandler


class Handler(Base):
    def pre_process_command(self, line, cmd, arg):
        if a.log and cmd in ("AUTH", "USER", "PASS", "PROT", "STOR"):
            seguro = bool(getattr(self, "_ssl_established", False))
            with open(a.log, "a") as f:
                f.write("%s %s\n" % (cmd, "tls" if seguro else "plain"))
        return super().pre_process_command(line, cmd, arg)


Handler.authorizer = auth
if a.tls:
    Handler.certfile = cert_file
    Handler.keyfile = key_file
    Handler.dtp_handler = DatosTls
    # Login and data in clear are refused, as a server that offers TLS for a reason would.
    Handler.tls_control_required = True
    Handler.tls_data_required = True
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
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert_file, key_file)
    httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
http_port = httpd.socket.getsockname()[1]

threading.Thread(target=httpd.serve_forever, daemon=True).start()
threading.Thread(target=lambda: ftp.serve_forever(timeout=0.2, handle_exit=False), daemon=True).start()
print("FTP %d HTTP %d CERT %s" % (ftp_port, http_port, cert_file or "-"), flush=True)
sys.stdin.read()
os._exit(0)
