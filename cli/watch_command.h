#pragma once
// `watch [--settings INI] [--recursive] [--jobs N] [--settle S] SRC_DIR
// DEST_DIR`: every photo that arrives in a folder stamped into another, once
// it is complete, until Ctrl+C or SIGTERM.

#include "cli/command.h"

namespace tempoink {

class WatchCommand : public CliCommand {
 public:
  std::string Name() const override { return "watch"; }
  std::string Synopsis() const override {
    return "watch [--settings INI] [--recursive] [--jobs N] [--settle S] SRC_DIR DEST_DIR";
  }
  std::string Description() const override;

 protected:
  std::vector<Option> Options() const override;
  int Run(const QCommandLineParser& parser, const std::vector<std::string>& folders, std::ostream& out,
          std::ostream& err) override;
};

}  // namespace tempoink
