#include "TMediaPlayerService.h"

#include <cstring>

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>

#include "Program.h"
#include "TApplication.h"
#include "TFileArgument.h"
#include "TMediaPlayer.h"
#include "TSpeedButton.h"
#include "Unit1.h"

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A caller's argument that names nothing the player may open.
struct InvalidArgument {
  std::string text;
};

// The D-Bus type of a property's value, for the description of the interface.
const char* TypeOf(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      return "b";
    case QMetaType::Double:
      return "d";
    case QMetaType::LongLong:
      return "x";
    case QMetaType::QStringList:
      return "as";
    case QMetaType::QVariantMap:
      return "a{sv}";
    default:
      return "s";
  }
}

QString PropertiesXml(const QVariantMap& properties) {
  QString xml;
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"read\"/>\n")
               .arg(it.key(), QLatin1String(TypeOf(it.value())));
  }
  return xml;
}

// Whether `arguments` are of the D-Bus types of `signature` (of single-letter types only),
// as Qt hands them over: a message built here has no signature of its own to compare.
bool Matches(const QVariantList& arguments, const char* signature) {
  if (arguments.size() != qsizetype(std::strlen(signature))) return false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QMetaType type = arguments.at(i).metaType();
    const char want = signature[i];
    const bool ok = (want == 's' && type == QMetaType::fromType<QString>()) ||
                    (want == 'x' && type == QMetaType::fromType<qlonglong>()) ||
                    (want == 'o' && type == QMetaType::fromType<QDBusObjectPath>()) ||
                    (want == 'v' && type == QMetaType::fromType<QDBusVariant>());
    if (!ok) return false;
  }
  return true;
}

// Runs the handler of a button, and nothing while that button could not be clicked, as a
// shortcut does.
void Press(TForm1& window, TSpeedButton* button, void (TForm1::*handler)(TObject*)) {
  if (button->Enabled()) (window.*handler)(button);
}

}  // namespace

struct TMediaPlayerService::Method {
  const char* interface;  // nullptr: the program's own
  const char* name;
  const char* signature;  // of the arguments
  // Whether it runs while the window is busy opening a file, as the close button does.
  bool worksWhileBusy;
  void (*run)(TMediaPlayerService& service, const QVariantList& arguments);
  const char* argumentsXml;
};

const TMediaPlayerService::Method* TMediaPlayerService::FindMethod(const QString& interface,
                                                                   const QString& member) {
  using S = TMediaPlayerService;
  using A = const QVariantList&;
  static const Method kMethods[] = {
      {kRootInterface, "Raise", "", true, [](S& s, A) { s.Raise(); }, ""},
      {kRootInterface, "Quit", "", true, [](S& s, A) { s.Quit(); }, ""},
      {kPlayerInterface, "Play", "", false, [](S& s, A) { s.Play(); }, ""},
      {kPlayerInterface, "Pause", "", false, [](S& s, A) { s.Pause(); }, ""},
      {kPlayerInterface, "PlayPause", "", false, [](S& s, A) { s.PlayPause(); }, ""},
      {kPlayerInterface, "Stop", "", false, [](S& s, A) { s.Stop(); }, ""},
      // There is one file at a time: nothing comes before or after it.
      {kPlayerInterface, "Next", "", false, [](S&, A) {}, ""},
      {kPlayerInterface, "Previous", "", false, [](S&, A) {}, ""},
      {kPlayerInterface, "Seek", "x", false, [](S& s, A a) { s.Seek(a[0].toLongLong()); },
       "<arg name=\"Offset\" type=\"x\" direction=\"in\"/>"},
      {kPlayerInterface, "SetPosition", "ox", false,
       [](S& s, A a) { s.SetPosition(a[0].value<QDBusObjectPath>().path(), a[1].toLongLong()); },
       "<arg name=\"TrackId\" type=\"o\" direction=\"in\"/>"
       "<arg name=\"Position\" type=\"x\" direction=\"in\"/>"},
      {kPlayerInterface, "OpenUri", "s", false, [](S& s, A a) { s.OpenUri(a[0].toString()); },
       "<arg name=\"Uri\" type=\"s\" direction=\"in\"/>"},
      // Answered at once, see Answer: the start that calls it ends without waiting.
      {nullptr, "Open", "s", false, nullptr, "<arg name=\"Uri\" type=\"s\" direction=\"in\"/>"},
  };
  for (const Method& m : kMethods) {
    const QString methodInterface = m.interface ? QLatin1String(m.interface) : OwnInterface();
    // A call that names no interface finds the method by its name alone.
    if ((interface.isEmpty() || interface == methodInterface) && member == QLatin1String(m.name))
      return &m;
  }
  return nullptr;
}

