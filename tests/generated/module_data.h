#pragma once
// The reviewed operation data file, read independently of the generator, for comparing the
// compiled-in tables and the built commands against it.
#include <rapidjson/document.h>

namespace ferno::generated::testing {

// The parsed data file (the module block and the list of operations); the test fails when it
// cannot be read.
const rapidjson::Document& moduleDocument();

// The data file's list of operations.
const rapidjson::Value& moduleData();

}  // namespace ferno::generated::testing
