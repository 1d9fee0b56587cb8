// TExtractorApp and its two extraction dialogs on the headless terminal: the information
// box first, the menus and the status line as tabled, help, the right button, and both
// extractions by keys with what they leave on disk, good tables and bad ones.
#include "extractor/app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "articles/import.h"
#include "articles/xarvo_table.h"
#include "common/utils.h"
#include "engine/uniquename.h"
#include "extractor/batch.h"
#include "extractor/extract_dialogs.h"
#include "platform/dos/dos.h"
#include "platform/screen/speaker.h"
#include "platform/term/headless.h"
#include "tests/extractor/raw_article.h"
#include "tests/support/test_support.h"
#include "tv/helpcompile.h"
#include "tv/helpfile.h"
#include "tv/helpview.h"

namespace kade {
namespace {

using namespace kade::tv;
namespace fs = std::filesystem;

class ExtractorAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUniqueClock(&clock_);
    dir_.ChangeInto();
    THeapView::source = [] { return 640LL; };
    term_.SetClock(1996, 5, 17, 9, 5, 7);
    screen::SetSpeaker(&speaker_);
  }
  void TearDown() override {
    app_.reset();
    screen::SetSpeaker(nullptr);
    SetUniqueClock(nullptr);
    dos::SetDriveMap("");
  }
  TExtractorApp& App() {
    if (!app_) app_ = std::make_unique<TExtractorApp>(term_);
    return *app_;
  }
  void CloseInfo() {
    App();
    term_.Key(kbEnter);
  }
  void RunToQuit() {
    term_.Key(AltCode('X'));
    App().Run();
    EXPECT_EQ(App().endState, cmQuit);
  }
  // A door table in `folder` (relative to the test's folder) from a test import text.
  void DoorTable(const std::string& folder, const std::string& name, const std::string& source) {
    fs::create_directories(dir_.File(folder));
    std::string back = fs::current_path().string();
    fs::current_path(dir_.File(folder));
    test::WriteFile(name + ".TXT", test::ReadFile(test::SourceDir() + "/tests/data/articles/list/" + source));
    JobProgress quiet;
    ImportTextFile(name, quiet);
    fs::remove(name + ".TXT");
    fs::current_path(back);
  }
  // Runs a dialog as the command does, from inside the event loop. It runs inside a step
  // of the script, so a check after it closes needs a pause first.
  template <class Dialog>
  void OpenDialog(const std::string& selected) {
    term_.Then([this, selected] {
      SelectedFile = selected;
      auto* d = new Dialog;
      d->helpCtx = 4;
      TProgram::deskTop->ExecView(d);
      delete d;
    });
  }
  // What `kadeext door` / `kadeext xarvo` writes for the table, from another folder.
  std::string BatchCvt(bool door, const std::string& table) {
    fs::create_directories(dir_.File("batch"));
    std::string back = fs::current_path().string();
    fs::current_path(dir_.File("batch"));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = door ? BatchExtractDoor({table}) : BatchExtractXarvo({table});
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    fs::current_path(back);
    EXPECT_EQ(code, 0);
    return test::ReadFile(dir_.File("batch/" + OutputNameFor(table)));
  }
  // count characters of screen row y (1-based, as the console counts) from column x.
  std::string At(int x, int y, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>(term_.CellAt(x - 1 + i, y - 1).ch);
    return out;
  }
  int Sounds(unsigned hz) const {
    int n = 0;
    for (const auto& e : speaker_.events)
      if (e.kind == screen::RecordingSpeaker::Event::kSound && e.value == hz) ++n;
    return n;
  }

  AdvancingClock clock_{[] {
    dos::DateTime t;
    t.year = 1996;
    return t;
  }()};
  test::TempDir dir_;
  term::HeadlessTerminal term_;
  screen::RecordingSpeaker speaker_;
  std::unique_ptr<TExtractorApp> app_;
};

