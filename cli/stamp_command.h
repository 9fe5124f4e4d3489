#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace tempoink {

// `stamp [--settings INI] [--comment TEXT | --comment-list FILE] FILE... --out DIR`
int RunStamp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `batch [--settings INI] [--jobs N] SRC_DIR DEST_DIR`
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progressBar);

}  // namespace tempoink
