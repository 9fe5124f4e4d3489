#pragma once
// Saving a stamped photo, in the two steps of the stamping job: encoding the
// working picture (the slow part, the same whatever the target) and
// committing it under a name (the backup, the free-space test, the write).
// Also the names a save proposes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "app/failure.h"
#include "app/photo_load.h"
#include "app/save_ledger.h"
#include "app/settings.h"
#include "output/file_time.h"
#include "output/jpeg_save_metadata.h"
#include "output/output_names.h"
#include "platform/jpeg_codec.h"
#include "platform/jpeg_splice.h"
#include "platform/jpeg_stream.h"

namespace tempoink {

// A usual JPEG save coded while it is written: the photo's file decoded a
// strip at a time, the stamp drawn into the rows it covers, every strip
// encoded as it comes.
// Coded ahead of the writing, the output waits in `spooled`, a file
// without a name (gone with its descriptor), instead.
struct StripSave {
  std::shared_ptr<const JpegFile> file;
  int quality = 100;
  ChromaSampling sampling = ChromaSampling::S420;
  RowChange stamp;
  struct Spool {
    int fd = -1;
    ~Spool();
  };
  std::shared_ptr<const Spool> spooled;
  // The encoder's output, handed on piece by piece (RecodeJpegInStrips, or
  // read back from the spool). Throws JpegError, std::system_error.
  void Encode(const JpegOutput& output) const;
};

// A save encoded and ready to be written under any name.
struct PreparedSave {
  bool stamped = false;  // the picture carries a stamp not saved yet
  bool bmp = false;
  int64_t bmpNeed = 0;  // free bytes an uncompressed save asks for
  std::vector<uint8_t> bmpBytes;
  std::optional<EncodedJpeg> jpeg;
  // Or the coding still to be done, as the file is written.
  std::optional<StripSave> strips;
  // Or a lossless save spliced from the source's restart intervals, written
  // piece by piece from the source's bytes, which are held with it.
  std::shared_ptr<const SplicedJpeg> spliced;
  std::shared_ptr<const JpegImage> splicedSource;
  // The Exif header, the other segments and the trailer written around it.
  JpegSaveMetadata metadata;
  // The time the written file is given (File.SaveFileDate); nothing to
  // leave it as writing gives it.
  std::optional<FileTime> fileTime;
  // Said on the status bar when the save is written (a lossless save that
  // fell back to the usual one, what could not be kept), sentences joined.
  std::string note;
  // The photo it was made from, and that file as it was read: a save over
  // it checks that it is still that file.
  std::string source;
  std::optional<FileSnapshot> sourceRead;
};

// Encodes the document's working picture as the settings ask: a BMP, a
// lossless JPEG (only the stamp's blocks encoded again) or the usual JPEG,
// with the Exif header and metadata kept. The encoder's own words when it
// fails (as CannotSave; the commit names the path).
Result<PreparedSave> EncodePhoto(DocumentState& doc, const AppSettings& settings, const PixelUse& use);

// A save in strips coded now, as the whole picture's save would be (the
// same bytes), for a photo that waits to be written: into a file without a
// name in `folder` (where the save goes, so it takes no memory), or into
// memory where the folder's file system has no such files. Where the
// folder's disk has no room for it, it stays to be coded when it is written
// (and `noRoom` says so). A damaged photo fails as CannotRead with the
// decoder's words.
Result<PreparedSave> EncodeStripsNow(PreparedSave save, const std::string& folder = {}, bool* noRoom = nullptr);

// The rules a commit follows.
struct SaveRules {
  OutputQuality quality = OutputQuality::Auto;
  SaveNaming naming = SaveNaming::KeepWithBackup;
  // The folder of the photo opened last: a save into it with the name kept
  // keeps a backup of the file it replaces.
  std::string openFolder;
  // A save that replaces its own photo keeps the original by the backup
  // rule with any naming but plain overwriting (the unattended "/A").
  bool keepReplacedOriginal = false;
};
SaveRules SaveRulesOf(const AppSettings& settings, const std::string& openFolder);

// What a commit wrote.
struct SaveReport {
  std::string path;    // the file written
  std::string backup;  // where the file it replaced was kept; empty for none
  bool stamped = false;
  // The save replaced the photo it was made from; the new file as written.
  bool replacedSource = false;
  std::optional<FileSnapshot> written;
  // For the user: a backup kept under a numbered name (and why), what of
  // the replaced file's attributes stayed behind.
  std::vector<std::string> notices;
};

// Writes an encoded save to path: the backup by the rule, the free-space
// test of an uncompressed save, the safe write. A target that is the photo
// the save was made from (by identity, whatever the spelling or links) is a
// save over that photo: the backup rule holds for it in any folder, and it
// is replaced only while it is still the file that was read. The backup
// name is one that holds this photo's original (output/backup_choice.h).
// Fails as NoDiskSpace (the run should stop), ChangedMeanwhile or
// CannotSave, with the system's words; an encoding that failed fails here
// as CannotSave, so the path is named. A save in strips whose photo turns
// out damaged writes nothing and fails as CannotRead (the photo's path and
// the decoder's words).
Result<SaveReport> CommitSave(const std::string& path, const Result<PreparedSave>& encoded, const SaveRules& rules,
                              SaveLedger& ledger);

// The extension of path does not fit the output format: ".bmp" for BMP
// output, ".jp*" for JPEG.
std::optional<Failure> WrongExtension(const std::string& path, OutputQuality quality);

// The name options of the settings.
SaveNameOptions NameOptionsOf(const AppSettings& settings);
// The name proposed for saving the document's photo into folder.
std::string ProposedSaveName(const DocumentState& doc, const std::string& folder, const AppSettings& settings);
// The name under which the photo is saved into folder without asking (a
// batch, the headless tool): the proposal, made unique where it would
// replace another photo of the run or its output. Records the name.
std::string NameForRun(const DocumentState& doc, const std::string& folder, const AppSettings& settings,
                       SaveLedger& ledger);

}  // namespace tempoink
