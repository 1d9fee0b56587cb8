// The standard file dialog on the headless terminal over a small door folder: C: is the
// temporary folder, the dialog starts in C:\KADE with DBF???.DBF.
#include "tv/filedialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/term/headless.h"
#include "tests/support/test_support.h"
#include "tests/tv/test_app.h"
#include "tv/app.h"
#include "tv/histlist.h"

namespace kade::tv {
namespace {

using App = test::BarsApp;

// Runs the file dialog against real temporary folders that are mapped to DOS drive letters, and
// checks what it lists, shows and returns. A test makes a dialog, queues keys, clicks and Then
// callbacks on the terminal, and only then calls Run, which plays that script until a command ends
// the dialog. Checks inside Then see the dialog while it is open; checks after Run see its final
// state, so the test deletes the dialog itself at the end. The drive map, the history and the
// working folder are shared by the whole process, so SetUp puts them into a known state for each
// test.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The info pane shows file times as local time, so the zone is fixed to make the time set by
    // Put appear as 11:30 everywhere; tzset makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    ::mkdir(dir.File("KADE").c_str(), 0755);
    ::mkdir(dir.File("KADE/SUB").c_str(), 0755);
    ::mkdir(dir.File("KADE/long folder name").c_str(), 0755);  // no DOS name: not shown
    ::mkdir(other.File("DATA").c_str(), 0755);
    for (const char* f :
         {"DBF001.DBF", "DBF002.DBF", "DBF1.DBF", "dbfabc.dbf", "OTHER.TXT", "XARVO.DBF", "DBF0001.DBF"})
      Put("KADE/" + std::string(f), "12345");
    Put("KADE/SUB/DBF003.DBF", "x");
    dos::SetDriveMap("C=" + dir.path() + ";D=" + other.path());
    dir.ChangeInto();
    ::chdir(dir.File("KADE").c_str());
    ClearHistory();
  }
  void TearDown() override {
    // The map and the history outlive the fixture object, so they are emptied here too; otherwise
    // later tests in the same process would see these folders and names.
    dos::SetDriveMap("");
    ClearHistory();
  }
  void Put(const std::string& name, std::string_view bytes) {
    test::WriteFile(dir.File(name), bytes);
    // The times are set after the file is written, since writing would set the modification time
    // to now.
    struct utimbuf t {
      1766575800, 1766575800
    };  // 2025-12-24 11:30 UTC
    ::utime(dir.File(name).c_str(), &t);
  }
  // The final argument, 1, is the number of the history list that the tests look up with
  // HistoryCount(1). The dialog belongs to the caller, who deletes it after Run.
  TFileDialog* Make(std::string_view wildcard = "DBF???.DBF") {
    return new TFileDialog(wildcard, "Select KadeDoor-Database to Extract", "~F~ile name", fdOKButton | fdOpenButton,
                           1);
  }
  std::vector<std::string> Names(TFileDialog* d) {
    std::vector<std::string> r;
    for (const TFileItem& i : d->fileList->items()) r.push_back(i.name);
    return r;
  }
  uint16_t Run(TFileDialog* d) { return TProgram::deskTop->ExecView(d); }

  test::TempDir dir, other;
  // Must stand before app, which is built on it: members are constructed in the order of
  // declaration and destroyed in reverse, so the terminal outlives the application.
  term::HeadlessTerminal term;
  App app{term};
};

TEST_F(FileDialogTest, FirstScreen) {
  TFileDialog* d = Make();
  // The check is only queued here; it runs once the dialog is on the screen. Esc has to be queued
  // before Run as well, because Run does not return until the dialog ends.
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "tv/file_dialog.txt"); });
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  delete d;
}

TEST_F(FileDialogTest, ListsTheMatchingFilesThenFoldersAndDrives) {
  TFileDialog* d = Make();
  EXPECT_EQ(d->Directory(), "C:\\KADE\\");
  EXPECT_EQ(d->Wildcard(), "DBF???.DBF");
  // Matching files come first, then the parent and the subfolders, then the drives. The sizes and
  // times checked below come from Put, which wrote five bytes to each of these files.
  EXPECT_EQ(Names(d), (std::vector<std::string>{"DBF001.DBF", "DBF002.DBF", "DBF1.DBF", "DBFABC.DBF", "..\\", "SUB\\",
                                                "[C:]", "[D:]"}));
  EXPECT_EQ(d->fileName->data, "DBF???.DBF");
  term.Then([&] {
    EXPECT_TRUE(term.Shows("Select KadeDoor-Database to Extract"));
    EXPECT_TRUE(term.Shows("C:\\KADE\\DBF???.DBF"));
    EXPECT_TRUE(term.Shows("DBF001.DBF            5  Dec 24, 2025  11:30")) << term.Text();
  });
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  delete d;
}

