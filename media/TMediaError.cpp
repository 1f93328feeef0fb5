/*
 * Turns a failure code and an optional detail into the one sentence the user reads. The sentences
 * sit in a constant table keyed by TMediaError's codes, and Text scans it. One row holds a null
 * instead of a sentence, which sends Text to NoDeviceText, where the wording is put together from
 * the sound formats the player offers.
 */
#include "TMediaError.h"

#include "TSoundFormats.h"

namespace {

struct FailureText {
  int code;
  const char* text;  // null: the one made by NoDeviceText
};

// Names the files the open dialog offers, from the formats table, so that the two never
// disagree.
const std::string& NoDeviceText() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. It needs a string made at run time, which the constexpr table cannot hold; hence the
  // null in its row.
  static const std::string text = "No media device plays this type of file (it plays " +
                                  TSoundFormats::OfferedList() + " files)";
  return text;
}

// Every failure the user can meet, in the player's own words.
constexpr FailureText kFailureTexts[] = {
    {TMediaError::kNoDeviceForType, nullptr},
    {TMediaError::kFileNotFound, "The file does not exist"},
    {TMediaError::kIsFolder, "This is a folder, not a sound file"},
    {TMediaError::kCannotRead, "The file cannot be read"},
    {TMediaError::kEmptyFile, "The file is empty: it holds no sound"},
    {TMediaError::kNotSound, "This is not a sound file this player can read"},
    {TMediaError::kNoOutput, "No audio output device could be opened"},
    {TMediaError::kNotOpen, "No file is open"},
    {TMediaError::kOutOfRange, "The position is outside the file"},
    {TMediaError::kNotPaused, "The file is not paused"},
    {TMediaError::kNotRegular,
     "This is not a regular file (a pipe, device or socket): it cannot be played"},
    {TMediaError::kTooSlow,
     "Reading the file stalled: the disk or network share it is on may be slow or not "
     "answering"},
    {TMediaError::kDamaged, "The sound file's header is damaged"},
    {TMediaError::kNoCodec, "The file's sound is in a format this player cannot decode"},
    {TMediaError::kTagsOnly, "The file holds tags but no sound"},
    {TMediaError::kNoSound, "The file holds no sound"},
    {TMediaError::kSoundDamaged, "The file's sound is damaged: none of it decodes"},
    {TMediaError::kNoMemory, "There is not enough memory to open the file"},
    {TMediaError::kOtherRate,
     "Part of the file changes to another sample rate: that part plays as silence"},
    {TMediaError::kAborted, "The file was not opened: the player is closing"},
    {TMediaError::kReadFailed,
     "The file could not be read any further: playing ended where its sound could no longer "
     "be read"},
    {TMediaError::kServerGone, "The sound server went away"},
};

}  // namespace

std::string TMediaError::Text(int code, const std::string& detail) {
  std::string text = "Unknown error code";
  for (const FailureText& e : kFailureTexts) {
    // Codes are unique in the table, so running on after a match changes nothing. A code without a
    // row, kOk among them, keeps the text set above.
    if (e.code == code) text = e.text != nullptr ? e.text : NoDeviceText();
  }
  return detail.empty() ? text : text + " (" + detail + ")";
}
