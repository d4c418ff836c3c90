/*
 * Parses the operation data once and hands the same document to every caller.
 */
#include "module_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace ferno::generated::testing {

const rapidjson::Document& moduleDocument() {
  // This runs on the first call only, so a failed expectation is reported in whichever test asks
  // first.
  static const rapidjson::Document doc = [] {
    // Without the variable the path is relative to the working directory.
    const char* root = std::getenv("VORN_TEST_SOURCE_DIR");
    std::string path = std::string(root ? root : ".") + "/generated/vorn-gateway-api.json";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document d;
    d.Parse(text.str().c_str());
    EXPECT_FALSE(d.HasParseError()) << path;
    EXPECT_TRUE(d.IsObject() && d.HasMember("operations") && d["operations"].IsArray()) << path;
    return d;
  }();
  return doc;
}

const rapidjson::Value& moduleData() { return moduleDocument()["operations"]; }

}  // namespace ferno::generated::testing
