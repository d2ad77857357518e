// The whole search, click to filled list, in the real window, on result
// pages of 5,000 and 50,000 rows served from a loopback server; against the
// floor measured in the same run and alternating with it: the bare fetch,
// the same page fetched into memory with libcurl and nothing else, which no
// search can beat; and against the scripted peer (bench/scripted_peer.py),
// what a user would write instead: Python's urllib, a UTF-8 decode, CR LF
// line breaks and re with the same pattern. The peer runs as one long-lived
// process and times itself, from before its fetch to its last row, so that
// starting Python is not counted. Each iteration runs the program's search,
// then the bare fetch, then the peer's search, on the same page from the
// same server.
//
// A third run searches the 50,000-row page with one character in its first
// row that GBK lacks (an emoji): it must cost no more than the clean page.
//
// Goals: the search within 1.6 times the bare fetch at 5,000 rows and 1.3
// times at 50,000, within half the peer's time at both sizes, growing
// linearly (at most 12 times the 5,000-row time at 50,000 rows); the page
// with the emoji within 1.3 times the clean page; the first search of the
// process (first_click_ms) within 2 ms of the later ones (click_ms); peak
// memory above the idle window at most 3 times the page size in every
// iteration.
//
// Counters:
//   page_MB             size of the page as served (UTF-8)
//   rows                rows in the list after the search
//   search_ms           median time of the search
//   bare_fetch_ms       median time of the bare fetch, same iterations
//   vs_bare_fetch       median search time / median bare fetch time
//   vs_5000_rows        this size's median / the 5,000-row median
//   vs_clean            (emoji page) its median / the clean page's median
//   vs_peer             median search time / median peer time, same
//                       iterations (0 when python3 could not be started)
//   vs_peer_low,        the lowest and highest ratio of one search to the
//   vs_peer_high        peer run right after it: how noisy the pairs were
//   peer_ms, peer_rows  the peer's median time and the rows it found
//   click_ms            median time from the click until the click's
//                       handler returned with the list filled (the search
//                       without the paint that follows)
//   first_click_ms,     (first run only) the process's first search, made
//   first_search_ms     right after the window was shown, before the
//                       timed ones: until its handler returned, and until
//                       the list was drawn (which also loads the glyphs of
//                       the names, once per process)
//   peak_over_idle_MB   peak resident memory during a search minus the
//                       resident memory of the idle window just before it
//                       (list emptied, heap trimmed, after four untimed
//                       searches that loaded fonts and engines and let the
//                       heap settle); the median of the iterations
//   peak_per_page       peak_over_idle_MB / page_MB
//   peak_per_page_max   the same for the iteration with the highest peak
//
// Needs a display (scripts/with-display) or QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/hosts.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "tests/support/loopback_server.h"