TEST_F(ExtractorAppTest, FirstScreenIsTheInformationBox) {
  App();
  term_.Then([&] {
    EXPECT_TRUE(term_.Shows("KadeDoor Extracter v1.00")) << term_.Text();
    test::ExpectGoldenScreen(term_.Text(), "extractor/first_screen.txt");
  });
  term_.Key(kbEnter);
  term_.Then([&] {
    EXPECT_FALSE(term_.Shows("KadeDoor Extracter v1.00")) << "shown once";
    EXPECT_NE(term_.Row(24).find("Alt-X Exit  Alt-F3 Close  F1 Help"), std::string::npos) << term_.Text();
    EXPECT_NE(term_.Row(0).find("≡  Extracter"), std::string::npos);
  });
  term_.Key(AltCode('E'));
  term_.Then([&] {
    EXPECT_TRUE(term_.Shows("KadeDoor Database")) << term_.Text();
    EXPECT_TRUE(term_.Shows("Xarvo Database"));
    EXPECT_EQ(TProgram::menuHelpCtx, 4);
  });
  term_.Key(kbEsc);
  // Info from the first menu shows the box again.
  term_.Key(AltCode(' '));
  term_.Key(kbEnter);
  term_.Then([&] { EXPECT_TRUE(term_.Shows("KadeDoor Extracter v1.00")) << term_.Text(); });
  term_.Key(kbEsc);
  RunToQuit();
  EXPECT_EQ(Sounds(1000), 100) << "OK's signal after the first box";
  EXPECT_EQ(Sounds(440), 100) << "Esc's after the second";
}

TEST_F(ExtractorAppTest, RightButtonDoesNothing) {
  CloseInfo();
  term_.Click(3, 0, 2);  // the right button on the first menu's title
  term_.Then([&] { EXPECT_FALSE(term_.Shows("Info ")) << term_.Text(); });
  term_.Click(3, 0);
  term_.Then([&] { EXPECT_TRUE(term_.Shows("Info ")) << "the left one opens the menu"; });
  term_.Key(kbEsc);
  RunToQuit();
}

TEST_F(ExtractorAppTest, HelpShowsTheFocusedContextOrSaysTheFileIsMissing) {
  CloseInfo();
  term_.Key(kbF1);
  term_.Then([&] {
    EXPECT_TRUE(term_.Shows("KadeDoor Extracter")) << "the overview, context 0\n" << term_.Text();
    EXPECT_TRUE(ExtractHelpInUse);
  });
  term_.Key(kbF1);  // help is in use: nothing more
  term_.Key(kbEsc);
  term_.Then([&] {
    EXPECT_FALSE(term_.Shows("╔")) << term_.Text();
    EXPECT_FALSE(ExtractHelpInUse);
  });
  // On the highlighted menu item: its context.
  term_.Key(AltCode('E'));
  term_.Key(kbDown);
  term_.Key(kbF1);
  term_.Then([&] { EXPECT_TRUE(term_.Shows("Extract a Xarvo database")) << term_.Text(); });
  term_.Key(kbEsc);  // the help window, then the menu again
  term_.Then([&] { EXPECT_TRUE(term_.Shows("Xarvo Database")) << term_.Text(); });
  term_.Key(kbEsc);
  term_.Key(kbEsc);
  term_.Then([&] { EXPECT_FALSE(TProgram::menuActive); });
  // In the extraction dialog: the dialog's.
  OpenDialog<DoorExtractDialog>(dir_.File("DBF001.DBF"));
  term_.Key(kbF1);
  term_.Then([&] { EXPECT_TRUE(term_.Shows("Extract a KadeDoor database")) << term_.Text(); });
  term_.Key(kbEsc);
  term_.Key(kbEsc);
  term_.Pause(1);
  // A help file in the current folder that is not one is found first and cannot be read.
  term_.Then([&] { test::WriteFile(dir_.File("EXTRACT.HLP"), "broken"); });
  term_.Key(kbF1);
  term_.Then([&] { EXPECT_TRUE(term_.Shows("Could not open help file.")) << term_.Text(); });
  term_.Key(kbEnter);
  RunToQuit();
}

