#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "AppFixture.h"
#include "DragFromOutside.h"
#include "Program.h"
#include "TApplication.h"
#include "TFileArgument.h"
#include "TMediaError.h"
#include "TMediaPlayerService.h"
#include "TSoundFormats.h"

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

  // The signals, once what the window did has been told (queued until its handler returns).
  std::vector<std::string> SignalsNow() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return TakeSignals();
  }

  std::unique_ptr<TMediaPlayerService> service;
  std::vector<QDBusMessage> sent;
  QDBusMessage handOverReply;  // the last answer a hand-over got
};

namespace {

bool IsError(const QDBusMessage& reply, const char* name) {
  return reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == QLatin1String(name);
}

std::string FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded().toStdString();
}

// How a file is handed over from outside, each as the desktop does it.
struct HandOverWay {
  const char* name;
  void (*handOver)(MediaInterface& t, const std::string& path);
  bool answers;  // the caller gets the failure back, and no box comes up
};

const HandOverWay kHandOverWays[] = {
    {"OpenUri",
     [](MediaInterface& t, const std::string& path) {
       t.handOverReply = t.Command("OpenUri", {QString::fromStdString(path)});
     },
     true},
    {"a drop",
     [](MediaInterface&, const std::string& path) {
       DragOnto(Form1->Widget(), *UrlDrag({FileUrl(path)}), QPoint(100, 40));
     },
     false},
    // A file manager's "Open with" while the window runs: another start hands its file over.
    {"a second start",
     [](MediaInterface& t, const std::string& path) {
       t.Ask(TMediaPlayerService::OwnInterface(), "Open", {QString::fromStdString(FileUrl(path))});
       // It answers at once and opens afterwards: done when the file shows, or its failure.
       QTRY_VERIFY_WITH_TIMEOUT(!t.boxes.empty() || Form1->FileText->Caption() == path, 20000);
     },
     false},
};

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
    // The end of the sound is heard of through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == QLatin1String(s.status); }, 10000))
        << Status().toStdString();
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

// Title, artists and album come from the file's tags, in each kind of tag the player reads;
// the file's name stands in for a missing title, and what the tags do not say is left out.
TEST_F(MediaInterface, MetadataFromTheTags) {
  using fixtures::Kind;
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"title", "Morning \xC3\xA9t\xC3\xA9"}, {"artist", "The Brook"}, {"album", "Waves"}};
  const QString title = QStringLiteral("Morning \u00E9t\u00E9");
  const struct {
    const char* name;
    fixtures::Sound sound;
    QString title;
    QStringList artists;  // empty: no xesam:artist
    QString album;        // empty: no xesam:album
  } files[] = {
      {"id3v2.mp3", {Kind::Mp3Cbr, 44100, 2, 44100, 0, tags}, title, {"The Brook"}, "Waves"},
      // ID3v1 holds Latin-1 only.
      {"id3v1.mp3",
       {Kind::Mp3Cbr,
        44100,
        2,
        44100,
        0,
        {{"title", "Dawn"}, {"artist", "Ann"}, {"album", "B"}},
        true},
       "Dawn",
       {"Ann"},
       "B"},
      {"tagged.wma", {Kind::Wma, 44100, 2, 44100, 0, tags}, title, {"The Brook"}, "Waves"},
      {"info.wav", {Kind::Wav, 8000, 1, 8000, 0, tags}, title, {"The Brook"}, "Waves"},
      {"artist only.wav",
       {Kind::Wav, 8000, 1, 8000, 0, {{"artist", "Ann"}}},
       "artist only.wav",
       {"Ann"},
       ""},
      {"plain.mp3", {Kind::Mp3Cbr, 44100, 2, 44100}, "plain.mp3", {}, ""},
      {"plain.wma", {Kind::Wma, 44100, 2, 44100}, "plain.wma", {}, ""},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = fixtures::WriteSound(dir, f.name, f.sound);
    const QDBusMessage opened = Command("OpenUri", {QString::fromStdString(path)});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
    const QVariantMap m = Metadata();
    EXPECT_EQ(m.value(QStringLiteral("xesam:title")).toString(), f.title);
    EXPECT_EQ(m.contains(QStringLiteral("xesam:artist")), !f.artists.isEmpty());
    EXPECT_EQ(m.value(QStringLiteral("xesam:artist")).toStringList(), f.artists);
    EXPECT_EQ(m.value(QStringLiteral("xesam:artist")).metaType(),
              f.artists.isEmpty() ? QMetaType() : QMetaType::fromType<QStringList>());
    EXPECT_EQ(m.contains(QStringLiteral("xesam:album")), !f.album.isEmpty());
    EXPECT_EQ(m.value(QStringLiteral("xesam:album")).toString(), f.album);
  }
}

