#include "app/batch_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "output/stamp_mark.h"
#include "platform/file_identity.h"
#include "platform/path_text.h"

namespace tempoink {
namespace {

// What the job is given of item i of the list.
JobSource SourceOf(const BatchItem& item, int i) {
  return {item.source, item.listPosition, item.number > 0 ? item.number : i + 1};
}

}  // namespace

BatchPlan PlanFolderBatch(const std::string& sourceFolder, const FolderList& listing, const std::string& destination) {
  BatchPlan plan;
  for (const std::string& name : listing.Items())
    plan.items.push_back({sourceFolder + name, destination, listing.IndexOf(name)});
  for (const std::string& name : listing.Irregular()) plan.irregular.push_back(sourceFolder + name);
  return plan;
}

std::string StepLabel(BatchStep step, const std::string& name) {
  switch (step) {
    case BatchStep::Load:
      return "Load from " + name;
    case BatchStep::Stamp:
      return "Stamping " + name;
    case BatchStep::Save:
      return "Save to " + name;
  }
  return name;
}

int StepProgress(int index, BatchStep step) { return 3 * index + static_cast<int>(step) + 1; }

SkipRule StampedPhotosRule(const AppSettings& settings) {
  if (settings.FileRestamp) return {};
  return [](const BatchItem& item) { return FileHasStampMark(item.source); };
}

int BatchSummary::Skipped(SkipReason why) const {
  return static_cast<int>(
      std::count_if(skipped.begin(), skipped.end(), [why](const SkippedPhoto& p) { return p.why == why; }));
}

BatchRunner::BatchRunner(StampJob job, SaveLedger& ledger, int jobs, SkipRule skip)
    : m_job(std::move(job)), m_ledger(ledger), m_jobs(std::max(1, jobs)), m_skip(std::move(skip)) {}

std::optional<SkippedPhoto> BatchRunner::skipOf(int index, const BatchItem& item) const {
  if (const int first = m_firstOfFile[static_cast<std::size_t>(index)]; first >= 0)
    return SkippedPhoto{item.source, SkipReason::SameFileAgain, m_sources[static_cast<std::size_t>(first)]};
  if (m_skip && m_skip(item)) return SkippedPhoto{item.source, SkipReason::AlreadyStamped, {}};
  return std::nullopt;
}

void BatchRunner::skipped(int index, const SkippedPhoto& photo, BatchObserver& observer, BatchSummary& summary) {
  summary.skipped.push_back(photo);
  observer.PhotoSkipped(index, photo);
}

BatchSummary BatchRunner::Run(const std::vector<BatchItem>& items, BatchObserver& observer) {
  BatchSummary summary;
  summary.total = static_cast<int>(items.size());
  m_stop = false;
  std::vector<std::string> sources;
  for (const BatchItem& item : items) sources.push_back(item.source);
  // A file named twice (the same spelling, another one, a link, a second
  // hard link) is stamped once, for the first item that names it.
  m_sources = sources;
  m_firstOfFile.assign(items.size(), -1);
  {
    std::map<FileId, int> byId;
    std::map<std::string, int> byKey;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      const std::string& source = sources[static_cast<std::size_t>(i)];
      const std::optional<FileId> id = IdentityOf(source);
      const auto [key, newKey] = byKey.emplace(FileKey(source), i);
      int first = newKey ? -1 : key->second;
      if (id) {
        const auto [known, newId] = byId.emplace(*id, i);
        if (!newId) first = first < 0 ? known->second : std::min(first, known->second);
      }
      m_firstOfFile[static_cast<std::size_t>(i)] = first;
    }
  }
  // No output of the run replaces another photo of the run or its output.
  m_ledger.BeginRun(sources);
  if (m_jobs > 1 && items.size() > 1)
    runOnWorkers(items, observer, summary);
  else
    runInOrder(items, observer, summary);
  m_ledger.EndRun();
  return summary;
}

void BatchRunner::runInOrder(const std::vector<BatchItem>& items, BatchObserver& observer, BatchSummary& summary) {
  const int n = static_cast<int>(items.size());
  for (int i = 0; i < n; ++i) {
    observer.Breathe();
    if (m_stop || observer.CancelRequested()) {
      summary.cancelled = true;
      continue;
    }
    const BatchItem& item = items[static_cast<std::size_t>(i)];
    if (const std::optional<SkippedPhoto> skip = skipOf(i, item)) {
      skipped(i, *skip, observer, summary);
      continue;
    }
    const std::string name = NamePart(item.source);
    summary.last = i;
    // Each step is shown as it begins, and the window breathes between them.
    WorkedPhoto photo = m_job.Work(SourceOf(item, i), [&](WorkedPhoto::Step step) {
      if (step == WorkedPhoto::Step::Load) observer.StepStarted(i, BatchStep::Load, name);
      if (step == WorkedPhoto::Step::Stamp) {
        observer.Breathe();
        observer.StepStarted(i, BatchStep::Stamp, name);
      }
      if (step == WorkedPhoto::Step::Encode) observer.Breathe();
    });
    commit(i, item, photo, true, observer, summary);
    observer.Breathe();
  }
}

