#include "TMediaPlayerService.h"

#include <array>
#include <cstring>

#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QTimer>

#include "Program.h"
#include "TApplication.h"
#include "TFileArgument.h"
#include "TMediaPlayer.h"
#include "TSoundFormats.h"
#include "TSpeedButton.h"
#include "Unit1.h"

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A caller's argument that names nothing the player may open.
struct InvalidArgument {
  std::string text;
};

// Whether `arguments`, as Qt hands them over, are of the D-Bus types of `signature`: a
// message built here has no signature of its own to compare.
bool Matches(const QVariantList& arguments, const char* signature) {
  QString types;
  for (const QVariant& argument : arguments) {
    const char* type = QDBusMetaType::typeToSignature(argument.metaType());
    if (type == nullptr) return false;
    types += QLatin1String(type);
  }
  return types == QLatin1String(signature);
}

// What the desktop entry offers the player for, from the formats table.
QStringList MimeTypes() {
  QStringList types;
  for (const std::string& t : TSoundFormats::MimeTypes()) types << QString::fromStdString(t);
  return types;
}

// Runs the handler of a button, and nothing while that button could not be clicked, as a
// shortcut does.
void Press(TForm1& window, TSpeedButton* button, void (TForm1::*handler)(TObject*)) {
  if (button->Enabled()) (window.*handler)(button);
}

}  // namespace

struct TMediaPlayerService::Member {
  // How a method waits for the window.
  enum class Runs {
    WhenReady,      // once the window is there and not busy opening a file
    WhileBusy,      // once the window is there, as its close button works while it is busy
    AnsweredFirst,  // when ready, but answered at once: the caller goes on without waiting
  };
  using Run = void (*)(TMediaPlayerService& service, const QVariantList& arguments);
  using Get = QVariant (*)(const TMediaPlayerService& service, const TMediaPlayerState& state);
  using Set = void (*)(TMediaPlayerService& service, const QVariant& value);

  Kind kind;
  const char* interface;  // nullptr: the program's own
  const char* name;
  // A method's or a signal's arguments, one single-letter type each; a property's type.
  const char* signature;
  std::array<const char*, 2> argumentNames{};  // a method's or a signal's
  Runs runs = Runs::WhenReady;
  Run run = nullptr;
  Get get = nullptr;
  Set set = nullptr;  // null: read-only
  // Whether PropertiesChanged tells its changes; the position's are told by Seeked, when it
  // jumps.
  bool toldWhenChanged = true;

  QString Interface() const {
    return interface != nullptr ? QString::fromLatin1(interface) : OwnInterface();
  }
};

