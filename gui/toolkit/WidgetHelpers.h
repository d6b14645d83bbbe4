#pragma once
// What the toolkit's widgets share: the green key of their pictures, the film-strip frame of a
// value, the container's background behind a widget and over an overlay's shadow, the highlight
// frames, and where a popup goes beside a control.

#include "platform/gui/CColor.h"
#include "platform/gui/CPoint.h"
#include "platform/gui/CRect.h"

class AAssignableComponent;
class AComponent;
class CBitmap;
class CDrawContext;
class InstrumentInterface;

// Pure green: the transparent colour of film strips, cursors, buttons and overlays.
inline constexpr CColor kPictureKey = MakeCColor(0, 255, 0, 0);

// The alpha of a background painted fully opaque.
inline constexpr unsigned char kOpaque = 255;

// Gives the picture the green key; nothing for a null picture.
void keyGreen(CBitmap* bitmap);

// The frame of a strip of `count` equal frames that shows `value`: trunc(value × count), limited
// to 0 .. count − 1 (values from 1 up show the last frame, negative ones the first).
int frameOfValue(float value, int count);

// The background of the widget's container painted into `area` of the context, the widget's
// top-left corner lying at (x, y) of the context. Nothing for a widget in no container.
void paintContainerBack(const AComponent& widget, CDrawContext* context, int x, int y, const CRect& area,
                        unsigned char alpha);

// An overlay laid under a widget's picture as a half-transparent shadow: the overlay drawn with its
// key at `offset` into `area`, then the container's background over it at half opacity. Nothing
// without an overlay or without a container.
void paintOverlayShadow(const AComponent& widget, CDrawContext* context, int x, int y, const CRect& area,
                        CBitmap* overlay, const CPoint& offset);

// A one-pixel frame through the corners of `rect`: red, yellow, green or blue for highlights 0 to
// 3, nothing for any other highlight.
void strokeHighlight(CDrawContext* context, const CRect& rect, int highlight);

// Stores trunc(value) as a widget's highlight when it differs from `highlight`: taking the frame
// away repaints the widget's panel (so that the old frame goes), any other change the widget.
void changeHighlight(AComponent& widget, int& highlight, float value);

// The press of an assignable widget while MIDI learn is on: opens the set-up window for the
// widget's parameter and starts learning it. False (nothing done) otherwise.
bool learnPress(AAssignableComponent& widget, InstrumentInterface& instrument, int parameterId);

// Where a popup of width × height goes beside `control`, in the control's container coordinates:
// right of it, or left of it when the control's absolute x in the window is above `rightLimit`;
// below it, or above it when its absolute y is above `belowLimit`.
CPoint popupPlace(const AComponent& control, int width, int height, int rightLimit, int belowLimit);
