// The sequence dialog: its layout resource, what it offers and what the
// user's choices give.
#include <sstream>

#include "ImportFixture.h"
#include "Plugin/ModuleHandle.h"
#include "import/SequenceDialog.h"
#include "qelui/ModalDriver.h"
#include "resources/DialogScript.h"

namespace {

using qelui::UI_Dialog;

// Makes sequences that differ in name alone, so a test can tell two of them apart just by name or
// by position.
BE::ISequenceRef MakeSequence(const std::u16string& name) {
  return BE::SequenceFactory::CreateSequence(name, qelmediatypes::kFrameRate_VideoPAL, BE::FrameRect{0, 0, 720, 576},
                                             qelmediatypes::PixelAspectRatio(), 0, 5292000, TVM::AudioChannelType{});
}

// RunSequenceDialog takes index and audio as starting values and writes the user's choices back
// into them, so a test sets both before Run and reads them after it.
class SequenceDialogTest : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    // Two sequences share the name "Edit" on purpose: a choice carried back by name could not tell
    // them apart, a position can.
    sequences = {MakeSequence(u"Edit"), MakeSequence(u"Titles"), MakeSequence(u"Edit")};
  }
  /// Runs the dialog; the driver sees it first.
  bool Run(qelui::ModalDriver driver) {
    // The driver stands in for the user. It is copied into the callback, while this is captured so
    // that the callback can record the dialog.
    qelui::SetModalDriver([this, driver](UI_Dialog& d) {
      // Sharing ownership keeps the dialog's nodes alive after RunSequenceDialog returns, so a
      // test can still read its popup.
      seen = d.shared_from_this();
      return driver(d);
    });
    return Tandrel::RunSequenceDialog(registry(), sequences, index, audio);
  }
  // NodeCast throws InvalidTypeConversion when the node has another type, so a changed layout
  // fails here and not in a later check.
  static std::shared_ptr<qelui::UI_Popup> Popup(UI_Dialog& d) {
    return qelui::NodeCast<qelui::UI_Popup>(d.FindNode("sequencePopup"));
  }
  static std::shared_ptr<qelui::UI_Checkbox> Checkbox(UI_Dialog& d) {
    return qelui::NodeCast<qelui::UI_Checkbox>(d.FindNode("audioCheckbox"));
  }

  std::vector<BE::ISequenceRef> sequences;
  // Zero-based position in sequences, or -1 for "All Sequences". The popup has that extra item in
  // front, so popup value 2 gives index 1.
  int32_t index = -1;
  bool audio = true;
  std::shared_ptr<qelui::UI_Node> seen;
};

TEST(DialogScriptResource, IsTheLayoutScriptFoundThroughTheModuleHandle) {
  EXPECT_EQ(TandrelResources::kDialogScriptSize, 517u);
  const Tandrel::ModuleResource* r = Tandrel::FindModuleResource(Tandrel::GetModuleHandle(), "TXT", "tndl_dialog_script");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->size, 517u);
  // The length comes from the resource's size, not from a terminator, so a stray zero byte would
  // stay in the text for the check below to find.
  const std::string text(reinterpret_cast<const char*>(r->bytes), r->size);
  EXPECT_EQ(text.substr(0, 19), "layout my_dialog\r\n{");
  EXPECT_EQ(text.substr(text.size() - 5), "}\r\n} ");
  EXPECT_EQ(text.find('\0'), std::string::npos);
  std::istringstream in(text);
  auto dialog = qelvardo::BuildDialogFromScript(in);
  EXPECT_EQ(dialog->GetIdentifier(), "TndlProImport");
  EXPECT_EQ(dialog->GetName(), u"Tandrel Importer");
  EXPECT_EQ(dialog->FindNode("sequencePopup")->GetName(), u"Select Sequence:");
  EXPECT_EQ(dialog->FindNode("audioCheckbox")->GetName(), u"Import Audio");
  EXPECT_NE(dialog->FindNode("okButton"), nullptr);
  EXPECT_NE(dialog->FindNode("cancelButton"), nullptr);
}

TEST_F(SequenceDialogTest, OffersAllSequencesFirstThenEverySequenceInOrder) {
  ASSERT_TRUE(Run([](UI_Dialog&) { return UI_Dialog::kResultOK; }));
  // The cast down holds because Run stores nothing but the UI_Dialog handed to the driver.
  auto popup = Popup(static_cast<UI_Dialog&>(*seen));
  EXPECT_EQ(popup->GetItems(), (std::vector<std::u16string>{u"All Sequences", u"Edit", u"Titles", u"Edit"}));
  EXPECT_EQ(index, -1);  // "All Sequences" stays selected
  EXPECT_TRUE(audio);    // the checkbox starts checked
}

