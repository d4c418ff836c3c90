// Elastic tabstops: a column block is a run of consecutive lines that all have a tab-terminated cell
// in that column; every cell of the block is padded to the block's widest cell plus the padding.
#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/align_tabs.h"
#include "output/write_all.h"
#include "support/large_buffer.h"
#include "support/out_stream.h"
#include "support/utf8.h"

namespace ferno::output {
namespace {

// Small, since a large table holds one per cell until its column blocks are known.
struct Cell {
  const char* data;
  std::uint32_t size;
  std::uint32_t width;  // code points
};
using Line = std::span<const Cell>;

// The lines of a section: every cell in one array, each line a run of it (a large table would
// otherwise make one allocation per line), the last line possibly empty.
class Lines {
 public:
  Lines() : starts_{0} {}
  // Room for the cells and lines of `text` at once, counted from its separators.
  explicit Lines(std::string_view text) : Lines() {
    std::size_t separators = 0, breaks = 0;
    for (const char c : text) {
      separators += c == '\t' || c == '\v' || c == '\n' || c == '\f';
      breaks += c == '\n' || c == '\f';
    }
    reserveLargeBuffer(cells_, separators + 1);
    reserveLargeBuffer(starts_, breaks + 1);
  }

  std::size_t size() const { return starts_.size(); }
  Line operator[](std::size_t i) const {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : cells_.size();
    return Line(cells_.data() + starts_[i], end - starts_[i]);
  }

  void add(Cell cell) { cells_.push_back(cell); }
  void newLine() { starts_.push_back(cells_.size()); }
  void clear() {
    cells_.clear();
    starts_.assign(1, 0);
  }

 private:
  std::vector<Cell> cells_;
  std::vector<std::size_t> starts_;
};

Cell cellOf(std::string_view text) {
  return Cell{text.data(), static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(utf8::runeCount(text))};
}

class Aligner {
 public:
  // A quarter megabyte: few calls into the stream, and little memory beside a large answer's.
  static constexpr std::size_t kFlushThreshold = std::size_t{256} << 10;

  // With a sink, the text goes there in large pieces as it is laid out instead of piling up.
  // With `header`, the first line is written in its header colour.
  Aligner(std::string& out, std::size_t padding, OutStream* sink = nullptr, const Palette* header = nullptr)
      : out_(out), padding_(padding), sink_(sink), header_(header) {}

  // Sends what is laid out to the sink (no-op without one); false when the sink failed.
  bool flush() {
    if (!sink_) return true;
    if (!out_.empty()) sink_->write(out_);
    out_.clear();
    return static_cast<bool>(*sink_);
  }

