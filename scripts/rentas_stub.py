#!/usr/bin/env python3
"""Stand-in of the revenue agency's rate service on the loopback address, for the demo and the
tests: answers every POST with a success that carries a fixed withholding rate.

    python3 scripts/rentas_stub.py [--puerto 8765] [--alicuota 3.00] [--retardo 0]
                                   [--estado 200] [--corte TEXTO] [--sin-largo]

--estado answers with another HTTP status; --corte sends the body only up to the end of TEXTO
and closes the connection (a cut answer); --sin-largo announces no Content-Length, so the body
ends where the connection closes.

Prints the address to put in URLRentas on its first line."""
import argparse
import http.server
import sys
import time


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--puerto", type=int, default=8765)
    p.add_argument("--alicuota", default="3.00")
    p.add_argument("--retardo", type=float, default=0.0, help="seconds before answering")
    p.add_argument("--estado", type=int, default=200, help="HTTP status of the answer")
    p.add_argument("--corte", default="", help="close the connection after this text of the body")
    p.add_argument("--sin-largo", action="store_true", help="no Content-Length header")
    a = p.parse_args()

    class Rentas(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            largo = int(self.headers.get("Content-Length", "0"))
            self.rfile.read(largo)
            if a.retardo > 0:
                time.sleep(a.retardo)
            cuerpo = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DFEServicioConsulta>"
                      "<numeroComprobante>1</numeroComprobante><contribuyentes><contribuyente>"
                      "<alicuotaRetencion>%s</alicuotaRetencion></contribuyente></contribuyentes>"
                      "</DFEServicioConsulta>" % a.alicuota).encode("ascii")
            enviado = cuerpo
            if a.corte:
                fin = cuerpo.find(a.corte.encode("ascii"))
                if fin >= 0:
                    enviado = cuerpo[:fin + len(a.corte)]
            self.send_response(a.estado)
            self.send_header("Content-Type", "text/xml")
            if not a.sin_largo:
                self.send_header("Content-Length", str(len(cuerpo)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(enviado)
            self.wfile.flush()
            self.close_connection = True

        def log_message(self, formato, *args):
            pass

    servidor = http.server.HTTPServer(("127.0.0.1", a.puerto), Rentas)
    print("http://127.0.0.1:%d/DFEServicioConsulta" % servidor.server_address[1], flush=True)
    try:
        servidor.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