TEST_F(SequenceDialogTest, Choices) {
  struct Case {
    const char* name;
    int32_t popupValue;  // -1: leave the selection
    int checkbox;        // -1: leave it
    bool pressOK;
    bool answer;
    int32_t index;
    bool audio;
  };
  const Case cases[] = {
      {"defaults", -1, -1, true, true, -1, true},
      {"the second sequence", 2, -1, true, true, 1, true},
      {"the later of two same names is picked by position", 3, -1, true, true, 2, true},
      {"all sequences, audio off", 0, 0, true, true, -1, false},
      {"cancel leaves the values", 2, 0, false, false, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cancel starts from 7, which none of the popup's four items can give, so finding 7 afterwards
    // proves that index was not written.
    index = c.pressOK ? -1 : 7;
    audio = true;
    const bool answer = Run([&c](UI_Dialog& d) {
      if (c.popupValue >= 0) Popup(d)->SetValue(c.popupValue);
      if (c.checkbox >= 0) Checkbox(d)->SetValue(c.checkbox);
      // The pressed button decides the answer: the driver returns 0 in every case, yet OK must
      // give true and Cancel false.
      d.Press(c.pressOK ? d.GetOKButton() : d.GetCancelButton());
      return 0;
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(audio, c.audio);
  }
}

TEST_F(SequenceDialogTest, CheckboxStartsFromTheSessionsFlag) {
  audio = false;
  ASSERT_TRUE(Run([](UI_Dialog& d) {
    EXPECT_EQ(Checkbox(d)->GetValue(), 0);
    return UI_Dialog::kResultOK;
  }));
  EXPECT_FALSE(audio);
}

TEST_F(SequenceDialogTest, WithoutTheFamilyUISuiteNoDialogIsShown) {
  host().Reset();
  // The suite has to be withheld before the new registry is made, so that the registry used below
  // works on a host without it.
  host().WithholdSuite("KV QEL Suite");
  mRegistry = std::make_unique<SuiteRegistry>(host().GetBasicSuite(), kPluginID);
  const uint64_t before = qelui::ModalRunCount();
  // A missing suite counts as consent: the call answers true and keeps the defaults, which means
  // all sequences with audio.
  EXPECT_TRUE(Tandrel::RunSequenceDialog(registry(), sequences, index, audio));
  EXPECT_EQ(qelui::ModalRunCount(), before);
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(audio);
}

TEST_F(SequenceDialogTest, FailingMainWindowCallThrowsItsCode) {
  host().FailProcedure("QEL.GetMainWindow", 9);
  EXPECT_THROW(
      {
        try {
          Tandrel::RunSequenceDialog(registry(), sequences, index, audio);
        } catch (int32_t code) {
          EXPECT_EQ(code, 9);
          // EXPECT_THROW checks the type alone, so the code is compared in the inner catch and
          // then thrown on for the macro to see.
          throw;
        }
      },
      int32_t);
}

TEST(SequenceDialogNodes, NodeOfAnotherTypeRaisesTheConversionError) {
  auto popup = std::make_shared<qelui::UI_Popup>("x");
  try {
    qelui::NodeCast<qelui::UI_Checkbox>(popup);
    FAIL();
  } catch (const qelui::InvalidTypeConversion& e) {
    EXPECT_STREQ(e.what(), "$$$/qelcore/utility/Error/InvalidTypeConversion=Invalid type conversion.");
  }
}

TEST(LayoutScript, MalformedScriptsAreRefused) {
  // In order: nothing at all, no layout name, an unclosed layout, an unclosed string, a layout
  // whose content is no view, an attribute without its colon, and text after the end.
  const char* scripts[] = {
      "", "layout", "layout x {", "layout x { view qel_dialog(name: \"a) { } }", "layout x { column() { } }",
      "layout x { view qel_dialog(identifier:'d') { qel_popup(label \"a\"); } }",
      "layout x { view qel_dialog() { } } trailing",
  };
  for (const char* s : scripts) {
    SCOPED_TRACE(s);
    std::istringstream in(s);
    EXPECT_THROW(qelvardo::BuildDialogFromScript(in), qelvardo::ScriptError);
  }
  // A hundred columns opened inside one another and none of them closed must also end in
  // ScriptError.
  std::string deep = "layout x { view qel_dialog() { ";
  for (int i = 0; i < 100; ++i) deep += "column() { ";
  std::istringstream in(deep);
  EXPECT_THROW(qelvardo::BuildDialogFromScript(in), qelvardo::ScriptError);
}

}  // namespace

namespace {

TEST(LayoutScript, TextsShowTheirDefaultPart) {
  // The shown text is what follows the equals sign, with #{rsquo} turned into U+2019. A key
  // without a default gives an empty text, and a string without the $$$ prefix passes unchanged.
  EXPECT_EQ(qelvardo::LocalizeText("$$$/KV/x=Can#{rsquo}t go"), u"Can\u2019t go");
  EXPECT_EQ(qelvardo::LocalizeText("$$$/KV/no-default"), u"");
  EXPECT_EQ(qelvardo::LocalizeText("plain"), u"plain");
}

}  // namespace
