#include "manager/job_progress.h"

#include <cctype>

#include "platform/tv/msgbox.h"

namespace kade {

void ShowRefusal(const std::string& sentence) {
  std::string text = sentence;
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  tv::MessageBoxRect(tv::TRect(8, 6, 72, 15), text + ".", tv::mfError | tv::mfOKButton);
}

}  // namespace kade