QString TMediaPlayerService::OwnInterface() {
  return QStringLiteral(BROOKWAVE_APP_ID);
}

TMediaPlayerService::TMediaPlayerService(QString desktopEntry)
    : desktopEntry_(std::move(desktopEntry)) {
  retry_.setSingleShot(true);
  retry_.setInterval(20);
  QObject::connect(&retry_, &QTimer::timeout, this, [this] { RunWaiting(); });
}

TMediaPlayerService::~TMediaPlayerService() {
  if (window_ != nullptr) window_->MediaPlayer1->RemoveListener(listener_);
  if (bus_) {
    bus_->unregisterObject(QLatin1String(kObjectPath));
    // Let go of the name as the window goes, not when the process has ended: a start in
    // between would hand its file to a player that no longer opens it. The call's round
    // trip also sees every reply sent before it out of the door.
    bus_->interface()->unregisterService(QLatin1String(kServiceName));
  }
}

TMediaPlayerService::Claim TMediaPlayerService::Publish() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Claim::NoBus;
  if (!bus.registerVirtualObject(QLatin1String(kObjectPath), this)) return Claim::NoBus;
  // The object is there before the name, so that whoever finds the name finds the object;
  // calls wait in the queue until the window serves them.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus.interface()->registerService(QLatin1String(kServiceName),
                                       QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement);
  if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
    bus_ = bus;
    return Claim::Owned;
  }
  bus.unregisterObject(QLatin1String(kObjectPath));
  return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered
             ? Claim::OwnedElsewhere
             : Claim::NoBus;
}

bool TMediaPlayerService::HandOver(const QString& uri) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusMessage call =
      uri.isEmpty()
          ? QDBusMessage::createMethodCall(QLatin1String(kServiceName), QLatin1String(kObjectPath),
                                           QLatin1String(kRootInterface), QStringLiteral("Raise"))
          : QDBusMessage::createMethodCall(QLatin1String(kServiceName), QLatin1String(kObjectPath),
                                           OwnInterface(), QStringLiteral("Open"));
  if (!uri.isEmpty()) call << uri;
  // The running player answers at once, before it opens anything; one that does not answer
  // soon is stuck, and this start goes on with a window of its own.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void TMediaPlayerService::Serve(TForm1& window) {
  window_ = &window;
  listener_ = window.MediaPlayer1->AddListener([this](TMediaPlayer&, TMediaChange change) {
    if (change == TMediaChange::File) ++track_;
    if (change == TMediaChange::Position) jumped_ = true;
    // Several changes come from one request: they go out together once it is done (at the
    // latest; a command's own changes go out before its reply).
    if (!std::exchange(flushPosted_, true)) {
      QMetaObject::invokeMethod(
          this, [this] { Flush(); }, Qt::QueuedConnection);
    }
  });
  sent_ = State().PlayerProperties();
  sent_.remove(QStringLiteral("Position"));
  QTimer::singleShot(0, this, [this] { RunWaiting(); });
}

TMediaPlayerState TMediaPlayerService::State() const {
  if (window_ == nullptr) return {};
  return TMediaPlayerState::Of(*window_->MediaPlayer1, track_);
}

bool TMediaPlayerService::Ready() const {
  return window_ != nullptr && !(Application != nullptr && Application->Busy());
}

void TMediaPlayerService::RunWaiting() {
  // A command may wait for a file to open in a loop of its own: each is taken off first.
  while (!waiting_.empty() && Ready()) {
    auto next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
  }
  if (!waiting_.empty()) retry_.start();
}

