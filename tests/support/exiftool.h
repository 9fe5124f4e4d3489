#pragma once
// exiftool, the reference reader the tests judge saved metadata by
// (scripts/install-deps --tests installs it). A test that needs it fails,
// never skips, where it cannot run.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

namespace tempoink::test {

// exiftool's standard output for the arguments; empty (and the test failed)
// when it cannot run.
inline QByteArray RunExiftool(const QStringList& args) {
  QProcess p;
  p.start("exiftool", args);
  if (!p.waitForStarted(10000)) {
    ADD_FAILURE() << "exiftool does not run: scripts/install-deps --tests installs it";
    return {};
  }
  p.waitForFinished(120000);
  return p.readAllStandardOutput();
}

// Every tag exiftool reads in each file, as numbers where it has them (-n),
// named "Family0:Family1:Tag" (EXIF:GPS:GPSLatitude), duplicates kept.
inline std::map<std::string, QJsonObject> ExiftoolTags(const std::vector<std::string>& files) {
  QStringList args = {"-j", "-a", "-n", "-G0:1"};
  for (const std::string& f : files) args << QString::fromStdString(f);
  std::map<std::string, QJsonObject> out;
  for (const QJsonValue& v : QJsonDocument::fromJson(RunExiftool(args)).array()) {
    const QJsonObject o = v.toObject();
    out[o.value("SourceFile").toString().toStdString()] = o;
  }
  return out;
}

inline QJsonObject ExiftoolTags(const std::string& file) { return ExiftoolTags(std::vector<std::string>{file})[file]; }

// A binary tag's bytes (-b), e.g. ThumbnailImage; empty without it.
inline std::vector<uint8_t> ExiftoolBinary(const std::string& file, const std::string& tag) {
  const QByteArray b = RunExiftool({"-b", QString::fromStdString("-" + tag), QString::fromStdString(file)});
  return std::vector<uint8_t>(b.begin(), b.end());
}

}  // namespace tempoink::test