TEST_F(FileDialogTest, DrivesAreTheMappedLetters) {
  // Replaces the map of SetUp, so D: is gone. B: is given last but must be listed first, which
  // shows that the drives are put in order of their letters.
  dos::SetDriveMap("C=" + dir.path() + ";E=" + other.path() + ";B=" + other.path());
  TFileDialog* d = Make();
  std::vector<std::string> n = Names(d);
  ASSERT_GE(n.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(n.end() - 3, n.end()), (std::vector<std::string>{"[B:]", "[C:]", "[E:]"}));
  term.Type("E:");
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_EQ(d->Directory(), "E:\\");
    EXPECT_EQ(Names(d), (std::vector<std::string>{"DATA\\", "[B:]", "[C:]", "[E:]"})) << "no .. at a root";
  });
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  delete d;
}

TEST_F(FileDialogTest, TypedNamesGoToFoldersFilterOrChoose) {
  struct Case {
    const char* name;
    std::vector<const char*> typed;  // each confirmed with Enter; the last one ends the dialog
    const char* file;                // the full path chosen
    const char* directory;           // the folder listed at the end
  };
  const std::vector<Case> cases = {
      {"a file of the folder", {"dbf002.dbf"}, "C:\\KADE\\DBF002.DBF", "C:\\KADE\\"},
      {"a path with a folder", {"SUB\\DBF003.DBF"}, "C:\\KADE\\SUB\\DBF003.DBF", "C:\\KADE\\"},
      {"a file that does not exist", {"NEW.DBF"}, "C:\\KADE\\NEW.DBF", "C:\\KADE\\"},
      {"a folder name enters it", {"sub", "DBF003.DBF"}, "C:\\KADE\\SUB\\DBF003.DBF", "C:\\KADE\\SUB\\"},
      {"a wildcard filters", {"*.TXT", "OTHER.TXT"}, "C:\\KADE\\OTHER.TXT", "C:\\KADE\\"},
      {"a wildcard in another folder",
       {"..\\KADE\\SUB\\*.*", "DBF003.DBF"},
       "C:\\KADE\\SUB\\DBF003.DBF",
       "C:\\KADE\\SUB\\"},
      {"dot dot goes up", {"..", "KADE\\XARVO.DBF"}, "C:\\KADE\\XARVO.DBF", "C:\\"},
      {"a drive and a rooted path", {"D:", "\\DATA\\X.DBF"}, "D:\\DATA\\X.DBF", "D:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileDialog* d = Make();
    for (const char* t : c.typed) {
      // Ctrl-Y empties the name line, so that the typed text does not depend on what the step
      // before left there.
      term.Key(CtrlCode('Y'), 0x19, kbCtrlShift);
      term.Type(t);
      term.Key(kbEnter);
    }
    EXPECT_EQ(Run(d), cmOK);
    EXPECT_EQ(d->GetFileName(), c.file);
    EXPECT_EQ(d->Directory(), c.directory);
    delete d;
  }
}

TEST_F(FileDialogTest, WithoutADriveTheFoldersAreHostPaths) {
  // With an empty map there are no drive letters: folders are shown as host paths with forward
  // slashes, and the list ends with the folders.
  dos::SetDriveMap("");
  TFileDialog* d = Make();
  EXPECT_EQ(d->Directory(), dir.File("KADE") + "/");
  std::vector<std::string> n = Names(d);
  EXPECT_EQ(n.back(), "SUB\\") << "no drives";
  term.Type("..");
  term.Key(kbEnter);
  term.Then([&] { EXPECT_EQ(d->Directory(), dir.path() + "/"); });
  // Only the typed part is put in capitals; the temporary folder's own path keeps its case.
  // ResolveExisting below then shows that the resulting name leads to a file that exists.
  term.Type("KADE/sub/dbf003.dbf");
  term.Key(kbEnter);
  EXPECT_EQ(Run(d), cmOK);
  EXPECT_EQ(d->GetFileName(), dir.File("KADE/SUB/DBF003.DBF"));
  std::string host;
  EXPECT_EQ(dos::ResolveExisting(d->GetFileName(), host), dos::kOk);
  delete d;
}

TEST_F(FileDialogTest, TheListEntersFoldersAndChoosesFiles) {
  TFileDialog* d = Make();
  term.Key(kbTab);   // to the list
  term.Key(kbDown);  // DBF002.DBF
  term.Then([&] {
    EXPECT_EQ(d->fileName->data, "DBF002.DBF") << "the focused entry shows in the name line";
    EXPECT_TRUE(term.Shows("DBF002.DBF            5")) << term.Text();
  });
  // Goes to the last entry, [D:]; two steps up pass [C:] and reach SUB\.
  term.Key(kbCtrlPgDn);
  term.Key(kbUp);
  term.Key(kbUp);  // SUB\ .
  // A folder appears with the current wildcard behind it, so Enter takes the line like a typed
  // path: it enters the folder and keeps the filter.
  term.Then([&] { EXPECT_EQ(d->fileName->data, "SUB\\DBF???.DBF"); });
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_EQ(d->Directory(), "C:\\KADE\\SUB\\");
    EXPECT_EQ(d->fileList->items().front().name, "DBF003.DBF");
    EXPECT_TRUE(term.Shows("C:\\KADE\\SUB\\DBF???.DBF"));
  });
  term.Key(kbEnter);  // the first entry, DBF003.DBF
  EXPECT_EQ(Run(d), cmOK);
  EXPECT_EQ(d->GetFileName(), "C:\\KADE\\SUB\\DBF003.DBF");
  EXPECT_EQ(HistoryCount(1), 1u) << "only the accepted name, not the folder it went through";
  EXPECT_EQ(HistoryStr(1, 0), "DBF003.DBF");
  delete d;
}

