#pragma once
// One verb of the headless tool: its options (read by QCommandLineParser),
// its help, and what it does. A command sees only the arguments after its
// name; "--" ends the options, and "--help" prints the command's help.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

namespace tempoink {

class CliCommand {
 public:
  virtual ~CliCommand() = default;

  // "stamp"
  virtual std::string Name() const = 0;
  // "stamp [--settings INI] ... FILE... --out DIR": the arguments it takes.
  virtual std::string Synopsis() const = 0;
  // What it does, for the help texts (lines of at most 80 columns).
  virtual std::string Description() const = 0;

  // Parses the arguments and runs; the exit status (2 for arguments it
  // cannot use, with the reason and the usage on err).
  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

  // The command's help: its usage, description and options.
  std::string Help() const;

 protected:
  struct Option {
    QCommandLineOption option;
    std::string valueName;  // empty for a switch
    std::string description;
  };
  // The command's options (besides --help).
  virtual std::vector<Option> Options() const = 0;
  // Runs with the parsed options; `positional` are the other arguments.
  virtual int Run(const QCommandLineParser& parser, const std::vector<std::string>& positional, std::ostream& out,
                  std::ostream& err) = 0;

  // Reports arguments the command cannot use: the reason and the usage on
  // err; the exit status 2.
  int UsageError(const std::string& reason, std::ostream& err) const;

  // An option's value as the bytes given on the command line.
  static std::string Value(const QCommandLineParser& parser, const QString& name);
};

// Arguments go through Qt's parser as Latin-1, one character a byte, so a
// file name that is not UTF-8 comes back byte for byte.
QString ArgumentText(const std::string& bytes);
std::string ArgumentBytes(const QString& text);

}  // namespace tempoink
