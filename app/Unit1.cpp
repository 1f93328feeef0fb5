#include "Unit1.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include "TApplication.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMediaModule.h"
#include "TMediaPlayer.h"
#include "TOpenDialog.h"
#include "TPanel.h"
#include "TPicture.h"
#include "TProgressBar.h"
#include "TSpeedButton.h"
#include "TStaticText.h"
#include "TTimer.h"
#include "TWindowReader.h"

TForm1* Form1 = nullptr;
std::int32_t SkinCounter = 1;
std::string TForm1::DescriptionPath = ":/resources/Form1.bwd";
std::string TForm1::PictureFolder = ":/resources/pictures";

// The compiler that built this program, named in the About text.
#define BW_STRINGIFY2(x) #x
#define BW_STRINGIFY(x) BW_STRINGIFY2(x)
#if defined(__clang__)
#define BW_TOOLCHAIN                                                                         \
  "Clang " BW_STRINGIFY(__clang_major__) "." BW_STRINGIFY(__clang_minor__) "." BW_STRINGIFY( \
      __clang_patchlevel__)
#elif defined(__GNUC__)
#define BW_TOOLCHAIN                                                               \
  "GCC " BW_STRINGIFY(__GNUC__) "." BW_STRINGIFY(__GNUC_MINOR__) "." BW_STRINGIFY( \
      __GNUC_PATCHLEVEL__)
#else
#define BW_TOOLCHAIN "an unknown C++ compiler"
#endif

// BROOKWAVE_CONTACT_FIRST and BROOKWAVE_CONTACT_SECOND, the two addresses both texts name,
// are build settings (see README).

std::string ToolchainPhrase() {
  return BW_TOOLCHAIN;
}

std::string AboutText() {
  return "This is Brookwave Version 1.2, designed with " BW_TOOLCHAIN
         ". If you would like to see a new version come out please email " BROOKWAVE_CONTACT_FIRST
         " or " BROOKWAVE_CONTACT_SECOND;
}

std::string HelpText() {
  return "This program is designed as a simple MP3 player for the user who is tired of too many "
         "features.  It is free to distribute and use. If you really like this program or want "
         "the source code email us at " BROOKWAVE_CONTACT_FIRST " or " BROOKWAVE_CONTACT_SECOND;
}

std::string SecondsText(std::int32_t ms) {
  return std::to_string(ms / 1000);
}

void RegisterUnit1Classes() {
  TWindowReader::RegisterClass("TMediaPlayer",
                               [](TComponent* owner) { return new TMediaPlayer(owner); });
}

