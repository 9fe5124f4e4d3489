#pragma once
// The settings' choices as the program uses them: one enum a choice. The
// settings file keeps each as the item index of the control that edits it,
// and the enums take the same numbers, so the file's integers turn into
// choices (and back) at its edge only, in app/settings.cpp.

#include <cstdint>

#include "output/output_choices.h"
#include "stamp/stamp_choices.h"

namespace tempoink {

// DateTime.When: where the stamp's date comes from.
enum class DateSource : int32_t { Now = 0, FileTime = 1, Embedded = 2, Pickers = 3 };
// Comment.Select. A file edited by hand may select no item (-1): the photo
// then gets no comment, and the value is written back as it was read.
enum class CommentChoice : int32_t { Unchosen = -1, None = 0, Common = 1, List = 2 };

// A choice as the index of its item, and an index as a choice (the index is
// one the choice has: the settings reader makes sure of it).
template <typename Choice>
constexpr int32_t ChoiceIndex(Choice choice) {
  return static_cast<int32_t>(choice);
}
template <typename Choice>
constexpr Choice ChoiceAt(int32_t index) {
  return static_cast<Choice>(index);
}

}  // namespace tempoink
