#pragma once
// One batch split into shards that run at once, on one machine or on many
// sharing the folders: every shard lists the whole source the same way and
// names every output from the whole list before anything is written (from
// the photos' headers alone: their dates and names), then stamps only the
// photos at the positions that are its own (position modulo N == K). The
// shards together write exactly the files that one run writes.
//
// The first shard to finish its naming publishes it in the destination
// (".tempoink.plan-ID", written whole, then linked into place, so a reader
// never sees half of it); every other shard uses what is published, so that
// outputs already written by a quicker shard cannot change a later shard's
// names. Each shard that ends its share leaves ".tempoink.plan-ID.done-K";
// the last one removes the plan and the marks, so a run started afresh
// lists the source again.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_runner.h"
#include "app/stamp_job.h"

namespace tempoink {

// "K/N", 0 <= K < N <= 100000.
struct Shard {
  int index = 0;
  int count = 1;
  bool Owns(int position) const { return position % count == index; }
};
std::optional<Shard> ParseShard(const std::string& text);

// The whole list with the name of each output, or why the run leaves the
// photo alone. A photo whose header cannot be read has no name: its load
// will fail as in one run.
struct NamedPlan {
  std::vector<BatchItem> items;  // outputName filled in
  std::vector<std::optional<SkippedPhoto>> leftAlone;
};

// Names the outputs of items as one run of them names them, in the order of
// the list: the skip rule and a file named twice leave items alone without
// a name, as the run would.
NamedPlan NameAhead(const StampJob& job, const std::vector<BatchItem>& items, const SkipRule& skip);

// The text of a plan, with the items' paths relative to the two roots (the
// shards of other machines may see the folders elsewhere), and back.
std::string PlanText(const NamedPlan& plan, const std::string& sourceRoot, const std::string& destinationRoot);
std::optional<NamedPlan> ParsePlanText(const std::string& text, const std::string& sourceRoot,
                                       const std::string& destinationRoot);

// The plan of the shards of plan id `id` in folder: the one published
// there, or the one `make` gives, published now. A failure, with the
// reason, when neither can be had (the folder cannot be written, the
// published one is damaged).
Result<NamedPlan> SharePlan(const std::string& folder, const std::string& id, const std::function<NamedPlan()>& make,
                            const std::string& sourceRoot, const std::string& destinationRoot);

// Says that shard K of the plan has ended its share; the last of N removes
// the plan.
void ShareDone(const std::string& folder, const std::string& id, const Shard& shard);

}  // namespace tempoink