// The formats table is the one list of what the player plays: the desktop entry offers the
// player for its types, the media interface tells the same ones, the open dialog offers its
// offered extensions, and the failure for a file of another type names them.
TEST_F(MediaInterface, EveryListOfFormatsIsTheTables) {
  QStringList table;
  for (const std::string& t : TSoundFormats::MimeTypes()) table << QString::fromStdString(t);
  ASSERT_FALSE(table.isEmpty());

  QFile entry(QStringLiteral(BROOKWAVE_TEST_DESKTOP_ENTRY));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << BROOKWAVE_TEST_DESKTOP_ENTRY;
  QStringList offered;
  for (const QByteArray& line : entry.readAll().split('\n')) {
    if (line.startsWith("MimeType=")) {
      offered = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    }
  }
  EXPECT_EQ(offered, table);

  const auto told = Ask(QStringLiteral("org.freedesktop.DBus.Properties"), "Get",
                        {QString::fromLatin1(TMediaPlayerService::kRootInterface),
                         QStringLiteral("SupportedMimeTypes")});
  ASSERT_TRUE(told.has_value());
  EXPECT_EQ(told->arguments().value(0).value<QDBusVariant>().variant().toStringList(), table);

  std::vector<std::string> patterns;
  for (const auto& [name, pattern] : Form1->OpenDialog1->FilterEntries())
    patterns.push_back(pattern);
  std::vector<std::string> extensions;
  for (const std::string& e : TSoundFormats::OfferedExtensions()) extensions.push_back("*." + e);
  EXPECT_EQ(patterns, extensions);
  EXPECT_EQ(TMediaError::Text(TMediaError::kNoDeviceForType),
            "No media device plays this type of file (it plays .mp3, .wma and .wav files)");
}

