// The host's names for the handle owners it shares with the library.
#pragma once
#include "support/handles.h"

namespace refhost {

using OwnedWindow = zarvek::UniqueWindow;
using OwnedBitmap = zarvek::UniqueBitmap;
using OwnedPen = zarvek::UniquePen;
using OwnedBrush = zarvek::UniqueBrush;
using OwnedFont = zarvek::UniqueFont;
using OwnedDc = zarvek::UniqueMemoryDc;
using OwnedModule = zarvek::UniqueModule;
// Keeps an object selected into a DC and puts the previous one back.
using Selection = zarvek::SelectGuard;

}  // namespace refhost
