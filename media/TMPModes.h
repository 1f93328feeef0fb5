#pragma once

// What the media device is doing. The device itself is only ever not ready (no file),
// stopped, playing or paused; the other modes are there for the media player's callers.
enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
