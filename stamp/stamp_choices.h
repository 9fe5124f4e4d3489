#pragma once
// Where the stamp goes and how it looks, as the settings choose them. The
// numbers are the item indexes the settings file keeps.

#include <cstdint>

namespace tempoink {

// DateTime.Position.
enum class StampCorner : int32_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3, Centre = 4 };
// Font.Style2Page.
enum class StampLook : int32_t { Coloured = 0, Embossed = 1, Film = 2 };

// The right-hand corners put the comment before the date.
inline bool IsRightCorner(StampCorner c) { return c == StampCorner::TopRight || c == StampCorner::BottomRight; }
inline bool IsLeftCorner(StampCorner c) { return c == StampCorner::TopLeft || c == StampCorner::BottomLeft; }
inline bool IsTopCorner(StampCorner c) { return c == StampCorner::TopLeft || c == StampCorner::TopRight; }

}  // namespace tempoink
