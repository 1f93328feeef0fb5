#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QVariantMap>

#include "TMediaPlayerState.h"

class TForm1;

// The player on the desktop's session bus, as media keys, panels and sound menus find it:
// the media player interface (root and player) at kObjectPath under kServiceName, plus one
// method of the program's own through which a second start hands over its file.
//
// Every command goes through the window's handler for the matching button, so it does what
// the button does. A failure that the window would show in its failure box goes back to the
// caller as an error instead: nothing pops up from a media key. Commands that come while the
// window is not there yet, or busy opening a file, wait until it is ready, as a click would
// have to. The properties follow the window's media player; their changes and jumps of the
// position go out as signals.
class TMediaPlayerService : public QDBusVirtualObject {
 public:
  static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.brookwave";
  static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
  static constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
  static constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
  // The program's own interface, named by its application id; its Open(s) takes a file URL
  // from another start of the program and opens it as the user's own choice.
  static QString OwnInterface();

  // Sends a message (a signal, or a late reply); tests catch them here.
  using Sender = std::function<void(const QDBusMessage& message)>;

  // `desktopEntry`: the installed desktop entry's name without ".desktop".
  explicit TMediaPlayerService(QString desktopEntry);
  ~TMediaPlayerService() override;

  enum class Claim { NoBus, Owned, OwnedElsewhere };
  // Offers the object on the session bus and claims the player's name there. With no bus,
  // or the name taken by another start, nothing stays registered.
  Claim Publish();

  // Hands `uri` (a file URL, or whatever else another start was given) to the player that
  // owns the name, which opens it and comes to the front; with an empty `uri` it only comes
  // to the front. Whether it answered.
  static bool HandOver(const QString& uri);

  // The window whose handlers serve the commands; those that came before run now.
  void Serve(TForm1& window);

  // The reply to one call to the object; nullopt while it waits for the window (its reply
  // then goes out through the sender).
  std::optional<QDBusMessage> Answer(const QDBusMessage& call);
  void SetSender(Sender sender) { send_ = std::move(sender); }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  struct Method;
  static const Method* FindMethod(const QString& interface, const QString& member);

  TMediaPlayerState State() const;
  QDBusMessage Properties(const QDBusMessage& call);
  QDBusMessage Call(const Method& method, const QDBusMessage& call);
  // Whether commands can run now: the window is there and not busy opening a file.
  bool Ready() const;
  void RunWaiting();
  // Sends what changed since the last signals.
  void Flush();
  void Send(const QDBusMessage& message);

  // The commands of the interface.
  void Raise();
  void Quit();
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Seek(std::int64_t offsetUs);
  void SetPosition(const QString& trackId, std::int64_t positionUs);
  void OpenUri(const QString& uri);

  QString desktopEntry_;
  std::optional<QDBusConnection> bus_;
  Sender send_;
  TForm1* window_ = nullptr;
  int listener_ = 0;
  int track_ = 0;
  bool jumped_ = false;
  bool flushPosted_ = false;
  QVariantMap sent_;  // the player's properties as the last signals told them
  std::deque<std::function<void()>> waiting_;
  QTimer retry_;
};
