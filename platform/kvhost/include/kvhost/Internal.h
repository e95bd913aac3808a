#pragma once
// What the host's internal calls record, for tests and tools.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kvhost::internal {
/// The usage events recorded, as "kind / action / format".
std::vector<std::string>& UsageEvents();
/// The telemetry events sent, as "category / action / label / id" (cleared by Host::Reset).
std::vector<std::string>& TelemetryEvents();
/// The host's log entries, as "level / area / event / text" (cleared by Host::Reset).
std::vector<std::string>& LogEntries();
/// The errors shown through U_ReportError, as "flags / kind / text" (cleared by Host::Reset);
/// the text is also among the shell's reports.
std::vector<std::string>& UtilityErrorReports();
/// Where U_SecondsSinceBoot reads the time (empty: the system's monotonic
/// clock); Host::Reset puts the system's back.
void SetSecondsSinceBootSource(std::function<double()> source);
/// Address-space reservations currently held.
std::size_t LiveAddressReservations();
}  // namespace kvhost::internal
