// The module's side of BrowserModule: every call into Qt WebEngine.
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "app/browser/browser_module.h"
#include "app/browser/silent_web_page.h"

namespace zarvo {
namespace {

QWidget* CreateView(QWidget* parent, const QUrl& address, QWebEngineView** view) {
  auto* browser = new QWebEngineView(parent);
  // A profile of our own that keeps nothing on disk and never serves a page
  // from its cache; it goes when the view has gone (DestroyView()).
  auto* profile = new QWebEngineProfile;
  profile->setHttpCacheType(QWebEngineProfile::NoCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  browser->setPage(new SilentWebPage(profile, browser));
  browser->setUrl(address);
  if (view) *view = browser;
  return browser;
}

void SetAddress(QWebEngineView* view, const QUrl& address) { view->setUrl(address); }

void DestroyView(QWebEngineView* view) {
  if (!view) return;
  // Pages must go before the profile they were made in.
  QWebEngineProfile* profile = view->page()->profile();
  delete view;
  delete profile;
}

constexpr BrowserModule kModule = {CreateView, SetAddress, DestroyView};

}  // namespace
}  // namespace zarvo

extern "C" __attribute__((visibility("default"))) const zarvo::BrowserModule* zarvo_browser_module() {
  return &zarvo::kModule;
}
