// Help files: the source language, the stored form, layout of topics, finding the file,
// and the help files the build makes.
#include "tv/helpfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/dos/dos.h"
#include "tests/support/test_support.h"
#include "tv/bufstream.h"
#include "tv/helpcompile.h"

namespace {

using namespace kade::tv;
using kade::test::BinDir;
using kade::test::TempDir;
using kade::test::WriteFile;

// Checks help files from source text to stored bytes and back to laid-out lines. Compile turns
// source into a HelpSource, EncodeHelpFile makes the bytes of it, and OpenBytes reads those
// through a THelpFile over a memory stream, so most cases need no file on disk. The compiler and
// stored-form cases share kSource, so a change to its text moves the contexts, offsets and strings
// expected in several tests. The layout case builds its topic by hand, and the last two cases work
// on real files.
HelpSource Compile(std::string_view src) {
  HelpSource out;
  std::vector<std::string> errors;
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed compile is only
  // recorded and the caller still gets whatever is in out.
  EXPECT_TRUE(CompileHelpSource(src, "t.txt", out, errors)) << (errors.empty() ? "" : errors[0]);
  return out;
}

// Leaves ok() and status() to the caller, because the tests of broken bytes expect the opening to
// fail.
std::unique_ptr<THelpFile> OpenBytes(std::string bytes) {
  return std::make_unique<THelpFile>(std::make_unique<TMemoryStream>(std::move(bytes)));
}

std::vector<std::string> Lines(const THelpTopic& t, int width, std::vector<HelpRefPlace>* places = nullptr) {
  std::vector<std::string> lines;
  std::vector<HelpRefPlace> p;
  t.Layout(width, lines, p);
  if (places) *places = p;
  return lines;
}

// Intro refers forward to Other, Other answers to two contexts, and a doubled brace stands for a
// literal one.
const char kSource[] =
    "; the test topics\n"
    ".topic Intro=0\n"
    " Heading\n"
    "\n"
    "First paragraph flows over\n"
    "two source lines, see {the other topic:Other}.\n"
    "\n"
    "  indented fixed line\n"
    ".topic Other=5,7\n"
    "Back to {Intro}. A {{brace}.\n";

TEST(HelpCompiler, ParagraphsFixedLinesAndReferences) {
  HelpSource src = Compile(kSource);
  ASSERT_EQ(src.topics.size(), 2u);
  const THelpTopic& intro = src.topics[0];
  // The five are the heading, an empty line, the two joined source lines, another empty line and
  // the indented line.
  ASSERT_EQ(intro.paragraphs.size(), 5u);
  EXPECT_FALSE(intro.paragraphs[0].wrap);
  EXPECT_EQ(intro.paragraphs[0].text, "Heading");
  EXPECT_EQ(intro.paragraphs[1].text, "");
  EXPECT_TRUE(intro.paragraphs[2].wrap);
  EXPECT_EQ(intro.paragraphs[2].text, "First paragraph flows over two source lines, see the other topic.");
  // The source has two blanks in front: the first only marks the line as fixed and is dropped, the
  // second is text.
  EXPECT_EQ(intro.paragraphs[4].text, " indented fixed line");
  ASSERT_EQ(intro.crossRefs.size(), 1u);
  EXPECT_EQ(intro.crossRefs[0].target, 5);  // a shared topic is reached through its first context
  // Offset and length count in the finished text, after the source lines are joined and the braces
  // and target name are gone.
  EXPECT_EQ(intro.paragraphs[2].text.substr(intro.crossRefs[0].offset, intro.crossRefs[0].length), "the other topic");
  EXPECT_EQ(src.topics[1].paragraphs[0].text, "Back to Intro. A {brace}.");
  EXPECT_EQ(src.topics[1].crossRefs[0].target, 0);
  EXPECT_EQ(src.contexts, (std::vector<uint16_t>{0, 5, 7}));
}

// Each source breaks one rule. The fourth shows that topic names are compared without regard to
// case, and 70000 fails because a context has 16 bits.
TEST(HelpCompiler, ErrorsNameTheLine) {
  struct Case {
    const char* source;
    const char* message;
  } cases[] = {
      {"text first\n.topic A=1\nx\n", "t.txt:1: text before"},
      {".topic A=1\nsee {Missing}\n", "t.txt:2: reference to an unknown topic"},
      {".topic A=1\nx\n.topic B=1\ny\n", "t.txt:3: help context 1 already has a topic"},
      {".topic A=1\nx\n.topic a=2\ny\n", "t.txt:3: topic name given twice"},
      {".topic A=70000\nx\n", "t.txt:1: a help context is a number"},
      {".topic A=1\nopen {brace\n", "t.txt:2: '{' without '}'"},
      {".topic A=1\n.include x\n", "t.txt:2: unknown directive"},
      {".topic A=1\n\n", "topic A has no text"},
  };
  for (const Case& c : cases) {
    HelpSource out;
    std::vector<std::string> errors;
    EXPECT_FALSE(CompileHelpSource(c.source, "t.txt", out, errors)) << c.source;
    ASSERT_FALSE(errors.empty()) << c.source;
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
}

TEST(HelpCompiler, ContextLists) {
  std::set<uint16_t> s;
  // Both ends of a range belong to it, and a blank after a comma is accepted.
  EXPECT_TRUE(ParseContextList("0-2,4, 23", s));
  EXPECT_EQ(s, (std::set<uint16_t>{0, 1, 2, 4, 23}));
  // An open range, a reversed one, a word, an empty item and a number above 65535.
  for (const char* bad : {"1-", "5-2", "a", "1,,2", "70000"}) {
    std::set<uint16_t> t;
    EXPECT_FALSE(ParseContextList(bad, t)) << bad;
  }
}

TEST(HelpFile, StoredFormRoundTrips) {
  HelpSource src = Compile(kSource);
  std::string bytes = EncodeHelpFile(src.topics, src.contexts, src.topicOf);
  EXPECT_EQ(bytes.substr(0, 8), std::string(kHelpSignature, 8));
  auto help = OpenBytes(bytes);
  ASSERT_TRUE(help->ok());
  EXPECT_EQ(help->Contexts(), (std::vector<uint16_t>{0, 5, 7}));
  // 7 is the second context of Other and must lead to the same topic as 5.
  THelpTopic t = help->GetTopic(7);
  ASSERT_EQ(t.paragraphs.size(), 1u);
  EXPECT_EQ(t.paragraphs[0].text, "Back to Intro. A {brace}.");
  EXPECT_EQ(help->GetTopic(0).crossRefs.size(), 1u);
  THelpTopic none = help->GetTopic(3);
  ASSERT_EQ(none.paragraphs.size(), 1u);
  EXPECT_EQ(none.paragraphs[0].text, kNoHelpText);
}

TEST(HelpFile, BrokenFilesAreRefusedOrShowNoHelp) {
  HelpSource src = Compile(kSource);
  std::string good = EncodeHelpFile(src.topics, src.contexts, src.topicOf);
  {
    std::string bad = good;
    bad[0] = 'X';
    EXPECT_EQ(OpenBytes(bad)->status(), stInitError);
  }
  // Ten bytes still hold the whole 8-byte signature, so it is the missing rest of the header that
  // is noticed.
  EXPECT_EQ(OpenBytes(good.substr(0, 10))->status(), stInitError);  // cut inside the header
  EXPECT_EQ(OpenBytes("")->status(), stInitError);
  {
    std::string bad = good;
    bad[12] = '\xFF';  // the index position lies beyond the end
    EXPECT_EQ(OpenBytes(bad)->status(), stReadError);
  }
  {
    // A topic whose cross-reference points outside its paragraph shows as missing, and the
    // other topics still open.
    std::string bad = good;
    // The last paragraph of topic 0 is followed by the reference count, then the reference:
    // paragraph, offset, length.
    size_t refAt = good.find(" indented fixed line") + std::string(" indented fixed line").size();
    // 0x7F is 127, more than the 65 characters of the paragraph the reference lies in.
    bad[refAt + 6] = '\x7F';
    auto help = OpenBytes(bad);
    // Opening succeeds because the damage comes to light only when that topic is fetched.
    ASSERT_TRUE(help->ok());
    EXPECT_EQ(help->GetTopic(0).paragraphs[0].text, kNoHelpText);
    EXPECT_EQ(help->GetTopic(5).paragraphs[0].text, "Back to Intro. A {brace}.");
  }
}

TEST(HelpTopic, LayoutWrapsAtBlanksAndKeepsReferencesWhole) {
  THelpTopic t;
  t.paragraphs.push_back({true, "one two three four"});
  t.paragraphs.push_back({false, "fixed line that is long"});
  t.paragraphs.push_back({true, "averyveryverylongword x"});
  // Paragraph, offset, length and target: nine characters from position 4 of the first paragraph.
  t.crossRefs.push_back({0, 4, 9, 42});  // "two three"
  std::vector<HelpRefPlace> places;
  std::vector<std::string> lines = Lines(t, 10, &places);
  // "one two" would fit in 10 columns but would split the reference, so the break comes before it.
  // The fixed line keeps its 23 characters. The 21-letter word is cut into 10, 10 and 1, and the x
  // joins the last piece.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two three", "four", "fixed line that is long", "averyveryv",
                                             "erylongwor", "d x"}));
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].line, 1);
  EXPECT_EQ(places[0].column, 0);
  EXPECT_EQ(places[0].length, 9);
  EXPECT_EQ(places[0].target, 42);
  // Wide enough: one line each, and the reference moves with it.
  lines = Lines(t, 40, &places);
  EXPECT_EQ(lines[0], "one two three four");
  EXPECT_EQ(places[0].line, 0);
  EXPECT_EQ(places[0].column, 4);
}

