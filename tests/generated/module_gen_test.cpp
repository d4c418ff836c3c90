// The generator run on a small data file that uses every field of the format: the records unpacked
// from its tables hold exactly what the file says, and the heads that mounting reads agree with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/global_flags.h"
#include "generated/module_tables.h"
#include "model/spec.h"
#include "runtime/build_flat.h"

namespace ferno::generated::every_field {

// Made by the generator from every_field_module.json.
const ModuleTables& VornTables();

namespace {

// Every record, unpacked once.
std::span<const model::CommandSpec> VornSpecs() {
  // The records are kept for the life of the program because the copies made below still carry
  // pointers, such as RequestBody, that may lead into them. This has to be initialised before
  // `specs`, which reads it.
  static const auto all = [] {
    std::vector<std::shared_ptr<const model::CommandSpec>> records;
    for (std::uint32_t op = 0; op < VornTables().Operations.size(); ++op) records.push_back(unpack(VornTables(), op));
    return records;
  }();
  // unpack gives each record as an object of its own, but a span needs them side by side, so they
  // are copied into one vector. The order stays that of the table: specs[i] is operation i.
  static const std::vector<model::CommandSpec> specs = [] {
    std::vector<model::CommandSpec> out;
    for (const auto& record : all) out.push_back(*record);
    return out;
  }();
  // The span refers to the static vector, so it stays valid for the callers and every call gives
  // the same records.
  return specs;
}

using namespace std::string_view_literals;

// std::span has no operator==, so the views are put into a vector that can be compared and
// printed. The characters themselves are not copied.
std::vector<std::string_view> texts(std::span<const std::string_view> views) { return {views.begin(), views.end()}; }

// Checks the first operation of the fixture, which sets the optional fields. The expected values
// are written out by hand, so a field the generator drops or swaps shows up as a difference.
TEST(ModuleGen, EveryFieldOfTheDataFileReachesTheRecord) {
  const auto specs = VornSpecs();
  // Stops the test before specs[0] could read past the end of an empty span.
  ASSERT_EQ(specs.size(), 3u);
  const model::CommandSpec& s = specs[0];
  EXPECT_EQ(s.Group, "Alpha");
  EXPECT_EQ(s.Use, "get-thing");
  // The expected order is not alphabetical: aliases must not be sorted on the way into the table.
  EXPECT_EQ(texts(s.Aliases), (std::vector<std::string_view>{"gt", "fetch"}));
  EXPECT_EQ(s.Short, "Get a thing");
  EXPECT_EQ(s.Long, "Gets one thing.");
  EXPECT_EQ(s.Example, "vorn alpha get-thing --thing-id 1");
  EXPECT_EQ(s.OperationID, "getThing");
  EXPECT_TRUE(s.Hidden);
  EXPECT_TRUE(s.Deprecated);
  EXPECT_EQ(s.Method, "GET");
  EXPECT_EQ(s.PathTpl, "/things/{thingID}");
  EXPECT_EQ(s.DefaultHostname, "api.example.invalid");

  ASSERT_EQ(s.Params.size(), 2u);
  EXPECT_EQ(s.Params[0].Flag, "thing-id");
  EXPECT_TRUE(s.Params[0].Required);
  EXPECT_EQ(texts(s.Params[1].Enum), (std::vector<std::string_view>{"a", "b"}));

  ASSERT_EQ(s.Shortcuts.size(), 2u);
  EXPECT_EQ(s.Shortcuts[0].Use, "thing");
  ASSERT_EQ(s.Shortcuts[0].Params.size(), 2u);  // sorted by key
  EXPECT_EQ(s.Shortcuts[0].Params[0].Key, "mode");
  EXPECT_EQ(s.Shortcuts[0].Params[0].Value, "a");
  EXPECT_EQ(s.Shortcuts[0].Params[1].Key, "thingID");
  EXPECT_EQ(s.Shortcuts[0].Params[1].Value, "t1");
  EXPECT_EQ(s.Shortcuts[1].Use, "thing-b");
  // A shortcut without preset parameters is still a valid entry; its list is just empty.
  EXPECT_TRUE(s.Shortcuts[1].Params.empty());

  ASSERT_EQ(s.Examples.size(), 2u);
  EXPECT_EQ(s.Examples[0].Summary, "One thing");
  EXPECT_EQ(s.Examples[0].Command, "vorn alpha get-thing --thing-id 1");
  EXPECT_EQ(s.Examples[0].BodyShape, R"({"x":1})");
  // A null pointer here would crash the two checks that follow, so this one ends the test.
  ASSERT_NE(s.Examples[0].OutputHints, nullptr);
  EXPECT_EQ(s.Examples[0].OutputHints->IDPath, "id");
  EXPECT_EQ(s.Examples[0].OutputHints->ListPath, "items");
  EXPECT_EQ(texts(s.Examples[0].FollowUpCommands),
            (std::vector<std::string_view>{"vorn alpha get-thing --thing-id 2", "vorn beta put-thing"}));
  EXPECT_EQ(s.Examples[1].Summary, "Bare");
  // Hints that are not given become a null pointer, not a block of empty texts, so readers have to
  // test the pointer first.
  EXPECT_EQ(s.Examples[1].OutputHints, nullptr);
  EXPECT_TRUE(s.Examples[1].FollowUpCommands.empty());

  EXPECT_EQ(s.RequestBody, nullptr);
  EXPECT_EQ(s.Output.ListPath, "items");
  EXPECT_EQ(texts(s.Output.DefaultColumns), (std::vector<std::string_view>{"id", "name"}));
  EXPECT_EQ(s.Output.ResponseMediaType, "application/json");
  ASSERT_NE(s.Output.Pagination, nullptr);
  EXPECT_EQ(s.Output.Pagination->Strategy, "cursor");
  EXPECT_EQ(s.Output.Pagination->TokenParam, "page");
  EXPECT_EQ(s.Output.Pagination->TokenField, "next");
  EXPECT_EQ(s.Output.Pagination->LimitParam, "limit");
  ASSERT_NE(s.Output.Streaming, nullptr);
  EXPECT_EQ(s.Output.Streaming->Strategy, "lines");
  ASSERT_NE(s.Security, nullptr);
  EXPECT_TRUE(s.Security->Public);
  EXPECT_EQ(texts(s.Security->Scopes), (std::vector<std::string_view>{"read", "write"}));
  // A text keeps a NUL byte and what follows it.
  EXPECT_EQ(texts(s.Notes), (std::vector<std::string_view>{"First note", "A note with \0 inside"sv}));
  EXPECT_EQ(texts(s.Prerequisites), (std::vector<std::string_view>{"Have a thing"}));
  ASSERT_EQ(s.KnownErrors.size(), 2u);
  EXPECT_EQ(s.KnownErrors[0].Status, 404);
  EXPECT_EQ(s.KnownErrors[0].Cause, "No such thing");
  EXPECT_EQ(s.KnownErrors[1].Status, 409);
  // An error may have a status alone; its cause is then the empty text.
  EXPECT_EQ(s.KnownErrors[1].Cause, "");
}

// The counterpart of the first test: what a field turns into when the operation does not set it.
// Lists are empty, and optional blocks such as Pagination, Streaming and Security are null. The
// request body, which the first operation lacks, is checked here.
TEST(ModuleGen, ABareOperationAndItsBody) {
  const model::CommandSpec& s = VornSpecs()[1];
  EXPECT_EQ(s.Group, "Beta Things");
  EXPECT_FALSE(s.Hidden || s.Deprecated);
  EXPECT_TRUE(s.Params.empty());
  EXPECT_TRUE(s.Aliases.empty() && s.Shortcuts.empty() && s.Examples.empty() && s.Notes.empty() &&
              s.Prerequisites.empty() && s.KnownErrors.empty() && s.Output.DefaultColumns.empty());
  EXPECT_EQ(s.Output.Pagination, nullptr);
  EXPECT_EQ(s.Output.Streaming, nullptr);
  EXPECT_EQ(s.Security, nullptr);
  ASSERT_NE(s.RequestBody, nullptr);
  EXPECT_TRUE(s.RequestBody->Required);
  EXPECT_EQ(s.RequestBody->MediaType, "application/json");
  EXPECT_EQ(s.RequestBody->Template, R"({"data":{}})");
  EXPECT_EQ(s.RequestBody->MergePath, "data");
  const model::SchemaSpec* schema = s.RequestBody->Schema;
  ASSERT_NE(schema, nullptr);
  EXPECT_EQ(schema->Type, "object");
  ASSERT_EQ(schema->Properties.size(), 1u);
  EXPECT_EQ(schema->Properties[0].Name, "name");
  // A property holds its schema by value, so there is no pointer to test here, unlike the body's
  // own Schema above.
  EXPECT_EQ(schema->Properties[0].Schema.Type, "string");
  EXPECT_EQ(texts(schema->Required), (std::vector<std::string_view>{"name"}));
}

// The use of the third operation ends in a backslash. Copied unescaped into a C++ literal, it
// would escape the closing quote and swallow the code after it.
TEST(ModuleGen, TextsThatLookLikeCodeStayTexts) {
  const model::CommandSpec& s = VornSpecs()[2];
  // Four characters: the doubled backslash in this literal stands for one.
  EXPECT_EQ(s.Use, "zap\\");
  EXPECT_EQ(s.Group, "Beta Things");
  EXPECT_EQ(s.Method, "DELETE");
}

// The same facts can be reached by three ways: the full record, the short head and the name index.
// They have to agree, or a command could be listed under one name and run as another.
TEST(ModuleGen, TheHeadsAndTheNameIndexAgreeWithTheRecords) {
  const TableSource source(VornTables());
  const auto all = VornSpecs();
  // The loop below indexes both sides with the same i, so the sizes must match first.
  ASSERT_EQ(source.size(), all.size());
  EXPECT_EQ(source.service(), "Fixture API");
  for (size_t i = 0; i < source.size(); ++i) {
    SCOPED_TRACE(i);
    const model::OperationHead head = source.head(i);
    EXPECT_EQ(head.Group, all[i].Group);
    EXPECT_EQ(head.Use, all[i].Use);
    EXPECT_EQ(head.Hidden, all[i].Hidden);
    EXPECT_EQ(head.Deprecated, all[i].Deprecated);
    // The head holds only a yes or no, which must be true exactly when the record's shortcut list
    // has entries.
    EXPECT_EQ(head.HasShortcuts, !all[i].Shortcuts.empty());
  }
  // One entry per operation, sorted by command path ("beta" sorts "put-thing" before "zap\").
  std::vector<std::string> index;
  // A row stores its texts in a form that VornTables().text() resolves, and Operation leads from
  // the sorted name back to the record.
  for (const NameRow& row : VornTables().Names)
    index.push_back(std::string(VornTables().text(row.GroupName)) + " " + std::string(VornTables().text(row.Use)) +
                    " " + std::to_string(row.Operation));
  // The group "Beta Things" is indexed under "beta", its command word, and not under its full
  // title.
  EXPECT_EQ(index, (std::vector<std::string>{"alpha get-thing 0", "beta put-thing 1", "beta zap\\ 2"}));
}

// Mounts the fixture on a real root command. The order of the checks matters: findChild only
// looks, while child also makes a group that was not made yet.
TEST(ModuleGen, MountingTheTablesMakesGroupsAndShortcuts) {
  auto root = cli::newCommand("vorn", "test");
  root->addGroup("modules", "Modules:");
  cli::addGlobalFlags(*root, "VORN_HOST");
  auto status = runtime::BuildFlat(*root, std::make_shared<TableSource>(VornTables()), {});
  ASSERT_TRUE(status.has_value()) << status.error().text();
  // This must run before child("alpha") is called, because after that call the group exists and
  // the check would fail.
  EXPECT_EQ(root->findChild("alpha"), nullptr);  // made when the tree asks for it
  ASSERT_NE(root->child("alpha"), nullptr);
  ASSERT_NE(root->child("beta"), nullptr);
  // The only operation of "alpha" is hidden and deprecated, so its group does not show in listings.
  EXPECT_FALSE(root->findChild("alpha")->isAvailable());
  EXPECT_TRUE(root->findChild("beta")->isAvailable());
  // Shortcuts hang directly on the root, not under their group, and are there although the
  // operation they belong to is hidden.
  ASSERT_NE(root->findChild("thing"), nullptr);
  ASSERT_NE(root->findChild("thing-b"), nullptr);
}

}  // namespace
}  // namespace ferno::generated::every_field
