#pragma once
// A stamping job's surroundings as the tests make them: the settings given
// and a clock that stands still.

#include <memory>

#include "app/stamp_job.h"
#include "platform/date_time.h"

namespace tempoink::test {

// The context of a job run without a view, with `settings` and a clock
// standing at `now`.
inline JobContext ContextAt(const AppSettings& settings, const DateTimeParts& now = {1998, 1, 1, 23, 59, 59}) {
  JobContext context;
  context.settings = std::make_shared<const AppSettings>(settings);
  context.clock = [now] { return EncodeDateTime(now).value(); };
  return context;
}

}  // namespace tempoink::test
