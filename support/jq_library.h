#pragma once
// libjq, loaded the first time a --jq program is compiled rather than at start-up: the library and
// the regular-expression library under it are needed only by the invocations that filter their
// output.
#include <jq.h>

#include "support/error.h"

namespace ferno {

// The entry points the --jq engine uses, with libjq's own signatures. The jv functions take their
// jv arguments as libjq documents it (most of them consume them).
struct JqLibrary {
  decltype(&::jq_init) init = nullptr;
  decltype(&::jq_set_error_cb) set_error_cb = nullptr;
  decltype(&::jq_set_attr) set_attr = nullptr;
  decltype(&::jq_set_input_cb) set_input_cb = nullptr;
  decltype(&::jq_set_debug_cb) set_debug_cb = nullptr;
  decltype(&::jq_compile) compile = nullptr;
  decltype(&::jq_start) start = nullptr;
  decltype(&::jq_next) next = nullptr;
  decltype(&::jq_halted) halted = nullptr;
  decltype(&::jq_get_exit_code) get_exit_code = nullptr;
  decltype(&::jq_get_error_message) get_error_message = nullptr;
  decltype(&::jq_teardown) teardown = nullptr;
  decltype(&::jv_get_kind) get_kind = nullptr;
  decltype(&::jv_copy) copy = nullptr;
  decltype(&::jv_free) free = nullptr;
  decltype(&::jv_invalid_has_msg) invalid_has_msg = nullptr;
  decltype(&::jv_invalid_get_msg) invalid_get_msg = nullptr;
  decltype(&::jv_parse_sized) parse_sized = nullptr;
  decltype(&::jv_string) string = nullptr;
  decltype(&::jv_array) array = nullptr;
  decltype(&::jv_number_value) number_value = nullptr;
  decltype(&::jv_string_value) string_value = nullptr;
  decltype(&::jv_string_length_bytes) string_length_bytes = nullptr;
  decltype(&::jv_array_length) array_length = nullptr;
  decltype(&::jv_array_get) array_get = nullptr;
  decltype(&::jv_object_iter) object_iter = nullptr;
  decltype(&::jv_object_iter_next) object_iter_next = nullptr;
  decltype(&::jv_object_iter_valid) object_iter_valid = nullptr;
  decltype(&::jv_object_iter_key) object_iter_key = nullptr;
  decltype(&::jv_object_iter_value) object_iter_value = nullptr;
};

// The loaded library (loaded once, kept for the life of the process); fails with
// "load libjq: <reason>" when the shared library or one of its entry points is missing.
Result<const JqLibrary*> jqLibrary();

}  // namespace ferno