TEST_F(FileDialogTest, FocusIntoTheListPutsItsEntryInTheNameLineSoOneEnterTakesIt) {
  struct Case {
    const char* name;
    std::function<void(TFileDialog*)> into;  // moves the focus into the list
    const char* line;                        // the name line after it
    const char* pane;                        // the info pane's entry row
    const char* file;                        // chosen by one Enter ("" : a folder entered)
    const char* directory;                   // listed after that Enter
  };
  // The click is queued before the dialog is on the screen, when its own origin is not yet the
  // centred one. The place is therefore worked out from the sizes of desktop and dialog, plus the
  // list's origin inside the dialog.
  auto click = [this](TFileDialog* d, int row) {  // where the centred dialog shows the entry
    const TView* desk = TProgram::deskTop;
    TPoint p = desk->MakeGlobal({(desk->size.x - d->size.x) / 2 + d->fileList->origin.x + 2,
                                 (desk->size.y - d->size.y) / 2 + d->fileList->origin.y + row});
    term.Click(p.x, p.y);
  };
  const std::vector<Case> cases = {
      {"Tab", [&](TFileDialog*) { term.Key(kbTab); }, "DBF001.DBF", "DBF001.DBF            5", "C:\\KADE\\DBF001.DBF",
       "C:\\KADE\\"},
      {"Tab after a typed name",
       [&](TFileDialog*) {
         // The typed wildcard is never confirmed: on entering the list, the focused entry
         // overwrites it and the filter stays as it was.
         term.Type("*.TXT");
         term.Key(kbTab);
       },
       "DBF001.DBF", "DBF001.DBF            5", "C:\\KADE\\DBF001.DBF", "C:\\KADE\\"},
      {"Tab and Down",
       [&](TFileDialog*) {
         term.Key(kbTab);
         term.Key(kbDown);
       },
       "DBF002.DBF", "DBF002.DBF            5", "C:\\KADE\\DBF002.DBF", "C:\\KADE\\"},
      {"a click on the focused entry", [&](TFileDialog* d) { click(d, 0); }, "DBF001.DBF", "DBF001.DBF            5",
       "C:\\KADE\\DBF001.DBF", "C:\\KADE\\"},
      {"a click on another entry", [&](TFileDialog* d) { click(d, 2); }, "DBF1.DBF", "DBF1.DBF              5",
       "C:\\KADE\\DBF1.DBF", "C:\\KADE\\"},
      {"a click on a folder", [&](TFileDialog* d) { click(d, 5); }, "SUB\\DBF???.DBF", "SUB\\             Folder", "",
       "C:\\KADE\\SUB\\"},
      {"back into the list from the OK button",
       [&](TFileDialog*) {
         // Down moves to DBF002.DBF, Tab leaves for the OK button and Shift-Tab returns; the list
         // must still have its focus on DBF002.DBF and not start again at the top.
         term.Key(kbTab);
         term.Key(kbDown);
         term.Key(kbTab);
         term.Key(kbShiftTab);
       },
       "DBF002.DBF", "DBF002.DBF            5", "C:\\KADE\\DBF002.DBF", "C:\\KADE\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileDialog* d = Make();
    c.into(d);
    term.Then([&] {
      EXPECT_EQ(d->current, d->fileList);
      EXPECT_EQ(d->fileName->data, c.line);
      EXPECT_TRUE(term.Shows(c.pane)) << "the info pane follows the focused entry\n" << term.Text();
    });
    term.Key(kbEnter);
    // An empty file marks the folder case. There the one Enter only changes the folder and the
    // dialog goes on, so Esc is needed to end it; in the other cases Enter has already done so.
    if (*c.file == 0) {
      term.Then([&] {
        EXPECT_TRUE(term.Shows("Select KadeDoor-Database to Extract"));
        EXPECT_EQ(d->Directory(), c.directory);
        EXPECT_EQ(d->Wildcard(), "DBF???.DBF");
        EXPECT_EQ(d->fileName->data, "DBF003.DBF") << "the new folder's first entry";
      });
      term.Key(kbEsc);
      EXPECT_EQ(Run(d), cmCancel);
    } else {
      EXPECT_EQ(Run(d), cmOK);
      EXPECT_EQ(d->GetFileName(), c.file);
      EXPECT_EQ(d->Directory(), c.directory);
    }
    delete d;
  }
}

TEST_F(FileDialogTest, ALetterInTheListGoesToTheNextEntryWithIt) {
  TFileDialog* d = Make();
  term.Key(kbTab);
  term.Type("d");
  term.Then([&] { EXPECT_EQ(d->fileName->data, "DBF002.DBF") << "the next one after the focused DBF001.DBF"; });
  term.Type("s");
  term.Then([&] { EXPECT_EQ(d->fileName->data, "SUB\\DBF???.DBF"); });
  term.Type("c");
  term.Then([&] { EXPECT_EQ(d->fileName->data, "C:\\DBF???.DBF") << "a drive by its letter"; });
  term.Type("x");
  term.Then([&] { EXPECT_EQ(d->fileName->data, "C:\\DBF???.DBF") << "no entry: the focus stays"; });
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  delete d;
}

TEST_F(FileDialogTest, DoubleClickOnAFileChoosesItAndOpenEndsWithItsCommand) {
  TFileDialog* d = Make();
  term.Then([&] {
    // Inside Then the dialog already has its final place, so MakeGlobal gives the right screen
    // position. Two clicks on the same cell make the double click.
    TPoint p = d->fileList->MakeGlobal({2, 1});  // DBF002.DBF
    term.Click(p.x, p.y);
    term.Click(p.x, p.y);
  });
  EXPECT_EQ(Run(d), cmOK);
  EXPECT_EQ(d->GetFileName(), "C:\\KADE\\DBF002.DBF");
  delete d;

  d = Make();
  term.Type("DBF001.DBF");
  // The Open button resolves the name just as OK does but ends the dialog with cmFileOpen, so a
  // caller can tell the two apart.
  term.Key(AltCode('O'));
  EXPECT_EQ(Run(d), cmFileOpen);
  EXPECT_EQ(d->GetFileName(), "C:\\KADE\\DBF001.DBF");
  delete d;
}

TEST_F(FileDialogTest, CancelReturnsCmCancel) {
  TFileDialog* d = Make();
  term.Type("DBF001.DBF");
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  delete d;
}

TEST_F(FileDialogTest, BadInputShowsAMessageAndTheDialogStays) {
  struct Case {
    std::string typed;
    const char* message;
  };
  std::string longName;
  for (int i = 0; i < 8; ++i) longName += "ABCDEFGH\\";
  longName += "X.DBF";  // 77 characters, 85 with C:\KADE\ in front
  // An unmapped drive is reported before its folder is looked for, as Q:\X\*.DBF shows. Wildcards
  // are refused in the folder part, and so are names over eight characters and extensions over
  // three.
  const std::vector<Case> cases = {
      {"NOPE\\*.DBF", "The folder C:\\KADE\\NOPE\\ does not"},
      {"NOPE\\", "The folder C:\\KADE\\NOPE\\ does not"},
      {"NOPE\\X.DBF", "The folder C:\\KADE\\NOPE\\ does not"},
      {"Q:", "Drive Q: is not available."},
      {"Q:\\X\\*.DBF", "Drive Q: is not available."},
      {longName, "longer than 79"},
      {"DB[1].DBF", "Invalid characters in the file"},
      {"A|B.DBF", "Invalid characters in the file"},
      {"*.DBFX", "Invalid characters in the file"},
      {"DB*\\X.DBF", "Invalid characters in the file"},
      {"TOOLONGNAME.DBF", "Invalid characters in the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TFileDialog* d = Make();
    term.Type(c.typed);
    term.Key(kbEnter);
    term.Then([&] { EXPECT_TRUE(term.Shows(c.message)) << term.Text(); });
    // This Enter goes to the message box, not to the dialog; the refused text then stands selected
    // in the name line.
    term.Key(kbEnter);  // OK of the message box
    term.Then([&] {
      EXPECT_FALSE(term.Shows(c.message));
      EXPECT_TRUE(term.Shows("Select KadeDoor-Database to Extract")) << "the dialog stays";
      EXPECT_EQ(d->Directory(), "C:\\KADE\\");
      EXPECT_EQ(d->Wildcard(), "DBF???.DBF");
      EXPECT_EQ(d->current, d->fileName);
      EXPECT_EQ(d->fileName->selEnd, static_cast<int>(c.typed.size())) << "selected: typing replaces it";
    });
    term.Key(kbEsc);
    EXPECT_EQ(Run(d), cmCancel);
    delete d;
  }
  // Nor is a text that stood in the line when its history list was opened.
  TFileDialog* d = Make();
  term.Type("A|B.DBF");
  term.Key(kbDown);
  term.Key(kbEsc);  // closes the list
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  delete d;
  // The history is not cleared between the cases, so the zero covers all the refused names above
  // as well as this one.
  EXPECT_EQ(HistoryCount(1), 0u) << "refused names are not remembered";
}

TEST_F(FileDialogTest, AFolderThatCannotBeReadShowsAMessage) {
  ::chmod(dir.File("KADE/SUB").c_str(), 0);
  // The same steps are used in both branches below. The first Enter after the text tries the
  // folder, the second closes the message, and Esc leaves the dialog, which must still be in
  // C:\KADE\.
  auto check = [&] {
    TFileDialog* d = Make();
    term.Type("SUB");
    term.Key(kbEnter);
    term.Then([&] { EXPECT_TRUE(term.Shows("C:\\KADE\\SUB\\ cannot be")) << term.Text(); });  // "read." wraps
    term.Key(kbEnter);
    term.Key(kbEsc);
    EXPECT_EQ(Run(d), cmCancel);
    EXPECT_EQ(d->Directory(), "C:\\KADE\\");
    delete d;
  };
  // Permission bits do not stop root. The child opens the temporary folder to others while it
  // still can, then gives up the group before the user, since without root it could no longer
  // change its group. Failed expectations in a child do not reach the parent, so they are passed
  // on as exit code 1.
  if (geteuid() != 0) {
    check();
  } else {
    // Root reads every folder: the check runs in a child that has given root up.
    EXPECT_EXIT(
        {
          ::chmod(dir.path().c_str(), 0755);
          if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
          check();
          std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  }
  ::chmod(dir.File("KADE/SUB").c_str(), 0755);
}

TEST(FileNames, ExpandAndCheck) {
  struct Case {
    const char* folder;
    const char* name;
    const char* full;
  };
  for (const Case& c : std::vector<Case>{{"C:\\KADE\\", "x.dbf", "C:\\KADE\\X.DBF"},
                                         {"C:\\KADE\\", "..\\..\\..\\A", "C:\\A"},
                                         {"C:\\KADE\\", ".\\SUB\\.\\B", "C:\\KADE\\SUB\\B"},
                                         {"C:\\KADE\\", "d:x", "D:\\X"},
                                         {"C:\\KADE\\", "\\ROOT", "C:\\ROOT"},
                                         {"C:\\KADE\\", "/srv/Kade/x", "/SRV/KADE/X"},
                                         {"/srv/Kade/", "sub/x.dbf", "/srv/Kade/SUB/X.DBF"},
                                         {"/srv/Kade/", "..", "/srv"},
                                         {"/srv/Kade/", "\\x", "/X"},
                                         {"C:\\", "..", "C:\\"}}) {
    EXPECT_EQ(ExpandFileName(c.folder, c.name), c.full) << c.folder << " + " << c.name;
  }
  // Wildcards are allowed in the last part only, and a colon only behind the drive letter.
  EXPECT_TRUE(IsValidFileSpec("C:\\KADE\\DBF???.DBF"));
  EXPECT_FALSE(IsValidFileSpec("C:\\KA*\\X.DBF"));
  EXPECT_FALSE(IsValidFileSpec("X;Y"));
  EXPECT_FALSE(IsValidFileSpec("C:\\A:B"));
}

}  // namespace
}  // namespace kade::tv
