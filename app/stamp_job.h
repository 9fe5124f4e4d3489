#pragma once
// The stamping job: one photo loaded, stamped, encoded and saved, by plain
// steps that each return their value or a Failure. Every front door uses it:
// the desktop's presenter runs the steps one by one (it loads to show,
// stamps on a click, saves on another); the batch runner, the headless tool
// and "/A" run them in a row for each photo. A job holds only what it is
// given when it is made, never changes it, and can be shared by threads.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/comment_list.h"
#include "app/document_state.h"
#include "app/failure.h"
#include "app/photo_load.h"
#include "app/photo_save.h"
#include "app/photo_stamp.h"
#include "app/save_ledger.h"
#include "app/settings.h"

namespace tempoink {

// What a job stamps with: fixed when the job is made.
struct JobContext {
  std::shared_ptr<const AppSettings> settings = std::make_shared<const AppSettings>();
  // The comment list's rows, for CommentChoice::List.
  std::shared_ptr<const CommentList> comments = std::make_shared<const CommentList>();
  // The date and time pickers (DateSource::Pickers) and the clock (Now).
  TDateTime pickerDate = 0, pickerTime = 0;
  std::function<TDateTime()> clock;
  // The run's correction of the camera's dates (DateCorrectionFromSettings;
  // a front door refuses to run with one that is refused).
  DateCorrection correction;
  // The time pattern kept from the last stamp text.
  std::string timePattern = "hh:mm";
  // A run without a view keeps no decoded copy and decodes no pixels that a
  // lossless save does not need.
  PixelUse pixels{false, false};
  // A save over the photo it was made from keeps the original by the
  // backup rule with any naming but plain overwriting (the unattended
  // "/A", which always saves over the photo).
  bool keepReplacedOriginal = false;
};

// A photo to stamp: its path, its row in the comment list (-1: none) and
// its 1-based position in the run's list of photos (a comment's "{n}").
struct JobSource {
  std::string path;
  int listPosition = -1;
  int number = 1;
};

// A photo as the first three steps left it: loaded, stamped and encoded, or
// how far it got and why not.
struct WorkedPhoto {
  enum class Step { Load, Stamp, Encode, Done };
  std::string source;
  Step failedAt = Step::Done;
  std::optional<Failure> failure;  // why it stopped (load or stamp)
  std::vector<Failure> notices;    // said on the way: a turn without memory
  DocumentState doc;
  std::optional<Result<PreparedSave>> save;  // the encoding (or why it failed)
  bool Stamped() const { return failedAt == Step::Done; }
};

// What became of one photo.
struct JobResult {
  std::string source;
  std::optional<SaveReport> saved;  // what was written
  std::optional<Failure> failure;   // why nothing was
  std::vector<Failure> notices;     // said on the way
  std::string note;                 // the save was made another way than asked (a lossless fallback)
  // The stamp's moment as chosen (where it came from: a date read from the
  // file name is worth saying).
  StampMoment moment;
  bool ok() const { return saved.has_value(); }
};

class StampJob {
 public:
  explicit StampJob(JobContext context);
  const JobContext& Context() const { return m_context; }
  const AppSettings& Settings() const { return *m_context.settings; }

  // 1. The photo at path as a document of its own, with its stamp text.
  Result<DocumentState> Load(const std::string& path) const;
  // What naming its output takes of the photo at path, from its header
  // alone (no picture decoded): its camera data, file time and stamp text.
  Result<DocumentState> LoadHeader(const std::string& path) const;
  // 2. The stamp: the photo's comment (its row in the comment list when the
  // list is chosen) with its fields filled in (`number`: the photo's place
  // in the run) and checked against the font, a turn it asks for made
  // first, the stamp drawn. `notices` receives what the step says on the way.
  Result<StampPlan> Stamp(DocumentState& doc, int listPosition, std::vector<Failure>& notices, int number = 1) const;
  // 3. The working picture encoded as the settings ask.
  Result<PreparedSave> Encode(DocumentState& doc) const;
  // The name under which the photo goes into folder in this run (recorded
  // in the run's ledger).
  std::string TargetName(const DocumentState& doc, const std::string& folder, SaveLedger& ledger) const;
  // 4. The encoding written to path. `openFolder` is the folder the photo
  // was opened from (a save into it with the name kept keeps a backup).
  Result<SaveReport> Commit(const std::string& path, const Result<PreparedSave>& encoded, const std::string& openFolder,
                            SaveLedger& ledger) const;

  // Steps 1 to 3. `stepStarting` is told before each step begins.
  WorkedPhoto Work(const JobSource& source, const std::function<void(WorkedPhoto::Step)>& stepStarting = {}) const;
  // A worked photo whose save is coded in strips while it is written, coded
  // now instead (for workers that work ahead of the writing): into a file
  // without a name in `folder`, where it will be saved, or into memory.
  // False when the folder's disk had no room for it: it is then coded when
  // it is written.
  bool EncodeAhead(WorkedPhoto& photo, const std::string& folder = {}) const;
  // Step 4 for a worked photo into a folder, under its run name (`named` is
  // told the name first), or under `plannedName` when the run decided it
  // beforehand.
  JobResult Finish(WorkedPhoto& photo, const std::string& destinationFolder, SaveLedger& ledger,
                   const std::function<void(const std::string& name)>& named = {},
                   const std::string& plannedName = {}) const;
  // All four steps for one photo into a folder.
  JobResult Run(const JobSource& source, const std::string& destinationFolder, SaveLedger& ledger) const;

 private:
  JobContext m_context;
};

}  // namespace tempoink