  // Lays out text whose lines all have the same number of cells, each line ended by a line break
  // and no form feed or vertical tab in it (a table's usual text), without holding its cells: a
  // first pass finds the widths, which then hold for every line. False, having written nothing,
  // for any other text.
  bool uniform(std::string_view text) {
    if (text.empty() || text.back() != '\n') return false;
    widths_.clear();
    bool firstLine = true;
    std::size_t column = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\v' || c == '\f') return false;
      if (c == '\t') {
        const std::size_t width = utf8::runeCount(text.substr(start, i - start)) + padding_;
        if (firstLine) {
          widths_.push_back(width);
        } else if (column >= widths_.size()) {
          return false;
        } else if (width > widths_[column]) {
          widths_[column] = width;
        }
        ++column;
        start = i + 1;
      } else if (c == '\n') {
        if (!firstLine && column != widths_.size()) return false;
        firstLine = false;
        column = 0;
        start = i + 1;
      }
    }
    const Palette* header = header_;
    header_ = nullptr;
    start = 0;
    column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c != '\t' && c != '\n') continue;
      if (header && start == 0) [[unlikely]] out_ += header->Header;
      const std::string_view cell = text.substr(start, i - start);
      out_.append(cell);
      start = i + 1;
      if (c == '\t') {
        const std::size_t width = utf8::runeCount(cell);
        if (widths_[column] > width) out_.append(widths_[column] - width, ' ');
        ++column;
        continue;
      }
      if (header) [[unlikely]] {
        out_ += header->Reset;
        header = nullptr;
      }
      out_.push_back('\n');
      column = 0;
      if (sink_ && out_.size() >= kFlushThreshold) flush();
    }
    return true;
  }

  // Lays out one section of lines (the text between form feeds); `lastIsPartial` tells whether the
  // last line has no line break of its own.
  void section(const Lines& lines) {
    lines_ = &lines;
    widths_.clear();
    format(lines.size());
  }

 private:
  // Lines [line0, line1) that share the widths of the columns before this one; `next` is the first
  // line not looked at yet.
  struct Range {
    std::size_t line0, line1, next;
  };

  // Writes the lines, finding the column blocks one column deeper inside each block. The ranges of
  // the columns being laid out are an explicit stack: a line's number of cells comes from the text,
  // which may come from an answer.
  void format(std::size_t lineCount) {
    const auto& lines = *lines_;
    std::vector<Range> ranges{{0, lineCount, 0}};
    while (!ranges.empty()) {
      Range& r = ranges.back();
      const std::size_t column = widths_.size();
      while (r.next < r.line1 && column + 1 >= lines[r.next].size()) ++r.next;
      if (r.next == r.line1) {
        writeLines(r.line0, r.line1);
        ranges.pop_back();
        if (!ranges.empty()) widths_.pop_back();
        continue;
      }
      // A block of this column starts here: write the lines before it with the known widths.
      writeLines(r.line0, r.next);
      const std::size_t start = r.next;
      std::size_t end = start;
      std::size_t width = 0;
      for (; end < r.line1 && column + 1 < lines[end].size(); ++end) width = std::max(width, lines[end][column].width + padding_);
      r.line0 = r.next = end;
      widths_.push_back(width);
      ranges.push_back(Range{start, end, start});
    }
  }

  void writeLines(std::size_t line0, std::size_t line1) {
    const auto& lines = *lines_;
    for (std::size_t i = line0; i < line1; ++i) {
      const Line line = lines[i];
      const Palette* header = header_;
      if (header) [[unlikely]] out_ += header->Header;
      for (std::size_t j = 0; j < line.size(); ++j) {
        out_.append(line[j].data, line[j].size);
        if (j < widths_.size() && widths_[j] > line[j].width) out_.append(widths_[j] - line[j].width, ' ');
      }
      if (header) [[unlikely]] {
        out_ += header->Reset;
        header_ = nullptr;
      }
      if (i + 1 < lines.size()) out_.push_back('\n');
      if (sink_ && out_.size() >= kFlushThreshold) flush();
    }
  }

  std::string& out_;
  std::size_t padding_;
  OutStream* sink_;
  const Palette* header_;
  const Lines* lines_ = nullptr;
  std::vector<std::size_t> widths_;
};

// Splits the text into lines of cells and hands each section to the aligner.
void align(std::string_view text, Aligner& aligner) {
  if (aligner.uniform(text)) return;
  Lines lines(text);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\t' && c != '\v' && c != '\n' && c != '\f') continue;
    const std::string_view cell = text.substr(start, i - start);
    lines.add(cellOf(cell));
    start = i + 1;
    if (c == '\n' || c == '\f') {
      lines.newLine();
      if (c == '\f') {
        // A form feed ends the column blocks: what came before is laid out on its own.
        aligner.section(lines);
        lines.clear();
      }
    }
  }
  if (start < text.size()) {
    const std::string_view cell = text.substr(start);
    lines.add(cellOf(cell));
  }
  aligner.section(lines);
}

}  // namespace

std::string alignTabs(std::string_view text, std::size_t padding) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  Aligner aligner(out, padding);
  align(text, aligner);
  return out;
}

Status writeAlignedTabs(OutStream& out, std::string_view text, std::size_t padding, const Palette* colour) {
  std::string buffer;
  if (text.size() >= Aligner::kFlushThreshold) buffer.reserve(Aligner::kFlushThreshold + (Aligner::kFlushThreshold >> 2));
  Aligner aligner(buffer, padding, &out, colour);
  errno = 0;
  align(text, aligner);
  if (!aligner.flush()) return fail(writeError());
  return {};
}

}  // namespace ferno::output