std::span<const TMediaPlayerService::Member> TMediaPlayerService::Members() {
  using S = TMediaPlayerService;
  using A = const QVariantList&;
  using St = const TMediaPlayerState&;
  using R = Member::Runs;
  const auto method = [](const char* interface, const char* name, const char* signature,
                         std::array<const char*, 2> arguments, Member::Run run,
                         R runs = R::WhenReady) {
    return Member{Kind::Method, interface, name, signature, arguments, runs, run};
  };
  const auto property = [](const char* interface, const char* name, const char* type,
                           Member::Get get, bool toldWhenChanged = true) {
    return Member{.kind = Kind::Property,
                  .interface = interface,
                  .name = name,
                  .signature = type,
                  .get = get,
                  .toldWhenChanged = toldWhenChanged};
  };
  const auto signal = [](const char* interface, const char* name, const char* signature,
                         std::array<const char*, 2> arguments) {
    return Member{Kind::Signal, interface, name, signature, arguments};
  };
  const char* root = kRootInterface;
  const char* player = kPlayerInterface;
  static const Member kMembers[] = {
      method(
          root, "Raise", "", {}, [](S& s, A) { s.Raise(); }, R::WhileBusy),
      method(
          root, "Quit", "", {}, [](S& s, A) { s.Quit(); }, R::WhileBusy),
      property(root, "Identity", "s",
               [](const S&, St) -> QVariant { return QStringLiteral("Brookwave"); }),
      property(root, "DesktopEntry", "s",
               [](const S& s, St) -> QVariant { return s.desktopEntry_; }),
      property(root, "CanQuit", "b", [](const S&, St) -> QVariant { return true; }),
      property(root, "CanRaise", "b", [](const S&, St) -> QVariant { return true; }),
      property(root, "HasTrackList", "b", [](const S&, St) -> QVariant { return false; }),
      property(root, "SupportedUriSchemes", "as",
               [](const S&, St) -> QVariant { return QStringList{QStringLiteral("file")}; }),
      property(root, "SupportedMimeTypes", "as",
               [](const S&, St) -> QVariant { return MimeTypes(); }),

      method(player, "Play", "", {}, [](S& s, A) { s.Play(); }),
      method(player, "Pause", "", {}, [](S& s, A) { s.Pause(); }),
      method(player, "PlayPause", "", {}, [](S& s, A) { s.PlayPause(); }),
      method(player, "Stop", "", {}, [](S& s, A) { s.Stop(); }),
      // There is one file at a time: nothing comes before or after it.
      method(player, "Next", "", {}, [](S&, A) {}),
      method(player, "Previous", "", {}, [](S&, A) {}),
      method(player, "Seek", "x", {"Offset"}, [](S& s, A a) { s.Seek(a[0].toLongLong()); }),
      method(player, "SetPosition", "ox", {"TrackId", "Position"},
             [](S& s, A a) {
               s.SetPosition(a[0].value<QDBusObjectPath>().path(), a[1].toLongLong());
             }),
      method(player, "OpenUri", "s", {"Uri"}, [](S& s, A a) { s.OpenUri(a[0].toString()); }),
      signal(player, "Seeked", "x", {"Position"}),
      property(player, "PlaybackStatus", "s",
               [](const S&, St state) -> QVariant { return state.Status(); }),
      property(player, "Metadata", "a{sv}",
               [](const S&, St state) -> QVariant { return state.Metadata(); }),
      property(
          player, "Position", "x",
          [](const S&, St state) -> QVariant {
            return QVariant::fromValue(qlonglong{TMediaPlayerState::Micro(state.positionMs)});
          },
          false),
      property(player, "CanPlay", "b",
               [](const S&, St state) -> QVariant { return state.HasFile(); }),
      property(player, "CanPause", "b",
               [](const S&, St state) -> QVariant { return state.HasFile(); }),
      property(player, "CanSeek", "b",
               [](const S&, St state) -> QVariant { return state.HasFile(); }),
      // The player always takes commands; what each can do now is said by the others.
      property(player, "CanControl", "b", [](const S&, St) -> QVariant { return true; }),
      property(player, "CanGoNext", "b", [](const S&, St) -> QVariant { return false; }),
      property(player, "CanGoPrevious", "b", [](const S&, St) -> QVariant { return false; }),
      // Read-only, as Volume: the player plays at one speed.
      property(player, "Rate", "d", [](const S&, St) -> QVariant { return 1.0; }),
      property(player, "MinimumRate", "d", [](const S&, St) -> QVariant { return 1.0; }),
      property(player, "MaximumRate", "d", [](const S&, St) -> QVariant { return 1.0; }),
      // The player has no volume of its own: the desktop's mixer sets it.
      property(player, "Volume", "d", [](const S&, St) -> QVariant { return 1.0; }),

      // Another start of the program hands over what it was given, and ends without waiting
      // for the file to open.
      method(
          nullptr, "Open", "s", {"Uri"}, [](S& s, A a) { s.Open(a[0].toString()); },
          R::AnsweredFirst),
  };
  return kMembers;
}

const TMediaPlayerService::Member* TMediaPlayerService::Find(Kind kind, const QString& interface,
                                                             const QString& name) {
  for (const Member& m : Members()) {
    if (m.kind == kind && (interface.isEmpty() || interface == m.Interface()) &&
        name == QLatin1String(m.name)) {
      return &m;
    }
  }
  return nullptr;
}

QString TMediaPlayerService::OwnInterface() {
  return QStringLiteral(BROOKWAVE_APP_ID);
}

QString TMediaPlayerService::SignatureOf(const QVariant& value) {
  const char* signature = QDBusMetaType::typeToSignature(value.metaType());
  if (signature == nullptr) return {};
  // What a variant holds, and each value of a map of variants, goes out as its own type.
  QVariantList inside;
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    inside << value.value<QDBusVariant>().variant();
  } else if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
    inside = value.toMap().values();
  } else if (value.metaType() == QMetaType::fromType<QVariantList>()) {
    inside = value.toList();
  }
  for (const QVariant& v : inside) {
    if (SignatureOf(v).isEmpty()) return {};
  }
  return QString::fromLatin1(signature);
}

