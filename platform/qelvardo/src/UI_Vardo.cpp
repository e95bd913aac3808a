/*
 * Turns a layout script into a tree of dialog nodes and runs the dialog modally. The stream is
 * read whole into a string, the lexer cuts that into tokens, and a recursive parser with one token
 * of lookahead creates each node as soon as its argument list is closed, before its children are
 * read. Errors leave as ScriptError from whichever stage meets them. UI_Vardo then sets the parent
 * window, lets the subclass fill the controls and starts the run, in that order.
 */
#include "qelvardo/UI_Vardo.h"

#include <cctype>
#include <map>
#include <sstream>
#include <vector>

#include "qelcore/utility/TextConversion.h"

namespace qelvardo {
namespace {

// 1,048,576 bytes; a script of exactly this size is still accepted.
constexpr std::size_t kMaxScriptBytes = 1u << 20;
// ParseView calls itself for each level, so this also bounds the call stack.
constexpr int kMaxNesting = 32;

enum class Tok { End, Word, Text, Quoted, Number, Punct };

struct Token {
  Tok kind = Tok::End;
  std::string text;
};

class Lexer {
public:
  explicit Lexer(std::string text) : mText(std::move(text)) {}

  Token Next() {
    SkipSpace();
    Token t;
    // The default kind is End, and further calls at the end of the text keep returning it.
    if (mPos >= mText.size()) return t;
    const char c = mText[mPos];
    if (c == '"' || c == '\'') {
      const char quote = c;
      ++mPos;
      const std::size_t start = mPos;
      while (mPos < mText.size() && mText[mPos] != quote) ++mPos;
      if (mPos >= mText.size()) throw ScriptError("unterminated text in layout script");
      t.kind = quote == '"' ? Tok::Text : Tok::Quoted;
      // There are no escapes: a text runs to the next quote of the same sort, and may hold the
      // other sort, line breaks or "//".
      t.text = mText.substr(start, mPos - start);
      ++mPos;
      return t;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const std::size_t start = mPos;
      while (mPos < mText.size() && (std::isalnum(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == '_')) ++mPos;
      t.kind = Tok::Word;
      t.text = mText.substr(start, mPos - start);
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      // Takes a leading minus, then digits and dots in any arrangement. The number stays text and
      // is not converted here.
      const std::size_t start = mPos++;
      while (mPos < mText.size() && (std::isdigit(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == '.')) ++mPos;
      t.kind = Tok::Number;
      t.text = mText.substr(start, mPos - start);
      return t;
    }
    if (c == '{' || c == '}' || c == '(' || c == ')' || c == ':' || c == ',' || c == ';') {
      ++mPos;
      t.kind = Tok::Punct;
      t.text = std::string(1, c);
      return t;
    }
    throw ScriptError(std::string("unexpected character in layout script: ") + c);
  }

private:
  // Skips white space, NUL characters and "//" comments, looping because a comment may be followed
  // by more of them.
  void SkipSpace() {
    for (;;) {
      while (mPos < mText.size() && (std::isspace(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == '\0')) ++mPos;
      if (mPos + 1 < mText.size() && mText[mPos] == '/' && mText[mPos + 1] == '/') {
        while (mPos < mText.size() && mText[mPos] != '\n') ++mPos;
        continue;
      }
      return;
    }
  }

  std::string mText;
  std::size_t mPos = 0;
};

class Parser {
public:
  // Loads the first token, since the parsing methods inspect mTok before they advance.
  explicit Parser(std::string text) : mLexer(std::move(text)) { Advance(); }

  std::shared_ptr<qelui::UI_Dialog> Parse() {
    ExpectWord("layout");
    if (mTok.kind != Tok::Word) throw ScriptError("layout name expected");
    Advance();
    Expect("{");
    // A scratch parent for the outermost views. It is discarded after parsing, as the dialog is
    // returned through mDialog.
    auto root = std::make_shared<qelui::UI_Node>(qelui::NodeKind::Container, std::string());
    while (!IsPunct("}")) ParseView(*root, 1);
    Expect("}");
    if (mTok.kind != Tok::End) throw ScriptError("text after the layout");
    if (!mDialog) throw ScriptError("layout without a dialog view");
    return mDialog;
  }

private:
  void Advance() { mTok = mLexer.Next(); }
  bool IsPunct(const char* p) const { return mTok.kind == Tok::Punct && mTok.text == p; }
  void Expect(const char* p) {
    if (!IsPunct(p)) throw ScriptError(std::string("'") + p + "' expected in layout script");
    Advance();
  }
  void ExpectWord(const char* w) {
    if (mTok.kind != Tok::Word || mTok.text != w) throw ScriptError(std::string("'") + w + "' expected in layout script");
    Advance();
  }

  // Parses one view and its subtree. On entry mTok is the first word of the view; on return it is
  // the token after the closing '}' or ';'.
  void ParseView(qelui::UI_Node& parent, int depth) {
    if (depth > kMaxNesting) throw ScriptError("layout script nested too deeply");
    // A leading "view" is always taken as the optional prefix, so it cannot serve alone as a kind.
    if (mTok.kind == Tok::Word && mTok.text == "view") Advance();
    if (mTok.kind != Tok::Word) throw ScriptError("view kind expected in layout script");
    const std::string kind = mTok.text;
    Advance();
    std::map<std::string, std::string> args;
    Expect("(");
    while (!IsPunct(")")) {
      if (mTok.kind != Tok::Word) throw ScriptError("argument name expected in layout script");
      const std::string key = mTok.text;
      Advance();
      Expect(":");
      if (mTok.kind == Tok::End || mTok.kind == Tok::Punct) throw ScriptError("argument value expected in layout script");
      // Only the token's text is kept, so a bare word and a quoted text mean the same. A repeated
      // argument overwrites the earlier one.
      args[key] = mTok.text;
      Advance();
      // A comma right before ')' is accepted, because the loop test then ends the list.
      if (IsPunct(",")) Advance();
      else if (!IsPunct(")")) throw ScriptError("',' or ')' expected in layout script");
    }
    Expect(")");
    // The node is made before its children so that they can attach to it, and so that mDialog is
    // set when they are checked.
    std::shared_ptr<qelui::UI_Node> node = MakeNode(kind, args, parent);
    if (IsPunct("{")) {
      Advance();
      while (!IsPunct("}")) {
        // Without this test an unclosed block would be reported as a missing view kind.
        if (mTok.kind == Tok::End) throw ScriptError("'}' expected in layout script");
        ParseView(*node, depth + 1);
      }
      Advance();
    } else {
      Expect(";");
    }
  }

  // A missing argument reads as an empty string, so a view without an identifier gets an empty
  // one. Arguments that no kind asks for are ignored.
  static std::string Arg(const std::map<std::string, std::string>& args, const char* key) {
    auto it = args.find(key);
    return it == args.end() ? std::string() : it->second;
  }

  std::shared_ptr<qelui::UI_Node> MakeNode(const std::string& kind, const std::map<std::string, std::string>& args,
                                           qelui::UI_Node& parent) {
    std::shared_ptr<qelui::UI_Node> node;
    const std::string id = Arg(args, "identifier");
    if (kind == "qel_dialog") {
      if (mDialog) throw ScriptError("a layout holds one dialog");
      mDialog = std::make_shared<qelui::UI_Dialog>(id);
      mDialog->SetName(LocalizeText(Arg(args, "name")));
      // Returns before AddChild, so the dialog has no parent node and its own views attach
      // straight to it.
      return mDialog;  // the dialog is the root of the view tree
    }
    // Also refuses a container wrapped around the dialog, since the container is made before the
    // dialog exists.
    if (!mDialog) throw ScriptError("views outside the dialog view");
    if (kind == "qel_popup") {
      node = std::make_shared<qelui::UI_Popup>(id);
      node->SetName(LocalizeText(Arg(args, "label")));
    } else if (kind == "qel_checkbox") {
      node = std::make_shared<qelui::UI_Checkbox>(id);
      node->SetName(LocalizeText(Arg(args, "name")));
    } else if (kind == "qel_button") {
      node = std::make_shared<qelui::UI_Button>(id);
      node->SetName(LocalizeText(Arg(args, "name")));
    } else if (kind == "qel_static_text") {
      node = std::make_shared<qelui::UI_Node>(qelui::NodeKind::Text, id);
      node->SetName(LocalizeText(Arg(args, "name")));
    } else if (kind == "qel_ok_cancel_row") {
      node = std::make_shared<qelui::UI_Node>(qelui::NodeKind::Container, id);
      auto ok = std::make_shared<qelui::UI_Button>("okButton");
      ok->SetName(u"OK");
      auto cancel = std::make_shared<qelui::UI_Button>("cancelButton");
      cancel->SetName(u"Cancel");
      node->AddChild(ok);
      node->AddChild(cancel);
    } else {
      // An unknown kind is no error; its children are still parsed and kept beneath it.
      node = std::make_shared<qelui::UI_Node>(qelui::NodeKind::Container, id);
    }
    parent.AddChild(node);
    return node;
  }

  Lexer mLexer;
  Token mTok;
  std::shared_ptr<qelui::UI_Dialog> mDialog;
};

}  // namespace

std::u16string LocalizeText(const std::string& text) {
  std::string shown = text;
  if (shown.rfind("$$$/", 0) == 0) {
    const auto eq = shown.find('=');
    // The first '=' splits key from default, so "$$$/a=b=c" shows "b=c". A key without '=' shows
    // nothing.
    shown = eq == std::string::npos ? std::string() : shown.substr(eq + 1);
  }
  const std::u16string in = qelcore::utility::UTF8ToUTF16(shown);
  const std::u16string rsquo = u"#{rsquo}";
  std::u16string out;
  out.reserve(in.size());
  for (std::size_t at = 0; at < in.size();) {
    // compare shortens the range at the end of the text, so a tail shorter than the marker just
    // fails to match.
    if (in.compare(at, rsquo.size(), rsquo) == 0) {
      out.push_back(u'\u2019');
      at += rsquo.size();
    } else {
      out.push_back(in[at++]);
    }
  }
  return out;
}

std::shared_ptr<qelui::UI_Dialog> BuildDialogFromScript(std::istream& script) {
  std::string text;
  char buffer[4096];
  // The last short block makes read fail yet still has a count: 5000 bytes arrive as 4096, then
  // 904, and a third read with count 0 ends the loop.
  while (script.read(buffer, sizeof buffer) || script.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(script.gcount()));
    // Tested after each block, so an endless stream is given up soon after the limit.
    if (text.size() > kMaxScriptBytes) throw ScriptError("layout script too long");
  }
  return Parser(std::move(text)).Parse();
}

UI_Vardo::UI_Vardo(std::string name, void* drawingSupplier, void* parentWindow)
    : mName(std::move(name)), mDrawingSupplier(drawingSupplier), mParentWindow(parentWindow) {}

UI_Vardo::~UI_Vardo() = default;

// Releases this object's reference only; a pointer copied from GetDialog keeps the tree alive.
void UI_Vardo::Destruction() { mDialog.reset(); }

int32_t UI_Vardo::ParseVardoScript(std::istream& script) {
  mStream = &script;
  // A script error throws before the assignment, so a dialog from an earlier call stays in place.
  mDialog = BuildDialogFromScript(script);
  mDialog->SetParent(mParentWindow);
  // If this throws, the dialog is not run and mResult keeps its earlier value.
  OnInit();
  mResult = mDialog->RunModal();
  // Runs after mResult is stored, so an override can already read the result code.
  SetupPostCloseCallback();
  return mResult;
}

}  // namespace qelvardo
