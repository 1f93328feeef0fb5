#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>
#include <QUrl>
#include <cstdint>
#include <limits>

#include "AppFixture.h"
#include "TApplication.h"
#include "TMediaPlayerService.h"

// The desktop's media interface on the real window, its calls answered as the bus would hand
// them in, and what it sends caught instead of going out on a bus.
class MediaInterface : public MainWindow {
 public:
  void SetUp() override {
    MainWindow::SetUp();
    service = std::make_unique<TMediaPlayerService>(QStringLiteral("org.example.Brookwave"));
    service->SetSender([this](const QDBusMessage& m) { sent.push_back(m); });
    service->Serve(*Form1);
  }
  void TearDown() override {
    service.reset();
    MainWindow::TearDown();
  }

  std::optional<QDBusMessage> Ask(const QString& interface, const char* member,
                                  const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(TMediaPlayerService::kServiceName,
                                                       TMediaPlayerService::kObjectPath, interface,
                                                       QLatin1String(member));
    call.setArguments(arguments);
    return service->Answer(call);
  }
  QDBusMessage Command(const char* member, const QVariantList& arguments = {}) {
    auto reply = Ask(TMediaPlayerService::kPlayerInterface, member, arguments);
    EXPECT_TRUE(reply.has_value()) << member << " got no answer";
    return reply.value_or(QDBusMessage());
  }
  QVariantMap Properties() {
    const auto reply = Ask(QStringLiteral("org.freedesktop.DBus.Properties"), "GetAll",
                           {QString::fromLatin1(TMediaPlayerService::kPlayerInterface)});
    return reply ? reply->arguments().value(0).toMap() : QVariantMap();
  }
  QVariantMap Metadata() { return Properties().value(QStringLiteral("Metadata")).toMap(); }
  qlonglong PositionUs() { return Properties().value(QStringLiteral("Position")).toLongLong(); }
  QString Status() { return Properties().value(QStringLiteral("PlaybackStatus")).toString(); }
  QDBusObjectPath Track() {
    return Metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
  }
  // The signals sent since the last look, as "Seeked 2000000" or "PropertiesChanged" with
  // the names of the properties that changed.
  std::vector<std::string> TakeSignals() {
    std::vector<std::string> names;
    for (const QDBusMessage& m : sent) {
      if (m.type() != QDBusMessage::SignalMessage) continue;
      std::string text = m.member().toStdString();
      if (m.member() == QLatin1String("Seeked")) {
        text += " " + std::to_string(m.arguments().value(0).toLongLong());
      } else {
        EXPECT_EQ(m.arguments().value(0).toString(),
                  QLatin1String(TMediaPlayerService::kPlayerInterface));
        const QVariantMap changed = m.arguments().value(1).toMap();
        for (auto it = changed.begin(); it != changed.end(); ++it) {
          text += " " + it.key().toStdString();
        }
      }
      names.push_back(text);
    }
    sent.clear();
    return names;
  }

  std::unique_ptr<TMediaPlayerService> service;
  std::vector<QDBusMessage> sent;
};

namespace {

bool IsError(const QDBusMessage& reply, const char* name) {
  return reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == QLatin1String(name);
}

// An MP3 behind an ID3v2.4 tag whose one frame is a UTF-8 title, in place of the tag the
// encoder wrote (two tags in a row make the file hard to recognise).
std::string Mp3WithTitle(const std::string& dir, const std::string& name,
                         const std::string& title) {
  std::string sound = fixtures::ReadBytes(
      fixtures::WriteSound(dir, "untagged-" + name, {fixtures::Kind::Mp3Cbr, 44100, 2, 44100}));
  if (sound.compare(0, 3, "ID3") == 0) {
    std::size_t size = 10;
    for (std::size_t i = 6; i < 10; ++i) size += std::size_t(sound[i] & 0x7F) << (7 * (9 - i));
    sound.erase(0, size);
  }
  const auto synchsafe = [](std::size_t n) {
    return std::string{char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F),
                       char(n & 0x7F)};
  };
  const std::string text = std::string(1, '\x03') + title;  // 3: UTF-8
  const std::string frame = "TIT2" + synchsafe(text.size()) + std::string(2, '\0') + text;
  const std::string tag = std::string("ID3\x04\x00\x00", 6) + synchsafe(frame.size()) + frame;
  return fixtures::WriteBytes(dir, name, tag + sound);
}

}  // namespace

