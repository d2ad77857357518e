/*
 * Answers every dialog a page asks for with a refusal, counting each in swallowedDialogs_ for
 * SwallowedDialogs() and the swallowedDialogs property. Log-ins and certificate errors arrive as
 * signals, handled by lambdas connected in the constructor; script dialogs and file pickers arrive
 * as overridden virtuals. Console messages are dropped without being counted.
 */
#include "app/browser/silent_web_page.h"

#include <QAuthenticator>
#include <QWebEngineCertificateError>

namespace zarvo {

SilentWebPage::SilentWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
  // A page that asks for a log-in or presents a bad certificate simply fails
  // to load, as if the user had said no.
  connect(this, &QWebEnginePage::authenticationRequired, this,
          [this](const QUrl&, QAuthenticator* authenticator) {
            ++swallowedDialogs_;
            *authenticator = QAuthenticator();
          });
  connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
          [this](const QUrl&, QAuthenticator* authenticator, const QString&) {
            ++swallowedDialogs_;
            *authenticator = QAuthenticator();
          });
  connect(this, &QWebEnginePage::certificateError, this,
          [this](const QWebEngineCertificateError& error) {
            ++swallowedDialogs_;
            // The signal hands over a const reference; rejecting needs a copy.
            QWebEngineCertificateError copy = error;
            copy.rejectCertificate();
          });
}

void SilentWebPage::javaScriptAlert(const QUrl&, const QString&) { ++swallowedDialogs_; }

bool SilentWebPage::javaScriptConfirm(const QUrl&, const QString&) {
  ++swallowedDialogs_;
  // False answers the confirmation as if the user had cancelled.
  return false;
}

bool SilentWebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
  ++swallowedDialogs_;
  // Returning false cancels the prompt and leaves `result` untouched.
  return false;
}

void SilentWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                             const QString&) {}

QStringList SilentWebPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
  ++swallowedDialogs_;
  // An empty list means no file was chosen.
  return {};
}

}  // namespace zarvo
