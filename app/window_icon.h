// The window's icon: a magnifying glass over a green disc, drawn in code at
// 32 x 32 and 48 x 48 pixels with an alpha channel (32 bits per pixel). The
// installed icon theme files are rendered from the same drawing at build time.
#ifndef ZARVO_APP_WINDOW_ICON_H_
#define ZARVO_APP_WINDOW_ICON_H_

#include <QIcon>
#include <QImage>

namespace zarvo {

// WindowIcon()
//
// A new icon holding exactly two images, 32 x 32 and 48 x 48.
// Example: WindowIcon().availableSizes() == {QSize(32, 32), QSize(48, 48)}
QIcon WindowIcon();

// WindowIconImage()
//
// The icon's drawing on a grid of `side` x `side` pixels, ARGB with a
// transparent background; the drawing scales to any side.
// Example: WindowIconImage(128).size() == QSize(128, 128)
QImage WindowIconImage(int side);

}  // namespace zarvo

#endif  // ZARVO_APP_WINDOW_ICON_H_
