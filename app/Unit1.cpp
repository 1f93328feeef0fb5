#include "Unit1.h"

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
  // The box shows the path as text; bytes that are not UTF-8 show replaced, while the device
  // still gets the path's own bytes.
  FileText->SetCaption(QString::fromUtf8(OpenDialog1->FileName()).toStdString());
  RewButton->SetEnabled(true);
  StopButton->SetEnabled(true);
  FFButton->SetEnabled(true);
  PauseButton->SetEnabled(true);
  PlayButton->SetEnabled(true);
  MediaPlayer1->SetFileName(OpenDialog1->FileName());
  MediaPlayer1->Open();
  Timer1->SetEnabled(true);
  ProgressBar1->SetEnabled(true);
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(MediaPlayer1->Length());
  LengthText->SetCaption(SecondsText(MediaPlayer1->Length()));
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

// The caption bar, the options menu and the skins come with the window's chrome; until
// then these answer nothing.
void TForm1::CloseButtonClick(TObject*) {}
void TForm1::MinimizeButtonClick(TObject*) {}
void TForm1::CaptionPanelMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::OptionsClick(TObject*) {}
void TForm1::ChangeskinClick(TObject*) {}
void TForm1::AboutClick(TObject*) {}
void TForm1::HelpClick(TObject*) {}