TMediaPlayerService::TMediaPlayerService(QString desktopEntry)
    : desktopEntry_(std::move(desktopEntry)) {
  // A command that waited for an open to end runs once it has.
  if (Application != nullptr) {
    busyEndListener_ = Application->AddBusyEndListener([this] { PostRunWaiting(); });
  }
}

TMediaPlayerService::~TMediaPlayerService() {
  if (window_ != nullptr) window_->MediaPlayer1->RemoveListener(listener_);
  if (Application != nullptr && busyEndListener_ != 0) {
    Application->RemoveBusyEndListener(busyEndListener_);
  }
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
  sent_ = PropertiesOf(QLatin1String(kPlayerInterface), State(), true);
  PostRunWaiting();
}

std::vector<TMediaPlayerService::PropertyValue> TMediaPlayerService::PropertyValues() const {
  const TMediaPlayerState state = State();
  std::vector<PropertyValue> values;
  for (const Member& m : Members()) {
    if (m.kind != Kind::Property) continue;
    values.push_back(
        {m.Interface(), QLatin1String(m.name), QLatin1String(m.signature), m.get(*this, state)});
  }
  return values;
}

TMediaPlayerState TMediaPlayerService::State() const {
  if (window_ == nullptr) return {};
  return TMediaPlayerState::Of(*window_->MediaPlayer1, track_);
}

std::optional<QVariant> TMediaPlayerService::Value(const Member& property,
                                                   const TMediaPlayerState& state) const {
  QVariant value = property.get(*this, state);
  // A value of another type than the table says would reach clients as something the
  // interface does not promise, or not at all: a fault of the getter, which the test of
  // every property's value catches. Without assertions the property is left out instead.
  if (SignatureOf(value) != QLatin1String(property.signature)) {
    Q_ASSERT_X(false, "TMediaPlayerService", property.name);
    return std::nullopt;
  }
  return value;
}

QVariantMap TMediaPlayerService::PropertiesOf(const QString& interface,
                                              const TMediaPlayerState& state, bool toldOnly) const {
  QVariantMap properties;
  for (const Member& m : Members()) {
    if (m.kind != Kind::Property || m.Interface() != interface) continue;
    if (toldOnly && !m.toldWhenChanged) continue;
    if (std::optional<QVariant> value = Value(m, state)) {
      properties.insert(QLatin1String(m.name), *value);
    }
  }
  return properties;
}

bool TMediaPlayerService::Ready() const {
  return window_ != nullptr && !(Application != nullptr && Application->Busy());
}

void TMediaPlayerService::PostRunWaiting() {
  if (waiting_.empty() || std::exchange(runPosted_, true)) return;
  QTimer::singleShot(0, this, [this] {
    runPosted_ = false;
    RunWaiting();
  });
}

void TMediaPlayerService::RunWaiting() {
  // A command may wait for a file to open in a loop of its own: each is taken off first.
  // What is left waits for the window (Serve) or for the open to end (the busy end).
  while (!waiting_.empty() && Ready()) {
    auto next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
  }
}

std::optional<QDBusMessage> TMediaPlayerService::Answer(const QDBusMessage& call) {
  if (call.interface() == kPropertiesInterface) return Properties(call);
  const Member* method = Find(Kind::Method, call.interface(), call.member());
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
  if (method->runs == Member::Runs::AnsweredFirst) {
    waiting_.push_back(
        [this, method, arguments = call.arguments()] { method->run(*this, arguments); });
    PostRunWaiting();
    return call.createReply();
  }
  const bool ready = method->runs == Member::Runs::WhileBusy ? window_ != nullptr : Ready();
  if (!ready || !waiting_.empty()) {
    waiting_.push_back([this, call, method] {
      const QDBusMessage reply = Call(*method, call);
      if (call.isReplyRequired()) Send(reply);
    });
    if (Ready()) PostRunWaiting();
    return std::nullopt;
  }
  return Call(*method, call);
}

