#pragma once
// The manifest compiled into this build, handed to the runner by the entry point.
#include <memory>
#include <string_view>

namespace ferno::config {

inline constexpr std::string_view kEmbeddedManifest = R"(cli:
  name: vorn
  short: "Command-line tool for the Vorn Gateway management API"

skill:
  bundle: true

auth:
  validate:
    method: GET
    path: /hello
    display:
      username_field: version
      fallback_field: status
)";

struct Manifest;
// The same manifest, loaded and checked at build time (library ferno_config_embedded).
std::shared_ptr<Manifest> embeddedManifest();

}  // namespace ferno::config
