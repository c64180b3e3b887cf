// Checks the sounds synthesised at build time: file format, lengths, levels, clean
// starts and ends of the effects, and loop points of the music that do not click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Durations are worked out from this constant and not from the rate in the file's header; the
// format test is what ties the two together.
constexpr double kRate = 22050.0;
// Sample magnitudes are divided by this, so the lowest 16-bit value, -32768, maps to exactly 1.0.
constexpr double kFull = 32768.0;

// `samples` holds the data in file order without splitting channels, so seconds() is right just
// for mono files. After a read error the fields may be partly filled; look at the error text
// first.
struct Wav {
  std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  std::uint32_t rate = 0, byteRate = 0;
  std::vector<std::int16_t> samples;
  std::uintmax_t fileSize = 0;
  double seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

// Builds a little-endian number of up to four bytes by starting at the last one: the bytes 0x22
// 0x56 give 0x5622, which is 22050.
std::uint32_t le(const unsigned char* p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::string pathOf(const std::string& key) { return std::string(LUMICEL_GEN_DIR) + "/sounds/" + key + ".wav"; }

// Reads a RIFF/WAVE file strictly; any structural fault is reported in `error`.
Wav readWav(const std::string& key, std::string& error) {
  Wav w;
  std::ifstream f(pathOf(key), std::ios::binary);
  if (!f) {
    error = "missing " + pathOf(key);
    return w;
  }
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  w.fileSize = b.size();
  // The length test must stay first, since the tag comparisons read the first twelve bytes.
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    error = "not a RIFF/WAVE file";
    return w;
  }
  // The size field leaves out the tag and itself, eight bytes in all: a file of 10044 bytes must
  // state 10036.
  if (le(&b[4], 4) + 8 != b.size()) {
    error = "RIFF size does not match the file size";
    return w;
  }
  bool haveFmt = false, haveData = false;
  size_t pos = 12;
  // Walks the chunks in whatever order they come and passes over unknown ones. Fewer than eight
  // bytes left cannot hold a chunk header, so they end the walk.
  while (pos + 8 <= b.size()) {
    std::string id(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos) + 4);
    std::uint32_t size = le(&b[pos + 4], 4);
    size_t body = pos + 8;
    // Checked before the body is touched, so the reads below stay inside the buffer.
    if (body + size > b.size()) {
      error = "chunk '" + id + "' runs past the end";
      return w;
    }
    // Sixteen bytes cover the fields read here. A shorter chunk is passed over and ends in the
    // missing-chunk error at the bottom.
    if (id == "fmt " && size >= 16) {
      w.format = static_cast<std::uint16_t>(le(&b[body], 2));
      w.channels = static_cast<std::uint16_t>(le(&b[body + 2], 2));
      w.rate = le(&b[body + 4], 4);
      w.byteRate = le(&b[body + 8], 4);
      w.blockAlign = static_cast<std::uint16_t>(le(&b[body + 12], 2));
      w.bits = static_cast<std::uint16_t>(le(&b[body + 14], 2));
      haveFmt = true;
    } else if (id == "data") {
      // Samples are read two bytes at a time, so with an odd size the last read would go past the
      // chunk.
      if (size % 2 != 0) {
        error = "odd data size";
        return w;
      }
      // The cast to a signed type restores negative samples: 0xFFFF becomes -1.
      for (size_t i = 0; i < size; i += 2) w.samples.push_back(static_cast<std::int16_t>(le(&b[body + i], 2)));
      haveData = true;
    }
    // Chunks start on even offsets, so an odd size is followed by a padding byte: a size of 5
    // moves on by 6.
    pos = body + size + (size & 1);
  }
  if (!haveFmt || !haveData) error = "fmt or data chunk missing";
  return w;
}

// Both bounds are inclusive and in seconds.
struct EffectCase {
  const char* key;
  double minSeconds, maxSeconds;
};

