#pragma once
// A path or name as one word of a line in the program's own record files
// (a shard plan, a watch journal): "=" and the bytes percent-encoded, so
// blanks and line ends in names cannot split it; an empty one is a word too.

#include <QByteArray>
#include <string>

namespace tempoink {

inline std::string EncodedWord(const std::string& text) {
  return "=" + QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

inline std::string DecodedWord(const std::string& word) {
  const std::string text = word.empty() ? word : word.substr(1);
  return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

}  // namespace tempoink
