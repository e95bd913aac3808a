#pragma once
// The host's exact application version, imported by plug-ins.
namespace TNQ {
/// The host's exact version text, such as "1.0.0.1"; valid for the process.
const char* GetExactApplicationVersion();
}  // namespace TNQ
