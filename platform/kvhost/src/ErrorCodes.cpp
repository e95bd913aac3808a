/*
 * Turns an error code into readable text: the decimal number, followed by the name and meaning
 * when the table below lists that code. The table is searched in order and the first match wins.
 */
#include "kvhost/ErrorCodes.h"

#include "kvgp/KVGP_Types.h"
#include "kvinternal/T_Time.h"

namespace kvhost {

std::string DescribeErrorCode(int32_t code) {
  struct Named {
    int32_t code;
    const char* name;
    const char* meaning;
  };
  // The two time errors are cast because their enumerators belong to a separate enum, and brace
  // initialisation would refuse a narrowing conversion.
  static const Named kCodes[] = {
      {KVGP_Err_GENERIC, "KVGP_Err_GENERIC", "an unspecified failure"},
      {KVGP_Err_OUT_OF_MEMORY, "KVGP_Err_OUT_OF_MEMORY", "the host could not allocate"},
      {KVGP_Err_BAD_PARAMETER, "KVGP_Err_BAD_PARAMETER", "an argument was null or out of range"},
      {KVGP_Err_NOT_FOUND, "KVGP_Err_NOT_FOUND", "no such object"},
      {KVGP_Err_MISSING_SUITE, "KVGP_Err_MISSING_SUITE", "the suite asked for is not offered"},
      {KVGP_Err_NOT_IMPLEMENTED, "KVGP_Err_NOT_IMPLEMENTED", "the host does not implement the call"},
      {KVGP_Err_BAD_HANDLE, "KVGP_Err_BAD_HANDLE", "a handle the host does not know"},
      {static_cast<int32_t>(T_Err_OUT_OF_RANGE), "T_Err_OUT_OF_RANGE", "a result that does not fit a host time"},
      {static_cast<int32_t>(T_Err_BAD_VALUE), "T_Err_BAD_VALUE", "a frame rate, duration or number that has no host time"},
  };
  std::string text = std::to_string(code);
  for (const Named& named : kCodes)
    if (named.code == code) return text + " (" + named.name + ": " + named.meaning + ")";
  // A code the table does not list, zero for success included unless it is listed, gives the bare
  // number, so 12345 becomes "12345".
  return text;
}

}  // namespace kvhost
