/*
 * Reads facts about a host project: its file name, root folder and sound format. GetProject turns
 * a refusal into a null project, whereas the other reads throw through Check.
 */
#include "host/KvProject.h"

#include "host/KvItem.h"
#include "host/KvMemHandle.h"
#include "host/SuiteRegistry.h"
#include "kvinternal/BEE_Project.h"
#include "kvinternal/U_Strings.h"
#include "qelcore/File.h"

KvProject KvProject::GetProject() {
  KVGP_ProjectH h = nullptr;
  // The result is dropped on purpose of the null start value: h stays null unless the host writes
  // a handle.
  SuiteRegistry::Get().ProjSuite()->GetProjectByIndex(0, &h);
  return KvProject(h);
}

std::u16string KvProject::GetFileName() const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_MemHandle pathH = nullptr;
  Check(registry.ProjSuite()->GetProjectPath(registry.PluginID(), mHandle, &pathH));
  // The temporary KvMemHandle frees the path block at the end of this statement, after its text
  // has been copied out.
  const std::u16string name = qelcore::FileUtils::GetPathFileName(KvMemHandle(pathH).ToUTF16());
  if (!name.empty()) return name;
  // Zero-filled, and its size of 256 bytes is passed along as the limit for the host's write.
  char projectName[256] = {};
  Check(registry.ProjSuite()->GetProjectName(mHandle, projectName, sizeof(projectName)));
  return U_MBToUTF16String(projectName);
}

KvItem KvProject::GetRootFolder() const {
  KVGP_ItemH folder = nullptr;
  Check(SuiteRegistry::Get().ProjSuite()->GetProjectRootFolder(mHandle, &folder));
  return KvItem(folder);
}

KVGP_SoundFormat KvProject::GetSoundFormat() const {
  KVGP_SoundFormat format{};
  Check(BEE_GetProjectSoundFormat(mHandle, &format));
  return format;
}
