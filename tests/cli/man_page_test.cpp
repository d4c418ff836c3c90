// Manual pages from a command tree: which commands get a page, what a page lists, and help texts
// that roff would otherwise read as requests or escapes.
#include "cli/man_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_tree.h"

namespace ferno::cli {
namespace {

// The result points into `pages`, so the tests keep the vector in a named local for as long as
// they use the page. It is null when no page has that file name.
const ManPage* findPage(const std::vector<ManPage>& pages, const std::string& name) {
  for (const ManPage& page : pages)
    if (page.fileName == name) return &page;
  return nullptr;
}

TEST(ManPageTest, OnePagePerCommandThatHelpLists) {
  testing::SampleTree tree;
  std::vector<std::string> names;
  // The page vector is a temporary that ends with the loop, so the names are copied out. Comparing
  // the whole list checks the order as well: a command comes before its subcommands, and siblings
  // are sorted by name, which puts create-key before get-key although the tree adds them the other
  // way round.
  for (const ManPage& page : manPages(*tree.root, {})) names.push_back(page.fileName);
  // Hidden (login, secret-op, __ferno) and deprecated (rotate-key) commands have none.
  EXPECT_EQ(names, (std::vector<std::string>{"vorn.1", "vorn-apis.1", "vorn-apis-list-apis.1", "vorn-auth.1",
                                             "vorn-auth-login.1", "vorn-auth-status.1", "vorn-keys.1",
                                             "vorn-keys-create-key.1", "vorn-keys-get-key.1", "vorn-search.1"}));
}

TEST(ManPageTest, CommandPageListsUsageFlagsAndNeighbours) {
  testing::SampleTree tree;
  ManPageOptions options;
  options.date = "2026-01-02";
  options.source = "vorn 1.0";
  const std::vector<ManPage> pages = manPages(*tree.root, options);
  const ManPage* page = findPage(pages, "vorn-keys-get-key.1");
  ASSERT_NE(page, nullptr);
  const std::string& text = page->text;
  // Each fragment is searched for on its own, so the test leaves the order of sections open.
  // Within a fragment the line breaks count: a `.TP` must stand directly before its flag and the
  // help text directly after it. Hyphens of names are expected as `\-`, and the default is added
  // to the help text: "Page number. (query)" with default 1 gives "Page number. (query) (default
  // 1)".
  for (const char* expected : {
           ".TH \"VORN\\-KEYS\\-GET\\-KEY\" \"1\" \"2026\\-01\\-02\" \"vorn 1.0\" \"\"\n",
           ".SH NAME\nvorn\\-keys\\-get\\-key \\- Get a key\n",
           // The required flag named once, in the synopsis.
           "\\fBvorn keys get\\-key\\fR \\fB\\-\\-key\\-id\\fR \\fIstring\\fR [flags]\n",
           "Aliases: gk.\n",
           ".TP\n\\fB\\-\\-key\\-id\\fR \\fIstring\\fR\nThe key ID. (path, required)\n",
           ".TP\n\\fB\\-\\-page\\fR \\fIint64\\fR\nPage number. (query) (default 1)\n",
           ".SH GLOBAL OPTIONS\n",
           ".TP\n\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIstring\\fR\nOutput format: table|json|yaml|raw (default "
           "\\(dqtable\\(dq)\n",
           ".SH SEE ALSO\n.BR vorn\\-keys (1)\n",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n---\n" << text;
  }
  // old-name is deprecated, and insecure and debug are hidden, so none may be listed. The name is
  // searched for as `old\-name` because a page would write its hyphen that way; the plain spelling
  // would be absent even if the flag were listed.
  for (const char* absent : {"old\\-name", "insecure", "debug", "(required) (required)"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;

  const ManPage* group = findPage(pages, "vorn-keys.1");
  ASSERT_NE(group, nullptr);
  // The parent comes first, then the subcommands in name order, with a comma after each but the
  // last. The deprecated rotate-key and the hidden secret-op are not referred to, as they have no
  // page.
  EXPECT_NE(group->text.find(".SH SEE ALSO\n.BR vorn (1),\n.BR vorn\\-keys\\-create\\-key (1),\n"
                             ".BR vorn\\-keys\\-get\\-key (1)\n"),
            std::string::npos)
      << group->text;
}

TEST(ManPageTest, HelpTextCannotBecomeRoff) {
  testing::SampleTree tree;
  // The text holds what roff gives a meaning to: a dot and an apostrophe at the start of a line, a
  // backslash, quotes, a character outside ASCII, a blank line and an indented line.
  tree.cmd({"search"}).setLong(
      "Finds commands.\n.so /etc/passwd\n'br\nA \\fBbold\\fR claim, it's \"quoted\" \u2713\n\n"
      "Columns:\n  vorn search x   find x\n");
  const std::vector<ManPage> pages = manPages(*tree.root, {});
  const ManPage* page = findPage(pages, "vorn-search.1");
  ASSERT_NE(page, nullptr);
  // A leading dot is kept as text by `\&`, an apostrophe becomes `\(aq`, a backslash `\e`, and
  // U+2713 `\[u2713]`. The blank line turns into `.PP`, and the indented line stands between `.nf`
  // and `.fi` so that its spacing survives.
  EXPECT_NE(page->text.find(".SH DESCRIPTION\nFinds commands.\n\\&.so /etc/passwd\n\\(aqbr\n"
                            "A \\efBbold\\efR claim, it\\(aqs \\(dqquoted\\(dq \\[u2713]\n.PP\nColumns:\n"
                            ".nf\n  vorn search x   find x\n.fi\n"),
            std::string::npos)
      << page->text;
}

TEST(ManPageTest, PagesCarryTheSectionsTheProgramAdds) {
  testing::SampleTree tree;
  tree.cmd({"keys", "create-key"}).setExample("  vorn keys create-key -f key.json");
  ManPageOptions options;
  // The callback chooses by command: the root is the one without a parent, create-key is known by
  // its name, and the others get an empty list. A section is a title, a text and a list of term
  // and description pairs.
  options.sections = [](const Command& cmd) -> std::vector<ManSection> {
    if (cmd.parent() == nullptr) return {{"Exit status", "", {{"3", "The API answered with an error."}}}};
    if (cmd.name() == "create-key")
      return {{"Request body", "Its members:", {{"alias", "string"}}},
              {"Examples", "From paths:\n  vorn keys create-key --set alias=ci\n", {}}};
    return {};
  };
  const std::vector<ManPage> pages = manPages(*tree.root, options);
  EXPECT_NE(pages.front().text.find(".SH EXIT STATUS\n.TP\n\\fB3\\fR\nThe API answered with an error.\n"),
            std::string::npos)
      << pages.front().text;
  // The keys command has a parent, so the callback gave it nothing; a section must not spread from
  // the root to other pages.
  EXPECT_EQ(findPage(pages, "vorn-keys.1")->text.find("EXIT STATUS"), std::string::npos);

  // The command's own example comes first in the one EXAMPLES section, then the program's.
  const std::string& create = findPage(pages, "vorn-keys-create-key.1")->text;
  // Titles are written in capitals. The command's own example is indented with `.RS 4`, while in
  // the program's text only the indented line goes between `.nf` and `.fi`.
  EXPECT_NE(create.find(".SH REQUEST BODY\nIts members:\n.TP\n\\fBalias\\fR\nstring\n.SH EXAMPLES\n.RS 4\n.nf\n"
                        "  vorn keys create\\-key \\-f key.json\n.fi\n.RE\nFrom paths:\n.nf\n"
                        "  vorn keys create\\-key \\-\\-set alias=ci\n.fi\n.SH SEE ALSO\n"),
            std::string::npos)
      << create;
  // The search starts one past the first heading, so a hit would be a second EXAMPLES section.
  EXPECT_EQ(create.find(".SH EXAMPLES", create.find(".SH EXAMPLES") + 1), std::string::npos) << create;
}

}  // namespace
}  // namespace ferno::cli
