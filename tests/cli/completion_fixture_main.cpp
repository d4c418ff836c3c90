// The sample tree as a real program, for shell completion scripts to call.
#include <string>
#include <vector>

#include "sample_tree.h"

int main(int argc, char** argv) {
  auto root = ferno::cli::testing::buildSampleRoot(nullptr);
  root->setArgs(std::vector<std::string>(argv + 1, argv + argc));
  return root->execute() ? 0 : 1;
}
