// Imports a project whose graphic clip holds a shape, a text, a keyed mask
// and a crop made from the input: the input is cut at the separator "\xF0SEP"
// into four values (the shape path, the style text, the text description and
// the mask path, each taken as it is; the ones after the last separator are
// empty, further separators stay in the mask path), put into the project file as hex, and
// the project is imported into the reference host. The seeds are the graphic
// examples' clips in this form (make-seeds.py), so inputs start as long as a
// real clip's values. An import may end with a host error code, never with
// another exception or a crash; what it made must write and read back.
#include <unistd.h>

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
  // Four pieces between separators, so that a mutation inside one keeps the others.
  static const std::string kSeparator = "\xF0SEP";
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string pieces[4];
  std::size_t from = 0;
  int piece = 0;
  for (; piece < 3; ++piece) {
    const std::size_t at = input.find(kSeparator, from);
    if (at == std::string::npos) break;
    pieces[piece] = input.substr(from, at - from);
    from = at + kSeparator.size();
  }
  pieces[piece] = input.substr(from);
  const auto bytes = [](const std::string& piece) { return reinterpret_cast<const uint8_t*>(piece.data()); };
  const std::string path = Hex(bytes(pieces[0]), pieces[0].size());
  const std::string style = TextBlobHex(bytes(pieces[1]), pieces[1].size());
  const std::string text = TextBlobHex(bytes(pieces[2]), pieces[2].size());
  const std::string mask = Hex(bytes(pieces[3]), pieces[3].size());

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