const EffectCase kEffects[] = {
    {"sfx/button", 0.08, 0.15}, {"sfx/nextpage", 0.25, 0.35}, {"sfx/result", 0.5, 0.7}, {"sfx/choice", 0.25, 0.35},
    {"sfx/kiss", 0.25, 0.35},   {"sfx/start", 0.3, 0.4},      {"sfx/end", 0.35, 0.45},
};

const char* const kMusic[] = {"music/menu", "music/date", "music/end", "music/event", "music/event2", "music/event3"};

std::vector<std::string> allKeys() {
  std::vector<std::string> keys;
  for (const EffectCase& e : kEffects) keys.push_back(e.key);
  for (const char* m : kMusic) keys.push_back(m);
  return keys;
}

// Works in int because the magnitude of -32768 does not fit in 16 bits. An empty vector gives 0.
double peakOf(const std::vector<std::int16_t>& s) {
  int peak = 0;
  for (std::int16_t x : s) peak = std::max(peak, std::abs(static_cast<int>(x)));
  return peak / kFull;
}

// The floor keeps the logarithm finite: silence comes out as -180 dB instead of minus infinity.
double dbfs(double linear) { return 20.0 * std::log10(std::max(linear, 1e-9)); }

// The caller must keep `from + count` within the vector and `count` above zero, as the mean of no
// samples is a division of zero by zero.
double rms(const std::vector<std::int16_t>& s, size_t from, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    double x = s[from + i] / kFull;
    sum += x * x;
  }
  return std::sqrt(sum / static_cast<double>(count));
}

// Takes a copy, so sorting leaves the caller's order alone. The index is cut down to a whole
// number, not interpolated: with four values and p = 0.5 it is 1.5, so the second smallest is
// returned. The vector must not be empty.
double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

TEST(SoundsContent, EveryFileIsMono16BitPcmAt22050AndTheSetStaysSmall) {
  std::uintmax_t total = 0;
  for (const std::string& key : allKeys()) {
    SCOPED_TRACE(key);
    std::string error;
    Wav w = readWav(key, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 22050u);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.blockAlign, 2);
    // One channel of two-byte samples at 22050 per second makes 44100 bytes per second.
    EXPECT_EQ(w.byteRate, 44100u);
    EXPECT_FALSE(w.samples.empty());
    total += w.fileSize;
  }
  EXPECT_LT(total, 5'000'000u);
}

TEST(SoundsContent, LevelsPeakNearMinus3dBWithoutClipping) {
  for (const std::string& key : allKeys()) {
    SCOPED_TRACE(key);
    std::string error;
    Wav w = readWav(key, error);
    ASSERT_EQ(error, "");
    double peak = dbfs(peakOf(w.samples));
    // In linear terms the peak must lie between about 0.50 and 0.89 of full scale.
    EXPECT_GT(peak, -6.0);
    EXPECT_LT(peak, -1.0);
    // A clipped waveform sits at its peak for several samples in a row.
    int peakValue = static_cast<int>(std::lround(peakOf(w.samples) * kFull));
    size_t run = 0, longest = 0;
    for (std::int16_t x : w.samples) {
      // Counts neighbouring samples within one step of the peak, of either sign. With a peak of
      // 23000, the samples 23000, 22999, 23000 make a run of three, which fails.
      run = std::abs(static_cast<int>(x)) >= peakValue - 1 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 3u);
  }
}

