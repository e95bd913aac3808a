#pragma once
// The host's error codes by name, for people reading what the host logged or
// what a call answered.
#include <cstdint>
#include <string>

namespace kvhost {

/// The code as a number followed by its name and what it means when it is one
/// of the host's ("5 (KVGP_Err_BAD_PARAMETER: an argument was null or out of
/// range)"); any other code as the number alone.
std::string DescribeErrorCode(int32_t code);

}  // namespace kvhost
