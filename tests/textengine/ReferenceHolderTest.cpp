// The reference holder, the singletons' shared road and the most-recently-used styles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "BrokerFixture.h"
#include "Fontrel/StandInFontrel.h"
#include "graphics/ShapeStyle.h"
#include "textengine/klx/FontServer.h"
#include "textengine/klx/MRUShapeStyle.h"
#include "textengine/klx/MRUTextStyle.h"
#include "textengine/klx/ReferenceHolder.h"
#include "textengine/knb/CKNBError.h"

using namespace KLX;

namespace {

class Holder : public ::testing::Test {
protected:
  // Runs for tests that never called Init as well, which works because terminating an unset
  // singleton does nothing.
  void TearDown() override {
    MRUShapeStyle::Terminate();
    MRUTextStyle::Terminate();
    FontServer::Terminate();
    ReferenceHolder::DestroyInstance();
  }
};

std::vector<std::string> g_released;
struct Tracker {
  explicit Tracker(std::string n) : name(std::move(n)) {}
  // Runs when the last shared pointer lets go, so the list records the order in which the slots
  // were emptied.
  ~Tracker() { g_released.push_back(name); }
  std::string name;
};

TEST_F(Holder, NoHolderUntilOneIsMade) {
  EXPECT_FALSE(ReferenceHolder::GetInstance());
  EXPECT_TRUE(ReferenceHolder::CreateInstance());
  boost::shared_ptr<ReferenceHolder> holder = ReferenceHolder::GetInstance();
  ASSERT_TRUE(holder);
  EXPECT_FALSE(holder->HasFontServer());
  EXPECT_FALSE(holder->HasMRUTextStyle());
  EXPECT_FALSE(holder->HasMRUShapeStyle());
  EXPECT_TRUE(holder->GetFontServer().empty());
  // A slot accepts a value of any type. The 7 merely marks this holder, so that a replacement by
  // the second CreateInstance would show.
  holder->SetMRUTextStyle(7);
  EXPECT_TRUE(ReferenceHolder::CreateInstance());  // a second one keeps the first
  EXPECT_EQ(ReferenceHolder::GetInstance(), holder);
  EXPECT_TRUE(holder->HasMRUTextStyle());
}

TEST_F(Holder, SetEmptiesOrKeepsTheSlot) {
  ReferenceHolder::CreateInstance();
  auto holder = ReferenceHolder::GetInstance();
  auto value = boost::make_shared<int>(5);
  holder->SetFontServer(value);
  // The slot is set from a copy of what it already holds; the value must survive the exchange.
  holder->SetFontServer(holder->GetFontServer());  // a copy of its own value
  EXPECT_EQ(boost::any_cast<boost::shared_ptr<int>>(holder->GetFontServer()), value);
  holder->SetFontServer(boost::any());
  EXPECT_FALSE(holder->HasFontServer());
  // The slot's share is gone, not just hidden: the count went from 2 back to 1.
  EXPECT_EQ(value.use_count(), 1);
}

TEST_F(Holder, DestructionReleasesFontThenTextThenShape) {
  g_released.clear();
  ReferenceHolder::CreateInstance();
  {
    auto holder = ReferenceHolder::GetInstance();
    // Filled as shape, font, text, which differs from the expected release order, so that order
    // cannot come from the order of setting.
    holder->SetMRUShapeStyle(boost::make_shared<Tracker>("shape"));
    holder->SetFontServer(boost::make_shared<Tracker>("font"));
    holder->SetMRUTextStyle(boost::make_shared<Tracker>("text"));
  }
  // The local pointer to the holder went out of scope above. Were it still alive, the holder would
  // outlive this call and nothing would be released yet.
  ReferenceHolder::DestroyInstance();
  EXPECT_FALSE(ReferenceHolder::GetInstance());
  EXPECT_EQ(g_released, (std::vector<std::string>{"font", "text", "shape"}));
}

TEST_F(Holder, InitMakesTheStyleAndLeavesItForOthers) {
  ReferenceHolder::CreateInstance();
  EXPECT_TRUE(MRUShapeStyle::Init());
  boost::shared_ptr<MRUShapeStyle> style = MRUShapeStyle::GetInstance();
  ASSERT_TRUE(style);
  auto holder = ReferenceHolder::GetInstance();
  // The cast asks for the exact type, so the slot must contain a boost::shared_ptr to the style
  // and not a bare pointer or the style itself.
  EXPECT_EQ(boost::any_cast<boost::shared_ptr<MRUShapeStyle>>(holder->GetMRUShapeStyle()), style);
  EXPECT_TRUE(MRUShapeStyle::Init());  // changes nothing
  EXPECT_EQ(MRUShapeStyle::GetInstance(), style);
  style->SetStrokeWidth(4.0f);
  // Clears the module's pointer only. The slot, and the style pointer of this test, keep the
  // object alive with its width of 4.
  MRUShapeStyle::Terminate();
  EXPECT_FALSE(MRUShapeStyle::GetInstance());
  MRUShapeStyle::Init();  // back from the holder, with the values last set
  EXPECT_EQ(MRUShapeStyle::GetInstance(), style);
  EXPECT_EQ(style->GetStrokeWidth(), 4.0f);
}

TEST_F(Holder, InitSharesAnotherModulesObject) {
  ReferenceHolder::CreateInstance();
  // Stands for an object that another module made and left before this one starts. Init must adopt
  // it and not put a fresh style in its place.
  auto theirs = boost::make_shared<MRUTextStyle>();
  auto holder = ReferenceHolder::GetInstance();
  holder->SetMRUTextStyle(theirs);
  MRUTextStyle::Init();
  EXPECT_EQ(MRUTextStyle::GetInstance(), theirs);
  EXPECT_EQ(theirs.use_count(), 3);  // theirs, the slot, and this module's pointer
  MRUTextStyle::GetInstance()->SetLeading(3.0f);
  EXPECT_EQ(theirs->GetLeading(), 3.0f);
}

TEST_F(Holder, SlotOfAnotherTypeThrowsAndChangesNothing) {
  MRUShapeStyle::Terminate();  // before Init: nothing
  ReferenceHolder::CreateInstance();
  ReferenceHolder::GetInstance()->SetMRUShapeStyle(std::string("not a style"));
  // The cast fails before the module's pointer is set, so Init leaves no half-made state and the
  // string stays in its slot.
  EXPECT_THROW(MRUShapeStyle::Init(), boost::bad_any_cast);
  EXPECT_FALSE(MRUShapeStyle::GetInstance());
  EXPECT_EQ(boost::any_cast<std::string>(ReferenceHolder::GetInstance()->GetMRUShapeStyle()), "not a style");
}

// A missing holder is no failure: Init still answers true with a private object, and does not make
// a holder on its own.
TEST_F(Holder, InitWithoutAHolderKeepsTheObjectToItself) {
  EXPECT_TRUE(MRUShapeStyle::Init());
  EXPECT_TRUE(MRUShapeStyle::GetInstance());
  EXPECT_FALSE(ReferenceHolder::GetInstance());
}

TEST_F(Holder, ShapeStyleDefaultsAndRecord) {
  MRUShapeStyle style;
  EXPECT_EQ(style.GetFillColor().ToWord(), 0x000000FFu);
  EXPECT_TRUE(style.GetFillVisible());
  EXPECT_EQ(style.GetStrokeColor().ToWord(), 0x00FFFFFFu);
  EXPECT_FALSE(style.GetStrokeVisible());
  EXPECT_EQ(style.GetStrokeWidth(), 1.0f);
  EXPECT_EQ(style.GetShadowColor().ToWord(), 0u);
  EXPECT_EQ(style.GetShadowOpacity(), 100.0f);
  EXPECT_EQ(style.GetShadowAngle(), 135.0f);
  EXPECT_EQ(style.GetShadowOffset(), 10.0f);
  EXPECT_EQ(style.GetShadowBlur(), 0.0f);
  ShapeStyle record = style.GetStyle();
  EXPECT_EQ(record.GetVersion(), 1u);
  // The version is not kept by the style: 7 goes in and 1 comes back. It is set to 7 again below
  // so that the comparison covers the remaining fields.
  record.SetVersion(7);
  record.SetStrokeWidth(3.5f);
  record.SetShadowColor(Color{1, 2, 3, 0});
  record.SetShadowVisible(true);
  style.SetStyle(record);
  ShapeStyle back = style.GetStyle();
  EXPECT_EQ(back.GetVersion(), 1u);
  back.SetVersion(7);
  EXPECT_EQ(back, record);
}

TEST_F(Holder, ShapeRecordsBorrowTheKeptStyle) {
  ShapeStyle snapshot;
  // With no kept style the snapshot is the fallback. The same record is reused throughout, so the
  // last call must also overwrite the 9 left by the one before.
  MakeMRUShapeStyleSnapshot(snapshot);
  EXPECT_EQ(snapshot, ShapeStyle::Fallback());
  MRUShapeStyle::Init();
  ShapeStyle stored = ShapeStyle::Fallback();
  stored.SetStrokeWidth(9.0f);
  // Writes through to the singleton, which has to exist by now for the width to be found in it.
  ShapeStyle::StoreAsMRU(stored);
  EXPECT_EQ(MRUShapeStyle::GetInstance()->GetStrokeWidth(), 9.0f);
  MakeMRUShapeStyleSnapshot(snapshot);
  EXPECT_EQ(snapshot.GetStrokeWidth(), 9.0f);
  EXPECT_EQ(snapshot.GetVersion(), 1u);
  MRUShapeStyle::Terminate();
  MakeMRUShapeStyleSnapshot(snapshot);
  EXPECT_EQ(snapshot, ShapeStyle::Fallback());
}

TEST_F(Holder, TextStyleDefaults) {
  MRUTextStyle style;  // no font server: an empty font name
  EXPECT_TRUE(style.GetFontName().empty());
  EXPECT_TRUE(style.GetFillOverStroke());
  EXPECT_FALSE(style.GetStrokeVisible());
  EXPECT_TRUE(style.GetFillVisible());
  EXPECT_EQ(style.GetFontSize(), 100.0f);
  EXPECT_EQ(style.GetLeading(), 0.0f);
  EXPECT_EQ(style.GetShadowAngle(), 135.0f);
  EXPECT_EQ(style.GetFillColor().ToWord(), 0x00FFFFFFu);
  EXPECT_EQ(style.GetShadowColor().ToWord(), 0u);
}

TEST_F(Holder, TextColoursRoundTripAndClamp) {
  MRUTextStyle style;
  // The text style keeps three colour channels, so the fourth value, 99, comes back as 0.
  style.SetFillColor(Color{255, 128, 0, 99});
  EXPECT_EQ(style.GetFillColor(), (Color{255, 128, 0, 0}));
  // Colours are stored as fractions and cut, not rounded, on the way back: 0.5 gives 127, not 128.
  // A byte that came back slightly low would lose one, so all 256 values are tried, rising in two
  // channels and falling in the third.
  for (int b = 0; b < 256; ++b) {
    style.SetShadowColor(Color{uint8_t(b), uint8_t(255 - b), uint8_t(b), 0});
    EXPECT_EQ(style.GetShadowColor(), (Color{uint8_t(b), uint8_t(255 - b), uint8_t(b), 0}));
  }
  StyleRun run = style.GetStyleRun();
  run.mStrokeRed = 0.5f;
  // Values outside 0 to 1 are clamped: 1.5 gives 255 and -0.5 gives 0.
  run.mStrokeGreen = 1.5f;
  run.mStrokeBlue = -0.5f;
  style.SetStyleRun(run);
  EXPECT_EQ(style.GetStrokeColor(), (Color{127, 255, 0, 0}));
  // These must be caught before the conversion to an integer, which is undefined for them.
  // Not-a-number becomes 0, while infinity and 1e30 become 255.
  run.mStrokeRed = std::numeric_limits<float>::quiet_NaN();
  run.mStrokeGreen = std::numeric_limits<float>::infinity();
  run.mStrokeBlue = 1e30f;
  style.SetStyleRun(run);
  EXPECT_EQ(style.GetStrokeColor(), (Color{0, 255, 255, 0}));
}

TEST_F(Holder, TextStyleRunAndFontName) {
  MRUTextStyle style;
  style.SetLeading(2.0f);
  StyleRun run;
  run.mFontName = u"Other";
  run.mKerning = 4.0f;
  style.SetStyleRun(run);
  EXPECT_EQ(style.GetStyleRun(), run);
  // Leading is not part of the style run, so replacing the whole run leaves the 2 in place.
  EXPECT_EQ(style.GetLeading(), 2.0f);
  style.SetFontName(u"Named");
  EXPECT_EQ(style.GetFontName(), u"Named");
}

TEST_F(Holder, AccessorsFromSeveralThreadsSeeWholeStyles) {
  MRUShapeStyle style;
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      ShapeStyle record;
      for (int i = 0; i < 2000; ++i) {
        // Each thread writes the same number to two fields, and no other thread uses that number.
        // A record whose fields differ was therefore mixed from two writes. The values stay below
        // 40000, which a float holds exactly.
        float v = float(t * 10000 + i);
        record.SetStrokeWidth(v);
        record.SetShadowAngle(v);
        style.SetStyle(record);
        ShapeStyle seen = style.GetStyle();
        if (seen.GetStrokeWidth() != seen.GetShadowAngle()) ++torn;
        // Mixes a single-field setter in with the whole-record calls, so both kinds of access
        // compete for the style.
        style.SetFillVisible(i % 2 == 0);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(torn.load(), 0);
}

class HolderWithFonts : public BrokerFixture {
protected:
  void SetUp() override {
    BrokerFixture::SetUp();
    Start();
    fontrelstandin::Install({fontrelstandin::FamilyDesc{{{"Body-Regular", u"Body", u"Regular", true}}}});
  }
  void TearDown() override {
    MRUTextStyle::Terminate();
    FontServer::Terminate();
    // The holder's slot still shares the font server after Terminate, so the font counts can reach
    // zero only once the holder is gone. The broker is taken down after that check.
    ReferenceHolder::DestroyInstance();
    EXPECT_EQ(fontrelstandin::HeldCounts(), 0);
    BrokerFixture::TearDown();
  }
};

TEST_F(HolderWithFonts, StartOrderGivesTheTextStyleTheDefaultFont) {
  ReferenceHolder::CreateInstance();
  // The font server must come first, because a new text style takes its font name from it. Without
  // one the name would be empty.
  FontServer::Init();
  MRUTextStyle::Init();
  EXPECT_EQ(MRUTextStyle::GetInstance()->GetFontName(), u"Body-Regular");
  EXPECT_TRUE(ReferenceHolder::GetInstance()->HasFontServer());
}

TEST_F(HolderWithFonts, FailedFontServerSetsNoPointer) {
  ReferenceHolder::CreateInstance();
  // The failure strikes while the font server is being made, before it is published, so neither
  // the module's pointer nor the slot may be left holding it.
  fontrelstandin::FailProc("FRFontSetNewProc");
  EXPECT_THROW(FontServer::Init(), KNB_T_MT::CKNBError);
  EXPECT_FALSE(FontServer::GetInstance());
  EXPECT_FALSE(ReferenceHolder::GetInstance()->HasFontServer());
}

}  // namespace
