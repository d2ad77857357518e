// Throughput of the text primitives on 1 MiB and 8 MiB of mixed ASCII and
// GBK text, with memmem on the same input as the floor for the searches;
// and the peak memory of making a 64 MiB page's line breaks CR LF.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

#include "text/line_breaks.h"
#include "text/text.h"

namespace zarvo {
namespace {

constexpr char kNeedle[] = "Detail</a>";

// Lines of HTML-like ASCII mixed with two-byte GBK characters ("中文名称"),
// CR LF separated, and the needle once at the very end.
std::string MixedInput(size_t bytes) {
  static const std::string kLine =
      "<td class=\"name\">\xD6\xD0\xCE\xC4\xC3\xFB\xB3\xC6 ABC-123, 1.2GB</td>\xA1\xA1<a href=\"x\">\r\n";
  std::string s;
  s.reserve(bytes + kLine.size());
  while (s.size() + kLine.size() < bytes) s += kLine;
  s.append(kNeedle);
  return s;
}

const Text& Input(int64_t mib) {
  static const Text one(MixedInput(1 << 20));
  static const Text eight(MixedInput(8 << 20));
  return mib == 1 ? one : eight;
}

void SetBytes(benchmark::State& state, const Text& t) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}

void BM_Memmem(benchmark::State& state) {
  const Text& t = Input(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(memmem(t.data(), t.size(), kNeedle, strlen(kNeedle)));
  }
  SetBytes(state, t);
}

void BM_FindText(benchmark::State& state) {
  const Text& t = Input(state.range(0));
  const bool ignoreCase = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(FindText(t, kNeedle, std::nullopt, ignoreCase));
  SetBytes(state, t);
}

void BM_FindBytes(benchmark::State& state) {
  const ByteBuffer b = TextToBytes(Input(state.range(0)));
  const ByteBuffer needle{std::string_view(kNeedle)};
  for (auto _ : state) benchmark::DoNotOptimize(FindBytes(b, needle));
  SetBytes(state, Input(state.range(0)));
}

void BM_ReplaceText(benchmark::State& state) {
  const Text& t = Input(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceText(t, ",", ";", true));
  SetBytes(state, t);
}

void BM_SplitText(benchmark::State& state) {
  const Text& t = Input(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(SplitText(t, "\r\n"));
  SetBytes(state, t);
}

void BM_TrimText(benchmark::State& state) {
  const Text t = ConcatText("  \xA1\xA1", Input(state.range(0)), " \xA1\xA1 ");
  for (auto _ : state) benchmark::DoNotOptimize(TrimText(t));
  SetBytes(state, t);
}

void BM_ConcatBytes(benchmark::State& state) {
  const ByteBuffer half = BytesLeft(TextToBytes(Input(state.range(0))), static_cast<int32_t>(Input(state.range(0)).size() / 2));
  for (auto _ : state) benchmark::DoNotOptimize(ConcatBytes(half, half));
  SetBytes(state, Input(state.range(0)));
}

// Arguments: input size in MiB (and for FindText the ignore-case flag).
BENCHMARK(BM_Memmem)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindText)->Args({1, 0})->Args({8, 0})->Args({1, 1})->Args({8, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindBytes)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceText)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitText)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrimText)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConcatBytes)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// Bytes of the process's peak resident set ("VmHWM") or resident set ("VmRSS").
size_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

// A page of 64 MiB with LF line breaks, in a buffer of exactly its size (the
// worst case: no room to rewrite it in place), made CR LF. Goal: the peak
// resident memory above what the page alone takes at most 1.5 times the
// page (peak_per_page), the highest of the iterations.
void BM_WithCrLfLineBreaksPeak(benchmark::State& state) {
  static const std::string kLine =
      "<tr><td class=\"name\">\xD6\xD0\xCE\xC4 ABC-123</td><td class=\"size\">1.2 GB</td></tr>\n";
  const size_t pageBytes = size_t{64} << 20;
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string page;
    page.reserve(pageBytes);
    while (page.size() + kLine.size() <= pageBytes) page += kLine;
    page.shrink_to_fit();
    const size_t before = StatusBytes("VmRSS") - page.size();
    std::ofstream("/proc/self/clear_refs") << "5";
    state.ResumeTiming();
    Text subject = WithCrLfLineBreaks(Text(std::move(page)));
    benchmark::DoNotOptimize(subject.str().data());
    state.PauseTiming();
    worst = std::max(worst, static_cast<double>(StatusBytes("VmHWM") - before) / static_cast<double>(pageBytes));
    subject = Text();
    state.ResumeTiming();
  }
  state.counters["peak_per_page"] = worst;
}
BENCHMARK(BM_WithCrLfLineBreaksPeak)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