TEST_F(ExtractorAppTest, DialogFirstScreens) {
  dos::SetDriveMap("C=" + dir_.path());
  CloseInfo();
  OpenDialog<DoorExtractDialog>("C:\\DOOR\\DBF001.DBF");
  term_.Then([&] { test::ExpectGoldenScreen(term_.Text(), "extractor/door_dialog.txt"); });
  term_.Key(kbEsc);
  OpenDialog<XarvoExtractDialog>("C:\\XARVO\\XARVO.DBF");
  term_.Then([&] { test::ExpectGoldenScreen(term_.Text(), "extractor/xarvo_dialog.txt"); });
  term_.Key(kbEsc);
  RunToQuit();
}

TEST_F(ExtractorAppTest, EnterAndEscLeaveWithoutExtracting) {
  DoorTable("door", "DBF001", "DBF001.TXT");
  CloseInfo();
  for (uint16_t key : {kbEnter, kbEsc}) {
    OpenDialog<DoorExtractDialog>(dir_.File("door/DBF001.DBF"));
    term_.Key(key);
  }
  RunToQuit();
  EXPECT_FALSE(test::Exists(dir_.File("DBF001.CVT")));
}

TEST_F(ExtractorAppTest, DoorExtractionByKeysWritesWhatTheBatchCommandWrites) {
  DoorTable("door", "DBF001", "DBF001.TXT");
  CloseInfo();
  OpenDialog<DoorExtractDialog>(dir_.File("door/DBF001.DBF"));
  term_.Then([&] { EXPECT_TRUE(term_.Shows("Selected File: " + dir_.File("door/DBF001.DBF"))) << term_.Text(); });
  term_.Key(AltCode('O'));
  std::string shown;
  term_.Then([&] {
    EXPECT_EQ(At(10, 9, 14 + static_cast<int>(CreatedFile.size())), "Created File: " + dir_.File("DBF001.CVT"));
    EXPECT_EQ(At(10, 11, 34), "Ok, finished !!!  Press a key.....");
    EXPECT_EQ(term_.CellAt(9, 10).attr, 0x70) << "black on light grey";
    EXPECT_FALSE(HelpAllowedExt);
    shown = term_.Text();
    TProgram::application->RedrawAll();
  });
  term_.Then([&] { EXPECT_EQ(term_.Text(), shown) << "a full repaint writes the messages again"; });
  term_.Key(kbF1);  // refused while the result shows
  term_.Then([&] { EXPECT_EQ(term_.Text(), shown) << "no help window"; });
  term_.Key(AltCode('O'));  // OK closes now
  term_.Pause(1);           // the dialog ran inside a test step: let the screen be shown
  term_.Then([&] {
    EXPECT_TRUE(HelpAllowedExt);
    EXPECT_FALSE(term_.Shows("Extracter ═")) << term_.Text();
  });
  RunToQuit();
  EXPECT_EQ(CreatedFile, dir_.File("DBF001.CVT"));
  ASSERT_TRUE(test::Exists(dir_.File("DBF001.CVT")));
  EXPECT_EQ(test::ReadFile(dir_.File("DBF001.CVT")), BatchCvt(true, dir_.File("door/DBF001.DBF")));
  EXPECT_FALSE(test::Exists(dir_.File("door/DBF001.CVT")));
}

