#include "Unit1.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <type_traits>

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

namespace {

using Role = TControl::Role;
using NotifyMethod = void (TForm1::*)(TObject* sender);
using MouseMethod = void (TForm1::*)(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                     int y);

// A number of seconds as a reader says it.
std::string WithSeconds(const std::string& shown) {
  if (shown.empty()) return shown;
  return shown + (shown == "1" || shown == "-1" ? " second" : " seconds");
}

// The member of the form that holds a component, whatever the component's class.
struct FieldAccess {
  // Sets the member to `found`; false when `found` is missing or of another kind.
  bool (*set)(TForm1& form, TComponent* found);
  // The member as a control; null for a component that is no control (a timer, say).
  TControl* (*control)(const TForm1& form);
};

template <auto member>
constexpr FieldAccess Field{
    [](TForm1& form, TComponent* found) {
      using T = std::remove_pointer_t<std::remove_cvref_t<decltype(form.*member)>>;
      form.*member = dynamic_cast<T*>(found);
      return form.*member != nullptr;
    },
    [](const TForm1& form) -> TControl* {
      using T = std::remove_pointer_t<std::remove_cvref_t<decltype(form.*member)>>;
      if constexpr (std::is_base_of_v<TControl, T>) {
        return form.*member;
      } else {
        return nullptr;
      }
    }};

// A handler the window description names for one of a component's events.
template <class Method>
struct Handler {
  const char* name = nullptr;
  Method method = nullptr;
};

// Where a control stands in the keyboard's way round the window (see kComponents).
enum class Tab { No, Stop, First };

// A key that clicks a control wherever the focus is. A media key works whatever modifiers
// are held; a letter only with Ctrl and nothing else.
struct Shortcut {
  int key = 0;
  bool ctrl = false;

