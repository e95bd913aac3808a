// The walk over a project's bin tree: the order of the clips, the state each
// bin hands its clips, the items it passes over and the bound on the nesting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BE/BE.h"
#include "host/HostErrorCode.h"
#include "import/BinWalk.h"
#include "qelcore/utility/TextConversion.h"

namespace {

using qelcore::utility::UTF16ToUTF8;

class BinWalk : public ::testing::Test {
protected:
  // A new project for each test means the root starts without items.
  void SetUp() override { project = BE::GetBackend()->CreateProject(u"P", {}); }

  BE::IProjectItemRef Root() const { return project->GetRootItem(); }

  // Creating the action changes nothing until the project executes it. ASSERT_EQ returns from this
  // helper only, so a failed add does not stop the calling test.
  void Add(const BE::IProjectItemRef& item, const BE::IProjectItemRef& into) {
    BE::IProjectItemSelectionRef sel =
        VRT::CreateClassInstanceRef<BE::IProjectItemSelection>(BE::kProjectItemSelectionClassID);
    sel->Add(item);
    ASSERT_EQ(BE::IActionExecutorRef(project)->Execute(project->CreateAddItemsAction(sel, BE::IBinRef(into))),
              BE::kSuccess);
  }
  // The returned reference can serve as the target of further adds, which is how nested bins are
  // built.
  BE::IProjectItemRef AddBin(const std::u16string& name, const BE::IProjectItemRef& into) {
    BE::IProjectItemRef bin = BE::ProjectItemFactory::CreateBinProjectItem(name);
    Add(bin, into);
    return bin;
  }
  void AddClip(const std::u16string& name, const BE::IProjectItemRef& into) {
    BE::MediaFactory::MediaDescription d;
    d.path = u"/media/" + name + u".mov";
    d.name = name;
    BE::IMasterClipRef clip = BE::MasterClipFactory::CreateMasterClip({BE::MediaFactory::CreateMedia(d)});
    Add(BE::ProjectItemFactory::CreateClipProjectItem(clip), into);
  }
  /// Each clip as "bin path:clip name", the bin path being the state the walk handed down.
  std::vector<std::string> Visits(const BE::IProjectItemRef& top) const {
    std::vector<std::string> seen;
    // The second callback runs for a bin inside the walk and returns the state for its contents.
    // It builds a new string and leaves the parent's path alone, so clips after a nested bin still
    // see their own bin's path.
    Tandrel::WalkBins(
        top, std::string("/"),
        [&seen](const std::string& path, const BE::IProjectItemRef& item) {
          seen.push_back(path + ":" + UTF16ToUTF8(item->GetName()));
        },
        [](const std::string& path, const BE::IBinRef& bin) { return path + UTF16ToUTF8(bin->GetName()) + "/"; });
    return seen;
  }

  BE::IProjectRef project;
};

TEST_F(BinWalk, ClipsComeDepthFirstInBinOrderWithTheStateOfTheirBin) {
  AddClip(u"a", Root());
  BE::IProjectItemRef footage = AddBin(u"Footage", Root());
  AddClip(u"b", footage);
  BE::IProjectItemRef stills = AddBin(u"Stills", footage);
  AddClip(u"c", stills);
  // Added after Stills, so it must come after c: clips and bins are taken in one sequence, not
  // clips first. Its path is back to "/Footage/".
  AddClip(u"d", footage);
  AddBin(u"Empty", Root());
  AddClip(u"e", Root());
  EXPECT_EQ(Visits(Root()),
            (std::vector<std::string>{"/:a", "/Footage/:b", "/Footage/Stills/:c", "/Footage/:d", "/:e"}));

  std::vector<std::string> plain;
  // The overload without state visits the same clips in the same order.
  Tandrel::WalkBins(Root(), [&plain](const BE::IProjectItemRef& item) { plain.push_back(UTF16ToUTF8(item->GetName())); });
  EXPECT_EQ(plain, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(BinWalk, AnItemThatIsNoBinCannotStartAWalk) {
  EXPECT_THROW(Visits(BE::IProjectItemRef()), VRT::NullInterfaceException);
}

TEST_F(BinWalk, NestingIsBoundedAtTheDeepestBinTheImporterWalks) {
  // The top bin and kMaxBinDepth - 1 bins inside it are walked; one more level ends the walk.
  BE::IProjectItemRef deepest = Root();
  // The loop starts at 1 because the root already counts as the first level.
  for (int level = 1; level < Tandrel::kMaxBinDepth; ++level) deepest = AddBin(u"b", deepest);
  AddClip(u"leaf", deepest);
  const std::vector<std::string> seen = Visits(Root());
  ASSERT_EQ(seen.size(), 1u);
  // Each nested bin "b" adds two characters, "b/". With a depth of 3 the entry would be
  // "/b/b/:leaf", 1 + 4 + 5 = 10 characters, so the length proves that every level was entered.
  EXPECT_EQ(seen[0].size(), std::string("/").size() + 2 * (Tandrel::kMaxBinDepth - 1) + std::string(":leaf").size());

  // This bin holds no clip, yet the walk must still fail: the limit applies to the bins
  // themselves, not to the clips found in them.
  AddBin(u"too deep", deepest);
  try {
    Visits(Root());
    FAIL() << "a bin past the deepest level was walked";
  } catch (HostErrorCode code) {
    EXPECT_EQ(code, kErrorProjectNotLoaded);
  }
}

}  // namespace
