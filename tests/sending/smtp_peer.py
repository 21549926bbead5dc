#!/usr/bin/python3
"""SMTP peer for the tests: aiosmtpd on a free loopback port with a certificate made by openssl.
--mode starttls (STARTTLS required, AUTH only after it), tls (TLS at once) or plain (no TLS at
all, AUTH in the clear); recipients starting with "rechazado@" are refused, and a message whose
subject holds "RECHAZAR MENSAJE" is refused whole (552, as a size limit is); every mail is
kept as NNN.eml with NNN.json (envelope, and the message read by Python's own MIME parser:
its text and HTML parts and attachment names) in --root; AUTH attempts go to auth.log.
Prints "SMTP <port> CERT <path>" once listening; ends when stdin closes."""
import argparse
import email
import email.policy
import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

p = argparse.ArgumentParser()
p.add_argument("--root", required=True)
p.add_argument("--user", default="envios@prueba.local")
p.add_argument("--password", default="clave")
p.add_argument("--mode", default="starttls", choices=["starttls", "tls", "plain"])
a = p.parse_args()

d = tempfile.mkdtemp()
cert, key = os.path.join(d, "c.pem"), os.path.join(d, "k.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)

contador = [0]


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("rechazado@"):
            return "550 5.1.1 Destinatario rechazado"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if b"RECHAZAR MENSAJE" in (envelope.original_content or b"").upper():
            return "552 5.3.4 Mensaje demasiado grande"
        contador[0] += 1
        base = os.path.join(a.root, "%03d" % contador[0])
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        datos = envelope.original_content or envelope.content
        if isinstance(datos, str):
            datos = datos.encode("utf-8")
        m = email.message_from_bytes(datos, policy=email.policy.default)
        partes = {"texto": "", "html": "", "adjuntos": []}
        for parte in m.walk():
            if parte.is_multipart():
                continue
            if parte.get_filename():
                partes["adjuntos"].append(parte.get_filename())
            elif parte.get_content_type() == "text/plain":
                partes["texto"] = parte.get_content()
            elif parte.get_content_type() == "text/html":
                partes["html"] = parte.get_content()
        with open(base + ".json", "w") as f:
            json.dump(dict({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                            "tls": session.ssl is not None, "auth": bool(session.authenticated)}, **partes), f)
        return "250 Message accepted"


def autentica(server, session, envelope, mechanism, auth_data):
    with open(os.path.join(a.root, "auth.log"), "a") as f:
        f.write("%s %s\n" % (mechanism, "tls" if session.ssl else "plain"))
    ok = auth_data.login.decode() == a.user and auth_data.password.decode() == a.password
    return AuthResult(success=ok, handled=False)


s = socket.socket()
s.bind(("127.0.0.1", 0))
port = s.getsockname()[1]
s.close()

kw = dict(hostname="127.0.0.1", port=port, authenticator=autentica, auth_require_tls=(a.mode == "starttls"),
          auth_required=False)
if a.mode == "starttls":
    kw.update(tls_context=ctx, require_starttls=True)
elif a.mode == "tls":
    kw.update(ssl_context=ctx)
ctl = Controller(Handler(), **kw)
ctl.start()
print("SMTP %d CERT %s" % (port, cert), flush=True)
sys.stdin.read()
ctl.stop()
os._exit(0)
