// Resource files: named objects, reopening, damaged files, and the resource stream that
// stops the program.
#include "tv/resfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"
#include "tv/strlist.h"

namespace kade::tv {
namespace {

using kade::test::ReadFile;
using kade::test::TempDir;
using kade::test::WriteFile;

// Builds resource files in memory or in a temporary directory and checks lookup by name,
// replacement, the refusal of damaged bytes and the stream that ends the program on an error. A
// TResourceFile owns the stream it is given; lists go in as TStrListMaker and come back as
// TStringList, whose type is registered before the first test. Built supplies the sound image that
// the damage tests cut or alter.
class ResourceFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterStringListType(); }

  static TStrListMaker Texts(std::initializer_list<std::pair<uint16_t, const char*>> texts) {
    TStrListMaker maker;
    for (auto [k, t] : texts) maker.Put(k, t);
    return maker;
  }

  // A resource file with "Strings" and a second list under "Other".
  static std::string Built() {
    auto mem = std::make_unique<TMemoryStream>();
    // The pointer is taken before the stream moves into the file, and is valid only as long as the
    // file lives.
    TMemoryStream* image = mem.get();
    TResourceFile file(std::move(mem), ResourceMode::kBuild);
    TStrListMaker strings = Texts({{1, "one"}, {2, "two"}});
    TStrListMaker other = Texts({{9, "nine"}});
    file.Put(&strings, "Strings");
    file.Put(&other, "Other");
    // The index must be in the image before it is copied for the caller; the destructor would
    // write it too late.
    file.Flush();
    EXPECT_TRUE(image->ok());
    return image->data();
  }
};

TEST_F(ResourceFileTest, ObjectsComeBackByNameAfterReopening) {
  TempDir dir;
  std::string name = dir.File("TEST.TVR");
  {
    TResourceFile file(std::make_unique<TBufStream>(name, StreamMode::kCreate, 1024), ResourceMode::kBuild);
    TStrListMaker a = Texts({{1, "one"}, {2, "two"}});
    TStrListMaker b = Texts({{9, "nine"}});
    file.Put(&a, "Strings");
    file.Put(&b, "Other");
  }  // the destructor writes the index
  EXPECT_EQ(ReadFile(name).substr(0, 8), std::string("KADETVR\x1A", 8));

  TResourceFile file(std::make_unique<TBufStream>(name, StreamMode::kOpenRead, 4096));
  ASSERT_TRUE(file.stream().ok());
  ASSERT_EQ(file.Count(), 2u);
  EXPECT_EQ(file.KeyAt(0), "Other");  // name order
  EXPECT_EQ(file.KeyAt(1), "Strings");
  auto strings = file.GetAs<TStringList>("Strings");
  auto other = file.GetAs<TStringList>("Other");
  ASSERT_NE(strings, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(strings->Get(2), "two");
  EXPECT_EQ(other->Get(9), "nine");
  EXPECT_EQ(strings->Get(1), "one");        // both lists read through the one stream
  EXPECT_EQ(file.Get("strings"), nullptr);  // names are compared byte for byte
  EXPECT_FALSE(file.Has("Missing"));
  // Asking for a name that is not there is no stream error.
  EXPECT_TRUE(file.stream().ok());
}

TEST_F(ResourceFileTest, PuttingANameAgainReplacesItsObject) {
  auto mem = std::make_unique<TMemoryStream>(Built());
  TMemoryStream* image = mem.get();
  std::string bytes;
  {
    TResourceFile file(std::move(mem));
    TStrListMaker replacement = Texts({{1, "uno"}});
    file.Put(&replacement, "Strings");
    file.Flush();
    // The bytes are copied inside the block, because the file's destructor also destroys the
    // stream that image points to.
    bytes = image->data();
  }
  TResourceFile again(std::make_unique<TMemoryStream>(bytes));
  // Still two: the new list took the place of the old one under the same name.
  EXPECT_EQ(again.Count(), 2u);
  auto strings = again.GetAs<TStringList>("Strings");
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->Get(1), "uno");
  // The replacement has no text 2, and a key without a text gives an empty string. The old "two"
  // must not show through.
  EXPECT_EQ(strings->Get(2), "");
}

TEST_F(ResourceFileTest, DamagedFilesFailWithTheirStatus) {
  const std::string good = Built();
  struct Case {
    const char* what;
    std::string bytes;
    int16_t status, info;
  };
  std::string badSignature = good;
  badSignature[0] = 'X';
  std::string badVersion = good;
  // This byte follows the eight of the signature. The 7 put here comes back as the error info.
  badVersion[8] = 7;
  std::string badIndexPosition = good;
  // Changing this one byte makes the index position point beyond the end of the image.
  badIndexPosition[15] = 0x40;
  // Bytes that are present but wrong give stInitError; bytes that are needed but not there give
  // stReadError, even for an empty file.
  const Case cases[] = {
      {"wrong signature", badSignature, stInitError, 0},
      {"not a resource file", "just some text that is long enough", stInitError, 0},
      {"other format version", badVersion, stInitError, 7},
      {"index beyond the end", badIndexPosition, stReadError, 0},
      {"cut inside the header", good.substr(0, 10), stReadError, 0},
      {"empty", "", stReadError, 0},
      {"cut inside the index", good.substr(0, good.size() - 3), stReadError, 0},
  };
  for (const Case& c : cases) {
    TResourceFile file(std::make_unique<TMemoryStream>(c.bytes));
    EXPECT_EQ(file.stream().status(), c.status) << c.what;
    EXPECT_EQ(file.stream().errorInfo(), c.info) << c.what;
    EXPECT_EQ(file.Count(), 0u) << c.what;
    EXPECT_EQ(file.Get("Strings"), nullptr) << c.what;
  }
}

