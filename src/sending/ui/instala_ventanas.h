#pragma once
// Connects the transfer driver and the FTP client to their windows (called at start-up).
namespace sending::ui {
void InstalaVentanasEnvio();
}