// Host paths can be far longer than the dialog was laid out for: the selected and the
// created file are shown shortened in front, inside the frame, the file name in sight.
TEST_F(ExtractorAppTest, LongPathsStayInsideTheDialog) {
  const std::string deep = "a-rather-long-folder-name/another-long-folder-name/and-one-more";
  DoorTable(deep + "/door", "DBF001", "DBF001.TXT");
  fs::create_directories(dir_.File(deep + "/out"));
  fs::current_path(dir_.File(deep + "/out"));
  CloseInfo();
  OpenDialog<DoorExtractDialog>(dir_.File(deep + "/door/DBF001.DBF"));
  term_.Then([&] {
    EXPECT_EQ(At(10, 7, 51), "Selected File: .../and-one-more/door/DBF001.DBF    ") << term_.Text();
    EXPECT_EQ(At(75, 7, 1), "\xBA") << "the frame is whole";
  });
  term_.Key(AltCode('O'));
  term_.Then([&] {
    EXPECT_EQ(At(10, 9, 50), "Created File: .../and-one-more/out/DBF001.CVT     ") << term_.Text();
    EXPECT_EQ(At(75, 9, 1), "\xBA") << "the frame is whole";
    EXPECT_EQ(At(1, 10, 9), std::string(5, '\xB0') + "\xBA   ") << "nothing wrapped into the next row";
    EXPECT_EQ(At(10, 11, 34), "Ok, finished !!!  Press a key.....");
  });
  term_.Key(kbEnter);
  RunToQuit();
  EXPECT_EQ(CreatedFile, dir_.File(deep + "/out/DBF001.CVT")) << "the value itself is whole";
  EXPECT_TRUE(test::Exists(CreatedFile));
}

// The texts the import text cannot hold as they are and the values it cannot carry per
// record are told on the message rows 10 and 12.
TEST_F(ExtractorAppTest, MendedLinesAndDifferingKeysAreToldOnTheMessageRows) {
  DoorTable("", "DBF001", "DBF001.TXT");
  test::AppendRawArticle(
      "DBF001",
      {{"RECTYPE", "A"}, {"ITEM", "two\rlines"}, {"SELL_PRICE", "2"}, {"VALUTA", "EUR"}, {"KADETYPE", "MEMO"}},
      {"@TAX=99"});
  CloseInfo();
  OpenDialog<DoorExtractDialog>(dir_.File("DBF001.DBF"));
  term_.Key(AltCode('O'));
  term_.Then([&] {
    EXPECT_EQ(At(10, 9, 14), "Created File: ") << term_.Text();
    EXPECT_EQ(At(10, 10, 46), "2 lines changed: CR, LF, Ctrl-Z or a leading @") << term_.Text();
    EXPECT_EQ(At(10, 11, 34), "Ok, finished !!!  Press a key.....");
    EXPECT_EQ(At(10, 12, 40), "VALUTA differs in 1 record from record 1");
  });
  term_.Key(kbEnter);
  RunToQuit();
  std::string cvt = test::ReadFile(dir_.File("DBF001.CVT"));
  EXPECT_NE(cvt.find("two lines"), std::string::npos);
  EXPECT_NE(cvt.find("\r\n @TAX=99\r\n"), std::string::npos);
}

TEST_F(ExtractorAppTest, XarvoExtractionByKeysWritesWhatTheBatchCommandWrites) {
  fs::create_directories(dir_.File("xarvo"));
  fs::current_path(dir_.File("xarvo"));
  XarvoArticle a;
  a.category = "Tools";
  a.cost = 10;
  a.markup = 0.25;
  a.nomencla = "Hammer";
  a.weight = 1.5;
  a.stockNo = "H-1";
  CreateXarvoTable("XARVO", {a, a});
  fs::current_path(dir_.path());
  CloseInfo();
  OpenDialog<XarvoExtractDialog>(dir_.File("xarvo/XARVO.DBF"));
  term_.Key(AltCode('O'));
  term_.Then([&] {
    EXPECT_EQ(At(10, 11, 34), "Ok, finished !!!  Press a key.....") << term_.Text();
    EXPECT_FALSE(HelpAllowedExt);
  });
  term_.Key(kbEnter);
  RunToQuit();
  ASSERT_TRUE(test::Exists(dir_.File("XARVO.CVT")));
  EXPECT_EQ(test::ReadFile(dir_.File("XARVO.CVT")), BatchCvt(false, dir_.File("xarvo/XARVO.DBF")));
  EXPECT_NE(test::ReadFile(dir_.File("XARVO.CVT")).find("12.50\r\n"), std::string::npos);
}

