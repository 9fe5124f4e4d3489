#pragma once
// The bytes of the files the tests read from the tree: the sample photos
// and the other fixtures under tests/data.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tempoink::test {

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  const std::string s = ReadAll(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}
// A sample photo of tests/data/photos, by name.
inline std::vector<uint8_t> SamplePhoto(const std::string& name) {
  return FileBytes(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/" + name);
}
// A fixture under tests/data, by its path there ("metadata/rgb.jpg").
inline std::vector<uint8_t> TestData(const std::string& name) {
  return FileBytes(std::string(TEMPOINK_TEST_DATA) + "/" + name);
}

}  // namespace tempoink::test
