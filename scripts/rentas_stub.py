#!/usr/bin/env python3
"""Stand-in of the revenue agency's rate service on the loopback address, for the demo and the
tests: answers every POST with a success that carries a fixed withholding rate.

    python3 scripts/rentas_stub.py [--puerto 8765] [--alicuota 3.00] [--retardo 0]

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
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(cuerpo)))
            self.end_headers()
            self.wfile.write(cuerpo)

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