TEST_F(ResourceFileTest, EveryCutOfTheFileIsNoticedAtOpening) {
  const std::string good = Built();
  // Cuts from a single byte up to one byte short of the whole. The status may differ from cut to
  // cut, but it may not be stOk.
  for (std::size_t cut = 1; cut < good.size(); ++cut) {
    TResourceFile file(std::make_unique<TMemoryStream>(good.substr(0, cut)));
    EXPECT_NE(file.stream().status(), stOk) << "cut at " << cut;
  }
}

TEST(StreamErrorLine, ShowsBothNumbersSigned) {
  EXPECT_EQ(StreamErrorLine(-3, 0), "Error in stream: Code = -3 Info = 0");
  EXPECT_EQ(StreamErrorLine(-5, 10080), "Error in stream: Code = -5 Info = 10080");
}

// The resource stream stops the program: run in a child process.
int OpenThroughResourceStream(const std::string& name) {
  return RunProgram([&] {
    // The hook leaves a line on stderr, so the tests can see that it runs before the error line is
    // printed.
    SetStreamShutdownHook([] { std::fputs("screen down\n", stderr); });
    // The fixture has already registered this type, so the call must bear being repeated.
    RegisterStringListType();
    TResourceFile file(std::make_unique<TResourceStream>(name));
    auto list = file.GetAs<TStringList>("Strings");
    std::fputs(list && list->Get(1) == "one" ? "read\n" : "no list\n", stderr);
    return 0;
  });
}

TEST_F(ResourceFileTest, ResourceStreamStopsWithTheErrorLineAndExitCode1) {
  TempDir dir;
  std::string good = Built();
  std::string wrongSignature = good;
  wrongSignature[1] = '?';
  WriteFile(dir.File("GOOD.TVR"), good);
  WriteFile(dir.File("CUT.TVR"), good.substr(0, good.size() / 2));
  WriteFile(dir.File("SIGN.TVR"), wrongSignature);
  // EXPECT_EXIT runs the statement in a child process and matches its stderr against the pattern.
  // std::exit turns the code returned by RunProgram into the child's exit code.
  EXPECT_EXIT(std::exit(OpenThroughResourceStream(dir.File("CUT.TVR"))), ::testing::ExitedWithCode(1),
              "screen down\nError in stream: Code = -3 Info = 0\n");
  EXPECT_EXIT(std::exit(OpenThroughResourceStream(dir.File("SIGN.TVR"))), ::testing::ExitedWithCode(1),
              "screen down\nError in stream: Code = -2 Info = 0\n");
  // A file that does not exist has the same code as a wrong signature, -2; the info number tells
  // them apart.
  EXPECT_EXIT(std::exit(OpenThroughResourceStream(dir.File("NONE.TVR"))), ::testing::ExitedWithCode(1),
              "screen down\nError in stream: Code = -2 Info = 2\n");
  EXPECT_EXIT(std::exit(OpenThroughResourceStream(dir.File("GOOD.TVR"))), ::testing::ExitedWithCode(0), "read\n");
}

TEST_F(ResourceFileTest, ATextThatBecomesUnreadableStopsTheProgramWhenAskedFor) {
  TempDir dir;
  std::string name = dir.File("LATE.TVR");
  {
    // Texts well beyond the stream's 4096-byte buffer.
    TResourceFile file(std::make_unique<TBufStream>(name, StreamMode::kCreate, 1024), ResourceMode::kBuild);
    TStrListMaker big;
    // 40 texts of 200 bytes make 8000 bytes. Key 1 gives 'A' + 1, so its text is 200 times 'B',
    // which the child checks first.
    for (uint16_t key = 1; key <= 40; ++key) big.Put(key, std::string(200, static_cast<char>('A' + key % 26)));
    file.Put(&big, "Strings");
  }
  auto child = [&] {
    return RunProgram([&] {
      TResourceFile file(std::make_unique<TResourceStream>(name));
      auto list = file.GetAs<TStringList>("Strings");
      // Code 2 means that the list could not be read even before the file shrinks, so a broken
      // setup is not taken for the expected exit code 1.
      if (!list || list->Get(1) != std::string(200, 'B')) return 2;
      std::string bytes = ReadFile(name);
      // Opening and the first text have succeeded by now. The texts before key 40 alone take 39 *
      // 200 = 7800 bytes, so its text lies beyond the 5000 that remain.
      WriteFile(name, bytes.substr(0, 5000));  // the file shrinks while the program runs
      // The text is fetched only now, so the read fails here and the program stops with code 1;
      // the return of 0 below must not be reached.
      list->Get(40);
      return 0;
    });
  };
  EXPECT_EXIT(std::exit(child()), ::testing::ExitedWithCode(1), "Error in stream: Code = -3 Info = 0\n");
}

}  // namespace
}  // namespace kade::tv