// Every property goes out as the D-Bus type the table declares for it, in each state its
// value can take: a value of a type the table does not know would reach clients as something
// else, or not at all.
TEST_F(MediaInterface, EveryPropertyIsOfItsDeclaredType) {
  // First the check itself, on values inside variants too.
  const struct {
    const char* what;
    QVariant value;
    const char* type;  // empty: cannot go onto the bus
  } values[] = {
      {"a string", QStringLiteral("a"), "s"},
      {"an int64", QVariant::fromValue(qlonglong{1}), "x"},
      {"a path", QVariant::fromValue(QDBusObjectPath("/a")), "o"},
      {"a map of variants", QVariantMap{{"k", QStringList{"a"}}}, "a{sv}"},
      {"a URL", QUrl("file:///a"), ""},
      {"a URL in a map", QVariantMap{{"k", QUrl("file:///a")}}, ""},
      {"a URL in a variant", QVariant::fromValue(QDBusVariant(QUrl("file:///a"))), ""},
      {"nothing", QVariant(), ""},
  };
  for (const auto& v : values) {
    EXPECT_EQ(TMediaPlayerService::SignatureOf(v.value).toStdString(), v.type) << v.what;
  }

  using fixtures::Kind;
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"title", "T"}, {"artist", "A"}, {"album", "B"}};
  const struct {
    const char* state;
    std::function<void(MediaInterface&)> reach;
  } states[] = {
      {"no file", [](MediaInterface&) {}},
      {"a file with every tag",
       [&](MediaInterface& t) {
         t.Command("OpenUri", {QString::fromStdString(fixtures::WriteSound(
                                  t.dir, "tagged.mp3", {Kind::Mp3Cbr, 44100, 2, 44100, 0, tags}))});
       }},
      {"a file without tags",
       [](MediaInterface& t) { t.OpenThroughButton(t.Wav("plain.wav", 1000)); }},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.state);
    s.reach(*this);
    const std::vector<TMediaPlayerService::PropertyValue> properties = service->PropertyValues();
    ASSERT_FALSE(properties.empty());
    for (const auto& p : properties) {
      const std::string name = (p.interface + '.' + p.name).toStdString();
      EXPECT_EQ(TMediaPlayerService::SignatureOf(p.value).toStdString(), p.type.toStdString())
          << name;
      // And it goes out.
      const auto all =
          Ask(QStringLiteral("org.freedesktop.DBus.Properties"), "GetAll", {p.interface});
      ASSERT_TRUE(all.has_value());
      EXPECT_EQ(all->arguments().value(0).toMap().value(p.name), p.value) << name;
    }
  }
  EXPECT_TRUE(boxes.empty());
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
            (std::vector<std::string>{
                "PropertiesChanged CanPause CanPlay CanSeek Metadata PlaybackStatus"}));
  EXPECT_EQ(Status(), QStringLiteral("Playing"));  // a file handed over plays
  const QDBusObjectPath track = Track();
  Command("Play");  // playing already: nothing changes
  EXPECT_TRUE(TakeSignals().empty());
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
            (std::vector<std::string>{"PropertiesChanged PlaybackStatus",
                                      "PropertiesChanged PlaybackStatus",
                                      "PropertiesChanged PlaybackStatus",
                                      "PropertiesChanged PlaybackStatus", "Seeked 500000"}));

  Command("SetPosition", {QVariant::fromValue(track), qlonglong{2000000}});
  EXPECT_EQ(PositionUs(), 2000000);
  Command("Play");
  Command("Seek", {qlonglong{-1500000}});
  EXPECT_EQ(PositionUs(), 500000);
  EXPECT_EQ(Status(), QStringLiteral("Playing"));  // a jump while playing plays on
  EXPECT_EQ(TakeSignals(),
            (std::vector<std::string>{"Seeked 2000000", "PropertiesChanged PlaybackStatus",
                                      "Seeked 2000000", "Seeked 500000"}));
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
  QTest::qWait(50);  // nothing runs before the window is there, however long it takes
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpNotReady);
  service->Serve(*Form1);
  EXPECT_TRUE(
      QTest::qWaitFor([] { return Form1->MediaPlayer1->Mode() == TMPModes::mpPlaying; }, 10000))
      << "the waiting OpenUri and Play did not run once the window was there";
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
            10, [&] { duringOpen = Ask(TMediaPlayerService::kPlayerInterface, "Stop"); });
        return Application->WaitWhileBusy([&] { return done() && duringOpen.has_value(); },
                                          progress, std::chrono::seconds(5));
      });
  EXPECT_EQ(Command("OpenUri", {QString::fromStdString(path)}).type(), QDBusMessage::ReplyMessage);
  ASSERT_TRUE(duringOpen.has_value());
  EXPECT_FALSE(duringOpen->has_value());
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  QTRY_COMPARE_WITH_TIMEOUT(Form1->MediaPlayer1->Mode(), TMPModes::mpStopped, 20000);
  EXPECT_TRUE(boxes.empty());
}

