// Helper for the end-to-end scripts: writes fixture sound files and checks what SDL's disk
// output recorded.
//
//   e2e_tool wav PATH MS              a 44.1 kHz stereo WAV of MS milliseconds
//   e2e_tool mp3 PATH MS              the same signal as a 128 kbit/s MP3
//   e2e_tool random PATH BYTES        random bytes (name it .mp3 for a bad file)
//   e2e_tool find RAW FILE FROM_MS MS how often FILE's decoded samples FROM_MS..+MS occur in
//                                     RAW (signed 16-bit samples as the disk driver wrote them)
//   e2e_tool collect FIFO RAW         appends to RAW what each writer of FIFO writes, and
//                                     silence (44.1 kHz stereo) for the time between writers:
//                                     the player opens the disk output afresh on each play
//   e2e_tool silences RAW MIN_MS      how many silent runs of at least MIN_MS (44.1 kHz stereo)
//                                     lie between sound in RAW
//   e2e_tool whole RAW FILE           "whole" when RAW, its silences left out, holds every
//                                     decoded sample of FILE once, in order, from its start to
//                                     its end, but for the fades of its pauses; else where it
//                                     first differs
//   e2e_tool ahead RAW FILE           for FILE played from its start into RAW: how far (ms)
//                                     the place in FILE where the sound heard last ends lies
//                                     beyond how long sound was heard (silences left out),
//                                     then that place (ms). Found by correlation: a codec's
//                                     noise may differ from DecodeAll's.
//   e2e_tool jumps RAW FILE           for FILE played from its start into RAW: each place
//                                     where the sound heard (silences left out) goes on from
//                                     elsewhere in FILE, one line each: when (ms of sound
//                                     heard), how far ahead (ms; back is negative), and
//                                     "faded" where the sound dips to nothing around it, as
//                                     a jump the player makes does, else "cut"
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "TMediaDevice.h"

namespace {

std::vector<std::int16_t> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

// RAW without its silences: the signal never holds eight silent frames in a row, so such
// runs are pauses, stalls and the time before and after the sound.
std::vector<std::int16_t> SoundOf(const std::vector<std::int16_t>& raw, std::size_t channels) {
  const std::size_t minRun = 8;
  std::vector<std::int16_t> sound;
  std::size_t zeros = 0;
  for (std::size_t i = 0; i + channels <= raw.size(); i += channels) {
    const bool silent = std::all_of(raw.begin() + long(i), raw.begin() + long(i + channels),
                                    [](std::int16_t s) { return s == 0; });
    if (silent) {
      ++zeros;
      continue;
    }
    if (zeros > 0 && zeros < minRun) sound.insert(sound.end(), zeros * channels, 0);
    zeros = 0;
    sound.insert(sound.end(), raw.begin() + long(i), raw.begin() + long(i + channels));
  }
  return sound;
}

std::vector<double> Mono(const std::vector<std::int16_t>& samples, std::size_t channels) {
  std::vector<double> mono(samples.size() / channels);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    for (std::size_t c = 0; c < channels; ++c) mono[i] += samples[i * channels + c];
  }
  return mono;
}

// Where in `hay`, between `from` and `to`, `needle` correlates best (normalised).
std::size_t BestMatch(const std::vector<double>& hay, const std::vector<double>& needle,
                      std::size_t from, std::size_t to) {
  double needleEnergy = 0;
  for (double v : needle) needleEnergy += v * v;
  std::size_t best = from;
  double bestScore = -2;
  for (std::size_t at = from; at <= to && at + needle.size() <= hay.size(); ++at) {
    double dot = 0, energy = 0;
    for (std::size_t i = 0; i < needle.size(); ++i) {
      dot += hay[at + i] * needle[i];
      energy += hay[at + i] * hay[at + i];
    }
    const double score = energy > 0 ? dot / std::sqrt(energy * needleEnergy) : -1;
    if (score > bestScore) {
      bestScore = score;
      best = at;
    }
  }
  return best;
}

