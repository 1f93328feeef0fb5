#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TForm.h"

class TPanel;
class TSpeedButton;
class TLabel;
class TImage;
class TStaticText;
class TOpenDialog;
class TMediaPlayer;
class TTimer;
class TProgressBar;

// The player's one window. Its components come from the window description; each handler
// answers one event of one component. What the form does with each component (its member,
// its handlers, what the keyboard and a screen reader make of it) is one row of the table
// in Unit1.cpp: a new control is a member here, a row there and its handler.
class TForm1 : public TForm {
 public:
  // Where the window description is read from, and where its pictures are; tests point
  // them elsewhere.
  static std::string DescriptionPath;
  static std::string PictureFolder;

  explicit TForm1(TComponent* owner);

  TPanel* CaptionPanel = nullptr;
  TSpeedButton* MinimizeButton = nullptr;
  TSpeedButton* CloseButton = nullptr;
  TLabel* CaptionLabel = nullptr;
  TImage* SysIconImage = nullptr;
  TSpeedButton* PauseButton = nullptr;
  TSpeedButton* StopButton = nullptr;
  TSpeedButton* FFButton = nullptr;
  TSpeedButton* PlayButton = nullptr;
  TStaticText* FileText = nullptr;
  TSpeedButton* OpenButton = nullptr;
  TImage* Image3 = nullptr;
  TStaticText* LengthText = nullptr;
  TStaticText* PositionText = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TMediaPlayer* MediaPlayer1 = nullptr;
  TTimer* Timer1 = nullptr;
  TProgressBar* ProgressBar1 = nullptr;
  TSpeedButton* RewButton = nullptr;
  TImage* Image1 = nullptr;
  TLabel* Options = nullptr;
  TLabel* Changeskin = nullptr;
  TLabel* About = nullptr;
  TLabel* Help = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TImage* Image2 = nullptr;
  TImage* Image4 = nullptr;
  TImage* Image5 = nullptr;
  TImage* Image6 = nullptr;

  void OpenButtonClick(TObject* Sender);
  void CloseButtonClick(TObject* Sender);
  void MinimizeButtonClick(TObject* Sender);
  void PlayButtonClick(TObject* Sender);
  void RewButtonClick(TObject* Sender);
  void FFButtonClick(TObject* Sender);
  void StopButtonClick(TObject* Sender);
  void PauseButtonClick(TObject* Sender);
  void CaptionPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Timer1Timer(TObject* Sender);
  void OptionsClick(TObject* Sender);
  void ChangeskinClick(TObject* Sender);
  void AboutClick(TObject* Sender);
  void HelpClick(TObject* Sender);

  // Opens `path`, handed over from outside (a drop, a file manager's "Open with", another
  // start, the media interface), and plays it: the user asked to hear that file. The window
  // then shows it as one chosen in the open dialog. A file that cannot be opened changes
  // nothing: the failure is thrown, and the open file plays on as it did.
  void OpenGivenFile(const std::string& path);
  // Moves the position to `ms`, the sound going on from there when it was playing and
  // staying stopped when not (the device stops at every jump).
  void JumpTo(std::int32_t ms);

  // Files dropped on the window: the first is handed over (OpenGivenFile).
  void FormDropFiles(const std::vector<std::string>& paths);

  // The keys that work wherever the focus is: Ctrl+O, Escape and the media keys.
  bool FormKeyDown(int key, TShiftState shift);

  TNotifyEvent FindNotifyHandler(const std::string& name) override;
  TMouseEvent FindMouseHandler(const std::string& name) override;

 private:
  // The keyboard's way through the window and what a screen reader is told.
  void DescribeForKeyboardAndReaders();
  // Everything the open button does once a file has been chosen.
  void OpenChosenFile();
  // The path box and the transport buttons for the file chosen or handed over.
  void ShowChosenFile();
  // The timer, the progress bar and the length follow the file just opened.
  void FollowOpenedFile();
  // Tells the user, once, of a part of the file just opened that cannot play.
  void TellNotice();
};

// The one main window, once the application has built it.
extern TForm1* Form1;

// The step the next click on the skin entry performs, 1 to 6.
extern std::int32_t SkinCounter;

// The texts of the About and Help boxes, and the phrase in the About text that names the
// compiler that built the program.
std::string AboutText();
std::string HelpText();
std::string ToolchainPhrase();

// Seconds as the window shows a media time: ms / 1000 toward zero, plain decimal.
std::string SecondsText(std::int32_t ms);

// Makes the program's own classes known to window descriptions.
void RegisterUnit1Classes();