// Clients take a stopped player to stand at the start, and one that plays after a stop to
// play from there (playerctl does). Wherever the window's own buttons leave the position
// elsewhere, a Seeked says where it is.
TEST_F(MediaInterface, SeekedWheneverThePositionIsNotWhereClientsCount) {
  OpenThroughButton(Wav("tune.wav", 3000));
  SignalsNow();
  using V = std::vector<std::string>;
  const struct {
    const char* step;
    void (*act)(MediaInterface& t);
    V told;
  } steps[] = {
      {"stop at the start", [](MediaInterface&) { Form1->StopButtonClick(nullptr); }, {}},
      {"play from the start",
       [](MediaInterface&) { Form1->PlayButtonClick(nullptr); },
       {"PropertiesChanged PlaybackStatus"}},
      {"stop at 1 s",
       [](MediaInterface& t) {
         t.Ms(1000);
         Form1->StopButtonClick(nullptr);
       },
       {"PropertiesChanged PlaybackStatus", "Seeked 1000000"}},
      {"play on from there",
       [](MediaInterface&) { Form1->PlayButtonClick(nullptr); },
       {"PropertiesChanged PlaybackStatus", "Seeked 1000000"}},
      {"pause at 1.5 s",
       [](MediaInterface& t) {
         t.Ms(500);
         Form1->PauseButtonClick(nullptr);
       },
       {"PropertiesChanged PlaybackStatus"}},
      {"play on after the pause",
       [](MediaInterface&) { Form1->PauseButtonClick(nullptr); },
       {"PropertiesChanged PlaybackStatus"}},
      {"play to the end",
       [](MediaInterface& t) {
         t.Ms(2000);
         QTRY_COMPARE_WITH_TIMEOUT(t.Status(), QStringLiteral("Stopped"), 20000);
       },
       {"PropertiesChanged PlaybackStatus", "Seeked 3000000"}},
      {"play again, from the start",
       [](MediaInterface&) { Form1->PlayButtonClick(nullptr); },
       {"PropertiesChanged PlaybackStatus", "Seeked 0"}},
      {"rewind while playing",
       [](MediaInterface& t) {
         t.Ms(500);
         Form1->RewButtonClick(nullptr);
       },
       {"PropertiesChanged PlaybackStatus", "Seeked 0"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act(*this);
    EXPECT_EQ(SignalsNow(), s.told);
  }
}

// A jump to the very end while playing ends the file there, stopped, as from paused: it
// does not start it again.
TEST_F(MediaInterface, AJumpToTheEndEndsThere) {
  const struct {
    const char* state;
    bool pause;
    const char* command;
  } cases[] = {
      {"playing", false, "SetPosition"},
      {"paused", true, "SetPosition"},
      {"playing", false, "Seek"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " while " + c.state);
    OpenThroughButton(Wav("tune.wav", 3000));
    Form1->PlayButtonClick(nullptr);
    Ms(1000);
    if (c.pause) Form1->PauseButtonClick(nullptr);
    SignalsNow();
    const QVariantList arguments =
        c.command == std::string("Seek")
            ? QVariantList{qlonglong{2000000}}
            : QVariantList{QVariant::fromValue(Track()), qlonglong{3000000}};
    EXPECT_EQ(Command(c.command, arguments).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
    EXPECT_EQ(PositionUs(), 3000000);
    Ms(500);
    EXPECT_EQ(PositionUs(), 3000000);
    EXPECT_EQ(SignalsNow(),
              (std::vector<std::string>{"PropertiesChanged PlaybackStatus", "Seeked 3000000"}));
  }
}

// A file handed over from outside plays from its start, whatever the window was doing, and
// shows as one chosen in the open dialog; the open dialog's own file stands stopped.
TEST_F(MediaInterface, AHandedOverFilePlays) {
  const std::string before = Wav("before.wav", 3000);
  const struct {
    const char* state;
    void (*reach)(MediaInterface& t, const std::string& path);
  } states[] = {
      {"nothing open", [](MediaInterface&, const std::string&) {}},
      {"another file playing",
       [](MediaInterface& t, const std::string& path) {
         t.OpenThroughButton(path);
         Form1->PlayButtonClick(nullptr);
         t.Ms(1000);
       }},
      {"another file paused",
       [](MediaInterface& t, const std::string& path) {
         t.OpenThroughButton(path);
         Form1->PlayButtonClick(nullptr);
         t.Ms(1000);
         Form1->PauseButtonClick(nullptr);
       }},
  };
  int n = 0;
  for (const HandOverWay& way : kHandOverWays) {
    for (const auto& s : states) {
      SCOPED_TRACE(std::string(way.name) + ", " + s.state);
      const std::string path = Wav("handed " + std::to_string(++n) + ".wav", 4200);
      s.reach(*this, before);
      way.handOver(*this, path);
      if (way.answers) {
        EXPECT_EQ(handOverReply.type(), QDBusMessage::ReplyMessage);
      }
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(Form1->FileText->Caption(), path);
      EXPECT_EQ(Form1->LengthText->Caption(), "4");
      EXPECT_TRUE(Form1->PlayButton->Enabled());
      EXPECT_EQ(Status(), QStringLiteral("Playing"));
      EXPECT_EQ(PositionUs(), 0);
      Ms(300);
      EXPECT_EQ(PositionUs(), 300000);
      EXPECT_EQ(Form1->OpenDialog1->FileName(), path) << "the dialog starts from it next time";
    }
  }
  // The first start with a file: nothing is open yet.
  const std::string first = Wav("first.wav", 4200);
  OpenThroughButton(before);  // not playing
  OpenHandedFile(TFileArgument(first, {}));
  EXPECT_EQ(Form1->FileText->Caption(), first);
  EXPECT_EQ(Status(), QStringLiteral("Playing"));
  OpenThroughButton(before);
  EXPECT_EQ(Status(), QStringLiteral("Stopped")) << "a file chosen in the dialog waits for Play";
  EXPECT_TRUE(boxes.empty());
}

// A file handed over that cannot be opened changes nothing: the failure comes back to the
// caller (the media interface) or shows once (a drop, a second start), and the file that
// played goes on playing, heard without a break, its path still shown.
TEST_F(MediaInterface, AFailedHandOverChangesNothing) {
  std::filesystem::create_directory(dir + "/folder.wav");
  const struct {
    const char* what;
    std::string path;
  } bad[] = {
      {"a missing file", dir + "/missing.mp3"},
      {"noise", fixtures::WriteRandomBytes(dir, "noise.mp3", 5000)},
      {"a folder", dir + "/folder.wav"},
      {"a type the player does not play", fixtures::WriteBytes(dir, "notes.txt", "notes")},
  };
  const std::string song = Wav("song.wav", 4000);
  const fixtures::Decoded sound = fixtures::DecodeAll(song);
  for (const HandOverWay& way : kHandOverWays) {
    for (const auto& b : bad) {
      SCOPED_TRACE(std::string(way.name) + ", " + b.what);
      OpenThroughButton(song);
      Form1->PlayButtonClick(nullptr);
      Ms(1000);
      const QDBusObjectPath track = Track();
      const int opens = output.Opens();
      boxes.clear();
      way.handOver(*this, b.path);
      if (way.answers) {
        EXPECT_EQ(handOverReply.type(), QDBusMessage::ErrorMessage);
        EXPECT_FALSE(handOverReply.errorMessage().isEmpty());
        EXPECT_TRUE(boxes.empty());
      } else {
        EXPECT_EQ(boxes.size(), 1U);
      }
      EXPECT_EQ(Form1->FileText->Caption(), song);
      EXPECT_EQ(Form1->MediaPlayer1->FileName(), song);
      EXPECT_EQ(Form1->OpenDialog1->FileName(), song);
      EXPECT_EQ(Track(), track);
      EXPECT_EQ(Status(), QStringLiteral("Playing"));
      EXPECT_EQ(PositionUs(), 1000000);
      Ms(500);
      EXPECT_EQ(PositionUs(), 1500000);
      EXPECT_EQ(output.Opens(), opens) << "the sound was opened again";
      // Everything heard since the file opened: its first 1.5 s, once, without a break.
      const std::size_t heard = std::size_t(sound.rate) * 1500 / 1000 * std::size_t(sound.channels);
      ASSERT_EQ(output.Heard().size(), heard);
      EXPECT_TRUE(std::equal(output.Heard().begin(), output.Heard().end(), sound.samples.begin()));
      Form1->StopButtonClick(nullptr);
    }
  }
}
