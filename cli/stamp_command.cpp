#include "cli/stamp_command.h"

#include <optional>

#include "app/long_path_name.h"
#include "cli/headless_session.h"
#include "platform/file_identity.h"
#include "platform/file_read.h"
#include "platform/sjis.h"
#include "stamp/gui_application.h"

namespace tempoink {
namespace {

struct CommonOptions {
  std::string settingsPath;
  std::string comment;
  bool hasComment = false;
  std::string commentList;
  std::string outDir;
  bool lossless = false;
  std::vector<std::string> files;
};

std::string withSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Returns an error text, or empty.
std::string parse(const std::vector<std::string>& args, CommonOptions& o, bool allowOut) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "--settings") {
      if (!value(o.settingsPath)) return "--settings needs a file";
    } else if (a == "--comment" && allowOut) {
      if (!value(o.comment)) return "--comment needs a text";
      o.hasComment = true;
    } else if (a == "--comment-list" && allowOut) {
      if (!value(o.commentList)) return "--comment-list needs a file";
    } else if (a == "--lossless") {
      o.lossless = true;
    } else if ((a == "--out" || a == "-o") && allowOut) {
      if (!value(o.outDir)) return "--out needs a folder";
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      o.files.push_back(a);
    }
  }
  return {};
}

}  // namespace

int RunStamp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommonOptions o;
  const std::string problem = parse(args, o, true);
  if (!problem.empty() || o.files.empty() || o.outDir.empty()) {
    err << "tempoink-cli stamp: " << (problem.empty() ? "needs photos and --out DIR" : problem) << "\n"
        << "Usage: tempoink-cli stamp [--settings INI] [--lossless] [--comment TEXT | --comment-list FILE] FILE... "
           "--out DIR\n";
    return 2;
  }
  if (o.hasComment && !o.commentList.empty()) {
    err << "tempoink-cli stamp: give --comment or --comment-list, not both\n";
    return 2;
  }
  if (!IsFolder(o.outDir)) {
    err << "tempoink-cli stamp: " << o.outDir << " is not a folder\n";
    return 2;
  }
  std::string listText;
  if (!o.commentList.empty()) {
    ReadProblem problem = ReadProblem::None;
    std::optional<std::string> text = ReadRegularFile(o.commentList, kMaxTextFileSize, &problem);
    if (!text) {
      err << "tempoink-cli stamp: ファイル " << o.commentList << " は開けません (" << ReadProblemText(problem) << ")\n";
      return 1;
    }
    listText = std::move(*text);
  }
  EnsureGuiApplication();
  std::optional<AppSettings> loaded = LoadCommandSettings(o.settingsPath, "stamp", err);
  if (!loaded) return 1;
  AppSettings settings = std::move(*loaded);
  if (o.hasComment) {
    settings.CommentSelect = 1;
    settings.CommentComMessage = Utf8ToSjis(o.comment);
  }
  if (!o.commentList.empty()) settings.CommentSelect = 2;
  if (o.lossless) settings.JpegLossless = true;
  HeadlessUi ui(err);
  NoteView view(err);
  PhotoSession session(settings, ui, view, [] { return NowLocal(); });
  session.KeepSourceCopy = false;
  session.DecodePixels = false;
  const std::string outDir = withSeparator(o.outDir);
  ui.saveFolder = outDir;
  // One run: no output replaces another photo given here, or its output.
  session.ledger.BeginRun(o.files);

  int saved = 0;
  std::vector<std::string> notSaved;
  for (const std::string& file : o.files) {
    // Opening as the program does: the folder list and the comment list follow the photo's folder.
    session.OpenDialogFileName = file;
    session.settings.FileOpenFolder = FolderPart(file);
    session.Flist.Read(session.settings.FileOpenFolder);
    if (!session.LoadPhoto(file)) {
      notSaved.push_back(file);
      continue;
    }
    session.comments.Reset(session.Flist.Items());
    if (!listText.empty()) session.comments.LoadText(listText);
    // A photo that cannot carry its stamp is not written at all.
    if (!session.StampOneBtnClick()) {
      notSaved.push_back(file);
      continue;
    }
    const std::string target = outDir + session.RunTargetName(outDir);
    session.SaveImage(target);
    if (session.LastSaveFailed()) {
      notSaved.push_back(file);
      continue;
    }
    ++saved;
    out << file << " -> " << target << "\n";
  }
  for (const std::string& file : notSaved) err << "tempoink-cli stamp: " << file << ": not saved\n";
  if (!notSaved.empty())
    err << saved << " of " << o.files.size() << " photos stamped and saved, " << notSaved.size() << " not saved\n";
  return notSaved.empty() ? 0 : 1;
}

}  // namespace tempoink
