#pragma once
// libjq, loaded the first time a --jq program is compiled rather than at start-up: the library and
// the regular-expression library under it are needed only by the invocations that filter their
// output.
#include <jq.h>

#include "support/shared_library.h"

namespace ferno {

// The entry points the --jq engine uses, with libjq's own signatures. The jv functions take their
// jv arguments as libjq documents it (most of them consume them).
#define VORN_JQ_FUNCTIONS(F)                     \
  F(init, jq_init)                               \
  F(set_error_cb, jq_set_error_cb)               \
  F(set_attr, jq_set_attr)                       \
  F(set_input_cb, jq_set_input_cb)               \
  F(set_debug_cb, jq_set_debug_cb)               \
  F(compile, jq_compile)                         \
  F(start, jq_start)                             \
  F(next, jq_next)                               \
  F(halted, jq_halted)                           \
  F(get_exit_code, jq_get_exit_code)             \
  F(get_error_message, jq_get_error_message)     \
  F(teardown, jq_teardown)                       \
  F(get_kind, jv_get_kind)                       \
  F(copy, jv_copy)                               \
  F(free, jv_free)                               \
  F(invalid_has_msg, jv_invalid_has_msg)         \
  F(invalid_get_msg, jv_invalid_get_msg)         \
  F(parse_sized, jv_parse_sized)                 \
  F(string, jv_string)                           \
  F(array, jv_array)                             \
  F(number_value, jv_number_value)               \
  F(string_value, jv_string_value)               \
  F(string_length_bytes, jv_string_length_bytes) \
  F(array_length, jv_array_length)               \
  F(array_get, jv_array_get)                     \
  F(object_iter, jv_object_iter)                 \
  F(object_iter_next, jv_object_iter_next)       \
  F(object_iter_valid, jv_object_iter_valid)     \
  F(object_iter_key, jv_object_iter_key)         \
  F(object_iter_value, jv_object_iter_value)
struct JqLibrary {
  VORN_LIBRARY_FUNCTIONS(VORN_JQ_FUNCTIONS)
};

// The loaded library (loaded once, kept for the life of the process); fails with
// "load libjq: <reason>" when the shared library or one of its entry points is missing.
Result<const JqLibrary*> jqLibrary();

}  // namespace ferno
