#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QString>
#include <QVariantMap>

#include "TMPModes.h"
#include "TSoundTags.h"

class TMediaPlayer;

// What the desktop's media interface says about the player at one moment, in the
// interface's own terms and units (microseconds where the player counts milliseconds); the
// interface's properties are read from it (TMediaPlayerService's table).
class TMediaPlayerState {
 public:
  // The track id of no file open.
  static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

  TMPModes mode = TMPModes::mpNotReady;
  std::string file;  // the path's own bytes
  TSoundTags tags;   // what the file's tags say of it
  std::int32_t lengthMs = 0;
  std::int32_t positionMs = 0;
  // Numbers the files opened one after another, for their track ids.
  int track = 0;

  // The player as it is now; `track` is the number of the file it has open.
  static TMediaPlayerState Of(TMediaPlayer& player, int track);

  bool HasFile() const { return mode != TMPModes::mpNotReady; }
  // "Playing", "Paused" or "Stopped".
  QString Status() const;
  // An object path of this program's own for each file opened, or kNoTrack.
  QString TrackId() const;
  QVariantMap Metadata() const;

  // Where a jump by `offsetUs` from the position lands, in milliseconds: at the start at the
  // earliest, and nowhere (nullopt) past the end.
  std::optional<std::int32_t> SeekTarget(std::int64_t offsetUs) const;
  // Where a move to `positionUs` of track `trackId` lands; nowhere for another track or a
  // time outside the file.
  std::optional<std::int32_t> PositionTarget(const QString& trackId, std::int64_t positionUs) const;

  static std::int64_t Micro(std::int32_t ms) { return std::int64_t{ms} * 1000; }
};
