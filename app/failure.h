#pragma once
// Why a step of the stamping job did not do what it was asked: the message
// the user reads (the program's own text) and the reason in the words of
// what failed (libjpeg's message, the system's error), which front doors show
// apart from it. A step returns its value or one of these.

#include <string>
#include <utility>
#include <variant>

namespace tempoink {

class UiSeam;

enum class FailureKind {
  CannotRead,        // the photo cannot be read: path " を読み込めません"
  Error,             // a failure no step expects (no memory, ...): the general error box
  CommentFont,       // the stamp font cannot draw the comment
  WrongExtension,    // the target's extension does not fit the output format
  NoDiskSpace,       // not enough free space for an uncompressed save
  CannotSave,        // the file cannot be written: path " を保存できませんでした"
  ChangedMeanwhile,  // another program changed the photo after it was read: nothing replaced
  FolderBusy,        // another run holds the folder the run would write into
  NoMemoryToTurn,    // a turn ran out of memory (a notice: the step goes on)
};

struct Failure {
  FailureKind kind = FailureKind::Error;
  std::string text;    // the message as shown to the user
  std::string detail;  // why, in the words of the library or the system; may be empty

  // The reason on one line for a front door that prints it: the detail, or
  // the message where there is none.
  const std::string& Reason() const { return detail.empty() ? text : detail; }
};

// Shows a failure as the program shows each kind: the general error box,
// the plain notice of a turn short of memory, or the message box with the
// reason as its detail.
void ShowFailure(UiSeam& ui, const Failure& failure);

// A value, or the failure that stands in its place.
template <typename T>
class Result {
 public:
  Result(T value) : m_value(std::move(value)) {}
  Result(Failure failure) : m_value(std::move(failure)) {}

  bool ok() const { return m_value.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<0>(m_value); }
  const T& operator*() const { return std::get<0>(m_value); }
  T* operator->() { return &std::get<0>(m_value); }
  const T* operator->() const { return &std::get<0>(m_value); }
  const Failure& failure() const { return std::get<1>(m_value); }

 private:
  std::variant<T, Failure> m_value;
};

}  // namespace tempoink