  bool Matches(int pressed, TShiftState shift) const {
    if (key == 0 || pressed != key) return false;
    return !ctrl || (shift.ctrl && !shift.alt && !shift.shift);
  }
};

// One component of the window description, and all the form does with it.
struct ComponentRow {
  FieldAccess field;
  const char* name;                 // in the window description
  Handler<NotifyMethod> handler{};  // its click, or a timer's tick
  Handler<MouseMethod> mouseDown{};
  // What a screen reader is told; a control without a role is not shown to it.
  Role role = Role::None;
  const char* accessibleName = nullptr;
  // How the text of a text box is read out, when not as shown.
  std::string (*readAs)(const std::string& shown) = nullptr;
  // Off for a text that changes every second on its own: a reader reads it when asked, and
  // is not made to speak it every second.
  bool announces = true;
  Tab tab = Tab::No;
  Shortcut shortcut{};
  // Moves, minimizes or closes the window, which works while a file opens.
  bool worksWhileBusy = false;
};

// The rows come in the order in which a screen reader finds the controls with a role: the
// caption bar and its menu, then the window below it. Tab goes round the tab stops in the
// same order, starting at the open button, the first thing one does in the window.
constexpr ComponentRow kComponents[] = {
    // The caption bar.
    {.field = Field<&TForm1::CaptionPanel>,
     .name = "CaptionPanel",
     .mouseDown = {"CaptionPanelMouseDown", &TForm1::CaptionPanelMouseDown},
     .worksWhileBusy = true},
    {.field = Field<&TForm1::SysIconImage>, .name = "SysIconImage"},
    {.field = Field<&TForm1::CaptionLabel>, .name = "CaptionLabel"},
    {.field = Field<&TForm1::Options>,
     .name = "Options",
     .handler = {"OptionsClick", &TForm1::OptionsClick},
     .role = Role::MenuButton,
     .accessibleName = "Options",
     .tab = Tab::Stop},
    {.field = Field<&TForm1::Changeskin>,
     .name = "Changeskin",
     .handler = {"ChangeskinClick", &TForm1::ChangeskinClick},
     .role = Role::MenuItem,
     .accessibleName = "Change Skins",
     .tab = Tab::Stop},
    {.field = Field<&TForm1::About>,
     .name = "About",
     .handler = {"AboutClick", &TForm1::AboutClick},
     .role = Role::MenuItem,
     .accessibleName = "About",
     .tab = Tab::Stop},
    {.field = Field<&TForm1::Help>,
     .name = "Help",
     .handler = {"HelpClick", &TForm1::HelpClick},
     .role = Role::MenuItem,
     .accessibleName = "Help",
     .tab = Tab::Stop},
    {.field = Field<&TForm1::MinimizeButton>,
     .name = "MinimizeButton",
     .handler = {"MinimizeButtonClick", &TForm1::MinimizeButtonClick},
     .role = Role::Button,
     .accessibleName = "Minimize",
     .tab = Tab::Stop,
     .worksWhileBusy = true},
    {.field = Field<&TForm1::CloseButton>,
     .name = "CloseButton",
     .handler = {"CloseButtonClick", &TForm1::CloseButtonClick},
     .role = Role::Button,
     .accessibleName = "Close",
     .tab = Tab::Stop,
     .worksWhileBusy = true},
    // The file and the transport.
    {.field = Field<&TForm1::OpenButton>,
     .name = "OpenButton",
     .handler = {"OpenButtonClick", &TForm1::OpenButtonClick},
     .role = Role::Button,
     .accessibleName = "Open",
     .tab = Tab::First,
     .shortcut = {.key = Qt::Key_O, .ctrl = true}},
    {.field = Field<&TForm1::FileText>,
     .name = "FileText",
     .role = Role::Text,
     .accessibleName = "File"},
    {.field = Field<&TForm1::RewButton>,
     .name = "RewButton",
     .handler = {"RewButtonClick", &TForm1::RewButtonClick},
     .role = Role::Button,
     .accessibleName = "Rewind",
     .tab = Tab::Stop},
    {.field = Field<&TForm1::PlayButton>,
     .name = "PlayButton",
     .handler = {"PlayButtonClick", &TForm1::PlayButtonClick},
     .role = Role::Button,
     .accessibleName = "Play",
     .tab = Tab::Stop,
     .shortcut = {.key = Qt::Key_MediaPlay}},
    {.field = Field<&TForm1::FFButton>,
     .name = "FFButton",
     .handler = {"FFButtonClick", &TForm1::FFButtonClick},
     .role = Role::Button,
     .accessibleName = "Fast forward",
     .tab = Tab::Stop},
    {.field = Field<&TForm1::PauseButton>,
     .name = "PauseButton",
     .handler = {"PauseButtonClick", &TForm1::PauseButtonClick},
     .role = Role::Button,
     .accessibleName = "Pause",
     .tab = Tab::Stop,
     .shortcut = {.key = Qt::Key_MediaPause}},
    {.field = Field<&TForm1::StopButton>,
     .name = "StopButton",
     .handler = {"StopButtonClick", &TForm1::StopButtonClick},
     .role = Role::Button,
     .accessibleName = "Stop",
     .tab = Tab::Stop,
     .shortcut = {.key = Qt::Key_MediaStop}},
    {.field = Field<&TForm1::PositionText>,
     .name = "PositionText",
     .role = Role::Text,
     .accessibleName = "Position",
     .readAs = WithSeconds,
     .announces = false},
    {.field = Field<&TForm1::LengthText>,
     .name = "LengthText",
     .role = Role::Text,
     .accessibleName = "Length",
     .readAs = WithSeconds},
    {.field = Field<&TForm1::ProgressBar1>,
     .name = "ProgressBar1",
     .role = Role::ProgressBar,
     .accessibleName = "Progress"},
    {.field = Field<&TForm1::Label1>, .name = "Label1"},
    {.field = Field<&TForm1::Label2>, .name = "Label2"},
    {.field = Field<&TForm1::Image3>, .name = "Image3"},
    // The skins' pictures.
    {.field = Field<&TForm1::Image1>, .name = "Image1"},
    {.field = Field<&TForm1::Image2>, .name = "Image2"},
    {.field = Field<&TForm1::Image4>, .name = "Image4"},
    {.field = Field<&TForm1::Image5>, .name = "Image5"},
    {.field = Field<&TForm1::Image6>, .name = "Image6"},
    // What does not show.
    {.field = Field<&TForm1::OpenDialog1>, .name = "OpenDialog1"},
    {.field = Field<&TForm1::MediaPlayer1>, .name = "MediaPlayer1"},
    {.field = Field<&TForm1::Timer1>,
     .name = "Timer1",
     .handler = {"Timer1Timer", &TForm1::Timer1Timer}},
};

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  TPicture::SetFolder(PictureFolder);
  TWindowReader::ReadFile(*this, "TForm1", DescriptionPath);
  for (const ComponentRow& row : kComponents) {
    if (!row.field.set(*this, FindComponent(row.name))) {
      throw Exception(std::string("The window description has no ") + row.name +
                      " of the right kind");
    }
  }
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
  for (const ComponentRow& row : kComponents) {
    if (row.worksWhileBusy) row.field.control(*this)->SetWorksWhileBusy(true);
  }
  DescribeForKeyboardAndReaders();
  OnDropFiles = [this](const std::vector<std::string>& paths) { FormDropFiles(paths); };
}

