// The host's utility, log and audio conform calls that plug-ins import directly.
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "kvgp/KVGP_Types.h"
#include "kvhost/Host.h"
#include "kvhost/Internal.h"
#include "kvinternal/ALOG_Log.h"
#include "kvinternal/AudioConformUtils.h"
#include "kvinternal/U_Utility.h"
#include "qelcore/utility/TextConversion.h"

namespace {

// Counts the mappings held at the moment: raised after a successful mmap, lowered by Release.
// Zero-byte reservations are not counted.
std::atomic<std::size_t> gLiveReservations{0};

// Holds the replacement clock; an empty function means the steady clock is used.
std::function<double()>& SecondsSource() {
  static std::function<double()> source;
  return source;
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Registered during static initialization. A reset empties the three record lists and drops the
// replacement clock, so U_SecondsSinceBoot returns to real time.
const bool kResetHook = (kvhost::Host::Get().AddResetHook([] {
  kvhost::internal::LogEntries().clear();
  kvhost::internal::TelemetryEvents().clear();
  kvhost::internal::UtilityErrorReports().clear();
  SecondsSource() = nullptr;
}),
                         true);

}  // namespace

U_ScReserveContiguousAddressSpace::U_ScReserveContiguousAddressSpace(std::size_t bytes) : mSize(bytes) {
  if (bytes == 0) return;
  // PROT_NONE and MAP_NORESERVE claim addresses without usable memory; touching the range faults
  // until its protection is changed.
  void* base = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // Failure is thrown as a KVGP_Err value. The destructor does not run then, so neither the base
  // nor the count may have been set yet.
  if (base == MAP_FAILED) throw static_cast<KVGP_Err>(KVGP_Err_OUT_OF_MEMORY);
  mBase = base;
  ++gLiveReservations;
}

U_ScReserveContiguousAddressSpace::~U_ScReserveContiguousAddressSpace() { Release(); }

// Clearing the base makes a repeated call harmless: an early Release followed by the destructor
// unmaps and counts down once.
void U_ScReserveContiguousAddressSpace::Release() {
  if (!mBase) return;
  ::munmap(mBase, mSize);
  mBase = nullptr;
  --gLiveReservations;
}

double U_SecondsSinceBoot() {
  if (const auto& source = SecondsSource()) return source();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Records the localized text twice: with its numbers for UtilityErrorReports, such as "2 / 5 /
// Disk full", and bare in the shell's reports. The reset hook above clears the first list.
void U_ReportError(int32_t flags, int32_t kind, const char* zstring) {
  const std::string text = kvhost::Host::Localize(OrEmpty(zstring));
  kvhost::internal::UtilityErrorReports().push_back(std::to_string(flags) + " / " + std::to_string(kind) + " / " + text);
  kvhost::Host::Get().Shell().reports.push_back(text);
}

// Null texts become empty while the separators stay, so level 3 with area "net", no event and text
// "ok" reads "3 / net /  / ok".
void ALOG_Log(int32_t level, const char* area, const char* event, const char* text) {
  kvhost::internal::LogEntries().push_back(std::to_string(level) + " / " + OrEmpty(area) + " / " + OrEmpty(event) + " / " +
                                           OrEmpty(text));
}

void U::telemetry::LogEvent(const char* category, const char* action, const char16_t* label, const qelcore::Guid& id) {
  kvhost::internal::TelemetryEvents().push_back(std::string(OrEmpty(category)) + " / " + OrEmpty(action) + " / " +
                                                (label ? qelcore::utility::UTF16ToUTF8(label) : std::string()) + " / " +
                                                id.ToString());
}

namespace kv::tndl {

AudioConformUtils& AudioConformUtils::GetInstance() {
  static AudioConformUtils instance;
  return instance;
}

const VRT::StationID& AudioConformUtils::GetProgressStation() {
  // The station is registered on the first request and kept in the single instance, so later calls
  // return the same ID.
  if (mStation.IsEmpty())
    mStation = VRT::StationRegistry::RegisterStation(qelcore::ImmutableString::Static("kv.tndl.audioconform.progress"));
  return mStation;
}

}  // namespace kv::tndl

namespace kvhost::internal {

std::vector<std::string>& TelemetryEvents() {
  static std::vector<std::string> events;
  return events;
}

// Created on first use, so the reset hook and the logging calls can reach it whatever the order of
// static initialization.
std::vector<std::string>& LogEntries() {
  static std::vector<std::string> entries;
  return entries;
}

std::vector<std::string>& UtilityErrorReports() {
  static std::vector<std::string> reports;
  return reports;
}

// Passing an empty function brings back the steady clock.
void SetSecondsSinceBootSource(std::function<double()> source) { SecondsSource() = std::move(source); }

std::size_t LiveAddressReservations() { return gLiveReservations.load(); }

}  // namespace kvhost::internal