std::optional<QDBusMessage> TMediaPlayerService::Answer(const QDBusMessage& call) {
  if (call.interface() == kPropertiesInterface) return Properties(call);
  const Method* method = FindMethod(call.interface(), call.member());
  if (method == nullptr) {
    return call.createErrorReply(
        QDBusError::UnknownMethod,
        QStringLiteral("No method %1.%2").arg(call.interface(), call.member()));
  }
  if (!Matches(call.arguments(), method->signature)) {
    return call.createErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("%1 takes (%2)").arg(call.member(), QLatin1String(method->signature)));
  }
  if (method->run == nullptr) {
    // Another start of the program hands over what it was given, as the user's own choice:
    // the window comes to the front and a failure shows in its box.
    const QString uri = call.arguments().at(0).toString();
    waiting_.push_back([this, uri] {
      window_->BringToFront();
      if (!uri.isEmpty()) OpenHandedFile(TFileArgument(uri.toStdString(), {}));
    });
    QTimer::singleShot(0, this, [this] { RunWaiting(); });
    return call.createReply();
  }
  const bool ready = method->worksWhileBusy ? window_ != nullptr : Ready();
  if (!ready || !waiting_.empty()) {
    waiting_.push_back([this, call, method] {
      const QDBusMessage reply = Call(*method, call);
      if (call.isReplyRequired()) Send(reply);
    });
    retry_.start();
    return std::nullopt;
  }
  return Call(*method, call);
}

QDBusMessage TMediaPlayerService::Call(const Method& method, const QDBusMessage& call) {
  std::optional<QDBusMessage> failed;
  try {
    method.run(*this, call.arguments());
  } catch (const InvalidArgument& e) {
    failed = call.createErrorReply(QDBusError::InvalidArgs, QString::fromStdString(e.text));
  } catch (...) {
    const auto text = TApplication::ShownFailure(std::current_exception());
    // The one failure the window keeps silent: an open given up because it is closing.
    failed = call.createErrorReply(
        QDBusError::Failed, text ? QString::fromStdString(*text) : QStringLiteral("Closing"));
  }
  // What the command changed is told before the reply, so that a caller that looks once it
  // has the reply finds the signals there.
  Flush();
  return failed ? *failed : call.createReply();
}

QDBusMessage TMediaPlayerService::Properties(const QDBusMessage& call) {
  const QVariantList args = call.arguments();
  const QString member = call.member();
  if (!((member == QLatin1String("Get") && Matches(args, "ss")) ||
        (member == QLatin1String("GetAll") && Matches(args, "s")) ||
        (member == QLatin1String("Set") && Matches(args, "ssv")))) {
    return call.createErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("No method Properties.%1 of these arguments").arg(member));
  }
  const QString interface = args.at(0).toString();
  QVariantMap properties;
  if (interface == QLatin1String(kRootInterface)) {
    properties = TMediaPlayerState::RootProperties(desktopEntry_);
  } else if (interface == QLatin1String(kPlayerInterface)) {
    properties = State().PlayerProperties();
  } else if (interface != OwnInterface()) {
    return call.createErrorReply(QDBusError::UnknownInterface,
                                 QStringLiteral("No interface %1").arg(interface));
  }
  if (member == QLatin1String("GetAll")) return call.createReply(properties);
  const QString name = args.at(1).toString();
  if (!properties.contains(name)) {
    return call.createErrorReply(QDBusError::UnknownProperty,
                                 QStringLiteral("No property %1.%2").arg(interface, name));
  }
  if (member == QLatin1String("Set")) {
    // Rate and Volume included: the player plays at one speed, and the desktop's mixer sets
    // the volume.
    return call.createErrorReply(QDBusError::PropertyReadOnly,
                                 QStringLiteral("%1 is read-only").arg(name));
  }
  return call.createReply(QVariant::fromValue(QDBusVariant(properties.value(name))));
}

void TMediaPlayerService::Flush() {
  flushPosted_ = false;
  if (window_ == nullptr) return;
  const TMediaPlayerState state = State();
  QVariantMap now = state.PlayerProperties();
  now.remove(QStringLiteral("Position"));  // told only when it jumps, by Seeked
  QVariantMap changed;
  for (auto it = now.begin(); it != now.end(); ++it) {
    if (sent_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  }
  const bool newTrack = changed.contains(QStringLiteral("Metadata"));
  const QString stopped = QStringLiteral("Stopped");
  const QString statusBefore = sent_.value(QStringLiteral("PlaybackStatus")).toString();
  const QString status = now.value(QStringLiteral("PlaybackStatus")).toString();
  // Clients take a player that has stopped to stand at the start, and one that plays after
  // a stop to play from there. This one keeps its place at a stop and at the end, and plays
  // on from it: a stop or a start away from the start is told as a jump.
  const bool stopOrStart = (status == stopped) != (statusBefore == stopped);
  const bool untold = stopOrStart && state.positionMs != 0;
  sent_ = now;
  if (!changed.isEmpty()) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kObjectPath), kPropertiesInterface, QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
    Send(signal);
  }
  // A file that opens starts at its start: that is no jump.
  if ((std::exchange(jumped_, false) || untold) && state.HasFile() && !newTrack) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kObjectPath), QLatin1String(kPlayerInterface), QStringLiteral("Seeked"));
    signal << qlonglong{TMediaPlayerState::Micro(state.positionMs)};
    Send(signal);
  }
}