// The player's properties in each state a file can be in, in the interface's units.
TEST_F(MediaInterface, PropertiesFollowEachState) {
  const std::string path = Wav("a tune.wav", 3000);
  const struct {
    const char* state;
    std::function<void(MediaInterface&)> reach;
    const char* status;
    bool canPlay;
    qlonglong positionUs;
  } states[] = {
      {"no file", [](MediaInterface&) {}, "Stopped", false, 0},
      {"opened", [&](MediaInterface& t) { t.OpenThroughButton(path); }, "Stopped", true, 0},
      {"playing", [](MediaInterface& t) { Form1->PlayButtonClick(nullptr), t.Ms(1000); }, "Playing",
       true, 1000000},
      {"paused", [](MediaInterface&) { Form1->PauseButtonClick(nullptr); }, "Paused", true,
       1000000},
      {"stopped", [](MediaInterface&) { Form1->StopButtonClick(nullptr); }, "Stopped", true,
       1000000},
      {"at the end", [](MediaInterface& t) { Form1->PlayButtonClick(nullptr), t.Ms(2500); },
       "Stopped", true, 3000000},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.state);
    s.reach(*this);
    QTest::qWait(30);  // the end of the sound is heard of through the event loop
    const QVariantMap p = Properties();
    EXPECT_EQ(p.value(QStringLiteral("PlaybackStatus")).toString(), QLatin1String(s.status));
    for (const char* can : {"CanPlay", "CanPause", "CanSeek"}) {
      EXPECT_EQ(p.value(QLatin1String(can)).toBool(), s.canPlay) << can;
    }
    EXPECT_EQ(p.value(QStringLiteral("Position")).toLongLong(), s.positionUs);
    EXPECT_TRUE(p.value(QStringLiteral("CanControl")).toBool());
    const QVariantMap m = p.value(QStringLiteral("Metadata")).toMap();
    if (!s.canPlay) {
      EXPECT_TRUE(m.isEmpty());
      continue;
    }
    EXPECT_EQ(m.value(QStringLiteral("mpris:length")).toLongLong(), 3000000);
    EXPECT_EQ(m.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("a tune.wav"));
    EXPECT_EQ(m.value(QStringLiteral("xesam:url")).toString().toStdString(),
              "file://" + QUrl::toPercentEncoding(QString::fromStdString(path), "/").toStdString());
    EXPECT_TRUE(
        m.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path().startsWith('/'));
  }
}

// The title is the tags' when the file has one, else the file's name.
TEST_F(MediaInterface, TitleFromTagsElseName) {
  const std::string tagged = Mp3WithTitle(dir, "tagged.mp3", "Morning \xC3\xA9t\xC3\xA9");
  const QDBusMessage opened = Command("OpenUri", {QString::fromStdString(tagged)});
  ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
  EXPECT_EQ(Metadata().value(QStringLiteral("xesam:title")).toString(),
            QStringLiteral("Morning \u00E9t\u00E9"));
  const std::string plain = fixtures::WriteSound(dir, "plain.mp3", {fixtures::Kind::Mp3Cbr});
  ASSERT_EQ(Command("OpenUri", {QString::fromStdString(plain)}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Metadata().value(QStringLiteral("xesam:title")).toString(),
            QStringLiteral("plain.mp3"));
}

// Each command does what its button does, and tells what changed before it answers.
TEST_F(MediaInterface, CommandsAndTheirSignals) {
  const std::string path = Wav("tune.wav", 3000);
  // No file: the buttons cannot be pressed, and the commands do nothing.
  for (const char* member : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"}) {
    EXPECT_EQ(Command(member).type(), QDBusMessage::ReplyMessage) << member;
  }
  EXPECT_EQ(Command("Seek", {qlonglong{1000}}).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(TakeSignals().empty());

  Command("OpenUri", {QString::fromStdString("file://" + path)});
  EXPECT_EQ(TakeSignals(),
            (std::vector<std::string>{"PropertiesChanged CanPause CanPlay CanSeek Metadata"}));
  const QDBusObjectPath track = Track();
  Command("Play");
  EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"PropertiesChanged PlaybackStatus"}));
  Ms(500);
  Command("Pause");
  EXPECT_EQ(Status(), QStringLiteral("Paused"));
  Command("Pause");  // paused already: it stays paused, where the button would play on
  EXPECT_EQ(Status(), QStringLiteral("Paused"));
  Command("PlayPause");
  EXPECT_EQ(Status(), QStringLiteral("Playing"));
  Command("PlayPause");
  EXPECT_EQ(Status(), QStringLiteral("Paused"));
  Command("Stop");
  EXPECT_EQ(Status(), QStringLiteral("Stopped"));
  EXPECT_EQ(PositionUs(), 500000);  // the stop button keeps the position
  EXPECT_EQ(TakeSignals(),
            (std::vector<std::string>{
                "PropertiesChanged PlaybackStatus", "PropertiesChanged PlaybackStatus",
                "PropertiesChanged PlaybackStatus", "PropertiesChanged PlaybackStatus"}));

  Command("SetPosition", {QVariant::fromValue(track), qlonglong{2000000}});
  EXPECT_EQ(PositionUs(), 2000000);
  Command("Play");
  Command("Seek", {qlonglong{-1500000}});
  EXPECT_EQ(PositionUs(), 500000);
  EXPECT_EQ(Status(), QStringLiteral("Playing"));  // a jump while playing plays on
  EXPECT_EQ(TakeSignals(),
            (std::vector<std::string>{"Seeked 2000000", "PropertiesChanged PlaybackStatus",
                                      "Seeked 500000"}));
  // What lands nowhere does nothing: past the end, another track, outside the file.
  Command("Seek", {qlonglong{2600000}});
  Command("SetPosition", {QVariant::fromValue(QDBusObjectPath("/other")), qlonglong{1000}});
  Command("SetPosition", {QVariant::fromValue(track), qlonglong{3000001}});
  Command("SetPosition", {QVariant::fromValue(track), qlonglong{-1}});
  EXPECT_EQ(PositionUs(), 500000);
  EXPECT_TRUE(TakeSignals().empty());
  // Before the start is the start.
  Command("Seek", {std::numeric_limits<qlonglong>::min()});
  EXPECT_EQ(PositionUs(), 0);
  Command("Seek", {std::numeric_limits<qlonglong>::max()});
  EXPECT_EQ(PositionUs(), 0);
  EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"Seeked 0"}));
  EXPECT_TRUE(boxes.empty());
}

