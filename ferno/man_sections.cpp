/*
 * Produces the additional text of the manual pages as sections made of a title, a text and
 * labelled entries. For the root page, programManSections fills fixed prose with the command name,
 * variables and folder from the manifest. For an operation, operationManSections grows a sample
 * command line while it walks the flags and then the body of one catalog entry. The same two
 * tests, builtFromPaths and whether the schema has properties, choose both the prose about the
 * body and the sample's arguments, which keeps them in agreement. The Examples section comes last
 * because only then is the sample line complete.
 */
#include "ferno/man_sections.h"

#include <fmt/format.h>

#include "runtime/credentials.h"
#include "runtime/operation.h"
#include "support/text.h"

namespace ferno {
namespace {

// What --jq prints and when it fails, with an example of each kind of use.
cli::ManSection jqSection(const config::CLIInfo& cli) {
  // Only the examples go through fmt::format, to insert the command name. Their jq programs
  // contain no braces; one that builds an object would need its braces doubled to survive
  // formatting.
  return {"JSON output with --jq",
          "--jq EXPR (short -q) runs the jq program EXPR (libjq, the reference jq engine) over the JSON a "
          "command prints and prints each result on its own line: a string as plain text, anything else as JSON, "
          "indented by two spaces on a terminal and compact otherwise. It applies to the operation commands (to all "
          "pages merged with --all, and to the masked request record with --dry-run), to commands, commands show, "
          "commands schema and search (which then print JSON without --json) and to auth status.\n\n"
          "--jq with -o table, -o yaml or -o raw is a usage error. A program that does not compile fails with jq's "
          "message before any request is sent; a runtime error of the program, or an answer that is not JSON, "
          "fails with exit status 1. Errors and the error envelope are never filtered.",
          {
              {fmt::format("{} keys get-key --key-id k1 --jq .alias", cli.Name), "Prints one field as plain text."},
              {fmt::format("{} policies list-policies -q '.[] | select(.name == \"Gold tier\") | .id'", cli.Name),
               "Selects one record by its name."},
              {fmt::format("{} search \"create key\" -q '.[] | .command.path | join(\" \")'", cli.Name),
               "Cuts search results to the command paths."},
          }};
}

}  // namespace

// The prose describes behaviour implemented elsewhere and is not derived from it. The exit
// statuses and codes, for instance, repeat what ClassifyError assigns (general 1, api_error 3,
// not_authenticated 4), so a change there has to be made here by hand as well.
std::vector<cli::ManSection> programManSections(const config::Manifest& manifest) {
  const config::CLIInfo& cli = manifest.CLI;
  const std::string& name = cli.Name;
  // With the ConfigDir "acme" this is ~/.config/acme/hosts.yml. It is only the label of the entry
  // under Files and shows the default place; the variables described under Environment can move
  // the real file.
  const std::string hostsFile = fmt::format("~/.config/{}/hosts.yml", cli.ConfigDir);
  // Used both in the Environment entry and in the last example, so that the two name the same
  // variable.
  const std::string tokenVariable = runtime::tokenEnv(cli);
  // Format strings that repeat a name number their arguments, and fmt rejects a string that mixes
  // {} with {0}. The dollar sign in "${0}" is literal text: with the HostEnv ACME_HOST it prints
  // $ACME_HOST. Doubled braces, as in the JSON envelope under Diagnostics, print as single ones.
  return {
      jqSection(cli),
      {"Exit status",
       "",
       {
           {"0", "Success."},
           {"1", fmt::format("General error: bad flags or arguments, an unknown command, a request that did not reach "
                             "the API, or any other failure. This includes a host named by --hostname or ${0} that "
                             "has no stored credential (\"not authenticated to HOST\"): run {1} auth login --hostname "
                             "HOST. An operation that needs no credential is sent without one instead.",
                             cli.HostEnv, name)},
           {"3", "The API answered with an error status; the message shows the method, the URL, the status and the "
                 "start of the answer."},
           {"4", fmt::format("Not authenticated: no host was named (no --hostname, no ${0}) and no credential is "
                             "stored for any host (run {1} auth login), or {1} auth token found no secret for the "
                             "host.",
                             cli.HostEnv, name)},
       }},
      {"Environment",
       "",
       {
           {cli.HostEnv, "The API host to talk to when --hostname is not given."},
           {tokenVariable, fmt::format("A bearer token that replaces the stored credential of the host a command "
                                       "talks to, for scripts and CI: no login and no hosts file are needed. A "
                                       "stored entry for the host still says whether it skips certificate checks. "
                                       "An empty value counts as unset; {} auth status shows where the credential "
                                       "comes from.",
                                       name)},
           {cli.ConfigDirEnv, fmt::format("The folder holding hosts.yml. Without it: $XDG_CONFIG_HOME/{0}, or "
                                          "$HOME/.config/{0} when XDG_CONFIG_HOME is not set.",
                                          cli.ConfigDir)},
           {"XDG_CONFIG_HOME", fmt::format("The base of the configuration folder when {} is not set.", cli.ConfigDirEnv)},
           {"HOME", fmt::format("The home folder: the configuration folder's last resort, and where {} skill "
                                "install finds the coding agents' own folders.",
                                name)},
       }},
      {"Files",
       "",
       {
           {hostsFile, fmt::format("The stored hosts and their credentials (permissions 600), written by {0} auth "
                                   "login and changed by {0} auth switch and {0} auth logout. With {0} auth login "
                                   "--keyring the secret stays in the desktop's keyring and the file only says so. "
                                   "The folder is chosen as described under ENVIRONMENT.",
                                   name)},
       }},
      {"Diagnostics",
       fmt::format("Errors go to standard error as \"Error: \" and the message; with -o json as a JSON "
                   "object instead, {{\"error\": {{\"code\": ..., \"message\": ...}}}}, whose code is general, "
                   "api_error or not_authenticated (exit statuses 1, 3 and 4). Two global flags that help lists "
                   "do not show serve diagnosis:"),
       {
           {"--debug", "Prints each HTTP exchange of the command on standard error: the request line, its headers "
                       "and the start of a text body, then the answer's status with the time it took, its headers "
                       "and the start of its body. Credentials are shown as ***: the Authorization, Cookie and "
                       "X-API-Key headers, the header an API key is sent in, and every header, query parameter or "
                       "JSON member whose name contains token, key, secret, password or credential. Risk: "
                       "everything else is printed as it is, so a trace can still hold personal or business data; "
                       "read it before you share it."},
           {"--insecure", fmt::format("Skips the check of the host's TLS certificate, for a gateway with a "
                                      "self-signed or private certificate. Risk: anyone between you and the host can "
                                      "pose as it, read the credential {0} sends and change the answers. With {0} "
                                      "auth login the choice is stored for the host and holds for every later "
                                      "command until you log in again without it; the flag can add the skipping "
                                      "but never cancel a stored choice. Adding the gateway's certificate to the "
                                      "system's trusted ones (update-ca-certificates) is the safe way.",
                                      name)},
       }},
      {"Examples",
       fmt::format("Log in to a gateway, the token read from standard input (not the command line):\n"
                   "  printf '%s\\n' \"$TOKEN\" | {0} auth login --hostname gw.example.com --with-token\n"
                   "\n"
                   "One key as a table, as JSON, as YAML and as the answer's own bytes:\n"
                   "  {0} keys get-key --key-id k1\n"
                   "  {0} keys get-key --key-id k1 -o json\n"
                   "  {0} keys get-key --key-id k1 -o yaml\n"
                   "  {0} keys get-key --key-id k1 -o raw\n"
                   "\n"
                   "A body from a file, from standard input, and from --set paths (values read as JSON where they "
                   "can be; --set-str keeps them text):\n"
                   "  {0} keys create-key -f key.json\n"
                   "  {0} keys create-key -f - < key.json\n"
                   "  {0} keys create-key --set alias=ci --set rate=100 --set-str tags[0]=2027\n"
                   "\n"
                   "Every page of a paged list:\n"
                   "  {0} oauth get-o-auth-client-tokens --api-id httpbin --key-name client-1 --all\n"
                   "\n"
                   "The request a command would send, printed as JSON and not sent:\n"
                   "  {0} keys create-key --set alias=ci --dry-run\n"
                   "\n"
                   "Only what a script needs of the answer, through a jq program:\n"
                   "  {0} keys list-keys --jq '.keys[]'\n"
                   "\n"
                   "A token from the environment instead of a login, as in CI:\n"
                   "  {1}=\"$TOKEN\" {0} --hostname gw.example.com keys list-keys\n",
                   name, tokenVariable),
       {}},
  };
}

namespace {

// A schema node's type as a reader wants it: "string", "array of integer", "object".
std::string typeName(const catalog::SchemaSpec& schema) {
  // Recurses through Items until it meets a schema that is not an array or an array without Items,
  // so a list of integer lists reads "array of array of integer". An array without Items falls
  // through to the next test and reads "array"; items without a type give "array of any JSON
  // value".
  if (schema.Type == "array" && schema.Items) {
    const std::string items = typeName(*schema.Items);
    return items.empty() ? "array" : "array of " + items;
  }
  if (!schema.Type.empty()) return schema.Type;
  return "any JSON value";
}

// The parent schema lists its required names, so the answer is not found on the property itself.
// Names are compared exactly, and a required name with no matching property has no effect, because
// callers ask only about names taken from Properties.
bool isRequiredMember(const catalog::SchemaSpec& schema, const std::string& name) {
  for (const std::string& required : schema.Required)
    if (required == name) return true;
  return false;
}

// An example value that reads as what the member or flag holds: text in capitals after its name.
std::string sampleValue(std::string_view name, std::string_view type) {
  // Serves both flags and schema members, hence the two sets of type names: "integer" and
  // "boolean" next to "int64" and "bool". Anything else becomes text made from the name, so key-id
  // gives KEY_ID and auth.type gives AUTH_TYPE.
  if (type == "integer" || type == "int64" || type == "int" || type == "number" || type == "float64") return "1";
  if (type == "boolean" || type == "bool") return "true";
  return replaceAll(replaceAll(toUpper(name), "-", "_"), ".", "_");
}

// Whether --set and --set-str can build the body: a JSON one.
bool builtFromPaths(const catalog::CatalogBody& body) {
  // A body whose schema is a plain string is excluded even when its media type qualifies, as it
  // has no members for a path to name. A body without a schema still counts as buildable.
  return runtime::supportsJSONBodyBuilder(body.MediaType) && !(body.Schema && body.Schema->Type == "string");
}

// `members` must say whether the caller adds entries to the section: when it is true the text ends
// in a colon that leads into that list, otherwise it ends as a full sentence.
std::string bodyText(const catalog::CatalogBody& body, bool members) {
  const std::string need = body.Required ? "required" : "optional";
  if (!builtFromPaths(body)) {
    return fmt::format("The body ({}, {}) is the content of a file given with -f FILE, or - for standard input, "
                       "sent as it is.{}",
                       body.MediaType, need, members ? " Its members:" : "");
  }
  std::string text = fmt::format("The body ({}, {}) comes from a file with -f FILE (- for standard input), or is "
                                 "built member by member with --set PATH=VALUE, the value read as JSON where it "
                                 "can be, and --set-str PATH=VALUE, the value kept as text; PATH names nested "
                                 "members with dots and list items as name[n].",
                                 body.MediaType, need);
  if (members) return text + " Its top-level members:";
  return text + " The API describes no members for it.";
}

}  // namespace

// The sample starts as the program name and the path, then takes arguments in catalog order. For
// the program acme, the path keys get-key and a required string flag key-id it becomes "acme keys
// get-key --key-id KEY_ID". An operation without a body gets the Examples section alone.
std::vector<cli::ManSection> operationManSections(const catalog::CatalogCommand& entry, std::string_view program) {
  std::vector<cli::ManSection> sections;
  std::string example = fmt::format("{} {}", program, joinStrings(entry.Path, " "));
  for (const catalog::CatalogFlag& flag : entry.Flags) {
    if (!flag.Required) continue;
    example += " --" + flag.Flag;
    // A bool flag is given by its name alone, without a value. For the others a listed enum value
    // comes before a made-up one, so the sample shows a value the flag declares.
    if (flag.Type != "bool") example += " " + (flag.Enum.empty() ? sampleValue(flag.Flag, flag.Type) : flag.Enum.front());
  }

  if (entry.Body) {
    const catalog::CatalogBody& body = *entry.Body;
    // Borrowed from `entry` and null when the body has no schema. `members` can be true only for a
    // non-null schema, and the later branches rely on that when they dereference it without
    // another check.
    const catalog::SchemaSpec* schema = body.Schema.get();
    const bool members = schema != nullptr && !schema->Properties.empty();
    cli::ManSection section{"Request body", bodyText(body, members), {}};
    if (members) {
      for (const catalog::SchemaProperty& property : schema->Properties) {
        std::string type = typeName(property.Schema);
        // The type text doubles as the place for the marker: a required string member is listed as
        // "string, required".
        if (isRequiredMember(*schema, property.Name)) type += ", required";
        section.entries.push_back({property.Name, type});
      }
    }
    sections.push_back(std::move(section));

    // This test comes first because a body that cannot be built from paths needs a file even when
    // its members are known. A buildable body without known members also gets a file, as there is
    // no name to put after --set.
    if (!builtFromPaths(body)) {
      example += " -f FILE";
    } else if (!members) {
      example += " -f body.json";
    } else {
      // Holds pointers into the schema's own list, which stays unchanged during the call. Required
      // members appear in the order of Properties, not in the order of the Required list.
      std::vector<const catalog::SchemaProperty*> shown;
      for (const catalog::SchemaProperty& property : schema->Properties)
        if (isRequiredMember(*schema, property.Name)) shown.push_back(&property);
      // With nothing required, the first string member stands in so that the sample still shows
      // how --set is used. Given an integer rate followed by a string alias, both optional, the
      // line gains " --set alias=ALIAS".
      if (shown.empty()) {
        for (const catalog::SchemaProperty& property : schema->Properties) {
          if (property.Schema.Type == "string") {
            shown.push_back(&property);
            break;
          }
        }
      }
      // Reached with an empty list only when no member is required and none is a string. The body
      // then comes from a file, and the loop below adds nothing.
      if (shown.empty()) example += " -f body.json";
      // A required string alias and a required integer rate add " --set alias=ALIAS --set rate=1".
      for (const catalog::SchemaProperty* property : shown)
        example += fmt::format(" --set {}={}", property->Name, sampleValue(property->Name, property->Schema.Type));
    }
  }

  std::string summary = entry.Summary.empty() ? "Run the operation" : entry.Summary;
  // The sample stands on its own line, indented by two spaces like the examples on the root page.
  // An operation with the summary "Get one key" reads "Get one key:" with the command line below
  // it.
  sections.push_back({"Examples", summary + ":\n  " + example + "\n", {}});
  return sections;
}

}  // namespace ferno
