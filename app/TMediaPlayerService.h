#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include "TMediaPlayerState.h"

class TForm1;

// The player on the desktop's session bus, as media keys, panels and sound menus find it:
// the media player interface (root and player) at kObjectPath under kServiceName, plus one
// method of the program's own through which a second start hands over its file
// (TSingleInstance claims the name and offers this object under it).
//
// One table of the object's methods, properties and signals (in the source) is the whole
// interface: the description, the dispatch of calls, the check of their arguments and the
// check of each value against its declared D-Bus type all come from it.
//
// Every command goes through the window's handler for the matching button, so it does what
// the button does. A failure that the window would show in its failure box goes back to the
// caller as an error instead: nothing pops up from a media key. Commands that come while the
// window is not there yet, or busy opening a file, wait until it is ready, as a click would
// have to, and run when it is. The properties follow the window's media player; their
// changes and jumps of the position go out as signals.
class TMediaPlayerService : public QDBusVirtualObject {
 public:
  static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.brookwave";
  static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
  static constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
  static constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
  // The program's own interface, named by its application id; its Open(s) takes a file URL
  // from another start of the program and opens it as the user's own choice.
  static QString OwnInterface();

  // Sends a message (a signal, or a late reply): onto the bus, or to a test.
  using Sender = std::function<void(const QDBusMessage& message)>;

  // `desktopEntry`: the installed desktop entry's name without ".desktop".
  explicit TMediaPlayerService(QString desktopEntry);
  ~TMediaPlayerService() override;

  // The window whose handlers serve the commands; those that came before run now.
  void Serve(TForm1& window);

  // The reply to one call to the object; nullopt while it waits for the window (its reply
  // then goes out through the sender).
  std::optional<QDBusMessage> Answer(const QDBusMessage& call);
  void SetSender(Sender sender) { send_ = std::move(sender); }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  // One property of the table with its value now, as its getter gives it.
  struct PropertyValue {
    QString interface;
    QString name;
    QString type;  // the D-Bus type the table declares
    QVariant value;
  };
  std::vector<PropertyValue> PropertyValues() const;

  // The D-Bus type `value` goes onto the bus as; empty when Qt knows no D-Bus type for it or
  // for a value inside it (a variant's, a map's), and could not send it at all.
  static QString SignatureOf(const QVariant& value);

 private:
  enum class Kind { Method, Property, Signal };
  struct Member;
  static std::span<const Member> Members();
  // A call that names no interface finds a method by its name alone.
  static const Member* Find(Kind kind, const QString& interface, const QString& name);

  TMediaPlayerState State() const;
  // The value of a property as it goes out; nullopt for one not of its declared type.
  std::optional<QVariant> Value(const Member& property, const TMediaPlayerState& state) const;
  // The properties of `interface`, or of those among them whose changes PropertiesChanged
  // tells.
  QVariantMap PropertiesOf(const QString& interface, const TMediaPlayerState& state,
                           bool toldOnly = false) const;
  QDBusMessage Properties(const QDBusMessage& call);
  QDBusMessage Call(const Member& method, const QDBusMessage& call);
  // Whether commands can run now: the window is there and not busy opening a file.
  bool Ready() const;
  void PostRunWaiting();
  void RunWaiting();
  // Sends what changed since the last signals.
  void Flush();
  void Emit(const char* interface, const char* name, const QVariantList& arguments);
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
  void Open(const QString& uri);

  QString desktopEntry_;
  Sender send_;
  TForm1* window_ = nullptr;
  int listener_ = 0;
  int busyEndListener_ = 0;
  int track_ = 0;
  bool jumped_ = false;
  bool flushPosted_ = false;
  bool runPosted_ = false;
  QVariantMap sent_;  // the player's properties as the last signals told them
  std::deque<std::function<void()>> waiting_;
};