// How alike a's `n` samples from `ai` and b's from `bi` are (normalised correlation).
double Correlation(const std::vector<double>& a, std::size_t ai, const std::vector<double>& b,
                   std::size_t bi, std::size_t n) {
  double dot = 0, ea = 0, eb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    dot += a[ai + i] * b[bi + i];
    ea += a[ai + i] * a[ai + i];
    eb += b[bi + i] * b[bi + i];
  }
  return ea > 0 && eb > 0 ? dot / std::sqrt(ea * eb) : 0;
}

std::string Dir(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}
std::string Base(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && (a[0] == "wav" || a[0] == "mp3")) {
      const fixtures::Kind kind = a[0] == "wav" ? fixtures::Kind::Wav : fixtures::Kind::Mp3Cbr;
      fixtures::WriteSound(Dir(a[1]), Base(a[1]),
                           {kind, 44100, 2, fixtures::FramesFor(44100, std::stoll(a[2]))});
      return 0;
    }
    if (a.size() == 3 && a[0] == "random") {
      fixtures::WriteRandomBytes(Dir(a[1]), Base(a[1]), std::stoul(a[2]));
      return 0;
    }
    if (a.size() == 5 && a[0] == "find") {
      const std::vector<std::int16_t> raw = ReadRaw(a[1]);
      const fixtures::Decoded file = fixtures::DecodeAll(a[2]);
      // Samples in the first ms milliseconds: 44.1 kHz has no whole number of them per ms.
      const auto samples = [&](const std::string& ms) {
        return std::stoull(ms) * std::size_t(file.rate) / 1000 * std::size_t(file.channels);
      };
      const std::size_t from = samples(a[3]), count = samples(a[4]);
      if (from + count > file.samples.size()) throw std::runtime_error("block past the end");
      const std::vector<std::int16_t> needle(file.samples.begin() + long(from),
                                             file.samples.begin() + long(from + count));
      int found = 0;
      std::vector<std::int16_t> rest = raw;
      for (;;) {
        const std::int64_t at = fixtures::FindBlock(rest, needle);
        if (at < 0) break;
        ++found;
        rest.erase(rest.begin(), rest.begin() + at + long(needle.size()));
      }
      std::cout << found << "\n";
      return 0;
    }
    if (a.size() == 3 && a[0] == "collect") {
      std::ofstream out(a[2], std::ios::binary | std::ios::app);
      auto closed = std::chrono::steady_clock::time_point{};
      for (;;) {
        const int fd = ::open(a[1].c_str(), O_RDONLY);  // waits for the next writer
        if (fd < 0) return 1;
        if (closed != std::chrono::steady_clock::time_point{}) {
          const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - closed);
          const std::vector<char> silence(std::size_t(gap.count()) * 44100 / 1000 * 4, 0);
          out.write(silence.data(), std::streamsize(silence.size()));
        }
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
          out.write(buffer, n);
          out.flush();
        }
        ::close(fd);
        closed = std::chrono::steady_clock::now();
      }
    }
    if (a.size() == 3 && a[0] == "silences") {
      const std::vector<std::int16_t> raw = ReadRaw(a[1]);
      const std::size_t minRun = std::stoul(a[2]) * 44100 * 2 / 1000;
      int runs = 0;
      bool soundBefore = false;
      std::size_t zeros = 0;
      for (std::int16_t s : raw) {
        if (s == 0) {
          ++zeros;
          continue;
        }
        if (soundBefore && zeros >= minRun) ++runs;
        soundBefore = true;
        zeros = 0;
      }
      std::cout << runs << "\n";
      return 0;
    }
    if (a.size() == 3 && a[0] == "whole") {
      const fixtures::Decoded file = fixtures::DecodeAll(a[2]);
      const auto channels = std::size_t(file.channels);
      const std::vector<std::int16_t> sound = SoundOf(ReadRaw(a[1]), channels);
      const std::size_t head =
          std::min(file.samples.size(), std::size_t(file.rate) / 10 * channels);
      const std::int64_t at = fixtures::FindBlock(
          sound,
          std::vector<std::int16_t>(file.samples.begin(), file.samples.begin() + long(head)));
      if (at < 0) {
        std::cout << "the start is missing\n";
        return 0;
      }
      // A pause or a jump fades the sound out and in over a few milliseconds: those may
      // differ, nothing else.
      const std::string mismatch =
          fixtures::MismatchWithHalts(std::vector<std::int16_t>(sound.begin() + at, sound.end()),
                                      file, file.rate * TMediaDevice::kFadeMs / 1000, true);
      if (!mismatch.empty()) {
        std::cout << mismatch << "\n";
        return 0;
      }
      std::cout << "whole\n";
      return 0;
    }
    if (a.size() == 3 && a[0] == "jumps") {
      const fixtures::Decoded file = fixtures::DecodeAll(a[2]);
      const auto channels = std::size_t(file.channels);
      const std::vector<double> heard = Mono(SoundOf(ReadRaw(a[1]), channels), channels);
      const std::vector<double> whole = Mono(file.samples, channels);
      const std::size_t rate = std::size_t(file.rate);
      const std::size_t block = rate / 100, probe = rate / 10;
      if (heard.size() < probe) throw std::runtime_error("less than 100 ms was heard");
      const auto ms = [&](double frames) { return std::lround(frames * 1000 / double(rate)); };
      // Where the heard stretch from `at` lies in the file, near where it would if nothing
      // had jumped since `offset` frames ago.
      const auto locate = [&](std::size_t at, std::int64_t offset) {
        const std::vector<double> needle(heard.begin() + long(at),
                                         heard.begin() + long(at + probe));
        const std::int64_t guess = std::int64_t(at) + offset;
        const std::size_t from = std::size_t(std::max<std::int64_t>(guess - std::int64_t(rate), 0));
        return std::int64_t(BestMatch(whole, needle, from, std::size_t(guess) + 5 * rate)) -
               std::int64_t(at);
      };
      std::int64_t offset = locate(0, 0);
      for (std::size_t at = 0; at + block + probe <= heard.size(); at += block) {
        const std::size_t in = std::size_t(std::int64_t(at) + offset);
        if (in + block <= whole.size() && Correlation(heard, at, whole, in, block) > 0.9) continue;
        // Something changed in this block: the file goes on after it from elsewhere, or the
        // same place (a fade, a codec's noise).
        const std::int64_t next = locate(at + block, offset);
        if (std::llabs(next - offset) > 2) {
          // A jump the player made fades out and in: the sound dips to nothing around it.
          double peak = 0, dip = 1e30;
          for (std::size_t i = at; i < at + block; i += rate / 2000) {
            double level = 0;
            for (std::size_t j = i; j < i + rate / 2000; ++j)
              level = std::max(level, std::abs(heard[j]));
            dip = std::min(dip, level);
          }
          for (std::size_t i = at + block; i < at + 2 * block; ++i)
            peak = std::max(peak, std::abs(heard[i]));
          std::cout << ms(double(at)) << " " << ms(double(next - offset)) << " "
                    << (dip < peak / 10 ? "faded" : "cut") << "\n";
        }
        offset = next;
      }
      return 0;
    }
    if (a.size() == 3 && a[0] == "ahead") {
      const fixtures::Decoded file = fixtures::DecodeAll(a[2]);
      const auto channels = std::size_t(file.channels);
      const std::vector<double> heard = Mono(SoundOf(ReadRaw(a[1]), channels), channels);
      const std::vector<double> whole = Mono(file.samples, channels);
      const std::size_t block = std::size_t(file.rate) / 10;
      if (heard.size() < block) throw std::runtime_error("less than 100 ms was heard");
      const std::vector<double> last(heard.end() - long(block), heard.end());
      // Up to half a second behind and five seconds ahead of the time heard.
      const std::size_t heardEnd = heard.size();
      const std::size_t from = heardEnd > std::size_t(file.rate) / 2 + block
                                   ? heardEnd - std::size_t(file.rate) / 2 - block
                                   : 0;
      const std::size_t end =
          BestMatch(whole, last, from, heardEnd + 5 * std::size_t(file.rate)) + block;
      const auto ms = [&](double frames) { return std::lround(frames * 1000 / file.rate); };
      std::cout << ms(double(end) - double(heardEnd)) << " " << ms(double(end)) << "\n";
      return 0;
    }
    std::cerr << "usage: see the top of e2e_tool.cpp\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "e2e_tool: " << e.what() << "\n";
    return 1;
  }
}
