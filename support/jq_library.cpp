#include "support/jq_library.h"

#include "support/shared_library.h"

namespace ferno {
namespace {

// The run-time name of the library the headers belong to (Debian's libjq1 package).
constexpr const char* kLibraryName = "libjq.so.1";

void bindJq(SymbolBinder& bind, JqLibrary& lib) {
  bind("jq_init", lib.init);
  bind("jq_set_error_cb", lib.set_error_cb);
  bind("jq_set_attr", lib.set_attr);
  bind("jq_set_input_cb", lib.set_input_cb);
  bind("jq_set_debug_cb", lib.set_debug_cb);
  bind("jq_compile", lib.compile);
  bind("jq_start", lib.start);
  bind("jq_next", lib.next);
  bind("jq_halted", lib.halted);
  bind("jq_get_exit_code", lib.get_exit_code);
  bind("jq_get_error_message", lib.get_error_message);
  bind("jq_teardown", lib.teardown);
  bind("jv_get_kind", lib.get_kind);
  bind("jv_copy", lib.copy);
  bind("jv_free", lib.free);
  bind("jv_invalid_has_msg", lib.invalid_has_msg);
  bind("jv_invalid_get_msg", lib.invalid_get_msg);
  bind("jv_parse_sized", lib.parse_sized);
  bind("jv_string", lib.string);
  bind("jv_array", lib.array);
  bind("jv_number_value", lib.number_value);
  bind("jv_string_value", lib.string_value);
  bind("jv_string_length_bytes", lib.string_length_bytes);
  bind("jv_array_length", lib.array_length);
  bind("jv_array_get", lib.array_get);
  bind("jv_object_iter", lib.object_iter);
  bind("jv_object_iter_next", lib.object_iter_next);
  bind("jv_object_iter_valid", lib.object_iter_valid);
  bind("jv_object_iter_key", lib.object_iter_key);
  bind("jv_object_iter_value", lib.object_iter_value);
}

}  // namespace

Result<const JqLibrary*> jqLibrary() { return loadOnce(kLibraryName, "libjq", &bindJq); }

}  // namespace ferno

// jv.h defines the helper jv_is_valid, which calls jv_get_kind. A build without optimisation keeps
// that unused helper, and the program links no libjq: this definition (of the name as C++ sees it,
// jv.h declaring no C linkage) satisfies it through the loaded library.
jv_kind jv_get_kind(jv value) {
  auto lib = ferno::jqLibrary();
  return lib ? (*lib)->get_kind(value) : JV_KIND_INVALID;
}
