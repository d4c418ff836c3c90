// Reading a catalog entry back from its annotation text.
#include <map>

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "catalog/catalog_json.h"
#include "support/json_value.h"

namespace ferno::catalog {
namespace {

using rapidjson::Value;

bool isJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Builds the document from the parser's events and keeps the exact text of every
// examples[i].body_shape, which is embedded as raw JSON (member order and number literals kept).
class ShapeCapturingHandler {
 public:
  ShapeCapturingHandler(rapidjson::Document& doc, const rapidjson::MemoryStream& in, std::string_view text)
      : doc_(doc), in_(in), text_(text) {}

  std::map<std::size_t, std::string> shapes;

  bool Null() { return scalar(doc_.Null()); }
  bool Bool(bool b) { return scalar(doc_.Bool(b)); }
  bool Int(int i) { return scalar(doc_.Int(i)); }
  bool Uint(unsigned i) { return scalar(doc_.Uint(i)); }
  bool Int64(std::int64_t i) { return scalar(doc_.Int64(i)); }
  bool Uint64(std::uint64_t i) { return scalar(doc_.Uint64(i)); }
  bool Double(double d) { return scalar(doc_.Double(d)); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return scalar(doc_.RawNumber(s, n, copy)); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return scalar(doc_.String(s, n, copy)); }
  bool StartObject() {
    beginValue();
    frames_.push_back(Frame{true, {}, 0});
    return doc_.StartObject();
  }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) {
    frames_.back().key.assign(s, n);
    keyEnd_ = in_.Tell();
    return doc_.Key(s, n, copy);
  }
  bool EndObject(rapidjson::SizeType n) {
    frames_.pop_back();
    endValue();
    return doc_.EndObject(n);
  }
  bool StartArray() {
    beginValue();
    frames_.push_back(Frame{false, {}, 0});
    return doc_.StartArray();
  }
  bool EndArray(rapidjson::SizeType n) {
    frames_.pop_back();
    endValue();
    return doc_.EndArray(n);
  }

 private:
  struct Frame {
    bool object;
    std::string key;       // the current member's key
    std::size_t elements;  // values begun so far in an array
  };

  bool scalar(bool ok) {
    beginValue();
    endValue();
    return ok;
  }

  void beginValue() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().elements;
    if (capturing_) return;
    if (frames_.size() == 3 && frames_[0].object && frames_[0].key == "examples" && !frames_[1].object &&
        frames_[2].object && frames_[2].key == "body_shape") {
      capturing_ = true;
      captureDepth_ = frames_.size();
      captureIndex_ = frames_[1].elements - 1;
      // The value starts after the key's closing quote, the colon and any white space.
      captureStart_ = text_.find(':', keyEnd_) + 1;
      while (captureStart_ < text_.size() && isJSONSpace(text_[captureStart_])) ++captureStart_;
    }
  }

  void endValue() {
    if (!capturing_ || frames_.size() != captureDepth_) return;
    capturing_ = false;
    shapes[captureIndex_] = std::string(text_.substr(captureStart_, in_.Tell() - captureStart_));
  }

  rapidjson::Document& doc_;
  const rapidjson::MemoryStream& in_;
  std::string_view text_;
  std::vector<Frame> frames_;
  std::size_t keyEnd_ = 0;
  bool capturing_ = false;
  std::size_t captureDepth_ = 0;
  std::size_t captureIndex_ = 0;
  std::size_t captureStart_ = 0;
};

// Reads members into records; any member of the wrong type makes the whole entry unreadable.
struct Reader {
  bool ok = true;

  const Value* member(const Value& object, std::string_view key) {
    const Value* v = findMember(object, key);
    return v && v->IsNull() ? nullptr : v;
  }
  void text(const Value& object, std::string_view key, std::string& out) {
    if (const Value* v = member(object, key)) {
      if (v->IsString()) out = stringOf(*v);
      else ok = false;
    }
  }
  void flag(const Value& object, std::string_view key, bool& out) {
    if (const Value* v = member(object, key)) {
      if (v->IsBool()) out = v->GetBool();
      else ok = false;
    }
  }
  void texts(const Value& object, std::string_view key, std::vector<std::string>& out) {
    each(object, key, [&](const Value& v) {
      if (v.IsString()) out.emplace_back(stringOf(v));
      else ok = false;
    });
  }
  template <class Fn>
  void each(const Value& object, std::string_view key, Fn fn) {
    const Value* v = member(object, key);
    if (!v) return;
    if (!v->IsArray()) {
      ok = false;
      return;
    }
    for (const Value& element : v->GetArray()) fn(element);
  }
  // Calls fn with the member when it is an object.
  template <class Fn>
  void object(const Value& parent, std::string_view key, Fn fn) {
    const Value* v = member(parent, key);
    if (!v) return;
    if (!v->IsObject()) {
      ok = false;
      return;
    }
    fn(*v);
  }

  SchemaSpec schema(const Value& v) {
    SchemaSpec out;
    if (!v.IsObject()) {
      ok = false;
      return out;
    }
    text(v, "ref", out.Ref);
    text(v, "type", out.Type);
    object(v, "properties", [&](const Value& properties) {
      for (const auto* m : sortedMembers(properties))
        out.Properties.push_back(SchemaProperty{std::string(stringOf(m->name)), schema(m->value)});
    });
    texts(v, "required", out.Required);
    object(v, "items", [&](const Value& items) { out.Items = std::make_shared<const SchemaSpec>(schema(items)); });
    return out;
  }

  CatalogHTTP http(const Value& v) {
    CatalogHTTP out;
    text(v, "method", out.Method);
    text(v, "path_template", out.PathTemplate);
    text(v, "default_hostname", out.DefaultHostname);
    return out;
  }

  void requireObject(const Value& v) {
    if (!v.IsObject()) ok = false;
  }