// The order of the search: the current folder, the program's folder, then the installed
// data folder (PREFIX/share/kadedoor beside PREFIX/bin).
TEST(HelpFile, FoundInstalledThenBesideTheProgramAndTheCurrentFolderWins) {
  TempDir cwd, prefix;
  cwd.ChangeInto();
  std::filesystem::create_directories(prefix.File("bin"));
  std::filesystem::create_directories(prefix.File("share/kadedoor"));
  const std::string program = prefix.File("bin") + "/";
  EXPECT_EQ(FindHelpFile("KADEHLP.HLP", program), "");
  // The files appear from the lowest rank to the highest, so each new one has to win over those
  // already there.
  WriteFile(prefix.File("share/kadedoor/KADEHLP.HLP"), "i");
  std::string found = FindHelpFile("KADEHLP.HLP", program);
  // Compared in canonical form, since the path found may be spelled differently from the one built
  // here.
  EXPECT_EQ(std::filesystem::canonical(found), std::filesystem::canonical(prefix.File("share/kadedoor/KADEHLP.HLP")));
  WriteFile(prefix.File("bin/kadehlp.hlp"), "x");
  // The file on disk has a lower-case name, so the search ignores case and returns the name as it
  // stands on disk.
  EXPECT_EQ(FindHelpFile("KADEHLP.HLP", program), prefix.File("bin/kadehlp.hlp"));
  WriteFile(cwd.File("KADEHLP.HLP"), "y");
  found = FindHelpFile("KADEHLP.HLP", program);
  EXPECT_NE(found.find(cwd.path()), std::string::npos) << found;
  EXPECT_EQ(found.substr(found.size() - 11), "KADEHLP.HLP");
}

