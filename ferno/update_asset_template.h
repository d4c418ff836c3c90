#pragma once
// The small template language of release asset names: text with {{.Field}} placeholders (blanks
// allowed inside the braces). Anything else inside braces, or braces left open, is a parse error;
// a field the data does not have is an error when filling in.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace ferno {

class AssetTemplate {
 public:
  // `name` appears in error texts: template: asset: unclosed action.
  static Result<AssetTemplate> parse(std::string_view name, std::string_view text);
  // The text with every placeholder replaced by its field's value.
  Result<std::string> render(const std::map<std::string, std::string, std::less<>>& fields) const;

 private:
  struct Piece {
    bool isField = false;
    std::string text;  // literal text, or the field name without the dot
  };
  std::string name_;
  std::vector<Piece> pieces_;
};

}  // namespace ferno
