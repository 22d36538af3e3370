#pragma once
// Pictures of the application's windows, made without reading the screen:
// the widget and its children paint themselves into an off-screen 32-bit
// picture, so covered, off-screen, minimized and hidden windows come out as
// they look, and nothing of other programs or the desktop can appear. A
// second pass lets widgets that this painting cannot draw (embedded native
// windows, OpenGL surfaces) paint themselves again. Main thread only.

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

#include <stdexcept>

// Raised where a picture cannot be made at all.
class EDorvikCaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Dorvik {

// The rectangle on the screen that a widget's picture covers: a form's frame
// rectangle, any other widget's own rectangle.
QRect WindowRectOnScreen(const QWidget* AControl);

// The picture of AWindow (a form or a widget with a window of its own),
// covering WindowRectOnScreen: the frame area of a form keeps the palette's
// button colour, the client area is drawn at its offset. Throws
// EDorvikCaptureError for no window.
QImage CaptureWindow(QWidget* AWindow);

// The part of APicture (which shows AWindowRect) that AElementRect covers,
// both on the screen; empty where they do not meet.
QImage CutOut(const QImage& APicture, const QRect& AWindowRect, const QRect& AElementRect);

// The first painting and the repairs of one window into APicture.
void PaintWindow(QWidget* AControl, QImage& APicture);

// A widget's painting of itself through its own grab, where it has one that
// differs from ordinary painting (OpenGL widgets, embedded OpenGL windows);
// a null image for every other widget.
QImage OwnPainting(QWidget* AControl);

// The part of a widget that its ancestors leave visible (scrolled areas,
// clipping parents), on the screen.
QRect VisibleRectOnScreen(const QWidget* AControl);

} // namespace Dorvik
