#pragma once
// The reviewed operation data file, read independently of the generator, for comparing the
// compiled-in tables and the built commands against it.
#include <rapidjson/document.h>

namespace ferno::generated::testing {

// The parsed data file (a list of operations); the test fails when it cannot be read.
const rapidjson::Document& moduleData();

}  // namespace ferno::generated::testing
