// Conformance against real camera headers (the shared sample folder).
#include <gtest/gtest.h>

#include <filesystem>

#include "read_dsc_info.h"
#include "shooting_info.h"

namespace tempoink {
namespace {

const std::string kSamples = TEMPOINK_SAMPLE_PHOTOS;

}  // namespace
}  // namespace tempoink
