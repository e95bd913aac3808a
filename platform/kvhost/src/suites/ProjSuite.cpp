// "KVGP Proj Suite" 8: the project count and project by index over the minimal
// model; every other call answers KVGP_Err_NOT_IMPLEMENTED for now.
#include "kvhost/Host.h"
#include "kvhost/Model.h"

namespace {
using kvhost::Host;

KVGP_Err GetNumProjects(int32_t* numP) {
  KVHOST_ENTER("Proj.GetNumProjects");
  if (!numP) return KVGP_Err_BAD_PARAMETER;
  *numP = kvhost::model::ProjectCount();
  return KVGP_Err_NONE;
}

KVGP_Err GetProjectByIndex(int32_t index, KVGP_ProjectH* projP) {
  KVHOST_ENTER("Proj.GetProjectByIndex");
  if (!projP) return KVGP_Err_BAD_PARAMETER;
  *projP = kvhost::model::ProjectByIndex(index);
  return *projP ? KVGP_Err_NONE : KVGP_Err_NOT_FOUND;
}

KVGP_ProjSuite8 MakeSuite() {
  KVGP_ProjSuite8 s{};
  s.GetNumProjects = GetNumProjects;
  s.GetProjectByIndex = GetProjectByIndex;
  s.GetProjectName = KVHOST_STUB(KVGP_ProjSuite8, GetProjectName, "Proj.GetProjectName");
  s.GetProjectPath = KVHOST_STUB(KVGP_ProjSuite8, GetProjectPath, "Proj.GetProjectPath");
  s.GetProjectRootFolder = KVHOST_STUB(KVGP_ProjSuite8, GetProjectRootFolder, "Proj.GetProjectRootFolder");
  s.SaveProjectToPath = KVHOST_STUB(KVGP_ProjSuite8, SaveProjectToPath, "Proj.SaveProjectToPath");
  s.GetProjectBitDepth = KVHOST_STUB(KVGP_ProjSuite8, GetProjectBitDepth, "Proj.GetProjectBitDepth");
  return s;
}

const KVGP_ProjSuite8 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPProjSuite, kKVGPProjSuiteVersion8, &kSuite);
}  // namespace