// A chosen file that cannot be extracted ends the program through the run-time error
// handling, with a subject that names the files and why; the old .CVT stays and nothing
// half-written is left.
TEST_F(ExtractorAppTest, ATableThatCannotBeExtractedEndsThroughTheRunTimeError) {
  DoorTable("door", "DBF001", "DBF001.TXT");
  fs::remove(dir_.File("door/DBF001.DBT"));
  test::WriteFile(dir_.File("DBF003.DBF"), "no table");
  test::WriteFile(dir_.File("DBF003.CVT"), "old");
  // A target that cannot be replaced: a folder of that name (also for root, which may
  // write into read-only folders).
  DoorTable("door", "DBF005", "DBF002.TXT");
  fs::create_directories(dir_.File("DBF005.CVT"));
  // A memo file cut after its header: the records' memo blocks lie outside it.
  DoorTable("memo", "DBF006", "DBF001.TXT");
  fs::resize_file(dir_.File("memo/DBF006.DBT"), 512);
  struct Case {
    std::string table;
    uint16_t code;
    std::string subject;
    bool xarvo = false;
  };
  const Case cases[] = {
      {dir_.File("DBF003.DBF"), 1001,
       "extracting " + dir_.File("DBF003.DBF") + " into DBF003.CVT: not a dBase table (unknown version byte)"},
      {dir_.File("door/DBF001.DBF"), 2,
       "extracting " + dir_.File("door/DBF001.DBF") + " into DBF001.CVT; its memo file DBF001.DBT is missing"},
      {dir_.File("door/DBF005.DBF"), 5, "writing DBF005.CVT"},
      {dir_.File("memo/DBF006.DBF"), 1013,
       "extracting " + dir_.File("memo/DBF006.DBF") + " into DBF006.CVT; its memo file DBF006.DBT is damaged"},
      {dir_.File("door/DBF005.DBF"), 1003,
       "extracting " + dir_.File("door/DBF005.DBF") +
           " into DBF005.CVT; a Xarvo table needs numeric COST, MARKUP "
           "and WEIGHT",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    CloseInfo();
    if (c.xarvo) fs::remove(dir_.File("DBF005.CVT"));
    if (c.xarvo) OpenDialog<XarvoExtractDialog>(c.table);
    else OpenDialog<DoorExtractDialog>(c.table);
    term_.Key(AltCode('O'));
    try {
      App().Run();
      ADD_FAILURE() << "no run-time error\n" << term_.Text();
    } catch (const RunError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.subject(), c.subject);
    }
    app_.reset();
  }
  EXPECT_EQ(test::ReadFile(dir_.File("DBF003.CVT")), "old") << "the old file stays";
  EXPECT_FALSE(test::Exists(dir_.File("DBF001.CVT")));
  EXPECT_FALSE(test::Exists(dir_.File("DBF005.CVT")));
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(e.path().filename().string().find(".CVT."), std::string::npos) << "no temporary file left";
}

