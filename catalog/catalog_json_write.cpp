// Writing catalog records as JSON, member by member as their field lists give them.
#include "catalog/catalog_json_write.h"

#include <map>
#include <memory>
#include <optional>
#include <type_traits>

#include "catalog/catalog_fields.h"

namespace ferno::catalog {
namespace {

using fields::Kind;
using fields::Omit;
using fields::OptionalRecord;
using fields::Record;

// Empty: no text, no elements, zero, false or no record. A record that is always there has no empty form.
template <class M>
bool isEmpty(const M& v) {
  // Zero and false count as empty, so an int of 0 is left out just as an absent record is. The
  // reader keeps zero values for missing members, so nothing is lost.
  if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, int> || OptionalRecord<M>) return !v;
  else return v.empty();
}

// Writes records; a step returns false once an example body shape failed, which stops the whole text.
class RecordWriter {
 public:
  explicit RecordWriter(JsonWriter& w) : w_(w) {}

  // On failure the object stays open and the whole text has to be dropped; the bool only carries
  // the stop upwards, and the reason waits in status_.
  template <Record R>
  bool record(const R& r) {
    w_.beginObject();
    if (!fields::eachField<R>([&](const auto& field) { return member(field, r.*field.member); })) return false;
    w_.endObject();
    return true;
  }

  // Moves the status out, so this is the last call on a writer.
  Status status() && { return std::move(status_); }

  // Public because catalogJSONHead writes single members without the braces that record() adds.
  template <class F, class M>
  bool member(const F& field, const M& v) {
    static_assert(F::omit == Omit::WhenEmpty || !OptionalRecord<M>, "an absent record has no value to write");
    if constexpr (F::omit == Omit::WhenEmpty) {
      if (isEmpty(v)) return true;
    }
    w_.key(field.key);
    // A raw member's text is the one input the writer can refuse; the field's key is added to the
    // error to show where the bad text was.
    if constexpr (F::kind == Kind::RawJSON) {
      if (auto embedded = w_.raw(v); !embedded) {
        status_ = fail(wrap(embedded.error(), field.key));
        return false;
      }
      return true;
    } else {
      return value(v);
    }
  }

 private:

  bool value(const std::string& v) {
    w_.string(v);
    return true;
  }
  bool value(bool v) {
    w_.boolean(v);
    return true;
  }
  bool value(int v) {
    w_.integer(v);
    return true;
  }
  bool value(const std::vector<std::string>& list) {
    w_.beginArray();
    for (const std::string& v : list) w_.string(v);
    w_.endArray();
    return true;
  }
  // std::map iterates in ascending key order, which gives the promised order of keys without
  // sorting here.
  bool value(const std::map<std::string, std::string>& map) {
    w_.beginObject();
    for (const auto& [k, v] : map) w_.key(k).string(v);
    w_.endObject();
    return true;
  }
  // Properties become one object keyed by name, in the vector's order and not sorted. As a
  // non-template, this overload is preferred to the list template below, which would write an
  // array.
  bool value(const std::vector<SchemaProperty>& properties) {
    w_.beginObject();
    for (const SchemaProperty& property : properties) {
      w_.key(property.Name);
      if (!record(property.Schema)) return false;
    }
    w_.endObject();
    return true;
  }
  template <Record R>
  bool value(const R& r) {
    return record(r);
  }
  // Dereferences without a check: member() has already returned for an absent record, and its
  // static_assert rejects a field that would let one through.
  template <OptionalRecord T>
  bool value(const T& present) {
    return record(*present);
  }
  template <Record R>
  bool value(const std::vector<R>& list) {
    w_.beginArray();
    for (const R& r : list)
      if (!record(r)) return false;
    w_.endArray();
    return true;
  }

  JsonWriter& w_;
  Status status_;
};

template <Record R>
Status writeRecord(JsonWriter& w, const R& r) {
  RecordWriter writer(w);
  writer.record(r);
  return std::move(writer).status();
}

}  // namespace

void writeCatalogOutput(JsonWriter& w, const CatalogOutput& output) { RecordWriter(w).record(output); }

Status writeCatalogCommand(JsonWriter& w, const CatalogCommand& entry) { return writeRecord(w, entry); }

Status writeCatalog(JsonWriter& w, const Catalog& catalog) { return writeRecord(w, catalog); }

// Leaves the outer object open after the "commands" key, so the caller must add the list and the
// closing brace. Members that the field list put after "commands" would not be written.
std::string catalogJSONHead(const Catalog& head) {
  JsonWriter w(JsonStyle::Indented);
  RecordWriter writer(w);
  w.beginObject();
  fields::eachField<Catalog>([&](const auto& field) {
    // Returning false here ends the walk and is no failure. The key is written after it, so it
    // appears even for a head without entries.
    if (field.key == fields::kCommandsKey) return false;
    return writer.member(field, head.*field.member);
  });
  w.key(fields::kCommandsKey);
  return w.take();
}

// A failed entry returns only its error; the partial text goes away with the local writer.
Result<std::string> compactCatalogCommand(const CatalogCommand& entry) {
  JsonWriter w(JsonStyle::Compact);
  if (auto written = writeCatalogCommand(w, entry); !written) return fail(written.error());
  return w.take();
}

}  // namespace ferno::catalog