QDBusMessage TMediaPlayerService::Call(const Member& method, const QDBusMessage& call) {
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
  if (interface != QLatin1String(kRootInterface) && interface != QLatin1String(kPlayerInterface) &&
      interface != OwnInterface()) {
    return call.createErrorReply(QDBusError::UnknownInterface,
                                 QStringLiteral("No interface %1").arg(interface));
  }
  const TMediaPlayerState state = State();
  if (member == QLatin1String("GetAll")) return call.createReply(PropertiesOf(interface, state));
  const QString name = args.at(1).toString();
  const Member* property = Find(Kind::Property, interface, name);
  if (property == nullptr) {
    return call.createErrorReply(QDBusError::UnknownProperty,
                                 QStringLiteral("No property %1.%2").arg(interface, name));
  }
  if (member == QLatin1String("Set")) {
    // Every property so far: Rate and Volume included.
    if (property->set == nullptr) {
      return call.createErrorReply(QDBusError::PropertyReadOnly,
                                   QStringLiteral("%1 is read-only").arg(name));
    }
    const QVariant value = args.at(2).value<QDBusVariant>().variant();
    if (SignatureOf(value) != QLatin1String(property->signature)) {
      return call.createErrorReply(
          QDBusError::InvalidArgs,
          QStringLiteral("%1 is of type %2").arg(name, QLatin1String(property->signature)));
    }
    property->set(*this, value);
    Flush();
    return call.createReply();
  }
  const std::optional<QVariant> value = Value(*property, state);
  if (!value) {
    return call.createErrorReply(QDBusError::Failed,
                                 QStringLiteral("%1 has no value of its type").arg(name));
  }
  return call.createReply(QVariant::fromValue(QDBusVariant(*value)));
}

void TMediaPlayerService::Flush() {
  flushPosted_ = false;
  if (window_ == nullptr) return;
  const TMediaPlayerState state = State();
  const QVariantMap now = PropertiesOf(QLatin1String(kPlayerInterface), state, true);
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
    Emit(kPlayerInterface, "Seeked", {qlonglong{TMediaPlayerState::Micro(state.positionMs)}});
  }
}

void TMediaPlayerService::Emit(const char* interface, const char* name,
                               const QVariantList& arguments) {
  [[maybe_unused]] const Member* signal =
      Find(Kind::Signal, QLatin1String(interface), QLatin1String(name));
  Q_ASSERT(signal != nullptr && Matches(arguments, signal->signature));
  QDBusMessage message = QDBusMessage::createSignal(QLatin1String(kObjectPath),
                                                    QLatin1String(interface), QLatin1String(name));
  message.setArguments(arguments);
  Send(message);
}

void TMediaPlayerService::Send(const QDBusMessage& message) {
  if (send_) send_(message);
}

QString TMediaPlayerService::introspect(const QString&) const {
  // The arguments of a method or a signal, each of one single-letter type.
  const auto arguments = [](const Member& m) {
    QString xml;
    for (std::size_t i = 0; i < std::strlen(m.signature); ++i) {
      xml += QStringLiteral("<arg name=\"%1\" type=\"%2\"%3/>")
                 .arg(QLatin1String(m.argumentNames.at(i)), QChar::fromLatin1(m.signature[i]),
                      m.kind == Kind::Method ? QStringLiteral(" direction=\"in\"") : QString());
    }
    return xml;
  };
  QString xml;
  for (const QString& interface : {QString::fromLatin1(kRootInterface),
                                   QString::fromLatin1(kPlayerInterface), OwnInterface()}) {
    xml += QStringLiteral("  <interface name=\"%1\">\n").arg(interface);
    for (const Member& m : Members()) {
      if (m.Interface() != interface) continue;
      const QString name = QLatin1String(m.name);
      switch (m.kind) {
        case Kind::Method:
          xml += QStringLiteral("    <method name=\"%1\">%2</method>\n").arg(name, arguments(m));
          break;
        case Kind::Signal:
          xml += QStringLiteral("    <signal name=\"%1\">%2</signal>\n").arg(name, arguments(m));
          break;
        case Kind::Property:
          xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                     .arg(name, QLatin1String(m.signature),
                          m.set != nullptr ? QStringLiteral("readwrite") : QStringLiteral("read"));
          break;
      }
    }
    xml += QStringLiteral("  </interface>\n");
  }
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

void TMediaPlayerService::Open(const QString& uri) {
  // As the user's own choice: the window comes to the front and a failure shows in its box.
  window_->BringToFront();
  if (!uri.isEmpty()) OpenHandedFile(TFileArgument(uri.toStdString(), {}));
}
