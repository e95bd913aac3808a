// The font server client against the stand-in font engine.
#include <gtest/gtest.h>

#include <new>

#include "BrokerFixture.h"
#include "Fontrel/StandInFontrel.h"
#include "KNB/StandInBroker.h"
#include "textengine/klx/FontServer.h"
#include "textengine/knb/CKNBError.h"
#include "textengine/knb/EngineInterfaces.h"

using KLX::FontServer;
using KLX::FRObjectRef;
namespace fr = fontrelstandin;
namespace sb = knbstandin;

namespace {

fr::FontDesc Font(const char* name, const char16_t* family, const char16_t* style, bool outlines = true) {
  return fr::FontDesc{name, family, style, outlines};
}

// Family 0 has no outlines; families 1 and 2 are kept; family 3 has no fonts;
// "Twin" is in both kept families; "Bitmap" exists only without outlines.
std::vector<fr::FamilyDesc> Standard() {
  return {fr::FamilyDesc{{Font("Bitmap", u"Pixel", u"Regular", false), Font("Bitmap-Bold", u"Pixel", u"Bold", false)}},
          fr::FamilyDesc{{Font("Serif-Regular", u"Serif", u"Regular"), Font("Serif-Italic", u"Serif", u"Italic"),
                          Font("Twin", u"Serif", u"Twin")}},
          fr::FamilyDesc{{Font("Sans-Regular", u"Sans", u"Regular"), Font("Twin", u"Sans", u"Twin")}},
          fr::FamilyDesc{}};
}

class FontServerTest : public BrokerFixture {
protected:
  void SetUp() override {
    BrokerFixture::SetUp();
    Start();
    fr::Install(Standard());
  }
  void TearDown() override {
    // The server goes first, so that its references are given back before the engine's counts are
    // read. The client is still running at this point and stops only afterwards.
    server_.reset();
    EXPECT_EQ(fr::HeldCounts(), 0) << "engine counts left";
    EXPECT_EQ(fr::LiveTemporaries(), 0);
    EXPECT_EQ(sb::LiveAtoms(), 0);
    BrokerFixture::TearDown();
  }
  // The server is made on first use, so a test can change the families or make a procedure fail
  // before anything is read. Resetting server_ gives a new one that reads the engine again.
  FontServer& Server() {
    if (!server_) server_ = std::make_unique<FontServer>();
    return *server_;
  }
  std::unique_ptr<FontServer> server_;
};

TEST_F(FontServerTest, KeptFamiliesAreThoseWhoseFirstFontHasOutlines) {
  EXPECT_EQ(Server().GetFamilyNames(), (std::vector<std::u16string>{u"Serif", u"Sans"}));
  // Kept positions translate to places in the engine's full list: kept 0 is family 1 and kept 1 is
  // family 2, since family 0 was dropped. Position 5 is beyond the two kept ones and comes back
  // unchanged.
  EXPECT_EQ(Server().GetFamilyIndex(0), 1u);
  EXPECT_EQ(Server().GetFamilyIndex(1), 2u);
  EXPECT_EQ(Server().GetFamilyIndex(5), 5u);
  EXPECT_EQ(Server().GetDefaultFontName(), u"Serif-Regular");  // the font's name, not the family's
}

TEST_F(FontServerTest, FontPositionsKeepTheFirstNameMet) {
  // Both start at 9, so a 0 read later must have been written by the call.
  uint32_t family = 9, font = 9;
  Server().GetFontPosition(u"Twin", family, font);
  // Twin is the third font of Serif and the second of Sans. Serif comes first, so the answer is
  // family 0, font 2.
  EXPECT_EQ(family, 0u);
  EXPECT_EQ(font, 2u);
  Server().GetFontPosition(u"Sans-Regular", family, font);
  EXPECT_EQ(family, 1u);
  EXPECT_EQ(font, 0u);
  Server().GetFontPosition(u"Bitmap", family, font);  // not in a kept family
  EXPECT_EQ(family, 0u);
  EXPECT_EQ(font, 0u);
}

TEST_F(FontServerTest, FontNameAt) {
  struct Case {
    int32_t family, font;
    std::u16string name;
  };
  // Serif has three fonts, so font 3 and font -2 are both out of range and give its first font.
  // Family 2 is past the two kept ones and is read as a place in the full list, which is Sans.
  // Family 3 has no fonts, and 4 and -1 do not exist, so the name stays as it was.
  for (const Case& c : {Case{0, 1, u"Serif-Italic"}, Case{0, 3, u"Serif-Regular"}, Case{0, -2, u"Serif-Regular"},
                        Case{1, 1, u"Twin"}, Case{2, 0, u"Sans-Regular"},  // outside the kept ones: a list index
                        Case{3, 0, u"unchanged"}, Case{4, 0, u"unchanged"}, Case{-1, 0, u"unchanged"}}) {
    std::u16string name = u"unchanged";
    Server().GetFontNameAt(c.family, c.font, name);
    EXPECT_EQ(name, c.name) << c.family << "/" << c.font;
  }
}

TEST_F(FontServerTest, StyleNames) {
  std::vector<std::u16string> names{u"old"};
  Server().GetStyleNames(0, names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Regular", u"Italic", u"Twin"}));
  // The list is emptied even when the family index is no good, so names from the call before do
  // not linger.
  Server().GetStyleNames(-3, names);
  EXPECT_TRUE(names.empty());
}

TEST_F(FontServerTest, NoKeptFamilyNamesTheListsFirstFont) {
  fr::Install({fr::FamilyDesc{{Font("Bitmap", u"Pixel", u"Regular", false)}}});
  EXPECT_TRUE(Server().GetFamilyNames().empty());
  EXPECT_EQ(Server().GetDefaultFontName(), u"Bitmap");
}

TEST_F(FontServerTest, FindFontSubstitutesAndRemembers) {
  EXPECT_FALSE(Server().CheckFontName(u"Bitmap"));  // a font of that name exists
  FRObjectRef font;
  Server().FindFont(font, u"Bitmap");
  ASSERT_TRUE(font);
  FRObjectRef serif;
  Server().FindFont(serif, u"Serif-Regular");
  ASSERT_TRUE(serif);
  EXPECT_NE(font.Get(), serif.Get());
  EXPECT_TRUE(Server().CheckFontName(u"Bitmap"));  // now remembered as substituted
  EXPECT_FALSE(Server().CheckFontName(u"Serif-Regular"));
  // Counting starts once both names have been resolved. No font name is read afterwards, so the
  // repeated searches, the substituted one included, are answered from what the server remembers.
  fr::ResetCallCounts();
  FRObjectRef again;
  Server().FindFont(again, u"Bitmap");
  Server().FindFont(again, u"Serif-Regular");
  EXPECT_EQ(again.Get(), serif.Get());
  EXPECT_EQ(fr::CallCount("FRFontDictGetFontNameProc"), 0u);
  EXPECT_TRUE(Server().CheckFontName(u"Nowhere"));
}

TEST_F(FontServerTest, EmptySetHasNoSubstitute) {
  fr::Install({});
  FRObjectRef font;
  Server().FindFont(font, u"Any");
  EXPECT_FALSE(font);
  EXPECT_TRUE(Server().GetDefaultFontName().empty());
  // The server built on the empty set is dropped before the families change, so the next one
  // starts from the new list.
  server_.reset();
  fr::Install({fr::FamilyDesc{}});
  Server().FindFont(font, u"Any");
  EXPECT_FALSE(font);
}

TEST_F(FontServerTest, SyncRebuildsOnlyWhenTheStampMoves) {
  FRObjectRef font;
  Server().FindFont(font, u"Serif-Regular");
  EXPECT_TRUE(Server().SyncFontSet());  // the first stamp differs from 0
  EXPECT_EQ(Server().GetChangeStamp(), 1u);
  Server().FindFont(font, u"Serif-Regular");
  fr::ResetCallCounts();
  EXPECT_FALSE(Server().SyncFontSet());
  Server().FindFont(font, u"Serif-Regular");
  EXPECT_EQ(fr::CallCount("FRFontDictGetFontNameProc"), 0u);  // still found in the cache
  // The reference is let go before the families that its font belongs to are replaced.
  font = FRObjectRef();
  fr::ChangeFamilies({fr::FamilyDesc{{Font("Mono", u"Mono", u"Regular")}}});
  EXPECT_TRUE(Server().SyncFontSet());
  EXPECT_EQ(Server().GetFamilyNames(), std::vector<std::u16string>{u"Mono"});
  EXPECT_EQ(Server().GetDefaultFontName(), u"Mono");
}

TEST_F(FontServerTest, NoFontSet) {
  fr::SetNoFontSet(true);
  EXPECT_FALSE(Server().GetFontSet());
  EXPECT_TRUE(Server().GetDefaultFontName().empty());
  FRObjectRef font;
  Server().FindFont(font, u"Serif-Regular");
  EXPECT_FALSE(font);
  EXPECT_TRUE(Server().CheckFontName(u"Serif-Regular"));
  EXPECT_FALSE(Server().SyncFontSet());
  std::vector<std::u16string> names{u"kept"};
  Server().GetStyleNames(0, names);
  // Without a font set the call leaves the caller's list alone, whereas a bad family index empties
  // it.
  EXPECT_EQ(names, std::vector<std::u16string>{u"kept"});
}

TEST_F(FontServerTest, EngineErrorsAreThrown) {
  // Component QOR with code 1 is the pair that stands for lack of memory. The same procedure
  // failing with another component and code gives CKNBError.
  fr::FailProc("FRFamilyListNewListProc", "QOR", 1);
  EXPECT_THROW(FontServer(), std::bad_alloc);
  fr::FailProc("FRFamilyListNewListProc", "FR", 7);
  EXPECT_THROW(FontServer(), KNB_T_MT::CKNBError);
  fr::FailProc("");
  fr::FailProc("FRFontSetSyncProc", "FR", 9);
  EXPECT_THROW(Server().SyncFontSet(), KNB_T_MT::CKNBError);
  // The failed constructors and the failed sync must all have given their error back by now.
  EXPECT_EQ(sb::LiveErrors(), 0);
}

TEST_F(FontServerTest, NamesAtTheBufferLimit) {
  fr::SetReportedNameLength(1000);
  EXPECT_EQ(Server().GetFamilyNames()[0].size(), 1000u);
  // The names were read for the first length, so a new server is needed to see the second. Both
  // 1000 and 5000 end up as 1000 characters.
  server_.reset();
  fr::SetReportedNameLength(5000);  // more than the buffer: cut to it
  EXPECT_EQ(Server().GetFamilyNames()[0].size(), 1000u);
}

TEST_F(FontServerTest, FontThatIsNoLongerAliveIsAbsent) {
  fr::KillFont(1, 0);
  // A family is judged by its first font. With Serif-Regular gone the whole Serif family drops
  // out, although its other two fonts are still alive.
  EXPECT_EQ(Server().GetFamilyNames(), std::vector<std::u16string>{u"Sans"});
}

TEST_F(FontServerTest, StoppedClientRaisesTheMissingInterfaceError) {
  Server();
  KNB_T_MT::KNBClientTerminate();
  // The server was built while the client ran. Moving the count makes its tables stale, and a
  // stopped client does not reload them, so the next call throws.
  sb::BumpUnregisterCount();
  try {
    Server().GetDefaultFontName();
    FAIL();
  } catch (const KNB_T_MT::CKNBError& e) {
    EXPECT_STREQ(e.what(), "Missing Interface");
  }
  server_.reset();  // its releases still reach the engine through the tables it loaded
}

TEST(EngineInterfaces, TheClientKnowsEveryEngineTable) {
  int32_t count = 0;
  const KNB_T_MT::EngineInterfaceInfo* list = KNB_T_MT::EngineInterfaceList(count);
  int32_t pairs = 0;
  for (int32_t i = 0; i < count; ++i) pairs += list[i].pairs;
  // Both totals are fixed here, so adding or removing a table or a pair has to be matched in this
  // test.
  EXPECT_EQ(count, 115);
  EXPECT_EQ(pairs, 1383 - 90);
  EXPECT_STREQ(KNB_T_MT::EnginePairName("FRFontDictInterface", 3).proc, "FRFontDictHasOutlinesProc");
  EXPECT_STREQ(KNB_T_MT::EnginePairName("FRFontDictInterface", 203).method, "Slot203");
  EXPECT_STREQ(KNB_T_MT::EnginePairName("RPVPathInterface", 0).proc, "RPVPathSlot0Proc");
  // An unknown interface name answers null and does not throw, so callers have to check the
  // pointer.
  EXPECT_EQ(KNB_T_MT::EngineInterface("NoSuchInterface"), nullptr);
}

}  // namespace
