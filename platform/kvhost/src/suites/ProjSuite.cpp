// "KVGP Proj Suite" 8: the open project, its name, path and root folder.
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "model/SuiteSupport.h"
#include "qelcore/utility/TextConversion.h"

namespace {
using namespace kvhost::model;

// Answers plug-ins' questions about the open project and saves it to a path. A caller gets a
// handle from GetProjectByIndex and passes it to the later calls, which check it with
// IsProjectHandle and then work on Current() rather than on anything read through the handle.
// Where a call tests a pointer for null, it does so before the handle, so a call with both wrong
// gets KVGP_Err_BAD_PARAMETER.
KVGP_Err GetNumProjects(int32_t* numP) {
  KVHOST_ENTER("Proj.GetNumProjects");
  if (!numP) KVHOST_REFUSE("Proj.GetNumProjects", KVGP_Err_BAD_PARAMETER);
  *numP = kvhost::model::ProjectCount();
  return KVGP_Err_NONE;
}

KVGP_Err GetProjectByIndex(int32_t index, KVGP_ProjectH* projP) {
  KVHOST_ENTER("Proj.GetProjectByIndex");
  if (!projP) KVHOST_REFUSE("Proj.GetProjectByIndex", KVGP_Err_BAD_PARAMETER);
  *projP = kvhost::model::ProjectByIndex(index);
  // An index without a project leaves a null handle in *projP along with KVGP_Err_NOT_FOUND;
  // unlike the null-pointer case, this does not go through KVHOST_REFUSE.
  return *projP ? KVGP_Err_NONE : KVGP_Err_NOT_FOUND;
}

KVGP_Err GetProjectName(KVGP_ProjectH proj, char* nameZ, int32_t bufferSize) {
  KVHOST_ENTER("Proj.GetProjectName");
  if (!IsProjectHandle(proj)) KVHOST_REFUSE("Proj.GetProjectName", KVGP_Err_BAD_HANDLE);
  // The result of CopyNarrow is the answer, handed through Refuse with the call's name.
  return Refuse("Proj.GetProjectName", CopyNarrow(Current()->name, nameZ, bufferSize));
}

KVGP_Err GetProjectPath(KVGP_PluginID, KVGP_ProjectH proj, KVGP_MemHandle* pathHP) {
  KVHOST_ENTER("Proj.GetProjectPath");
  if (!pathHP) KVHOST_REFUSE("Proj.GetProjectPath", KVGP_Err_BAD_PARAMETER);
  if (!IsProjectHandle(proj)) KVHOST_REFUSE("Proj.GetProjectPath", KVGP_Err_BAD_HANDLE);
  *pathHP = NewTextHandle(Current()->path);
  return KVGP_Err_NONE;
}

KVGP_Err GetProjectRootFolder(KVGP_ProjectH proj, KVGP_ItemH* folderP) {
  KVHOST_ENTER("Proj.GetProjectRootFolder");
  if (!folderP) KVHOST_REFUSE("Proj.GetProjectRootFolder", KVGP_Err_BAD_PARAMETER);
  if (!IsProjectHandle(proj)) KVHOST_REFUSE("Proj.GetProjectRootFolder", KVGP_Err_BAD_HANDLE);
  *folderP = ItemHandle(Project::kRootID);
  return KVGP_Err_NONE;
}

KVGP_Err SaveProjectToPath(KVGP_ProjectH proj, const KVGP_UTF16Char* pathZ) {
  KVHOST_ENTER("Proj.SaveProjectToPath");
  if (!pathZ) KVHOST_REFUSE("Proj.SaveProjectToPath", KVGP_Err_BAD_PARAMETER);
  if (!IsProjectHandle(proj)) KVHOST_REFUSE("Proj.SaveProjectToPath", KVGP_Err_BAD_HANDLE);
  const std::u16string path = ReadUTF16(pathZ);
  std::string error;
  // An empty path is refused before SaveProjectFile runs, because || stops at the first true
  // operand. The text in error is not passed on, so both failures answer KVGP_Err_GENERIC.
  if (path.empty() || !SaveProjectFile(*Current(), qelcore::utility::UTF16ToUTF8(path), &error))
    KVHOST_REFUSE("Proj.SaveProjectToPath", KVGP_Err_GENERIC);
  // Set only after SaveProjectFile has succeeded, so a failed save leaves the old path in place
  // for GetProjectPath.
  Current()->path = path;
  return KVGP_Err_NONE;
}

KVGP_Err GetProjectBitDepth(KVGP_ProjectH proj, int32_t* depthP) {
  KVHOST_ENTER("Proj.GetProjectBitDepth");
  if (!depthP) KVHOST_REFUSE("Proj.GetProjectBitDepth", KVGP_Err_BAD_PARAMETER);
  if (!IsProjectHandle(proj)) KVHOST_REFUSE("Proj.GetProjectBitDepth", KVGP_Err_BAD_HANDLE);
  *depthP = Current()->bitDepth;
  return KVGP_Err_NONE;
}

const KVGP_ProjSuite8 kSuite = {GetNumProjects,       GetProjectByIndex, GetProjectName,    GetProjectPath,
                                GetProjectRootFolder, SaveProjectToPath, GetProjectBitDepth};
const kvhost::SuiteRegistration kRegistration(kKVGPProjSuite, kKVGPProjSuiteVersion8, &kSuite);
}  // namespace