// A failure the window would show in its box goes back to the caller with the box's text,
// and no box comes up.
TEST_F(MediaInterface, FailuresComeBackAsErrors) {
  const std::string noise = fixtures::WriteRandomBytes(dir, "noise.mp3", 5000);
  Click([&] { OpenThroughButton(noise); });
  ASSERT_EQ(boxes.size(), 1u);
  const std::string shown = boxes[0].text;
  boxes.clear();

  const QDBusMessage bad = Command("OpenUri", {QString::fromStdString(noise)});
  EXPECT_TRUE(IsError(bad, "org.freedesktop.DBus.Error.Failed"));
  EXPECT_EQ(bad.errorMessage().toStdString(), shown);
  // The buttons were enabled by the open; the device has no file: the box's text again.
  const QDBusMessage play = Command("Play");
  EXPECT_TRUE(IsError(play, "org.freedesktop.DBus.Error.Failed"));
  EXPECT_EQ(play.errorMessage(), QStringLiteral("No MCI device open."));
  for (const char* uri : {"http://127.0.0.1/a.mp3", "relative.mp3", "file://host/a.mp3"}) {
    EXPECT_TRUE(
        IsError(Command("OpenUri", {QLatin1String(uri)}), "org.freedesktop.DBus.Error.InvalidArgs"))
        << uri;
  }
  EXPECT_TRUE(
      IsError(Command("Seek", {QStringLiteral("far")}), "org.freedesktop.DBus.Error.InvalidArgs"));
  const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
  const QString player = QLatin1String(TMediaPlayerService::kPlayerInterface);
  EXPECT_TRUE(
      IsError(*Ask(properties, "Set",
                   {player, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.5))}),
              "org.freedesktop.DBus.Error.PropertyReadOnly"));
  EXPECT_TRUE(IsError(*Ask(properties, "Get", {player, QStringLiteral("Loudness")}),
                      "org.freedesktop.DBus.Error.UnknownProperty"));
  EXPECT_TRUE(IsError(*Ask(properties, "GetAll", {QStringLiteral("org.example.None")}),
                      "org.freedesktop.DBus.Error.UnknownInterface"));
  EXPECT_TRUE(IsError(*Ask(player, "Rewind"), "org.freedesktop.DBus.Error.UnknownMethod"));
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
}

// Commands that come before the window is there wait for it, and then run in order.
TEST_F(MediaInterface, CommandsWaitForTheWindow) {
  const std::string path = Wav("tune.wav", 3000);
  service = std::make_unique<TMediaPlayerService>(QStringLiteral("org.example.Brookwave"));
  EXPECT_FALSE(
      Ask(TMediaPlayerService::kPlayerInterface, "OpenUri", {QString::fromStdString(path)}));
  EXPECT_FALSE(Ask(TMediaPlayerService::kPlayerInterface, "Play"));
  QTest::qWait(50);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpNotReady);
  service->Serve(*Form1);
  QTest::qWait(100);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
}

// A command that comes while a file opens (the window busy, in a loop of its own) waits for
// the open to end, and then runs.
TEST_F(MediaInterface, CommandsWaitWhileAFileOpens) {
  const std::string path = Wav("tune.wav", 3000);
  std::optional<std::optional<QDBusMessage>> duringOpen;
  // The open lasts until the command has come, however fast the file reads.
  Form1->MediaPlayer1->SetWaiter(
      [&](const std::function<bool()>& done, const std::function<std::uint64_t()>& progress) {
        QTimer::singleShot(
            10, [&] { duringOpen = Ask(TMediaPlayerService::kPlayerInterface, "Play"); });
        return Application->WaitWhileBusy([&] { return done() && duringOpen.has_value(); },
                                          progress, std::chrono::seconds(5));
      });
  EXPECT_EQ(Command("OpenUri", {QString::fromStdString(path)}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(duringOpen.has_value());
  EXPECT_FALSE(duringOpen->has_value());
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpStopped);
  QTest::qWait(100);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  EXPECT_TRUE(boxes.empty());
}
