/*
 * Keeps the commands in the order they were added. Find is a linear search by Name, and
 * StandardCommands fills the registry with the four commands in the order the general usage lists
 * them.
 */
#include "cli/command_registry.h"

#include "cli/batch_command.h"
#include "cli/info_command.h"
#include "cli/stamp_command.h"
#include "cli/watch_command.h"

namespace tempoink {

void CommandRegistry::Add(std::unique_ptr<CliCommand> command) { m_commands.push_back(std::move(command)); }

CliCommand* CommandRegistry::Find(const std::string& name) const {
  for (const auto& c : m_commands)
    if (c->Name() == name) return c.get();
  return nullptr;
}

CommandRegistry StandardCommands() {
  CommandRegistry registry;
  registry.Add(std::make_unique<InfoCommand>());
  registry.Add(std::make_unique<StampCommand>());
  registry.Add(std::make_unique<BatchCommand>());
  registry.Add(std::make_unique<WatchCommand>());
  return registry;
}

}  // namespace tempoink
