#pragma once
// The headless tool's verbs, by name.

#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"

namespace tempoink {

class CommandRegistry {
 public:
  void Add(std::unique_ptr<CliCommand> command);
  // Nothing when no command has that name.
  CliCommand* Find(const std::string& name) const;
  const std::vector<std::unique_ptr<CliCommand>>& All() const { return m_commands; }

 private:
  std::vector<std::unique_ptr<CliCommand>> m_commands;
};

// info, stamp and batch.
CommandRegistry StandardCommands();

}  // namespace tempoink
