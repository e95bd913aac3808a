/*
 * Keeps one process-wide table from class id to maker function and creates objects through it. The
 * table's mutex guards each lookup and change, but a maker runs after it is released. Asking for
 * an unregistered class gives an empty reference, plus a line on stderr when warnings are on.
 */
#include "VRT/ClassFactory.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace VRT {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<ClassID, ClassFactory::Maker> makers;
  bool warn = false;
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;  // lives to the end of the process
  return *registry;
}

}  // namespace

void ClassFactory::RegisterClass(const ClassID& classID, Maker maker) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Registering an id again replaces its maker.
  r.makers[classID] = std::move(maker);
}

void ClassFactory::UnregisterClass(const ClassID& classID) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.makers.erase(classID);
}

bool ClassFactory::IsRegistered(const ClassID& classID) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.makers.count(classID) != 0;
}

InterfaceRef<IUnknown> ClassFactory::CreateInstance(const ClassID& classID) {
  Registry& r = GetRegistry();
  Maker maker;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.makers.find(classID);
    if (it == r.makers.end()) {
      if (r.warn) std::fprintf(stderr, "VRT: class {%s} is not registered\n", classID.ToString().c_str());
      return {};
    }
    // Copied out so the maker runs unlocked: the mutex is not recursive, so a maker that calls the
    // factory itself would otherwise deadlock.
    maker = it->second;
  }
  return maker();
}

void ClassFactory::SetWarnAboutUnregisteredClasses(bool warn) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.warn = warn;
}

}  // namespace VRT