void TMediaPlayerService::Send(const QDBusMessage& message) {
  if (send_) {
    send_(message);
  } else if (bus_) {
    bus_->send(message);
  }
}

QString TMediaPlayerService::introspect(const QString&) const {
  QString xml;
  const auto methods = [](const char* interface) {
    QString text;
    for (const char* name : {"Raise", "Quit", "Play", "Pause", "PlayPause", "Stop", "Next",
                             "Previous", "Seek", "SetPosition", "OpenUri", "Open"}) {
      const Method* m =
          FindMethod(interface ? QLatin1String(interface) : OwnInterface(), QLatin1String(name));
      if (m == nullptr || (m->interface == nullptr) != (interface == nullptr)) continue;
      text += QStringLiteral("    <method name=\"%1\">%2</method>\n")
                  .arg(QLatin1String(name), QLatin1String(m->argumentsXml));
    }
    return text;
  };
  xml += QStringLiteral("  <interface name=\"%1\">\n").arg(QLatin1String(kRootInterface));
  xml += methods(kRootInterface);
  xml += PropertiesXml(TMediaPlayerState::RootProperties(desktopEntry_));
  xml += QStringLiteral("  </interface>\n");
  xml += QStringLiteral("  <interface name=\"%1\">\n").arg(QLatin1String(kPlayerInterface));
  xml += methods(kPlayerInterface);
  xml +=
      QStringLiteral("    <signal name=\"Seeked\"><arg name=\"Position\" type=\"x\"/></signal>\n");
  xml += PropertiesXml(TMediaPlayerState().PlayerProperties());
  xml += QStringLiteral("  </interface>\n");
  xml += QStringLiteral("  <interface name=\"%1\">\n").arg(OwnInterface());
  xml += methods(nullptr);
  xml += QStringLiteral("  </interface>\n");
  return xml;
}

bool TMediaPlayerService::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  // Qt describes the object itself, from introspect().
  if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) return false;
  if (std::optional<QDBusMessage> reply = Answer(message); reply && message.isReplyRequired()) {
    Send(*reply);
  }
  return true;
}

// The commands: each goes through the handler of its button.

void TMediaPlayerService::Raise() {
  window_->BringToFront();
}

void TMediaPlayerService::Quit() {
  window_->CloseButtonClick(window_->CloseButton);
}

void TMediaPlayerService::Play() {
  Press(*window_, window_->PlayButton, &TForm1::PlayButtonClick);
}

void TMediaPlayerService::Pause() {
  // The pause button plays on when pressed again; this command only ever pauses.
  if (window_->MediaPlayer1->Mode() == TMPModes::mpPaused) return;
  Press(*window_, window_->PauseButton, &TForm1::PauseButtonClick);
}

void TMediaPlayerService::PlayPause() {
  // As the media key does.
  if (window_->MediaPlayer1->Mode() == TMPModes::mpPlaying) {
    Press(*window_, window_->PauseButton, &TForm1::PauseButtonClick);
  } else {
    Press(*window_, window_->PlayButton, &TForm1::PlayButtonClick);
  }
}

void TMediaPlayerService::Stop() {
  Press(*window_, window_->StopButton, &TForm1::StopButtonClick);
}

void TMediaPlayerService::Seek(std::int64_t offsetUs) {
  if (!window_->FFButton->Enabled()) return;
  const TMediaPlayerState state = State();
  if (!state.HasFile()) return;
  if (const auto ms = state.SeekTarget(offsetUs)) window_->JumpTo(*ms);
}

void TMediaPlayerService::SetPosition(const QString& trackId, std::int64_t positionUs) {
  if (!window_->FFButton->Enabled()) return;
  if (const auto ms = State().PositionTarget(trackId, positionUs)) window_->JumpTo(*ms);
}

void TMediaPlayerService::OpenUri(const QString& uri) {
  const TFileArgument file(uri.toStdString(), {});
  if (!file.Ok()) throw InvalidArgument{TApplication::FailureText(file.Error())};
  window_->OpenGivenFile(file.Path());
}