  CatalogCommand command(const Value& v, const std::map<std::size_t, std::string>& shapes) {
    CatalogCommand out;
    text(v, "kind", out.Kind);
    texts(v, "path", out.Path);
    text(v, "service", out.Service);
    text(v, "group", out.Group);
    text(v, "use", out.Use);
    texts(v, "aliases", out.Aliases);
    each(v, "shortcuts", [&](const Value& s) {
      requireObject(s);
      if (!ok) return;
      CommandShortcut& shortcut = out.Shortcuts.emplace_back();
      text(s, "use", shortcut.Use);
      object(s, "params", [&](const Value& params) {
        for (const auto* m : sortedMembers(params)) {
          if (!m->value.IsString()) ok = false;
          else shortcut.Params[std::string(stringOf(m->name))] = stringOf(m->value);
        }
      });
    });
    text(v, "summary", out.Summary);
    text(v, "description", out.Description);
    text(v, "example", out.Example);
    each(v, "examples", [&](const Value& e) {
      requireObject(e);
      if (!ok) return;
      CommandExample& example = out.Examples.emplace_back();
      text(e, "summary", example.Summary);
      text(e, "command", example.Command);
      if (auto shape = shapes.find(out.Examples.size() - 1); shape != shapes.end()) example.BodyShape = shape->second;
      object(e, "output_hints", [&](const Value& h) {
        ExampleOutputHints& hints = example.OutputHints.emplace();
        text(h, "id_path", hints.IDPath);
        text(h, "list_path", hints.ListPath);
      });
      texts(e, "follow_up_commands", example.FollowUpCommands);
    });
    text(v, "operation_id", out.OperationID);
    object(v, "http", [&](const Value& h) { out.HTTP = http(h); });
    object(v, "workflow", [&](const Value& w) {
      CatalogWorkflow& workflow = out.Workflow.emplace();
      text(w, "dsl", workflow.DSL);
      text(w, "output_from", workflow.OutputFrom);
      each(w, "steps", [&](const Value& s) {
        requireObject(s);
        if (!ok) return;
        CatalogWorkflowStep& step = workflow.Steps.emplace_back();
        text(s, "id", step.ID);
        text(s, "operation_id", step.OperationID);
        object(s, "http", [&](const Value& h) { step.HTTP = http(h); });
      });
    });
    out.Auth.Required = false;
    object(v, "auth", [&](const Value& a) {
      flag(a, "required", out.Auth.Required);
      texts(a, "scopes", out.Auth.Scopes);
    });
    object(v, "body", [&](const Value& b) {
      CatalogBody& body = out.Body.emplace();
      flag(b, "required", body.Required);
      text(b, "media_type", body.MediaType);
      object(b, "schema", [&](const Value& s) { body.Schema = std::make_shared<const SchemaSpec>(schema(s)); });
      text(b, "template", body.Template);
      text(b, "merge_path", body.MergePath);
    });
    each(v, "flags", [&](const Value& f) {
      requireObject(f);
      if (!ok) return;
      CatalogFlag& flagEntry = out.Flags.emplace_back();
      text(f, "name", flagEntry.Name);
      text(f, "flag", flagEntry.Flag);
      text(f, "location", flagEntry.Location);
      text(f, "type", flagEntry.Type);
      flag(f, "required", flagEntry.Required);
      text(f, "default", flagEntry.Default);
      texts(f, "enum", flagEntry.Enum);
      text(f, "format", flagEntry.Format);
      texts(f, "input_modes", flagEntry.InputModes);
      flag(f, "deprecated", flagEntry.Deprecated);
      text(f, "help", flagEntry.Help);
    });
    object(v, "output", [&](const Value& o) {
      CatalogOutput& output = out.Output;
      text(o, "list_path", output.ListPath);
      texts(o, "default_columns", output.DefaultColumns);
      text(o, "response_media_type", output.ResponseMediaType);
      object(o, "pagination", [&](const Value& p) {
        CatalogPagination& pagination = output.Pagination.emplace();
        text(p, "strategy", pagination.Strategy);
        text(p, "token_param", pagination.TokenParam);
        text(p, "token_field", pagination.TokenField);
        text(p, "limit_param", pagination.LimitParam);
      });
      object(o, "streaming", [&](const Value& s) { text(s, "strategy", output.Streaming.emplace().Strategy); });
    });
    flag(v, "hidden", out.Hidden);
    flag(v, "deprecated", out.Deprecated);
    texts(v, "notes", out.Notes);
    texts(v, "prerequisites", out.Prerequisites);
    each(v, "known_errors", [&](const Value& e) {
      requireObject(e);
      if (!ok) return;
      KnownError& error = out.KnownErrors.emplace_back();
      if (const Value* status = member(e, "status")) {
        if (status->IsInt()) error.Status = status->GetInt();
        else ok = false;
      }
      text(e, "cause", error.Cause);
    });
    return out;
  }
};

}  // namespace

std::optional<CatalogCommand> decodeCatalogCommand(std::string_view json) {
  rapidjson::Document doc;
  rapidjson::MemoryStream in(json.data(), json.size());
  std::map<std::size_t, std::string> shapes;
  auto parse = [&](rapidjson::Document& target) {
    ShapeCapturingHandler handler(target, in, json);
    rapidjson::Reader reader;
    const bool ok = !reader.Parse<rapidjson::kParseFullPrecisionFlag>(in, handler).IsError();
    shapes = std::move(handler.shapes);
    return ok;
  };
  doc.Populate(parse);
  if (!doc.IsObject()) return std::nullopt;
  Reader reader;
  CatalogCommand entry = reader.command(doc, shapes);
  if (!reader.ok) return std::nullopt;
  return entry;
}

}  // namespace ferno::catalog
