// A Qt platform, "nowindow", that starts as any other but never gives a
// window a window of its own: what a display that refuses new windows looks
// like to the program. The start-up test runs the program on it.
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformintegrationplugin.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>
#include <QtGui/private/qgenericunixeventdispatcher_p.h>

#include <QImage>
#include <QRect>

namespace {

class Screen : public QPlatformScreen {
 public:
  QRect geometry() const override { return QRect(0, 0, 1024, 768); }
  int depth() const override { return 32; }
  QImage::Format format() const override { return QImage::Format_ARGB32_Premultiplied; }
};

// Widgets paint into this image; nothing ever shows it.
class BackingStore : public QPlatformBackingStore {
 public:
  using QPlatformBackingStore::QPlatformBackingStore;
  QPaintDevice* paintDevice() override { return &image_; }
  void flush(QWindow*, const QRegion&, const QPoint&) override {}
  void resize(const QSize& size, const QRegion&) override { image_ = QImage(size, QImage::Format_ARGB32_Premultiplied); }

 private:
  QImage image_;
};

class NoWindowIntegration : public QPlatformIntegration {
 public:
  void initialize() override { QWindowSystemInterface::handleScreenAdded(new Screen); }
  QPlatformWindow* createPlatformWindow(QWindow*) const override { return nullptr; }
  QPlatformBackingStore* createPlatformBackingStore(QWindow* window) const override {
    return new BackingStore(window);
  }
  QAbstractEventDispatcher* createEventDispatcher() const override { return createUnixEventDispatcher(); }
};

}  // namespace

class NoWindowPlatformPlugin : public QPlatformIntegrationPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QPlatformIntegrationFactoryInterface_iid FILE "no_window_platform.json")

 public:
  QPlatformIntegration* create(const QString& key, const QStringList&) override {
    return key.compare(QLatin1String("nowindow"), Qt::CaseInsensitive) == 0 ? new NoWindowIntegration : nullptr;
  }
};

#include "no_window_platform.moc"
