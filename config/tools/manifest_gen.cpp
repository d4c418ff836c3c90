// Build-time tool: loads and checks a manifest (the compiled-in one, or a YAML file) and writes it as
// C++ source, so the program does not parse its own manifest at every start.
//   vorn_manifest_gen OUT.cpp FUNCTION [MANIFEST.yaml]
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "config/embedded_manifest.h"
#include "config/manifest_source.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: vorn_manifest_gen OUT.cpp FUNCTION [MANIFEST.yaml]\n";
    return 2;
  }
  std::string bytes(ferno::config::kEmbeddedManifest);
  if (argc == 4) {
    std::ifstream in(argv[3], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::cerr << "vorn_manifest_gen: cannot read " << argv[3] << "\n";
      return 1;
    }
    bytes = text.str();
  }
  auto manifest = ferno::config::Load(bytes);
  if (!manifest) {
    std::cerr << "vorn_manifest_gen: " << manifest.error().text() << "\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << ferno::config::manifestSource(**manifest, argv[2]);
  out.close();
  if (!out) {
    std::cerr << "vorn_manifest_gen: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
