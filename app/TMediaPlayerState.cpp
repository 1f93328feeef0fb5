/*
 * Copies the player's condition at one moment and turns it into what the media interface reports,
 * and turns requested jumps back into player milliseconds. Of reads the player once; the other
 * methods work from that copy alone, so a later change shows only in a new snapshot.
 */
#include "TMediaPlayerState.h"

#include <QDBusObjectPath>
#include <QStringList>

#include "TFileArgument.h"
#include "TMediaPlayer.h"

TMediaPlayerState TMediaPlayerState::Of(TMediaPlayer& player, int track) {
  TMediaPlayerState state;
  state.mode = player.Mode();
  state.track = track;
  // Without a file the remaining fields keep their defaults: empty name and tags, zero times.
  if (!state.HasFile()) return state;
  state.file = player.FileName();
  state.tags = player.Tags();
  state.lengthMs = player.Length();
  state.positionMs = player.Position();
  return state;
}

QString TMediaPlayerState::Status() const {
  switch (mode) {
    case TMPModes::mpPlaying:
      return QStringLiteral("Playing");
    case TMPModes::mpPaused:
      return QStringLiteral("Paused");
    // Every other mode counts as stopped, mpNotReady included.
    default:
      return QStringLiteral("Stopped");
  }
}

QString TMediaPlayerState::TrackId() const {
  if (!HasFile()) return QString::fromLatin1(kNoTrack);
  // Paths under /org/mpris are the interface's own: the tracks live under the program's.
  return QStringLiteral("/org/brookwave/Track/%1").arg(track);
}

QVariantMap TMediaPlayerState::Metadata() const {
  if (!HasFile()) return {};
  QString shownTitle = QString::fromUtf8(tags.title);
  // An untitled file goes by its name: "/music/a.mp3" gives "a.mp3", and a path without a slash is
  // used whole.
  if (shownTitle.isEmpty()) {
    const std::size_t slash = file.rfind('/');
    shownTitle = QString::fromUtf8(slash == std::string::npos ? file : file.substr(slash + 1));
  }
  QVariantMap metadata = {
      {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackId()))},
      {QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong{Micro(lengthMs)})},
      {QStringLiteral("xesam:url"), QString::fromLatin1(TFileArgument::UrlOf(file))},
      {QStringLiteral("xesam:title"), shownTitle},
  };
  // Only what the tags say: a desktop shows its own words ("Unknown artist") for a key that
  // is not there, and nothing for an empty one.
  if (!tags.artists.empty()) {
    QStringList artists;
    for (const std::string& a : tags.artists) artists << QString::fromUtf8(a);
    metadata.insert(QStringLiteral("xesam:artist"), artists);
  }
  if (!tags.album.empty()) {
    metadata.insert(QStringLiteral("xesam:album"), QString::fromUtf8(tags.album));
  }
  return metadata;
}

std::optional<std::int32_t> TMediaPlayerState::SeekTarget(std::int64_t offsetUs) const {
  const std::int64_t from = Micro(positionMs);
  const std::int64_t length = Micro(lengthMs);
  // Compared before adding, so that no offset overflows.
  if (offsetUs > length - from) return std::nullopt;
  // From 5000000, an offset of -7000000 would land before the start, so it gives 0.
  if (offsetUs < -from) return 0;
  // The sum now lies between 0 and the length, so the cast fits; division drops the rest: 5001999
  // gives 5001.
  return static_cast<std::int32_t>((from + offsetUs) / 1000);
}

std::optional<std::int32_t> TMediaPlayerState::PositionTarget(const QString& trackId,
                                                              std::int64_t positionUs) const {
  // A request still naming an earlier track must not move the current one.
  if (!HasFile() || trackId != TrackId()) return std::nullopt;
  // Both ends are allowed: with lengthMs 3000, 3000000 passes and 3000001 does not.
  if (positionUs < 0 || positionUs > Micro(lengthMs)) return std::nullopt;
  return static_cast<std::int32_t>(positionUs / 1000);
}
