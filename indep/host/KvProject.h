#pragma once
// A host project (owned by the host).
#include <string>

#include "kvgp/KVGP.h"

class KvItem;

class KvProject {
public:
  KvProject() = default;
  explicit KvProject(KVGP_ProjectH h) : mHandle(h) {}

  /// Project 0; a refusal of the host gives a null project.
  static KvProject GetProject();

  KVGP_ProjectH GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }

  /// The file name of the project's path; for an unsaved project its name.
  std::u16string GetFileName() const;
  KvItem GetRootFolder() const;
  /// The project's sound format (sample rate and three format fields).
  KVGP_SoundFormat GetSoundFormat() const;

private:
  KVGP_ProjectH mHandle = nullptr;
};
