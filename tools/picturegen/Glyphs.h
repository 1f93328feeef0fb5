#pragma once

#include "WinPicture.h"

// The small pictures of the window: button glyphs and the note icon, pixel by pixel, and the
// application icon.

enum class TTransportSymbol { Pause, Stop, FastForward, Play, Rewind };

// A 32 x 16 two-frame strip: the enabled frame, then its engraved disabled image.
TIndexedPicture TransportStrip(TTransportSymbol symbol);
// The palette of a strip: the pause, stop and play strips keep their greys one step darker.
TPalette16 TransportPalette(TTransportSymbol symbol);

TIndexedPicture OpenFolderGlyph();
TIndexedPicture MinimizeGlyph();
TIndexedPicture CloseGlyph();
TIndexedPicture NoteIcon();

// The application icon at 48, 32 or 16 pixels, indexed for AppIconPalette().
TIndexedPicture AppIcon(int size);
TPalette16 AppIconPalette();
