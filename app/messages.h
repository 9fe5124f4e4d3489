/*
 * Holds the fixed texts of the program's messages as UTF-8 constants that callers put together
 * with paths, names and counts. A text beginning with a blank is appended after a path. A text
 * ending in ": " comes before a name. The batch summary texts carry numbered placeholders that the
 * caller fills in.
 */
#pragma once
// The texts of the program's own messages (UTF-8).

namespace tempoink::msg {

inline constexpr const char* kTitle = "Tempoink";
// The path goes first, and the leading blank is the only space between it and the text.
inline constexpr const char* kCannotRead = " を読み込めません";
inline constexpr const char* kSaveStamped = "スタンプした画像を保存しますか？";
// Two sentences joined by a \r line break.
inline constexpr const char* kCommentFont =
    "現在指定されているフォントではコメントを表示できません\r日本語フォントを指定してください";
inline constexpr const char* kNoMemoryToRotate = "メモリ不足のため回転できません";
inline constexpr const char* kWrongExtension = "拡張子が間違っています";
inline constexpr const char* kNoDiskSpace = "ディスク容量に余裕が有りません";
inline constexpr const char* kCannotSave = " を保存できませんでした";
// A photo's path goes before this text and the name the original was kept under goes after it.
inline constexpr const char* kBackupKept = " の元の画像を次の名前で残しました: ";
inline constexpr const char* kChangedMeanwhile = " は読み込んだ後に他のプログラムが変更したため保存しませんでした";
inline constexpr const char* kFolderBusy = " は他の実行が使用中のため、何も保存しませんでした";
inline constexpr const char* kAlreadyStamped = "この画像はスタンプ済みです。もう一度スタンプしますか？";
inline constexpr const char* kSkippedStamped = " はスタンプ済みのため、そのままにしました";
inline constexpr const char* kSkippedTwice = " は同じ画像がすでに指定されているため、一度だけスタンプしました";
inline constexpr const char* kRestampBox = "スタンプ済みの画像にもスタンプする";
inline constexpr const char* kSubfoldersBox = "サブフォルダーも含める";
inline constexpr const char* kCannotMakeFolder = "フォルダーを作成できません";
inline constexpr const char* kLosslessNotColour = "カラーのJPEGではないため通常の保存をしました";
inline constexpr const char* kLosslessGrey = "グレースケールのJPEGのため通常の保存をしました";
inline constexpr const char* kLosslessRgb = "RGBのJPEGのため通常の保存をしました";
inline constexpr const char* kLosslessCmyk = "CMYKのJPEGのため通常の保存をしました";
inline constexpr const char* kLosslessDamaged = "画像データが壊れているため通常の保存をしました";
inline constexpr const char* kLosslessNoOrientation = "回転情報を記録できないため通常の保存をしました";
inline constexpr const char* kLosslessTables = "量子化テーブルが使えないため通常の保存をしました";
inline constexpr const char* kLosslessHeif = "HEIF/AVIFの写真のため通常の保存をしました";
// Like the line below, a path goes before it and the new file's name after; the two texts differ
// only in the format they name.
inline constexpr const char* kHeifSavedBeside = " は上書きせず、JPEGとして次の名前で保存します: ";
inline constexpr const char* kHeifSavedBesideBmp = " は上書きせず、BMPとして次の名前で保存します: ";
inline constexpr const char* kThumbnailDropped = "回転したサムネイルがExifに収まらないためサムネイルを外しました";
inline constexpr const char* kMpfDropped = "マルチピクチャの索引が画像と合わないため索引を外しました";
// Pairs of a description and its patterns, with every part separated by "|"; the patterns within a
// pair are joined by ";".
inline constexpr const char* kSaveFilter = "JPEG File (*.jpg,*.jpeg)|*.jpg;*.jpeg|BMP File (*.bmp)|*.bmp";
inline constexpr const char* kOpenFilter =
    "JPEG/BMP/HEIF File(*.jpg,*.jpeg,*.bmp,*.heic,*.heif,*.hif,*.avif)|*.jpg;*.jpeg;*.bmp;*.heic;*.heif;*.hif;*.avif";
inline constexpr const char* kNoBrowser = "ブラウザが見当たりません";
// The status bar after a save, and the folder batch's summary.
inline constexpr const char* kSaved = "保存しました: ";
inline constexpr const char* kSavedBackup = "（元の画像: ";
inline constexpr const char* kBatchDone = "フォルダ一括スタンプを終えました";
inline constexpr const char* kBatchCancelled = "フォルダ一括スタンプを中止しました";
// %1, %2 and %3 take the saved, skipped and failed counts, in that order.
inline constexpr const char* kBatchCounts = "保存 %1 枚、スキップ %2 枚、失敗 %3 枚";
inline constexpr const char* kBatchNotReached = "中止のため未処理 %1 枚";
inline constexpr const char* kBatchNotSaved = "保存できなかったファイル:";
inline constexpr const char* kBatchMoreNotSaved = "ほか %1 件";

}  // namespace tempoink::msg
