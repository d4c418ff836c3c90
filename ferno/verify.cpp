// The verify command and its report: which checks run, in which order, and the report's JSON form.
#include "ferno/verify.h"

#include "catalog/catalog_json_write.h"
#include "catalog/capabilities.h"
#include "catalog/catalog_tables.h"
#include "catalog/catalog_head.h"
#include "cli/args.h"
#include "ferno/catalog_commands.h"
#include "ferno/errors.h"
#include "ferno/verify_checks.h"
#include "ferno/version.h"
#include "output/json_result.h"
#include "support/json_writer.h"
#include "support/out_stream.h"
#include "support/text.h"

namespace ferno {
namespace {

// Builds the self-check report and prints it from the verify command. verifyGenerated makes one
// catalog from the command tree and the factory's tables, passes it to the checks in a fixed
// order, and gathers their outcomes through record. The skill and workflow checks run only when
// the root declares the matching capability. The command prints the finished report first and only
// then turns a failed one into an exit status.
constexpr std::string_view kSkillCapability = "skill.bundle";
constexpr std::string_view kWorkflowCapability = "workflow.dsl";

// Keeps the report's overall flag in step with its checks: one failure clears it and no later
// success sets it again. A passing check gets an empty error text.
void record(verifyReport& report, std::string name, const Status& outcome) {
  verifyCheck check{std::move(name), outcome.has_value(), outcome ? std::string() : outcome.error().text()};
  if (!check.OK) report.OK = false;
  report.Checks.push_back(std::move(check));
}

// Only whether writing succeeds matters here; the JSON itself is dropped with the writer.
Status serializable(const catalog::Catalog& catalog) {
  JsonWriter w(JsonStyle::Indented);
  return catalog::writeCatalog(w, catalog);
}

}  // namespace

verifyReport verifyGenerated(cli::Command& root, const runtime::Factory& f) {
  verifyReport report;
  const std::shared_ptr<const config::Manifest>& manifest = f.Manifest;
  // Without a manifest the name is empty and the run goes on, so the missing manifest shows up as
  // failed checks in the report.
  const std::string name = manifest ? manifest->CLI.Name : std::string();
  const std::string version = VersionInfo(f.Build).version;
  const catalog::CatalogTables& tables = catalogTables(f);
  catalog::Catalog catalog = catalog::catalogHead(root, name, version);
  catalog.Commands = tables.entries(false);

  record(report, "root_help", verifyRootHelp(&root, name));
  record(report, "commands_schema", verifyCommandsSchema(root, catalog));
  record(report, "commands_json", serializable(catalog));
  record(report, "catalog_nonempty",
         catalog.Commands.empty() ? Status(fail("visible generated command catalog is empty")) : Status());
  for (const catalog::CatalogCommand& entry : catalog.Commands) {
    // A missing manifest fails the entry here, although verifyCatalogEntry does not take one.
    Status outcome = manifest ? verifyCatalogEntry(root, tables, entry) : Status(fail("manifest is nil"));
    record(report, "commands_show:" + joinStrings(entry.Path, " "), outcome);
  }
  record(report, "auth_status_unauthenticated", verifyAuthStatusUnauthenticated(f));
  if (catalog::HasCapability(root, kSkillCapability)) {
    // The manifest is dereferenced for this call, so the null case has to be settled first.
    Status outcome = manifest ? verifySkillInstall(root, *manifest) : Status(fail("manifest is nil"));
    record(report, "skill_install", outcome);
  }
  if (catalog::HasCapability(root, kWorkflowCapability)) {
    // This check gets its own catalog, filled from entries(true) instead of the entries(false)
    // list used above.
    catalog::Catalog all = catalog::catalogHead(root, name, version);
    all.Commands = tables.entries(true);
    record(report, "workflow_contract", verifyWorkflowContract(all));
  }
  return report;
}

std::string verifyReportJSON(const verifyReport& report) {
  JsonWriter w(JsonStyle::Indented);
  w.beginObject();
  w.key("version").integer(report.Version);
  w.key("ok").boolean(report.OK);
  w.key("checks").beginArray();
  for (const verifyCheck& check : report.Checks) {
    w.beginObject();
    w.key("name").string(check.Name);
    w.key("ok").boolean(check.OK);
    if (!check.Error.empty()) w.key("error").string(check.Error);
    w.endObject();
  }
  w.endArray();
  w.endObject();
  w.newline();
  return w.take();
}

std::unique_ptr<cli::Command> verifyCmd(std::shared_ptr<const runtime::Factory> f) {
  auto cmd = cli::newCommand("verify", "Verify generated CLI contract");
  // The report is JSON either way; the flag is accepted for callers that always pass it.
  cmd->flags().add<bool>("json", false, "Emit verify JSON");
  // Capturing the shared pointer by value keeps the factory alive as long as the command. The root
  // is looked up when the command runs, since the new command has no parent yet.
  cmd->setArgsValidator(cli::noArgs()).setRun([f](cli::Command& c, const std::vector<std::string>&) -> Status {
    const verifyReport report = verifyGenerated(c.root(), *f);
    if (output::jqRequested(c)) {
      if (auto printed = output::printJSONResult(c, verifyReportJSON(report)); !printed) return printed;
    } else {
      OutStream& out = c.out();
      // Flushing before the stream is tested lets a write error that was still buffered be
      // reported.
      out << verifyReportJSON(report) << ferno::flush;
      if (!out) return fail("write verify report: output stream failed");
    }
    // Comes after printing, so a caller gets the full report even when the status is 1.
    if (!report.OK) return fail(silentExitError("generated CLI verify failed", 1));
    return {};
  });
  return cmd;
}

}  // namespace ferno
