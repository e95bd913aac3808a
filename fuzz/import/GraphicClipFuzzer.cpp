// Imports a project whose graphic clip holds a shape, a text, a keyed mask
// and a crop made from the input: the input is cut into four values (the
// shape path, the style text, the text description and the mask path, each
// taken as it is), put into the project file as hex, and the project is
// imported into the reference host. An import may end with a host error code,
// never with another exception or a crash; what it made must write and read
// back.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/HostErrorCode.h"
#include "host/SuiteRegistry.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "qelcore/utility/TextConversion.h"

namespace {

std::string Hex(const uint8_t* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < size; ++i) {
    s += digits[data[i] >> 4];
    s += digits[data[i] & 15];
  }
  return s;
}

// A text blob (u64 byte count, then the bytes) of raw input bytes.
std::string TextBlobHex(const uint8_t* data, std::size_t size) {
  uint8_t count[8];
  for (int i = 0; i < 8; ++i) count[i] = static_cast<uint8_t>(static_cast<uint64_t>(size) >> (8 * i));
  return Hex(count, 8) + Hex(data, size);
}

std::string Project(const std::string& path, const std::string& style, const std::string& text,
                    const std::string& mask) {
  const std::string transform =
      "<param type=\"float\" value=\"0\"/><param type=\"point\" value=\"0.5,0.5\"/>"
      "<param type=\"float\" value=\"100\"/><param type=\"float\" value=\"100\"/><param type=\"bool\" value=\"true\"/>"
      "<param type=\"float\" value=\"0\"/><param type=\"float\" value=\"100\"/><param type=\"point\" value=\"0.5,0.5\"/>";
  std::string maskXml = "<mask match=\"KV.NVLR KVMask\">";
  for (int i = 0; i < 5; ++i) maskXml += "<param type=\"float\" value=\"0\"/>";
  maskXml += "<param type=\"binary\" timeVarying=\"true\" value=\"" + mask + "\"><key time=\"0s\" value=\"" + mask +
             "\"/><key time=\"1s\" value=\"\"/></param><param type=\"double\" value=\"3\"/>"
             "<param type=\"double\" value=\"50\"/><param type=\"double\" value=\"0\"/><param type=\"bool\" value=\"true\"/></mask>";
  return "<tdproj version=\"1\" name=\"F\">"
         "<media id=\"g\" path=\"1196574294\" name=\"Graphic\" importer=\"42008e7a-de6f-4270-96de-7e287abb9b4b\">"
         "<video frame=\"0 0 640 360\" frameRate=\"10160640000\" duration=\"0\"/></media>"
         "<masterclip id=\"gc\" media=\"g\"/><masterclip id=\"s\" sequence=\"seq\"/>"
         "<sequence id=\"seq\" name=\"S\"><video frameRate=\"10160640000\" frame=\"0 0 640 360\" par=\"1:1\"><track>"
         "<clip masterclip=\"gc\" start=\"1s\" end=\"3s\" in=\"0s\" out=\"2s\">"
         "<component match=\"ML.Graphic.Text\"><param type=\"binary\" timeVarying=\"true\" value=\"" + text +
         "\"><key time=\"0s\" value=\"" + text + "\"/><key time=\"1s\" value=\"" + text + "\"/></param>" + transform +
         maskXml + "</component>"
         "<component match=\"ML.Graphic.Shape\"><param type=\"binary\" value=\"" + path +
         "\"/><param type=\"binary\" value=\"" + style + "\"/>" + transform + maskXml + "</component>"
         "<component match=\"KV.NVLR Posterize\"><param type=\"float\" value=\"4\"/>" + maskXml + "</component>"
         "</clip></track></video></sequence>"
         "<root><item masterclip=\"gc\"/><item masterclip=\"s\"/></root></tdproj>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Four pieces: the first three bytes say where the cuts are.
  if (size < 3) return 0;
  const std::size_t body = size - 3;
  std::size_t cut[3];
  for (int i = 0; i < 3; ++i) cut[i] = body ? data[i] % (body + 1) : 0;
  std::sort(cut, cut + 3);
  const uint8_t* p = data + 3;
  const std::string path = Hex(p, cut[0]);
  const std::string style = TextBlobHex(p + cut[0], cut[1] - cut[0]);
  const std::string text = TextBlobHex(p + cut[1], cut[2] - cut[1]);
  const std::string mask = Hex(p + cut[2], body - cut[2]);

  static const std::string file = "/tmp/graphic_clip_fuzz_" + std::to_string(::getpid()) + ".tdproj";
  std::ofstream(file, std::ios::trunc) << Project(path, style, text, mask);

  kvhost::Host& host = kvhost::Host::Get();
  host.Reset();
  kvhost::model::OpenProject("Host");
  SuiteRegistry registry(host.GetBasicSuite(), 7);
  KVGP_ItemH root = nullptr;
  if (registry.ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectByIndex(0), &root) != 0) std::abort();
  try {
    Tandrel::ProjectImportSession session(7, &registry, root, nullptr);
    session.LoadProject(qelcore::utility::UTF8ToUTF16(file));
  } catch (HostErrorCode) {
    // A refusal with a code is an answer.
  }
  std::string error;
  if (!kvhost::model::LoadProjectJson(kvhost::model::SaveProjectJson(*kvhost::model::Current()), &error)) {
    std::fprintf(stderr, "the imported project does not read back: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
