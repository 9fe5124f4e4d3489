#pragma once
// `batch [--settings INI] [--jobs N] [--lossless] [--recursive] [--shard K/N]
// SRC_DIR DEST_DIR`: every photo of a folder (or of its tree) stamped and
// saved into another, N photos at once, or a share of them.

#include "cli/command.h"

namespace tempoink {

class BatchCommand : public CliCommand {
 public:
  std::string Name() const override { return "batch"; }
  std::string Synopsis() const override {
    return "batch [--settings INI] [--jobs N] [--lossless] [--again] [--shift VALUE] [--recursive] [--shard K/N] "
           "SRC_DIR DEST_DIR";
  }
  std::string Description() const override;

 protected:
  std::vector<Option> Options() const override;
  int Run(const QCommandLineParser& parser, const std::vector<std::string>& folders, std::ostream& out,
          std::ostream& err) override;
};

}  // namespace tempoink
