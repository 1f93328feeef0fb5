#include "TSingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "TMediaPlayerService.h"

namespace {

// The bus's own name request (RequestName), called directly: the calls of Qt's interface
// object belong to the thread that made it.
constexpr unsigned kDoNotQueue = 4;
constexpr unsigned kPrimaryOwner = 1;
constexpr unsigned kExists = 3;
constexpr unsigned kAlreadyOwner = 4;

}  // namespace

TSingleInstance::TSingleInstance(QDBusVirtualObject& object)
    : object_(object), thread_([this] { Run(); }) {}

TSingleInstance::~TSingleInstance() {
  Wait();
  if (!bus_) return;
  bus_->unregisterObject(QLatin1String(TMediaPlayerService::kObjectPath));
  // Let go of the name as the window goes, not when the process has ended: a start in
  // between would hand its file to a player that no longer opens it. The call's round trip
  // also sees every reply sent before it out of the door.
  bus_->interface()->unregisterService(QLatin1String(TMediaPlayerService::kServiceName));
}

void TSingleInstance::Run() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  const QString path = QLatin1String(TMediaPlayerService::kObjectPath);
  if (!bus.registerVirtualObject(path, &object_)) return;
  QDBusMessage request = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  request << QString::fromLatin1(TMediaPlayerService::kServiceName) << kDoNotQueue;
  const QDBusMessage reply = bus.call(request);
  const unsigned answer =
      reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toUInt() : 0;
  if (answer == kPrimaryOwner || answer == kAlreadyOwner) {
    claim_ = Claim::Owned;
    bus_ = bus;
    return;
  }
  bus.unregisterObject(path);
  claim_ = answer == kExists ? Claim::OwnedElsewhere : Claim::NoBus;
}

TSingleInstance::Claim TSingleInstance::Wait() {
  if (thread_.joinable()) thread_.join();
  return claim_;
}

bool TSingleInstance::HandOver(const QString& uri) {
  using S = TMediaPlayerService;
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusMessage call =
      uri.isEmpty() ? QDBusMessage::createMethodCall(
                          QLatin1String(S::kServiceName), QLatin1String(S::kObjectPath),
                          QLatin1String(S::kRootInterface), QStringLiteral("Raise"))
                    : QDBusMessage::createMethodCall(QLatin1String(S::kServiceName),
                                                     QLatin1String(S::kObjectPath),
                                                     S::OwnInterface(), QStringLiteral("Open"));
  if (!uri.isEmpty()) call << uri;
  // The running player answers at once, before it opens anything; one that does not answer
  // soon is stuck, and this start goes on with a window of its own.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
  return reply.type() == QDBusMessage::ReplyMessage;
}