template <class T>
void TForm1::Bind(T*& field, const char* name) {
  field = dynamic_cast<T*>(FindComponent(name));
  if (field == nullptr) {
    throw Exception(std::string("The window description has no ") + name + " of the right kind");
  }
}

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  TPicture::SetFolder(PictureFolder);
  TWindowReader::ReadFile(*this, "TForm1", DescriptionPath);
  Bind(CaptionPanel, "CaptionPanel");
  Bind(MinimizeButton, "MinimizeButton");
  Bind(CloseButton, "CloseButton");
  Bind(CaptionLabel, "CaptionLabel");
  Bind(SysIconImage, "SysIconImage");
  Bind(PauseButton, "PauseButton");
  Bind(StopButton, "StopButton");
  Bind(FFButton, "FFButton");
  Bind(PlayButton, "PlayButton");
  Bind(FileText, "FileText");
  Bind(OpenButton, "OpenButton");
  Bind(Image3, "Image3");
  Bind(LengthText, "LengthText");
  Bind(PositionText, "PositionText");
  Bind(OpenDialog1, "OpenDialog1");
  Bind(MediaPlayer1, "MediaPlayer1");
  Bind(Timer1, "Timer1");
  Bind(ProgressBar1, "ProgressBar1");
  Bind(RewButton, "RewButton");
  Bind(Image1, "Image1");
  Bind(Options, "Options");
  Bind(Changeskin, "Changeskin");
  Bind(About, "About");
  Bind(Help, "Help");
  Bind(Label1, "Label1");
  Bind(Label2, "Label2");
  Bind(Image2, "Image2");
  Bind(Image4, "Image4");
  Bind(Image5, "Image5");
  Bind(Image6, "Image6");
  // The end of the sound is seen on the output's thread; those who follow the player hear
  // of it on this one.
  MediaPlayer1->SetPoster([](int delayMs, std::function<void()> run) {
    if (delayMs <= 0) {
      QMetaObject::invokeMethod(qApp, std::move(run), Qt::QueuedConnection);
    } else {
      QTimer::singleShot(delayMs, qApp, std::move(run));
    }
  });
  // A file opens on a thread of its own while the window goes on: it can still be moved,
  // minimized and closed.
  MediaPlayer1->SetWaiter(
      [](const std::function<bool()>& done, const std::function<std::uint64_t()>& progress) {
        return Application->WaitWhileBusy(done, progress, TMediaBackend::kStallLimit);
      });
  // A file whose reads fail for good while it plays ends early: the user is told why once,
  // when it has stopped.
  MediaPlayer1->AddListener([](TMediaPlayer& player, TMediaChange change) {
    if (change != TMediaChange::Mode || player.Mode() != TMPModes::mpStopped) return;
    const std::string why = player.TakeInterruption();
    if (!why.empty()) Application->MessageBox(why, Application->Title(), MB_OK | MB_ICONWARNING);
  });
  for (TControl* c : std::initializer_list<TControl*>{CaptionPanel, MinimizeButton, CloseButton}) {
    c->SetWorksWhileBusy(true);
  }
  DescribeForKeyboardAndReaders();
  OnDropFiles = [this](const std::vector<std::string>& paths) { FormDropFiles(paths); };
}

namespace {

// A number of seconds as a reader says it.
std::string WithSeconds(const std::string& shown) {
  if (shown.empty()) return shown;
  return shown + (shown == "1" || shown == "-1" ? " second" : " seconds");
}

}  // namespace

void TForm1::DescribeForKeyboardAndReaders() {
  const struct {
    TControl* control;
    Role role;
    const char* name;
  } described[] = {
      {OpenButton, TControl::Role::Button, "Open"},
      {RewButton, TControl::Role::Button, "Rewind"},
      {PlayButton, TControl::Role::Button, "Play"},
      {FFButton, TControl::Role::Button, "Fast forward"},
      {PauseButton, TControl::Role::Button, "Pause"},
      {StopButton, TControl::Role::Button, "Stop"},
      {Options, Role::MenuButton, "Options"},
      {Changeskin, Role::MenuItem, "Change Skins"},
      {About, Role::MenuItem, "About"},
      {Help, Role::MenuItem, "Help"},
      {MinimizeButton, TControl::Role::Button, "Minimize"},
      {CloseButton, TControl::Role::Button, "Close"},
      {FileText, Role::Text, "File"},
      {PositionText, Role::Text, "Position"},
      {LengthText, Role::Text, "Length"},
      {ProgressBar1, Role::ProgressBar, "Progress"},
  };
  for (const auto& d : described) {
    d.control->SetAccessibleRole(d.role);
    d.control->SetAccessibleName(d.name);
  }
  PositionText->SetAccessibleText(WithSeconds);
  LengthText->SetAccessibleText(WithSeconds);
  // The position changes every second on its own: a reader reads it when asked, and is
  // not made to speak it every second.
  PositionText->SetAnnouncesText(false);
  SetTabOrder({OpenButton, RewButton, PlayButton, FFButton, PauseButton, StopButton, Options,
               Changeskin, About, Help, MinimizeButton, CloseButton});
  SetReadingOrder({Options, Changeskin, About, Help, MinimizeButton, CloseButton, OpenButton,
                   FileText, RewButton, PlayButton, FFButton, PauseButton, StopButton, PositionText,
                   LengthText, ProgressBar1});
  OnKeyDown = [this](int key, TShiftState shift) { return FormKeyDown(key, shift); };
}

