#pragma once
// The host's diagnostic log that plug-ins import directly.
#include <cstdint>

/// Appends one entry (level, area, event, text) to the host's log.
void ALOG_Log(int32_t level, const char* area, const char* event, const char* text);