// The menu items through the file dialog: its title and list, a typed name with a folder,
// Cancel, a name of no file.
TEST_F(ExtractorAppTest, DoorItemChoosesTheTableInTheFileDialog) {
  DoorTable("", "DBF001", "DBF001.TXT");
  DoorTable("", "DBF002", "DBF002.TXT");
  DoorTable("door", "DBF003", "DBF003.TXT");
  test::WriteFile(dir_.File("OTHER.DBF"), "not listed");
  CloseInfo();
  term_.Key(AltCode('E'));
  term_.Key('k', 'k');
  term_.Then([&] {
    EXPECT_TRUE(term_.Shows("Select KadeDoor-Database to Extract")) << term_.Text();
    EXPECT_TRUE(term_.Shows("DBF001.DBF"));
    EXPECT_TRUE(term_.Shows("DBF002.DBF"));
    EXPECT_TRUE(term_.Shows("DOOR\\")) << "the subfolder";
    EXPECT_FALSE(term_.Shows("OTHER.DBF"));
    EXPECT_EQ(App().GetHelpCtx(), 4);
  });
  // Cancel: nothing opens, nothing is chosen.
  term_.Key(kbEsc);
  term_.Then([&] {
    EXPECT_FALSE(term_.Shows("Select KadeDoor")) << term_.Text();
    EXPECT_FALSE(term_.Shows("Extracter ═"));
    EXPECT_EQ(SelectedFile, "");
    EXPECT_EQ(Sounds(440), 100) << "cancel's signal";
  });
  // A name of no file: no extraction dialog and no message.
  term_.Key(AltCode('E'));
  term_.Key('k', 'k');
  term_.Type("DBF009.DBF");
  term_.Key(kbEnter);
  term_.Then([&] {
    EXPECT_FALSE(term_.Shows("Select KadeDoor")) << term_.Text();
    EXPECT_FALSE(term_.Shows("Extracter ═")) << term_.Text();
    EXPECT_FALSE(term_.Shows("╔")) << "no message either\n" << term_.Text();
  });
  // A name typed with its folder.
  term_.Key(AltCode('E'));
  term_.Key('k', 'k');
  term_.Type("door\\DBF003.DBF");
  term_.Key(kbEnter);
  term_.Then([&] {
    EXPECT_TRUE(term_.Shows("KadeDoor-Database Extracter")) << term_.Text();
    // The full path, the typed part in its DOS form (names are case-blind).
    EXPECT_EQ(SelectedFile, dir_.path() + "/DOOR/DBF003.DBF");
    EXPECT_EQ(App().GetHelpCtx(), 4);
  });
  term_.Key(AltCode('O'));
  term_.Then([&] { EXPECT_EQ(At(10, 11, 34), "Ok, finished !!!  Press a key.....") << term_.Text(); });
  term_.Key(kbEnter);
  RunToQuit();
  ASSERT_TRUE(test::Exists(dir_.File("DBF003.CVT")));
  EXPECT_EQ(test::ReadFile(dir_.File("DBF003.CVT")), BatchCvt(true, dir_.File("door/DBF003.DBF")));
}

TEST_F(ExtractorAppTest, XarvoItemChoosesTheTableInTheFileDialog) {
  XarvoArticle a;
  a.category = "Tools";
  a.cost = 2;
  a.markup = 1;
  CreateXarvoTable("XARVO", {a});
  DoorTable("", "DBF001", "DBF001.TXT");
  CloseInfo();
  term_.Key(AltCode('E'));
  term_.Key('x', 'x');
  term_.Then([&] {
    EXPECT_TRUE(term_.Shows("Select Xarvo-Database to Extract")) << term_.Text();
    EXPECT_TRUE(term_.Shows("XARVO.DBF"));
    EXPECT_FALSE(term_.Shows("DBF001.DBF"));
    EXPECT_EQ(App().GetHelpCtx(), 5);
  });
  term_.Key(kbEsc);
  term_.Then([&] { EXPECT_FALSE(term_.Shows("Select Xarvo")) << term_.Text(); });
  term_.Key(AltCode('E'));
  term_.Key('x', 'x');
  term_.Type("XARVO.DBF");
  term_.Key(kbEnter);
  term_.Then([&] {
    EXPECT_TRUE(term_.Shows("Xarvo-Database Extracter")) << term_.Text();
    EXPECT_EQ(App().GetHelpCtx(), 5);
  });
  term_.Key(AltCode('O'));
  term_.Key(AltCode('O'));
  RunToQuit();
  ASSERT_TRUE(test::Exists(dir_.File("XARVO.CVT")));
  EXPECT_EQ(test::ReadFile(dir_.File("XARVO.CVT")), BatchCvt(false, dir_.File("XARVO.DBF")));
}

}  // namespace
}  // namespace kade
