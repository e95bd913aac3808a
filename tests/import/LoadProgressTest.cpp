// The progress sink: nested ranges, the texts it shows and its counting.
#include "ImportFixture.h"
#include "import/LoadProgress.h"

namespace {

using Tandrel::LoadProgress;

// Holds one sink made over the fixture's registry. The cast in sink() is valid because progress
// comes from LoadProgress::Create; it opens the getters that the interface lacks.
class LoadProgressTest : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    progress = LoadProgress::Create(&registry());
  }
  void TearDown() override {
    // The sink was given the registry's address, so it is released before the base class destroys
    // the registry.
    progress.Reset();
    ImportFixture::TearDown();
  }
  BE::IProgressRef progress;
  LoadProgress& sink() { return static_cast<LoadProgress&>(*progress); }
};

TEST_F(LoadProgressTest, NestedRangesShowTheirShareOfTheWholeLoad) {
  progress->BeginSubTask(0, 100);
  ASSERT_EQ(sink().GetRanges().size(), 1u);
  EXPECT_EQ(sink().GetRanges()[0].total, 100u);
  EXPECT_FLOAT_EQ(sink().GetRanges()[0].base, 0.0f);
  EXPECT_FLOAT_EQ(sink().GetRanges()[0].scale, 1.0f);

  // The sub-task takes 50 of the parent's 100 units and splits them into 10 of its own. The
  // parent's done count holds the 50 from the start, and the child's scale is 1.0 x 50 / 100 =
  // 0.5.
  progress->BeginSubTask(50, 10);
  ASSERT_EQ(sink().GetRanges().size(), 2u);
  EXPECT_EQ(sink().GetRanges()[0].done, 50u);
  EXPECT_EQ(sink().GetRanges()[1].total, 10u);
  EXPECT_FLOAT_EQ(sink().GetRanges()[1].base, 0.0f);
  EXPECT_FLOAT_EQ(sink().GetRanges()[1].scale, 0.5f);

  // 5 of 10 units at scale 0.5 show 25 %. Ending the sub-task leaves the parent at 50 without a
  // text of its own, and 10 more units there make 60 %.
  progress->Advance(5);
  progress->EndSubTask();
  progress->Advance(10);
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{"25 % done.", "60 % done."}));
}

TEST_F(LoadProgressTest, EdgeCases) {
  struct Case {
    const char* name;
    void (*run)(BE::IProgress&);
    std::vector<std::string> shown;
  };
  // Each row drives a new sink. In the thousandth row, 100 of 10000 shows 1 %, and the next steps
  // of 0.0005 and 0.0004 stay silent. In the oversized sub-task row, the second request for 8
  // finds 2 units left and gets just those, so the end is 100 % and not 160 %. In the last row,
  // adding the counts would wrap around in 64 bits, so the step has to be cut to what remains.
  const Case cases[] = {
      {"a range of no units shows nothing", [](BE::IProgress& p) { p.BeginSubTask(0, 0); p.Advance(5); }, {}},
      {"advance without a range does nothing", [](BE::IProgress& p) { p.Advance(5); p.EndSubTask(); }, {}},
      {"steps of a thousandth or less show nothing new",
       [](BE::IProgress& p) { p.BeginSubTask(0, 10000); p.Advance(100); p.Advance(5); p.Advance(4); },
       {"1 % done."}},
      {"the end shows 100 once",
       [](BE::IProgress& p) { p.BeginSubTask(0, 4); p.Advance(4); p.Advance(4); p.Advance(1); },
       {"100 % done."}},
      {"advancing past the total stops at the total",
       [](BE::IProgress& p) { p.BeginSubTask(0, 10); p.Advance(1000); }, {"100 % done."}},
      {"a sub-task that asks for more than its parent has left stays inside the whole",
       [](BE::IProgress& p) { p.BeginSubTask(0, 10); p.BeginSubTask(8, 1); p.EndSubTask(); p.BeginSubTask(8, 1); p.Advance(1); },
       {"100 % done."}},
      {"a sub-task of a parent with no units shows nothing",
       [](BE::IProgress& p) { p.BeginSubTask(0, 0); p.BeginSubTask(5, 10); p.Advance(10); }, {}},
      {"huge counts", [](BE::IProgress& p) { p.BeginSubTask(0, UINT64_MAX); p.Advance(UINT64_MAX / 2); p.Advance(UINT64_MAX); },
       {"50 % done.", "100 % done."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host is not reset between rows, so the texts of the row before have to go first.
    host().Shell().infoTexts.clear();
    BE::IProgressRef p = LoadProgress::Create(&registry());
    c.run(*p);
    EXPECT_EQ(InfoLines(), c.shown);
  }
}

TEST_F(LoadProgressTest, OffersItselfAsProgressAndCountsItsReferences) {
  void* out = nullptr;
  ASSERT_EQ(progress->QueryInterface(BE::IProgress::GetIID(), &out), 0);
  EXPECT_EQ(out, progress.Get());
  BE::IProgressRef second = BE::IProgressRef::Attach(static_cast<BE::IProgress*>(out));
  // out still holds the pointer from the successful query, so the null check after this shows that
  // a refused query clears it.
  EXPECT_EQ(progress->QueryInterface(qelcore::Guid::FromString("11111111-2222-3333-4444-555555555555"), &out),
            static_cast<VRT::Result>(0xA00A0001u));
  EXPECT_EQ(out, nullptr);
  // Two holders: each release leaves the other's reference working.
  second.Reset();
  progress->BeginSubTask(0, 2);
  progress->Advance(1);
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{"50 % done."}));
  VRT::InterfaceRef<VRT::IUnknown> unknown;
  sink().GetRef(unknown);
  EXPECT_EQ(unknown.Get(), sink().GetUnknown());
}

TEST_F(LoadProgressTest, RefusedInfoTextDoesNotEndTheLoad) {
  // From here the host answers each info text with error 5. The sink has to swallow that and still
  // record the full fraction.
  host().FailProcedure("AdvApp.InfoDrawText", 5);
  progress->BeginSubTask(0, 2);
  EXPECT_NO_THROW(progress->Advance(2));
  EXPECT_FLOAT_EQ(sink().GetLastFraction(), 1.0f);
}

}  // namespace
