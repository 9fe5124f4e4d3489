#pragma once
// `stamp [--settings INI] [--lossless] [--comment TEXT | --comment-list FILE] FILE... --out DIR`:
// each photo stamped and saved into DIR under the name the program proposes.

#include "cli/command.h"

namespace tempoink {

class StampCommand : public CliCommand {
 public:
  std::string Name() const override { return "stamp"; }
  std::string Synopsis() const override;
  std::string Description() const override;

 protected:
  std::vector<Option> Options() const override;
  int Run(const QCommandLineParser& parser, const std::vector<std::string>& files, std::ostream& out,
          std::ostream& err) override;
};

}  // namespace tempoink
