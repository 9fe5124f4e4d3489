#pragma once
// The batch runner: the stamping job for every photo of a list, each into
// its destination folder. With more than one job, photos are loaded,
// stamped and encoded on worker threads while the calling thread decides
// each output's name and writes it, in the order of the list, exactly as one
// job alone does: the files, names and messages are the same either way.
// The folder batch of the desktop program, `tempoink-cli batch` and
// `tempoink-cli stamp` all run through it; what they show comes through an
// observer.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/failure.h"
#include "app/folder_list.h"
#include "app/save_ledger.h"
#include "app/stamp_job.h"

namespace tempoink {

// One photo of a run: where it is, where its output goes (a folder ending in
// a separator) and its row in the comment list (-1: none). `outputName`: the
// output's name when it was decided before the run (the shards of one
// batch); empty, it is decided when the photo is saved. `number`: the
// photo's 1-based position in the whole run (a comment's "{n}"); 0, its
// place in the list the runner is given.
struct BatchItem {
  std::string source;
  std::string destination;
  int listPosition = -1;
  std::string outputName = {};
  int number = 0;
};

// The photos of a folder into one destination, in the order of its listing;
// names that look like photos but are no regular files are kept apart.
struct BatchPlan {
  std::vector<BatchItem> items;
  std::vector<std::string> irregular;  // paths, not stamped
};
BatchPlan PlanFolderBatch(const std::string& sourceFolder, const FolderList& listing, const std::string& destination);

enum class BatchStep { Load, Stamp, Save };
// What a progress display says for a step ("Load from NAME", "Stamping
// NAME", "Save to NAME") and where it stands: three steps a photo, 3i + 1 to
// 3i + 3 for photo i.
std::string StepLabel(BatchStep step, const std::string& name);
int StepProgress(int index, BatchStep step);

// Why a run left a photo alone.
enum class SkipReason {
  AlreadyStamped,  // the skip rule said so: it carries the program's mark
  SameFileAgain,   // the list named its file before (another spelling, a link)
};
struct SkippedPhoto {
  std::string source;
  SkipReason why = SkipReason::AlreadyStamped;
  std::string sameAs;  // SameFileAgain: the item that names it first
};

// Whether the run leaves an item alone as already done: asked for each item
// just before it would be started (on the thread that would work on it).
using SkipRule = std::function<bool(const BatchItem&)>;
// Photos that carry the program's mark (stamped by it before) are left
// alone; empty (nothing skipped) when the settings ask to stamp them again
// ([File] Restamp, --again).
SkipRule StampedPhotosRule(const AppSettings& settings);

// What a run shows. Every call but the two Worker ones comes on the thread
// that called Run, in the order of the list.
class BatchObserver {
 public:
  virtual ~BatchObserver() = default;
  // A step of photo `index` begins: its name (Load, Stamp) or its output's
  // name (Save). The progress of a run counts three steps a photo.
  virtual void StepStarted(int /*index*/, BatchStep /*step*/, const std::string& /*name*/) {}
  // What a photo's steps said: why it was not saved, or a notice on the way.
  virtual void Message(int /*index*/, const Failure& /*message*/) {}
  // The photo is stamped and about to be saved (a view shows it). The
  // observer may take the document: the run needs it no more.
  virtual void PhotoStamped(int /*index*/, DocumentState& /*photo*/) {}
  // What became of the photo.
  virtual void PhotoDone(int /*index*/, const JobResult& /*result*/) {}
  // The photo was left alone (no step of it ran).
  virtual void PhotoSkipped(int /*index*/, const SkippedPhoto& /*photo*/) {}
  // Between steps: a window lets its pending messages run here.
  virtual void Breathe() {}
  // Read between photos: no photo is started once it says true (those under
  // way are finished).
  virtual bool CancelRequested() { return false; }
  // On a worker thread: before it works on photo `index`, and once the
  // photo is done and waits for its turn.
  virtual void WorkerStarting(int /*index*/) {}
  virtual void WorkerFinished(int /*index*/) {}
};

struct NotSaved {
  std::string source;
  Failure why;
};

struct BatchSummary {
  int total = 0;      // photos in the list
  int processed = 0;  // stamped and saved
  std::vector<NotSaved> notSaved;
  std::vector<SkippedPhoto> skipped;  // left alone, counted apart
  int Skipped(SkipReason why) const;
  bool cancelled = false;  // photos were left unstarted
  int last = -1;           // index of the last photo processed (-1: none)
  // For the user at the end: backups kept under numbered names.
  std::vector<std::string> notices;
};

class BatchRunner {
 public:
  // `jobs`: photos worked on at once (1: one after the other, on the calling
  // thread). The run's names and backups are recorded in `ledger`. `skip`:
  // the items to leave alone as done (none when empty).
  BatchRunner(StampJob job, SaveLedger& ledger, int jobs = 1, SkipRule skip = {});

  // Runs the list. An item whose file an earlier item names already (by
  // identity: another spelling, a link, a second hard link) is not stamped
  // again; it and those the skip rule leaves alone are reported apart.
  BatchSummary Run(const std::vector<BatchItem>& items, BatchObserver& observer);

 private:
  // What became of an item before it was started: nothing, or left alone.
  std::optional<SkippedPhoto> skipOf(int index, const BatchItem& item) const;
  void skipped(int index, const SkippedPhoto& photo, BatchObserver& observer, BatchSummary& summary);
  void commit(int index, const BatchItem& item, WorkedPhoto& photo, bool stepsShown, BatchObserver& observer,
              BatchSummary& summary);
  void runInOrder(const std::vector<BatchItem>& items, BatchObserver& observer, BatchSummary& summary);
  void runOnWorkers(const std::vector<BatchItem>& items, BatchObserver& observer, BatchSummary& summary);

  StampJob m_job;
  SaveLedger& m_ledger;
  int m_jobs;
  SkipRule m_skip;
  std::vector<std::string> m_sources;
  std::vector<int> m_firstOfFile;  // per item: the earlier item naming its file, or -1
  bool m_stop = false;             // a save found no room: no further photo is started
};

}  // namespace tempoink
