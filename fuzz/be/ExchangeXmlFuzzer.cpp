// Feeds arbitrary text to the exchange-XML parser; what parses is written
// back and parsed again, which must succeed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BE/BE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qelcore::ImmutableString exchange = qelcore::ImmutableString::Static("TandrelKovaneExchange");
  const std::string text(reinterpret_cast<const char*>(data), size);
  BE::IProjectRef project;
  if (BE::GetBackend()->CreateProjectFromExchangeXml(text, project, exchange) < 0 || !project) return 0;
  std::string xml;
  if (project->SerializeAsExchangeXml(nullptr, exchange, xml) < 0) std::abort();
  BE::IProjectRef again;
  if (BE::GetBackend()->CreateProjectFromExchangeXml(xml, again, exchange) < 0) std::abort();
  return 0;
}
