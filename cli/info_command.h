#pragma once
// `info [--settings INI] [--decode] FILE...`: a line of JSON with each file's photo
// information.

#include "app/settings.h"
#include "cli/command.h"

namespace tempoink {

// One JSON object for a photo file's information, or {"file":..,"error":..};
// its keys in a fixed order. With decode, also the decoded width and height
// and the estimated quality. `dateSource` says where the stamp's date comes
// from by the settings' date source: "embedded", "name", "file", "now" or
// "set".
struct InfoLine {
  std::string json;
  bool ok = true;  // false: the line says why the file could not be read
};
InfoLine InfoJsonLine(const std::string& file, bool decode, const AppSettings& settings = AppSettings{});

class InfoCommand : public CliCommand {
 public:
  std::string Name() const override { return "info"; }
  std::string Synopsis() const override { return "info [--settings INI] [--decode] FILE..."; }
  std::string Description() const override;

 protected:
  std::vector<Option> Options() const override;
  int Run(const QCommandLineParser& parser, const std::vector<std::string>& files, std::ostream& out,
          std::ostream& err) override;
};

}  // namespace tempoink
