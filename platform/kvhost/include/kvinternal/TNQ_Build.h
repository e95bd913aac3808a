#pragma once
// The host's exact application version, imported by plug-ins.
namespace TNQ {
/// The host's build text, such as "1.0.0 (build 7)"; valid for the process.
const char* GetApplicationBuild();
}  // namespace TNQ
