/*
 * Puts a newly opened output in chosen_, to which the header's methods forward, so those other
 * than Close need a successful Open first.
 */
#include "TChosenAudioOutput.h"

#include <SDL2/SDL.h>

#include "TPipeWireOutput.h"
#include "TSdlAudioOutput.h"

std::string TChosenAudioOutput::Open(int rate, int channels, Pull pull) {
  Close();
  chosen_.reset();
  // SDL's own setting (the environment's SDL_AUDIODRIVER, which SDL reads as a hint).
  if (SDL_GetHint(SDL_HINT_AUDIODRIVER) == nullptr) {
    auto native = std::make_unique<TPipeWireOutput>();
    native->SetSourceFile(path_);
    native->SetLostHandler(lost_);
    // The pull is copied here, not moved, because SDL's Open below still needs it when PipeWire's
    // fails.
    if (native->Open(rate, channels, pull).empty()) {
      chosen_ = std::move(native);
      return {};
    }
  }
  auto sdl = std::make_unique<TSdlAudioOutput>();
  sdl->SetSourceFile(path_);
  std::string reason = sdl->Open(rate, channels, std::move(pull));
  // On failure chosen_ stays null and only SDL's reason is returned.
  if (reason.empty()) chosen_ = std::move(sdl);
  return reason;
}