void BatchRunner::runOnWorkers(const std::vector<BatchItem>& items, BatchObserver& observer, BatchSummary& summary) {
  const int n = static_cast<int>(items.size());
  const int jobs = std::min(m_jobs, n);
  // A photo may be started only while fewer than `window` photos are alive
  // (being worked on, or waiting for their turn). A finished photo waiting
  // for its turn holds only its encoded file when nobody will look at it, so
  // the workers may then run a turn ahead; otherwise memory stays that of
  // `jobs` photos.
  const int window = m_job.Context().pixels.keepSourceCopy ? jobs : 2 * jobs;
  std::mutex lock;
  std::condition_variable changed;
  // A photo worked on, or left alone, waiting for its turn.
  struct Slot {
    std::optional<SkippedPhoto> skipped;
    WorkedPhoto photo;
  };
  std::map<int, Slot> done;
  int nextToStart = 0, nextToCommit = 0;
  bool stopStarting = false;
  // Once a photo coded ahead found the destination's disk full, the photos
  // after it are coded when they are written, one at a time as in a run
  // with one job, so the room left goes to the photos in the list's order.
  std::atomic<bool> roomShort{false};

  auto work = [&] {
    for (;;) {
      int i;
      {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return stopStarting || nextToStart >= n || nextToStart - nextToCommit < window; });
        if (stopStarting || nextToStart >= n) return;
        i = nextToStart++;
      }
      const BatchItem& item = items[static_cast<std::size_t>(i)];
      observer.WorkerStarting(i);
      Slot slot;
      slot.skipped = skipOf(i, item);
      if (!slot.skipped) {
        slot.photo = m_job.Work(SourceOf(item, i));
        if (!roomShort && !m_job.EncodeAhead(slot.photo, item.destination)) roomShort = true;
      }
      {
        std::lock_guard<std::mutex> hold(lock);
        done.emplace(i, std::move(slot));
        changed.notify_all();
      }
      observer.WorkerFinished(i);
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < jobs; ++w) workers.emplace_back(work);

  // Everything that touches shared state happens here, in the order of the
  // list: the messages, the progress, the output's name, the write.
  for (int i = 0; i < n; ++i) {
    std::optional<Slot> photo;
    for (;;) {
      observer.Breathe();
      const bool cancel = m_stop || observer.CancelRequested();
      std::unique_lock<std::mutex> hold(lock);
      if (cancel && !stopStarting) {
        // Cancelling stops the starting of photos; those under way finish.
        stopStarting = true;
        changed.notify_all();
      }
      if (const auto found = done.find(i); found != done.end()) {
        photo = std::move(found->second);
        done.erase(found);
        break;
      }
      if (stopStarting && i >= nextToStart) break;
      changed.wait_for(hold, std::chrono::milliseconds(20));
    }
    if (!photo) {
      summary.cancelled = true;
      break;
    }
    if (photo->skipped) {
      skipped(i, *photo->skipped, observer, summary);
    } else {
      summary.last = i;
      commit(i, items[static_cast<std::size_t>(i)], photo->photo, false, observer, summary);
    }
    std::lock_guard<std::mutex> hold(lock);
    nextToCommit = i + 1;
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    stopStarting = true;
    changed.notify_all();
  }
  for (std::thread& t : workers) t.join();
  if ((m_stop || observer.CancelRequested()) && nextToCommit < n) summary.cancelled = true;
}

void BatchRunner::commit(int i, const BatchItem& item, WorkedPhoto& photo, bool stepsShown, BatchObserver& observer,
                         BatchSummary& summary) {
  const std::string name = NamePart(item.source);
  auto notSaved = [&](const Failure& why) {
    observer.Message(i, why);
    summary.notSaved.push_back({item.source, why});
    JobResult result;
    result.source = item.source;
    result.failure = why;
    result.notices = photo.notices;
    observer.PhotoDone(i, result);
  };
  // A photo worked on ahead shows its steps now, with what they said.
  if (!stepsShown) observer.StepStarted(i, BatchStep::Load, name);
  if (photo.failedAt == WorkedPhoto::Step::Load) return notSaved(*photo.failure);
  if (!stepsShown) observer.StepStarted(i, BatchStep::Stamp, name);
  for (const Failure& notice : photo.notices) observer.Message(i, notice);
  if (!photo.Stamped()) return notSaved(*photo.failure);

  JobResult result = m_job.Finish(
      photo, item.destination, m_ledger,
      [&](const std::string& out) {
        observer.PhotoStamped(i, photo.doc);
        observer.StepStarted(i, BatchStep::Save, out);
      },
      item.outputName);
  if (result.failure) {
    observer.Message(i, *result.failure);
    // Without room for an uncompressed save, no further photo is started.
    if (result.failure->kind == FailureKind::NoDiskSpace) m_stop = true;
    summary.notSaved.push_back({item.source, *result.failure});
  } else {
    ++summary.processed;
    for (const std::string& notice : result.saved->notices) summary.notices.push_back(notice);
  }
  observer.PhotoDone(i, result);
}

}  // namespace tempoink
