#pragma once

#include <optional>
#include <thread>

#include <QDBusConnection>
#include <QString>

class QDBusVirtualObject;

// One window for the program: the first start owns the player's name on the session bus,
// with the media interface's object under it; a later start hands what it was given to the
// one that owns it and ends without a window of its own. Without a bus every start has its
// window.
//
// The claim is made on a thread of its own from the moment the object exists: connecting to
// the bus and the bus's answer then run beside the window's build instead of before it. The
// window waits for the claim only before it shows, since a start that hands over must never
// show one.
class TSingleInstance {
 public:
  enum class Claim { NoBus, Owned, OwnedElsewhere };

  // Begins the claim. `object` is offered at TMediaPlayerService::kObjectPath before the
  // name is asked for, so that whoever finds the name finds the object; calls to it are
  // handed to the thread it lives on, and wait there until that thread takes them.
  explicit TSingleInstance(QDBusVirtualObject& object);
  // Takes the object off the bus and lets go of the name.
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // How the claim ended, waited for if it has not yet. With no bus, or the name owned by
  // another start, nothing stays registered.
  Claim Wait();
  // The bus the name is owned on; only once Wait has said Owned.
  QDBusConnection Bus() const { return *bus_; }

  // Hands `uri` (a file URL, or whatever else this start was given) to the start that owns
  // the name, which opens it and comes to the front; with an empty `uri` it only comes to
  // the front. Whether it answered.
  static bool HandOver(const QString& uri);

 private:
  void Run();

  QDBusVirtualObject& object_;
  Claim claim_ = Claim::NoBus;
  std::optional<QDBusConnection> bus_;
  std::thread thread_;  // last: it starts once the rest is there
};