void TForm1::DescribeForKeyboardAndReaders() {
  std::vector<TControl*> reading;
  std::vector<TControl*> tabBefore;  // the stops before the first, which Tab reaches last
  std::vector<TControl*> tab;
  for (const ComponentRow& row : kComponents) {
    TControl* control = row.field.control(*this);
    if (row.role != Role::None) {
      control->SetAccessibleRole(row.role);
      if (row.accessibleName != nullptr) control->SetAccessibleName(row.accessibleName);
      reading.push_back(control);
    }
    if (row.readAs != nullptr) control->SetAccessibleText(row.readAs);
    if (!row.announces) control->SetAnnouncesText(false);
    if (row.tab == Tab::First) tabBefore.swap(tab);
    if (row.tab != Tab::No) tab.push_back(control);
  }
  tab.insert(tab.end(), tabBefore.begin(), tabBefore.end());
  SetTabOrder(std::move(tab));
  SetReadingOrder(std::move(reading));
  OnKeyDown = [this](int key, TShiftState shift) { return FormKeyDown(key, shift); };
}

bool TForm1::FormKeyDown(int key, TShiftState shift) {
  // A shortcut does exactly what a click on its button does, and nothing while the button
  // could not be clicked.
  auto click = [](TControl* button) {
    if (button->CanFocus()) button->Click();
    return true;
  };
  for (const ComponentRow& row : kComponents) {
    if (row.shortcut.Matches(key, shift)) return click(row.field.control(*this));
  }
  switch (key) {
    case Qt::Key_Escape:
      if (shift.ctrl || shift.alt) return false;
      if (Changeskin->Visible()) OptionsClick(Options);
      return true;
    case Qt::Key_MediaTogglePlayPause:
      return click(MediaPlayer1->Mode() == TMPModes::mpPlaying ? PauseButton : PlayButton);
    default:
      return false;
  }
}

TNotifyEvent TForm1::FindNotifyHandler(const std::string& name) {
  for (const ComponentRow& row : kComponents) {
    if (row.handler.name != nullptr && name == row.handler.name) {
      const NotifyMethod method = row.handler.method;
      return [this, method](TObject* sender) { (this->*method)(sender); };
    }
  }
  return {};
}

TMouseEvent TForm1::FindMouseHandler(const std::string& name) {
  for (const ComponentRow& row : kComponents) {
    if (row.mouseDown.name != nullptr && name == row.mouseDown.name) {
      const MouseMethod method = row.mouseDown.method;
      return [this, method](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        (this->*method)(sender, button, shift, x, y);
      };
    }
  }
  return {};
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
