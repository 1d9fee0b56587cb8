// The database listing dialog of the Articles menu: OK writes every article table of the
// door's directory into KADELST.TXT (articles/listing.h) and shows how many were listed;
// afterwards OK or Cancel closes it. Cancel, Esc and Enter close it at any time.
//
// The messages go straight onto the console at column 14 (rows cleared with 51 blanks),
// black or blue on light grey. F1 opens no help while the dialog exists. A failure of the
// listing ends the program through the run-time error handler with a notice that names the
// table or the list file; KADELST.TXT is written aside, so the old one stays whole.
#pragma once

#include <cstdint>
#include <string>

#include "manager/job_progress.h"

namespace kade {

class ListDialog : public ManagerJobDialog {
 public:
  ListDialog();

  // The number of tables the listing counted.
  unsigned counter = 0;
  // Why the listing refused to go on (a table an import left half-replaced); "" when not.
  std::string refusal;

 protected:
  void RunJob() override;
  void ShowIntro() override;
  void ShowResult() override;
};

}  // namespace kade
