// Shift_JIS -> UTF-16 and UTF-8 -> Shift_JIS through the string converter
// against glibc iconv on the same 10 MB of generated Japanese text. Each
// iteration runs both back to back in alternating order on the thread's CPU
// clock, so a busy machine disturbs both alike. speed_ratio is iconv's time
// over ours: above 1 means we are faster.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/text/StrConverter.h"

namespace {
const size_t TEXT_BYTES = 10 << 20;

double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

template <typename F>
double timed(F f) {
  const double start = cpuSeconds();
  f();
  return cpuSeconds() - start;
}

int jisToSjis(int row, int cell) {  // row and cell from 0
  return ((row >> 1) + (row < 62 ? 0x81 : 0xC1)) << 8 | (row & 1 ? cell + 0x9F : cell + (cell < 63 ? 0x40 : 0x41));
}

// Mostly kana and level-1 kanji with some ASCII words, punctuation, half-width
// kana and line ends, like running Japanese prose.
const std::string& sjisText() {
  static const std::string text = [] {
    std::string t;
    t.reserve(TEXT_BYTES + 64);
    uint32_t seed = 20261214;
    auto next = [&seed](uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    while (t.size() < TEXT_BYTES) {
      for (int column = 0; column < 40; ++column) {
        const uint32_t kind = next(100);
        int code = 0;
        if (kind < 35) code = jisToSjis(3, int(next(83)));           // hiragana
        else if (kind < 45) code = jisToSjis(4, int(next(86)));      // katakana
        else if (kind < 80) code = jisToSjis(15 + int(next(31)), int(next(94)));  // kanji
        else if (kind < 85) code = jisToSjis(0, 1 + int(next(2)));   // 、。
        else if (kind < 88) t += char(0xA6 + next(56));              // half-width kana
        else t += char('a' + next(26));
        if (code) t += {char(code >> 8), char(code & 0xFF)};
      }
      t += "\r\n";
    }
    return t;
  }();
  return text;
}

std::string iconvAll(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = &out[0];
  size_t dstLeft = out.size();
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

const std::string& utf8Text() {
  static const std::string text = iconvAll("UTF-8", "CP932", sjisText());
  return text;
}

// iconv into a buffer made once, as a program converting large text would.
class IconvRunner {
public:
  IconvRunner(const char* to, const char* from, size_t outBytes) : cd_(iconv_open(to, from)), out_(outBytes) {}
  ~IconvRunner() { iconv_close(cd_); }
  size_t run(const std::string& in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out_.data();
    size_t dstLeft = out_.size();
    iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    return out_.size() - dstLeft;
  }

private:
  iconv_t cd_;
  std::vector<char> out_;
};

template <typename Ours, typename Theirs>
void paired(benchmark::State& state, size_t inputBytes, Ours ours, Theirs theirs) {
  // One untimed run each: output storage and lazily built tables exist before timing starts.
  ours();
  theirs();
  double oursTime = 0, theirTime = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      oursTime += timed(ours);
      theirTime += timed(theirs);
    } else {
      theirTime += timed(theirs);
      oursTime += timed(ours);
    }
    oursFirst = !oursFirst;
  }
  const double n = double(state.iterations()), mb = double(inputBytes) / (1 << 20);
  state.counters["ours_MBps"] = mb * n / oursTime;
  state.counters["iconv_MBps"] = mb * n / theirTime;
  state.counters["speed_ratio"] = theirTime / oursTime;
}

void BM_SjisToUtf16(benchmark::State& state) {
  const std::string& in = sjisText();
  vemo_StrConverter converter;
  vemo_UniStr units;
  IconvRunner runner("UTF-16LE", "CP932", in.size() * 2);
  size_t theirUnits = 0;
  paired(state, in.size(),
         [&] {
           units.clear();
           converter.SJIStoUniStr(in, &units);
         },
         [&] { theirUnits = runner.run(in) / 2; });
  if (size_t(units.getLength()) != theirUnits) state.SkipWithError("the unit counts differ");
}

void BM_Utf8ToSjis(benchmark::State& state) {
  const std::string& in = utf8Text();
  vemo_StrConverter converter;
  std::string out;
  IconvRunner runner("CP932", "UTF-8", in.size());
  size_t theirBytes = 0;
  paired(state, in.size(), [&] { converter.UTF8toSJIS(in, &out); }, [&] { theirBytes = runner.run(in); });
  if (out.size() != theirBytes) state.SkipWithError("the byte counts differ");
}
}  // namespace

BENCHMARK(BM_SjisToUtf16)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(3);
BENCHMARK(BM_Utf8ToSjis)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(3);
