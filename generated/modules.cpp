/*
 * Mounts the API commands on the root command, then adds the skill command, unless the first step
 * fails and its error is returned.
 */
#include "generated/modules.h"

#include "catalog/capabilities.h"
#include "embedded/vorn_skill.h"
#include "generated/vorn_module.h"
#include "mivo/command/skill_command.h"

namespace ferno::generated {

Status MountModules(cli::Command& root, const std::shared_ptr<const runtime::Factory>& f) {
  if (auto mounted = MountFlat(root, f); !mounted) return mounted;
  // Agents may install the program's skill.
  catalog::AttachCapability(&root, "skill.bundle");
  mivo::command::Options options;
  // The application id follows whatever name the root command has.
  options.AppID = root.name();
  options.Bundle = mivo::SkillBundle::fromFS(embedded::vorn_skill(), "vorn");
  root.addCommand(mivo::command::NewSkillCommand(options));
  return {};
}

}  // namespace ferno::generated