bool TForm1::FormKeyDown(int key, TShiftState shift) {
  // A shortcut does exactly what a click on its button does, and nothing while the button
  // could not be clicked.
  auto click = [](TControl* button) {
    if (button->CanFocus()) button->Click();
    return true;
  };
  if (key == Qt::Key_O && shift.ctrl && !shift.alt && !shift.shift) return click(OpenButton);
  if (key == Qt::Key_Escape && !shift.ctrl && !shift.alt) {
    if (Changeskin->Visible()) OptionsClick(Options);
    return true;
  }
  switch (key) {
    case Qt::Key_MediaPlay:
      return click(PlayButton);
    case Qt::Key_MediaPause:
      return click(PauseButton);
    case Qt::Key_MediaStop:
      return click(StopButton);
    case Qt::Key_MediaTogglePlayPause:
      return click(MediaPlayer1->Mode() == TMPModes::mpPlaying ? PauseButton : PlayButton);
    default:
      return false;
  }
}

TNotifyEvent TForm1::FindNotifyHandler(const std::string& name) {
  using Handler = void (TForm1::*)(TObject*);
  static const std::pair<const char*, Handler> kHandlers[] = {
      {"OpenButtonClick", &TForm1::OpenButtonClick},
      {"CloseButtonClick", &TForm1::CloseButtonClick},
      {"MinimizeButtonClick", &TForm1::MinimizeButtonClick},
      {"PlayButtonClick", &TForm1::PlayButtonClick},
      {"RewButtonClick", &TForm1::RewButtonClick},
      {"FFButtonClick", &TForm1::FFButtonClick},
      {"StopButtonClick", &TForm1::StopButtonClick},
      {"PauseButtonClick", &TForm1::PauseButtonClick},
      {"Timer1Timer", &TForm1::Timer1Timer},
      {"OptionsClick", &TForm1::OptionsClick},
      {"ChangeskinClick", &TForm1::ChangeskinClick},
      {"AboutClick", &TForm1::AboutClick},
      {"HelpClick", &TForm1::HelpClick},
  };
  for (const auto& [handlerName, handler] : kHandlers) {
    if (name == handlerName) {
      return [this, handler](TObject* sender) { (this->*handler)(sender); };
    }
  }
  return {};
}

TMouseEvent TForm1::FindMouseHandler(const std::string& name) {
  if (name != "CaptionPanelMouseDown") return {};
  return [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    CaptionPanelMouseDown(sender, button, shift, x, y);
  };
}

// Opening a file: choose it, show it, open it stopped at its start, then follow it.
void TForm1::OpenButtonClick(TObject*) {
  // The media layer loads on a worker thread while the user chooses, not at start-up.
  TMediaModule::StartLoading();
  if (!OpenDialog1->Execute()) return;
  OpenChosenFile();
}

// A file handed over is checked before the open one closes, so that a wrong one dropped
// or sent by mistake costs nothing; the open dialog's way closes first, as it always has.
void TForm1::OpenGivenFile(const std::string& path) {
  TMediaModule::StartLoading();
  MediaPlayer1->OpenInstead(path);
  // The open dialog starts from it next time, as from a file chosen there.
  OpenDialog1->SetFileName(path);
  ShowChosenFile();
  FollowOpenedFile();
  MediaPlayer1->Play();
  TellNotice();
}

// One file at a time: of several dropped, the first.
void TForm1::FormDropFiles(const std::vector<std::string>& paths) {
  OpenGivenFile(paths.front());
}

void TForm1::OpenChosenFile() {
  ShowChosenFile();
  MediaPlayer1->SetFileName(OpenDialog1->FileName());
  MediaPlayer1->Open();
  FollowOpenedFile();
  TellNotice();
}

void TForm1::ShowChosenFile() {
  // The box shows the path as text; bytes that are not UTF-8 show replaced, while the device
  // still gets the path's own bytes.
  FileText->SetCaption(QString::fromUtf8(OpenDialog1->FileName()).toStdString());
  RewButton->SetEnabled(true);
  StopButton->SetEnabled(true);
  FFButton->SetEnabled(true);
  PauseButton->SetEnabled(true);
  PlayButton->SetEnabled(true);
}

