// Diagnostics. Silent unless ZANTORIE_LOG=1 is set in the environment; messages go to stderr.
// Every message names its class and method followed by the system's own text, e.g.
//   LogDiagnostic("CAppBase::Run() m_CreateWndEventがタイムアウトした");
#pragma once

bool IsDiagnosticLogEnabled();
void LogDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