// The help files of the build: every context the programs use has a real topic, and every
// reference leads to a topic of the same file.
TEST(HelpFile, BuiltFilesCoverTheProgramsContexts) {
  struct File {
    const char* name;
    const char* contexts;
  } files[] = {{"KADEHLP.HLP", "0-2,4-21,23,24"}, {"EXTRACT.HLP", "0,2,4,5"}};
  for (const File& f : files) {
    auto help =
        std::make_unique<THelpFile>(std::make_unique<TBufStream>(BinDir() + "/" + f.name, StreamMode::kOpenRead, 1024));
    ASSERT_TRUE(help->ok()) << f.name;
    // Only the listed contexts must exist; for KADEHLP.HLP the list leaves out 3 and 22. The width
    // check further down goes through all contexts in the file instead.
    std::set<uint16_t> wanted;
    ASSERT_TRUE(ParseContextList(f.contexts, wanted));
    for (uint16_t c : wanted) {
      EXPECT_TRUE(help->HasTopic(c)) << f.name << " context " << c;
      THelpTopic t = help->GetTopic(c);
      size_t chars = 0;
      for (const HelpParagraph& p : t.paragraphs) chars += p.text.size();
      EXPECT_GT(chars, 150u) << f.name << " context " << c << " is too short to help";
      for (const HelpCrossRef& r : t.crossRefs) EXPECT_TRUE(help->HasTopic(r.target)) << f.name << " " << c;
    }
    // Lines shown as written must fit the help window (50 wide, 48 inside), or they come
    // out cut.
    for (uint16_t c : help->Contexts()) {
      for (const HelpParagraph& p : help->GetTopic(c).paragraphs) {
        if (!p.wrap) {
          EXPECT_LE(p.text.size(), 48u) << f.name << " context " << c << ": " << p.text;
        }
      }
    }
  }
}

}  // namespace
