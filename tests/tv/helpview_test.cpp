// The help window on the headless terminal: the topic of the context, references by Tab,
// Enter, Backspace and the mouse, and the search of the help file.
#include "tv/helpview.h"

#include <gtest/gtest.h>

#include "platform/term/headless.h"
#include "tests/support/test_support.h"
#include "tv/app.h"
#include "tv/bufstream.h"
#include "tv/helpcompile.h"

namespace kade::tv {
namespace {

using kade::test::TempDir;
using kade::test::WriteFile;

// An application whose palette carries the help window's eight entries.
class HelpApp : public TApplication {
 public:
  explicit HelpApp(term::Terminal& t) : TApplication(t) { Init(); }
  const TPalette& GetPalette() const override {
    static const TPalette p = StandardAppPalette(apColor) + std::string("\x37\x3F\x3A\x13\x13\x30\x3E\x1E", 8);
    return p;
  }
};

const char kTopics[] =
    ".topic Start=2\n"
    " The start topic\n"
    "\n"
    "Go to {the second:Second} or {the third:Third}.\n"
    ".topic Second=5\n"
    " The second topic\n"
    ".topic Third=7\n"
    " The third topic\n";

std::string HelpBytes() {
  HelpSource src;
  std::vector<std::string> errors;
  EXPECT_TRUE(CompileHelpSource(kTopics, "t", src, errors));
  return EncodeHelpFile(src.topics, src.contexts, src.topicOf);
}

class HelpViewTest : public ::testing::Test {
 protected:
  term::HeadlessTerminal term;
};

TEST_F(HelpViewTest, TabEnterBackspaceAndTheMouseFollowReferences) {
  HelpApp app(term);
  THelpFile file(std::make_unique<TMemoryStream>(HelpBytes()));
  ASSERT_TRUE(file.ok());
  auto* w = new THelpWindow(file, 2);
  THelpViewer* v = w->viewer;
  term.Then([&] {
    EXPECT_TRUE(term.Shows("The start topic")) << term.Text();
    EXPECT_TRUE(term.Shows("Help"));
    EXPECT_EQ(v->selected(), 0);
  });
  term.Key(kbTab);
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_EQ(v->context(), 7);
    EXPECT_TRUE(term.Shows("The third topic")) << term.Text();
  });
  term.Key(kbBack);
  term.Then([&] { EXPECT_EQ(v->context(), 2); });
  term.Key(kbShiftTab);  // wraps round to the last reference
  term.Then([&] { EXPECT_EQ(v->selected(), 1); });
  // A click on "the second": the window is centred (50 x 18 on the 80 x 23 desktop), so its
  // interior starts at screen column 16, row 4; the reference is on the topic's third line.
  term.Click(16 + 6 + 2, 4 + 2);
  term.Then([&] {
    EXPECT_EQ(v->context(), 5);
    EXPECT_TRUE(term.Shows("The second topic")) << term.Text();
  });
  term.Key(kbEsc);
  app.ValidView(w);
  EXPECT_EQ(TProgram::deskTop->ExecView(w), cmCancel);
  delete w;
}

TEST_F(HelpViewTest, ShowHelpFindsTheFileOrSaysItCannot) {
  HelpApp app(term);
  TempDir cwd, program;
  cwd.ChangeInto();
  uint16_t result = 0;
  EXPECT_FALSE(ShowHelp("KADEHLP.HLP", program.path(), 2, &result));
  WriteFile(program.File("KADEHLP.HLP"), "not a help file");
  EXPECT_FALSE(ShowHelp("KADEHLP.HLP", program.path(), 2, &result));
  WriteFile(program.File("KADEHLP.HLP"), HelpBytes());
  term.Then([&] { EXPECT_TRUE(term.Shows("The second topic")) << term.Text(); });
  term.Key(kbEsc);
  EXPECT_TRUE(ShowHelp("KADEHLP.HLP", program.path(), 5, &result));
  EXPECT_EQ(result, cmCancel);
}

}  // namespace
}  // namespace kade::tv
