#include "cli/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include "platform/sjis.h"

namespace tempoink {

std::string JsonString(const std::string& text) {
  // JSON is UTF-8: bytes that are not become U+FFFD. Qt writes the string
  // literal (as the one element of an array, whose brackets go); the keys'
  // order is the caller's.
  const std::string s = IsValidUtf8(text) ? text : ToValidUtf8(text);
  const QByteArray array = QJsonDocument(QJsonArray{QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))})
                               .toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2).toStdString();
}

std::string HexBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

}  // namespace tempoink
