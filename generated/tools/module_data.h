#pragma once
// The module generator's reading of the operation data file and of the ids file: the records as
// read, each checked against the rules the builder and the invocation rely on, so that a bad edit
// fails the build instead of a command. A broken rule throws a DataError naming where it is.
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

namespace ferno::modulegen {

using Strings = std::vector<std::string>;

struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Param {
  std::string name, flag, in, type, help, def, format;
  bool required = false, deprecated = false;
  Strings enumValues;
};

struct Example {
  std::string summary, command, bodyShape{}, idPath{}, listPath{};
  bool hasOutputHints = false;
  Strings followUps{};
};

struct Shortcut {
  std::string use;
  std::vector<std::pair<std::string, std::string>> params{};
};

// The members up to `prerequisites` in the order in which they are read, for one aggregate initialiser.
struct Op {
  std::string use, group, shortHelp, longHelp, example;
  Strings aliases;
  std::string operationID;
  bool hidden = false, deprecated = false;
  std::string method, path, defaultHostname;
  Strings notes, prerequisites;
  std::vector<Param> params{};
  bool hasBody = false, bodyRequired = false;
  std::string mediaType{}, bodyTemplate{}, mergePath{};
  int schema = -1;  // index into the schema node table, -1 when absent
  std::string listPath{}, responseMediaType{};
  Strings columns{};
  // The answer's shape, where the data gives it; checked by the ids file, not emitted.
  const rapidjson::Value* responseSchema = nullptr;
  bool hasPagination = false, hasStreaming = false, hasSecurity = false, securityPublic = false;
  std::string paginationStrategy{}, tokenParam{}, tokenField{}, limitParam{}, streaming{};
  Strings scopes{};
  std::vector<std::pair<int, std::string>> knownErrors{};
  std::vector<Example> examples{};
  std::vector<Shortcut> shortcuts{};
};

// Schema nodes, deduplicated by content: equal subtrees become one row.
struct Node {
  std::string ref, type;
  std::vector<std::pair<std::string, int>> properties{};  // sorted by name
  Strings required{};
  int items = -1;
  auto operator<=>(const Node&) const = default;
};

struct Schemas {
  std::vector<Node> nodes;  // children before their parents
  std::map<Node, int> index;

  // The node `v` and those below it, checked; its index in `nodes`.
  int add(const rapidjson::Value& v, const std::string& where);
};

// The module block: display name, command name and where the API description came from.
struct Module {
  std::string name, command;
  std::string backend, repository, tag, commit, file;
};

// One parameter of one operation whose values are the ids a list operation returns.
struct IdCompletion {
  size_t op = 0;  // the operation whose flag is completed
  std::string flag;
  size_t list = 0;  // the list operation
  std::string items, id, description;
};

Module readModule(const rapidjson::Value& doc);
// The operations, in the order of the data; their body schemas go to `schemas`.
std::vector<Op> readOps(const rapidjson::Value& doc, Schemas& schemas);
// The ids file: {"ids": [{"param", "operations", "list", "items", "id", "description"}...]}. Each
// entry says that parameter `param` of each of `operations` (operation ids) names an item of the
// list at `items` in the answer of operation `list`, its value being the item's member `id` (the
// item itself when empty) and its description the member `description`. Every name is checked
// against the module: the parameters, the operations, the list in the list operation's response
// schema and the members of its items. The list operation's path parameters are taken from the
// completed operation's flags of the same names, so those must have them. The rows are sorted by
// operation and flag.
std::vector<IdCompletion> readIdCompletions(const rapidjson::Value& doc, const std::vector<Op>& ops);

}  // namespace ferno::modulegen
