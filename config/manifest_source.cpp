/*
 * Turns a Manifest into the text of a C++ function that builds an equal one. manifestSource passes
 * a Writer to walkManifest, whose calls append statements to the Writer's text, and that text then
 * goes into a fixed source frame. Empty strings, false and 0 in single fields are left out, which
 * relies on a new Manifest and its records starting with those values.
 */
#include "config/manifest_source.h"

#include <utility>

#include <fmt/format.h>

#include "config/manifest_layout.h"
#include "support/cpp_literal.h"

namespace ferno::config {
namespace {

// Statements that set the manifest's fields, walking its layout: a record with a block name is
// reached through a variable of that name, one written in place through the path to it.
class Writer {
 public:
  std::string text;

  template <class T>
  void field(const char*, const char* member, const T& value) {
    set(prefix_ + member, value);
  }
  template <class T, class Walk>
  void record(const char*, const char* member, const char*, const char* block, const T& value, Walk walk) {
    if (block) return within(block, prefix_ + member, [&] { walk(value); });
    // With the prefix "m->" and a member "x", nested fields are written under "m->x."; the old
    // prefix must come back afterwards, or the members that follow would be written into this
    // record.
    const std::string outer = std::exchange(prefix_, prefix_ + member + ".");
    walk(value);
    prefix_ = outer;
  }
  template <class T, class Walk>
  void optional(const char*, const char* member, const char*, const char* block, const std::optional<T>& value,
                Walk walk) {
    // A present value is emplaced even if all its fields are zero, so presence itself is kept; an
    // absent one writes nothing.
    if (value) within(block, prefix_ + member + ".emplace()", [&] { walk(*value); });
  }
  template <class T, class Walk>
  void list(const char*, const char* member, const char*, const char*, const char* block, const std::vector<T>& values,
            Walk walk) {
    // Each item's reference ends with its block, before the next emplace_back can move the
    // vector's elements.
    for (const T& item : values) within(block, prefix_ + member + ".emplace_back()", [&] { walk(item); });
  }

 private:
  std::string prefix_ = "m->";
  int depth_ = 1;

  // A block naming the object at `at` as `name` (the blocks nest, so names never clash).
  template <class Fn>
  void within(const char* name, const std::string& at, Fn fn) {
    line(fmt::format("{{ auto& {} = {};", name, at));
    ++depth_;
    const std::string outer = std::exchange(prefix_, std::string(name) + ".");
    fn();
    prefix_ = outer;
    --depth_;
    line("}");
  }
  void line(std::string_view s) {
    text.append(static_cast<size_t>(depth_) * 2, ' ');
    text += s;
    text += '\n';
  }
  void set(std::string_view at, const std::string& v) {
    if (!v.empty()) line(fmt::format("{} = {};", at, cppStringLiteral(v)));
  }
  void set(std::string_view at, bool v) {
    if (v) line(fmt::format("{} = true;", at));
  }
  void set(std::string_view at, std::int64_t v) {
    if (v != 0) line(fmt::format("{} = {}LL;", at, v));
  }
  // Unlike a single field, an empty string is written here too, so the list keeps its length and
  // positions.
  void set(std::string_view at, const std::vector<std::string>& v) {
    for (const auto& s : v) line(fmt::format("{}.emplace_back({});", at, cppStringLiteral(s)));
  }
  void set(std::string_view at, const std::map<std::string, std::string>& v) {
    for (const auto& [k, val] : v) line(fmt::format("{}.emplace({}, {});", at, cppStringLiteral(k), cppStringLiteral(val)));
  }
};

}  // namespace

std::string manifestSource(const Manifest& m, std::string_view function) {
  Writer w;
  walkManifest(w, m);
  // Doubled braces print as single ones; the statements go in as an argument, so braces inside
  // them are not read as format fields.
  return fmt::format(
      "// Written at build time from a checked manifest; edit the manifest, not this file.\n"
      "#include \"config/manifest.h\"\n\n"
      "namespace ferno::config {{\n\n"
      "std::shared_ptr<Manifest> {}() {{\n"
      "  auto m = std::make_shared<Manifest>();\n"
      "{}"
      "  return m;\n"
      "}}\n\n"
      "}}  // namespace ferno::config\n",
      function, w.text);
}

}  // namespace ferno::config
