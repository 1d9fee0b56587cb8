// mkxarvo FILE: writes a small Xarvo-style article table (FILE, by default XARVO.DBF in the
// current folder) for the demo door folder, so that `kadeext xarvo` has something to
// convert.
#include <cstdio>
#include <string>
#include <vector>

#include "articles/xarvo_table.h"
#include "platform/runtime/runtime.h"

int main(int argc, char** argv) {
  // Two or more operands are an error, so the usage text goes to stderr with exit code 2; a help
  // request prints the same text to stdout and returns 0. argv[1] is read just when argc is 2.
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
    std::fputs("Usage: mkxarvo [FILE]   (default XARVO.DBF)\n", argc > 2 ? stderr : stdout);
    return argc > 2 ? 2 : 0;
  }
  std::string name = argc == 2 ? argv[1] : "XARVO.DBF";
  // The extension is cut because the name is used below as a stem: "XARVO.DBF" (9 characters)
  // becomes "XARVO". The size test keeps a bare ".DBF" from turning into an empty name, and a
  // mixed-case ".Dbf" stays part of the name.
  if (name.size() > 4 && (name.substr(name.size() - 4) == ".DBF" || name.substr(name.size() - 4) == ".dbf"))
    name.resize(name.size() - 4);
  // Arguments are positional: cost and markup are both doubles, so swapping them would still
  // compile. The quantity is the same 10 for each article.
  auto article = [](const char* category, double cost, double markup, const char* nomencla, const char* maker,
                    const char* vendor, double weight, const char* stockNo, const char* gif) {
    kade::XarvoArticle a;
    a.category = category;
    a.cost = cost;
    a.markup = markup;
    a.nomencla = nomencla;
    a.manufactu = maker;
    a.vender = vendor;
    a.weight = weight;
    a.stockNo = stockNo;
    a.gifName = gif;
    a.quantity = 10;
    return a;
  };
  const std::vector<kade::XarvoArticle> articles = {
      article("Printers", 180.00, 0.25, "Inkwell 300 ink-jet printer, 300 dpi", "Inkwell", "Print Supply Ltd", 4.2,
              "IW-300", "IW300.GIF"),
      article("Printers", 320.00, 0.20, "Inkwell 600 colour ink-jet printer", "Inkwell", "Print Supply Ltd", 5.75,
              "IW-600C", ""),
      article("Printers", 12.50, 0.40, "Black ink cartridge for the Inkwell 300", "Inkwell", "Print Supply Ltd", 0.08,
              "IW-300-BK", ""),
      article("Monitors", 240.00, 0.25, "14 inch colour monitor, 1024 x 768, low radiation", "Viewtron",
              "Display World", 12.5, "VT-14C", "VT14.GIF"),
      article("Monitors", 410.00, 0.18, "17 inch colour monitor, 1280 x 1024", "Viewtron", "Display World", 19.0,
              "VT-17C", "VT17.GIF"),
      article("Keyboards and mice", 18.00, 0.50, "102-key keyboard, German layout", "Keymaster", "Input & Co", 1.1,
              "KM-102D", ""),
      article("Keyboards and mice", 9.50, 0.60, "Two-button serial mouse with pad", "Keymaster", "Input & Co", 0.2, "",
              ""),
      article("Sound cards and loudspeakers for the PC", 75.00, 0.30, "16-bit sound card, game port, CD-ROM interface",
              "Audiowave", "Sound Systems GmbH", 0.4, "AW-16", "AW16.GIF"),
  };
  // The lambda borrows name and articles by reference; both live until main returns. The success
  // line is reached when CreateXarvoTable returns normally, and it adds ".DBF" itself, so the
  // operand "demo.dbf" is reported as "demo.DBF".
  return kade::RunProgram([&]() -> int {
    kade::CreateXarvoTable(name, articles);
    std::printf("%s.DBF written: %zu Xarvo articles\n", name.c_str(), articles.size());
    return 0;
  });
}
