/*
 * Carries out the result menu's items on the link in the selected row's link column. Each handler
 * reads it through SelectedLink, which relies on CellText giving the empty text for row -1, so no
 * handler checks for a selection. Copying goes to the clipboard, opening goes to the desktop only
 * after two scheme checks, and playing loads a built address into the browser.
 */
#include "app/result_actions.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "app/hosts.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/result_list_model.h"
#include "text/text.h"

namespace zarvo {
namespace {

// What "播放" strips off a link, and how much of the rest is the hash.
constexpr char kMagnetPrefix[] = "magnet:?xt=urn:btih:";
constexpr int32_t kHashBytes = 40;

constexpr char kMagnetScheme[] = "magnet:";
constexpr char kPlaybackPage[] = "/api.html?url=";

// There are two pages; asking for page 2 brings up the last one, "播放".
constexpr int kPlaybackTab = 2;

Text SelectedLink(const MainWindow& window) { return window.CellText(window.SelectedRow(), kLinkColumn); }

}  // namespace

void ShowResultMenu(MainWindow& window) { window.ShowPopupMenu(); }

void ShowResultMenuFromKeyboard(MainWindow& window) { window.ShowPopupMenuAtSelection(); }

void CopyMagnetLink(MainWindow& window) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  clipboard->setText(ToQString(SelectedLink(window)), QClipboard::Clipboard);
}

bool IsMagnetLink(const Text& link) {
  // Lowercases only the first TextLength("magnet:") = 7 bytes, so "MAGNET:?xt" passes and a link
  // shorter than 7 bytes never matches.
  const Text scheme = kMagnetScheme;
  return CompareText(ToLowerCase(TextLeft(link, TextLength(scheme))), scheme) == 0;
}

void OpenMagnetLink(MainWindow& window) {
  const Text link = SelectedLink(window);
  if (!IsMagnetLink(link)) return;
  const QUrl url(ToQString(link), QUrl::TolerantMode);
  // Checks the scheme again after QUrl's tolerant parse, so what QUrl itself makes of the text
  // must also be magnet.
  if (url.scheme() != QLatin1String("magnet")) return;
  QDesktopServices::openUrl(url);
}

Text PlaybackAddress(const Text& link) {
  const Text rest = ReplaceText(link, kMagnetPrefix, Text(), false);
  return ConcatText("http://", Hosts().playbackHost, kPlaybackPage, TextLeft(rest, kHashBytes));
}

void PlayMagnetLink(MainWindow& window) {
  window.SetBrowserAddress(PlaybackAddress(SelectedLink(window)));
  // SetCurrentPage clamps to 0..1, so 2 shows page 1, "播放".
  window.SetCurrentPage(kPlaybackTab);
}

}  // namespace zarvo
