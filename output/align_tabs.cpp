// Elastic tabstops: a column block is a run of consecutive lines that all have a tab-terminated cell
// in that column; every cell of the block is padded to the block's widest cell plus the padding.
#include <string>
#include <string_view>
#include <vector>

#include "output/table.h"
#include "support/utf8.h"

namespace ferno::output {
namespace {

struct Cell {
  std::string_view text;
  std::size_t width = 0;  // code points
};
using Line = std::vector<Cell>;

class Aligner {
 public:
  Aligner(std::string& out, std::size_t padding) : out_(out), padding_(padding) {}

  // Lays out one section of lines (the text between form feeds); `lastIsPartial` tells whether the
  // last line has no line break of its own.
  void section(const std::vector<Line>& lines) {
    lines_ = &lines;
    widths_.clear();
    format(0, lines.size());
  }

 private:
  void format(std::size_t line0, std::size_t line1) {
    const std::size_t column = widths_.size();
    const auto& lines = *lines_;
    for (std::size_t i = line0; i < line1; ++i) {
      if (column + 1 >= lines[i].size()) continue;
      // A block of this column starts here: write the lines before it with the known widths.
      writeLines(line0, i);
      line0 = i;
      std::size_t width = 0;
      for (; i < line1 && column + 1 < lines[i].size(); ++i) width = std::max(width, lines[i][column].width + padding_);
      widths_.push_back(width);
      format(line0, i);
      widths_.pop_back();
      line0 = i;
      if (i == line1) break;
    }
    writeLines(line0, line1);
  }

  void writeLines(std::size_t line0, std::size_t line1) {
    const auto& lines = *lines_;
    for (std::size_t i = line0; i < line1; ++i) {
      const Line& line = lines[i];
      for (std::size_t j = 0; j < line.size(); ++j) {
        out_ += line[j].text;
        if (j < widths_.size() && widths_[j] > line[j].width) out_.append(widths_[j] - line[j].width, ' ');
      }
      if (i + 1 < lines.size()) out_.push_back('\n');
    }
  }

  std::string& out_;
  std::size_t padding_;
  const std::vector<Line>* lines_ = nullptr;
  std::vector<std::size_t> widths_;
};

}  // namespace

std::string alignTabs(std::string_view text, std::size_t padding) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  Aligner aligner(out, padding);
  std::vector<Line> lines(1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\t' && c != '\v' && c != '\n' && c != '\f') continue;
    const std::string_view cell = text.substr(start, i - start);
    lines.back().push_back(Cell{cell, utf8::runeCount(cell)});
    start = i + 1;
    if (c == '\n' || c == '\f') {
      // Lines of a table have as many cells as the one before: one allocation each, no regrowth.
      const std::size_t cells = lines.back().size();
      lines.emplace_back();
      lines.back().reserve(cells);
      if (c == '\f') {
        // A form feed ends the column blocks: what came before is laid out on its own.
        aligner.section(lines);
        lines.assign(1, Line{});
      }
    }
  }
  if (start < text.size()) {
    const std::string_view cell = text.substr(start);
    lines.back().push_back(Cell{cell, utf8::runeCount(cell)});
  }
  aligner.section(lines);
  return out;
}

}  // namespace ferno::output
