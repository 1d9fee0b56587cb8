// Help files: topics under help context numbers, with cross-references between them.
//
// A help file (KADEHLP.HLP, EXTRACT.HLP) is compiled at build time from a text source by
// tools/kadehc (the source language is in helpcompile.h, the byte layout in
// docs/formats/hlp.md). THelpFile reads the index when it is built and each topic when it is
// asked for, so a help window costs the memory of one topic.
//
// A topic is a list of paragraphs. A wrapping paragraph is flowed into the width of the
// window when it is laid out; a fixed paragraph is one line shown as written (an empty fixed
// paragraph is an empty line). A cross-reference marks a stretch of one paragraph's text
// and names the context it leads to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tv/objstream.h"

namespace kade::tv {

inline constexpr char kHelpSignature[8] = {'K', 'A', 'D', 'E', 'H', 'L', 'P', '\x1A'};
inline constexpr uint16_t kHelpFormatVersion = 1;
inline constexpr uint32_t kHelpHeaderSize = 16;

// The text a help window shows for a context that has no topic in the file.
inline constexpr std::string_view kNoHelpText = "No help is available for this item.";

struct HelpParagraph {
  bool wrap = true;
  std::string text;
};

struct HelpCrossRef {
  uint16_t paragraph = 0;  // index into the topic's paragraphs
  uint16_t offset = 0;     // first byte of the marked text in that paragraph
  uint8_t length = 0;      // bytes marked (at least 1)
  uint16_t target = 0;     // the help context it leads to
};

// A cross-reference as it lies after layout: row and column of its first character.
struct HelpRefPlace {
  int line = 0;
  int column = 0;
  int length = 0;
  uint16_t target = 0;
};

class THelpTopic {
 public:
  std::vector<HelpParagraph> paragraphs;
  std::vector<HelpCrossRef> crossRefs;

  // Lays the topic out for `width` columns (at least 1): each wrapping paragraph is broken
  // at blanks into lines of at most width characters (a word longer than the width is cut),
  // never inside a cross-reference that fits a line; fixed paragraphs give one line each.
  // The places come in reading order, which is also the Tab order of the help window.
  void Layout(int width, std::vector<std::string>& lines, std::vector<HelpRefPlace>& places) const;

  // Stored form (docs/formats/hlp.md). Load reports broken data through the stream's Error
  // (stReadError) and leaves the topic empty.
  void Store(TStream& s) const;
  void Load(TStream& s);
};

class THelpFile {
 public:
  // Takes the stream and reads the header and the index. A wrong signature or format version
  // is Error(stInitError, 0); an index outside the stream is Error(stReadError, 0). After
  // such an error the file holds no topics; callers check status().
  explicit THelpFile(std::unique_ptr<TStream> stream);
  THelpFile(const THelpFile&) = delete;
  THelpFile& operator=(const THelpFile&) = delete;

  int16_t status() const { return stream_->status(); }
  bool ok() const { return stream_->ok(); }
  TStream& stream() { return *stream_; }

  bool HasTopic(uint16_t context) const;
  // The contexts of the file, ascending.
  std::vector<uint16_t> Contexts() const;
  // The topic of context; a topic holding kNoHelpText when there is none or when it cannot
  // be read.
  THelpTopic GetTopic(uint16_t context);

 private:
  struct Entry {
    uint16_t context;
    uint32_t position;
    uint32_t size;
  };
  const Entry* Find(uint16_t context) const;

  std::unique_ptr<TStream> stream_;
  std::vector<Entry> index_;  // ascending contexts
};

// Builds the bytes of a help file. Several contexts may share one topic (entries with the
// same topic index). contexts[i] is shown by topics[topicOf[i]]; contexts must be unique.
std::string EncodeHelpFile(const std::vector<THelpTopic>& topics, const std::vector<uint16_t>& contexts,
                           const std::vector<size_t>& topicOf);

// Looks for a help file by its name: in the current directory first, then in programDir (a
// folder; empty to skip it), then in the installed data folder beside it
// (dos::DataDirectory). All are directory searches (case-blind, DOS names). Returns the
// path to open, or "" when none holds it.
std::string FindHelpFile(std::string_view fileName, std::string_view programDir);

}  // namespace kade::tv