namespace zarvo {
namespace {

constexpr int kSmallPageRows = 5000;
constexpr int kLargePageRows = 50000;
// Searches (each followed by the peer's) per page size: enough for a
// median on a noisy machine.
constexpr int kSearchIterations = 15;
// Untimed searches after the first, before the timed ones (see
// BM_WholeSearch).
constexpr int kSettlingSearches = 3;
// How long a search may take to show its rows before the run is abandoned.
constexpr std::chrono::seconds kPaintWaitLimit{30};

// A result page in the index site's format: `rows` rows of made-up Chinese
// names, sizes and magnet links, one row a line, UTF-8.
// With `oddCharacter`, the first row's name also holds one character that
// GBK lacks.
std::string ResultPage(int rows, bool oddCharacter) {
  static const char* const kTitles[] = {"春日樱花下的约定", "夏夜海边的烟火", "山间小屋的雨季",
                                        "东京车站的重逢", "旧书店里的秘密", "雪国列车的旅人"};
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=utf-8\">\n<title>搜索结果</title>\n</head>\n<body>\n<table class=\"results\">\n";
  char hash[41];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(hash, sizeof hash, "%08X%08X%08X%08X%08X", i, i * 7919, i * 104729, i ^ 0x5A5A5A5A, i * 31);
    const std::string code = "ABC-" + std::to_string(100000 + i);
    page += "<tr><td class=\"name\">" + code + " " + kTitles[i % 6] + (oddCharacter && i == 0 ? "\U0001F600" : "") + "【高清】</td><td class=\"size\">" +
            std::to_string(1 + i % 9) + "." + std::to_string(i % 100) +
            " GB</td><td class=\"links\"><a href=\"/detail/" + code + "\">Detail</a><a href=\"magnet:?xt=urn:btih:" +
            hash + "&dn=" + code + "\" title=\"磁力链接\">Magnet</a></td></tr>\n";
  }
  page += "</table>\n</body>\n</html>\n";
  return page;
}

std::string HttpReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The servers, one per page size, made once for the whole run.
struct Site {
  size_t pageBytes = 0;
  std::unique_ptr<testing::LoopbackServer> server;
};

Site& SiteFor(int rows, bool oddCharacter) {
  static std::map<std::pair<int, bool>, Site> sites;
  Site& site = sites[{rows, oddCharacter}];
  if (!site.server) {
    const std::string page = ResultPage(rows, oddCharacter);
    site.pageBytes = page.size();
    site.server = std::make_unique<testing::LoopbackServer>(
        std::vector<testing::ScriptedReply>{{.bytes = HttpReply(page)}});
  }
  return site;
}

// Kilobytes of the process's resident set ("VmRSS") or its peak ("VmHWM").
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Starts a new peak from the present resident set.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Median seconds of the search, by row count, for the ratios.
std::map<int, double>& Timings() {
  static std::map<int, double> timings;
  return timings;
}

// The scripted peer, started once and asked for one search at a time.
class ScriptedPeer {
 public:
  ScriptedPeer() {
    int toPeer[2];
    int fromPeer[2];
    if (pipe(toPeer) != 0) return;
    if (pipe(fromPeer) != 0) {
      close(toPeer[0]);
      close(toPeer[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toPeer[0], STDIN_FILENO);
      dup2(fromPeer[1], STDOUT_FILENO);
      close(toPeer[0]);
      close(toPeer[1]);
      close(fromPeer[0]);
      close(fromPeer[1]);
      execlp("python3", "python3", ZARVO_SCRIPTED_PEER, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toPeer[0]);
    close(fromPeer[1]);
    if (pid_ < 0) {
      close(toPeer[1]);
      close(fromPeer[0]);
      return;
    }
    to_ = fdopen(toPeer[1], "w");
    from_ = fdopen(fromPeer[0], "r");
  }

  ~ScriptedPeer() {
    if (to_) std::fclose(to_);  // the peer ends at the end of its input
    if (from_) std::fclose(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  // Runs one search of `url`: false when the peer did not answer.
  bool Search(const std::string& url, double* seconds, long* rows) {
    if (!to_ || !from_) return false;
    std::fprintf(to_, "%s\n", url.c_str());
    std::fflush(to_);
    return std::fscanf(from_, "%lf %ld", seconds, rows) == 2;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

ScriptedPeer& Peer() {
  static ScriptedPeer peer;
  return peer;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

size_t AppendBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The bare fetch: the page into memory with libcurl, nothing else.
double BareFetchSeconds(const std::string& url) {
  const auto start = std::chrono::steady_clock::now();
  std::string body;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  benchmark::DoNotOptimize(body.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counts the paints of the list's viewport, to tell when the filled list
// has been drawn.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// How long one search took: until the click's handler returned (the list
// filled) and until the list's viewport had painted since.
struct SearchTimes {
  double click = 0;
  double drawn = 0;
  bool wasDrawn = false;
};

// Clicks "搜索" and runs events until the list has painted since; a list
// that never paints (no rows found) gives up after kPaintWaitLimit rather
// than hang.
SearchTimes SearchUntilDrawn(MainWindow& window, const PaintCounter& listPaints) {
  SearchTimes times;
  const int paintsBefore = listPaints.paints;
  const auto start = std::chrono::steady_clock::now();
  window.按钮1->click();
  times.click = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  do {
    QApplication::processEvents();
  } while (listPaints.paints == paintsBefore && std::chrono::steady_clock::now() - start < kPaintWaitLimit);
  times.drawn = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  times.wasDrawn = listPaints.paints != paintsBefore;
  return times;
}

// The whole search: a click on "搜索" until the list is filled and drawn.
void BM_WholeSearch(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool oddCharacter = state.range(1) != 0;
  Site& site = SiteFor(rows, oddCharacter);
  static testing::LoopbackServer playback(
      {{.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"}});
  Hosts().indexHost = Text(site.server->Address(""));
  Hosts().playbackHost = Text(playback.Address(""));
  MainWindow window;
  window.show();
  window.编辑框1->setText(QStringLiteral("ABC"));
  const std::string url = "http://" + site.server->Address("/search/ABC/");
  PaintCounter listPaints;
  window.超级列表框1->viewport()->installEventFilter(&listPaints);
  // One search first, drawn like the timed ones, so that what any first
  // search loads once for good (fonts and glyphs for the Chinese names, the
  // HTTP client, the engines' tables) is part of the idle window. The
  // process's first one is timed.
  static bool firstSearchDone = false;
  const SearchTimes first = SearchUntilDrawn(window, listPaints);
  if (!firstSearchDone) {
    firstSearchDone = true;
    state.counters["first_search_ms"] = first.drawn * 1e3;
    state.counters["first_click_ms"] = first.click * 1e3;
  }
  // And the rest of an iteration, then a few more searches: the first
  // searches of a process grow its heap to the size it then keeps (about
  // 5 MB above the first idle window at 5,000 rows, freed but not given
  // back); made here, that growth is idle memory, and each timed peak is
  // the search's own.
  BareFetchSeconds(url);
  {
    double took = 0;
    long found = 0;
    Peer().Search(url, &took, &found);
  }
  for (int k = 0; k < kSettlingSearches; ++k) {
    window.ClearRows();
    QApplication::processEvents();
    SearchUntilDrawn(window, listPaints);
  }

  std::vector<long> peaksOverIdleKb;
  std::vector<double> searchSeconds;
  std::vector<double> clickSeconds;
  std::vector<double> bareFetchSeconds;
  std::vector<double> peerSeconds;
  std::vector<double> pairRatios;
  long peerRows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Back to the idle window: no rows.
    window.ClearRows();
    QApplication::processEvents();
    malloc_trim(0);
    const long idleKb = StatusKb("VmRSS");
    ResetPeak();
    state.ResumeTiming();

    const SearchTimes times = SearchUntilDrawn(window, listPaints);
    if (!times.wasDrawn) {
      state.SkipWithError("the list was not drawn after the search");
      break;
    }
    const double searchTook = times.drawn;
    const double clickTook = times.click;

    state.PauseTiming();
    peaksOverIdleKb.push_back(StatusKb("VmHWM") - idleKb);
    searchSeconds.push_back(searchTook);
    clickSeconds.push_back(clickTook);
    bareFetchSeconds.push_back(BareFetchSeconds(url));
    double peerTook = 0;
    if (Peer().Search(url, &peerTook, &peerRows) && peerTook > 0) {
      peerSeconds.push_back(peerTook);
      pairRatios.push_back(searchTook / peerTook);
    }
    state.ResumeTiming();
  }
  if (peaksOverIdleKb.empty()) return;
  std::sort(peaksOverIdleKb.begin(), peaksOverIdleKb.end());
  const double medianMb = static_cast<double>(peaksOverIdleKb[peaksOverIdleKb.size() / 2]) * 1024 / 1e6;
  const double maxMb = static_cast<double>(peaksOverIdleKb.back()) * 1024 / 1e6;
  const double pageMb = static_cast<double>(site.pageBytes) / 1e6;
  state.counters["page_MB"] = pageMb;
  state.counters["rows"] = window.RowCount();
  state.counters["peak_over_idle_MB"] = medianMb;
  state.counters["peak_per_page"] = medianMb / pageMb;
  state.counters["peak_per_page_max"] = maxMb / pageMb;
  if (!peerSeconds.empty()) {
    state.counters["vs_peer"] = Median(searchSeconds) / Median(peerSeconds);
    state.counters["vs_peer_low"] = *std::min_element(pairRatios.begin(), pairRatios.end());
    state.counters["vs_peer_high"] = *std::max_element(pairRatios.begin(), pairRatios.end());
    state.counters["peer_ms"] = Median(peerSeconds) * 1e3;
    state.counters["peer_rows"] = static_cast<double>(peerRows);
  } else {
    state.counters["vs_peer"] = 0;
  }
  const double median = Median(searchSeconds);
  state.counters["search_ms"] = median * 1e3;
  state.counters["click_ms"] = Median(clickSeconds) * 1e3;
  state.counters["bare_fetch_ms"] = Median(bareFetchSeconds) * 1e3;
  state.counters["vs_bare_fetch"] = median / Median(bareFetchSeconds);
  if (oddCharacter) {
    auto clean = Timings().find(rows);
    if (clean != Timings().end()) state.counters["vs_clean"] = median / clean->second;
    return;
  }
  Timings()[rows] = median;
  auto small = Timings().find(kSmallPageRows);
  if (rows != kSmallPageRows && small != Timings().end()) state.counters["vs_5000_rows"] = median / small->second;
}

// Arguments: rows, and 1 for a page with one character that GBK lacks.
BENCHMARK(BM_WholeSearch)
    ->Args({kSmallPageRows, 0})
    ->Args({kLargePageRows, 0})
    ->Args({kLargePageRows, 1})
    ->Iterations(kSearchIterations)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zarvo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zarvo::PrepareApplication();
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // A peer that ends early must not end the benchmark with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
