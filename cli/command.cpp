/*
 * Implements what every command shares. Execute builds a Qt parser from the command's Options plus
 * --help and parses the arguments as Latin-1 text. It then either prints Help or hands the
 * positional arguments, turned back into bytes, to the subclass's Run. UsageError and Help format
 * the text seen on err and out.
 */
#include "cli/command.h"

#include <sstream>

namespace tempoink {

// Latin-1 maps each byte to exactly one character, so ArgumentBytes(ArgumentText(b)) gives back b
// for any bytes.
QString ArgumentText(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ArgumentBytes(const QString& text) { return text.toLatin1().toStdString(); }

std::string CliCommand::Value(const QCommandLineParser& parser, const QString& name) {
  return ArgumentBytes(parser.value(name));
}

int CliCommand::UsageError(const std::string& reason, std::ostream& err) const {
  err << "tempoink-cli " << Name() << ": " << reason << "\n"
      << "Usage: tempoink-cli " << Synopsis() << "\n";
  return 2;
}

std::string CliCommand::Help() const {
  std::ostringstream text;
  text << "Usage: tempoink-cli " << Synopsis() << "\n\n" << Description() << "\n\nOptions:\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Option& o : Options()) {
    std::string names;
    for (const QString& n : o.option.names())
      names += (names.empty() ? "" : ", ") + std::string(n.size() == 1 ? "-" : "--") + n.toStdString();
    if (!o.valueName.empty()) names += " " + o.valueName;
    rows.emplace_back(names, o.description);
  }
  rows.emplace_back("-h, --help", "show this help and exit");
  std::size_t width = 0;
  // The widest names column sets the layout: every description starts two spaces past it, so a row
  // of width 10 among widths up to 14 gets 6 spaces.
  for (const auto& [names, description] : rows) width = std::max(width, names.size());
  for (const auto& [names, description] : rows)
    text << "  " << names << std::string(width - names.size() + 2, ' ') << description << "\n";
  return text.str();
}

int CliCommand::Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  QCommandLineParser parser;
  // With compacted short options, "-ab" is read as -a -b. With options after positional arguments,
  // "SRC --jobs 4" still sees --jobs.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  const QCommandLineOption help({"h", "help"}, "show this help and exit");
  parser.addOption(help);
  for (Option& o : Options()) {
    // Options() returns a fresh vector on each call, so the value name is set on the copy about to
    // be added to the parser.
    if (!o.valueName.empty()) o.option.setValueName(QString::fromStdString(o.valueName));
    parser.addOption(o.option);
  }
  // The parser takes the first argument for the program's name.
  QStringList arguments{"tempoink-cli"};
  for (const std::string& a : args) arguments << ArgumentText(a);
  // A parse failure, such as an unknown option or a missing value, is reported through UsageError
  // with status 2.
  if (!parser.parse(arguments)) return UsageError(parser.errorText().toStdString(), err);
  if (parser.isSet(help)) {
    out << Help();
    return 0;
  }
  std::vector<std::string> positional;
  for (const QString& p : parser.positionalArguments()) positional.push_back(ArgumentBytes(p));
  return Run(parser, positional, out, err);
}

}  // namespace tempoink