TEST(SoundsContent, EffectsKeepTheirLengthAndStartAndEndWithoutAClick) {
  for (const EffectCase& e : kEffects) {
    SCOPED_TRACE(e.key);
    std::string error;
    Wav w = readWav(e.key, error);
    ASSERT_EQ(error, "");
    EXPECT_GE(w.seconds(), e.minSeconds);
    EXPECT_LE(w.seconds(), e.maxSeconds);
    const auto& s = w.samples;
    // Guarantees enough samples for the first five and the tail read below; this must stop the
    // test, or those indexes could leave the vector.
    ASSERT_GT(s.size(), 200u);
    // Both ends sit at zero; the first samples ramp up rather than jump, and the
    // last 2 ms are the end of a release, not a cut.
    EXPECT_LE(std::abs(s.front()), 16);
    EXPECT_LE(std::abs(s.back()), 16);
    for (size_t i = 0; i < 5; ++i) EXPECT_LT(std::abs(s[i]) / kFull, 0.1) << "sample " << i;
    // 0.002 × 22050 is 44.1, so the tail is 44 samples.
    size_t tail = static_cast<size_t>(0.002 * kRate);
    double tailPeak = 0.0;
    for (size_t i = s.size() - tail; i < s.size(); ++i) tailPeak = std::max(tailPeak, std::abs(s[i]) / kFull);
    EXPECT_LT(tailPeak, 0.02);
    std::printf("  %-13s %6.3f s  peak %5.2f dBFS  first/last sample %d/%d  peak of the last 2 ms %.4f\n", e.key,
                w.seconds(), dbfs(peakOf(s)), s.front(), s.back(), tailPeak);
  }
}

TEST(SoundsContent, MusicLoopsWithoutASeam) {
  for (const char* key : kMusic) {
    SCOPED_TRACE(key);
    std::string error;
    Wav w = readWav(key, error);
    ASSERT_EQ(error, "");
    EXPECT_GE(w.seconds(), 12.0);
    EXPECT_LE(w.seconds(), 20.0);
    const auto& s = w.samples;
    const size_t n = s.size();
    ASSERT_GT(n, 4u);
    // Treats the piece as a ring, so index n is the first sample again. Adding n before the second
    // remainder handles negative indexes: with n = 10, -1 gives 9.
    auto at = [&](long long i) {
      return static_cast<double>(s[static_cast<size_t>((i % static_cast<long long>(n) + static_cast<long long>(n)) %
                                                       static_cast<long long>(n))]);
    };

    // The step from the last sample to the first is no larger than the usual steps
    // of the file, nor than the steps of what plays just before the loop point: a
    // waveform cut at the seam stands out against both.
    auto step = [&](long long i) { return std::fabs(at(i + 1) - at(i)); };
    std::vector<double> steps;
    // Stops one short of the end so that the step across the seam stays out of the statistics it
    // is judged by.
    for (long long i = 0; i + 1 < static_cast<long long>(n); ++i) steps.push_back(step(i));
    const long long last = static_cast<long long>(n) - 1;
    // The step from the last index wraps round to sample 0, which is the jump heard when the music
    // repeats.
    double seamStep = step(last);
    double before = 0.0;
    // Looks at the 110 steps just before the seam (0.005 × 22050, cut down). The seam must pass
    // this local limit as well as the file-wide 95th percentile, since a quiet ending would make
    // an ordinary step stand out.
    for (long long i = last - static_cast<long long>(0.005 * kRate); i < last; ++i) before = std::max(before, step(i));
    double stepMedian = percentile(steps, 0.5), stepP95 = percentile(steps, 0.95);
    EXPECT_LE(seamStep, stepP95);
    EXPECT_LE(seamStep, before);

    // No fade-out or gap at the loop point: the music plays on at both sides of it
    // at a level not far below that of the whole piece.
    size_t win = static_cast<size_t>(0.05 * kRate);
    double wholeDb = dbfs(rms(s, 0, n));
    double endDb = dbfs(rms(s, n - win, win)), startDb = dbfs(rms(s, 0, win));
    // The windows at both ends are 1102 samples, about 50 ms. Falling 15 dB means dropping to
    // about 0.18 of the overall level, so a piece at -20 dB needs more than -35 dB at each end.
    EXPECT_GT(endDb, wholeDb - 15.0);
    EXPECT_GT(startDb, wholeDb - 15.0);

    std::printf(
        "  %-13s %6.2f s  peak %5.2f dBFS  seam step %5.0f (median %4.0f, p95 %5.0f)  "
        "max in last 5 ms %5.0f  rms whole %5.1f, end/start %5.1f/%5.1f dB\n",
        key, w.seconds(), dbfs(peakOf(s)), seamStep, stepMedian, stepP95, before, wholeDb, endDb, startDb);
  }
}

}  // namespace