void TForm1::FollowOpenedFile() {
  Timer1->SetEnabled(true);
  ProgressBar1->SetEnabled(true);
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(MediaPlayer1->Length());
  LengthText->SetCaption(SecondsText(MediaPlayer1->Length()));
}

void TForm1::TellNotice() {
  // A file that opened with a part that cannot play says so, once; the rest plays.
  const std::string notice = MediaPlayer1->Notice();
  if (!notice.empty())
    Application->MessageBox(notice, Application->Title(), MB_OK | MB_ICONWARNING);
}

void TForm1::PlayButtonClick(TObject*) {
  MediaPlayer1->Play();
}

void TForm1::Timer1Timer(TObject*) {
  if (ProgressBar1->Max() == 0) return;
  ProgressBar1->SetPosition(MediaPlayer1->Position());
  PositionText->SetCaption(SecondsText(MediaPlayer1->Position()));
}

void TForm1::PauseButtonClick(TObject*) {
  MediaPlayer1->Pause();
}

void TForm1::StopButtonClick(TObject*) {
  MediaPlayer1->Stop();
}

void TForm1::RewButtonClick(TObject*) {
  MediaPlayer1->Rewind();
}

void TForm1::FFButtonClick(TObject*) {
  MediaPlayer1->Pause();
  // Near the largest length the step stops at the largest time rather than overflow; the
  // device refuses a target past the end either way.
  const std::int32_t position = MediaPlayer1->Position();
  MediaPlayer1->SetPosition(position > INT32_MAX - 50 ? INT32_MAX : position + 50);
  MediaPlayer1->Play();
}

void TForm1::JumpTo(std::int32_t ms) {
  const bool playing = MediaPlayer1->Mode() == TMPModes::mpPlaying;
  MediaPlayer1->SetPosition(ms);
  // A jump to the very end leaves nothing to play on: the file has ended there, stopped, as
  // when it plays to its end. Play would take the end for a finished file and start it again.
  if (playing && MediaPlayer1->Position() < MediaPlayer1->Length()) MediaPlayer1->Play();
}

// The caption bar stands in for the missing window frame: a press anywhere on its bare
// surface, with any button, moves the window until that button is released.
void TForm1::CaptionPanelMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  CaptionPanel->ReleaseCapture();
  StartMove();
}

void TForm1::MinimizeButtonClick(TObject*) {
  Application->Minimize();
}

// Closing the main form ends the program; the teardown stops the sound.
void TForm1::CloseButtonClick(TObject*) {
  Close();
}

// Each entry is flipped by itself: the menu is whatever the three labels show.
void TForm1::OptionsClick(TObject*) {
  Changeskin->SetVisible(!Changeskin->Visible());
  About->SetVisible(!About->Visible());
  Help->SetVisible(!Help->Visible());
  Options->SetAccessibleExpanded(Changeskin->Visible());
}

void TForm1::AboutClick(TObject*) {
  Application->MessageBox(AboutText(), "OK", MB_OK);
}

void TForm1::HelpClick(TObject*) {
  Application->MessageBox(HelpText(), "OK", MB_OK);
}

// One step of the skin cycle per click: five pictures, then the plain window.
void TForm1::ChangeskinClick(TObject*) {
  const std::int32_t step = SkinCounter;
  SkinCounter = step + 1;
  switch (step) {
    case 1:
      Image1->SetVisible(true);
      break;
    case 2:
      Image1->SetVisible(false);
      Image2->SetVisible(true);
      break;
    case 3:
      Image2->SetVisible(false);
      Image4->SetVisible(true);
      break;
    case 4:
      Image4->SetVisible(false);
      Image5->SetVisible(true);
      break;
    case 5:
      Image5->SetVisible(false);
      Image6->SetVisible(true);
      break;
    case 6:
      Image1->SetVisible(false);
      Image2->SetVisible(false);
      Image4->SetVisible(false);
      Image5->SetVisible(false);
      Image6->SetVisible(false);
      SkinCounter = 1;
      break;
    default:
      break;
  }
}
