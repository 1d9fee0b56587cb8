/*
 * Lays help topics out for a window width, writes and reads the help file that holds them, and
 * finds that file on disk. EncodeHelpFile writes a header, the topics and an index sorted by
 * context, then goes back to enter the index position in the header. The THelpFile constructor
 * checks header and index, and GetTopic later seeks to one entry and lets Load read it. Store and
 * Load must keep the same order and widths of fields. Read failures are kept in the stream's
 * status, so ok() tells whether the values just read count.
 */
#include "tv/helpfile.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos.h"
#include "tv/bufstream.h"

namespace kade::tv {

namespace {

// One laid-out line: a stretch [start, end) of a paragraph.
struct Piece {
  // Byte offsets into the paragraph's text; the blanks skipped at a break belong to no piece.
  size_t start;
  size_t end;
};

// Breaks one wrapping paragraph into pieces of at most width characters.
void WrapParagraph(const std::string& t, const std::vector<const HelpCrossRef*>& refs, size_t width,
                   std::vector<Piece>& pieces) {
  // The loop below would give no piece for an empty text, but the paragraph still takes up one
  // line.
  if (t.empty()) {
    pieces.push_back({0, 0});
    return;
  }
  // A blank inside a cross-reference that fits a line is no place to break.
  std::vector<bool> noBreak(t.size() + 1, false);
  for (const HelpCrossRef* r : refs) {
    if (r->length > width) continue;
    // Starts one past the offset, so only blanks after the reference's first character are barred.
    // References longer than the width are left out above, since they have to be broken somewhere.
    for (size_t i = r->offset + 1; i < size_t(r->offset) + r->length && i < t.size(); ++i) noBreak[i] = true;
  }
  size_t pos = 0;
  while (pos < t.size()) {
    size_t limit = std::min(t.size(), pos + width);
    size_t end = limit;
    if (limit < t.size()) {
      end = std::string::npos;
      // The search starts at limit itself, one past the last column, because a blank there means
      // the words before it fit exactly: "abcde fg" at width 5 gives "abcde" and "fg". Stopping
      // above pos keeps each piece from being empty, so the outer loop moves on.
      for (size_t b = limit; b > pos; --b) {
        if (t[b] == ' ' && !noBreak[b]) {
          end = b;
          break;
        }
      }
      if (end == std::string::npos) end = limit;  // one word wider than the window: cut it
    }
    pieces.push_back({pos, end});
    pos = end;
    while (pos < t.size() && t[pos] == ' ') ++pos;
  }
}

}  // namespace

void THelpTopic::Layout(int width, std::vector<std::string>& lines, std::vector<HelpRefPlace>& places) const {
  // A width of 0 would make WrapParagraph add empty pieces without end, so 1 is the least.
  const size_t w = static_cast<size_t>(std::max(1, width));
  lines.clear();
  places.clear();
  for (size_t pi = 0; pi < paragraphs.size(); ++pi) {
    const HelpParagraph& p = paragraphs[pi];
    std::vector<const HelpCrossRef*> refs;
    for (const HelpCrossRef& r : crossRefs)
      if (r.paragraph == pi) refs.push_back(&r);
    std::vector<Piece> pieces;
    // A fixed paragraph is a single piece even when it is wider than the window.
    if (p.wrap) WrapParagraph(p.text, refs, w, pieces);
    else pieces.push_back({0, p.text.size()});
    const size_t firstLine = lines.size();
    for (const Piece& piece : pieces) lines.push_back(p.text.substr(piece.start, piece.end - piece.start));
    for (const HelpCrossRef* r : refs) {
      for (size_t k = 0; k < pieces.size(); ++k) {
        const Piece& piece = pieces[k];
        bool last = k + 1 == pieces.size();
        if (r->offset < piece.start) break;
        // The pieces' ends are exclusive; only the last piece also accepts an offset equal to its
        // end.
        if (r->offset < piece.end || (last && r->offset <= piece.end)) {
          HelpRefPlace place;
          place.line = static_cast<int>(firstLine + k);
          place.column = static_cast<int>(r->offset - piece.start);
          place.length = static_cast<int>(std::min<size_t>(r->length, piece.end - r->offset));
          place.target = r->target;
          if (place.length > 0) places.push_back(place);
          break;
        }
      }
    }
  }
  std::stable_sort(places.begin(), places.end(), [](const HelpRefPlace& a, const HelpRefPlace& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
}

// The casts keep only 16 bits, so counts and text lengths must be at most 65535.
void THelpTopic::Store(TStream& s) const {
  s.WriteU16(static_cast<uint16_t>(paragraphs.size()));
  for (const HelpParagraph& p : paragraphs) {
    s.WriteU8(p.wrap ? 1 : 0);
    s.WriteU16(static_cast<uint16_t>(p.text.size()));
    s.WriteBytes(p.text);
  }
  s.WriteU16(static_cast<uint16_t>(crossRefs.size()));
  for (const HelpCrossRef& r : crossRefs) {
    s.WriteU16(r.paragraph);
    s.WriteU16(r.offset);
    s.WriteU8(r.length);
    s.WriteU16(r.target);
  }
}

void THelpTopic::Load(TStream& s) {
  paragraphs.clear();
  crossRefs.clear();
  uint16_t count = s.ReadU16();
  // Testing ok() on each round stops the loop at the first failed read instead of running through
  // a count that the data does not fill.
  for (uint16_t i = 0; i < count && s.ok(); ++i) {
    HelpParagraph p;
    uint8_t flags = s.ReadU8();
    p.wrap = (flags & 1) != 0;
    uint16_t length = s.ReadU16();
    p.text = s.ReadBytes(length);
    paragraphs.push_back(std::move(p));
  }
  uint16_t refs = s.ReadU16();
  for (uint16_t i = 0; i < refs && s.ok(); ++i) {
    HelpCrossRef r;
    r.paragraph = s.ReadU16();
    r.offset = s.ReadU16();
    r.length = s.ReadU8();
    r.target = s.ReadU16();
    // A reference has to lie wholly inside its paragraph, as Layout relies on its offset. With a
    // text of 10 bytes, offset 4 and length 6 pass, and length 7 is an error.
    if (s.ok() && (r.paragraph >= paragraphs.size() || r.length == 0 ||
                   size_t(r.offset) + r.length > paragraphs[r.paragraph].text.size())) {
      s.Error(stReadError, 0);
    }
    crossRefs.push_back(r);
  }
  if (!s.ok()) {
    paragraphs.clear();
    crossRefs.clear();
  }
}

THelpFile::THelpFile(std::unique_ptr<TStream> stream) : stream_(std::move(stream)) {
  TStream& s = *stream_;
  // A stream that has already failed keeps its own status for the caller.
  if (!s.ok()) return;
  uint32_t size = s.GetSize();
  s.Seek(0);
  std::string sig = s.ReadBytes(sizeof kHelpSignature);
  uint16_t version = s.ReadU16();
  uint16_t count = s.ReadU16();
  uint32_t indexPos = s.ReadU32();
  // A file too short for the header fails with a read error, which is turned into the same
  // stInitError as a wrong signature. Any other status is left as it is.
  if (!s.ok() || sig != std::string(kHelpSignature, sizeof kHelpSignature) || version != kHelpFormatVersion) {
    if (s.ok() || s.status() == stReadError) {
      s.Reset();
      s.Error(stInitError, 0);
    }
    return;
  }
  // An index entry takes 10 bytes: 2 for the context and 4 each for position and size. indexPos is
  // compared with size first, so the subtraction cannot wrap; an index at 60 in a file of 100
  // bytes has room for 4 entries.
  if (indexPos < kHelpHeaderSize || indexPos > size || (size - indexPos) / 10 < count) {
    s.Error(stReadError, 0);
    return;
  }
  s.Seek(indexPos);
  // Collected apart from index_, so that an error halfway leaves the file with no topics rather
  // than some of them.
  std::vector<Entry> index;
  for (uint16_t i = 0; i < count && s.ok(); ++i) {
    Entry e;
    e.context = s.ReadU16();
    e.position = s.ReadU32();
    e.size = s.ReadU32();
    // A topic must lie between the header and the index. Comparing the size with the room left
    // avoids adding position and size, a sum that could overflow 32 bits.
    bool inside = e.position >= kHelpHeaderSize && e.position <= indexPos && e.size <= indexPos - e.position;
    // Strictly ascending contexts are what the binary search in Find needs, and they rule out
    // duplicates.
    bool ordered = index.empty() || index.back().context < e.context;
    if (!inside || !ordered) {
      s.Error(stReadError, 0);
      return;
    }
    index.push_back(e);
  }
  if (s.ok()) index_ = std::move(index);
}

const THelpFile::Entry* THelpFile::Find(uint16_t context) const {
  auto it =
      std::lower_bound(index_.begin(), index_.end(), context, [](const Entry& e, uint16_t c) { return e.context < c; });
  return it != index_.end() && it->context == context ? &*it : nullptr;
}

bool THelpFile::HasTopic(uint16_t context) const { return Find(context) != nullptr; }

std::vector<uint16_t> THelpFile::Contexts() const {
  std::vector<uint16_t> out;
  for (const Entry& e : index_) out.push_back(e.context);
  return out;
}

THelpTopic THelpFile::GetTopic(uint16_t context) {
  THelpTopic topic;
  const Entry* e = Find(context);
  if (e && stream_->ok()) {
    stream_->Seek(e->position);
    topic.Load(*stream_);
    if (stream_->ok() && stream_->GetPos() == e->position + e->size) return topic;
    // A topic that does not fill its index entry is broken; show it as missing and keep the
    // stream usable for the other topics.
    stream_->Reset();
  }
  // Load may have succeeded and only the size been wrong, so the topic can still hold text here.
  topic.paragraphs.clear();
  topic.crossRefs.clear();
  topic.paragraphs.push_back({true, std::string(kNoHelpText)});
  return topic;
}

std::string EncodeHelpFile(const std::vector<THelpTopic>& topics, const std::vector<uint16_t>& contexts,
                           const std::vector<size_t>& topicOf) {
  TMemoryStream s;
  s.WriteBytes(std::string_view(kHelpSignature, sizeof kHelpSignature));
  s.WriteU16(kHelpFormatVersion);
  s.WriteU16(static_cast<uint16_t>(contexts.size()));
  s.WriteU32(0);  // index position, filled in below
  // Both are indexed by topic, not by context. A topic shown for several contexts is stored once,
  // and its index entries repeat the same position and size.
  std::vector<uint32_t> position(topics.size()), size(topics.size());
  for (size_t i = 0; i < topics.size(); ++i) {
    position[i] = s.GetPos();
    topics[i].Store(s);
    size[i] = s.GetPos() - position[i];
  }
  uint32_t indexPos = s.GetPos();
  std::vector<size_t> order(contexts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indexes instead of the contexts, which keeps each context paired with its topicOf entry.
  // Contexts 17 and 4 give the order 1, 0.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return contexts[a] < contexts[b]; });
  for (size_t i : order) {
    s.WriteU16(contexts[i]);
    s.WriteU32(position[topicOf[i]]);
    s.WriteU32(size[topicOf[i]]);
  }
  // The index position follows 8 bytes of signature, 2 of version and 2 of count; this offset has
  // to change with the header.
  s.Seek(12);
  s.WriteU32(indexPos);
  return s.data();
}

std::string FindHelpFile(std::string_view fileName, std::string_view programDir) {
  std::vector<dos::DirEntry> found;
  if (dos::FindFiles(fileName, 0, found) == 0 && !found.empty()) return found.front().hostPath;
  for (std::string dir : {std::string(programDir), dos::DataDirectory(programDir)}) {
    // An empty name means there is no such folder to search, and back() below needs at least one
    // character.
    if (dir.empty()) continue;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    found.clear();
    if (dos::FindFiles(dir + std::string(fileName), 0, found) == 0 && !found.empty()) return found.front().hostPath;
  }
  return {};
}

}  // namespace kade::tv
